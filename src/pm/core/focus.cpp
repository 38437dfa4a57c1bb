// Focus, activation, capture and pointers. There is one desktop, so one focus window, one
// active top-level window and one capture for the whole process.
//
// Order of messages when the focus moves from A (in top-level window TA) to B (in TB):
//   A  WM_SETFOCUS (mp1 B, mp2 FALSE)
//   TA WM_ACTIVATE (FALSE)          only when TA is not TB
//   TB WM_ACTIVATE (TRUE)
//   B  WM_SETFOCUS (mp1 A, mp2 TRUE)
// Activating a top-level window gives the focus back to the window in it that had it last, or
// to the top-level window itself.
#include <algorithm>

#include "pm/core/core.h"

namespace korvane::pm::core {

namespace {

bool CanTakeFocus(Window* w) { return w && !IsObjectWindow(w) && TopLevelLocked(w) != nullptr; }

void RaiseLocked(Window* top) {
  auto& kids = Core().desktop.children;
  auto it = std::find(kids.begin(), kids.end(), top);
  if (it == kids.end()) return;
  if (it != kids.begin()) {
    kids.erase(it);
    kids.insert(kids.begin(), top);
  }
  HWND h = top->hwnd;
  if (top->native && h != Core().nativelyActivating)
    QueueBackendOpLocked([h](Backend* b) { b->Raise(h); });
  // What the raised window owns stays above it.
  KeepOwnedAboveOwnersLocked(top);
}

}  // namespace

BOOL WinSetFocusLocked(Lock& lk, HWND hwnd) {
  CoreState& c = Core();
  Window* w = nullptr;
  if (hwnd != NULLHANDLE) {
    w = FindRealLocked(hwnd);
    if (!CanTakeFocus(w)) return FALSE;
  }
  HWND old = c.focus;
  if (old == hwnd) return TRUE;
  c.focus = hwnd;
  if (FindRealLocked(old)) SendLocked(lk, old, WM_SETFOCUS, MPFROMHWND(hwnd), MPFROMLONG(FALSE));
  if (c.focus != hwnd) return TRUE;  // the old window moved the focus on itself
  if (hwnd == NULLHANDLE) return TRUE;
  w = FindRealLocked(hwnd);
  if (!w) return FALSE;
  Window* top = TopLevelLocked(w);
  top->lastFocus = hwnd;
  // A popup menu takes the keyboard while it is open, but the window it was opened over stays
  // the active one, as it does for the pull-downs of a menu bar.
  const bool popupMenu = top->cls != nullptr && top->cls->wcName == "WC_MENU";
  if (c.active != top->hwnd && !popupMenu) {
    HWND topHwnd = top->hwnd;
    HWND prev = c.active;
    c.active = topHwnd;
    if (Window* p = FindRealLocked(prev)) {
      (void)p;
      SendLocked(lk, prev, WM_ACTIVATE, MPFROMLONG(FALSE), MPFROMHWND(prev));
    }
    if (Window* t = FindRealLocked(topHwnd)) RaiseLocked(t);
    SendLocked(lk, topHwnd, WM_ACTIVATE, MPFROMLONG(TRUE), MPFROMHWND(topHwnd));
  }
  if (c.focus != hwnd || !FindRealLocked(hwnd)) return TRUE;
  SendLocked(lk, hwnd, WM_SETFOCUS, MPFROMHWND(old), MPFROMLONG(TRUE));
  return TRUE;
}

void SetActiveLocked(Lock& lk, HWND topLevel) {
  CoreState& c = Core();
  Window* t = FindRealLocked(topLevel);
  if (!t || !IsTopLevel(t)) return;
  if (c.active != topLevel) {
    HWND prev = c.active;
    c.active = topLevel;
    if (FindRealLocked(prev))
      SendLocked(lk, prev, WM_ACTIVATE, MPFROMLONG(FALSE), MPFROMHWND(prev));
    if ((t = FindRealLocked(topLevel))) RaiseLocked(t);
    SendLocked(lk, topLevel, WM_ACTIVATE, MPFROMLONG(TRUE), MPFROMHWND(topLevel));
    t = FindRealLocked(topLevel);
    if (!t || c.active != topLevel) return;
  } else {
    RaiseLocked(t);
  }
  Window* f = FindRealLocked(c.focus);
  if (f && IsDescendantLocked(f, t)) return;
  Window* last = FindRealLocked(t->lastFocus);
  WinSetFocusLocked(lk, last && IsDescendantLocked(last, t) ? last->hwnd : topLevel);
}

// The activation passes to the leaving window's owner when that is showing (a dialog hands it
// back to the frame it belongs to, even before that frame is enabled again), else to the
// highest enabled top-level window that is showing.
void ActivateNextLocked(Lock& lk, HWND leaving) {
  CoreState& c = Core();
  Window* gone = FindRealLocked(leaving);
  Window* owner = gone ? TopLevelLocked(FindRealLocked(gone->owner)) : nullptr;
  if (owner && owner != gone && (owner->style & WS_VISIBLE)) {
    SetActiveLocked(lk, owner->hwnd);
    return;
  }
  for (Window* t : c.desktop.children) {
    if (t->hwnd == leaving || !(t->style & WS_VISIBLE) || (t->style & WS_DISABLED)) continue;
    SetActiveLocked(lk, t->hwnd);
    return;
  }
  if (c.active == leaving) {
    c.active = NULLHANDLE;
    if (FindRealLocked(leaving))
      SendLocked(lk, leaving, WM_ACTIVATE, MPFROMLONG(FALSE), MPFROMHWND(leaving));
  }
  Window* f = FindRealLocked(c.focus);
  Window* l = FindRealLocked(leaving);
  if (f && l && IsDescendantLocked(f, l)) WinSetFocusLocked(lk, NULLHANDLE);
}

void ForgetWindowLocked(Lock& lk, Window* w) {
  CoreState& c = Core();
  HWND hwnd = w->hwnd;
  if (Window* cap = FindRealLocked(c.capture); cap && IsDescendantLocked(cap, w))
    c.capture = NULLHANDLE;
  Window* f = FindRealLocked(c.focus);
  if (f && IsDescendantLocked(f, w)) {
    // The focus goes to the window's parent when that is inside the same top-level window, so
    // the keyboard stays in the frame; a top-level window going hands the activation on.
    Window* parent = w->parent;
    if (!IsTopLevel(w) && parent && TopLevelLocked(parent))
      WinSetFocusLocked(lk, parent->hwnd);
    else
      WinSetFocusLocked(lk, NULLHANDLE);
  }
  if (!FindRealLocked(hwnd)) return;
  if (c.active == hwnd) ActivateNextLocked(lk, hwnd);
}

}  // namespace korvane::pm::core

using namespace korvane::pm;
using namespace korvane::pm::core;

HWND WinQueryFocus(HWND desktop) {
  Lock lk(Core().lock);
  return Core().focus;
}

BOOL WinSetFocus(HWND desktop, HWND hwnd) {
  Lock lk(Core().lock);
  BOOL ok = WinSetFocusLocked(lk, hwnd);
  lk.unlock();
  RunBackendOps();
  return ok;
}

HWND WinQueryActiveWindow(HWND desktop) {
  Lock lk(Core().lock);
  return Core().active;
}

BOOL WinSetActiveWindow(HWND desktop, HWND hwnd) {
  Lock lk(Core().lock);
  Window* w = FindRealLocked(hwnd);
  Window* t = TopLevelLocked(w);
  if (!t) return FALSE;
  SetActiveLocked(lk, t->hwnd);
  lk.unlock();
  RunBackendOps();
  return TRUE;
}

BOOL WinSetCapture(HWND desktop, HWND hwnd) {
  Lock lk(Core().lock);
  if (hwnd == NULLHANDLE) {
    Core().capture = NULLHANDLE;
    return TRUE;
  }
  Window* w = FindRealLocked(hwnd);
  if (!w || IsObjectWindow(w)) return FALSE;
  Core().capture = hwnd;
  return TRUE;
}

HWND WinQueryCapture(HWND desktop) {
  Lock lk(Core().lock);
  if (!FindRealLocked(Core().capture)) Core().capture = NULLHANDLE;
  return Core().capture;
}

HPOINTER WinQuerySysPointer(HWND desktop, LONG id, BOOL copy) {
  // A system pointer's handle is its SPTR_ number: they are never freed.
  if (id < SPTR_ARROW || id > SPTR_LAST) return NULLHANDLE;
  return (HPOINTER)id;
}

BOOL WinSetPointer(HWND desktop, HPOINTER pointer) {
  if (pointer != NULLHANDLE && (pointer < SPTR_ARROW || pointer > SPTR_LAST)) return FALSE;
  Lock lk(Core().lock);
  if (Core().pointer == pointer) return TRUE;
  Core().pointer = pointer;
  QueueBackendOpLocked([pointer](Backend* b) { b->SetCursor((int)pointer); });
  lk.unlock();
  RunBackendOps();
  return TRUE;
}

HPOINTER WinQueryPointer(HWND desktop) {
  Lock lk(Core().lock);
  return Core().pointer;
}

BOOL WinQueryPointerPos(HWND desktop, PPOINTL point) {
  if (!point) return FALSE;
  Lock lk(Core().lock);
  *point = Core().pointerPos;
  return TRUE;
}
