// The Gpi calls: colours and mixes, the current position, lines, boxes, single pixels, fonts of
// a space and block transfers. Every call on a handle that is not a live space fails quietly.
#include <algorithm>
#include <cstring>
#include <vector>

#include "pm/gfx/private.h"

using korvane::pm::PresSpace;
using namespace korvane::pm::gfx;

// ---------------------------------------------------------------------------------------------
// Colours and mixes.

BOOL GpiSetColor(HPS hps, LONG colour) {
  PresSpace* ps = LookupPresSpace(hps);
  if (!ps) return FALSE;
  LONG rgb = SpaceColour(*ps, colour, false);
  if (rgb == CLR_ERROR) return FALSE;
  ps->colour = colour;
  ps->colourRgb = (Rgb)rgb;
  return TRUE;
}

LONG GpiQueryColor(HPS hps) {
  PresSpace* ps = LookupPresSpace(hps);
  return ps ? ps->colour : CLR_ERROR;
}

BOOL GpiSetBackColor(HPS hps, LONG colour) {
  PresSpace* ps = LookupPresSpace(hps);
  if (!ps) return FALSE;
  LONG rgb = SpaceColour(*ps, colour, true);
  if (rgb == CLR_ERROR) return FALSE;
  ps->backColour = colour;
  ps->backColourRgb = (Rgb)rgb;
  return TRUE;
}

LONG GpiQueryBackColor(HPS hps) {
  PresSpace* ps = LookupPresSpace(hps);
  return ps ? ps->backColour : CLR_ERROR;
}

BOOL GpiSetBackMix(HPS hps, LONG mix) {
  PresSpace* ps = LookupPresSpace(hps);
  if (!ps || (mix != BM_DEFAULT && mix != BM_OVERPAINT && mix != BM_LEAVEALONE)) return FALSE;
  ps->backMix = mix;
  return TRUE;
}

BOOL GpiSetMix(HPS hps, LONG mix) {
  PresSpace* ps = LookupPresSpace(hps);
  if (!ps || (mix != FM_DEFAULT && mix != FM_OVERPAINT && mix != FM_INVERT && mix != FM_XOR))
    return FALSE;
  ps->mix = mix;
  return TRUE;
}

// LCOLF_RGB switches the space to RGB colours; LCOLF_CONSECRGB gives indices start, start + 1 ...
// the RGB values of the table; LCOLF_INDRGB takes (index, RGB) pairs. LCOL_RESET first goes back
// to the standard palette and to indices.
BOOL GpiCreateLogColorTable(HPS hps, ULONG options, LONG format, LONG start, LONG count,
                            PLONG table) {
  PresSpace* ps = LookupPresSpace(hps);
  if (!ps) return FALSE;
  constexpr LONG kMaxIndex = 255;
  if (count < 0 || (count > 0 && !table)) return FALSE;
  if (format != LCOLF_RGB && format != LCOLF_CONSECRGB && format != LCOLF_INDRGB) return FALSE;
  auto define = [&](LONG index, LONG rgb) {
    if (index < 0 || index > kMaxIndex) return false;
    if ((size_t)index >= ps->colourTable.size())
      ps->colourTable.resize((size_t)index + 1, CLR_ERROR);
    ps->colourTable[(size_t)index] = rgb & 0xFFFFFF;
    return true;
  };
  if (format == LCOLF_CONSECRGB && (start < 0 || count > kMaxIndex + 1 - start)) return FALSE;
  if (format == LCOLF_INDRGB) {
    if (count % 2) return FALSE;
    for (LONG i = 0; i < count; i += 2)
      if (table[i] < 0 || table[i] > kMaxIndex) return FALSE;
  }
  if (options & LCOL_RESET) {
    ps->colourTable.clear();
    ps->rgbMode = false;
  }
  if (format == LCOLF_RGB) {
    ps->rgbMode = true;
  } else if (format == LCOLF_CONSECRGB) {
    ps->rgbMode = false;
    for (LONG i = 0; i < count; ++i) define(start + i, table[i]);
  } else {
    ps->rgbMode = false;
    for (LONG i = 0; i < count; i += 2) define(table[i], table[i + 1]);
  }
  // The colours set before keep their meaning as far as they still have one.
  LONG fg = SpaceColour(*ps, ps->colour, false), bg = SpaceColour(*ps, ps->backColour, true);
  if (fg != CLR_ERROR) ps->colourRgb = (Rgb)fg;
  if (bg != CLR_ERROR) ps->backColourRgb = (Rgb)bg;
  return TRUE;
}

LONG GpiQueryRGBColor(HPS hps, ULONG options, LONG colour) {
  PresSpace* ps = LookupPresSpace(hps);
  if (!ps) return CLR_ERROR;
  return SpaceColour(*ps, colour, false);
}

// ---------------------------------------------------------------------------------------------
// Position, lines, boxes and pixels, in the current colour and mix.

BOOL GpiMove(HPS hps, PPOINTL point) {
  PresSpace* ps = LookupPresSpace(hps);
  if (!ps || !point) return FALSE;
  ps->position = *point;
  return TRUE;
}

BOOL GpiQueryCurrentPosition(HPS hps, PPOINTL point) {
  PresSpace* ps = LookupPresSpace(hps);
  if (!ps || !point) return FALSE;
  *point = ps->position;
  return TRUE;
}

LONG GpiLine(HPS hps, PPOINTL to) {
  PresSpace* ps = LookupPresSpace(hps);
  if (!ps || !to) return GPI_ERROR;
  DrawLine(*ps, ps->position, *to, ps->colourRgb, ps->mix);
  ps->position = *to;
  return GPI_OK;
}

// Each point is drawn once, so a polyline in an inverting mix has no doubled corners.
LONG GpiPolyLine(HPS hps, LONG count, PPOINTL points) {
  PresSpace* ps = LookupPresSpace(hps);
  if (!ps || count < 0 || (count > 0 && !points)) return GPI_ERROR;
  for (LONG i = 0; i < count; ++i) {
    POINTL from = ps->position, to = points[i];
    if (i == 0 || ps->mix == FM_DEFAULT || ps->mix == FM_OVERPAINT) {
      DrawLine(*ps, from, to, ps->colourRgb, ps->mix);
    } else if (from.x != to.x || from.y != to.y) {
      // Draw the segment without its first point, which the previous one drew.
      DrawLine(*ps, from, to, ps->colourRgb, ps->mix);
      PlotPixel(*ps, from.x, from.y, ps->colourRgb, ps->mix);
    }
    ps->position = to;
  }
  return GPI_OK;
}

// A box from the current position to the corner, both included. Rounded corners are not drawn
// round; the program's boxes are all square.
LONG GpiBox(HPS hps, LONG control, PPOINTL corner, LONG hRound, LONG vRound) {
  PresSpace* ps = LookupPresSpace(hps);
  if (!ps || !corner ||
      (control != DRO_FILL && control != DRO_OUTLINE && control != DRO_OUTLINEFILL))
    return GPI_ERROR;
  // Boxes are upright, so holding far corners at the coordinate limit changes no pixel.
  POINTL c = ClampPoint(*corner), p = ClampPoint(ps->position);
  LONG x0 = std::min(p.x, c.x), x1 = std::max(p.x, c.x);
  LONG y0 = std::min(p.y, c.y), y1 = std::max(p.y, c.y);
  if (control != DRO_OUTLINE) {
    FillRect(*ps, RECTL{x0, y0, x1 + 1, y1 + 1}, ps->colourRgb, ps->mix);
    return GPI_OK;
  }
  FillRect(*ps, RECTL{x0, y0, x1 + 1, y0 + 1}, ps->colourRgb, ps->mix);
  if (y1 > y0) FillRect(*ps, RECTL{x0, y1, x1 + 1, y1 + 1}, ps->colourRgb, ps->mix);
  if (y1 - y0 > 1) {
    FillRect(*ps, RECTL{x0, y0 + 1, x0 + 1, y1}, ps->colourRgb, ps->mix);
    if (x1 > x0) FillRect(*ps, RECTL{x1, y0 + 1, x1 + 1, y1}, ps->colourRgb, ps->mix);
  }
  return GPI_OK;
}

LONG GpiSetPel(HPS hps, PPOINTL point) {
  PresSpace* ps = LookupPresSpace(hps);
  if (!ps || !point) return GPI_ERROR;
  PlotPixel(*ps, point->x, point->y, ps->colourRgb, ps->mix);
  return GPI_OK;
}

// The colour of a pixel of the window: RGB in RGB mode, else the nearest index (CLR_WHITE and
// CLR_BLACK for white and black). CLR_ERROR off the window or the surface.
LONG GpiQueryPel(HPS hps, PPOINTL point) {
  PresSpace* ps = LookupPresSpace(hps);
  if (!ps || !point) return CLR_ERROR;
  if (point->x < 0 || point->y < 0 || point->x >= ps->cx || point->y >= ps->cy) return CLR_ERROR;
  LONG sx = point->x + ps->originX, sy = point->y + ps->originY;
  if (!ps->surface->Contains(sx, sy)) return CLR_ERROR;
  Rgb rgb = ps->surface->Row(sy)[sx];
  if (ps->rgbMode) return (LONG)rgb;
  if (rgb == 0xFFFFFF) return CLR_WHITE;
  if (rgb == 0x000000) return CLR_BLACK;
  LONG best = CLR_ERROR;
  long bestDistance = 0;
  size_t entries = std::max<size_t>(16, ps->colourTable.size());
  for (size_t i = 1; i < entries; ++i) {
    LONG c = SpaceColour(*ps, (LONG)i, false);
    if (c == CLR_ERROR) continue;
    long dr = (long)((c >> 16) & 0xFF) - (long)((rgb >> 16) & 0xFF);
    long dg = (long)((c >> 8) & 0xFF) - (long)((rgb >> 8) & 0xFF);
    long db = (long)(c & 0xFF) - (long)(rgb & 0xFF);
    long distance = dr * dr + dg * dg + db * db;
    if (best == CLR_ERROR || distance < bestDistance) {
      best = (LONG)i;
      bestDistance = distance;
    }
  }
  return best;
}

// ---------------------------------------------------------------------------------------------
// Fonts of a space.

BOOL GpiSetFontNameSize(HPS hps, PCSZ pointsDotFace) {
  PresSpace* ps = LookupPresSpace(hps);
  if (!ps || !pointsDotFace) return FALSE;
  const Font* font = FindFontExact(pointsDotFace);
  if (!font) return FALSE;
  ps->font = font;
  return TRUE;
}

BOOL GpiQueryFontMetrics(HPS hps, LONG cb, PFONTMETRICS metrics) {
  PresSpace* ps = LookupPresSpace(hps);
  if (!ps || !metrics || cb <= 0 || !ps->font) return FALSE;
  const Font& f = *ps->font;
  FONTMETRICS m{};
  std::strncpy(m.szFamilyname, f.family.c_str(), sizeof m.szFamilyname - 1);
  std::string face = f.family + (f.bold ? " Bold" : "") + (f.italic ? " Italic" : "");
  std::strncpy(m.szFacename, face.c_str(), sizeof m.szFacename - 1);
  m.lEmHeight = f.pixelSize;
  m.lXHeight = f.xHeight;
  m.lMaxAscender = f.ascender;
  m.lMaxDescender = f.descender;
  m.lLowerCaseAscent = f.ascender;
  m.lLowerCaseDescent = f.descender;
  m.lInternalLeading = std::max<LONG>(0, f.lineHeight - f.pixelSize);
  m.lExternalLeading = 0;
  m.lAveCharWidth = f.averageWidth;
  m.lMaxCharInc = f.maxWidth;
  m.lMaxBaselineExt = f.lineHeight;
  m.sNominalPointSize = (SHORT)(f.points * 10);
  m.fsType = f.fixedPitch ? FM_TYPE_FIXED : 0;
  std::memcpy(metrics, &m, std::min<size_t>((size_t)cb, sizeof m));
  return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Block transfers.

namespace {

// Copies within one surface (or between two) through the target's clip. When the clip is one
// rectangle the copy goes straight, overlap and all; with several, the source is taken whole
// first, since copying into one piece could overwrite what another piece still has to read.
void CopyThroughClip(PresSpace& target, PresSpace& source, const RECTL& to, POINTL from) {
  RECTL dst{to.xLeft + target.originX, to.yBottom + target.originY, to.xRight + target.originX,
            to.yTop + target.originY};
  LONG dx = dst.xLeft - (from.x + source.originX), dy = dst.yBottom - (from.y + source.originY);
  // Only source pixels on the source surface are copied; the rest of the target stays.
  RECTL onSource{0 + dx, 0 + dy, source.surface->width + dx, source.surface->height + dy};
  dst = IntersectRects(dst, onSource);
  if (RectIsEmpty(dst)) return;
  Surface& ts = *target.surface;
  const Surface& ss = *source.surface;
  if (target.clip.size() == 1 || &ts != &ss) {
    for (const RECTL& c : target.clip) {
      RECTL piece = IntersectRects(dst, c);
      if (RectIsEmpty(piece)) continue;
      RECTL src{piece.xLeft - dx, piece.yBottom - dy, piece.xRight - dx, piece.yTop - dy};
      if (&ts == &ss)
        ts.CopyRect(src, POINTL{piece.xLeft, piece.yBottom});
      else
        ts.Blit(ss, src, POINTL{piece.xLeft, piece.yBottom});
    }
    return;
  }
  std::vector<Rgb>& saved = korvane::pm::ThreadScratch<std::vector<Rgb>>();
  LONG cx = dst.xRight - dst.xLeft, cy = dst.yTop - dst.yBottom;
  saved.resize((size_t)cx * (size_t)cy);
  for (LONG y = 0; y < cy; ++y)
    std::memcpy(saved.data() + (size_t)y * (size_t)cx,
                ss.Row(dst.yBottom + y - dy) + dst.xLeft - dx, (size_t)cx * sizeof(Rgb));
  for (const RECTL& c : target.clip) {
    RECTL piece = IntersectRects(dst, c);
    if (RectIsEmpty(piece)) continue;
    for (LONG y = piece.yBottom; y < piece.yTop; ++y)
      std::memcpy(
          ts.Row(y) + piece.xLeft,
          saved.data() + (size_t)(y - dst.yBottom) * (size_t)cx + (size_t)(piece.xLeft - dst.xLeft),
          (size_t)(piece.xRight - piece.xLeft) * sizeof(Rgb));
  }
}

}  // namespace

// points: target lower-left, target upper-right (exclusive), source lower-left (ROP_SRCCOPY).
// The other raster operations need only the target and ignore the source.
LONG GpiBitBlt(HPS target, HPS source, LONG count, PPOINTL points, LONG rop, ULONG options) {
  PresSpace* ps = LookupPresSpace(target);
  if (!ps || !points || count < 2) return GPI_ERROR;
  POINTL p0 = ClampPoint(points[0]), p1 = ClampPoint(points[1]);
  RECTL to{std::min(p0.x, p1.x), std::min(p0.y, p1.y), std::max(p0.x, p1.x), std::max(p0.y, p1.y)};
  switch (rop) {
    case ROP_SRCCOPY: {
      PresSpace* from = source == target ? ps : LookupPresSpace(source);
      if (!from || count < 3) return GPI_ERROR;
      CopyThroughClip(*ps, *from, to, ClampPoint(points[2]));
      return GPI_OK;
    }
    case ROP_PATCOPY: FillRect(*ps, to, ps->colourRgb); return GPI_OK;
    case ROP_DSTINVERT: FillRect(*ps, to, 0, FM_INVERT); return GPI_OK;
    case ROP_ZERO: FillRect(*ps, to, 0x000000); return GPI_OK;
    case ROP_ONE: FillRect(*ps, to, 0xFFFFFF); return GPI_OK;
    default: return GPI_ERROR;
  }
}

// ---------------------------------------------------------------------------------------------
// Clip queries.

// The clip's rectangles do not overlap, so the rectangle is wholly inside when the pieces of it
// they hold add up to its area.
LONG GpiRectVisible(HPS hps, const RECTL* rect) {
  PresSpace* ps = LookupPresSpace(hps);
  if (!ps || !rect) return RVIS_ERROR;
  const RECTL r = ClampRect(*rect);
  if (RectIsEmpty(r)) return RVIS_INVISIBLE;
  const RECTL onSurface{r.xLeft + ps->originX, r.yBottom + ps->originY, r.xRight + ps->originX,
                        r.yTop + ps->originY};
  long long inside = 0;
  for (const RECTL& c : ps->clip) {
    const RECTL piece = IntersectRects(onSurface, c);
    if (!RectIsEmpty(piece))
      inside += (long long)(piece.xRight - piece.xLeft) * (piece.yTop - piece.yBottom);
  }
  if (inside == 0) return RVIS_INVISIBLE;
  const long long area = (long long)(r.xRight - r.xLeft) * (r.yTop - r.yBottom);
  return inside == area ? RVIS_VISIBLE : RVIS_PARTIAL;
}
