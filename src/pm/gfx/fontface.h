// A FreeType face at one pixel size with its glyph cache. Private to the graphics files.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "pm/gfx/gfx.h"

typedef struct FT_FaceRec_* FT_Face;
typedef struct hb_font_t hb_font_t;

namespace korvane::pm::gfx {

// A rendered glyph: coverage 0..255, `rows` lines of `width` bytes, top line first. Its top
// line lies `top` pixels above the baseline (the pixel row just above the baseline is row 0 of
// the y-up text), its left column `left` pixels right of the pen.
struct Glyph {
  std::vector<uint8_t> coverage;
  int16_t left = 0;
  int16_t top = 0;
  uint16_t width = 0;
  uint16_t rows = 0;
  int16_t advance = 0;
  bool solid = false;  // every coverage value is 0 or 255
  bool loaded = false;
};

struct Face {
  ~Face();
  // The cached glyph of a character; call with `mutex` held.
  const Glyph& Get(char32_t c) {
    Glyph& g = c < 256 ? latin[c] : others[c];
    return g.loaded ? g : Render(c, g);
  }
  void FlushCache() {
    for (Glyph& g : latin) g = Glyph();
    others.clear();
    shaped.clear();
  }

  std::mutex mutex;  // FreeType faces and the cache are not safe to share between threads
  FT_Face ft = nullptr;
  bool monochrome = false;
  bool oblique = false;   // upright outlines slanted for an italic the system lacks
  bool fallback = false;  // a face that stands in for characters another face lacks
  LONG pixels = 0;        // the em size it was opened at
  int widthPercent = 100;
  uint8_t gamma[256] = {};
  hb_font_t* shaper = nullptr;                 // made on the first right-to-left run
  std::unordered_map<uint32_t, Glyph> shaped;  // glyphs by index, for shaped runs
  // Cell fonts: the fixed advance, the shift that centres a glyph in its cell, and the cell's
  // extent around the baseline that glyphs are cut to.
  LONG cellWidth = 0;
  LONG cellShift = 0;
  LONG cellHeight = 0;
  LONG cellAscender = 0;
  LONG cellDescender = 0;

 private:
  const Glyph& Render(char32_t c, Glyph& glyph);
  Glyph latin[256];
  std::unordered_map<char32_t, Glyph> others;
};

// A face at `like`'s size that has the character, or nullptr.
Face* FallbackFor(const Face& like, char32_t c);

// Where a laid-out line puts a glyph: its left column and how far it is raised, relative to
// the line's start on its baseline.
using GlyphSink = std::function<void(const Glyph& glyph, LONG left, LONG up)>;
// Whether the text holds right-to-left characters, which LayOutBidi must place.
bool NeedsBidi(std::string_view utf8);
// Lays out a line in reading order with its right-to-left runs shaped, handing each glyph to
// `put` (none: measure only); answers the line's width. Call with line.mutex held.
LONG LayOutBidi(Face& line, std::string_view utf8, const GlyphSink& put);
void ReleaseShaper(Face& face);

}  // namespace korvane::pm::gfx
