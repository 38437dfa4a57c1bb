// Static controls: text placed by the DT_ bits of the style, line ends and word breaks, new
// texts shown at once, group boxes, rectangles and frames, and that they take no input.
#include "support/pm_fixture.h"

namespace korvane::testing {
namespace {

class StaticTest : public ControlTest {
 protected:
  // The columns and rows of a static that carry ink (anything darker than its background).
  struct Ink {
    LONG left = 1 << 30, right = -1, bottom = 1 << 30, top = -1;
    int pixels = 0;
  };
  Ink InkOf(HWND h) {
    gfx::Surface s = Shot(h);
    Ink ink;
    for (LONG y = 0; y < s.height; ++y)
      for (LONG x = 0; x < s.width; ++x)
        if (((s.Pixel(x, y) >> 16) & 0xFF) < 0x80) {
          ink.left = std::min(ink.left, x);
          ink.right = std::max(ink.right, x);
          ink.bottom = std::min(ink.bottom, y);
          ink.top = std::max(ink.top, y);
          ++ink.pixels;
        }
    return ink;
  }
};

// The information line of the main window is "text, centred horizontally and vertically".
TEST_F(StaticTest, AlignmentFromTheStyle) {
  Watchdog dog(20);
  struct Case {
    ULONG flags;
    const char* where;
  } cases[] = {
      {DT_LEFT | DT_TOP, "left top"},
      {DT_CENTER | DT_VCENTER, "centre"},
      {DT_RIGHT | DT_BOTTOM, "right bottom"},
  };
  for (const Case& c : cases) {
    HWND h = Make(WC_STATIC, "Info", SS_TEXT | c.flags, 10, 10, 200, 60, 209);
    Ink ink = InkOf(h);
    ASSERT_GE(ink.right, 0) << c.where;
    LONG middleX = (ink.left + ink.right) / 2, middleY = (ink.bottom + ink.top) / 2;
    if (c.flags & DT_CENTER)
      EXPECT_NEAR(middleX, 100, 3) << c.where;
    else if (c.flags & DT_RIGHT)
      EXPECT_GT(ink.left, 150) << c.where;
    else
      EXPECT_LT(ink.right, 50) << c.where;
    if (c.flags & DT_VCENTER)
      EXPECT_NEAR(middleY, 30, 4) << c.where;
    else if (c.flags & DT_BOTTOM)
      EXPECT_LT(ink.top, 20) << c.where;
    else
      EXPECT_GT(ink.bottom, 40) << c.where;
    WinDestroyWindow(h);
  }
}

TEST_F(StaticTest, LineEndsAndWordBreaksMakeLines) {
  Watchdog dog(20);
  LONG line = gfx::DefaultFont()->lineHeight;
  HWND lines = Make(WC_STATIC, "Version:\nCopyright:\nRelease date:",
                    SS_TEXT | DT_LEFT | DT_TOP | DT_WORDBREAK, 10, 10, 200, 80, 1003);
  Ink a = InkOf(lines);
  EXPECT_GT(a.top - a.bottom, 2 * line - 2);  // three lines tall
  HWND wrapped = Make(WC_STATIC, "one two three four five six seven eight", SS_TEXT | DT_WORDBREAK,
                      10, 100, 60, 100, 204);
  Ink b = InkOf(wrapped);
  EXPECT_LT(b.right, 60);
  EXPECT_GT(b.top - b.bottom, 2 * line);
}

TEST_F(StaticTest, NewTextShowsAtOnce) {
  Watchdog dog(20);
  HWND h = Make(WC_STATIC, "", SS_TEXT | DT_CENTER | DT_VCENTER, 10, 10, 200, 20, 209);
  EXPECT_EQ(InkOf(h).pixels, 0);
  WinSetWindowText(h, "3 files, 12 345 bytes");
  EXPECT_GT(InkOf(h).pixels, 0);
  EXPECT_EQ(Text(h), "3 files, 12 345 bytes");
  LONG blue = CLR_BLUE;
  WinSetPresParam(h, PP_FOREGROUNDCOLORINDEX, sizeof blue, &blue);
  gfx::Surface s = Shot(h);
  bool someBlue = false;
  for (LONG x = 0; x < s.width; ++x)
    for (LONG y = 0; y < s.height; ++y) someBlue |= s.Pixel(x, y) == 0x0000FF;
  EXPECT_TRUE(someBlue);
}

TEST_F(StaticTest, RectanglesFramesAndGroupBoxes) {
  Watchdog dog(20);
  LONG red = CLR_RED;
  struct Case {
    ULONG kind;
    LONG centre, edge;
  } cases[] = {
      {SS_FGNDRECT, 0xFF0000, 0xFF0000},      {SS_HALFTONERECT, 0x808080, 0x808080},
      {SS_BKGNDRECT, 0xCCCCCC, 0xCCCCCC},     {SS_FGNDFRAME, 0xCCCCCC, 0xFF0000},
      {SS_HALFTONEFRAME, 0xCCCCCC, 0x808080},
  };
  for (const Case& c : cases) {
    HWND h = Make(WC_STATIC, "", c.kind, 10, 10, 40, 30, 1);
    WinSetPresParam(h, PP_FOREGROUNDCOLORINDEX, sizeof red, &red);
    gfx::Surface s = Shot(h);
    EXPECT_EQ((LONG)s.Pixel(20, 15), c.centre) << "kind " << c.kind;
    EXPECT_EQ((LONG)s.Pixel(0, 15), c.edge) << "kind " << c.kind;
    WinDestroyWindow(h);
  }
  // A group box draws an etched frame and leaves its inside to what is below it.
  HWND group = Make(WC_STATIC, "Group", SS_GROUPBOX, 10, 10, 120, 80, 2);
  gfx::Surface s = Shot(group);
  EXPECT_EQ((LONG)s.Pixel(0, 30), 0x808080);
  EXPECT_EQ((LONG)s.Pixel(1, 30), 0xFFFFFF);
  EXPECT_EQ((LONG)s.Pixel(60, 30), 0xCCCCCC);  // the owner's pale grey shows through
}

TEST_F(StaticTest, ClicksGoThroughToWhatIsBelow) {
  Watchdog dog(20);
  HWND button = Make(WC_BUTTON, "Go", BS_PUSHBUTTON, 20, 20, 60, 20, 7);
  HWND group = Make(WC_STATIC, "Group", SS_GROUPBOX, 10, 10, 120, 80, 2);  // above the button
  Click(group, 30, 20);                                                    // over the button
  EXPECT_TRUE(Sequence({Command(7)}));
  EXPECT_EQ(LONGFROMMR(WinSendMsg(group, WM_QUERYDLGCODE, MPVOID, MPVOID)), (ULONG)DLGC_STATIC);
  (void)button;
}

TEST_F(StaticTest, MnemonicOfAText) {
  Watchdog dog(20);
  HWND h = Make(WC_STATIC, "~File:", SS_TEXT | DT_MNEMONIC, 10, 10, 100, 20, 5);
  EXPECT_TRUE(LONGFROMMR(WinSendMsg(h, WM_MATCHMNEMONIC, MPFROMSHORT('f'), MPVOID)));
  EXPECT_FALSE(LONGFROMMR(WinSendMsg(h, WM_MATCHMNEMONIC, MPFROMSHORT('i'), MPVOID)));
}

}  // namespace
}  // namespace korvane::testing
