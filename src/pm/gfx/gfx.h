// The window system's graphics: pixel surfaces, clip regions, presentation spaces, fonts and
// PNG files. This header is for the other parts of pm/ (core creates the spaces that
// WinBeginPaint and WinGetPS hand out; controls measure and draw text); the program itself
// draws through the Gpi* and Win* calls of pm/pmgpi.h.
//
// Coordinates are the window system's: pixels, origin at the lower left, y upwards. A rectangle
// includes its lower-left and excludes its upper-right edge, as RECTL does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "pm/pmdef.h"
#include "pm/pmgpi.h"

namespace korvane::pm::gfx {

// A colour as the surfaces store it: 0x00RRGGBB.
typedef uint32_t Rgb;

// A block of 32-bit pixels. The rows are stored top-down (row 0 is the top line, y = height - 1),
// which is the order displays and PNG files want; every accessor speaks in y-up coordinates.
struct Surface {
  LONG width = 0;
  LONG height = 0;
  std::vector<Rgb> pixels;  // width * height, top row first

  Surface() = default;
  Surface(LONG width, LONG height, Rgb fill = 0);

  // Changes the size. What was at a y-up coordinate stays there (the lower-left is the anchor);
  // new pixels get the fill colour. Negative sizes count as 0.
  void Resize(LONG width, LONG height, Rgb fill = 0);

  bool Contains(LONG x, LONG y) const { return x >= 0 && y >= 0 && x < width && y < height; }
  // The line at y-up row y: pixel x of it is Row(y)[x]. y must lie on the surface.
  Rgb* Row(LONG y) { return pixels.data() + (size_t)(height - 1 - y) * (size_t)width; }
  const Rgb* Row(LONG y) const { return pixels.data() + (size_t)(height - 1 - y) * (size_t)width; }
  // Reading off the surface answers 0; writing off it does nothing.
  Rgb Pixel(LONG x, LONG y) const { return Contains(x, y) ? Row(y)[x] : 0; }
  void SetPixel(LONG x, LONG y, Rgb colour) {
    if (Contains(x, y)) Row(y)[x] = colour;
  }

  void Fill(Rgb colour);
  void Fill(const RECTL& rect, Rgb colour);  // clipped to the surface
  // Copies the pixels of `source` (on this surface) so that its lower-left lands on `target`;
  // source and target may overlap. Both are clipped to the surface.
  void CopyRect(const RECTL& source, POINTL target);
  // Copies a rectangle of another surface to (x, y) of this one, clipped to both.
  void Blit(const Surface& from, const RECTL& source, POINTL target);
};

// A set of pixels held as non-overlapping rectangles. Empty rectangles never appear in it.
class Region {
 public:
  Region() = default;
  explicit Region(const RECTL& rect) { Union(rect); }

  bool IsEmpty() const { return rects_.empty(); }
  const std::vector<RECTL>& Rects() const { return rects_; }
  RECTL BoundingBox() const;  // (0,0,0,0) when empty
  bool Contains(LONG x, LONG y) const;
  bool Contains(POINTL point) const { return Contains(point.x, point.y); }
  bool Covers(const RECTL& rect) const;    // every pixel of rect is in the region
  bool SameAs(const Region& other) const;  // the same pixels, however they are cut up
  long long Area() const;

  void Clear() { rects_.clear(); }
  void Union(const RECTL& rect);
  void Union(const Region& other);
  void Intersect(const RECTL& rect);
  void Intersect(const Region& other);
  void Subtract(const RECTL& rect);
  void Subtract(const Region& other);
  void Offset(LONG dx, LONG dy);

 private:
  void Coalesce();
  std::vector<RECTL> rects_;
};

bool RectIsEmpty(const RECTL& rect);
RECTL IntersectRects(const RECTL& a, const RECTL& b);  // empty results come back as (0,0,0,0)

// ---------------------------------------------------------------------------------------------
// Colours.

// The RGB of a CLR_* index (also SYSCLR_WINDOW and SYSCLR_DIALOGBACKGROUND), or, in RGB mode,
// of a 0xRRGGBB value (negative indices keep their meaning in RGB mode). Answers CLR_ERROR for a
// value that is no colour; CLR_DEFAULT is one of those, because only a space knows its defaults.
LONG ResolveColour(LONG clrIndexOrRgb, bool rgbMode);

// ---------------------------------------------------------------------------------------------
// Presentation spaces. A space draws into part of a surface: a window whose lower-left corner
// sits at (x, y) of the surface, clipped to a region given in surface coordinates. Its calls take
// window coordinates. Spaces belong to the thread that uses them.

struct PresSpaceInit {
  Surface* surface = nullptr;
  LONG x = 0;  // the window's lower-left on the surface (y-up)
  LONG y = 0;
  LONG cx = 0;  // the window's size
  LONG cy = 0;
  Region clip;                // in surface coordinates; drawing never leaves it (nor the surface)
  HWND hwnd = NULLHANDLE;     // answered by WinWindowFromPS
  std::string font;           // "points.Face[.Style]" from PP_FONTNAMESIZE; empty = "8.Helv"
  Rgb foreground = 0x000000;  // what CLR_DEFAULT means as the colour
  Rgb background = 0xFFFFFF;  // what CLR_DEFAULT means as the back colour
};

// Answers NULLHANDLE when there is no surface. The handle goes stale at DestroyPresSpace; every
// call on a stale or made-up handle fails quietly.
HPS CreatePresSpace(const PresSpaceInit& init);
void DestroyPresSpace(HPS hps);
bool IsPresSpace(HPS hps);
// Narrows or widens where a live space may draw (surface coordinates).
bool SetPresSpaceClip(HPS hps, const Region& clip);
// Every space that draws into `surface` goes stale; core calls this before it frees or replaces
// a surface, so that a space somebody forgot to release cannot write into freed memory.
void DestroyPresSpacesOf(const Surface* surface);

// ---------------------------------------------------------------------------------------------
// Fonts. A font is named "points.Face[.Style]": "10.System VIO", "8.Helv", "10.Helv.Normal",
// "8.Helv.Bold", "9.WarpSans". Faces map to installed ones through fontconfig; sizes are at 96
// pixels per inch, except that "System VIO" is a grid of whole cells, 8 x 12 pixels at 10 points.

struct Font {
  std::string name;    // the name it was found by, normalised ("10.System VIO")
  std::string family;  // the face as asked for ("System VIO")
  LONG points = 0;
  LONG pixelSize = 0;   // the em size the glyphs are rendered at
  LONG ascender = 0;    // pixels above the baseline
  LONG descender = 0;   // pixels below it (positive)
  LONG lineHeight = 0;  // ascender + descender: the height of a line of text
  LONG xHeight = 0;     // the height of a lower-case x
  LONG averageWidth = 0;
  LONG maxWidth = 0;   // the widest advance
  LONG cellWidth = 0;  // fixed-pitch faces: the advance of every character; else 0
  bool fixedPitch = false;
  bool bold = false;
  bool italic = false;
  struct Face* face = nullptr;  // private to the font code
};

// Never answers nullptr: a face that is not known falls back to the proportional sans-serif,
// and a malformed name to "8.Helv"; with no font file at all, text has metrics but no glyphs.
// Fonts live as long as the process.
const Font* FindFont(std::string_view spec);
const Font* DefaultFont();  // "8.Helv"
// Loads the fonts the first frame needs ("8.Helv", "8.Helv.Bold", "10.Helv", "10.System VIO")
// on a thread of its own, once, so that finding the font files and rendering their first glyphs
// overlaps with creating the windows. FindFont waits for what is still loading.
void WarmUpFonts();

// Pixels of advance of a UTF-8 text (invalid bytes count as one character each).
LONG TextWidth(const Font* font, std::string_view utf8);
// How many bytes of the text's start fit into `width` pixels, ending on a character boundary.
size_t FitText(const Font* font, std::string_view utf8, LONG width);

// Cells a character takes in a fixed-pitch line: 2 for East Asian wide and full-width
// characters, 0 for combining marks and other zero-width characters, else 1.
int CharCells(char32_t c);
// Cells of a UTF-8 text.
size_t TextCells(std::string_view utf8);
// See pm/pmtext.h.
size_t SkipCells(std::string_view utf8, size_t cells, size_t* skipped);
size_t CutWhole(std::string_view utf8, size_t bytes);

// Characters in a UTF-8 text; a byte that does not start a valid sequence counts as one.
size_t Utf8Length(std::string_view utf8);
// Decodes the character at `pos` and moves `pos` past it; invalid bytes give U+FFFD.
char32_t Utf8Next(std::string_view utf8, size_t& pos);

// The font a live space draws with (its window's, or what GpiSetFontNameSize chose); nullptr
// for a handle that is no space.
const Font* FontOf(HPS hps);

// Draws text with its baseline starting at (x, baseline) in the space's window coordinates and
// clip, in an RGB colour, without touching the pixels between the glyphs. Answers the advance.
LONG DrawText(HPS hps, const Font* font, LONG x, LONG baseline, std::string_view utf8, Rgb colour);

// ---------------------------------------------------------------------------------------------
// PNG files.

bool WritePng(const Surface& surface, const std::string& path);
// The same into an open file, which stays open; false when a write failed.
bool WritePng(const Surface& surface, FILE* file);
// Reads an 8-bit RGB or RGBA PNG (alpha dropped) into the surface; false and the surface
// untouched when the file is not one.
bool ReadPng(const std::string& path, Surface& surface);

}  // namespace korvane::pm::gfx
