// Dialog units and template geometry: the program's dialogs draw sunken and raised boxes at
// fixed pixel places for the normal and the large layout, and the controls their templates
// place in dialog units must come out inside those boxes in both.
#include <gtest/gtest.h>

#include "support/pm_fixture.h"

namespace {

using namespace korvane::pm;

struct UnitCase {
  LONG units, normalX, normalY, largeX, largeY;
};

class DialogUnitsTest : public ::testing::TestWithParam<UnitCase> {
 protected:
  void TearDown() override { SetLargeDialogUnits(false); }
};

// Each conversion rounds down, negative values towards minus infinity.
TEST_P(DialogUnitsTest, ConvertsBothLayouts) {
  const UnitCase& c = GetParam();
  SetLargeDialogUnits(false);
  EXPECT_EQ(DialogUnitsToPixelsX(c.units), c.normalX);
  EXPECT_EQ(DialogUnitsToPixelsY(c.units), c.normalY);
  SetLargeDialogUnits(true);
  EXPECT_TRUE(LargeDialogUnits());
  EXPECT_EQ(DialogUnitsToPixelsX(c.units), c.largeX);
  EXPECT_EQ(DialogUnitsToPixelsY(c.units), c.largeY);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DialogUnitsTest,
    ::testing::Values(UnitCase{0, 0, 0, 0, 0}, UnitCase{1, 1, 2, 2, 2}, UnitCase{2, 3, 4, 4, 5},
                      UnitCase{3, 4, 6, 6, 7}, UnitCase{57, 85, 114, 114, 142},
                      UnitCase{85, 127, 170, 170, 212}, UnitCase{250, 375, 500, 500, 625},
                      UnitCase{-1, -2, -2, -2, -3}, UnitCase{-3, -5, -6, -6, -8}));

struct Box {
  LONG x, y, cx, cy;
};

// A control of a template (dialog units) and the box its dialog draws around it in each layout
// (pixels; cx 0 where the dialog draws no box in that layout).
struct PlacedControl {
  const char* what;
  SHORT x, y, cx, cy;
  Box normal;
  Box large;
};

// The value fields of the About box, the colour and font groups of the Fonts page, the text of
// the Buttons page and the corner buttons of its two blocks.
const PlacedControl kPlaced[] = {
    {"about 1005 version", 74, 68, 70, 8, {10, 85, 354, 70}, {13, 106, 471, 88}},
    {"about 1006 author", 74, 60, 165, 8, {10, 85, 354, 70}, {13, 106, 471, 88}},
    {"about 1007 date", 74, 52, 70, 8, {10, 85, 354, 70}, {13, 106, 471, 88}},
    {"about 1008 time", 74, 44, 70, 8, {10, 85, 354, 70}, {13, 106, 471, 88}},
    {"fonts 805 label", 13, 74, 75, 8, {16, 109, 120, 58}, {22, 136, 168, 73}},
    {"fonts 806 spin", 14, 58, 70, 12, {16, 109, 120, 58}, {22, 136, 168, 73}},
    {"fonts 807 label", 13, 36, 75, 8, {16, 33, 120, 58}, {22, 41, 168, 73}},
    {"fonts 808 spin", 13, 20, 70, 12, {16, 33, 120, 58}, {22, 41, 168, 73}},
    {"fonts 809 text", 154, 94, 130, 48, {227, 179, 206, 115}, {300, 224, 288, 144}},
    {"fonts 803 preview", 110, 24, 154, 41, {165, 46, 234, 85}, {0, 0, 0, 0}},
    {"buttons 708 text", 17, 57, 264, 24, {20, 110, 412, 55}, {28, 138, 557, 69}},
    {"buttons 750 top left", 11, 142, 47, 12, {4, 1, 446, 310}, {6, 1, 624, 388}},
    {"buttons 773 top right", 241, 106, 47, 12, {4, 1, 446, 310}, {6, 1, 624, 388}},
    {"buttons 797 bottom right", 241, 5, 47, 12, {4, 1, 446, 310}, {6, 1, 624, 388}},
};

// Inside means on or within the box's lines.
::testing::AssertionResult Inside(const char* what, bool large, LONG x, LONG y, LONG cx, LONG cy,
                                  const Box& box) {
  if (x >= box.x && y >= box.y && x + cx <= box.x + box.cx && y + cy <= box.y + box.cy) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << what << (large ? " (large)" : " (normal)") << " at (" << x << ", " << y << ") " << cx
         << " x " << cy << " leaves the box (" << box.x << ", " << box.y << ") " << box.cx << " x "
         << box.cy;
}

TEST(TemplateGeometry, ControlsLandInsideTheBoxesOfBothLayouts) {
  for (bool large : {false, true}) {
    SetLargeDialogUnits(large);
    for (const PlacedControl& c : kPlaced) {
      const Box& box = large ? c.large : c.normal;
      if (box.cx == 0) continue;
      EXPECT_TRUE(Inside(c.what, large, DialogUnitsToPixelsX(c.x), DialogUnitsToPixelsY(c.y),
                         DialogUnitsToPixelsX(c.cx), DialogUnitsToPixelsY(c.cy), box));
    }
  }
  SetLargeDialogUnits(false);
}

// A template's height is the part below the title bar: the About box (85 units high) draws its
// box up to y = 155 (194 large) and its raised frame one line under the title bar, at
// cy - 19 (cy - 23 large); the box must stay under that frame.
TEST(TemplateGeometry, BoxesStayBelowTheTitleBar) {
  struct Case {
    bool large;
    LONG boxTop;
    LONG allowance;
  } cases[] = {{false, 85 + 70, 19}, {true, 106 + 88, 23}};
  for (const Case& c : cases) {
    SetLargeDialogUnits(c.large);
    LONG frameHeight = DialogUnitsToPixelsY(85) + FrameTitleBarHeight();
    EXPECT_LT(c.boxTop, frameHeight - c.allowance) << (c.large ? "large" : "normal");
    EXPECT_EQ(FrameTitleBarHeight(), c.allowance - 1);
  }
  // The settings notebook (18 + 195 units up) ends below the title bar in both layouts.
  for (bool large : {false, true}) {
    SetLargeDialogUnits(large);
    LONG notebookTop = DialogUnitsToPixelsY(18) + DialogUnitsToPixelsY(195);
    EXPECT_LE(notebookTop, DialogUnitsToPixelsY(217)) << (large ? "large" : "normal");
  }
  SetLargeDialogUnits(false);
}

}  // namespace
