// Scroll bars: range and position, the commands of arrows, page areas and the slider in the
// order the owner hears them, repetition while held, thumb sizes and the empty look.
#include "support/pm_fixture.h"

namespace korvane::testing {
namespace {

class ScrollBarTest : public ControlTest {
 protected:
  // A vertical bar 14 x 114: arrows of 14 at both ends, a shaft of 86 between them.
  HWND Vertical(ULONG style = SBS_VERT) {
    HWND h = Make(WC_SCROLLBAR, "", style, 10, 10, 14, 114, 222);
    WinSendMsg(h, SBM_SETSCROLLBAR, MPFROMSHORT(5), MPFROM2SHORT(0, 10));
    Heard_();
    return h;
  }
  LONG Pos(HWND h) { return (SHORT)SHORT1FROMMR(WinSendMsg(h, SBM_QUERYPOS, MPVOID, MPVOID)); }
  // The slider's span in the shaft: where the lit left column is white between the arrows.
  std::pair<LONG, LONG> SliderRows(HWND h) {
    gfx::Surface s = Shot(h);
    LONG low = -1, high = -1;
    for (LONG y = 14; y < s.height - 14; ++y)
      if (s.Pixel(0, y) == 0xFFFFFF) {
        if (low < 0) low = y;
        high = y;
      }
    return {low, high};
  }
};

TEST_F(ScrollBarTest, RangeAndPositionAreClamped) {
  Watchdog dog(20);
  HWND h = Vertical();
  MRESULT range = WinSendMsg(h, SBM_QUERYRANGE, MPVOID, MPVOID);
  EXPECT_EQ(SHORT1FROMMR(range), 0);
  EXPECT_EQ(SHORT2FROMMR(range), 10);
  EXPECT_EQ(Pos(h), 5);
  EXPECT_TRUE(LONGFROMMR(WinSendMsg(h, SBM_SETPOS, MPFROMSHORT(99), MPVOID)));
  EXPECT_EQ(Pos(h), 10);
  WinSendMsg(h, SBM_SETPOS, MPFROMSHORT(-4), MPVOID);
  EXPECT_EQ(Pos(h), 0);
  WinSendMsg(h, SBM_SETSCROLLBAR, MPFROMSHORT(3), MPFROM2SHORT(0, -5));  // nothing to scroll
  EXPECT_EQ(Pos(h), 0);
  EXPECT_EQ(LONGFROMMR(WinSendMsg(h, SBM_QUERYRANGE, MPVOID, MPVOID)), 0u);
}

TEST_F(ScrollBarTest, ArrowsAndPageAreasTellTheOwnerAndLeaveThePosition) {
  Watchdog dog(20);
  HWND h = Vertical();
  struct Case {
    LONG y;
    USHORT cmd;
  } cases[] = {
      {110, SB_LINEUP},
      {3, SB_LINEDOWN},
      {90, SB_PAGEUP},
      {20, SB_PAGEDOWN},
  };
  for (const Case& c : cases) {
    Click(h, 7, c.y);
    EXPECT_TRUE(
        Sequence({Scroll(WM_VSCROLL, 222, 5, c.cmd), Scroll(WM_VSCROLL, 222, 5, SB_ENDSCROLL)}))
        << "at y " << c.y;
    EXPECT_EQ(Pos(h), 5);
  }
}

TEST_F(ScrollBarTest, HorizontalBarSendsHScroll) {
  Watchdog dog(20);
  HWND h = Make(WC_SCROLLBAR, "", SBS_HORZ, 10, 10, 114, 14, 223);
  WinSendMsg(h, SBM_SETSCROLLBAR, MPFROMSHORT(0), MPFROM2SHORT(0, 3));
  Click(h, 110, 7);
  Click(h, 3, 7);
  EXPECT_TRUE(Sequence(
      {Scroll(WM_HSCROLL, 223, 0, SB_LINERIGHT), Scroll(WM_HSCROLL, 223, 0, SB_ENDSCROLL),
       Scroll(WM_HSCROLL, 223, 0, SB_LINELEFT), Scroll(WM_HSCROLL, 223, 0, SB_ENDSCROLL)}));
}

TEST_F(ScrollBarTest, DraggingTheSliderTracksThenPositions) {
  Watchdog dog(20);
  HWND h = Vertical();
  auto [low, high] = SliderRows(h);
  ASSERT_GE(low, 0);
  LONG middle = (low + high) / 2;
  Down(h, 7, middle);
  Move(h, 7, 14);  // to the bottom of the shaft
  Up(h, 7, 14);
  std::vector<Heard> heard = Heard_();
  ASSERT_GE(heard.size(), 3u);
  EXPECT_EQ(heard[0].hi2(), SB_SLIDERTRACK);
  EXPECT_EQ(heard[heard.size() - 2], Scroll(WM_VSCROLL, 222, 10, SB_SLIDERPOSITION));
  EXPECT_EQ(heard.back(), Scroll(WM_VSCROLL, 222, 5, SB_ENDSCROLL));
  EXPECT_EQ(Pos(h), 5);  // until the owner moves it
  EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), NULLHANDLE);
}

TEST_F(ScrollBarTest, HeldArrowRepeats) {
  Watchdog dog(20);
  HWND h = Vertical();
  Down(h, 7, 3);
  int lines = 0;
  QMSG q;
  while (lines < 3 && WinGetMsg(hab_, &q, NULLHANDLE, 0, 0)) {
    WinDispatchMsg(hab_, &q);
    for (const Heard& heard : Heard_()) lines += heard.hi2() == SB_LINEDOWN;
  }
  Up(h, 7, 3);
  EXPECT_GE(lines, 3);
  std::vector<Heard> rest = Heard_();
  ASSERT_FALSE(rest.empty());
  EXPECT_EQ(rest.back().hi2(), SB_ENDSCROLL);
}

TEST_F(ScrollBarTest, ThumbSizeSetsTheSliderLength) {
  Watchdog dog(20);
  HWND h = Vertical(SBS_VERT | SBS_THUMBSIZE);
  WinSendMsg(h, SBM_SETTHUMBSIZE, MPFROM2SHORT(43, 86), MPVOID);
  auto [low, high] = SliderRows(h);
  EXPECT_NEAR(high - low + 1, 43, 2);
  WinSendMsg(h, SBM_SETTHUMBSIZE, MPFROM2SHORT(1, 1000), MPVOID);  // never vanishingly small
  auto [low2, high2] = SliderRows(h);
  EXPECT_GE(high2 - low2 + 1, 6);  // 8 pixels, of which the lit column leaves out the bottom two
}

TEST_F(ScrollBarTest, EmptyRangeLooksDisabledAndIgnoresTheMouse) {
  Watchdog dog(20);
  HWND h = Vertical();
  gfx::Surface usable = Shot(h);
  WinSendMsg(h, SBM_SETSCROLLBAR, MPFROMSHORT(0), MPFROM2SHORT(0, 0));
  gfx::Surface empty = Shot(h);
  auto blackInArrow = [](const gfx::Surface& s) {
    int n = 0;
    for (LONG y = 101; y < 113; ++y)
      for (LONG x = 2; x < 12; ++x) n += s.Pixel(x, y) == 0x000000;
    return n;
  };
  EXPECT_GT(blackInArrow(usable), 0);
  EXPECT_EQ(blackInArrow(empty), 0);   // grey arrows
  EXPECT_EQ(SliderRows(h).first, -1);  // no slider
  Click(h, 7, 3);
  Click(h, 7, 50);
  EXPECT_TRUE(Sequence({}));
}

}  // namespace
}  // namespace korvane::testing
