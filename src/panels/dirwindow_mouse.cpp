// The DirWindow control's mouse: a button-1 click toggles a row, dragging paints the clicked
// row's new state over the rows passed, holding the pointer above or below the rows scrolls
// the list one row per tick, double-clicks open and go to the parent, button 2 activates and
// drags the selection, which the owner may take where it is dropped.
#include <algorithm>
#include <cstdlib>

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
  InvalidateHeader(d);
}

// Gives a row the drag's state when it differs; false when the list went away meanwhile.
bool PaintRow(HWND hwnd, DirWindowData* d, LONG row, bool send) {
  if (!d->Exists(row)) return true;
  DirItem& item = d->items[static_cast<size_t>(row)];
  if (item.selected == d->drag.state) return true;
  item.selected = static_cast<uint8_t>(d->drag.state);
  NotifySelect(hwnd, d, row, send);
  if (send && !Alive(hwnd)) return false;
  InvalidateRow(d, row);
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

// The pointer must move this far (in either direction) with button 2 held before a drag of the
// selection starts: less is a click, which may become a double-click.
constexpr LONG kDragStartPixels = 4;

// The window under a point of the list, on the whole desktop.
HWND WindowUnder(HWND hwnd, MPARAM mp1) {
  POINTL point{MouseX(mp1), MouseY(mp1)};
  WinMapWindowPoints(hwnd, HWND_DESKTOP, &point, 1);
  HWND under = WinWindowFromPoint(HWND_DESKTOP, &point, TRUE);
  return under == HWND_DESKTOP ? NULLHANDLE : under;
}

MPARAM DropInfo(const DirWindowData* d, MPARAM mp2) {
  return MPFROM2SHORT(d->id, SHORT2FROMMP(mp2) & (KC_SHIFT | KC_CTRL | KC_ALT));
}

// The pointer the owner gives the list when no drag runs (the wait pointer while busy).
void ShowOwnersPointer(HWND hwnd, DirWindowData* d) {
  HPOINTER pointer = static_cast<HPOINTER>(
      LONGFROMMR(WinSendMsg(d->owner, WM_CONTROLPOINTER, MPVOID, MPFROMLONG(d->arrow))));
  if (!Alive(hwnd)) return;
  WinSetPointer(HWND_DESKTOP, pointer != NULLHANDLE ? pointer : d->arrow);
}

// Asks the owner what a drop at the pointer would do and shows it.
void ShowDropPointer(HWND hwnd, DirWindowData* d, MPARAM mp1, MPARAM mp2) {
  const LONG effect = LONGFROMMR(
      WinSendMsg(d->owner, DWN_DRAGOVER, MPFROMHWND(WindowUnder(hwnd, mp1)), DropInfo(d, mp2)));
  if (!Alive(hwnd) || d->selectionDrag.phase != SelectionDrag::kDragging) return;
  const LONG shape = effect == DROP_COPY   ? SPTR_DRAGCOPY
                     : effect == DROP_MOVE ? SPTR_DRAGMOVE
                                           : SPTR_ILLEGAL;
  WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, shape, FALSE));
}

// The pressed row joins the selection when it is not in it: the drag carries the selection.
void StartSelectionDrag(HWND hwnd, DirWindowData* d, MPARAM mp1, MPARAM mp2) {
  d->selectionDrag.phase = SelectionDrag::kDragging;
  DirItem& item = d->items[static_cast<size_t>(d->selectionDrag.row)];
  if (!item.selected) {
    item.selected = 1;
    d->selectionDrag.selectedRow = true;
    NotifySelect(hwnd, d, d->selectionDrag.row, false);
    InvalidateRow(d, d->selectionDrag.row);
  }
  ShowDropPointer(hwnd, d, mp1, mp2);
}

// Ends a button-2 press or drag: the capture goes, and a drag that was not dropped takes back
// the selection it made. Answers whether a drag was running.
bool EndSelectionDrag(HWND hwnd, DirWindowData* d, bool dropped) {
  const bool dragging = d->selectionDrag.phase == SelectionDrag::kDragging;
  const LONG row = d->selectionDrag.row;
  const bool undo = dragging && !dropped && d->selectionDrag.selectedRow;
  d->selectionDrag = SelectionDrag{};
  if (WinQueryCapture(HWND_DESKTOP) == hwnd) WinSetCapture(HWND_DESKTOP, NULLHANDLE);
  if (!dragging) return false;
  if (undo && d->Exists(row) && d->items[static_cast<size_t>(row)].selected) {
    d->items[static_cast<size_t>(row)].selected = 0;
    NotifySelect(hwnd, d, row, false);
    InvalidateRow(d, row);
  }
  ShowOwnersPointer(hwnd, d);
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
  // Button 1 pressed during a drag with button 2 ends that drag without a drop.
  if (d->selectionDrag.phase != SelectionDrag::kNone) {
    EndSelectionDrag(hwnd, d, false);
    if (!Alive(hwnd)) return MRFROMLONG(TRUE);
  }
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
  InvalidateRow(d, row);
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

// Button 2 selects nothing by itself; a press on a row may become a drag of the selection once
// the pointer moves far enough with the button held.
MRESULT Button2Down(HWND hwnd, DirWindowData* d, MPARAM mp1) {
  BringFrameToTop(d);
  if (!Alive(hwnd)) return MRFROMLONG(TRUE);
  TakeFocus(hwnd);
  if (!d->active) {
    Activate(d);
    if (!Tell(hwnd, d, DWN_ACTIVATE, MPFROMHWND(hwnd), MPVOID)) return MRFROMLONG(TRUE);
  }
  PlaceCursorByClick(d, kNoRow);
  if (!Tell(hwnd, d, DWN_INFO, MPFROM2SHORT(1, 1), MPFROMSHORT(1))) return MRFROMLONG(TRUE);
  const LONG k = HitVisibleRow(d, MouseX(mp1), MouseY(mp1));
  const LONG row = k < 0 ? -1 : d->top + k;
  if (d->drag.active || !d->Exists(row)) return MRFROMLONG(TRUE);
  d->selectionDrag = SelectionDrag{};
  d->selectionDrag.phase = SelectionDrag::kPending;
  d->selectionDrag.row = row;
  d->selectionDrag.startX = MouseX(mp1);
  d->selectionDrag.startY = MouseY(mp1);
  WinSetCapture(HWND_DESKTOP, hwnd);
  return MRFROMLONG(TRUE);
}

// The release of button 2 drops a running drag: the owner is told where, after the
// information line shows the selection that the drop carries.
MRESULT Button2Up(HWND hwnd, DirWindowData* d, MPARAM mp1, MPARAM mp2) {
  if (d->selectionDrag.phase == SelectionDrag::kNone) return MRFROMLONG(TRUE);
  if (d->selectionDrag.phase == SelectionDrag::kPending) {
    EndSelectionDrag(hwnd, d, false);
    return MRFROMLONG(TRUE);
  }
  const HWND target = WindowUnder(hwnd, mp1);
  const MPARAM info = DropInfo(d, mp2);
  const LONG effect = LONGFROMMR(WinSendMsg(d->owner, DWN_DRAGOVER, MPFROMHWND(target), info));
  if (!Alive(hwnd)) return MRFROMLONG(TRUE);
  const bool dropping = effect != DROP_NONE;
  EndSelectionDrag(hwnd, d, dropping);
  if (!Alive(hwnd)) return MRFROMLONG(TRUE);
  if (!Tell(hwnd, d, DWN_INFO, MPFROM2SHORT(1, 1), MPVOID)) return MRFROMLONG(TRUE);
  if (dropping) WinSendMsg(d->owner, DWN_DROP, MPFROMHWND(target), info);
  return MRFROMLONG(TRUE);
}

// Shift or Ctrl pressed or let go while the selection is dragged changes what a drop would do:
// the pointer follows at once, without waiting for the next move. The key goes on as before.
MRESULT DragKey(HWND hwnd, DirWindowData* d, MPARAM mp1, MPARAM mp2) {
  const USHORT flags = CHARMSG_FS(mp1);
  const USHORT vk = (flags & KC_VIRTUALKEY) ? CHARMSG_VKEY(mp2) : 0;
  if (d->selectionDrag.phase == SelectionDrag::kDragging && (vk == VK_SHIFT || vk == VK_CTRL)) {
    POINTL point;
    WinQueryPointerPos(HWND_DESKTOP, &point);
    WinMapWindowPoints(HWND_DESKTOP, hwnd, &point, 1);
    // The flags hold the keys as they were before this one changed.
    const USHORT key = vk == VK_SHIFT ? KC_SHIFT : KC_CTRL;
    USHORT held = flags & (KC_SHIFT | KC_CTRL | KC_ALT);
    held = (flags & KC_KEYUP) ? (held & ~key) : (held | key);
    ShowDropPointer(hwnd, d, MPFROM2SHORT(point.x, point.y), MPFROM2SHORT(0, held));
    if (!Alive(hwnd)) return MRFROMLONG(TRUE);
  }
  return WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);
}

MRESULT CancelSelectionDrag(HWND hwnd, DirWindowData* d) {
  if (d->selectionDrag.phase == SelectionDrag::kNone) return MRFROMLONG(FALSE);
  const bool dragging = EndSelectionDrag(hwnd, d, false);
  if (dragging && Alive(hwnd)) WinSendMsg(d->owner, DWN_INFO, MPFROM2SHORT(1, 1), MPVOID);
  return MRFROMLONG(dragging);
}

MRESULT Button2DoubleClick(HWND hwnd, DirWindowData* d) {
  WinSendMsg(d->owner, DWN_PARENT, MPVOID, MPVOID);
  return MRFROMLONG(TRUE);
}

MRESULT MouseMove(HWND hwnd, DirWindowData* d, MPARAM mp1, MPARAM mp2) {
  if (d->selectionDrag.phase == SelectionDrag::kDragging) {
    ShowDropPointer(hwnd, d, mp1, mp2);
    return MRFROMLONG(TRUE);
  }
  if (d->selectionDrag.phase == SelectionDrag::kPending &&
      (std::abs(MouseX(mp1) - d->selectionDrag.startX) > kDragStartPixels ||
       std::abs(MouseY(mp1) - d->selectionDrag.startY) > kDragStartPixels)) {
    if (d->Exists(d->selectionDrag.row)) {
      StartSelectionDrag(hwnd, d, mp1, mp2);
      return MRFROMLONG(TRUE);
    }
    EndSelectionDrag(hwnd, d, false);
    if (!Alive(hwnd)) return MRFROMLONG(TRUE);
  }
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
