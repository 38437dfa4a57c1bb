// The messages of the DirWindow list control and the notifications it sends its owner.
//
// Row indices. The messages carry a row index in the low 16 bits of a parameter (and
// DWN_SELECT in the high 16 bits of mp1), with 0xFFFF meaning "no row" (and, as the argument
// of DWM_QUERYNEXTSELECTED, "start at row 0"). A directory can hold far more entries than 16
// bits count, so an index of 0xFFFF or more travels with its upper bits in bits 32 to 62 of
// the parameter and bit 63 set. Indices below 0xFFFF and the "no row" value are therefore
// exactly what MPFROMSHORT / MPFROM2SHORT make of them, and a sender or receiver that only
// knows 16-bit indices keeps working for every list of fewer than 65535 rows. Use the helpers
// at the end of this file on both sides.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pm/pm.h"

static_assert(sizeof(MPARAM) >= 8, "wide row indices need 64-bit message parameters");

// Messages to the list. mp1 and mp2 as named; the result is 0 unless said otherwise.
// clang-format off
#define DWM_INSERTITEM         501   // mp1 row (index 0..count), high word 1 = directory row; mp2 text.
                                     // Inserts an unselected row; the rows from index on move down.
#define DWM_DELETEITEM         502   // mp1 row. The rows after it move up.
#define DWM_CLEAR              503   // Removes every row.
#define DWM_SETACTIVE          504   // mp1 low word nonzero = active (the source panel's list).
#define DWM_SETHEADER          505   // mp1 left text, mp2 right text, each cut to 19 characters.
#define DWM_QUERYITEMTEXT      506   // mp1 row, mp2 buffer of 260: at most 259 characters and NUL.
#define DWM_SETITEMTEXT        507   // mp1 row, mp2 text. The row keeps its flags.
#define DWM_QUERYNEXTSELECTED  508   // mp1 row or "no row" (start at row 0). Result: the first
                                     // selected row after it, or "no row".
#define DWM_SETSELECTION       509   // mp1 row, mp2 low word 0 or 1. Result 1; no notification.
#define DWM_QUERYTOPINDEX      510   // Result: the row shown first.
#define DWM_SETTOPINDEX        511   // mp1 row: scrolls it to the top, never past count - rows.
#define DWM_QUERYROWS          512   // Result: the number of rows that fit.
#define DWM_QUERYHEADER        513   // mp2 buffer of 20: the left header text.
#define DWM_SETFILECOLORS      514   // mp1 low/high fore/background of file rows, mp2 the same
                                     // for selected file rows. Repaints.
#define DWM_SETDIRCOLORS       515   // The same for directory rows; does not repaint.
#define DWM_APPENDITEMS        520   // mp1 DirRows*: rows appended at the end, their texts moved
                                     // out of it. Result TRUE; the list is drawn and its bar
                                     // set once for all of them.
#define DWM_QUERYCURSOR        521   // mp1 low nonzero = also while hidden. Result: the row of
                                     // the keyboard cursor while it is shown (or always, when
                                     // asked so), "no row" otherwise or in an empty list.
#define DWM_MOVECURSOR         522   // mp1 low a CURSOR_* move, high 1 = select as it moves;
                                     // mp2 the row of CURSOR_TOROW. Shows the cursor and keeps
                                     // it in view. Result: the cursor's row.
#define DWM_TOGGLECURSOR       523   // Flips the cursor row's selection; mp1 low nonzero = then
                                     // moves down one. Shows the cursor. Result: its row.
#define DWM_QUERYCURSORSHOWN   524   // Result: TRUE while the cursor is shown, in an empty list
                                     // too (a key moved it since the last click).
#define DWM_CANCELDRAG         530   // Ends a drag of the selection with button 2 without a
                                     // drop (Esc). Result TRUE when one was running.
#define DWM_QUERYROWRECT       531   // mp1 row, or "no row" for the first visible row's place;
                                     // mp2 RECTL* filled with its band in the list's
                                     // coordinates. Result TRUE when the row is visible.
// clang-format on

// The moves of DWM_MOVECURSOR. A selecting move paints as a button-1 drag does: the first one
// after any other action flips the cursor's row, and every row the cursor then reaches takes
// that row's new state. Every selection it changes is sent to the owner as DWN_SELECT, and one
// DWN_INFO (1, 1) follows, so the counters and the information line follow as for clicks.
// clang-format off
#define CURSOR_UP              1
#define CURSOR_DOWN            2
#define CURSOR_PAGEUP          3     // the cursor and the view one page up, as far as they go
#define CURSOR_PAGEDOWN        4
#define CURSOR_HOME            5
#define CURSOR_END             6
#define CURSOR_TOROW           7     // to the row in mp2
// clang-format on

// The rows of one DWM_APPENDITEMS: the text and whether the row is a directory's.
struct DirRow {
  std::string text;
  bool directory = false;
};
using DirRows = std::vector<DirRow>;

// Notifications to the owner.
// clang-format off
#define DWN_SELECT             601   // posted (sent for a key's change): mp1 low list id, high
                                     // row; mp2 low directory flag, high new selected value.
#define DWN_OPEN               602   // sent: mp1 row, mp2 low list id. Button-1 double-click.
#define DWN_PARENT             603   // sent: button-2 double-click.
#define DWN_ACTIVATE           604   // sent: mp1 the list's handle. A click made it active.
#define DWN_INFO               605   // mp1 low new updateInfoLine, high refresh the info line;
                                     // mp2 low refresh the free space.
#define DWN_DRAGOVER           606   // sent while the selection is dragged with button 2: mp1
                                     // the window under the pointer (or NULLHANDLE), mp2 low
                                     // the list's id, high the KC_* flags held. Result: what
                                     // a drop there would do, DROP_NONE, DROP_COPY, DROP_MOVE.
#define DWN_DROP               607   // sent at the release that ends such a drag; parameters
                                     // as DWN_DRAGOVER. Result TRUE when the owner took it.
// clang-format on

// What a drop of the dragged selection would do (DWN_DRAGOVER's answer).
constexpr LONG DROP_NONE = 0;
constexpr LONG DROP_COPY = 1;
constexpr LONG DROP_MOVE = 2;

// The longest text a row hands back through DWM_QUERYITEMTEXT (the buffer is one more).
constexpr int kRowTextMax = 259;
// The header texts are cut to this many characters.
constexpr int kHeaderTextMax = 19;

constexpr LONG kNoRow = -1;

namespace korvane::panels::dwrow {

constexpr uintptr_t kWide = uintptr_t(1) << 63;

// A row in the low word (or in the high word, shift 16) with another 16-bit value beside it.
inline uintptr_t Pack(LONG row, unsigned shift, USHORT other) {
  unsigned otherShift = shift == 0 ? 16 : 0;
  uintptr_t value = uintptr_t(other) << otherShift;
  if (row < 0) return value | (uintptr_t(0xFFFF) << shift);
  uintptr_t index = static_cast<uintptr_t>(row);
  value |= (index & 0xFFFF) << shift;
  if (index >= 0xFFFF) value |= kWide | ((index >> 16) << 32);
  return value;
}

inline LONG Unpack(uintptr_t value, unsigned shift) {
  uintptr_t low = (value >> shift) & 0xFFFF;
  if (value & kWide) return static_cast<LONG>((((value & ~kWide) >> 32) << 16) | low);
  return low == 0xFFFF ? kNoRow : static_cast<LONG>(low);
}

}  // namespace korvane::panels::dwrow

// A row index (kNoRow for "no row") with an optional 16-bit value in the high word.
inline MPARAM MPFROMROW(LONG row, USHORT high = 0) {
  return reinterpret_cast<MPARAM>(korvane::panels::dwrow::Pack(row, 0, high));
}
inline LONG ROWFROMMP(MPARAM mp) {
  return korvane::panels::dwrow::Unpack(reinterpret_cast<uintptr_t>(mp), 0);
}
inline MRESULT MRFROMROW(LONG row) {
  return reinterpret_cast<MRESULT>(korvane::panels::dwrow::Pack(row, 0, 0));
}
inline LONG ROWFROMMR(MRESULT mr) {
  return korvane::panels::dwrow::Unpack(reinterpret_cast<uintptr_t>(mr), 0);
}
// DWN_SELECT's mp1: the list id in the low word, the row in the high word.
inline MPARAM MPFROMIDROW(USHORT id, LONG row) {
  return reinterpret_cast<MPARAM>(korvane::panels::dwrow::Pack(row, 16, id));
}
inline LONG ROWFROMIDMP(MPARAM mp) {
  return korvane::panels::dwrow::Unpack(reinterpret_cast<uintptr_t>(mp), 16);
}
