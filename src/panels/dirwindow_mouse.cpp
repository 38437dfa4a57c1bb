// The DirWindow control's mouse: a button-1 click toggles a row, dragging paints the clicked
// row's new state over the rows passed, holding the pointer above or below the rows scrolls
// the list one row per tick, double-clicks open and go to the parent, button 2 activates.
#include <algorithm>

#include "panels/dirwindow_data.h"

namespace korvane::panels::dirwindow {

namespace {

LONG MouseX(MPARAM mp1) { return static_cast<SHORT>(SHORT1FROMMP(mp1)); }
LONG MouseY(MPARAM mp1) { return static_cast<SHORT>(SHORT2FROMMP(mp1)); }

bool Alive(HWND hwnd) { return WinIsWindow(NULLHANDLE, hwnd); }

// Sends to the owner; false when the list is gone afterwards (the owner may destroy it).
bool Tell(HWND hwnd, DirWindowData* d, ULONG msg, MPARAM mp1, MPARAM mp2) {
  WinSendMsg(d->owner, msg, mp1, mp2);
  return Alive(hwnd);
}

// The visible row under the pointer (0 = first visible), or -1. Neighbouring hit bands share
// one pixel line; the upper row wins it.
LONG HitVisibleRow(const DirWindowData* d, LONG x, LONG y) {
  if (x < 2 || x > d->width - kBarSize) return -1;
  const LONG above = d->rowTop - 21 - y;
  if (above < 0) return -1;
  const LONG k = (above - 1) / kRowHeight;
  if (k >= d->rows || y < d->rowTop - 33 - kRowHeight * k) return -1;
  return k;
}

// The program's main frame: the parent of the list's owner, the main client.
void BringFrameToTop(DirWindowData* d) {
  HWND frame = WinQueryWindow(d->owner, QW_PARENT);
  if (frame == NULLHANDLE || frame == HWND_DESKTOP || frame == HWND_OBJECT) return;
  WinSetWindowPos(frame, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER | SWP_ACTIVATE);
}

// A click takes the keyboard focus to the list, which hands the keys on to its owner.
void TakeFocus(HWND hwnd) {
  if (WinQueryFocus(HWND_DESKTOP) != hwnd) WinSetFocus(HWND_DESKTOP, hwnd);
}

void Activate(DirWindowData* d) {
  d->active = 1;
  RedrawHeader(d);
}

// Gives a row the drag's state when it differs; false when the list went away meanwhile.
bool PaintRow(HWND hwnd, DirWindowData* d, LONG row, bool send) {
  if (!d->Exists(row)) return true;
  DirItem& item = d->items[static_cast<size_t>(row)];
  if (item.selected == d->drag.state) return true;
  item.selected = static_cast<uint8_t>(d->drag.state);
  NotifySelect(hwnd, d, row, send);
  if (send && !Alive(hwnd)) return false;
  RedrawRow(d, row);
  return true;
}

// Paints from the row processed last to row c, in the direction the pointer went.
void PaintTo(HWND hwnd, DirWindowData* d, LONG c) {
  if (c > d->drag.last) {
    for (LONG row = d->drag.last + 1; row <= c; ++row) PaintRow(hwnd, d, row, false);
  } else {
    for (LONG row = d->drag.last - 1; row >= c; --row) PaintRow(hwnd, d, row, false);
  }
  d->drag.last = c;
}

bool InputWaiting(HWND hwnd) {
  QMSG q;
  HAB hab = WinQueryAnchorBlock(hwnd);
  return WinPeekMsg(hab, &q, hwnd, WM_BUTTON1UP, WM_BUTTON1UP, PM_NOREMOVE) ||
         WinPeekMsg(hab, &q, hwnd, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_NOREMOVE);
}

void StopAutoScroll(HWND hwnd, DirWindowData* d) {
  if (d->drag.timer) WinStopTimer(WinQueryAnchorBlock(hwnd), hwnd, kAutoScrollTimer);
  d->drag.timer = false;
  d->drag.autoScroll = 0;
}

// One pass of automatic scrolling: the rows between the last one processed and the edge get
// the drag's state, the row beyond the edge gets it too (sent, so that the owner's counters
// are right before the row shows) and scrolls in. False when the end (or start) is reached
// or the list went away.
bool AutoScrollStep(HWND hwnd, DirWindowData* d) {
  LONG c;
  if (d->drag.autoScroll > 0) {
    c = d->top + d->rows;
    for (LONG row = std::max(d->drag.last + 1, d->top); row < c; ++row)
      PaintRow(hwnd, d, row, false);
    if (!d->Exists(c)) {
      d->drag.last = c;
      return false;
    }
    if (!PaintRow(hwnd, d, c, true)) return false;
    ScrollDown(d, 1);
  } else {
    c = d->top - 1;
    for (LONG row = d->drag.last - 1; row > c; --row) PaintRow(hwnd, d, row, false);
    if (c < 0) {
      d->drag.last = c;
      return false;
    }
    if (!PaintRow(hwnd, d, c, true)) return false;
    ScrollUp(d, 1);
  }
  d->drag.last = c;
  return true;
}

}  // namespace

void NotifySelect(HWND hwnd, DirWindowData* d, LONG row, bool send) {
  const DirItem& item = d->items[static_cast<size_t>(row)];
  MPARAM mp1 = MPFROMIDROW(d->id, row);
  MPARAM mp2 = MPFROM2SHORT(item.directory, item.selected);
  if (send)
    WinSendMsg(d->owner, DWN_SELECT, mp1, mp2);
  else
    WinPostMsg(d->owner, DWN_SELECT, mp1, mp2);
}

void EndDrag(HWND hwnd, DirWindowData* d) {
  StopAutoScroll(hwnd, d);
  d->drag.active = 0;
  d->drag.current = -1;
  if (WinQueryCapture(HWND_DESKTOP) == hwnd) WinSetCapture(HWND_DESKTOP, NULLHANDLE);
}

MRESULT Button1Down(HWND hwnd, DirWindowData* d, MPARAM mp1) {
  d->drag.openedByDoubleClick = false;
  BringFrameToTop(d);
  if (!Alive(hwnd)) return MRFROMLONG(TRUE);
  TakeFocus(hwnd);
  if (!d->active) {
    Activate(d);
    if (!Tell(hwnd, d, DWN_ACTIVATE, MPFROMHWND(hwnd), MPVOID)) return MRFROMLONG(TRUE);
    if (!Tell(hwnd, d, DWN_INFO, MPFROM2SHORT(1, 1), MPVOID)) return MRFROMLONG(TRUE);
  } else if (!Tell(hwnd, d, DWN_INFO, MPFROM2SHORT(1, 0), MPVOID)) {
    return MRFROMLONG(TRUE);
  }
  const LONG k = HitVisibleRow(d, MouseX(mp1), MouseY(mp1));
  const LONG row = k < 0 ? -1 : d->top + k;
  PlaceCursorByClick(d, row);
  // A click beside or below the rows selects nothing and starts no drag.
  if (!d->Exists(row)) return MRFROMLONG(TRUE);
  DirItem& item = d->items[static_cast<size_t>(row)];
  item.selected = item.selected ? 0 : 1;
  NotifySelect(hwnd, d, row, false);
  RedrawRow(d, row);
  StopAutoScroll(hwnd, d);
  d->drag.active = 1;
  d->drag.state = item.selected;
  d->drag.last = row;
  d->drag.current = row;
  WinSetCapture(HWND_DESKTOP, hwnd);
  return MRFROMLONG(TRUE);
}

// The release that ends a double-click asks for no refresh: the first release already did, and
// a second one would wipe the failure text that opening the entry may just have put into the
// information line.
MRESULT Button1Up(HWND hwnd, DirWindowData* d) {
  EndDrag(hwnd, d);
  if (d->drag.openedByDoubleClick) {
    d->drag.openedByDoubleClick = false;
    return MRFROMLONG(TRUE);
  }
  WinPostMsg(d->owner, DWN_INFO, MPFROM2SHORT(1, 1), MPVOID);
  return MRFROMLONG(TRUE);
}

// The first click of the pair has already toggled the row as a click does.
MRESULT Button1DoubleClick(HWND hwnd, DirWindowData* d, MPARAM mp1) {
  const LONG k = HitVisibleRow(d, MouseX(mp1), MouseY(mp1));
  const LONG row = k < 0 ? -1 : d->top + k;
  d->drag.openedByDoubleClick = true;
  if (d->Exists(row)) WinSendMsg(d->owner, DWN_OPEN, MPFROMROW(row), MPFROMSHORT(d->id));
  return MRFROMLONG(TRUE);
}

MRESULT Button2Down(HWND hwnd, DirWindowData* d) {
  BringFrameToTop(d);
  if (!Alive(hwnd)) return MRFROMLONG(TRUE);
  TakeFocus(hwnd);
  if (!d->active) {
    Activate(d);
    if (!Tell(hwnd, d, DWN_ACTIVATE, MPFROMHWND(hwnd), MPVOID)) return MRFROMLONG(TRUE);
  }
  PlaceCursorByClick(d, kNoRow);
  WinSendMsg(d->owner, DWN_INFO, MPFROM2SHORT(1, 1), MPFROMSHORT(1));
  return MRFROMLONG(TRUE);
}

MRESULT Button2DoubleClick(HWND hwnd, DirWindowData* d) {
  WinSendMsg(d->owner, DWN_PARENT, MPVOID, MPVOID);
  return MRFROMLONG(TRUE);
}

MRESULT MouseMove(HWND hwnd, DirWindowData* d, MPARAM mp1) {
  const HPOINTER proposed = d->arrow;
  HPOINTER pointer = static_cast<HPOINTER>(
      LONGFROMMR(WinSendMsg(d->owner, WM_CONTROLPOINTER, MPVOID, MPFROMLONG(proposed))));
  if (!Alive(hwnd)) return MRFROMLONG(TRUE);
  WinSetPointer(HWND_DESKTOP, pointer != NULLHANDLE ? pointer : proposed);
  if (!d->drag.active) return MRFROMLONG(TRUE);
  // Information-line updates stay off while the drag runs; the release asks for one refresh.
  WinPostMsg(d->owner, DWN_INFO, MPVOID, MPVOID);
  const LONG x = MouseX(mp1), y = MouseY(mp1);
  const LONG k = HitVisibleRow(d, x, y);
  if (k >= 0) {
    StopAutoScroll(hwnd, d);
    // A hit beyond the last row counts as the last row.
    const LONG c = std::min(d->top + k, d->Count() - 1);
    d->drag.current = c;
    if (c >= 0) PaintTo(hwnd, d, c);
    return MRFROMLONG(TRUE);
  }
  d->drag.current = -1;
  int direction = 0;
  if (x >= 2 && x <= d->width - kBarSize) {
    if (y <= kBarSize)
      direction = 1;
    else if (y >= d->rowTop - 20)
      direction = -1;
  }
  if (direction == 0) {
    StopAutoScroll(hwnd, d);
    return MRFROMLONG(TRUE);
  }
  d->drag.autoScroll = direction;
  if (d->drag.timer) return MRFROMLONG(TRUE);
  // The first row scrolls at once; the timer paces the rest.
  if (!InputWaiting(hwnd) && !AutoScrollStep(hwnd, d)) {
    if (Alive(hwnd)) d->drag.autoScroll = 0;
    return MRFROMLONG(TRUE);
  }
  if (!Alive(hwnd)) return MRFROMLONG(TRUE);
  WinStartTimer(WinQueryAnchorBlock(hwnd), hwnd, kAutoScrollTimer, kAutoScrollMs);
  d->drag.timer = true;
  return MRFROMLONG(TRUE);
}

MRESULT AutoScrollTick(HWND hwnd, DirWindowData* d) {
  if (!d->drag.active || d->drag.autoScroll == 0) {
    StopAutoScroll(hwnd, d);
    return 0;
  }
  // A waiting move or release decides first; the step comes at the next tick if still wanted.
  if (InputWaiting(hwnd)) return 0;
  if (!AutoScrollStep(hwnd, d) && Alive(hwnd)) StopAutoScroll(hwnd, d);
  return 0;
}

}  // namespace korvane::panels::dirwindow
