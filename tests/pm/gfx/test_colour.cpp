// The colour palette, RGB mode and logical colour tables.
#include <gtest/gtest.h>

#include "canvas.h"
#include "pm/pmdlg.h"

using gfxtest::Canvas;
using gfxtest::Rgb;
using korvane::pm::gfx::ResolveColour;

namespace {

// Checks how a colour index becomes an RGB value, through ResolveColour directly and through
// presentation spaces whose pixels are read back from a memory surface. The palette table drives a
// parameterised test that resolves an index in both modes and then fills with it. The other tests
// cover refused values, the defaults a space is created with, RGB mode and loaded colour tables. A
// loaded table or mode stays with its space, so the order of steps within those tests matters.
struct PaletteCase {
  LONG index;
  LONG rgb;
};

const PaletteCase kPalette[] = {
    {CLR_WHITE, 0xFFFFFF},      {CLR_BLACK, 0x000000},
    {CLR_BACKGROUND, 0xFFFFFF}, {CLR_BLUE, 0x0000FF},
    {CLR_RED, 0xFF0000},        {CLR_PINK, 0xFF00FF},
    {CLR_GREEN, 0x00FF00},      {CLR_CYAN, 0x00FFFF},
    {CLR_YELLOW, 0xFFFF00},     {CLR_NEUTRAL, 0x000000},
    {CLR_DARKGRAY, 0x808080},   {CLR_DARKBLUE, 0x000080},
    {CLR_DARKRED, 0x800000},    {CLR_DARKPINK, 0x800080},
    {CLR_DARKGREEN, 0x008000},  {CLR_DARKCYAN, 0x008080},
    {CLR_BROWN, 0x808000},      {CLR_PALEGRAY, 0xCCCCCC},
    {SYSCLR_WINDOW, 0xFFFFFF},  {SYSCLR_DIALOGBACKGROUND, 0xCCCCCC},
};

class Palette : public ::testing::TestWithParam<PaletteCase> {};

TEST_P(Palette, IndexGivesItsRgbAndFillsWithIt) {
  const PaletteCase& c = GetParam();
  EXPECT_EQ(ResolveColour(c.index, false), c.rgb) << c.index;
  // A positive index is taken as an RGB value in RGB mode, so CLR_RED comes back as 2, while a
  // negative one such as CLR_WHITE still gives 0xFFFFFF.
  EXPECT_EQ(ResolveColour(c.index, true), c.index < 0 ? c.rgb : c.index)
      << "in RGB mode only negatives are indices";
  // The starting colour is not in the palette table, so a fill that did nothing cannot pass.
  Canvas canvas(2, 2, 0x123456);
  RECTL r{0, 0, 2, 2};
  ASSERT_TRUE(WinFillRect(canvas.hps, &r, c.index));
  EXPECT_EQ((LONG)canvas.At(1, 1), c.rgb);
}

INSTANTIATE_TEST_SUITE_P(Colours, Palette, ::testing::ValuesIn(kPalette));

TEST(Colours, ValuesThatAreNoColour) {
  // The cast gives the braced list the single element type it needs.
  for (LONG bad : {16, 100, -4, -19, -22, (int)CLR_ERROR})
    EXPECT_EQ(ResolveColour(bad, false), CLR_ERROR) << bad;
  EXPECT_EQ(ResolveColour(CLR_DEFAULT, false), CLR_ERROR);
  // One more than 0xFFFFFF, the largest 24-bit RGB value.
  EXPECT_EQ(ResolveColour(0x1000000, true), CLR_ERROR);
  Canvas canvas(2, 2);
  EXPECT_FALSE(GpiSetColor(canvas.hps, 77));
  EXPECT_EQ(GpiQueryColor(canvas.hps), CLR_DEFAULT) << "a refused colour leaves the old one";
  RECTL r{0, 0, 2, 2};
  EXPECT_FALSE(WinFillRect(canvas.hps, &r, 0x123456)) << "an RGB value outside RGB mode";
}

TEST(Colours, DefaultsComeFromTheWindow) {
  korvane::pm::gfx::Surface surface(4, 1, 0);
  korvane::pm::gfx::PresSpaceInit init;
  init.surface = &surface;
  init.cx = 4;
  init.cy = 1;
  init.clip = korvane::pm::gfx::Region(RECTL{0, 0, 4, 1});
  // Two different colours, so the pixels show which default a call used.
  init.foreground = 0x112233;
  init.background = 0x445566;
  HPS hps = korvane::pm::gfx::CreatePresSpace(init);
  EXPECT_EQ(GpiQueryColor(hps), CLR_DEFAULT);
  // The space keeps CLR_DEFAULT as its colour; the query turns it into the foreground given at
  // creation.
  EXPECT_EQ(GpiQueryRGBColor(hps, 0, CLR_DEFAULT), 0x112233);
  POINTL p{0, 0};
  GpiSetPel(hps, &p);
  EXPECT_EQ(surface.Pixel(0, 0), 0x112233u);
  RECTL r{1, 0, 2, 1};
  WinFillRect(hps, &r, CLR_DEFAULT);
  EXPECT_EQ(surface.Pixel(1, 0), 0x445566u) << "a fill's default is the background";
  korvane::pm::gfx::DestroyPresSpace(hps);
}

TEST(Colours, RgbModeTakesRgbValues) {
  Canvas canvas(2, 1, 0);
  ASSERT_TRUE(GpiCreateLogColorTable(canvas.hps, 0, LCOLF_RGB, 0, 0, nullptr));
  ASSERT_TRUE(GpiSetColor(canvas.hps, 0x00AB12));
  POINTL p{0, 0};
  GpiSetPel(canvas.hps, &p);
  EXPECT_EQ(canvas.At(0, 0), 0x00AB12u);
  // In RGB mode the pixel comes back as its RGB value, not as a palette index.
  EXPECT_EQ(GpiQueryPel(canvas.hps, &p), 0x00AB12);
  EXPECT_EQ(GpiQueryRGBColor(canvas.hps, 0, CLR_RED), 0x000002) << "2 is an RGB value in RGB mode";
  EXPECT_EQ(GpiQueryRGBColor(canvas.hps, 0, CLR_WHITE), 0xFFFFFF)
      << "negative indices keep their meaning";
}

TEST(Colours, LogicalColourTables) {
  Canvas canvas(2, 1, 0);
  LONG consecutive[] = {0x010203, 0x040506};
  // Two values starting at index 20 load entries 20 and 21.
  ASSERT_TRUE(GpiCreateLogColorTable(canvas.hps, 0, LCOLF_CONSECRGB, 20, 2, consecutive));
  EXPECT_EQ(GpiQueryRGBColor(canvas.hps, 0, 21), 0x040506);
  EXPECT_EQ(GpiQueryRGBColor(canvas.hps, 0, CLR_RED), 0xFF0000) << "the rest of the palette stays";
  LONG pairs[] = {CLR_RED, 0x0A0B0C};
  // The count is in LONGs, so 2 means one pair of index and RGB value.
  ASSERT_TRUE(GpiCreateLogColorTable(canvas.hps, 0, LCOLF_INDRGB, 0, 2, pairs));
  EXPECT_EQ(GpiQueryRGBColor(canvas.hps, 0, CLR_RED), 0x0A0B0C);
  ASSERT_TRUE(GpiSetColor(canvas.hps, CLR_RED));
  POINTL p{0, 0};
  GpiSetPel(canvas.hps, &p);
  EXPECT_EQ(canvas.At(0, 0), 0x0A0B0Cu);
  EXPECT_EQ(GpiQueryPel(canvas.hps, &p), CLR_RED) << "the nearest index of the space's own table";
  // The reset drops both loads: CLR_RED gets its palette value back and 21 stops being a colour.
  ASSERT_TRUE(GpiCreateLogColorTable(canvas.hps, LCOL_RESET, LCOLF_CONSECRGB, 0, 0, nullptr));
  EXPECT_EQ(GpiQueryRGBColor(canvas.hps, 0, CLR_RED), 0xFF0000);
  EXPECT_EQ(GpiQueryRGBColor(canvas.hps, 0, 21), CLR_ERROR);
  // Malformed tables are refused and change nothing.
  EXPECT_FALSE(GpiCreateLogColorTable(canvas.hps, 0, LCOLF_CONSECRGB, 0, 3, nullptr));
  // Ten entries from 250 would reach 259, and the array holds two, so the refusal must come before
  // the values are read.
  EXPECT_FALSE(GpiCreateLogColorTable(canvas.hps, 0, LCOLF_CONSECRGB, 250, 10, consecutive));
  // One LONG is half a pair.
  EXPECT_FALSE(GpiCreateLogColorTable(canvas.hps, 0, LCOLF_INDRGB, 0, 1, pairs));
  EXPECT_FALSE(GpiCreateLogColorTable(canvas.hps, 0, 99, 0, 0, nullptr));
}

}  // namespace
