// Lines, boxes, single pixels, fills, mixes and block transfers, checked pixel by pixel.
#include <gtest/gtest.h>

#include <cstdint>

#include "canvas.h"

using gfxtest::Canvas;
using gfxtest::Rgb;
using gfxtest::Show;

namespace {

// Draws into memory surfaces through Gpi and Win calls and compares the pixels with what is
// expected. Lines, boxes and overlapping block transfers run over tables of cases, the rest as
// single tests. Canvas ties a surface to a space and destroys the space at scope end; tests that
// need a special clip fill in a PresSpaceInit and end the space themselves. Drawing calls take
// window coordinates, while At, InkBox and Surface::Pixel take surface coordinates, and y grows
// upwards in both.
constexpr Rgb kWhite = 0xFFFFFF;
constexpr Rgb kRed = 0xFF0000;

struct LineCase {
  const char* name;
  POINTL from, to;
  const char* picture;  // 6 x 4 surface, top row first
};

// Both end points belong to the line, whichever way it is drawn.
const LineCase kLines[] = {
    {"horizontal", {1, 1}, {4, 1}, "......\n......\n.####.\n......\n"},
    {"horizontal backwards", {4, 1}, {1, 1}, "......\n......\n.####.\n......\n"},
    {"vertical", {2, 0}, {2, 3}, "..#...\n..#...\n..#...\n..#...\n"},
    {"single point", {3, 2}, {3, 2}, "......\n...#..\n......\n......\n"},
    {"diagonal", {0, 0}, {3, 3}, "...#..\n..#...\n.#....\n#.....\n"},
    {"diagonal backwards", {3, 3}, {0, 0}, "...#..\n..#...\n.#....\n#.....\n"},
    {"shallow", {0, 0}, {5, 2}, "......\n....##\n..##..\n##....\n"},
    {"steep", {1, 3}, {2, 0}, ".#....\n.#....\n..#...\n..#...\n"},
    {"leaving the window", {-3, 1}, {10, 1}, "......\n......\n######\n......\n"},
    {"crossing the window from far away",
     {-1000000000, 0},
     {1000000000, 3},
     "......\n######\n......\n......\n"},
    {"steep from far away", {4, -2000000000}, {1, 2000000000}, "..#...\n..#...\n..#...\n..#...\n"},
    {"extreme coordinates", {INT32_MIN, 3}, {INT32_MAX, 3}, "######\n......\n......\n......\n"},
    {"entering the window", {-4, -4}, {2, 2}, "......\n..#...\n.#....\n#.....\n"},
};

class Lines : public ::testing::TestWithParam<LineCase> {};

// The window covers the whole surface here, so both coordinate systems agree. In the shallow case
// y is 2x/5 rounded: x = 0 to 5 gives 0, 0.4, 0.8, 1.2, 1.6 and 2, hence rows 0, 0, 1, 1, 2, 2.
// The far-away cases must give the pixels of the unclipped line: (-1000000000, 0) to (1000000000,
// 3) passes x = 0 at y = 1.5, which is drawn in row 2.
TEST_P(Lines, DrawTheExpectedPixels) {
  const LineCase& c = GetParam();
  Canvas canvas(6, 4, kWhite);
  ASSERT_TRUE(GpiSetColor(canvas.hps, CLR_RED));
  POINTL from = c.from, to = c.to;
  ASSERT_TRUE(GpiMove(canvas.hps, &from));
  EXPECT_EQ(GpiLine(canvas.hps, &to), GPI_OK);
  EXPECT_EQ(canvas.Picture(kRed), c.picture) << c.name;
  // The current position becomes the end point as given, even where it lies outside the window, as
  // (10, 1) does.
  POINTL now{};
  GpiQueryCurrentPosition(canvas.hps, &now);
  EXPECT_EQ(now.x, to.x);
  EXPECT_EQ(now.y, to.y);
}

INSTANTIATE_TEST_SUITE_P(Gpi, Lines, ::testing::ValuesIn(kLines));

TEST(Raster, PolyLineDrawsConnectedSegments) {
  Canvas canvas(5, 4, kWhite);
  GpiSetColor(canvas.hps, CLR_RED);
  // Three points make three segments because the first one starts at the current position. Nothing
  // joins the last point back to the start, so the left side stays open.
  POINTL start{0, 0}, points[] = {{4, 0}, {4, 3}, {0, 3}};
  GpiMove(canvas.hps, &start);
  EXPECT_EQ(GpiPolyLine(canvas.hps, 3, points), GPI_OK);
  EXPECT_EQ(canvas.Picture(kRed), "#####\n....#\n....#\n#####\n");
}

TEST(Raster, PolyLineInvertingDrawsCornersOnce) {
  Canvas canvas(4, 3, 0x000000);
  // Inverting shows double drawing: a corner touched by both segments would turn white and then
  // black again. The shared point (3, 0) must therefore be drawn once.
  GpiSetMix(canvas.hps, FM_INVERT);
  POINTL start{0, 0}, points[] = {{3, 0}, {3, 2}};
  GpiMove(canvas.hps, &start);
  GpiPolyLine(canvas.hps, 2, points);
  EXPECT_EQ(canvas.Picture(kWhite), "...#\n...#\n####\n");
}

struct BoxCase {
  const char* name;
  LONG control;
  POINTL from, corner;
  const char* picture;  // 6 x 5
};

// The box runs from the current position to the corner, both included.
const BoxCase kBoxes[] = {
    {"outline", DRO_OUTLINE, {1, 0}, {4, 3}, "......\n.####.\n.#..#.\n.#..#.\n.####.\n"},
    {"outline from the upper corner",
     DRO_OUTLINE,
     {4, 3},
     {1, 0},
     "......\n.####.\n.#..#.\n.#..#.\n.####.\n"},
    {"fill", DRO_FILL, {1, 1}, {3, 2}, "......\n......\n.###..\n.###..\n......\n"},
    {"outline and fill",
     DRO_OUTLINEFILL,
     {0, 0},
     {1, 4},
     "##....\n##....\n##....\n##....\n##....\n"},
    {"one pixel", DRO_OUTLINE, {2, 2}, {2, 2}, "......\n......\n..#...\n......\n......\n"},
    {"one row", DRO_OUTLINE, {0, 1}, {5, 1}, "......\n......\n......\n######\n......\n"},
    {"clipped", DRO_FILL, {-2, -2}, {1, 1}, "......\n......\n......\n##....\n##....\n"},
};

class Boxes : public ::testing::TestWithParam<BoxCase> {};

TEST_P(Boxes, CoverTheExpectedPixels) {
  const BoxCase& c = GetParam();
  Canvas canvas(6, 5, kWhite);
  GpiSetColor(canvas.hps, CLR_RED);
  POINTL from = c.from, corner = c.corner;
  GpiMove(canvas.hps, &from);
  // Unlike a RECTL, the box includes its corner: (1, 1) to (3, 2) fills 3 x 2 pixels. The clipped
  // case from (-2, -2) to (1, 1) keeps the 2 x 2 pixels inside the window. The two zeros ask for
  // square corners.
  EXPECT_EQ(GpiBox(canvas.hps, c.control, &corner, 0, 0), GPI_OK);
  EXPECT_EQ(canvas.Picture(kRed), c.picture) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Gpi, Boxes, ::testing::ValuesIn(kBoxes));

TEST(Raster, WindowCoordinatesAreRelativeToTheWindowOnTheSurface) {
  // A window of 10 x 8 at (20, 30) on a larger surface: its (0, 0) is the surface's (20, 30),
  // and nothing lands outside it.
  Canvas canvas(10, 8, kWhite, 20, 30, 64, 48);
  GpiSetColor(canvas.hps, CLR_RED);
  POINTL p{0, 0};
  GpiSetPel(canvas.hps, &p);
  EXPECT_EQ(canvas.At(20, 30), kRed);
  // Far larger than the window, so the clip alone decides what is painted: columns 20 to 29 and
  // rows 30 to 37 of the surface.
  RECTL all{-100, -100, 100, 100};
  WinFillRect(canvas.hps, &all, CLR_BLUE);
  EXPECT_EQ(Show(canvas.InkBox(kWhite)), Show(RECTL{20, 30, 30, 38}));
  EXPECT_EQ(GpiQueryPel(canvas.hps, &p), CLR_BLUE);
  // Column 10 is the first one past the window. The surface goes on there, at column 30, but the
  // query still gives an error.
  POINTL outside{10, 0};
  EXPECT_EQ(GpiQueryPel(canvas.hps, &outside), CLR_ERROR);
}

TEST(Raster, ClipRegionWithAHole) {
  korvane::pm::gfx::Surface surface(8, 8, kWhite);
  korvane::pm::gfx::PresSpaceInit init;
  init.surface = &surface;
  init.cx = init.cy = 8;
  init.clip = korvane::pm::gfx::Region(RECTL{0, 0, 8, 8});
  init.clip.Subtract(RECTL{2, 2, 6, 6});  // a child window that is clipped out
  HPS hps = korvane::pm::gfx::CreatePresSpace(init);
  RECTL all{0, 0, 8, 8};
  WinFillRect(hps, &all, CLR_RED);
  for (LONG y = 0; y < 8; ++y)
    for (LONG x = 0; x < 8; ++x) {
      bool inHole = x >= 2 && x < 6 && y >= 2 && y < 6;
      EXPECT_EQ(surface.Pixel(x, y), inHole ? kWhite : kRed) << x << "," << y;
    }
  // Narrowing the clip of a live space.
  ASSERT_TRUE(korvane::pm::gfx::SetPresSpaceClip(hps, korvane::pm::gfx::Region(RECTL{0, 0, 1, 1})));
  // The new clip replaces the old one, so the same fill now reaches a single pixel and its
  // neighbour keeps the red of the first fill.
  WinFillRect(hps, &all, CLR_BLUE);
  EXPECT_EQ(surface.Pixel(0, 0), 0x0000FFu);
  EXPECT_EQ(surface.Pixel(1, 0), kRed);
  korvane::pm::gfx::DestroyPresSpace(hps);
}

// A window of 40 x 30 at (10, 5) on its surface whose clip is two bands far apart, as a paint
// of two changed rows gets it: a rectangle is inside, partly inside or outside that region,
// not its bounding box. Rectangles are in window coordinates, right and top edges outside.
TEST(Raster, RectVisibleAnswersAgainstTheClipRegionNotItsBox) {
  korvane::pm::gfx::Surface surface(60, 40, kWhite);
  korvane::pm::gfx::PresSpaceInit init;
  init.surface = &surface;
  init.x = 10;
  init.y = 5;
  init.cx = 40;
  init.cy = 30;
  // The clip is in surface coordinates and the cases below are in window coordinates: surface row
  // 27 less the origin's 5 is window row 22, and column 12 less 10 is column 2.
  init.clip = korvane::pm::gfx::Region(RECTL{12, 27, 48, 31});  // window rows 22 to 25
  init.clip.Union(RECTL{12, 7, 48, 11});                        // window rows 2 to 5
  HPS hps = korvane::pm::gfx::CreatePresSpace(init);
  struct Case {
    const char* name;
    RECTL rect;
    LONG answer;
  } cases[] = {
      {"the upper band", {2, 22, 38, 26}, RVIS_VISIBLE},
      {"inside the lower band", {5, 3, 20, 5}, RVIS_VISIBLE},
      {"between the bands", {2, 6, 38, 22}, RVIS_INVISIBLE},
      {"touching a band's top edge", {2, 26, 38, 28}, RVIS_INVISIBLE},
      {"one pixel into a band", {2, 25, 38, 28}, RVIS_PARTIAL},
      {"across both bands", {2, 2, 38, 26}, RVIS_PARTIAL},
      {"wider than a band", {0, 22, 40, 26}, RVIS_PARTIAL},
      {"outside the window", {40, 22, 60, 26}, RVIS_INVISIBLE},
      {"empty", {10, 24, 10, 25}, RVIS_INVISIBLE},
      {"upside down", {38, 26, 2, 22}, RVIS_INVISIBLE},
  };
  // A rectangle from row 25 to 28 shares just row 25 with the upper band, since that band ends
  // before 26. The one across both bands covers them completely, yet the gap between them makes it
  // partial.
  for (const Case& c : cases) EXPECT_EQ(GpiRectVisible(hps, &c.rect), c.answer) << c.name;
  // The answer follows the clip of a live space.
  ASSERT_TRUE(
      korvane::pm::gfx::SetPresSpaceClip(hps, korvane::pm::gfx::Region(RECTL{0, 0, 60, 40})));
  // The clip now reaches surface column 59, so column 40 of the window, surface column 50, is cut
  // off by the window's width and not by the region.
  const RECTL window{0, 0, 40, 30}, beyond{0, 0, 41, 30};
  EXPECT_EQ(GpiRectVisible(hps, &window), RVIS_VISIBLE);
  EXPECT_EQ(GpiRectVisible(hps, &beyond), RVIS_PARTIAL) << "the window itself clips";
  EXPECT_EQ(GpiRectVisible(hps, nullptr), RVIS_ERROR);
  korvane::pm::gfx::DestroyPresSpace(hps);
}

TEST(Raster, MixesInvertAndXor) {
  Canvas canvas(4, 1, 0x123456);
  // XOR with white flips every bit of the pixel, so 0x123456 becomes 0xEDCBA9.
  GpiSetMix(canvas.hps, FM_XOR);
  GpiSetColor(canvas.hps, CLR_WHITE);
  POINTL a{0, 0}, b{1, 0};
  GpiMove(canvas.hps, &a);
  GpiLine(canvas.hps, &b);
  EXPECT_EQ(canvas.At(0, 0), 0x123456u ^ 0xFFFFFFu);
  // Inverting the same pixel flips the bits back, which restores the starting colour.
  GpiSetMix(canvas.hps, FM_INVERT);
  GpiSetPel(canvas.hps, &a);
  EXPECT_EQ(canvas.At(0, 0), 0x123456u);
  EXPECT_FALSE(GpiSetMix(canvas.hps, 99));
}

// A surface whose every row holds its own value, so moved rows can be recognised.
void Stripe(Canvas& canvas) {
  // With x below 256, y * 256 + x differs for each pixel, so a sideways shift shows as well as a
  // moved row. Pixel (3, 2) holds 515.
  for (LONG y = 0; y < canvas.surface.height; ++y)
    for (LONG x = 0; x < canvas.surface.width; ++x)
      canvas.surface.SetPixel(x, y, (Rgb)(y * 256 + x));
}

struct BlitCase {
  const char* name;
  LONG dx, dy;  // where the block moves
};

// Scrolling a list moves its rows up or down by a row; sideways moves cover the other direction
// of overlap within a line.
const BlitCase kBlits[] = {
    {"up", 0, 12}, {"down", 0, -12}, {"right", 3, 0}, {"left", -3, 0}, {"diagonal", 2, -5}};

class BitBltOverlap : public ::testing::TestWithParam<BlitCase> {};

TEST_P(BitBltOverlap, CopiesTheSourceAsItWasBefore) {
  const BlitCase& c = GetParam();
  Canvas canvas(40, 60);
  Stripe(canvas);
  // A copy taken before the transfer, because source and target share one surface and the source
  // rows are partly overwritten.
  korvane::pm::gfx::Surface before = canvas.surface;
  RECTL source{5, 10, 30, 50};
  // Target lower left, target upper right, source lower left; the source takes its size from the
  // target. Moving by 12 puts the target at rows 22 to 61, or at -2 to 37 when going down, so two
  // rows fall off the surface as well.
  POINTL points[3] = {{source.xLeft + c.dx, source.yBottom + c.dy},
                      {source.xRight + c.dx, source.yTop + c.dy},
                      {source.xLeft, source.yBottom}};
  EXPECT_EQ(GpiBitBlt(canvas.hps, canvas.hps, 3, points, ROP_SRCCOPY, BBO_IGNORE), GPI_OK);
  for (LONG y = 0; y < 60; ++y)
    for (LONG x = 0; x < 40; ++x) {
      bool inTarget = x >= points[0].x && x < points[1].x && y >= points[0].y && y < points[1].y;
      // Going up by 12, row 34 must show the former row 22, although row 22 is itself a target row
      // that receives row 10. A plain copy from the bottom up would carry row 10 on to row 34.
      Rgb want = inTarget ? before.Pixel(x - c.dx, y - c.dy) : before.Pixel(x, y);
      ASSERT_EQ(canvas.At(x, y), want) << c.name << " at " << x << "," << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Gpi, BitBltOverlap, ::testing::ValuesIn(kBlits));

TEST(Raster, BitBltThroughASplitClipReadsTheWholeSourceFirst) {
  // Two clip pieces, one above the other: copying upwards into the lower piece first must not
  // feed already-moved rows to the upper one.
  korvane::pm::gfx::Surface surface(4, 12);
  for (LONG y = 0; y < 12; ++y)
    for (LONG x = 0; x < 4; ++x) surface.SetPixel(x, y, (Rgb)y);
  korvane::pm::gfx::PresSpaceInit init;
  init.surface = &surface;
  init.cx = 4;
  init.cy = 12;
  // The lower piece is four columns wide and the upper one two, so the clip cannot be treated as
  // one rectangle.
  init.clip = korvane::pm::gfx::Region(RECTL{0, 0, 4, 6});
  init.clip.Union(RECTL{0, 6, 2, 12});
  HPS hps = korvane::pm::gfx::CreatePresSpace(init);
  POINTL points[3] = {{0, 2}, {4, 12}, {0, 0}};
  GpiBitBlt(hps, hps, 3, points, ROP_SRCCOPY, BBO_IGNORE);
  for (LONG y = 0; y < 12; ++y)
    for (LONG x = 0; x < 4; ++x) {
      // True for the pixels that are drawn: in the target, from row 2 up, and inside one of the
      // clip pieces. Pixel (1, 7) must get 5, the old value of row 5, which the lower piece has
      // replaced with 3. Pixel (3, 7) is outside the clip and keeps 7.
      bool clipped = y >= 2 && (y < 6 || x < 2);
      EXPECT_EQ(surface.Pixel(x, y), clipped ? (Rgb)(y - 2) : (Rgb)y) << x << "," << y;
    }
  korvane::pm::gfx::DestroyPresSpace(hps);
}

TEST(Raster, BitBltStaysInsideTheTargetClip) {
  // A 10 x 10 window at (5, 5) of a red surface, itself white.
  Canvas canvas(10, 10, kRed, 5, 5, 30, 30);
  RECTL inside{0, 0, 10, 10};
  WinFillRect(canvas.hps, &inside, CLR_WHITE);
  // Target larger than the window, source 2 pixels up and right: the window's pixels move down
  // and left, and what came from beyond its right and top edges is the surface's red.
  POINTL points[3] = {{-5, -5}, {15, 15}, {-3, -3}};
  GpiBitBlt(canvas.hps, canvas.hps, 3, points, ROP_SRCCOPY, 0);
  for (LONG y = 0; y < 30; ++y)
    for (LONG x = 0; x < 30; ++x) {
      bool inWindow = x >= 5 && x < 15 && y >= 5 && y < 15;
      // The source lies two pixels up and right, so surface columns 13 and 14 of the window read
      // columns 15 and 16, beyond its edge. Reading there is allowed as long as the surface has
      // those pixels; only writing is held to the clip.
      bool fromInside = x + 2 < 15 && y + 2 < 15;
      Rgb want = inWindow && fromInside ? kWhite : kRed;
      ASSERT_EQ(canvas.At(x, y), want) << x << "," << y;
    }
}

TEST(Raster, BitBltRasterOperationsOnTheTarget) {
  struct {
    LONG rop;
    Rgb want;
  } cases[] = {{ROP_DSTINVERT, 0x123456u ^ 0xFFFFFFu}, {ROP_ZERO, 0x000000}, {ROP_ONE, 0xFFFFFF}};
  for (auto& c : cases) {
    Canvas canvas(4, 4, 0x123456);
    POINTL points[2] = {{1, 1}, {3, 3}};
    // These operations use no source, so a null source handle and the two target points are
    // enough.
    EXPECT_EQ(GpiBitBlt(canvas.hps, NULLHANDLE, 2, points, c.rop, 0), GPI_OK);
    EXPECT_EQ(canvas.At(1, 1), c.want) << c.rop;
    EXPECT_EQ(canvas.At(2, 2), c.want) << c.rop;
    EXPECT_EQ(canvas.At(3, 3), 0x123456u) << "the upper right is exclusive";
    EXPECT_EQ(canvas.At(0, 0), 0x123456u);
  }
  Canvas canvas(4, 4);
  POINTL points[3] = {{0, 0}, {2, 2}, {1, 1}};
  // An unknown raster operation is refused even though the points and handles are usable.
  EXPECT_EQ(GpiBitBlt(canvas.hps, canvas.hps, 3, points, 0x1234, 0), GPI_ERROR);
  EXPECT_EQ(GpiBitBlt(canvas.hps, canvas.hps, 2, points, ROP_SRCCOPY, 0), GPI_ERROR)
      << "no source point";
}

TEST(Raster, StaleAndMadeUpHandlesFailQuietly) {
  // Declared outside the block so that the handle value outlives the Canvas, whose destructor ends
  // the space.
  HPS stale;
  {
    Canvas canvas(4, 4);
    stale = canvas.hps;
    EXPECT_TRUE(korvane::pm::gfx::IsPresSpace(stale));
  }
  EXPECT_FALSE(korvane::pm::gfx::IsPresSpace(stale));
  HPS madeUp = reinterpret_cast<HPS>(static_cast<uintptr_t>(0x1234567));
  for (HPS hps : {stale, madeUp, (HPS)NULLHANDLE}) {
    // The arguments are usable ones, so the handle is what makes the calls fail. The failure value
    // depends on the call: FALSE, GPI_ERROR, CLR_ERROR, RVIS_ERROR, or 0 for the text drawn.
    POINTL p{1, 1}, pts[3] = {{0, 0}, {1, 1}, {0, 0}};
    RECTL r{0, 0, 2, 2};
    FONTMETRICS fm;
    EXPECT_FALSE(GpiSetColor(hps, CLR_RED));
    EXPECT_EQ(GpiQueryColor(hps), CLR_ERROR);
    EXPECT_FALSE(GpiMove(hps, &p));
    EXPECT_EQ(GpiLine(hps, &p), GPI_ERROR);
    EXPECT_EQ(GpiBox(hps, DRO_FILL, &p, 0, 0), GPI_ERROR);
    EXPECT_EQ(GpiSetPel(hps, &p), GPI_ERROR);
    EXPECT_EQ(GpiQueryPel(hps, &p), CLR_ERROR);
    EXPECT_EQ(GpiBitBlt(hps, hps, 3, pts, ROP_SRCCOPY, 0), GPI_ERROR);
    EXPECT_FALSE(WinFillRect(hps, &r, CLR_RED));
    EXPECT_FALSE(WinDrawBorder(hps, &r, 1, 1, CLR_RED, CLR_BLUE, 0));
    EXPECT_EQ(WinDrawText(hps, -1, "x", &r, CLR_RED, CLR_BLUE, 0), 0);
    EXPECT_EQ(GpiCharStringAt(hps, &p, 1, "x"), GPI_ERROR);
    EXPECT_FALSE(GpiQueryFontMetrics(hps, sizeof fm, &fm));
    EXPECT_FALSE(GpiSetFontNameSize(hps, "10.Helv"));
    EXPECT_EQ(GpiRectVisible(hps, &r), RVIS_ERROR);
  }
}

TEST(Raster, NullArgumentsFailQuietly) {
  Canvas canvas(4, 4);
  EXPECT_FALSE(GpiMove(canvas.hps, nullptr));
  EXPECT_EQ(GpiLine(canvas.hps, nullptr), GPI_ERROR);
  EXPECT_EQ(GpiPolyLine(canvas.hps, 2, nullptr), GPI_ERROR);
  EXPECT_EQ(GpiBox(canvas.hps, 77, nullptr, 0, 0), GPI_ERROR);
  EXPECT_FALSE(WinFillRect(canvas.hps, nullptr, CLR_RED));
  EXPECT_EQ(GpiBitBlt(canvas.hps, canvas.hps, 3, nullptr, ROP_SRCCOPY, 0), GPI_ERROR);
  EXPECT_EQ(WinDrawText(canvas.hps, -1, nullptr, nullptr, 0, 0, 0), 0);
  // An init with nothing filled in gives a null handle.
  EXPECT_EQ(korvane::pm::gfx::CreatePresSpace(korvane::pm::gfx::PresSpaceInit{}), (HPS)NULLHANDLE);
}

TEST(Raster, DestroyingTheSurfacesSpacesMakesTheirHandlesStale) {
  korvane::pm::gfx::Surface surface(4, 4);
  korvane::pm::gfx::PresSpaceInit init;
  init.surface = &surface;
  init.cx = init.cy = 4;
  init.clip = korvane::pm::gfx::Region(RECTL{0, 0, 4, 4});
  // Two spaces may be live on one surface at the same time.
  HPS a = korvane::pm::gfx::CreatePresSpace(init), b = korvane::pm::gfx::CreatePresSpace(init);
  // Ends both spaces by way of their surface, so neither handle needs DestroyPresSpace afterwards.
  korvane::pm::gfx::DestroyPresSpacesOf(&surface);
  EXPECT_FALSE(korvane::pm::gfx::IsPresSpace(a));
  EXPECT_FALSE(korvane::pm::gfx::IsPresSpace(b));
}

TEST(Raster, ThreeDimensionalBorders) {
  // Raised: white top and left, dark grey bottom and right; the light edge owns the upper-left
  // corner. The inside is filled with bg.
  Canvas canvas(5, 4, 0x000000);
  RECTL r{0, 0, 5, 4};
  ASSERT_TRUE(WinDrawBorder(canvas.hps, &r, 1, 1, 0, CLR_PALEGRAY, DB_RAISED | DB_INTERIOR));
  // The rows are listed from the top while surface rows count from the bottom, hence 3 - row
  // below. The light edge owns just one corner: the upper right and lower left are dark.
  const char* rows[4] = {"WWWWD", "WPPPD", "WPPPD", "DDDDD"};
  for (int row = 0; row < 4; ++row)
    for (int x = 0; x < 5; ++x) {
      Rgb want = rows[row][x] == 'W' ? 0xFFFFFF : rows[row][x] == 'D' ? 0x808080 : 0xCCCCCC;
      EXPECT_EQ(canvas.At(x, 3 - row), want) << x << "," << 3 - row;
    }
  // Depressed swaps the two edge colours, so the upper left turns dark grey and the lower right
  // white.
  ASSERT_TRUE(WinDrawBorder(canvas.hps, &r, 1, 1, 0, CLR_PALEGRAY, DB_DEPRESSED));
  EXPECT_EQ(canvas.At(0, 3), 0x808080u);
  EXPECT_EQ(canvas.At(4, 0), 0xFFFFFFu);
}

TEST(Raster, PlainBorderOfGivenWidths) {
  Canvas canvas(6, 5, 0x000000);
  RECTL r{0, 0, 6, 5};
  // The first width, 2, is that of the left and right sides, and the second, 1, that of the top
  // and bottom. DB_INTERIOR fills what remains with the last colour.
  ASSERT_TRUE(WinDrawBorder(canvas.hps, &r, 2, 1, CLR_RED, CLR_BLUE, DB_INTERIOR));
  EXPECT_EQ(canvas.Picture(kRed), "######\n##..##\n##..##\n##..##\n######\n");
  EXPECT_EQ(canvas.At(2, 2), 0x0000FFu);
}

// The focus mark: every other pixel of the outline from the lower-left corner, the inside left
// alone, in the colour given; too narrow a rectangle gets none.
TEST(Raster, DottedFocusFrame) {
  Canvas canvas(7, 5, 0x000000);
  RECTL r{0, 0, 7, 5};
  ASSERT_TRUE(WinDrawDottedFrame(canvas.hps, &r, CLR_RED));
  EXPECT_EQ(canvas.Picture(kRed), "#.#.#.#\n.......\n#.....#\n.......\n#.#.#.#\n");
  // Drawing the frame leaves its colour set as the space's current colour, so a caller that goes
  // on drawing has to set its own again.
  EXPECT_EQ(GpiQueryColor(canvas.hps), CLR_RED);
  Canvas narrow(7, 5, 0x000000);
  // One column wide, from 2 up to but not including 3. The call still reports success, though it
  // draws nothing.
  RECTL line{2, 0, 3, 5};
  EXPECT_TRUE(WinDrawDottedFrame(narrow.hps, &line, CLR_RED));
  EXPECT_EQ(narrow.Picture(kRed), ".......\n.......\n.......\n.......\n.......\n");
  EXPECT_FALSE(WinDrawDottedFrame(canvas.hps, nullptr, CLR_RED));
}

}  // namespace

namespace {

TEST(Raster, ASurfaceThatShrinksUnderALiveSpaceIsNotOverrun) {
  Canvas canvas(40, 40, 0xFFFFFF);
  // The surface shrinks behind the space's back: its window and clip still describe 40 x 40
  // pixels, so drawing has to be held to the surface's present size too.
  canvas.surface.Resize(10, 5);
  RECTL all{0, 0, 40, 40};
  EXPECT_TRUE(WinFillRect(canvas.hps, &all, CLR_RED));
  EXPECT_EQ(canvas.At(9, 4), 0xFF0000u);
  // The line, the copy and the text below all run past the 10 x 5 pixels that are left.
  POINTL from{0, 0}, to{39, 39}, pts[3] = {{0, 0}, {40, 40}, {1, 1}};
  GpiMove(canvas.hps, &from);
  GpiLine(canvas.hps, &to);
  GpiBitBlt(canvas.hps, canvas.hps, 3, pts, ROP_SRCCOPY, 0);
  POINTL at{2, 2};
  GpiCharStringAt(canvas.hps, &at, 10, "WWWWWWWWWW");
  // 10 x 5 pixels: none of the drawing has changed the surface's size.
  EXPECT_EQ(canvas.surface.pixels.size(), 50u);
}

}  // namespace

namespace {

// Coordinates at the ends of the range are bad input, not a reason to overflow.
TEST(Raster, ExtremeCoordinatesAreHarmless) {
  Canvas canvas(8, 8, kWhite, 4, 4, 16, 16);
  // The width from INT32_MIN to INT32_MAX is 4294967295, too large for a signed 32-bit value, so
  // sizes cannot be worked out in that type.
  RECTL huge{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
  EXPECT_TRUE(WinFillRect(canvas.hps, &huge, CLR_RED));
  EXPECT_EQ(Show(canvas.InkBox(kWhite)), Show(RECTL{4, 4, 12, 12}));
  // Borders this thick meet in the middle, and twice the thickness would overflow 32 bits.
  EXPECT_TRUE(
      WinDrawBorder(canvas.hps, &huge, INT32_MAX, INT32_MAX, CLR_BLUE, CLR_BLUE, DB_INTERIOR));
  EXPECT_TRUE(WinDrawBorder(canvas.hps, &huge, 3, 3, 0, CLR_BLUE, DB_RAISED | DB_INTERIOR));
  RECTL text = huge;
  WinDrawText(canvas.hps, -1, "centred far away", &text, CLR_BLACK, CLR_WHITE,
              DT_CENTER | DT_VCENTER | DT_ERASERECT);
  // Set again so that the second call starts from the full range, whatever the first one left in
  // the rectangle.
  text = huge;
  WinDrawText(canvas.hps, -1, "right", &text, CLR_BLACK, CLR_WHITE,
              DT_RIGHT | DT_BOTTOM | DT_QUERYEXTENT);
  // These serve as box corners, as line points and as the three points of a block transfer.
  POINTL corners[] = {{INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MAX}, {INT32_MIN, INT32_MAX}};
  GpiMove(canvas.hps, &corners[0]);
  GpiSetColor(canvas.hps, CLR_GREEN);
  EXPECT_EQ(GpiBox(canvas.hps, DRO_FILL, &corners[1], 0, 0), GPI_OK);
  // (4, 4) and (11, 11) are the window's opposite corners on the surface, so the fill has reached
  // both ends.
  EXPECT_EQ(canvas.At(4, 4), 0x00FF00u);
  EXPECT_EQ(canvas.At(11, 11), 0x00FF00u);
  EXPECT_EQ(GpiBox(canvas.hps, DRO_OUTLINE, &corners[1], 0, 0), GPI_OK);
  EXPECT_EQ(GpiLine(canvas.hps, &corners[1]), GPI_OK);
  EXPECT_EQ(GpiPolyLine(canvas.hps, 3, corners), GPI_OK);
  // Setting a pixel outside the window succeeds without drawing, whereas asking for its colour is
  // an error.
  EXPECT_EQ(GpiSetPel(canvas.hps, &corners[2]), GPI_OK);
  EXPECT_EQ(GpiQueryPel(canvas.hps, &corners[2]), CLR_ERROR);
  // Read as block transfer points, the source starts 4294967295 rows above the target, so the
  // distance between them does not fit in 32 bits either.
  EXPECT_EQ(GpiBitBlt(canvas.hps, canvas.hps, 3, corners, ROP_SRCCOPY, 0), GPI_OK);
  EXPECT_EQ(GpiBitBlt(canvas.hps, canvas.hps, 2, corners, ROP_DSTINVERT, 0), GPI_OK);
  // Overpainting also fills the box behind the characters, so that box is worked out at the far
  // corner too.
  GpiSetBackMix(canvas.hps, BM_OVERPAINT);
  EXPECT_EQ(GpiCharStringAt(canvas.hps, &corners[1], 5, "edges"), GPI_OK);
  // Continues from the position the first string left, already at the end of the range; advancing
  // it further must stop at INT32_MAX and not wrap to a negative value.
  EXPECT_EQ(GpiCharString(canvas.hps, 5, "again"), GPI_OK);
  POINTL now;
  GpiQueryCurrentPosition(canvas.hps, &now);
  EXPECT_EQ(now.x, INT32_MAX) << "the position saturates";
  // The window takes up rows and columns 4 to 11. What the calls left inside it is not compared;
  // the frame of pixels around it must still be white.
  for (LONG y = 0; y < 16; ++y)
    for (LONG x = 0; x < 16; ++x)
      if (x < 4 || x >= 12 || y < 4 || y >= 12) {
        ASSERT_EQ(canvas.At(x, y), kWhite) << "outside the window at " << x << "," << y;
      }
}

}  // namespace
