// WC_ENTRYFIELD: a one-line text field.
//
// The text is UTF-8. Positions and selections count characters; the cursor, the selection and
// deleting move by whole characters as a reader sees them (a base character with its combining
// marks, an emoji sequence; ClusterStops), and a position set from outside falls back to the
// start of the character it points into. The text limit (EM_SETTEXTLIMIT, 32 unless the control
// data or the program says otherwise) counts bytes, as the program's buffers do, so that the whole
// text always fits the buffer the limit was chosen for. The limit applies to everything that puts
// text in: typing, pasting, WinSetWindowText and the creation text are cut to it, between whole
// characters, and lowering the limit cuts the text that is there. Changes of the text are written to
// the core's copy of the window text (StoreWindowText), so WinQueryWindowText and the automation
// tree always see what is on the screen; each change sends EN_CHANGE to the owner (a text set to
// what it already was is no change).
//
// Keys: characters, Left/Right (Ctrl: by words), Home/End, all with Shift to select;
// Backspace, Delete, Insert (insert/overwrite); Ctrl+X/C/V, Shift+Del, Ctrl+Ins, Shift+Ins for
// the clipboard. While the field has the focus and may be edited, the display takes typed text
// (input methods too) and hears where the cursor is (Backend::SetTextInput); what an input
// method is composing (WM_COMPOSITION) shows at the cursor, underlined. Every other key (Enter, Tab, Esc, Up, Down, F-keys, Alt+...) and every key
// release goes to the owner through WinDefWindowProc. The caret does not blink.
// ES_MARGIN draws a sunken edge inside the window with one pixel of margin; the text always
// scrolls to keep the cursor in view (ES_AUTOSCROLL or not).
#pragma once

#include "pm/pmdef.h"

namespace korvane::pm {

MRESULT EntryFieldWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

}  // namespace korvane::pm
