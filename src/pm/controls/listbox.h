// WC_LISTBOX: a list of text items, each with a handle of the program's and a selected flag.
//
// Single selection unless LS_MULTIPLESEL (or LS_EXTENDEDSEL) is set. Every change of an item's
// selected flag, by the user or by LM_SELECTITEM, sends WM_CONTROL (id, LN_SELECT) with mp2 = the
// list to the owner; a double-click or Enter sends LN_ENTER. Keys: Up, Down, PgUp, PgDn, Home,
// End move the cursor (single selection: the selection with it), Space toggles the cursor's item
// of a multiple-selection list, a typed character moves to the next item that starts with it;
// all other keys go to the owner. The list has its own vertical scroll bar (child id
// FID_VERTSCROLL) and, with LS_HORZSCROLL, a horizontal one (FID_HORZSCROLL). Items are kept in
// one array, and only the rows that change are drawn, so thousands of items are cheap.
//
// Indices out of range answer LIT_ERROR (queries of a text answer 0 and an empty text).
#pragma once

#include <string>

#include "pm/pmdef.h"

// Our own, for the combination box: the item under a point of the list (mp1 MPFROM2SHORT(x, y)
// in the list's coordinates); LIT_NONE when there is none.
#define LMX_ITEMFROMPOINT 0x017F

namespace korvane::pm {

MRESULT ListBoxWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// The automation answer of a list: {"items":[{"text":...,"selected":...}, ...]}, without the
// closing brace when `open` is true, so that a combination box can add to it.
std::string ListBoxItemsJson(HWND hwnd, bool open = false);

}  // namespace korvane::pm
