// Right-to-left text inside a left-to-right line: FriBidi puts the line's runs in their reading
// order, HarfBuzz joins the letters of each right-to-left run. In a cell font a run keeps the
// cells its characters count, so the columns after it stay where they are.
#include <fribidi.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <vector>

#include "pm/gfx/fontface.h"
#include "pm/gfx/private.h"

namespace korvane::pm::gfx {

namespace {

// Characters that start or force right-to-left text: Hebrew, Arabic and their neighbours, their
// presentation forms, the historic right-to-left scripts, and the marks and embeddings.
bool IsRightToLeft(char32_t c) {
  return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) ||
         (c >= 0xFE70 && c <= 0xFEFF) || (c >= 0x10800 && c <= 0x10FFF) ||
         (c >= 0x1E800 && c <= 0x1EFFF) || c == 0x200F || c == 0x202B || c == 0x202E || c == 0x2067;
}

// Scratch of one thread's layouts, kept from line to line.
struct Scratch {
  std::vector<FriBidiChar> text;
  std::vector<FriBidiCharType> types;
  std::vector<FriBidiBracketType> brackets;
  std::vector<FriBidiLevel> levels;
  hb_buffer_t* buffer = nullptr;
  ~Scratch() {
    if (buffer) hb_buffer_destroy(buffer);
  }
};

Scratch& ThreadScratch() {
  thread_local Scratch scratch;
  return scratch;
}

// A stretch of the line at one embedding level, in logical order.
struct Run {
  size_t begin, end;
  FriBidiLevel level;
};

// The face that draws a character of a right-to-left run: the line's own when it has it.
Face* FaceFor(Face& line, char32_t c) {
  if (FT_Get_Char_Index(line.ft, c) != 0) return &line;
  Face* stand = FallbackFor(line, c);
  return stand ? stand : &line;
}

hb_font_t* ShaperOf(Face& face) {
  if (!face.shaper) {
    // Advances as the glyphs are rendered, hinted to whole pixels.
    face.shaper = hb_ft_font_create_referenced(face.ft);
    hb_ft_font_set_load_flags(face.shaper, FT_LOAD_TARGET_LIGHT);
  }
  return face.shaper;
}

// The glyph `index` of `from`, rendered the way `line` renders its own; call with both locks.
const Glyph& GlyphByIndex(const Face& line, Face& from, FT_UInt index) {
  Glyph& glyph = from.shaped[index | (line.monochrome ? 0x80000000u : 0)];
  if (glyph.loaded) return glyph;
  glyph.loaded = true;
  FT_Face ft = from.ft;
  if (FT_Load_Glyph(
          ft, index,
          line.monochrome ? (FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) : FT_LOAD_TARGET_LIGHT) != 0)
    return glyph;
  if (line.oblique) FT_GlyphSlot_Oblique(ft->glyph);
  if (FT_Render_Glyph(ft->glyph, line.monochrome ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_LIGHT) != 0)
    return glyph;
  const FT_Bitmap& bitmap = ft->glyph->bitmap;
  bool mono = bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
  if (!mono && bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return glyph;
  glyph.left = (int16_t)ft->glyph->bitmap_left;
  glyph.top = (int16_t)ft->glyph->bitmap_top;
  glyph.width = (uint16_t)bitmap.width;
  glyph.rows = (uint16_t)bitmap.rows;
  glyph.solid = mono;
  glyph.coverage.assign((size_t)glyph.width * glyph.rows, 0);
  for (int r = 0; r < glyph.rows; ++r) {
    const unsigned char* src = bitmap.buffer + (ptrdiff_t)r * bitmap.pitch;
    uint8_t* dst = glyph.coverage.data() + (size_t)r * glyph.width;
    for (int x = 0; x < glyph.width; ++x)
      dst[x] = mono ? ((src[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0) : line.gamma[src[x]];
  }
  return glyph;
}

// One piece of a right-to-left run that one face draws, shaped; its glyphs handed on from left
// to right. Answers the width in pixels.
LONG ShapePiece(Face& line, Face& from, const FriBidiChar* text, size_t n, LONG pen, LONG cellSpan,
                const GlyphSink& put) {
  std::unique_lock<std::mutex> other;
  if (&from != &line) other = std::unique_lock<std::mutex>(from.mutex);
  Scratch& s = ThreadScratch();
  if (!s.buffer) s.buffer = hb_buffer_create();
  hb_buffer_clear_contents(s.buffer);
  hb_buffer_add_utf32(s.buffer, text, (int)n, 0, (int)n);
  hb_buffer_set_direction(s.buffer, HB_DIRECTION_RTL);
  hb_buffer_guess_segment_properties(s.buffer);
  hb_shape(ShaperOf(from), s.buffer, nullptr, 0);
  unsigned count = 0;
  const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(s.buffer, &count);
  const hb_glyph_position_t* position = hb_buffer_get_glyph_positions(s.buffer, &count);
  long long natural = 0;  // 26.6 pixels
  for (unsigned i = 0; i < count; ++i) natural += position[i].x_advance;
  LONG width = (LONG)((natural + 32) >> 6);
  if (!put) return cellSpan > 0 ? cellSpan : width;
  // In a cell font the joined letters keep their characters' cells: centred when they are
  // narrower, pressed together when they are wider.
  long long scale = 1 << 16, start = 0;
  if (cellSpan > 0) {
    if (width > cellSpan)
      scale = ((long long)cellSpan << 16) / std::max<LONG>(width, 1);
    else
      start = (cellSpan - width) / 2;
  }
  long long x = 0;
  for (unsigned i = 0; i < count; ++i) {
    LONG at = pen + (LONG)start + (LONG)(((((x + position[i].x_offset) * scale) >> 16) + 32) >> 6);
    LONG up = (position[i].y_offset + 32) >> 6;
    if (info[i].codepoint != 0) {
      const Glyph& g = GlyphByIndex(line, from, info[i].codepoint);
      put(g, at + g.left, up);
    } else {
      // A character no face has shows the line face's replacement mark. Finding it may look
      // at the stand-in faces, so the one drawing this piece is let go meanwhile.
      if (other.owns_lock()) other.unlock();
      const Glyph& g = line.Get(text[std::min<size_t>(info[i].cluster, n - 1)]);
      put(g, at + g.left + line.cellShift, up);
      if (other.mutex()) other.lock();
    }
    x += position[i].x_advance;
  }
  return cellSpan > 0 ? cellSpan : width;
}

// A right-to-left run: cut into pieces by the face that draws them (spaces and punctuation
// stay with the letters before them), the pieces laid right to left.
LONG RightToLeftRun(Face& line, const FriBidiChar* text, const FriBidiCharType* types, size_t n,
                    LONG pen, const GlyphSink& put) {
  struct Piece {
    size_t begin, end;
    Face* face;
  };
  std::vector<Piece> pieces;
  for (size_t i = 0; i < n; ++i) {
    bool strong = FRIBIDI_IS_STRONG(types[i]) || FRIBIDI_IS_NUMBER(types[i]);
    Face* face = !pieces.empty() && !strong ? pieces.back().face : FaceFor(line, text[i]);
    if (pieces.empty() || face != pieces.back().face)
      pieces.push_back(Piece{i, i + 1, face});
    else
      pieces.back().end = i + 1;
  }
  LONG width = 0;
  for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) {
    LONG span = 0;
    if (line.cellWidth > 0)
      for (size_t i = it->begin; i < it->end; ++i) span += line.cellWidth * CharCells(text[i]);
    width += ShapePiece(line, *it->face, text + it->begin, it->end - it->begin, pen + width,
                        line.cellWidth > 0 ? std::max<LONG>(span, 0) : 0, put);
  }
  return width;
}

}  // namespace

bool NeedsBidi(std::string_view utf8) {
  for (size_t pos = 0; pos < utf8.size();) {
    // Every right-to-left character has a lead byte of 0xD6 or more.
    if ((unsigned char)utf8[pos] < 0xD6) {
      ++pos;
      continue;
    }
    if (IsRightToLeft(Utf8Next(utf8, pos))) return true;
  }
  return false;
}

LONG LayOutBidi(Face& line, std::string_view utf8, const GlyphSink& put) {
  Scratch& s = ThreadScratch();
  s.text.clear();
  for (size_t pos = 0; pos < utf8.size();) {
    char32_t c = Utf8Next(utf8, pos);
    s.text.push_back(c < 0x20 || c == 0x7F ? ' ' : c);
  }
  const size_t n = s.text.size();
  s.types.resize(n);
  s.brackets.resize(n);
  s.levels.assign(n, 0);
  fribidi_get_bidi_types(s.text.data(), (FriBidiStrIndex)n, s.types.data());
  fribidi_get_bracket_types(s.text.data(), (FriBidiStrIndex)n, s.types.data(), s.brackets.data());
  FriBidiParType direction = FRIBIDI_PAR_LTR;
  if (fribidi_get_par_embedding_levels_ex(s.types.data(), s.brackets.data(), (FriBidiStrIndex)n,
                                          &direction, s.levels.data()) == 0)
    s.levels.assign(n, 0);
  std::vector<Run> runs;
  FriBidiLevel highest = 0;
  for (size_t i = 0; i < n; ++i) {
    highest = std::max(highest, s.levels[i]);
    if (runs.empty() || runs.back().level != s.levels[i])
      runs.push_back(Run{i, i + 1, s.levels[i]});
    else
      runs.back().end = i + 1;
  }
  // The runs in reading order: from the highest level down to the lowest odd one, every
  // stretch of runs at that level or above turns round.
  for (FriBidiLevel level = highest; level >= 1; --level)
    for (size_t i = 0; i < runs.size();) {
      if (runs[i].level < level) {
        ++i;
        continue;
      }
      size_t j = i;
      while (j < runs.size() && runs[j].level >= level) ++j;
      std::reverse(runs.begin() + (ptrdiff_t)i, runs.begin() + (ptrdiff_t)j);
      i = j;
    }
  LONG pen = 0;
  for (const Run& run : runs) {
    if (run.level & 1) {
      pen += RightToLeftRun(line, s.text.data() + run.begin, s.types.data() + run.begin,
                            run.end - run.begin, pen, put);
      continue;
    }
    for (size_t i = run.begin; i < run.end; ++i) {
      // Embeddings, overrides and marks of direction are not drawn.
      if (FRIBIDI_IS_EXPLICIT_OR_BN(s.types[i])) continue;
      char32_t c = s.text[i];
      const Glyph& g = line.Get(c);
      if (put) put(g, pen + g.left + line.cellShift, 0);
      pen += line.cellWidth > 0 ? line.cellWidth * CharCells(c) : g.advance;
    }
  }
  return pen;
}

void ReleaseShaper(Face& face) {
  if (face.shaper) hb_font_destroy(face.shaper);
  face.shaper = nullptr;
}

}  // namespace korvane::pm::gfx
