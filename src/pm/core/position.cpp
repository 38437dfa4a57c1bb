// Position, size, z-order, visibility and the enabled state.
//
// WinSetWindowPos runs on the window's own thread (a call from another thread is carried
// there and waited for), because a top-level window's surface is resized here while its own
// thread may be drawing into it. Messages, in the order they are sent:
//   WM_MINMAXFRAME  (SWP_MAXIMIZE / SWP_MINIMIZE / SWP_RESTORE; mp1 the SWP, which the window
//                    may change; core has saved the restore rectangle before)
//   WM_ADJUSTWINDOWPOS (SWP_SIZE or SWP_MOVE, unless SWP_NOADJUST; mp1 the SWP, may change)
//   WM_SIZE         (the size changed; mp1 old cx,cy, mp2 new cx,cy)
//   WM_MOVE         (the position changed)
//   WM_SHOW         (the window was shown or hidden; mp1 TRUE shown)
//   WM_WINDOWPOSCHANGED (anything changed; mp1 the new SWP, mp2 the old one)
//   then activation (SWP_ACTIVATE / SWP_DEACTIVATE), with its WM_ACTIVATE and WM_SETFOCUS.
#include <algorithm>

#include "pm/core/core.h"
#include "pm/pmctl.h"

namespace korvane::pm::core {

namespace {

constexpr LONG kMinimizedCx = 160;

bool MoveInZOrderLocked(Window* w, HWND behind) {
  if (!w->parent) return false;
  auto& kids = w->parent->children;
  auto it = std::find(kids.begin(), kids.end(), w);
  size_t before = (size_t)(it - kids.begin());
  kids.erase(it);
  if (behind == HWND_BOTTOM) {
    kids.push_back(w);
  } else {
    auto at = kids.begin();
    if (behind != HWND_TOP) {
      auto s = std::find_if(kids.begin(), kids.end(), [&](Window* k) { return k->hwnd == behind; });
      if (s != kids.end()) at = s + 1;
    }
    kids.insert(at, w);
  }
  return (size_t)(std::find(kids.begin(), kids.end(), w) - kids.begin()) != before;
}

BOOL SetWindowPosLocked(Lock& lk, HWND hwnd, HWND behind, LONG x, LONG y, LONG cx, LONG cy,
                        ULONG fl) {
  Window* w = FindRealLocked(hwnd);
  if (!w) return FALSE;
  CoreState& c = Core();

  {
    // A request for the state the window is already in changes nothing.
    bool wasMin = (w->style & WS_MINIMIZED) != 0, wasMax = (w->style & WS_MAXIMIZED) != 0;
    if ((fl & SWP_MAXIMIZE) && wasMax) fl &= ~SWP_MAXIMIZE;
    if ((fl & SWP_MINIMIZE) && wasMin) fl &= ~SWP_MINIMIZE;
    if ((fl & SWP_RESTORE) && !wasMin && !wasMax) fl &= ~SWP_RESTORE;
  }
  if (fl & (SWP_MAXIMIZE | SWP_MINIMIZE | SWP_RESTORE)) {
    bool wasMin = (w->style & WS_MINIMIZED) != 0, wasMax = (w->style & WS_MAXIMIZED) != 0;
    SWP swp{};
    swp.fl = fl;
    swp.hwnd = hwnd;
    swp.hwndInsertBehind = behind;
    if (fl & (SWP_MAXIMIZE | SWP_MINIMIZE)) {
      if (!wasMin && !wasMax) {
        w->haveRestore = true;
        w->restoreX = w->x;
        w->restoreY = w->y;
        w->restoreCx = w->cx;
        w->restoreCy = w->cy;
      }
      if (fl & SWP_MAXIMIZE) {
        // The whole of the parent; a frame widens this in WM_MINMAXFRAME to push its border
        // off the screen.
        swp.x = 0;
        swp.y = 0;
        swp.cx = w->parent->cx;
        swp.cy = w->parent->cy;
      } else {
        // A small bar at the lower left, as the original desktop parks minimised windows.
        swp.x = 0;
        swp.y = 0;
        swp.cx = kMinimizedCx;
        swp.cy = WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR) +
                 2 * WinQuerySysValue(HWND_DESKTOP, SV_CYSIZEBORDER);
      }
    } else {
      // Restoring goes back to the rectangle saved before the maximise or minimise, whatever
      // position and size the call carries (callers pass zeros with SWP_MOVE | SWP_SIZE).
      bool saved = w->haveRestore;
      swp.x = saved ? w->restoreX : w->x;
      swp.y = saved ? w->restoreY : w->y;
      swp.cx = saved ? w->restoreCx : w->cx;
      swp.cy = saved ? w->restoreCy : w->cy;
    }
    swp.fl |= SWP_MOVE | SWP_SIZE;
    SendLocked(lk, hwnd, WM_MINMAXFRAME, &swp, nullptr);
    w = FindRealLocked(hwnd);
    if (!w) return FALSE;
    w->style &= ~(WS_MINIMIZED | WS_MAXIMIZED);
    if (fl & SWP_MAXIMIZE)
      w->style |= WS_MAXIMIZED;
    else if (fl & SWP_MINIMIZE)
      w->style |= WS_MINIMIZED;
    x = swp.x;
    y = swp.y;
    cx = swp.cx;
    cy = swp.cy;
    fl = (swp.fl | SWP_MOVE | SWP_SIZE) & ~(SWP_MAXIMIZE | SWP_MINIMIZE | SWP_RESTORE);
    behind = swp.hwndInsertBehind;
  }

  if ((fl & (SWP_SIZE | SWP_MOVE)) && !(fl & SWP_NOADJUST)) {
    SWP swp{};
    swp.fl = fl;
    swp.x = (fl & SWP_MOVE) ? x : w->x;
    swp.y = (fl & SWP_MOVE) ? y : w->y;
    swp.cx = (fl & SWP_SIZE) ? cx : w->cx;
    swp.cy = (fl & SWP_SIZE) ? cy : w->cy;
    swp.hwnd = hwnd;
    swp.hwndInsertBehind = behind;
    SendLocked(lk, hwnd, WM_ADJUSTWINDOWPOS, &swp, nullptr);
    w = FindRealLocked(hwnd);
    if (!w) return FALSE;
    x = swp.x;
    y = swp.y;
    cx = swp.cx;
    cy = swp.cy;
  }

  bool object = IsObjectWindow(w);
  SWP old{};
  old.x = w->x;
  old.y = w->y;
  old.cx = w->cx;
  old.cy = w->cy;
  old.hwnd = hwnd;
  old.fl = (w->style & WS_VISIBLE) ? SWP_SHOW : SWP_HIDE;
  bool wasVisible = IsVisibleLocked(w);

  bool zChanged = (fl & SWP_ZORDER) && MoveInZOrderLocked(w, behind);
  bool moved = (fl & SWP_MOVE) && (x != w->x || y != w->y);
  if (fl & SWP_MOVE) {
    w->x = x;
    w->y = y;
  }
  cx = std::max<LONG>(cx, 0);
  cy = std::max<LONG>(cy, 0);
  bool sized = (fl & SWP_SIZE) && (cx != w->cx || cy != w->cy);
  if (fl & SWP_SIZE) {
    w->cx = cx;
    w->cy = cy;
  }
  bool showChanged = false;
  if ((fl & SWP_SHOW) && !(w->style & WS_VISIBLE) && !object) {
    w->style |= WS_VISIBLE;
    showChanged = true;
  } else if ((fl & SWP_HIDE) && (w->style & WS_VISIBLE)) {
    w->style &= ~WS_VISIBLE;
    showChanged = true;
  }
  bool nowVisible = IsVisibleLocked(w);
  bool top = IsTopLevel(w);

  if (top && w->surface && sized) {
    gfx::DestroyPresSpacesOf(w->surface.get());
    w->surface->Resize(w->cx, w->cy, 0xCCCCCC);
    w->dirty.Clear();
  }
  if (top && w->native) {
    LONG nx = w->x, ny = w->y, ncx = w->cx, ncy = w->cy;
    if (moved || sized)
      QueueBackendOpLocked([=](Backend* b) { b->SetGeometry(hwnd, nx, ny, ncx, ncy); });
    if (zChanged && w->parent->children.front() == w)
      QueueBackendOpLocked([=](Backend* b) { b->Raise(hwnd); });
    if (showChanged) {
      bool v = (w->style & WS_VISIBLE) != 0;
      QueueBackendOpLocked([=](Backend* b) { b->SetVisible(hwnd, v); });
    }
  }

  // What must be painted again. A child's pixels live in its top-level's surface and do not
  // move with it, so a moved or resized child is painted whole and so is what it uncovered.
  if (wasVisible && !top && (moved || sized || (showChanged && !nowVisible)))
    InvalidateParentAreaLocked(lk, w, old.x, old.y, old.cx, old.cy);
  if (!nowVisible) {
    DropInvalidTreeLocked(w);
  } else if (showChanged || (!top && (moved || sized || zChanged))) {
    InvalidateLocked(lk, w, nullptr, true);
  } else if (sized) {
    if (w->cls->style & CS_SIZEREDRAW) {
      InvalidateLocked(lk, w, nullptr, true);
    } else {
      // Only the strips that the window grew by hold nothing yet.
      if (w->cx > old.cx) {
        RECTL r{old.cx, 0, w->cx, w->cy};
        InvalidateLocked(lk, w, &r, true);
      }
      if (w->cy > old.cy) {
        RECTL r{0, old.cy, w->cx, w->cy};
        InvalidateLocked(lk, w, &r, true);
      }
    }
  }

  if (sized) SendLocked(lk, hwnd, WM_SIZE, MPFROM2SHORT(old.cx, old.cy), MPFROM2SHORT(cx, cy));
  if (moved && FindRealLocked(hwnd)) SendLocked(lk, hwnd, WM_MOVE, nullptr, nullptr);
  if (showChanged && FindRealLocked(hwnd))
    SendLocked(lk, hwnd, WM_SHOW, MPFROMLONG((fl & SWP_SHOW) ? TRUE : FALSE), nullptr);
  w = FindRealLocked(hwnd);
  if (!w) return TRUE;
  if (sized || moved || showChanged || zChanged) {
    SWP now{};
    now.fl = fl;
    now.x = w->x;
    now.y = w->y;
    now.cx = w->cx;
    now.cy = w->cy;
    now.hwnd = hwnd;
    now.hwndInsertBehind = behind;
    SWP pair[2] = {now, old};
    SendLocked(lk, hwnd, WM_WINDOWPOSCHANGED, &pair[0], &pair[1]);
    w = FindRealLocked(hwnd);
    if (!w) return TRUE;
  }

  if (showChanged && !(w->style & WS_VISIBLE)) {
    // A hidden window keeps neither the focus nor the activation.
    Window* t = TopLevelLocked(w);
    if (Window* f = FindRealLocked(c.focus); f && IsDescendantLocked(f, w)) {
      if (t && t != w && IsVisibleLocked(t))
        WinSetFocusLocked(lk, t->hwnd);
      else
        WinSetFocusLocked(lk, NULLHANDLE);
    }
    if (t == w && c.active == hwnd) ActivateNextLocked(lk, hwnd);
  }
  w = FindRealLocked(hwnd);
  if (!w) return TRUE;
  // The first top-level window shown while none is active becomes active, so that keys have
  // somewhere to go even when the program never asks for the activation.
  if (showChanged && top && (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED) &&
      c.active == NULLHANDLE)
    fl |= SWP_ACTIVATE;
  if ((fl & SWP_ACTIVATE) && !object) {
    Window* t = TopLevelLocked(w);
    if (t) SetActiveLocked(lk, t->hwnd);
  } else if ((fl & SWP_DEACTIVATE) && c.active == hwnd) {
    ActivateNextLocked(lk, hwnd);
  }
  return TRUE;
}

}  // namespace

}  // namespace korvane::pm::core

using namespace korvane::pm;
using namespace korvane::pm::core;

BOOL WinSetWindowPos(HWND hwnd, HWND insertBehind, LONG x, LONG y, LONG cx, LONG cy, ULONG fl) {
  Lock lk(Core().lock);
  Window* w = FindRealLocked(hwnd);
  if (!w) {
    SetError(PMERR_INVALID_HWND);
    return FALSE;
  }
  BOOL ok = FALSE;
  if (w->queue && w->queue->thread != std::this_thread::get_id()) {
    if (!RunOnThreadLocked(lk, w->queue,
                           [&] { ok = WinSetWindowPos(hwnd, insertBehind, x, y, cx, cy, fl); }))
      ok = FALSE;
  } else {
    ok = SetWindowPosLocked(lk, hwnd, insertBehind, x, y, cx, cy, fl);
  }
  lk.unlock();
  RunBackendOps();
  return ok;
}

BOOL WinQueryWindowPos(HWND hwnd, PSWP swp) {
  if (!swp) return FALSE;
  Lock lk(Core().lock);
  Window* w = FindLocked(hwnd);
  if (!w) return FALSE;
  *swp = SWP{};
  swp->x = w->x;
  swp->y = w->y;
  swp->cx = w->cx;
  swp->cy = w->cy;
  swp->hwnd = hwnd;
  swp->fl = (w->style & WS_VISIBLE) ? SWP_SHOW : SWP_HIDE;
  if (w->style & WS_MAXIMIZED) swp->fl |= SWP_MAXIMIZE;
  if (w->style & WS_MINIMIZED) swp->fl |= SWP_MINIMIZE;
  if (w->parent) {
    auto& kids = w->parent->children;
    auto it = std::find(kids.begin(), kids.end(), w);
    swp->hwndInsertBehind = it == kids.begin() ? HWND_TOP : (*(it - 1))->hwnd;
  }
  return TRUE;
}

BOOL WinQueryWindowRect(HWND hwnd, PRECTL rect) {
  if (!rect) return FALSE;
  Lock lk(Core().lock);
  Window* w = FindLocked(hwnd);
  if (!w) return FALSE;
  *rect = RECTL{0, 0, w->cx, w->cy};
  return TRUE;
}

BOOL WinShowWindow(HWND hwnd, BOOL show) {
  return WinSetWindowPos(hwnd, NULLHANDLE, 0, 0, 0, 0, show ? SWP_SHOW : SWP_HIDE);
}

BOOL WinEnableWindow(HWND hwnd, BOOL enable) {
  Lock lk(Core().lock);
  Window* w = FindRealLocked(hwnd);
  if (!w) {
    SetError(PMERR_INVALID_HWND);
    return FALSE;
  }
  bool was = !(w->style & WS_DISABLED);
  if (was == (enable != FALSE)) return TRUE;
  if (enable)
    w->style &= ~WS_DISABLED;
  else
    w->style |= WS_DISABLED;
  if (!enable && Core().capture != NULLHANDLE) {
    // A disabled window gets no mouse input, captured or not.
    if (Window* cap = FindRealLocked(Core().capture); cap && IsDescendantLocked(cap, w))
      Core().capture = NULLHANDLE;
  }
  SendLocked(lk, hwnd, WM_ENABLE, MPFROMLONG(enable ? TRUE : FALSE), nullptr);
  if ((w = FindRealLocked(hwnd)) && IsVisibleLocked(w)) InvalidateLocked(lk, w, nullptr, true);
  return TRUE;
}

BOOL WinEnableWindowUpdate(HWND hwnd, BOOL enable) {
  // Drawing is never deferred here, so there is nothing to hold back; turning updates on again
  // repaints the window, which is what callers expect after a batch of changes.
  Lock lk(Core().lock);
  Window* w = FindRealLocked(hwnd);
  if (!w) return FALSE;
  if (enable && IsVisibleLocked(w)) InvalidateLocked(lk, w, nullptr, true);
  return TRUE;
}
