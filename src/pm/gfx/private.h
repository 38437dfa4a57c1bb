// What the graphics files share among themselves: the presentation space itself, the clipped
// pixel operations every drawing call is built from, and the font internals.
#pragma once

#include <mutex>
#include <vector>

#include "pm/gfx/gfx.h"

namespace korvane::pm {

// A buffer the calling thread keeps from call to call. It is reached through a plain pointer,
// not a thread_local object: the thread that ends the process loses its thread_local objects
// before the exit handlers run, and those still paint while they destroy the last windows. The
// holder frees the buffer when the thread ends; a call after that makes a new one that is kept
// with the others made so late, for as long as the process lasts.
template <typename T>
T& ThreadScratch() {
  thread_local T* scratch = nullptr;
  thread_local bool holderGone = false;
  struct Holder {
    ~Holder() {
      delete scratch;
      scratch = nullptr;
      holderGone = true;
    }
  };
  thread_local Holder holder;
  (void)holder;
  if (scratch == nullptr) {
    scratch = new T;
    if (holderGone) {
      static std::mutex& lateLock = *new std::mutex;
      static std::vector<T*>& late = *new std::vector<T*>;
      std::lock_guard<std::mutex> lock(lateLock);
      late.push_back(scratch);
    }
  }
  return *scratch;
}

// The state behind an HPS. The handle is a number that names it in a registry and is never
// reused, so a stale handle finds nothing instead of somebody else's space.
struct PresSpace {
  gfx::Surface* surface = nullptr;
  LONG originX = 0;  // the window's lower-left on the surface
  LONG originY = 0;
  LONG cx = 0;
  LONG cy = 0;
  std::vector<RECTL> clip;  // surface coordinates, within the window and the surface
  LONG clippedWidth = 0;    // the surface's size when the clip was cut to it
  LONG clippedHeight = 0;
  HWND hwnd = NULLHANDLE;
  const gfx::Font* font = nullptr;
  gfx::Rgb defaultForeground = 0x000000;
  gfx::Rgb defaultBackground = 0xFFFFFF;

  bool rgbMode = false;
  std::vector<LONG> colourTable;  // index -> RGB, CLR_ERROR where nothing is defined
  LONG colour = CLR_DEFAULT;      // as set, index or RGB
  LONG backColour = CLR_DEFAULT;
  gfx::Rgb colourRgb = 0x000000;  // as resolved
  gfx::Rgb backColourRgb = 0xFFFFFF;
  LONG mix = FM_DEFAULT;
  LONG backMix = BM_DEFAULT;
  POINTL position{0, 0};
};

}  // namespace korvane::pm

namespace korvane::pm::gfx {

// Coordinates are held within +-2^29: no window comes near that size, and the width of a
// rectangle plus a coordinate then never overflows.
constexpr LONG kCoordinateLimit = 1 << 29;
inline LONG ClampCoordinate(long long v) {
  return (LONG)(v < -kCoordinateLimit  ? -kCoordinateLimit
                : v > kCoordinateLimit ? kCoordinateLimit
                                       : v);
}
inline POINTL ClampPoint(const POINTL& p) {
  return POINTL{ClampCoordinate(p.x), ClampCoordinate(p.y)};
}
inline RECTL ClampRect(const RECTL& r) {
  return RECTL{ClampCoordinate(r.xLeft), ClampCoordinate(r.yBottom), ClampCoordinate(r.xRight),
               ClampCoordinate(r.yTop)};
}

// The live space behind a handle, or nullptr.
PresSpace* LookupPresSpace(HPS hps);

// The RGB of a colour as the space understands it (its colour table, RGB mode, CLR_DEFAULT as
// the foreground or background default). CLR_ERROR when it is none.
LONG SpaceColour(const PresSpace& ps, LONG colour, bool asBackground);

// Pixel operations in window coordinates, clipped to the space. `mix` is an FM_* value.
void FillRect(PresSpace& ps, const RECTL& rect, Rgb colour, LONG mix = FM_OVERPAINT);
void PlotPixel(PresSpace& ps, LONG x, LONG y, Rgb colour, LONG mix = FM_OVERPAINT);
void DrawLine(PresSpace& ps, POINTL from, POINTL to, Rgb colour, LONG mix = FM_OVERPAINT);

// Text in window coordinates, clipped to the space and to `limit` (window coordinates) when it
// is given. With `halftone` every pixel is drawn half way between its colour and what is under
// it: the disabled look, still crisp and readable.
LONG DrawTextClipped(PresSpace& ps, const Font* font, LONG x, LONG baseline, std::string_view utf8,
                     Rgb colour, const RECTL* limit, bool halftone);

// A font by name, or nullptr when the name is not "points.Face[.Style]".
const Font* FindFontExact(std::string_view spec);

}  // namespace korvane::pm::gfx
