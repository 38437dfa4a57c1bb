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
  bool changed = (size_t)(std::find(kids.begin(), kids.end(), w) - kids.begin()) != before;
  // An owned top-level window never goes below its owner, and raising an owner raises what
  // it owns with it.
  if (IsTopLevel(w) && KeepOwnedAboveOwnersLocked(w)) {
    auto now = std::find(kids.begin(), kids.end(), w);
    changed = (size_t)(now - kids.begin()) != before;
  }
  return changed;
}

// One call of WinSetWindowPos as it passes through the phases below; the min/max and adjust
// phases may change it as the window answers.
struct PosRequest {
  HWND hwnd;
  HWND behind;
  LONG x, y, cx, cy;
  ULONG fl;
};

// What the apply phase changed, for the phases after it.
struct PosChange {
  SWP old{};  // the position, size and visibility before
  bool object = false;
  bool top = false;
  bool wasVisible = false;
  bool nowVisible = false;
  bool zChanged = false;
  bool moved = false;
  bool sized = false;
  bool showChanged = false;
};

// A request for the state the window is already in changes nothing.
void DropStateAlreadyHeld(const Window* w, PosRequest& rq) {
  bool wasMin = (w->style & WS_MINIMIZED) != 0, wasMax = (w->style & WS_MAXIMIZED) != 0;
  if ((rq.fl & SWP_MAXIMIZE) && wasMax) rq.fl &= ~SWP_MAXIMIZE;
  if ((rq.fl & SWP_MINIMIZE) && wasMin) rq.fl &= ~SWP_MINIMIZE;
  if ((rq.fl & SWP_RESTORE) && !wasMin && !wasMax) rq.fl &= ~SWP_RESTORE;
}

// The rectangle a maximise, minimise or restore goes to; saves the restore rectangle first.
void MinMaxTarget(Window* w, ULONG fl, SWP& swp) {
  bool wasMin = (w->style & WS_MINIMIZED) != 0, wasMax = (w->style & WS_MAXIMIZED) != 0;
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
}

// Maximise, minimise or restore: the window hears WM_MINMAXFRAME and may change the
// rectangle; the request becomes a plain move and size. Answers the window, or nullptr when
// it was destroyed meanwhile.
Window* MinMaxPhaseLocked(Lock& lk, Window* w, PosRequest& rq) {
  DropStateAlreadyHeld(w, rq);
  if (!(rq.fl & (SWP_MAXIMIZE | SWP_MINIMIZE | SWP_RESTORE))) return w;
  SWP swp{};
  swp.fl = rq.fl | SWP_MOVE | SWP_SIZE;
  swp.hwnd = rq.hwnd;
  swp.hwndInsertBehind = rq.behind;
  MinMaxTarget(w, rq.fl, swp);
  SendLocked(lk, rq.hwnd, WM_MINMAXFRAME, &swp, nullptr);
  w = FindRealLocked(rq.hwnd);
  if (!w) return nullptr;
  w->style &= ~(WS_MINIMIZED | WS_MAXIMIZED);
  if (rq.fl & SWP_MAXIMIZE)
    w->style |= WS_MAXIMIZED;
  else if (rq.fl & SWP_MINIMIZE)
    w->style |= WS_MINIMIZED;
  rq.x = swp.x;
  rq.y = swp.y;
  rq.cx = swp.cx;
  rq.cy = swp.cy;
  rq.fl = (swp.fl | SWP_MOVE | SWP_SIZE) & ~(SWP_MAXIMIZE | SWP_MINIMIZE | SWP_RESTORE);
  rq.behind = swp.hwndInsertBehind;
  return w;
}

// A move or size is offered to the window as WM_ADJUSTWINDOWPOS, which may change it (a frame
// keeps its minimum size there). Answers the window, or nullptr when it was destroyed.
Window* AdjustPhaseLocked(Lock& lk, Window* w, PosRequest& rq) {
  if (!(rq.fl & (SWP_SIZE | SWP_MOVE)) || (rq.fl & SWP_NOADJUST)) return w;
  SWP swp{};
  swp.fl = rq.fl;
  swp.x = (rq.fl & SWP_MOVE) ? rq.x : w->x;
  swp.y = (rq.fl & SWP_MOVE) ? rq.y : w->y;
  swp.cx = (rq.fl & SWP_SIZE) ? rq.cx : w->cx;
  swp.cy = (rq.fl & SWP_SIZE) ? rq.cy : w->cy;
  swp.hwnd = rq.hwnd;
  swp.hwndInsertBehind = rq.behind;
  SendLocked(lk, rq.hwnd, WM_ADJUSTWINDOWPOS, &swp, nullptr);
  w = FindRealLocked(rq.hwnd);
  if (!w) return nullptr;
  rq.x = swp.x;
  rq.y = swp.y;
  rq.cx = swp.cx;
  rq.cy = swp.cy;
  return w;
}

// Tells the backend what changed for a top-level window that has a native one.
void UpdateNativeLocked(Window* w, const PosChange& ch) {
  HWND hwnd = w->hwnd;
  LONG nx = w->x, ny = w->y, ncx = w->cx, ncy = w->cy;
  // A frame's maximised state goes first, so that the window manager knows it before it hears
  // of the new rectangle.
  bool maximized = (w->style & WS_MAXIMIZED) != 0;
  if (w->cls->name == "#1" && maximized != w->nativeMaximized) {
    w->nativeMaximized = maximized;
    QueueBackendOpLocked([=](Backend* b) { b->SetMaximized(hwnd, maximized); });
  }
  if (ch.moved || ch.sized)
    QueueBackendOpLocked([=](Backend* b) { b->SetGeometry(hwnd, nx, ny, ncx, ncy); });
  if (ch.zChanged && w->parent->children.front() == w)
    QueueBackendOpLocked([=](Backend* b) { b->Raise(hwnd); });
  if (ch.showChanged) {
    bool v = (w->style & WS_VISIBLE) != 0;
    QueueBackendOpLocked([=](Backend* b) { b->SetVisible(hwnd, v); });
  }
}

// Writes the new z-order, position, size and visibility into the window, with no message
// sent: the window lives throughout. Answers what changed.
PosChange ApplyPhaseLocked(Window* w, PosRequest& rq) {
  PosChange ch;
  ch.object = IsObjectWindow(w);
  ch.old.x = w->x;
  ch.old.y = w->y;
  ch.old.cx = w->cx;
  ch.old.cy = w->cy;
  ch.old.hwnd = rq.hwnd;
  ch.old.fl = (w->style & WS_VISIBLE) ? SWP_SHOW : SWP_HIDE;
  ch.wasVisible = IsVisibleLocked(w);

  ch.zChanged = (rq.fl & SWP_ZORDER) && MoveInZOrderLocked(w, rq.behind);
  ch.moved = (rq.fl & SWP_MOVE) && (rq.x != w->x || rq.y != w->y);
  if (rq.fl & SWP_MOVE) {
    w->x = rq.x;
    w->y = rq.y;
  }
  rq.cx = std::max<LONG>(rq.cx, 0);
  rq.cy = std::max<LONG>(rq.cy, 0);
  ch.sized = (rq.fl & SWP_SIZE) && (rq.cx != w->cx || rq.cy != w->cy);
  if (rq.fl & SWP_SIZE) {
    w->cx = rq.cx;
    w->cy = rq.cy;
  }
  if ((rq.fl & SWP_SHOW) && !(w->style & WS_VISIBLE) && !ch.object) {
    w->style |= WS_VISIBLE;
    ch.showChanged = true;
  } else if ((rq.fl & SWP_HIDE) && (w->style & WS_VISIBLE)) {
    w->style &= ~WS_VISIBLE;
    ch.showChanged = true;
  }
  ch.nowVisible = IsVisibleLocked(w);
  ch.top = IsTopLevel(w);

  if (ch.top && w->surface && ch.sized) {
    gfx::DestroyPresSpacesOf(w->surface.get());
    w->surface->Resize(w->cx, w->cy, 0xCCCCCC);
    w->dirty.Clear();
  }
  if (ch.top && w->native) UpdateNativeLocked(w, ch);
  return ch;
}

// What must be painted again. A child's pixels live in its top-level's surface and do not
// move with it, so a moved or resized child is painted whole and so is what it uncovered.
// Invalidating sends nothing: the window lives throughout.
void InvalidatePhaseLocked(Lock& lk, Window* w, const PosChange& ch) {
  const SWP& old = ch.old;
  if (ch.wasVisible && !ch.top && (ch.moved || ch.sized || (ch.showChanged && !ch.nowVisible)))
    InvalidateParentAreaLocked(lk, w, old.x, old.y, old.cx, old.cy);
  if (!ch.nowVisible) {
    DropInvalidTreeLocked(w);
  } else if (ch.showChanged || (!ch.top && (ch.moved || ch.sized || ch.zChanged))) {
    InvalidateLocked(lk, w, nullptr, true);
  } else if (ch.sized) {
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
}

// WM_SIZE, WM_MOVE, WM_SHOW and WM_WINDOWPOSCHANGED for what changed. Answers the window, or
// nullptr when one of them destroyed it.
Window* NotifyPhaseLocked(Lock& lk, const PosRequest& rq, const PosChange& ch) {
  HWND hwnd = rq.hwnd;
  if (ch.sized)
    SendLocked(lk, hwnd, WM_SIZE, MPFROM2SHORT(ch.old.cx, ch.old.cy), MPFROM2SHORT(rq.cx, rq.cy));
  if (ch.moved && FindRealLocked(hwnd)) SendLocked(lk, hwnd, WM_MOVE, nullptr, nullptr);
  if (ch.showChanged && FindRealLocked(hwnd))
    SendLocked(lk, hwnd, WM_SHOW, MPFROMLONG((rq.fl & SWP_SHOW) ? TRUE : FALSE), nullptr);
  Window* w = FindRealLocked(hwnd);
  if (!w || !(ch.sized || ch.moved || ch.showChanged || ch.zChanged)) return w;
  SWP now{};
  now.fl = rq.fl;
  now.x = w->x;
  now.y = w->y;
  now.cx = w->cx;
  now.cy = w->cy;
  now.hwnd = hwnd;
  now.hwndInsertBehind = rq.behind;
  SWP pair[2] = {now, ch.old};
  SendLocked(lk, hwnd, WM_WINDOWPOSCHANGED, &pair[0], &pair[1]);
  return FindRealLocked(hwnd);
}

// A hidden window keeps neither the focus nor the activation; then SWP_ACTIVATE and
// SWP_DEACTIVATE. Answers the window, or nullptr when it was destroyed on the way.
Window* FocusPhaseLocked(Lock& lk, Window* w, const PosRequest& rq, const PosChange& ch) {
  CoreState& c = Core();
  HWND hwnd = rq.hwnd;
  if (ch.showChanged && !(w->style & WS_VISIBLE)) {
    Window* t = TopLevelLocked(w);
    if (Window* f = FindRealLocked(c.focus); f && IsDescendantLocked(f, w)) {
      if (t && t != w && IsVisibleLocked(t))
        WinSetFocusLocked(lk, t->hwnd);
      else
        WinSetFocusLocked(lk, NULLHANDLE);
    }
    if (t == w && c.active == hwnd) ActivateNextLocked(lk, hwnd);
    w = FindRealLocked(hwnd);
    if (!w) return nullptr;
  }
  ULONG fl = rq.fl;
  // The first top-level window shown while none is active becomes active, so that keys have
  // somewhere to go even when the program never asks for the activation.
  if (ch.showChanged && ch.top && (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED) &&
      c.active == NULLHANDLE)
    fl |= SWP_ACTIVATE;
  if ((fl & SWP_ACTIVATE) && !ch.object) {
    if (Window* t = TopLevelLocked(w)) SetActiveLocked(lk, t->hwnd);
  } else if ((fl & SWP_DEACTIVATE) && c.active == hwnd) {
    ActivateNextLocked(lk, hwnd);
  }
  return FindRealLocked(hwnd);
}

// Answers FALSE when the window is gone before anything was applied, TRUE once it was.
BOOL SetWindowPosLocked(Lock& lk, HWND hwnd, HWND behind, LONG x, LONG y, LONG cx, LONG cy,
                        ULONG fl) {
  PosRequest rq{hwnd, behind, x, y, cx, cy, fl};
  Window* w = FindRealLocked(hwnd);
  if (!w || !(w = MinMaxPhaseLocked(lk, w, rq)) || !(w = AdjustPhaseLocked(lk, w, rq)))
    return FALSE;
  PosChange ch = ApplyPhaseLocked(w, rq);
  InvalidatePhaseLocked(lk, w, ch);
  if ((w = NotifyPhaseLocked(lk, rq, ch))) FocusPhaseLocked(lk, w, rq, ch);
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
