// The DirWindow control's keyboard cursor: a dotted frame round one row of the active list. It
// moves by rows and pages and to the ends, keeps itself in view by scrolling the pixels already
// shown, and selects as a click does: each changed row is sent to the owner, which keeps its
// counters, and one information-line refresh follows. Moving it one row draws two rows at most.
#include <algorithm>

#include "panels/dirwindow_data.h"

namespace korvane::panels::dirwindow {

namespace {

bool Alive(HWND hwnd) { return WinIsWindow(NULLHANDLE, hwnd); }

// Shows the cursor on row `to` with the view's top at `newTop` (or further, when the row would
// not show there). The old row is invalidated before any scrolling moves its pixels, and the
// invalid band moves with them; the new row is invalidated unless nothing about it changed.
void ShowCursorAt(DirWindowData* d, LONG to, LONG newTop, bool redrawFrom) {
  const LONG from = d->cursor.row;
  const bool wasShown = d->cursor.shown;
  d->cursor.shown = true;
  d->cursor.row = to;
  if (redrawFrom || (wasShown && from != to)) InvalidateRow(d, from);
  if (d->rows <= 0) return;
  if (to < newTop) newTop = to;
  if (to >= newTop + d->rows) newTop = to - d->rows + 1;
  newTop = std::clamp<LONG>(newTop, 0, d->MaxTop());
  const bool scrolls = newTop != d->top;
  if (newTop > d->top)
    ScrollDown(d, newTop - d->top);
  else if (newTop < d->top)
    ScrollUp(d, d->top - newTop);
  if (scrolls || to != from || !wasShown) InvalidateRow(d, to);
}

// Gives a row the selecting run's state; the owner hears of it at once. False when the list
// went away meanwhile.
bool PaintCursorRow(HWND hwnd, DirWindowData* d, LONG row, bool* changed) {
  DirItem& item = d->items[static_cast<size_t>(row)];
  if (item.selected == d->cursor.paintState) return true;
  item.selected = static_cast<uint8_t>(d->cursor.paintState);
  NotifySelect(hwnd, d, row, true);
  if (!Alive(hwnd)) return false;
  *changed = true;
  InvalidateRow(d, row);
  return true;
}

// The row a move leads to from the cursor's row, and for the page moves the view's new top.
LONG MoveTarget(DirWindowData* d, USHORT move, LONG row, LONG* newTop) {
  const LONG last = d->Count() - 1;
  const LONG page = std::max<LONG>(1, d->rows);
  *newTop = d->top;
  switch (move) {
    case CURSOR_UP: return std::max<LONG>(0, d->cursor.row - 1);
    case CURSOR_DOWN: return std::min(last, d->cursor.row + 1);
    case CURSOR_HOME: return 0;
    case CURSOR_END: return last;
    // A page move turns the view by a page and keeps the cursor at its place on the screen as
    // far as the list goes.
    case CURSOR_PAGEUP:
      *newTop = std::max<LONG>(0, d->top - page);
      return std::max<LONG>(0, d->cursor.row - page);
    case CURSOR_PAGEDOWN:
      *newTop = std::min(d->MaxTop(), d->top + page);
      return std::min(last, d->cursor.row + page);
    case CURSOR_TOROW: return std::clamp<LONG>(row, 0, last);
    default: return d->cursor.row;
  }
}

}  // namespace

bool IsCursorFrameShown(const DirWindowData* d, LONG row) {
  return d->active && d->cursor.shown && row == d->cursor.row;
}

MRESULT QueryCursor(DirWindowData* d, MPARAM mp1) {
  if (d->Count() == 0 || (!d->cursor.shown && !SHORT1FROMMP(mp1))) return MRFROMROW(kNoRow);
  return MRFROMROW(d->cursor.row);
}

void PlaceCursorByClick(DirWindowData* d, LONG row) {
  const bool wasShown = d->cursor.shown;
  const LONG old = d->cursor.row;
  d->cursor.shown = false;
  d->cursor.paintState = -1;
  if (d->Exists(row)) d->cursor.row = row;
  if (wasShown) InvalidateRow(d, old);
}

void CursorRowInserted(DirWindowData* d, LONG index) {
  if (d->Count() > 1 && index <= d->cursor.row) ++d->cursor.row;
}

void CursorRowDeleted(DirWindowData* d, LONG index) {
  if (index < d->cursor.row) --d->cursor.row;
  d->cursor.row = std::clamp<LONG>(d->cursor.row, 0, std::max<LONG>(0, d->Count() - 1));
}

MRESULT MoveCursor(HWND hwnd, DirWindowData* d, MPARAM mp1, MPARAM mp2) {
  if (d->Count() == 0 || d->drag.active) return MRFROMROW(d->Count() == 0 ? kNoRow : d->cursor.row);
  const bool selecting = SHORT2FROMMP(mp1) != 0;
  LONG newTop;
  const LONG from = d->cursor.row;
  const LONG to = MoveTarget(d, SHORT1FROMMP(mp1), ROWFROMMP(mp2), &newTop);
  bool changed = false;
  if (selecting) {
    // A selecting run starts by flipping the cursor's row, as a click starts a drag.
    if (d->cursor.paintState < 0) {
      d->cursor.paintState = d->items[static_cast<size_t>(from)].selected ? 0 : 1;
      if (!PaintCursorRow(hwnd, d, from, &changed)) return MRFROMROW(kNoRow);
    }
    const LONG step = to >= from ? 1 : -1;
    for (LONG row = from; row != to;) {
      row += step;
      if (!PaintCursorRow(hwnd, d, row, &changed)) return MRFROMROW(kNoRow);
    }
  } else {
    d->cursor.paintState = -1;
  }
  ShowCursorAt(d, to, newTop, false);
  if (changed) WinSendMsg(d->owner, DWN_INFO, MPFROM2SHORT(1, 1), MPVOID);
  return MRFROMROW(d->cursor.row);
}

MRESULT ToggleCursor(HWND hwnd, DirWindowData* d, MPARAM mp1) {
  if (d->Count() == 0 || d->drag.active) return MRFROMROW(d->Count() == 0 ? kNoRow : d->cursor.row);
  const LONG row = d->cursor.row;
  DirItem& item = d->items[static_cast<size_t>(row)];
  item.selected = item.selected ? 0 : 1;
  NotifySelect(hwnd, d, row, true);
  if (!Alive(hwnd)) return MRFROMROW(kNoRow);
  d->cursor.paintState = -1;
  const LONG to = SHORT1FROMMP(mp1) ? std::min(row + 1, d->Count() - 1) : row;
  ShowCursorAt(d, to, d->top, true);
  WinSendMsg(d->owner, DWN_INFO, MPFROM2SHORT(1, 1), MPVOID);
  return MRFROMROW(d->cursor.row);
}

}  // namespace korvane::panels::dirwindow
