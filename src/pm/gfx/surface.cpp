// Pixel surfaces: fills and copies, always clipped to the surface.
#include <algorithm>
#include <cstring>

#include "pm/gfx/gfx.h"

namespace korvane::pm::gfx {

Surface::Surface(LONG w, LONG h, Rgb fill) { Resize(w, h, fill); }

void Surface::Resize(LONG w, LONG h, Rgb fill) {
  w = std::max<LONG>(w, 0);
  h = std::max<LONG>(h, 0);
  if (w == width && h == height) return;
  std::vector<Rgb> grown((size_t)w * (size_t)h, fill);
  // Keep the lower-left anchored: y-up row y of the old surface becomes row y of the new one.
  LONG keepW = std::min(w, width), keepH = std::min(h, height);
  for (LONG y = 0; keepW > 0 && y < keepH; ++y) {
    const Rgb* from = pixels.data() + (size_t)(height - 1 - y) * (size_t)width;
    Rgb* to = grown.data() + (size_t)(h - 1 - y) * (size_t)w;
    std::memcpy(to, from, (size_t)keepW * sizeof(Rgb));
  }
  pixels.swap(grown);
  width = w;
  height = h;
}

void Surface::Fill(Rgb colour) { std::fill(pixels.begin(), pixels.end(), colour); }

void Surface::Fill(const RECTL& rect, Rgb colour) {
  RECTL r = IntersectRects(rect, RECTL{0, 0, width, height});
  if (RectIsEmpty(r)) return;
  for (LONG y = r.yBottom; y < r.yTop; ++y)
    std::fill_n(Row(y) + r.xLeft, r.xRight - r.xLeft, colour);
}

void Surface::CopyRect(const RECTL& source, POINTL target) {
  const RECTL whole{0, 0, width, height};
  RECTL src = IntersectRects(source, whole);
  if (RectIsEmpty(src)) return;
  LONG dx = target.x - source.xLeft, dy = target.y - source.yBottom;
  RECTL dst = IntersectRects(
      RECTL{src.xLeft + dx, src.yBottom + dy, src.xRight + dx, src.yTop + dy}, whole);
  if (RectIsEmpty(dst)) return;
  LONG cx = dst.xRight - dst.xLeft;
  // Moving upwards, copy the top row first so no source row is overwritten before it is read;
  // within a row memmove copes with either horizontal direction.
  if (dy > 0) {
    for (LONG y = dst.yTop - 1; y >= dst.yBottom; --y)
      std::memmove(Row(y) + dst.xLeft, Row(y - dy) + dst.xLeft - dx, (size_t)cx * sizeof(Rgb));
  } else {
    for (LONG y = dst.yBottom; y < dst.yTop; ++y)
      std::memmove(Row(y) + dst.xLeft, Row(y - dy) + dst.xLeft - dx, (size_t)cx * sizeof(Rgb));
  }
}

void Surface::Blit(const Surface& from, const RECTL& source, POINTL target) {
  if (&from == this) {
    CopyRect(source, target);
    return;
  }
  RECTL src = IntersectRects(source, RECTL{0, 0, from.width, from.height});
  if (RectIsEmpty(src)) return;
  LONG dx = target.x - source.xLeft, dy = target.y - source.yBottom;
  RECTL dst =
      IntersectRects(RECTL{src.xLeft + dx, src.yBottom + dy, src.xRight + dx, src.yTop + dy},
                     RECTL{0, 0, width, height});
  if (RectIsEmpty(dst)) return;
  for (LONG y = dst.yBottom; y < dst.yTop; ++y)
    std::memcpy(Row(y) + dst.xLeft, from.Row(y - dy) + dst.xLeft - dx,
                (size_t)(dst.xRight - dst.xLeft) * sizeof(Rgb));
}

}  // namespace korvane::pm::gfx
