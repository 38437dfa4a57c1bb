// Text: glyphs onto surfaces, the Gpi text calls, WinDrawText; and the two filled shapes of the
// Win calls, WinFillRect and WinDrawBorder.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "pm/gfx/fontface.h"
#include "pm/gfx/private.h"

using korvane::pm::PresSpace;
using namespace korvane::pm::gfx;

namespace korvane::pm::gfx {

namespace {

inline Rgb Blend(Rgb dst, Rgb colour, unsigned alpha) {
  // alpha 0..255 scaled to 0..256 so the divide is a shift.
  unsigned a = alpha + (alpha >> 7), na = 256 - a;
  Rgb rb = ((((colour & 0xFF00FF) * a) + ((dst & 0xFF00FF) * na)) >> 8) & 0xFF00FF;
  Rgb g = ((((colour & 0x00FF00) * a) + ((dst & 0x00FF00) * na)) >> 8) & 0x00FF00;
  return rb | g;
}

// One glyph at (gx, top) in surface coordinates (top = the y-up row of its first line), cut to
// one clip rectangle.
void PutGlyph(Surface& s, const Glyph& g, LONG gx, LONG top, const RECTL& clip, Rgb colour,
              bool halftone) {
  LONG x0 = std::max(gx, clip.xLeft), x1 = std::min<LONG>(gx + g.width, clip.xRight);
  LONG yHigh = std::min<LONG>(top, clip.yTop - 1),
       yLow = std::max<LONG>(top - g.rows + 1, clip.yBottom);
  if (x0 >= x1 || yLow > yHigh) return;
  for (LONG y = yHigh; y >= yLow; --y) {
    const uint8_t* cov = g.coverage.data() + (size_t)(top - y) * g.width - (size_t)gx;
    Rgb* row = s.Row(y);
    if (halftone) {
      for (LONG x = x0; x < x1; ++x)
        if (cov[x]) row[x] = Blend(row[x], colour, cov[x] / 2u);
    } else if (g.solid) {
      for (LONG x = x0; x < x1; ++x)
        if (cov[x]) row[x] = colour;
    } else {
      for (LONG x = x0; x < x1; ++x) {
        unsigned a = cov[x];
        if (a) row[x] = a == 255 ? colour : Blend(row[x], colour, a);
      }
    }
  }
}

}  // namespace

LONG DrawTextClipped(PresSpace& ps, const Font* font, LONG x, LONG baseline, std::string_view text,
                     Rgb colour, const RECTL* limit, bool halftone) {
  if (!font) return 0;
  Face* face = font->face;
  LONG advance = TextWidth(font, text);
  if (!face || !face->ft || text.empty()) return advance;
  long long farX = (long long)x + ps.originX, farY = (long long)baseline + ps.originY;
  if (farX < -kCoordinateLimit || farX > kCoordinateLimit || farY < -kCoordinateLimit ||
      farY > kCoordinateLimit)
    return advance;  // far off any surface
  LONG sx = (LONG)farX, sy = (LONG)farY;
  // The clip rectangles that can hold any of this text: those crossing its band and its span.
  // Glyphs may reach a little beyond the font's ascender, so the band is generous.
  RECTL band{sx - font->pixelSize, sy - font->descender - font->pixelSize,
             sx + advance + font->pixelSize, sy + font->ascender + font->pixelSize};
  if (limit)
    band = IntersectRects(band, RECTL{limit->xLeft + ps.originX, limit->yBottom + ps.originY,
                                      limit->xRight + ps.originX, limit->yTop + ps.originY});
  RECTL local[8];
  std::vector<RECTL>& many = korvane::pm::ThreadScratch<std::vector<RECTL>>();
  RECTL* clips = local;
  size_t n = 0;
  if (ps.clip.size() > 8) {
    many.clear();
    for (const RECTL& c : ps.clip) {
      RECTL i = IntersectRects(c, band);
      if (!RectIsEmpty(i)) many.push_back(i);
    }
    clips = many.data();
    n = many.size();
  } else {
    for (const RECTL& c : ps.clip) {
      RECTL i = IntersectRects(c, band);
      if (!RectIsEmpty(i)) local[n++] = i;
    }
  }
  if (n == 0) return advance;
  Surface& surface = *ps.surface;
  std::lock_guard<std::mutex> lock(face->mutex);
  if (NeedsBidi(text)) {
    // Shaped glyphs of a cell font stay inside the cell's height, as its own glyphs do.
    LONG low = face->cellWidth > 0 ? sy - face->cellDescender : INT32_MIN;
    LONG high = face->cellWidth > 0 ? sy + face->cellAscender : INT32_MAX;
    LayOutBidi(*face, text, [&](const Glyph& g, LONG left, LONG up) {
      LONG top = sy + up + g.top - 1;
      for (size_t i = 0; i < n; ++i) {
        RECTL clip = clips[i];
        clip.yBottom = std::max(clip.yBottom, low);
        clip.yTop = std::min(clip.yTop, high);
        PutGlyph(surface, g, sx + left, top, clip, colour, halftone);
      }
    });
    return advance;
  }
  LONG pen = sx;
  for (size_t pos = 0; pos < text.size();) {
    char32_t c = Utf8Next(text, pos);
    const Glyph& g = face->Get(c);
    LONG gx = pen + g.left + face->cellShift;
    LONG top = sy + g.top - 1;
    for (size_t i = 0; i < n; ++i) PutGlyph(surface, g, gx, top, clips[i], colour, halftone);
    pen += face->cellWidth > 0 ? face->cellWidth * (c < 0x300 ? 1 : CharCells(c)) : g.advance;
  }
  return advance;
}

const Font* FontOf(HPS hps) {
  PresSpace* ps = LookupPresSpace(hps);
  return ps ? ps->font : nullptr;
}

LONG DrawText(HPS hps, const Font* font, LONG x, LONG baseline, std::string_view utf8, Rgb colour) {
  PresSpace* ps = LookupPresSpace(hps);
  if (!ps) return 0;
  return DrawTextClipped(*ps, font ? font : ps->font, x, baseline, utf8, colour & 0xFFFFFF, nullptr,
                         false);
}

}  // namespace korvane::pm::gfx

namespace {

// The bytes of a counted text up to its count or its first NUL, whichever comes first.
std::string_view Counted(PCCH text, LONG count) {
  if (!text) return {};
  if (count < 0) return std::string_view(text);
  return std::string_view(text, strnlen(text, (size_t)count));
}

// Text at the current position; BM_OVERPAINT fills the text's cell with the back colour first.
LONG CharStringHere(PresSpace& ps, std::string_view text) {
  const Font* font = ps.font;
  LONG width = TextWidth(font, text);
  if (ps.backMix == BM_OVERPAINT) {
    POINTL at = ClampPoint(ps.position);
    FillRect(ps, RECTL{at.x, at.y - font->descender, at.x + width, at.y + font->ascender},
             ps.backColourRgb);
  }
  DrawTextClipped(ps, font, ps.position.x, ps.position.y, text, ps.colourRgb, nullptr, false);
  long long next = (long long)ps.position.x + width;  // saturates rather than wraps
  ps.position.x = (LONG)std::min<long long>(next, INT32_MAX);
  return GPI_OK;
}

}  // namespace

LONG GpiCharStringAt(HPS hps, PPOINTL point, LONG count, PCCH text) {
  PresSpace* ps = LookupPresSpace(hps);
  if (!ps || !point || count < 0 || (count > 0 && !text)) return GPI_ERROR;
  ps->position = *point;
  return CharStringHere(*ps, Counted(text, count));
}

LONG GpiCharString(HPS hps, LONG count, PCCH text) {
  PresSpace* ps = LookupPresSpace(hps);
  if (!ps || count < 0 || (count > 0 && !text)) return GPI_ERROR;
  return CharStringHere(*ps, Counted(text, count));
}

// The corners of the text's box relative to its start on the baseline, and where the next text
// would start (TXTBOX_CONCAT).
BOOL GpiQueryTextBox(HPS hps, LONG count, PCCH text, LONG pointCount, PPOINTL points) {
  PresSpace* ps = LookupPresSpace(hps);
  if (!ps || count < 0 || (count > 0 && !text) || pointCount < 0 || (pointCount > 0 && !points))
    return FALSE;
  const Font* font = ps->font;
  LONG width = TextWidth(font, Counted(text, count));
  const POINTL box[TXTBOX_COUNT] = {{0, font->ascender},
                                    {0, -font->descender},
                                    {width, font->ascender},
                                    {width, -font->descender},
                                    {width, 0}};
  for (LONG i = 0; i < std::min<LONG>(pointCount, TXTBOX_COUNT); ++i) points[i] = box[i];
  return TRUE;
}

BOOL WinFillRect(HPS hps, const RECTL* rect, LONG colour) {
  PresSpace* ps = LookupPresSpace(hps);
  if (!ps || !rect) return FALSE;
  LONG rgb = SpaceColour(*ps, colour, true);
  if (rgb == CLR_ERROR) return FALSE;
  FillRect(*ps, *rect, (Rgb)rgb);
  return TRUE;
}

BOOL WinDrawBorder(HPS hps, const RECTL* rect, LONG cx, LONG cy, LONG fg, LONG bg, ULONG flags) {
  PresSpace* ps = LookupPresSpace(hps);
  if (!ps || !rect || cx < 0 || cy < 0) return FALSE;
  LONG fgRgb, bgRgb;
  if (flags & DB_AREAATTRS) {
    fgRgb = (LONG)ps->colourRgb;
    bgRgb = (LONG)ps->backColourRgb;
  } else {
    fgRgb = SpaceColour(*ps, fg, false);
    bgRgb = SpaceColour(*ps, bg, true);
  }
  bool threeD = flags & (DB_RAISED | DB_DEPRESSED);
  if (bgRgb == CLR_ERROR || (!threeD && fgRgb == CLR_ERROR)) return FALSE;
  const RECTL r = ClampRect(*rect);
  if (RectIsEmpty(r)) return TRUE;
  cx = std::min(cx, (r.xRight - r.xLeft + 1) / 2);
  cy = std::min(cy, (r.yTop - r.yBottom + 1) / 2);
  if (flags & DB_INTERIOR)
    FillRect(*ps, RECTL{r.xLeft + cx, r.yBottom + cy, r.xRight - cx, r.yTop - cy}, (Rgb)bgRgb);
  if (!threeD) {
    Rgb c = (Rgb)fgRgb;
    FillRect(*ps, RECTL{r.xLeft, r.yBottom, r.xRight, r.yBottom + cy}, c);
    FillRect(*ps, RECTL{r.xLeft, r.yTop - cy, r.xRight, r.yTop}, c);
    FillRect(*ps, RECTL{r.xLeft, r.yBottom + cy, r.xLeft + cx, r.yTop - cy}, c);
    FillRect(*ps, RECTL{r.xRight - cx, r.yBottom + cy, r.xRight, r.yTop - cy}, c);
    return TRUE;
  }
  // Light from the upper left: a raised edge is white at the top and left and dark grey at the
  // bottom and right, a depressed one the other way round. The light edge owns the upper-left
  // corner, the dark one the other three.
  Rgb light = 0xFFFFFF, dark = 0x808080;
  if (flags & DB_DEPRESSED) std::swap(light, dark);
  LONG rings = std::max(cx, cy);
  for (LONG i = 0; i < rings; ++i) {
    LONG l = r.xLeft + std::min(i, cx), b = r.yBottom + std::min(i, cy);
    LONG rt = r.xRight - std::min(i, cx), t = r.yTop - std::min(i, cy);
    if (l >= rt || b >= t) break;
    if (i < cy) FillRect(*ps, RECTL{l, b, rt, b + 1}, dark);
    if (i < cx) FillRect(*ps, RECTL{rt - 1, b, rt, t}, dark);
    if (i < cy) FillRect(*ps, RECTL{l, t - 1, rt - (i < cx ? 1 : 0), t}, light);
    if (i < cx) FillRect(*ps, RECTL{l, b + (i < cy ? 1 : 0), l + 1, t}, light);
  }
  return TRUE;
}

BOOL WinDrawDottedFrame(HPS hps, const RECTL* rect, LONG colour) {
  if (!rect || !LookupPresSpace(hps)) return FALSE;
  const RECTL& r = *rect;
  if (r.xRight - r.xLeft < 2 || r.yTop - r.yBottom < 2) return TRUE;
  GpiSetColor(hps, colour);
  for (LONG x = r.xLeft; x < r.xRight; x += 2) {
    POINTL bottom{x, r.yBottom}, top{x, r.yTop - 1};
    GpiSetPel(hps, &bottom);
    GpiSetPel(hps, &top);
  }
  for (LONG y = r.yBottom; y < r.yTop; y += 2) {
    POINTL left{r.xLeft, y}, right{r.xRight - 1, y};
    GpiSetPel(hps, &left);
    GpiSetPel(hps, &right);
  }
  return TRUE;
}

// ---------------------------------------------------------------------------------------------
// WinDrawText.

namespace {

// A line to draw: its characters with the mnemonic marks taken out, and where its underlined
// character is.
struct Line {
  std::string text;
  size_t used = 0;                      // bytes of the caller's text this line uses up
  size_t mnemonic = std::string::npos;  // byte offset in `text` of the underlined character
  size_t mnemonicEnd = 0;
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// "~x" underlines x, "~~" is one tilde, a "~" at the end is dropped.
void StripMnemonic(std::string_view raw, Line& line, bool mnemonic) {
  line.text.clear();
  line.mnemonic = std::string::npos;
  for (size_t i = 0; i < raw.size(); ++i) {
    if (mnemonic && raw[i] == '~') {
      if (i + 1 < raw.size() && raw[i + 1] == '~') {
        line.text.push_back('~');
        ++i;
        continue;
      }
      if (i + 1 < raw.size() && line.mnemonic == std::string::npos) {
        line.mnemonic = line.text.size();
        size_t pos = i + 1;
        Utf8Next(raw, pos);
        line.mnemonicEnd = line.mnemonic + (pos - i - 1);
      }
      continue;
    }
    line.text.push_back(raw[i]);
  }
}

// The first line of the text: up to a line end, and with word breaking only the words that fit
// the width (at least one character, so that a caller's loop always moves on).
void TakeLine(const Font* font, std::string_view text, LONG width, bool wordBreak, bool mnemonic,
              Line& line) {
  size_t end = text.find_first_of("\r\n");
  std::string_view first = text.substr(0, end);
  size_t used = first.size();
  // What a line end takes with it.
  auto lineEnd = [&](size_t at) {
    if (at < text.size() && text[at] == '\r') ++at;
    if (at < text.size() && text[at] == '\n') ++at;
    return at;
  };
  if (end != std::string_view::npos) used = lineEnd(end);
  StripMnemonic(first, line, mnemonic);
  if (!wordBreak || TextWidth(font, line.text) <= width) {
    line.used = used;
    return;
  }
  // Find the longest run of whole words that fits.
  size_t fit = 0;
  size_t pos = 0;
  while (pos < first.size()) {
    size_t wordEnd = pos;
    while (wordEnd < first.size() && IsBlank(first[wordEnd])) ++wordEnd;
    while (wordEnd < first.size() && !IsBlank(first[wordEnd])) ++wordEnd;
    Line trial;
    StripMnemonic(first.substr(0, wordEnd), trial, mnemonic);
    if (TextWidth(font, trial.text) > width) break;
    fit = wordEnd;
    pos = wordEnd;
  }
  if (fit == 0) {
    // Not even one word fits: break inside it.
    fit = std::max<size_t>(1, FitText(font, first, width));
    size_t p = 0;
    if (fit == 1 && !first.empty()) {
      Utf8Next(first, p);
      fit = p;
    }
  }
  size_t next = fit;
  while (next < first.size() && IsBlank(first[next])) ++next;
  if (next == first.size() && end != std::string_view::npos) next = lineEnd(end);
  StripMnemonic(first.substr(0, fit), line, mnemonic);
  // Trailing blanks of the drawn part take no room.
  while (!line.text.empty() && IsBlank(line.text.back())) line.text.pop_back();
  line.used = next;
}

}  // namespace

LONG WinDrawText(HPS hps, LONG cch, PCCH text, PRECTL rect, LONG fg, LONG bg, ULONG flags) {
  PresSpace* ps = LookupPresSpace(hps);
  if (!ps || !rect || !text || cch < -1) return 0;
  std::string_view all = Counted(text, cch);
  const Font* font = ps->font;
  LONG fgRgb, bgRgb;
  if (flags & DT_TEXTATTRS) {
    fgRgb = (LONG)ps->colourRgb;
    bgRgb = (LONG)ps->backColourRgb;
  } else {
    fgRgb = SpaceColour(*ps, fg, false);
    bgRgb = SpaceColour(*ps, bg, true);
    if (fgRgb == CLR_ERROR || bgRgb == CLR_ERROR) return 0;
  }
  RECTL box = ClampRect(*rect);
  LONG width = box.xRight - box.xLeft;
  Line& line = korvane::pm::ThreadScratch<Line>();  // keeps its buffer from call to call
  TakeLine(font, all, width, flags & DT_WORDBREAK, flags & DT_MNEMONIC, line);
  LONG textWidth = TextWidth(font, line.text);
  LONG x = box.xLeft;
  if (flags & DT_CENTER)
    x = box.xLeft + (width - textWidth) / 2;
  else if (flags & DT_RIGHT)
    x = box.xRight - textWidth;
  LONG baseline;
  if (flags & DT_VCENTER)
    baseline = box.yBottom + (box.yTop - box.yBottom - font->lineHeight) / 2 + font->descender;
  else if (flags & DT_BOTTOM)
    baseline = box.yBottom + font->descender;
  else
    baseline = box.yTop - font->ascender;
  if (flags & DT_QUERYEXTENT) {
    *rect = RECTL{x, baseline - font->descender, x + textWidth, baseline + font->ascender};
    return (LONG)line.used;
  }
  if (flags & DT_ERASERECT)
    FillRect(*ps, box, (Rgb)bgRgb);
  else if ((flags & DT_TEXTATTRS) && ps->backMix == BM_OVERPAINT)
    FillRect(*ps,
             IntersectRects(box, RECTL{x, baseline - font->descender, x + textWidth,
                                       baseline + font->ascender}),
             (Rgb)bgRgb);
  bool halftone = flags & DT_HALFTONE;
  DrawTextClipped(*ps, font, x, baseline, line.text, (Rgb)fgRgb, &box, halftone);
  // Underlines sit below the baseline, a pixel clear of the letters where the font has room.
  LONG underline = baseline - (font->descender >= 3 ? 2 : 1);
  auto rule = [&](LONG from, LONG to, LONG y) {
    // A disabled rule takes the colour half way to the background colour given, so that where
    // it crosses a letter it does not come out darker.
    Rgb colour = halftone ? Blend((Rgb)bgRgb, (Rgb)fgRgb, 127) : (Rgb)fgRgb;
    FillRect(*ps, IntersectRects(RECTL{from, y, to, y + 1}, box), colour);
  };
  if ((flags & DT_MNEMONIC) && line.mnemonic != std::string::npos) {
    LONG before = TextWidth(font, std::string_view(line.text).substr(0, line.mnemonic));
    LONG letter = TextWidth(
        font, std::string_view(line.text).substr(line.mnemonic, line.mnemonicEnd - line.mnemonic));
    rule(x + before, x + before + letter, underline);
  }
  if (flags & DT_UNDERSCORE) rule(x, x + textWidth, underline);
  if (flags & DT_STRIKEOUT) rule(x, x + textWidth, baseline + (font->ascender * 2) / 5);
  return (LONG)line.used;
}
