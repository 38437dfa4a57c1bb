// Invalid regions, WM_PAINT, presentation spaces for windows, presenting surfaces, screenshots.
//
// Each top-level window owns a surface; its children draw into it at their offset, clipped to
// themselves and every parent, and, as the styles say, without their children
// (WS_CLIPCHILDREN / CS_CLIPCHILDREN) and without the siblings above them that overlap
// (WS_CLIPSIBLINGS / CS_CLIPSIBLINGS). Invalidating a window also invalidates its children
// when asked to, and always when the window does not clip its children (its painting covers
// theirs). WM_PAINT goes to parents before children and, among siblings, from the bottom of
// the z-order up, so that what is on top is painted last.
#include <algorithm>
#include <cstring>
#include <map>
#include <set>

#include "pm/core/core.h"
#include "pm/pmgpi.h"

namespace korvane::pm::core {

namespace {

struct SpaceInfo {
  HWND hwnd;
  HWND top;
  bool ours;  // made here, freed at WinEndPaint / WinReleasePS
  gfx::Region clip;
};
std::map<HPS, SpaceInfo>& Spaces() {
  static auto* spaces = new std::map<HPS, SpaceInfo>;
  return *spaces;
}

bool ClipsChildren(const Window* w) {
  return (w->style & WS_CLIPCHILDREN) || (w->cls && (w->cls->style & CS_CLIPCHILDREN));
}
bool ClipsSiblings(const Window* w) {
  return (w->style & WS_CLIPSIBLINGS) || (w->cls && (w->cls->style & CS_CLIPSIBLINGS));
}
bool SyncPaint(const Window* w) {
  return (w->style & WS_SYNCPAINT) || (w->cls && (w->cls->style & CS_SYNCPAINT));
}

RECTL SurfaceRect(const Window* w) {
  POINTL o = SurfaceOriginLocked(w);
  return RECTL{o.x, o.y, o.x + w->cx, o.y + w->cy};
}

// Where a window may draw on its top-level's surface (surface coordinates).
gfx::Region VisibleRegionLocked(const Window* w) {
  Window* top = TopLevelLocked(const_cast<Window*>(w));
  if (!top || !top->surface || !IsVisibleLocked(w)) return gfx::Region();
  gfx::Region clip(SurfaceRect(w));
  for (const Window* a = w->parent; a && a != top->parent; a = a->parent)
    clip.Intersect(SurfaceRect(a));
  if (ClipsChildren(w)) {
    for (const Window* k : w->children)
      if (k->style & WS_VISIBLE) clip.Subtract(SurfaceRect(k));
  }
  for (const Window* a = w; a != top; a = a->parent) {
    if (!ClipsSiblings(a)) continue;
    for (const Window* s : a->parent->children) {
      if (s == a) break;  // the rest lie below
      if (s->style & WS_VISIBLE) clip.Subtract(SurfaceRect(s));
    }
  }
  return clip;
}

void FontAndColoursLocked(const Window* w, gfx::PresSpaceInit& init) {
  ULONG found = 0;
  if (const std::vector<BYTE>* f = FindPresParamLocked(w, PP_FONTNAMESIZE, true, &found)) {
    init.font.assign((const char*)f->data(), strnlen((const char*)f->data(), f->size()));
  }
  // Both forms may be set at different heights of the family: the nearer one wins, and on
  // the same window the RGB form.
  auto colour = [&](ULONG rgbId, ULONG indexId, gfx::Rgb fallback) -> gfx::Rgb {
    for (const Window* a = w; a && a != &Core().desktop && a != &Core().object; a = a->parent) {
      for (auto& pp : a->presParams) {
        if (pp.first != rgbId || pp.second.size() < 4) continue;
        LONG v;
        memcpy(&v, pp.second.data(), 4);
        return (gfx::Rgb)v & 0xFFFFFF;
      }
      for (auto& pp : a->presParams) {
        if (pp.first != indexId || pp.second.size() < 4) continue;
        LONG v;
        memcpy(&v, pp.second.data(), 4);
        LONG r = gfx::ResolveColour(v, false);
        return r == CLR_ERROR ? fallback : (gfx::Rgb)r;
      }
      if (IsTopLevel(a)) break;
    }
    return fallback;
  };
  init.foreground = colour(PP_FOREGROUNDCOLOR, PP_FOREGROUNDCOLORINDEX, 0x000000);
  init.background = colour(PP_BACKGROUNDCOLOR, PP_BACKGROUNDCOLORINDEX, 0xFFFFFF);
}

HPS MakeSpaceLocked(Window* w, const gfx::Region& clip, bool ours) {
  Window* top = TopLevelLocked(w);
  if (!top || !top->surface) return NULLHANDLE;
  gfx::PresSpaceInit init;
  init.surface = top->surface.get();
  POINTL o = SurfaceOriginLocked(w);
  init.x = o.x;
  init.y = o.y;
  init.cx = w->cx;
  init.cy = w->cy;
  init.clip = clip;
  init.hwnd = w->hwnd;
  FontAndColoursLocked(w, init);
  HPS hps = gfx::CreatePresSpace(init);
  if (hps) Spaces()[hps] = SpaceInfo{w->hwnd, top->hwnd, ours, clip};
  return hps;
}

// A released space's pixels may have changed: they are presented at the next wait.
void ReleaseSpaceLocked(HPS hps) {
  auto it = Spaces().find(hps);
  if (it == Spaces().end()) return;
  if (Window* top = FindRealLocked(it->second.top); top && top->surface)
    top->dirty.Union(it->second.clip);
  if (it->second.ours) gfx::DestroyPresSpace(hps);
  Spaces().erase(it);
}

bool MatchesFilter(const Window* w, HWND filter) {
  if (filter == NULLHANDLE) return true;
  const Window* f = FindRealLocked(filter);
  return f && IsDescendantLocked(w, f);
}

Window* FindInvalidLocked(Window* w, Queue* q, HWND filter, const std::set<HWND>* skip) {
  if (w->queue == q && !w->invalid.IsEmpty() && MatchesFilter(w, filter) &&
      !(skip && skip->count(w->hwnd)))
    return w;
  for (auto it = w->children.rbegin(); it != w->children.rend(); ++it)
    if (Window* f = FindInvalidLocked(*it, q, filter, skip)) return f;
  return nullptr;
}

}  // namespace

void SetInvalidLocked(Window* w, const gfx::Region& region) {
  bool was = !w->invalid.IsEmpty();
  w->invalid = region;
  bool is = !w->invalid.IsEmpty();
  if (!w->queue || was == is) return;
  w->queue->invalidWindows += is ? 1 : -1;
  if (is) WakeLocked(w->queue);
}

void InvalidateLocked(Lock& lk, Window* w, const RECTL* rect, bool includeChildren) {
  if (!w || w == &Core().desktop || w == &Core().object || !IsVisibleLocked(w)) return;
  RECTL whole{0, 0, w->cx, w->cy};
  RECTL r = rect ? gfx::IntersectRects(*rect, whole) : whole;
  if (gfx::RectIsEmpty(r)) return;
  gfx::Region region = w->invalid;
  region.Union(r);
  SetInvalidLocked(w, region);
  if (!includeChildren && ClipsChildren(w)) return;
  for (Window* k : w->children) {
    if (!(k->style & WS_VISIBLE)) continue;
    RECTL kr{r.xLeft - k->x, r.yBottom - k->y, r.xRight - k->x, r.yTop - k->y};
    InvalidateLocked(lk, k, &kr, includeChildren);
  }
}

void DropInvalidTreeLocked(Window* w) {
  SetInvalidLocked(w, gfx::Region());
  for (Window* k : w->children) DropInvalidTreeLocked(k);
}

void InvalidateParentAreaLocked(Lock& lk, Window* w, LONG x, LONG y, LONG cx, LONG cy) {
  Window* p = w->parent;
  if (!p || p == &Core().desktop || p == &Core().object) return;
  RECTL r{x, y, x + cx, y + cy};
  InvalidateLocked(lk, p, &r, true);
}

Window* FindPaintWindowLocked(Queue* q, HWND filter, const std::set<HWND>* skip) {
  for (auto it = Core().desktop.children.rbegin(); it != Core().desktop.children.rend(); ++it)
    if (Window* f = FindInvalidLocked(*it, q, filter, skip)) return f;
  return nullptr;
}

void PaintNowLocked(Lock& lk, Window* root) {
  Queue* me = CurrentQueue();
  if (!me || !root) return;
  HWND rootHwnd = root->hwnd;
  // Each window is painted at most once here, so one that invalidates itself while it paints
  // cannot keep us in this loop.
  std::set<HWND> painted;
  for (;;) {
    Window* r = FindRealLocked(rootHwnd);
    if (!r) return;
    Window* w = FindInvalidLocked(r, me, NULLHANDLE, &painted);
    if (!w) return;
    HWND hwnd = w->hwnd;
    painted.insert(hwnd);
    w->beganPaint = false;
    CallWindowProc(lk, hwnd, WM_PAINT, nullptr, nullptr);
    if (Window* again = FindRealLocked(hwnd); again && !again->beganPaint)
      SetInvalidLocked(again, gfx::Region());
  }
}

void NoteOtherThreadWorkLocked(Queue* q, Queue* from) {
  q->otherThreadWork = Clock::now();
  if (from != nullptr && from != q &&
      std::find(q->busyHelpers.begin(), q->busyHelpers.end(), from) == q->busyHelpers.end())
    q->busyHelpers.push_back(from);
}

// A thread that hands work over in batches pauses between them; the pause is no sign that it
// is done. It is done when it waits for messages of its own: then what it left is painted at
// once, without waiting for the quiet to last.
void HelperIdleLocked(Queue* helper) {
  for (Queue* q : Core().queues) {
    auto it = std::find(q->busyHelpers.begin(), q->busyHelpers.end(), helper);
    if (it == q->busyHelpers.end()) continue;
    q->busyHelpers.erase(it);
    if (!q->busyHelpers.empty()) continue;
    q->otherThreadWork = Clock::time_point{};
    if (q->waiting) q->cv.notify_all();
  }
}

bool PaintDueLocked(const Queue* q, Clock::time_point now) {
  return now - q->otherThreadWork >= kQuietAfterOtherThreads ||
         now - q->lastFrame >= kPaintInterval;
}

bool FrameOverdueLocked(const Queue* q, Clock::time_point now) {
  return now - q->otherThreadWork < kQuietAfterOtherThreads && now - q->lastFrame >= kPaintInterval;
}

Clock::time_point PaintDeadlineLocked(const Queue* q) {
  return std::min(q->otherThreadWork + kQuietAfterOtherThreads, q->lastFrame + kPaintInterval);
}

bool NextFramePaintLocked(Lock& lk, Queue* q, HWND filter, PQMSG out) {
  if (!q->frameOpen) {
    q->frameOpen = true;
    q->lastFrame = Clock::now();
    q->paintedInFrame.clear();
  }
  if (q->invalidWindows > 0) {
    if (Window* w = FindPaintWindowLocked(q, filter, &q->paintedInFrame)) {
      q->paintedInFrame.insert(w->hwnd);
      *out = QMSG{};
      out->hwnd = w->hwnd;
      out->msg = WM_PAINT;
      out->time =
          (ULONG)std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - Core().start)
              .count();
      out->ptl = Core().pointerPos;
      return true;
    }
  }
  q->frameOpen = false;
  PresentDirty(lk, q, true);
  return false;
}

bool HasDirtyLocked(const Queue* q) {
  for (const Window* t : Core().desktop.children)
    if (t->queue == q && t->surface && !t->dirty.IsEmpty()) return true;
  return false;
}

bool PresentDirty(Lock& lk, Queue* q, bool force) {
  struct Job {
    HWND hwnd;
    gfx::Surface* surface;
    RECTL rect;
  };
  std::vector<Job> jobs;
  bool any = BackendOpsPendingLocked();
  const Clock::time_point now = Clock::now();
  // What is drawn stays dirty until a present is due; it then goes out in one piece.
  const bool due = q && (force || PaintDueLocked(q, now));
  bool shown = false;
  for (Window* t : Core().desktop.children) {
    if (!due) break;
    if (t->queue != q || !t->surface || t->dirty.IsEmpty()) continue;
    RECTL box = gfx::IntersectRects(t->dirty.BoundingBox(),
                                    RECTL{0, 0, t->surface->width, t->surface->height});
    t->dirty.Clear();
    shown = true;
    if (!t->native || gfx::RectIsEmpty(box)) continue;
    jobs.push_back(Job{t->hwnd, t->surface.get(), box});
  }
  if (shown && !force) q->lastFrame = now;
  if (!any && jobs.empty()) return false;
  lk.unlock();
  RunBackendOps();
  if (Backend* b = BackendOrNull()) {
    // The surfaces belong to this thread's windows: nobody else resizes or frees them.
    for (const Job& j : jobs)
      b->Present(j.hwnd, *j.surface, j.rect.xLeft, j.rect.yBottom, j.rect.xRight - j.rect.xLeft,
                 j.rect.yTop - j.rect.yBottom);
  }
  lk.lock();
  return true;
}

void ReleaseSurfaceLocked(Window* w) {
  if (!w->surface) return;
  for (auto it = Spaces().begin(); it != Spaces().end();) {
    if (it->second.top == w->hwnd)
      it = Spaces().erase(it);
    else
      ++it;
  }
  gfx::DestroyPresSpacesOf(w->surface.get());
  w->surface.reset();
}

}  // namespace korvane::pm::core

using namespace korvane::pm;
using namespace korvane::pm::core;

BOOL WinInvalidateRect(HWND hwnd, PRECTL rect, BOOL includeChildren) {
  Lock lk(Core().lock);
  if (hwnd == HWND_DESKTOP) {
    for (Window* t : Core().desktop.children) InvalidateLocked(lk, t, nullptr, true);
    return TRUE;
  }
  Window* w = FindRealLocked(hwnd);
  if (!w) {
    SetError(PMERR_INVALID_HWND);
    return FALSE;
  }
  InvalidateLocked(lk, w, rect, includeChildren != FALSE);
  if (SyncPaint(w) && w->queue == CurrentQueue()) {
    PaintNowLocked(lk, w);
    PresentDirty(lk, CurrentQueue());
  }
  return TRUE;
}

BOOL WinValidateRect(HWND hwnd, PRECTL rect, BOOL includeChildren) {
  Lock lk(Core().lock);
  Window* w = FindRealLocked(hwnd);
  if (!w) return FALSE;
  std::function<void(Window*, RECTL)> validate = [&](Window* v, RECTL r) {
    gfx::Region region = v->invalid;
    if (rect)
      region.Subtract(r);
    else
      region.Clear();
    SetInvalidLocked(v, region);
    if (!includeChildren) return;
    for (Window* k : v->children)
      validate(k, RECTL{r.xLeft - k->x, r.yBottom - k->y, r.xRight - k->x, r.yTop - k->y});
  };
  validate(w, rect ? *rect : RECTL{0, 0, w->cx, w->cy});
  return TRUE;
}

BOOL WinQueryUpdateRect(HWND hwnd, PRECTL rect) {
  Lock lk(Core().lock);
  Window* w = FindRealLocked(hwnd);
  if (!w) return FALSE;
  if (rect) *rect = w->invalid.BoundingBox();
  return !w->invalid.IsEmpty();
}

BOOL WinUpdateWindow(HWND hwnd) {
  Lock lk(Core().lock);
  Window* w = FindRealLocked(hwnd);
  if (!w) return FALSE;
  if (w->queue != CurrentQueue()) {
    // Painting happens on the window's own thread.
    return RunOnThreadLocked(lk, w->queue, [hwnd] { WinUpdateWindow(hwnd); });
  }
  PaintNowLocked(lk, w);
  PresentDirty(lk, CurrentQueue());
  return TRUE;
}

BOOL WinScrollWindow(HWND hwnd, LONG dx, LONG dy, PRECTL scroll, PRECTL clip, PRECTL update) {
  Lock lk(Core().lock);
  Window* w = FindRealLocked(hwnd);
  if (!w) return FALSE;
  RECTL area =
      scroll ? gfx::IntersectRects(*scroll, RECTL{0, 0, w->cx, w->cy}) : RECTL{0, 0, w->cx, w->cy};
  if (clip) area = gfx::IntersectRects(area, *clip);
  Window* top = TopLevelLocked(w);
  if (update) *update = RECTL{0, 0, 0, 0};
  if (!top || !top->surface || gfx::RectIsEmpty(area) || !IsVisibleLocked(w)) return TRUE;
  POINTL o = SurfaceOriginLocked(w);
  // Only pixels the window may draw on move, and only where they land inside the area.
  RECTL src{area.xLeft - dx, area.yBottom - dy, area.xRight - dx, area.yTop - dy};
  src = gfx::IntersectRects(src, area);
  gfx::Region visible = VisibleRegionLocked(w);
  gfx::Region moved;
  if (!gfx::RectIsEmpty(src)) {
    gfx::Region pieces(RECTL{src.xLeft + o.x, src.yBottom + o.y, src.xRight + o.x, src.yTop + o.y});
    pieces.Intersect(visible);
    // Copy piece by piece in the order that never reads a pixel already overwritten.
    std::vector<RECTL> rects = pieces.Rects();
    std::sort(rects.begin(), rects.end(), [&](const RECTL& a, const RECTL& b) {
      if (dy != 0 && a.yBottom != b.yBottom)
        return dy > 0 ? a.yBottom > b.yBottom : a.yBottom < b.yBottom;
      return dx > 0 ? a.xLeft > b.xLeft : a.xLeft < b.xLeft;
    });
    for (const RECTL& r : rects) {
      top->surface->CopyRect(r, POINTL{r.xLeft + dx, r.yBottom + dy});
      RECTL landed{r.xLeft + dx - o.x, r.yBottom + dy - o.y, r.xRight + dx - o.x,
                   r.yTop + dy - o.y};
      moved.Union(landed);
    }
    top->dirty.Union(gfx::IntersectRects(
        RECTL{area.xLeft + o.x, area.yBottom + o.y, area.xRight + o.x, area.yTop + o.y},
        RECTL{0, 0, top->surface->width, top->surface->height}));
  }
  // What was already waiting to be painted moves with the pixels.
  gfx::Region inv = w->invalid;
  gfx::Region inside = inv;
  inside.Intersect(area);
  inv.Subtract(area);
  inside.Offset(dx, dy);
  inside.Intersect(area);
  inv.Union(inside);
  gfx::Region exposed(area);
  exposed.Subtract(moved);
  inv.Union(exposed);
  SetInvalidLocked(w, inv);
  if (update) *update = exposed.BoundingBox();
  return TRUE;
}

HPS WinBeginPaint(HWND hwnd, HPS hps, PRECTL invalid) {
  Lock lk(Core().lock);
  Window* w = FindRealLocked(hwnd);
  if (!w) {
    if (invalid) *invalid = RECTL{0, 0, 0, 0};
    return NULLHANDLE;
  }
  gfx::Region region = w->invalid;
  SetInvalidLocked(w, gfx::Region());
  w->beganPaint = true;
  if (invalid) *invalid = region.BoundingBox();
  // A window that does not clip its children paints over them: whatever of a child lies in
  // this paint is painted again after it, even when the child painted itself (synchronously)
  // while this paint was still waiting.
  if (!ClipsChildren(w)) {
    for (const RECTL& r : region.Rects()) {
      for (Window* k : w->children) {
        if (!(k->style & WS_VISIBLE)) continue;
        RECTL kr{r.xLeft - k->x, r.yBottom - k->y, r.xRight - k->x, r.yTop - k->y};
        InvalidateLocked(lk, k, &kr, false);
      }
    }
  }
  POINTL o = SurfaceOriginLocked(w);
  region.Offset(o.x, o.y);
  gfx::Region clip = VisibleRegionLocked(w);
  clip.Intersect(region);
  if (hps && gfx::IsPresSpace(hps)) {
    gfx::SetPresSpaceClip(hps, clip);
    Window* top = TopLevelLocked(w);
    Spaces()[hps] = SpaceInfo{hwnd, top ? top->hwnd : NULLHANDLE, false, clip};
    return hps;
  }
  return MakeSpaceLocked(w, clip, true);
}

BOOL WinEndPaint(HPS hps) {
  Lock lk(Core().lock);
  if (!Spaces().count(hps)) return FALSE;
  ReleaseSpaceLocked(hps);
  return TRUE;
}

HPS WinGetPS(HWND hwnd) {
  Lock lk(Core().lock);
  Window* w = FindRealLocked(hwnd);
  if (!w) return NULLHANDLE;
  return MakeSpaceLocked(w, VisibleRegionLocked(w), true);
}

BOOL WinReleasePS(HPS hps) {
  Lock lk(Core().lock);
  if (!Spaces().count(hps)) return FALSE;
  ReleaseSpaceLocked(hps);
  return TRUE;
}

HWND WinWindowFromPS(HPS hps) {
  Lock lk(Core().lock);
  auto it = Spaces().find(hps);
  if (it == Spaces().end() || !FindRealLocked(it->second.hwnd)) return NULLHANDLE;
  return it->second.hwnd;
}

namespace korvane::pm {

bool ComposeWindow(HWND hwnd, gfx::Surface& target) {
  Lock lk(Core().lock);
  Window* w = FindRealLocked(hwnd);
  Window* top = TopLevelLocked(w);
  if (!top) return false;
  bool ok = false;
  // The surface is read on its own thread, after what waits to be painted there is painted.
  RunOnThreadLocked(lk, top->queue, [&] {
    Lock inner(Core().lock);
    Window* t = FindRealLocked(hwnd);
    Window* tl = TopLevelLocked(t);
    if (!tl) return;
    PaintNowLocked(inner, tl);
    t = FindRealLocked(hwnd);
    tl = TopLevelLocked(t);
    if (!t || !tl || !tl->surface) return;
    POINTL o = SurfaceOriginLocked(t);
    target = gfx::Surface(t->cx, t->cy, 0);
    target.Blit(*tl->surface, RECTL{o.x, o.y, o.x + t->cx, o.y + t->cy}, POINTL{0, 0});
    ok = true;
  });
  return ok;
}

bool ComposeDesktop(gfx::Surface& target) {
  std::vector<HWND> tops;
  {
    Lock lk(Core().lock);
    target = gfx::Surface(Core().screenCx, Core().screenCy, 0x008080);
    for (auto it = Core().desktop.children.rbegin(); it != Core().desktop.children.rend(); ++it)
      if ((*it)->style & WS_VISIBLE) tops.push_back((*it)->hwnd);
  }
  for (HWND h : tops) {
    gfx::Surface one;
    POINTL at{0, 0};
    if (!WindowDesktopOrigin(h, &at) || !ComposeWindow(h, one)) continue;
    target.Blit(one, RECTL{0, 0, one.width, one.height}, at);
  }
  return true;
}

}  // namespace korvane::pm
