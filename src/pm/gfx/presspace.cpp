// Presentation spaces: the registry that makes handles safe to hold after release, and the
// clipped pixel operations the drawing calls are made of.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "pm/gfx/private.h"

namespace korvane::pm::gfx {

namespace {

struct Registry {
  std::mutex mutex;
  std::unordered_map<uintptr_t, std::unique_ptr<PresSpace>> spaces;
  // Handles count up from here and are never reused; small numbers stay free so that a
  // window handle or a count passed by mistake is never a space.
  uintptr_t next = 0x10000;
};

Registry& TheRegistry() {
  static Registry* registry = new Registry;  // outlives static destructors of other files
  return *registry;
}

void ApplyClip(PresSpace& ps, const Region& clip) {
  RECTL bounds{ps.originX, ps.originY, ps.originX + ps.cx, ps.originY + ps.cy};
  if (ps.surface)
    bounds = IntersectRects(bounds, RECTL{0, 0, ps.surface->width, ps.surface->height});
  ps.clip.clear();
  for (const RECTL& r : clip.Rects()) {
    RECTL i = IntersectRects(r, bounds);
    if (!RectIsEmpty(i)) ps.clip.push_back(i);
  }
  ps.clippedWidth = ps.surface ? ps.surface->width : 0;
  ps.clippedHeight = ps.surface ? ps.surface->height : 0;
}

// A surface that shrank under a live space must not be written past its end: the clip is cut
// down to the new size before the space draws again.
void FollowSurfaceSize(PresSpace& ps) {
  if (ps.surface->width == ps.clippedWidth && ps.surface->height == ps.clippedHeight) return;
  RECTL bounds{0, 0, ps.surface->width, ps.surface->height};
  std::vector<RECTL> kept;
  for (const RECTL& r : ps.clip) {
    RECTL i = IntersectRects(r, bounds);
    if (!RectIsEmpty(i)) kept.push_back(i);
  }
  ps.clip.swap(kept);
  ps.clippedWidth = ps.surface->width;
  ps.clippedHeight = ps.surface->height;
}

inline Rgb Mixed(Rgb dst, Rgb colour, LONG mix) {
  switch (mix) {
    case FM_INVERT: return dst ^ 0xFFFFFF;
    case FM_XOR: return dst ^ colour;
    default: return colour;
  }
}

}  // namespace

HPS CreatePresSpace(const PresSpaceInit& init) {
  if (!init.surface) return NULLHANDLE;
  auto ps = std::make_unique<PresSpace>();
  ps->surface = init.surface;
  ps->originX = init.x;
  ps->originY = init.y;
  ps->cx = std::max<LONG>(init.cx, 0);
  ps->cy = std::max<LONG>(init.cy, 0);
  ApplyClip(*ps, init.clip);
  ps->hwnd = init.hwnd;
  ps->font = init.font.empty() ? DefaultFont() : FindFont(init.font);
  ps->defaultForeground = init.foreground & 0xFFFFFF;
  ps->defaultBackground = init.background & 0xFFFFFF;
  ps->colourRgb = ps->defaultForeground;
  ps->backColourRgb = ps->defaultBackground;
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  uintptr_t handle = registry.next++;
  registry.spaces.emplace(handle, std::move(ps));
  return reinterpret_cast<HPS>(handle);
}

void DestroyPresSpace(HPS hps) {
  std::unique_ptr<PresSpace> gone;  // freed outside the lock
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  auto it = registry.spaces.find(reinterpret_cast<uintptr_t>(hps));
  if (it == registry.spaces.end()) return;
  gone = std::move(it->second);
  registry.spaces.erase(it);
}

void DestroyPresSpacesOf(const Surface* surface) {
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  for (auto it = registry.spaces.begin(); it != registry.spaces.end();)
    it = it->second->surface == surface ? registry.spaces.erase(it) : std::next(it);
}

PresSpace* LookupPresSpace(HPS hps) {
  if (!hps) return nullptr;
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  auto it = registry.spaces.find(reinterpret_cast<uintptr_t>(hps));
  if (it == registry.spaces.end()) return nullptr;
  FollowSurfaceSize(*it->second);
  return it->second.get();
}

bool IsPresSpace(HPS hps) { return LookupPresSpace(hps) != nullptr; }

bool SetPresSpaceClip(HPS hps, const Region& clip) {
  PresSpace* ps = LookupPresSpace(hps);
  if (!ps) return false;
  ApplyClip(*ps, clip);
  return true;
}

LONG SpaceColour(const PresSpace& ps, LONG colour, bool asBackground) {
  if (colour == CLR_DEFAULT)
    return (LONG)(asBackground ? ps.defaultBackground : ps.defaultForeground);
  if (ps.rgbMode && colour >= 0) return colour <= 0xFFFFFF ? colour : CLR_ERROR;
  if (colour >= 0 && (size_t)colour < ps.colourTable.size() &&
      ps.colourTable[(size_t)colour] != CLR_ERROR)
    return ps.colourTable[(size_t)colour];
  return ResolveColour(colour, false);
}

void FillRect(PresSpace& ps, const RECTL& rect, Rgb colour, LONG mix) {
  RECTL r{ClampCoordinate((long long)rect.xLeft + ps.originX),
          ClampCoordinate((long long)rect.yBottom + ps.originY),
          ClampCoordinate((long long)rect.xRight + ps.originX),
          ClampCoordinate((long long)rect.yTop + ps.originY)};
  for (const RECTL& c : ps.clip) {
    RECTL i = IntersectRects(r, c);
    if (RectIsEmpty(i)) continue;
    if (mix == FM_INVERT || mix == FM_XOR) {
      for (LONG y = i.yBottom; y < i.yTop; ++y) {
        Rgb* row = ps.surface->Row(y);
        for (LONG x = i.xLeft; x < i.xRight; ++x) row[x] = Mixed(row[x], colour, mix);
      }
    } else {
      ps.surface->Fill(i, colour);
    }
  }
}

void PlotPixel(PresSpace& ps, LONG wx, LONG wy, Rgb colour, LONG mix) {
  long long x = (long long)wx + ps.originX, y = (long long)wy + ps.originY;
  for (const RECTL& c : ps.clip)
    if (x >= c.xLeft && x < c.xRight && y >= c.yBottom && y < c.yTop) {
      Rgb& pixel = ps.surface->Row((LONG)y)[x];
      pixel = Mixed(pixel, colour, mix);
      return;
    }
}

void DrawLine(PresSpace& ps, POINTL from, POINTL to, Rgb colour, LONG mix) {
  // Straight lines are spans and go through the fill; both end points are part of the line.
  // (The exclusive edge one past the last pixel must not overflow at the largest coordinate.)
  auto past = [](LONG v) { return v == INT32_MAX ? v : v + 1; };
  if (from.y == to.y) {
    FillRect(ps, RECTL{std::min(from.x, to.x), from.y, past(std::max(from.x, to.x)), past(from.y)},
             colour, mix);
    return;
  }
  if (from.x == to.x) {
    FillRect(ps, RECTL{from.x, std::min(from.y, to.y), past(from.x), past(std::max(from.y, to.y))},
             colour, mix);
    return;
  }
  // Bresenham's line in closed form: along the major axis every step draws one pixel, and the
  // minor coordinate of step k is the rounded k/n of the way. Working from the formula rather
  // than an error term lets the walk start where the line enters the clip, so a line with
  // distant end points costs no more than one across the window.
  if (ps.clip.empty()) return;
  RECTL box = ps.clip[0];
  for (const RECTL& c : ps.clip) {
    box.xLeft = std::min(box.xLeft, c.xLeft);
    box.yBottom = std::min(box.yBottom, c.yBottom);
    box.xRight = std::max(box.xRight, c.xRight);
    box.yTop = std::max(box.yTop, c.yTop);
  }
  box = RECTL{box.xLeft - ps.originX, box.yBottom - ps.originY, box.xRight - ps.originX,
              box.yTop - ps.originY};
  long long dx = (long long)to.x - from.x, dy = (long long)to.y - from.y;
  bool xMajor = std::llabs(dx) >= std::llabs(dy);
  long long major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
  long long n = std::llabs(major), m = std::llabs(minor);
  int majorStep = major < 0 ? -1 : 1, minorStep = minor < 0 ? -1 : 1;
  long long start = xMajor ? from.x : from.y, minorStart = xMajor ? from.y : from.x;
  long long low = xMajor ? box.xLeft : box.yBottom, high = (xMajor ? box.xRight : box.yTop) - 1;
  // The steps k in [0, n] whose major coordinate start + majorStep * k lies in [low, high].
  long long kFirst, kLast;
  if (majorStep > 0) {
    kFirst = low - start;
    kLast = high - start;
  } else {
    kFirst = start - high;
    kLast = start - low;
  }
  kFirst = std::max(kFirst, 0LL);
  kLast = std::min(kLast, n);
  for (long long k = kFirst; k <= kLast; ++k) {
    long long along = (long long)(((__int128)2 * k * m + n) / (2 * (__int128)n));
    long long a = start + majorStep * k, b = minorStart + minorStep * along;
    if (xMajor)
      PlotPixel(ps, (LONG)a, (LONG)b, colour, mix);
    else
      PlotPixel(ps, (LONG)b, (LONG)a, colour, mix);
  }
}

}  // namespace korvane::pm::gfx
