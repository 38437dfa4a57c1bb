// A memory surface with a presentation space over part of it, for pixel tests.
#pragma once

#include <algorithm>
#include <string>

#include "pm/gfx/gfx.h"
#include "pm/pm.h"

namespace gfxtest {

using korvane::pm::gfx::Rgb;

struct Canvas {
  korvane::pm::gfx::Surface surface;
  HPS hps = NULLHANDLE;

  // A window of cx x cy at (x, y) on a surface of width x height, clipped to the window.
  Canvas(LONG cx, LONG cy, Rgb fill = 0xFFFFFF, LONG x = 0, LONG y = 0, LONG width = 0,
         LONG height = 0, std::string font = "") {
    surface.Resize(width ? width : cx + x, height ? height : cy + y, fill);
    korvane::pm::gfx::PresSpaceInit init;
    init.surface = &surface;
    init.x = x;
    init.y = y;
    init.cx = cx;
    init.cy = cy;
    init.clip = korvane::pm::gfx::Region(RECTL{x, y, x + cx, y + cy});
    init.font = std::move(font);
    hps = korvane::pm::gfx::CreatePresSpace(init);
  }
  ~Canvas() { korvane::pm::gfx::DestroyPresSpace(hps); }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  // Pixels in surface coordinates.
  Rgb At(LONG x, LONG y) const { return surface.Pixel(x, y); }
  // How many pixels of a rectangle (surface coordinates) are not `background`.
  int Inked(const RECTL& r, Rgb background) const {
    int n = 0;
    for (LONG y = r.yBottom; y < r.yTop; ++y)
      for (LONG x = r.xLeft; x < r.xRight; ++x) n += surface.Pixel(x, y) != background;
    return n;
  }
  // The smallest rectangle holding every pixel that is not `background`; empty when none is.
  RECTL InkBox(Rgb background) const {
    RECTL box{surface.width, surface.height, 0, 0};
    for (LONG y = 0; y < surface.height; ++y)
      for (LONG x = 0; x < surface.width; ++x)
        if (surface.Pixel(x, y) != background) {
          box.xLeft = std::min(box.xLeft, x);
          box.yBottom = std::min(box.yBottom, y);
          box.xRight = std::max(box.xRight, x + 1);
          box.yTop = std::max(box.yTop, y + 1);
        }
    if (box.xLeft >= box.xRight) return RECTL{0, 0, 0, 0};
    return box;
  }
  // The picture as rows of characters, top row first: '#' where the pixel is `ink`, '.' else.
  std::string Picture(Rgb ink) const {
    std::string out;
    for (LONG y = surface.height - 1; y >= 0; --y) {
      for (LONG x = 0; x < surface.width; ++x) out += surface.Pixel(x, y) == ink ? '#' : '.';
      out += '\n';
    }
    return out;
  }
};

inline std::string Show(const RECTL& r) {
  return "(" + std::to_string(r.xLeft) + "," + std::to_string(r.yBottom) + ")-(" +
         std::to_string(r.xRight) + "," + std::to_string(r.yTop) + ")";
}

}  // namespace gfxtest
