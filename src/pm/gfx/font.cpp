// Fonts: names to faces through fontconfig, faces to glyphs through FreeType, and a glyph cache
// per face and pixel size so that drawing a text costs table look-ups and pixel writes only.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <numeric>
#include <thread>
#include <unordered_map>
#include <vector>

#include "pm/gfx/fontface.h"
#include "pm/gfx/private.h"

namespace korvane::pm::gfx {

namespace {

// Sizes are at 96 pixels per inch, the resolution the original desktop assumed for its screens.
constexpr LONG kDpi = 96;
// How much the stand-ins for the desktop's proportional faces are narrowed, in percent.
constexpr int kNarrowPercent = 85;

struct FontSystem {
  std::mutex mutex;
  FT_Library library = nullptr;
  bool libraryTried = false;
  std::atomic<bool> fontconfigReady{false};            // read without the lock by fallback look-ups
  bool fontconfigClosed = false;                       // the process is ending: no more look-ups
  std::map<std::string, std::string> files;            // "family|bold|italic" -> path
  std::map<std::string, bool> slanted;                 // the same key -> the file is italic
  std::map<std::string, std::unique_ptr<Face>> faces;  // "path|pixels|mode" -> face
  std::map<std::string, std::unique_ptr<Font>> fonts;  // normalised name -> font
  std::unordered_map<std::string, const Font*> byName;  // any spelling asked for -> font
};

FontSystem& System() {
  static FontSystem* system = new FontSystem;  // glyphs stay valid through static destruction
  return *system;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = (char)std::tolower((unsigned char)c);
  return out;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace((unsigned char)s.front())) s.remove_prefix(1);
  while (!s.empty() && std::isspace((unsigned char)s.back())) s.remove_suffix(1);
  return s;
}

struct FontName {
  LONG points = 0;
  std::string face;
  bool bold = false;
  bool italic = false;
};

// "points.Face[.Style...]". Styles that change nothing we draw (Normal, Regular, Underscore ...)
// are accepted and dropped.
bool ParseName(std::string_view spec, FontName& name) {
  spec = Trim(spec);
  size_t dot = spec.find('.');
  if (dot == 0 || dot == std::string_view::npos || dot > 3) return false;
  LONG points = 0;
  for (size_t i = 0; i < dot; ++i) {
    if (!std::isdigit((unsigned char)spec[i])) return false;
    points = points * 10 + (spec[i] - '0');
  }
  if (points < 1 || points > 144) return false;
  std::string_view rest = spec.substr(dot + 1);
  size_t styleDot = rest.find('.');
  std::string_view face = Trim(rest.substr(0, styleDot));
  if (face.empty()) return false;
  name.points = points;
  name.face = std::string(face);
  while (styleDot != std::string_view::npos) {
    rest = rest.substr(styleDot + 1);
    styleDot = rest.find('.');
    std::string style = Lower(Trim(rest.substr(0, styleDot)));
    if (style.find("bold") != std::string::npos) name.bold = true;
    if (style.find("italic") != std::string::npos || style.find("oblique") != std::string::npos)
      name.italic = true;
  }
  return true;
}

enum class FaceKind { Proportional, Serif, Fixed, Cell };

// The faces of the original desktop and what stands in for them here. "System VIO" is the
// character-cell font of text windows and lists; everything else keeps its face's own metrics.
FaceKind KindOf(const std::string& face, std::string& family) {
  std::string f = Lower(face);
  if (f == "system vio") {
    family = "DejaVu Sans Mono";
    return FaceKind::Cell;
  }
  if (f == "courier" || f == "system monospaced" || f == "courier new" || f == "monospace") {
    family = "DejaVu Sans Mono";
    return FaceKind::Fixed;
  }
  if (f == "tms rmn" || f == "times new roman" || f == "times" || f == "times new roman mt 30" ||
      f == "serif") {
    family = "DejaVu Serif";
    return FaceKind::Serif;
  }
  if (f == "helv" || f == "helvetica" || f == "warpsans" || f == "system proportional" ||
      f == "sans" || f == "arial" || f == "workplace sans") {
    family = "DejaVu Sans";
    return FaceKind::Proportional;
  }
  family = face;  // an installed family asked for by its own name
  return FaceKind::Proportional;
}

void CloseFontconfig() {
  FontSystem& fs = System();
  std::lock_guard<std::mutex> lock(fs.mutex);
  if (fs.fontconfigReady) FcFini();
  fs.fontconfigReady = false;
  fs.fontconfigClosed = true;
}

void StartFontconfig(FontSystem& fs) {
  if (fs.fontconfigReady || fs.fontconfigClosed) return;
  fs.fontconfigReady = FcInit() == FcTrue;
  // fontconfig keeps a little memory that only FcFini returns; without it every leak checker
  // run of a program that drew text would report it.
  if (fs.fontconfigReady) std::atexit(CloseFontconfig);
}

// The file of a family and style, asked of fontconfig once and remembered. `slanted` says
// whether the file itself is italic or oblique, so that a missing italic can be slanted here.
std::string FindFile(FontSystem& fs, const std::string& family, bool bold, bool italic,
                     bool& slanted) {
  std::string key = family + "|" + (bold ? "b" : "") + "|" + (italic ? "i" : "");
  auto it = fs.files.find(key);
  if (it != fs.files.end()) {
    slanted = fs.slanted[key];
    return it->second;
  }
  std::string path;
  slanted = false;
  StartFontconfig(fs);
  if (fs.fontconfigReady) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, (const FcChar8*)family.c_str());
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcChar8* file = nullptr;
    if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
      path = (const char*)file;
    int slant = FC_SLANT_ROMAN;
    if (match && FcPatternGetInteger(match, FC_SLANT, 0, &slant) == FcResultMatch)
      slanted = slant != FC_SLANT_ROMAN;
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
  }
  fs.files[key] = path;
  fs.slanted[key] = slanted;
  return path;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Faces and glyphs.

Face::~Face() {
  ReleaseShaper(*this);
  if (ft) FT_Done_Face(ft);
}

namespace {

// Faces that stand in for characters a face lacks, found through fontconfig for each
// character and opened once per file and size. They have a FreeType library and a lock of
// their own, so that looking for one while a face is locked never waits on the font lookup.
struct Fallbacks {
  std::mutex mutex;
  FT_Library library = nullptr;
  bool libraryTried = false;
  std::unordered_map<char32_t, std::string> files;     // character -> file ("" none)
  std::map<std::string, std::unique_ptr<Face>> faces;  // "path|pixels|width" -> face
};

Fallbacks& TheFallbacks() {
  static Fallbacks* fallbacks = new Fallbacks;  // glyphs stay valid through static destruction
  return *fallbacks;
}

// The file of an installed face that has the character, or "".
std::string FallbackFile(char32_t c) {
  if (!System().fontconfigReady) return "";
  std::string path;
  FcPattern* pattern = FcPatternCreate();
  FcCharSet* set = FcCharSetCreate();
  FcCharSetAddChar(set, (FcChar32)c);
  FcPatternAddCharSet(pattern, FC_CHARSET, set);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcCharSet* has = nullptr;
  FcChar8* file = nullptr;
  // The best match may still lack the character: only a face that has it will do.
  if (match && FcPatternGetCharSet(match, FC_CHARSET, 0, &has) == FcResultMatch && has &&
      FcCharSetHasChar(has, (FcChar32)c) &&
      FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
    path = (const char*)file;
  if (match) FcPatternDestroy(match);
  FcCharSetDestroy(set);
  FcPatternDestroy(pattern);
  return path;
}

// A face at `like`'s size that has the character, or nullptr.
Face* FallbackFace(const Face& like, char32_t c) {
  Fallbacks& fb = TheFallbacks();
  std::lock_guard<std::mutex> lock(fb.mutex);
  auto known = fb.files.find(c);
  std::string path = known != fb.files.end() ? known->second : FallbackFile(c);
  if (known == fb.files.end()) fb.files.emplace(c, path);
  if (path.empty()) return nullptr;
  std::string key =
      path + "|" + std::to_string(like.pixels) + "|" + std::to_string(like.widthPercent);
  auto it = fb.faces.find(key);
  if (it != fb.faces.end()) return it->second->ft ? it->second.get() : nullptr;
  auto face = std::make_unique<Face>();
  face->fallback = true;
  face->pixels = like.pixels;
  face->widthPercent = like.widthPercent;
  if (!fb.libraryTried) {
    fb.libraryTried = true;
    if (FT_Init_FreeType(&fb.library) != 0) fb.library = nullptr;
  }
  if (fb.library && FT_New_Face(fb.library, path.c_str(), 0, &face->ft) == 0) {
    FT_F26Dot6 height = (FT_F26Dot6)like.pixels * 64,
               width = (height * like.widthPercent + 50) / 100;
    if (FT_IS_SCALABLE(face->ft))
      FT_Set_Char_Size(face->ft, width, height, 72, 72);
    else if (face->ft->num_fixed_sizes > 0)
      FT_Select_Size(face->ft, 0);
  } else {
    face->ft = nullptr;
  }
  Face* raw = face.get();
  fb.faces.emplace(key, std::move(face));
  return raw->ft ? raw : nullptr;
}

bool IsBlank(char32_t c) { return c == ' ' || c == 0xA0 || (c >= 0x2000 && c <= 0x200F); }

}  // namespace

Face* FallbackFor(const Face& like, char32_t c) { return FallbackFace(like, c); }

const Glyph& Face::Render(char32_t c, Glyph& glyph) {
  glyph.loaded = true;
  if (!ft) return glyph;
  // Control characters have no pictures; a tab or a stray line end shows as a blank, not as
  // the face's box for a missing glyph.
  if (c < 0x20 || c == 0x7F) c = ' ';
  FT_Face src = ft;
  FT_UInt index = FT_Get_Char_Index(ft, c);
  std::unique_lock<std::mutex> other;
  // A character this face lacks is drawn from a face that has it; one that no face has shows
  // as the replacement character, never as an empty cell.
  if (index == 0 && !IsBlank(c) && !fallback) {
    Face* stand = FallbackFace(*this, c);
    if (!stand) {
      c = 0xFFFD;
      index = FT_Get_Char_Index(ft, c);
      if (index == 0) stand = FallbackFace(*this, c);
    }
    if (stand) {
      other = std::unique_lock<std::mutex>(stand->mutex);
      src = stand->ft;
      index = FT_Get_Char_Index(src, c);
    }
  }
  int cells = CharCells(c);
  if (FT_Load_Glyph(
          src, index,
          (monochrome ? (FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) : FT_LOAD_TARGET_LIGHT) |
              (FT_IS_SCALABLE(src) ? 0 : FT_LOAD_COLOR)) != 0)
    return glyph;
  if (oblique) FT_GlyphSlot_Oblique(src->glyph);
  if (FT_Render_Glyph(src->glyph, monochrome ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_LIGHT) != 0)
    return glyph;
  const FT_Bitmap& bitmap = src->glyph->bitmap;
  if (bitmap.pixel_mode != FT_PIXEL_MODE_MONO && bitmap.pixel_mode != FT_PIXEL_MODE_GRAY)
    return glyph;
  bool mono = bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
  glyph.advance = (int16_t)((src->glyph->advance.x + 32) >> 6);
  glyph.left = (int16_t)src->glyph->bitmap_left;
  glyph.top = (int16_t)src->glyph->bitmap_top;
  int width = (int)bitmap.width;
  std::vector<int> sourceRows((size_t)bitmap.rows);  // the bitmap's rows that make the glyph
  std::iota(sourceRows.begin(), sourceRows.end(), 0);
  // A cell font keeps every glyph inside its cell, so box-drawing characters and accents that
  // the face draws taller never spill into the neighbouring line. A letter whose accent stands
  // above the cell is fitted to it first, as bitmap fonts draw accented capitals: a row goes
  // from the longest straight stretch of the letter (where a row repeats the one below it),
  // else from the blank rows under the accent, and only what still stands above is cut.
  if (cellHeight > 0) {
    const size_t rowBytes = mono ? (size_t)(width + 7) / 8 : (size_t)width;
    auto line = [&](int row) { return bitmap.buffer + (ptrdiff_t)row * bitmap.pitch; };
    auto blank = [&](int row) {
      return std::all_of(line(row), line(row) + rowBytes, [](unsigned char b) { return b == 0; });
    };
    auto same = [&](int a, int b) { return std::memcmp(line(a), line(b), rowBytes) == 0; };
    int above = glyph.top - cellAscender;  // rows above the cell
    while (above > 0) {
      // Only rows above the baseline go, so that the letter keeps standing on it.
      size_t overBaseline = std::min(sourceRows.size(), (size_t)std::max(0, (int)glyph.top));
      size_t start = 0, length = 1;
      for (size_t r = 0; r < overBaseline;) {
        size_t end = r + 1;
        while (end < overBaseline && same(sourceRows[r], sourceRows[end])) ++end;
        if (end - r > length && !blank(sourceRows[r])) {
          start = r;
          length = end - r;
        }
        r = end;
      }
      size_t drop = start + length / 2;
      if (length < 2) {
        drop = 1;
        while (drop < overBaseline && !blank(sourceRows[drop])) ++drop;
        if (drop >= overBaseline) break;
      }
      sourceRows.erase(sourceRows.begin() + (ptrdiff_t)drop);
      glyph.top = (int16_t)(glyph.top - 1);
      --above;
    }
    if (above > 0) {
      sourceRows.erase(
          sourceRows.begin(),
          sourceRows.begin() + std::min<ptrdiff_t>(above, (ptrdiff_t)sourceRows.size()));
      glyph.top = (int16_t)cellAscender;
    }
    int bottom = glyph.top - (int)sourceRows.size();  // lowest row relative to baseline
    int below = -cellDescender - bottom;
    if (below > 0)
      sourceRows.resize(sourceRows.size() - std::min<size_t>(below, sourceRows.size()));
  }
  // ... and inside its columns: one cell, two for a wide character, and the cell before the
  // pen for a combining mark, which sits on the character before it.
  int firstColumn = 0;
  if (cellWidth > 0) {
    int lo = 0, hi = (int)cellWidth * std::max(cells, 1);
    int shift = (int)cellShift;
    if (cells == 2) shift = std::max(0, (hi - glyph.advance) / 2);
    if (cells == 0) {
      lo = -(int)cellWidth;
      hi = 0;
      if (glyph.left + shift + width / 2 >= 0) glyph.left = (int16_t)(glyph.left - cellWidth);
    }
    glyph.left = (int16_t)(glyph.left + shift - cellShift);
    int left = glyph.left + (int)cellShift;
    if (left < lo) {
      firstColumn = lo - left;
      glyph.left = (int16_t)(glyph.left + firstColumn);
    }
    int right = glyph.left + (int)cellShift + (width - firstColumn);
    if (right > hi) width -= right - hi;
    if (width < firstColumn) width = firstColumn;
  }
  glyph.width = (uint16_t)std::max(width - firstColumn, 0);
  glyph.rows = (uint16_t)sourceRows.size();
  glyph.coverage.assign((size_t)glyph.width * glyph.rows, 0);
  glyph.solid = mono;
  for (int r = 0; r < glyph.rows; ++r) {
    const unsigned char* line = bitmap.buffer + (ptrdiff_t)sourceRows[r] * bitmap.pitch;
    uint8_t* dst = glyph.coverage.data() + (size_t)r * glyph.width;
    for (int x = firstColumn; x < width; ++x)
      dst[x - firstColumn] = mono ? ((line[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0) : gamma[line[x]];
  }
  return glyph;
}

namespace {

void StartFreeType(FontSystem& fs) {
  if (fs.libraryTried) return;
  fs.libraryTried = true;
  if (FT_Init_FreeType(&fs.library) != 0) fs.library = nullptr;
}

struct FaceStyle {
  bool monochrome = false;
  LONG cell = 0;           // cell fonts: a number for the cell size, else 0
  bool oblique = false;    // slant upright outlines
  int widthPercent = 100;  // narrow the outlines horizontally
};

Face* LoadFace(FontSystem& fs, const std::string& path, LONG pixels, const FaceStyle& style) {
  bool monochrome = style.monochrome;
  std::string key = path + "|" + std::to_string(pixels) + (monochrome ? "|m" : "|g") + "|c" +
                    std::to_string(style.cell) + (style.oblique ? "|o" : "") + "|" +
                    std::to_string(style.widthPercent);
  auto it = fs.faces.find(key);
  if (it != fs.faces.end()) return it->second.get();
  auto face = std::make_unique<Face>();
  face->monochrome = monochrome;
  face->oblique = style.oblique;
  face->pixels = pixels;
  face->widthPercent = style.widthPercent;
  // Grey coverage is lifted a little so that thin stems keep their weight after blending in
  // sRGB, which is what a gamma-correct blend would show.
  for (int i = 0; i < 256; ++i) {
    double v = i / 255.0;
    face->gamma[i] = (uint8_t)std::min(255.0, 255.0 * std::pow(v, 1.0 / 1.45) + 0.5);
  }
  StartFreeType(fs);
  if (fs.library && !path.empty() && FT_New_Face(fs.library, path.c_str(), 0, &face->ft) == 0) {
    // At 72 dots per inch a point is a pixel; the width may be narrower than the height.
    FT_F26Dot6 height = (FT_F26Dot6)pixels * 64, width = (height * style.widthPercent + 50) / 100;
    FT_Set_Char_Size(face->ft, width, height, 72, 72);
  } else {
    face->ft = nullptr;
  }
  Face* raw = face.get();
  fs.faces.emplace(key, std::move(face));
  return raw;
}

struct Extent {
  LONG ascender = 0, descender = 0, maxAdvance = 0, average = 0;
};

// The extent of the printable ASCII characters as rendered: the face's own ascender and
// descender leave room for accents the lists never show, which would make every line taller.
Extent MeasureAscii(Face& face) {
  std::lock_guard<std::mutex> lock(face.mutex);
  Extent e;
  LONG total = 0;
  for (char32_t c = 0x21; c < 0x7F; ++c) {
    const Glyph& g = face.Get(c);
    // Brackets and bars reach past the letters in most faces; they may touch the next line.
    bool letter = std::isalnum((int)c);
    if (g.rows > 0 && letter) {
      e.ascender = std::max<LONG>(e.ascender, g.top);
      e.descender = std::max<LONG>(e.descender, g.rows - g.top);
    }
    e.maxAdvance = std::max<LONG>(e.maxAdvance, g.advance);
    total += g.advance;
  }
  e.average = (total + 47) / 94;
  return e;
}

// The largest em size at which the letters of a face fit a cell. Only the tallest, deepest and
// widest letters are tried, on one scratch face, so that finding the size costs little.
LONG CellEmSize(FontSystem& fs, const std::string& path, LONG cellWidth, LONG cellHeight) {
  FT_Face probe = nullptr;
  if (!fs.library || path.empty() || FT_New_Face(fs.library, path.c_str(), 0, &probe) != 0)
    return cellHeight;
  LONG pixels = cellHeight + 2;
  for (; pixels > 4; --pixels) {
    if (FT_Set_Pixel_Sizes(probe, 0, (FT_UInt)pixels) != 0) continue;
    LONG ascender = 0, descender = 0, advance = 0;
    for (const char* c = "bdfhklAMW0gjpqy"; *c; ++c) {
      if (FT_Load_Char(probe, (FT_ULong)*c,
                       FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) != 0)
        continue;
      FT_GlyphSlot g = probe->glyph;
      ascender = std::max<LONG>(ascender, g->bitmap_top);
      descender = std::max<LONG>(descender, (LONG)g->bitmap.rows - g->bitmap_top);
      advance = std::max<LONG>(advance, (LONG)((g->advance.x + 32) >> 6));
    }
    if (ascender + descender <= cellHeight && advance <= cellWidth) break;
  }
  FT_Done_Face(probe);
  return pixels;
}

std::unique_ptr<Font> MakeFont(FontSystem& fs, const FontName& name) {
  auto font = std::make_unique<Font>();
  std::string family;
  FaceKind kind = KindOf(name.face, family);
  font->family = name.face;
  font->points = name.points;
  font->bold = name.bold;
  font->italic = name.italic;
  font->name = std::to_string(name.points) + "." + name.face + (name.bold ? ".Bold" : "") +
               (name.italic ? ".Italic" : "");
  bool slanted = false;
  std::string path = FindFile(fs, family, name.bold, name.italic, slanted);
  // DejaVu Sans and Serif are wider than the Helv and Tms Rmn that dialogs were laid out for:
  // at full width labels overrun their fields. Narrowed a little they fit, as the condensed
  // cuts would, which not every system has installed.
  bool narrow = kind == FaceKind::Proportional || kind == FaceKind::Serif;
  if (family != "DejaVu Sans" && family != "DejaVu Serif") narrow = false;
  if (kind == FaceKind::Cell) {
    // Whole cells: 8 x 12 pixels at 10 points, in proportion at other sizes. The em size is the
    // largest whose letters fit the cell; each glyph is centred in its cell, and the advance is
    // the cell width whatever the face says.
    LONG cellWidth = std::max<LONG>(1, (name.points * 4 + 2) / 5);
    LONG cellHeight = std::max<LONG>(2, (name.points * 6 + 2) / 5);
    StartFreeType(fs);
    LONG pixels = CellEmSize(fs, path, cellWidth, cellHeight);
    FaceStyle style;
    style.monochrome = true;
    style.cell = cellWidth * 1000 + cellHeight;  // a face of its own for each cell size
    style.oblique = name.italic && !slanted;
    Face* chosen = LoadFace(fs, path, pixels, style);
    Extent extent = MeasureAscii(*chosen);
    LONG spare = std::max<LONG>(0, cellHeight - extent.ascender - extent.descender);
    // A spare row goes below the baseline first: the underscore and the mnemonic underline
    // live there.
    font->descender = std::min(cellHeight, extent.descender + (spare + 1) / 2);
    font->ascender = cellHeight - font->descender;
    font->pixelSize = chosen->ft ? (LONG)chosen->ft->size->metrics.y_ppem : cellHeight;
    font->cellWidth = cellWidth;
    font->fixedPitch = true;
    font->averageWidth = font->maxWidth = cellWidth;
    {
      std::lock_guard<std::mutex> lock(chosen->mutex);
      font->xHeight = chosen->Get('x').top;
      chosen->cellWidth = cellWidth;
      chosen->cellShift = std::max<LONG>(0, (cellWidth - extent.maxAdvance) / 2);
      chosen->cellHeight = cellHeight;
      chosen->cellAscender = font->ascender;
      chosen->cellDescender = font->descender;
      chosen->FlushCache();  // re-render inside the cell
    }
    font->face = chosen;
  } else {
    // Small text is drawn monochrome and fully hinted, like the bitmap fonts of the original
    // desktop; larger text in grey.
    LONG pixels = std::max<LONG>(1, (name.points * kDpi + 36) / 72);
    FaceStyle style;
    style.monochrome = pixels <= 16;
    style.oblique = name.italic && !slanted;
    style.widthPercent = narrow ? kNarrowPercent : 100;
    Face* face = LoadFace(fs, path, pixels, style);
    Extent extent = MeasureAscii(*face);
    font->pixelSize = pixels;
    font->ascender = extent.ascender;
    font->descender = extent.descender;
    font->averageWidth = extent.average;
    {
      std::lock_guard<std::mutex> lock(face->mutex);
      font->xHeight = face->Get('x').top;
    }
    font->maxWidth = extent.maxAdvance;
    font->fixedPitch = kind == FaceKind::Fixed || (face->ft && FT_IS_FIXED_WIDTH(face->ft));
    if (font->fixedPitch) font->cellWidth = extent.maxAdvance;
    font->face = face;
  }
  if (font->ascender + font->descender == 0) {  // no face at all: keep the geometry sane
    font->ascender = std::max<LONG>(1, name.points);
    font->descender = std::max<LONG>(1, name.points / 4);
    font->averageWidth = font->maxWidth = std::max<LONG>(1, name.points * 4 / 5);
  }
  font->lineHeight = font->ascender + font->descender;
  return font;
}

const Font* FindParsed(FontSystem& fs, const FontName& name) {
  std::string key = std::to_string(name.points) + "." + Lower(name.face) + (name.bold ? ".b" : "") +
                    (name.italic ? ".i" : "");
  auto it = fs.fonts.find(key);
  if (it != fs.fonts.end()) return it->second.get();
  auto font = MakeFont(fs, name);
  const Font* raw = font.get();
  fs.fonts.emplace(key, std::move(font));
  return raw;
}

}  // namespace

const Font* FindFontExact(std::string_view spec) {
  FontSystem& fs = System();
  std::lock_guard<std::mutex> lock(fs.mutex);
  std::string asked(spec);
  auto known = fs.byName.find(asked);
  if (known != fs.byName.end()) return known->second;
  FontName name;
  if (!ParseName(spec, name)) return nullptr;
  const Font* font = FindParsed(fs, name);
  fs.byName.emplace(asked, font);
  return font;
}

const Font* DefaultFont() {
  static const Font* font = FindFontExact("8.Helv");
  return font;
}

void WarmUpFonts() {
  static std::once_flag once;
  std::call_once(once, [] {
    // fontconfig and FreeType read the environment while they start, and a read of it beside
    // a change of it on another thread can crash; so they start here, on the thread that
    // starts the window system, and the warm-up thread only finds and loads faces.
    {
      FontSystem& fs = System();
      std::lock_guard<std::mutex> lock(fs.mutex);
      StartFontconfig(fs);
      StartFreeType(fs);
    }
    std::thread([] {
      for (const char* name : {"8.Helv", "10.System VIO", "8.Helv.Bold", "10.Helv"})
        FindFontExact(name);
    }).detach();
  });
}

const Font* FindFont(std::string_view spec) {
  const Font* font = FindFontExact(spec);
  return font ? font : DefaultFont();
}

// ---------------------------------------------------------------------------------------------
// UTF-8.

char32_t Utf8Next(std::string_view s, size_t& pos) {
  unsigned char c = (unsigned char)s[pos];
  if (c < 0x80) {
    ++pos;
    return c;
  }
  int length = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
  if (length == 0 || pos + (size_t)length > s.size()) {
    ++pos;
    return 0xFFFD;
  }
  char32_t value = c & (0x7F >> length);
  for (int i = 1; i < length; ++i) {
    unsigned char next = (unsigned char)s[pos + (size_t)i];
    if ((next & 0xC0) != 0x80) {
      ++pos;
      return 0xFFFD;
    }
    value = (value << 6) | (next & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not characters.
  if ((length == 3 && value < 0x800) || (length == 4 && (value < 0x10000 || value > 0x10FFFF)) ||
      (value >= 0xD800 && value <= 0xDFFF)) {
    ++pos;
    return 0xFFFD;
  }
  pos += (size_t)length;
  return value;
}

size_t Utf8Length(std::string_view s) {
  size_t count = 0;
  for (size_t pos = 0; pos < s.size(); ++count) Utf8Next(s, pos);
  return count;
}

LONG TextWidth(const Font* font, std::string_view utf8) {
  if (!font) return 0;
  if (font->cellWidth > 0) return (LONG)TextCells(utf8) * font->cellWidth;
  Face* face = font->face;
  if (!face || !face->ft) return (LONG)Utf8Length(utf8) * font->averageWidth;
  std::lock_guard<std::mutex> lock(face->mutex);
  if (NeedsBidi(utf8)) return LayOutBidi(*face, utf8, nullptr);  // joined letters are narrower
  LONG width = 0;
  for (size_t pos = 0; pos < utf8.size();) width += face->Get(Utf8Next(utf8, pos)).advance;
  return width;
}

size_t FitText(const Font* font, std::string_view utf8, LONG width) {
  if (!font) return 0;
  Face* face = font->face && font->face->ft ? font->face : nullptr;
  std::unique_lock<std::mutex> lock;
  if (face) lock = std::unique_lock<std::mutex>(face->mutex);
  LONG used = 0;
  size_t pos = 0;
  while (pos < utf8.size()) {
    size_t next = pos;
    char32_t c = Utf8Next(utf8, next);
    LONG advance = font->cellWidth > 0 ? font->cellWidth * CharCells(c)
                   : face              ? face->Get(c).advance
                                       : font->averageWidth;
    if (used + advance > width) break;
    used += advance;
    pos = next;
  }
  return pos;
}

}  // namespace korvane::pm::gfx
