// WC_SCROLLBAR: horizontal (SBS_HORZ) or vertical (SBS_VERT) scroll bars.
//
// The bar never moves itself on the line and page commands: it tells its owner with WM_VSCROLL
// or WM_HSCROLL, mp1 = its id, mp2 = MPFROM2SHORT(position, SB_* command), and the owner sets the
// new position (SBM_SETPOS). Arrows and page areas repeat their command while button 1 holds
// them (a timer); the slider, dragged, shows where it is dragged to and reports SB_SLIDERTRACK
// with that position at each step and SB_SLIDERPOSITION at the release; every press ends with
// SB_ENDSCROLL. With SBS_THUMBSIZE or SBS_AUTOSIZE the slider's length is the share that
// SBM_SETTHUMBSIZE (visible, total) gives. A range with no room to move (last <= first) shows
// the bar empty and disabled, and it ignores the mouse.
#pragma once

#include "pm/pmdef.h"

namespace korvane::pm {

MRESULT ScrollBarWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

}  // namespace korvane::pm
