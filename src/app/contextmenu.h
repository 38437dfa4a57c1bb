// The lists' context menu (Shift+F10 and the Menu key).
#pragma once

#include "pm/pm.h"

// Shows the context menu of panel side's list for its selection, or for cursorRow (kNoRow when
// no keyboard cursor is shown) when nothing is selected, at that row or at the top of the
// rows. False when nothing applies (nothing selected and no cursor) and no menu shows.
bool ShowContextMenu(HWND client, int side, LONG cursorRow);

// What a command of the context menu asks for: Open the row in value, run the function code in
// value (a built-in operation's or 100 + a user function's row), or nothing for a command that
// is not the menu's. side is the panel the menu was shown for.
enum class ContextChoice { None, Open, Function };
ContextChoice ContextMenuChoice(ULONG id, LONG* value, int* side);
