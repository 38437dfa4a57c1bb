// WC_COMBOBOX: an entry field with a list. CBS_DROPDOWN: the field can be edited and a button
// at its right drops the list down; CBS_DROPDOWNLIST: the field only shows the selected item,
// and a click anywhere on it drops the list; CBS_SIMPLE: the list is always shown below.
//
// The rectangle a program gives a drop-down box is the field and the dropped list together,
// as in dialog templates: the box keeps only the field's strip at the top of that rectangle
// (it changes every size it is given so, WM_ADJUSTWINDOWPOS) and drops the list into the rest,
// as a window of the desktop owned by the box, so it may reach beyond the box's parent. The list
// closes when an item is chosen with the mouse, on Enter and Esc, and when button 1 goes down
// outside it. Up and Down change the selection without dropping the list; Alt+Down and F4 drop
// it. The box answers the LM_ messages as its list does and the EM_ messages as its field does.
//
// Owner notifications (WM_CONTROL, mp2 = the box): CBN_LBSELECT when the list's selection
// changes (the field then shows the item), CBN_EFCHANGE when the field's text changes by typing
// or by WinSetWindowText, CBN_SHOWLIST when the list drops down, CBN_ENTER on Enter or a
// double-click in the list.
#pragma once

#include "pm/pmdef.h"

namespace korvane::pm {

MRESULT ComboBoxWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

}  // namespace korvane::pm
