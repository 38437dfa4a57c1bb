// WC_BUTTON: push buttons, check boxes and radio buttons.
//
// A push button posts WM_COMMAND (id, MPFROM2SHORT(CMDSRC_PUSHBUTTON, by the pointer)) to its
// owner when button 1 is released over it, when Space is released or Enter pressed while it has
// the focus, and on BM_CLICK. Check boxes and radio buttons send WM_CONTROL (id, BN_CLICKED) with
// mp2 = the button instead; their automatic forms change their own state first. An automatic
// radio button that becomes checked, by the user or by BM_SETCHECK, unchecks the other radio
// buttons of its group: the siblings from the nearest one at or above it (in the order
// WinQueryWindow QW_TOP / QW_NEXT gives) that has WS_GROUP to the next one that has WS_GROUP.
//
// BM_SETHILITE shows a button pressed or not, whatever the mouse does; the mouse and the Space
// key show it pressed while they hold it on top of that. Button 2 and 3 presses, releases and
// double-clicks are passed to the owner as they are, with the position changed to the owner's
// coordinates (the main window tracks button 2 over its function buttons itself).
#pragma once

#include "pm/pmdef.h"

namespace korvane::pm {

MRESULT ButtonWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

}  // namespace korvane::pm
