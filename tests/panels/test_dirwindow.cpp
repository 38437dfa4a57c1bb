// The DirWindow control: its messages, scroll bars and geometry, selection by click and drag
// with real mouse input, automatic scrolling, double-clicks and button 2, and its pixels.
#include "dirwindow_test_support.h"

#include "../support/screenshots.h"

#include <cstdio>
#include <cstring>

namespace dwtest {
namespace {

SWP PosOf(HWND hwnd) {
  SWP swp{};
  WinQueryWindowPos(hwnd, &swp);
  return swp;
}

struct BarState {
  SHORT pos, first, last;
};
BarState Bar(HWND list, ULONG id) {
  HWND bar = WinWindowFromID(list, id);
  MRESULT range = WinSendMsg(bar, SBM_QUERYRANGE, MPVOID, MPVOID);
  return BarState{SHORT(SHORT1FROMMR(WinSendMsg(bar, SBM_QUERYPOS, MPVOID, MPVOID))),
                  SHORT(SHORT1FROMMR(range)), SHORT(SHORT2FROMMR(range))};
}

// ---------------------------------------------------------------------------------------------
// Creation and geometry.

TEST_F(DirWindowTest, ScrollBarsSitWhereTheGeometrySays) {
  // 300 x 160: 10 rows, 5 leftover pixels for the header, so T = 155.
  HWND list = MakeList(300, 160, 205);
  SWP v = PosOf(WinWindowFromID(list, 222)), h = PosOf(WinWindowFromID(list, 223));
  EXPECT_EQ(std::vector<LONG>({v.x, v.y, v.cx, v.cy}), std::vector<LONG>({286, 14, 14, 123}));
  EXPECT_EQ(std::vector<LONG>({h.x, h.y, h.cx, h.cy}), std::vector<LONG>({0, 0, 286, 14}));
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(list, DWM_QUERYROWS, MPVOID, MPVOID)), 10);
  auto items = Items(list);
  EXPECT_EQ(items["rows_visible"], 10);
  EXPECT_EQ(items["active"], 0);
  EXPECT_EQ(items["top"], 0);
}

TEST_F(DirWindowTest, WindowsTooSmallForRowsHaveNoneAndDoNotFail) {
  for (LONG cy : {0L, 1L, 20L, 35L, 46L}) {
    HWND list = MakeList(5, cy, 206);
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(list, DWM_QUERYROWS, MPVOID, MPVOID)), 0) << cy;
    Insert(0, "a", 0, list);
    Insert(1, "b", 0, list);
    WinSendMsg(list, DWM_SETTOPINDEX, MPFROMROW(1), MPVOID);
    Shot(list);
    WinDestroyWindow(list);
  }
}

// ---------------------------------------------------------------------------------------------
// Rows and the scroll bars' ranges.

TEST_F(DirWindowTest, FirstInsertAsksForTheLineLengthOnce) {
  Owner().maxLen = 50;
  Insert(0, "one");
  Insert(1, "two");
  Insert(0, "zero");
  EXPECT_TRUE(Heard({Measure()}, {WM_MEASUREITEM}));
  EXPECT_EQ(Rows(), std::vector<std::string>({"zero", "one", "two"}))
      << korvane::pm::AnswerAutomationRequest("items " + std::to_string(list_));
  // cols = (300 - 3) / 8 = 37; range 0 .. 50 - 37 + 2.
  BarState h = Bar(list_, 223);
  EXPECT_EQ(h.first, 0);
  EXPECT_EQ(h.last, 15);
  // After a clear the list is empty, so the next insert asks again.
  WinSendMsg(list_, DWM_CLEAR, MPVOID, MPVOID);
  Insert(0, "again");
  EXPECT_TRUE(Heard({Measure()}, {WM_MEASUREITEM}));
}

TEST_F(DirWindowTest, InsertDeleteAndClearKeepTheBarsRanges) {
  Fill(25);
  BarState v = Bar(list_, 222);
  EXPECT_EQ(std::vector<int>({v.pos, v.first, v.last}), std::vector<int>({0, 0, 15}));
  WinSendMsg(list_, DWM_DELETEITEM, MPFROMROW(3), MPVOID);
  EXPECT_EQ(Count(), 24);
  EXPECT_EQ(Rows()[3], "row 4");
  EXPECT_EQ(Bar(list_, 222).last, 14);
  WinSendMsg(list_, DWM_CLEAR, MPVOID, MPVOID);
  EXPECT_EQ(Count(), 0);
  v = Bar(list_, 222);
  BarState h = Bar(list_, 223);
  EXPECT_EQ(std::vector<int>({v.pos, v.first, v.last, h.pos, h.first, h.last}),
            std::vector<int>({0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Top(), 0);
}

TEST_F(DirWindowTest, AListThatFitsCannotScroll) {
  Fill(6);
  EXPECT_EQ(Bar(list_, 222).last, 0);
  WinSendMsg(list_, DWM_SETTOPINDEX, MPFROMROW(3), MPVOID);
  EXPECT_EQ(Top(), 0);
  WinSendMsg(list_, WM_VSCROLL, MPFROMSHORT(222), MPFROM2SHORT(0, SB_LINEDOWN));
  WinSendMsg(list_, WM_VSCROLL, MPFROMSHORT(222), MPFROM2SHORT(0, SB_PAGEDOWN));
  EXPECT_EQ(Top(), 0);
}

TEST_F(DirWindowTest, SetTopIndexClampsToTheLastPage) {
  Fill(25);
  struct Case {
    LONG asked, top;
  } cases[] = {{0, 0}, {7, 7}, {15, 15}, {16, 15}, {1000, 15}, {kNoRow, 0}};
  for (const Case& c : cases) {
    WinSendMsg(list_, DWM_SETTOPINDEX, MPFROMROW(c.asked), MPVOID);
    EXPECT_EQ(Top(), c.top) << c.asked;
    EXPECT_EQ(Bar(list_, 222).pos, c.top) << c.asked;
  }
}

TEST_F(DirWindowTest, VerticalCommandsMoveTheView) {
  Fill(25);
  struct Case {
    USHORT command;
    SHORT pos;
    LONG top;
  } cases[] = {
      {SB_LINEDOWN, 0, 1},    {SB_PAGEDOWN, 0, 11},      {SB_PAGEDOWN, 0, 15},
      {SB_LINEDOWN, 0, 15},   {SB_LINEUP, 0, 14},        {SB_PAGEUP, 0, 4},
      {SB_PAGEUP, 0, 0},      {SB_LINEUP, 0, 0},         {SB_SLIDERTRACK, 9, 9},
      {SB_SLIDERTRACK, 2, 2}, {SB_SLIDERTRACK, 500, 15}, {SB_SLIDERPOSITION, 3, 15},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(
        LONGFROMMR(WinSendMsg(list_, WM_VSCROLL, MPFROMSHORT(222), MPFROM2SHORT(c.pos, c.command))),
        1u);
    EXPECT_EQ(Top(), c.top) << c.command << " " << c.pos;
  }
  // Commands from any other child are not the list's.
  WinSendMsg(list_, WM_VSCROLL, MPFROMSHORT(223), MPFROM2SHORT(0, SB_PAGEUP));
  EXPECT_EQ(Top(), 15);
}

TEST_F(DirWindowTest, HorizontalCommandsStayWithinTheLongestLine) {
  Owner().maxLen = 50;  // range 0 .. 15 for 37 columns
  Fill(3);
  struct Case {
    USHORT command;
    SHORT pos;
    LONG offset;
  } cases[] = {
      {SB_LINELEFT, 0, 0}, {SB_LINERIGHT, 0, 1},   {SB_PAGERIGHT, 0, 15},    {SB_LINERIGHT, 0, 15},
      {SB_PAGELEFT, 0, 0}, {SB_SLIDERTRACK, 7, 7}, {SB_SLIDERTRACK, 99, 15},
  };
  for (const Case& c : cases) {
    WinSendMsg(list_, WM_HSCROLL, MPFROMSHORT(223), MPFROM2SHORT(c.pos, c.command));
    EXPECT_EQ(Bar(list_, 223).pos, c.offset) << c.command << " " << c.pos;
  }
}

TEST_F(DirWindowTest, AListWiderThanItsLinesDoesNotScrollSideways) {
  Owner().maxLen = 10;
  Fill(3);
  for (int i = 0; i < 5; ++i)
    WinSendMsg(list_, WM_HSCROLL, MPFROMSHORT(223), MPFROM2SHORT(0, SB_LINERIGHT));
  WinSendMsg(list_, WM_HSCROLL, MPFROMSHORT(223), MPFROM2SHORT(0, SB_PAGERIGHT));
  EXPECT_EQ(Bar(list_, 223).pos, 0);
  EXPECT_EQ(Bar(list_, 223).last, 0);
}

TEST_F(DirWindowTest, QueryNextSelected) {
  Fill(8);
  for (LONG row : {1L, 4L, 7L}) WinSendMsg(list_, DWM_SETSELECTION, MPFROMROW(row), MPFROMSHORT(1));
  struct Case {
    LONG after, next;
  } cases[] = {{kNoRow, 1}, {0, 1}, {1, 4}, {4, 7}, {7, kNoRow}, {100, kNoRow}};
  for (const Case& c : cases)
    EXPECT_EQ(ROWFROMMR(WinSendMsg(list_, DWM_QUERYNEXTSELECTED, MPFROMROW(c.after), MPVOID)),
              c.next)
        << c.after;
  EXPECT_TRUE(Heard({}));  // DWM_SETSELECTION tells the owner nothing
}

TEST_F(DirWindowTest, RowsOutOfRangeAreIgnored) {
  Fill(3);
  char buffer[kRowTextMax + 1] = "untouched";
  for (LONG row : {LONG(3), LONG(4), LONG(70000), kNoRow}) {
    Insert(row == 3 ? 5 : row, "bad");
    WinSendMsg(list_, DWM_DELETEITEM, MPFROMROW(row), MPVOID);
    WinSendMsg(list_, DWM_SETITEMTEXT, MPFROMROW(row), MPFROMP("bad"));
    EXPECT_EQ(LONGFROMMR(WinSendMsg(list_, DWM_SETSELECTION, MPFROMROW(row), MPFROMSHORT(1))), 0u);
    WinSendMsg(list_, DWM_QUERYITEMTEXT, MPFROMROW(row), MPFROMP(buffer));
    EXPECT_STREQ(buffer, "");
  }
  WinSendMsg(list_, DWM_QUERYITEMTEXT, MPFROMROW(0), MPVOID);  // no buffer
  WinSendMsg(list_, DWM_INSERTITEM, MPFROMROW(3), MPVOID);     // no text: an empty row
  EXPECT_EQ(Rows(), std::vector<std::string>({"row 0", "row 1", "row 2", ""}));
  EXPECT_TRUE(Selected().empty());
}

TEST_F(DirWindowTest, TextAndHeaderQueriesFitTheirBuffers) {
  std::string longLine(300, 'x');
  longLine.replace(258, 2, "\xC3\xA9");  // a two-byte character across the 259-byte limit
  Insert(0, longLine);
  char buffer[kRowTextMax + 1];
  std::memset(buffer, '#', sizeof buffer);
  WinSendMsg(list_, DWM_QUERYITEMTEXT, MPFROMROW(0), MPFROMP(buffer));
  EXPECT_EQ(std::string(buffer), std::string(258, 'x'));
  EXPECT_EQ(Rows()[0], longLine);  // the row keeps its whole line
  // A letter whose mark would cross the limit goes with its mark.
  longLine = std::string(300, 'x');
  longLine.replace(257, 3, "e\xCC\x81");
  WinSendMsg(list_, DWM_SETITEMTEXT, MPFROMROW(0), MPFROMP(longLine.c_str()));
  WinSendMsg(list_, DWM_QUERYITEMTEXT, MPFROMROW(0), MPFROMP(buffer));
  EXPECT_EQ(std::string(buffer), std::string(257, 'x'));
  WinSendMsg(list_, DWM_SETITEMTEXT, MPFROMROW(0), MPFROMP("short"));
  WinSendMsg(list_, DWM_QUERYITEMTEXT, MPFROMROW(0), MPFROMP(buffer));
  EXPECT_STREQ(buffer, "short");

  WinSendMsg(list_, DWM_SETHEADER, MPFROMP("A-LABEL-THAT-IS-TOO-LONG"),
             MPFROMP("12,345,678 bytes free!"));
  char header[kHeaderTextMax + 1];
  WinSendMsg(list_, DWM_QUERYHEADER, MPVOID, MPFROMP(header));
  EXPECT_STREQ(header, "A-LABEL-THAT-IS-TOO");
  auto items = Items();
  EXPECT_EQ(items["header"][1], "12,345,678 bytes fr");
  WinSendMsg(list_, DWM_SETHEADER, MPVOID, MPVOID);
  EXPECT_EQ(Items()["header"], nlohmann::json::array({"", ""}));
}

TEST_F(DirWindowTest, DeletingRowsBelowTheViewShowsTheLastPage) {
  Fill(25);
  WinSendMsg(list_, DWM_SETTOPINDEX, MPFROMROW(15), MPVOID);
  // The last row goes: its band blanks and the view stays.
  WinSendMsg(list_, DWM_DELETEITEM, MPFROMROW(24), MPVOID);
  EXPECT_EQ(Top(), 15);
  gfx::Surface s = Shot();
  EXPECT_FALSE(
      HasColour(s, 4, kHeight - 20 - 120, 250, kHeight - 20 - 108, kBlack));  // band of row 9
  // When every row of the view is gone, the view moves back to the last page.
  for (int i = 0; i < 10; ++i) WinSendMsg(list_, DWM_DELETEITEM, MPFROMROW(14), MPVOID);
  EXPECT_EQ(Count(), 14);
  EXPECT_EQ(Top(), 5);  // moved back when 15 rows were left, and kept since
  // Deleting the only row leaves an empty list whose horizontal bar does nothing.
  WinSendMsg(list_, DWM_CLEAR, MPVOID, MPVOID);
  Insert(0, "only");
  WinSendMsg(list_, DWM_DELETEITEM, MPFROMROW(0), MPVOID);
  EXPECT_EQ(Count(), 0);
  EXPECT_EQ(Bar(list_, 223).last, 0);
}

// A resize keeps the view and the bars in step: a taller list at the end of its rows pulls
// `top` back so that no empty band shows while rows above are hidden.
TEST_F(DirWindowTest, ResizeKeepsViewAndBarsInStep) {
  Fill(25);
  WinSendMsg(list_, DWM_SETTOPINDEX, MPFROMROW(15), MPVOID);
  WinSetWindowPos(list_, NULLHANDLE, 0, 0, kWidth, kHeight + 60, SWP_SIZE);  // 15 rows
  Drain();
  EXPECT_EQ(Top(), 10);
  BarState v = Bar(list_, 222);
  EXPECT_EQ(std::vector<int>({v.pos, v.first, v.last}), std::vector<int>({10, 0, 10}));
  // Shrinking keeps top and gives the bar the longer range.
  WinSetWindowPos(list_, NULLHANDLE, 0, 0, kWidth, kHeight, SWP_SIZE);
  Drain();
  EXPECT_EQ(Top(), 10);
  v = Bar(list_, 222);
  EXPECT_EQ(std::vector<int>({v.pos, v.first, v.last}), std::vector<int>({10, 0, 15}));
  // Growing past every row shows them all from the first.
  WinSetWindowPos(list_, NULLHANDLE, 0, 0, kWidth, 500, SWP_SIZE);
  Drain();
  EXPECT_EQ(Top(), 0);
  EXPECT_EQ(Bar(list_, 222).last, 0);
}

TEST_F(DirWindowTest, ResizeKeepsTheHorizontalOffsetWithinRange) {
  Owner().maxLen = 50;
  Fill(3);
  WinSendMsg(list_, WM_HSCROLL, MPFROMSHORT(223), MPFROM2SHORT(0, SB_PAGERIGHT));
  EXPECT_EQ(Bar(list_, 223).pos, 15);
  WinSetWindowPos(list_, NULLHANDLE, 0, 0, 400, kHeight, SWP_SIZE);  // 49 columns
  Drain();
  BarState h = Bar(list_, 223);
  EXPECT_EQ(std::vector<int>({h.pos, h.last}), std::vector<int>({3, 3}));
}

// ---------------------------------------------------------------------------------------------
// Clicks, drags, automatic scrolling.

TEST_F(DirWindowTest, ClickSequences) {
  struct Case {
    const char* what;
    LONG x, y;
    bool activeBefore;
    std::vector<Note> heard;
    std::vector<int> selected;
  } cases[] = {
      {"click on row 2 of an inactive list",
       20,
       RowY(2),
       false,
       {Activate(), Info(1, 1, 0), Select(2, 0, 1), Info(1, 1, 0)},
       {2}},
      {"click on row 2 of the active list",
       20,
       RowY(2),
       true,
       {Info(1, 0, 0), Select(2, 0, 1), Info(1, 1, 0)},
       {2}},
      {"click on a directory row",
       20,
       RowY(0),
       true,
       {Info(1, 0, 0), Select(0, 1, 1), Info(1, 1, 0)},
       {0}},
      {"click below the last row",
       20,
       RowY(8),
       false,
       {Activate(), Info(1, 1, 0), Info(1, 1, 0)},
       {}},
      {"click into the header", 20, kHeight - 5, true, {Info(1, 0, 0), Info(1, 1, 0)}, {}},
      {"click left of the rows", 1, RowY(1), true, {Info(1, 0, 0), Info(1, 1, 0)}, {}},
  };
  for (const Case& c : cases) {
    WinSendMsg(list_, DWM_CLEAR, MPVOID, MPVOID);
    Fill(6, 1);
    WinSendMsg(list_, DWM_SETACTIVE, MPFROMSHORT(c.activeBefore ? 1 : 0), MPVOID);
    Click(c.x, c.y);
    EXPECT_TRUE(Heard(c.heard, {DWN_SELECT, DWN_INFO, DWN_ACTIVATE, DWN_OPEN})) << c.what;
    EXPECT_EQ(Selected(), c.selected) << c.what;
    EXPECT_EQ(Items()["active"], 1) << c.what;
    EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), NULLHANDLE) << c.what;
    ClickElsewhere();
  }
}

TEST_F(DirWindowTest, ClickTogglesAndFollowsTheView) {
  Fill(25);
  WinSendMsg(list_, DWM_SETTOPINDEX, MPFROMROW(12), MPVOID);
  Click(20, RowY(3));
  EXPECT_EQ(Selected(), std::vector<int>({15}));
  Click(60, RowY(3));
  EXPECT_TRUE(Selected().empty());
}

TEST_F(DirWindowTest, DragPaintsAndDraggingBackKeeps) {
  Fill(10);
  WinSendMsg(list_, DWM_SETACTIVE, MPFROMSHORT(1), MPVOID);
  Down(20, RowY(1));
  EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), list_);
  Move(20, RowY(4));
  EXPECT_EQ(Selected(), std::vector<int>({1, 2, 3, 4}));
  Move(20, RowY(2));  // back up: the rows passed keep the drag's state
  EXPECT_EQ(Selected(), std::vector<int>({1, 2, 3, 4}));
  Move(20, RowY(0));
  Up(20, RowY(0));
  EXPECT_EQ(Selected(), std::vector<int>({0, 1, 2, 3, 4}));
  EXPECT_TRUE(
      Heard({Info(1, 0, 0), Select(1, 0, 1), Info(0, 0, 0), Select(2, 0, 1), Select(3, 0, 1),
             Select(4, 0, 1), Info(0, 0, 0), Info(0, 0, 0), Select(0, 0, 1), Info(1, 1, 0)},
            {DWN_SELECT, DWN_INFO}));
  // Pressing on a selected row and dragging deselects; dragging back leaves them deselected.
  Down(60, RowY(1));
  Move(60, RowY(3));
  Move(60, RowY(1));
  Up(60, RowY(1));
  EXPECT_EQ(Selected(), std::vector<int>({0, 4}));
}

TEST_F(DirWindowTest, DragBeyondTheLastRowCountsAsTheLastRow) {
  Fill(5);
  Down(20, RowY(2));
  Move(20, RowY(8));  // an empty band below the rows
  Up(20, RowY(8));
  EXPECT_EQ(Selected(), std::vector<int>({2, 3, 4}));
}

TEST_F(DirWindowTest, HoldingBelowTheListScrollsToTheEndSelectingEveryRow) {
  Fill(30);
  Down(20, RowY(0));
  Move(20, 5);  // below the rows, over the horizontal bar
  // One row scrolls at once and a timer paces the rest: the list has not raced to its end.
  EXPECT_LT(Top(), 20);
  ASSERT_TRUE(RunUntil([&] { return Top() == 20 && Selected().size() == 30; }));
  EXPECT_EQ(Items()["top"], 20);
  // Nothing more happens at the end, and the release ends the drag.
  Up(20, 5);
  EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), NULLHANDLE);
  // Each row is reported once. The row scrolled in is sent and the others posted, so the
  // owner hears them out of order.
  std::vector<LONG> reported;
  for (const Note& n : Owner().notes)
    if (n.msg == DWN_SELECT && n.d == 1) reported.push_back(n.b);
  std::sort(reported.begin(), reported.end());
  std::vector<LONG> every(30);
  for (LONG i = 0; i < 30; ++i) every[i] = i;
  EXPECT_EQ(reported, every);
}

TEST_F(DirWindowTest, HoldingAboveTheListScrollsToTheStart) {
  Fill(30);
  WinSendMsg(list_, DWM_SETTOPINDEX, MPFROMROW(20), MPVOID);
  Down(20, RowY(9));       // row 29
  Move(20, kHeight - 18);  // above the rows, below the header
  ASSERT_TRUE(RunUntil([&] { return Top() == 0 && Selected().size() == 30; }));
  Up(20, kHeight - 18);
}

TEST_F(DirWindowTest, AutomaticScrollingStopsWhenThePointerComesBack) {
  Fill(200);
  Down(20, RowY(0));
  Move(20, 5);
  ASSERT_TRUE(RunUntil([&] { return Top() >= 3; }));
  Move(20, RowY(5));
  const LONG top = Top();
  // The timer does not scroll on while the pointer is over the rows.
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  Drain();
  EXPECT_EQ(Top(), top);
  Up(20, RowY(5));
  // Every row down to the bottom of the view was painted; coming back keeps them.
  EXPECT_EQ(Selected().size(), size_t(top + 10));
}

TEST_F(DirWindowTest, ASideClickDuringDragDoesNotScroll) {
  Fill(30);
  Down(20, RowY(0));
  Move(kWidth - 5, 5);  // beside the rows: over the vertical bar's column
  std::this_thread::sleep_for(std::chrono::milliseconds(120));
  Drain();
  EXPECT_EQ(Top(), 0);
  Up(kWidth - 5, 5);
}

TEST_F(DirWindowTest, DoubleClickSelectsThenOpens) {
  Fill(6);
  WinSendMsg(list_, DWM_SETACTIVE, MPFROMSHORT(1), MPVOID);
  korvane::pm::AnswerAutomationRequest("mouse " + std::to_string(list_) + " 20 " +
                                       std::to_string(RowY(3)) + " dbl1");
  // The first click's selection is posted and handled before the double-click comes out of
  // the input queue, so the owner hears the selection first, as at a person's speed.
  EXPECT_TRUE(Heard({Select(3, 0, 1), Open(3)}, {DWN_SELECT, DWN_OPEN}));
  EXPECT_EQ(Selected(), std::vector<int>({3}));
  ClickElsewhere();
  korvane::pm::AnswerAutomationRequest("mouse " + std::to_string(list_) + " 40 " +
                                       std::to_string(RowY(3)) + " dbl1");
  EXPECT_TRUE(Heard({Select(3, 0, 0), Open(3)}, {DWN_SELECT, DWN_OPEN}));
  EXPECT_TRUE(Selected().empty());
  // Below the rows a double-click opens nothing.
  ClickElsewhere();
  korvane::pm::AnswerAutomationRequest("mouse " + std::to_string(list_) + " 20 " +
                                       std::to_string(RowY(8)) + " dbl1");
  EXPECT_TRUE(Heard({}, {DWN_SELECT, DWN_OPEN}));
}

TEST_F(DirWindowTest, ButtonTwoActivatesAndItsDoubleClickAsksForTheParent) {
  Fill(6);
  WinSendMsg(list_, DWM_SETSELECTION, MPFROMROW(1), MPFROMSHORT(1));
  Click(20, RowY(1), 2);
  EXPECT_TRUE(Heard({Activate(), Info(1, 1, 1)}, {DWN_SELECT, DWN_INFO, DWN_ACTIVATE}));
  ClickElsewhere();
  Click(20, RowY(2), 2);
  EXPECT_TRUE(Heard({Info(1, 1, 1)}, {DWN_SELECT, DWN_INFO, DWN_ACTIVATE}));
  EXPECT_EQ(Selected(), std::vector<int>({1}));  // button 2 never selects
  ClickElsewhere();
  korvane::pm::AnswerAutomationRequest("mouse " + std::to_string(list_) + " 20 20 dbl2");
  EXPECT_TRUE(Heard({Parent()}, {DWN_PARENT}));
}

TEST_F(DirWindowTest, AClickBringsTheMainFrameToTheTop) {
  HWND other = WinCreateWindow(HWND_DESKTOP, "DirWinTestOwner", "other", WS_VISIBLE, 0, 0, 100, 100,
                               NULLHANDLE, HWND_TOP, 3, nullptr, nullptr);
  WinSetActiveWindow(HWND_DESKTOP, other);
  Drain();
  Fill(3);
  Click(20, RowY(0));
  EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), frame_);
  WinDestroyWindow(other);
}

TEST_F(DirWindowTest, MouseMovesShowThePointerTheOwnerAnswers) {
  static HPOINTER answer;
  answer = WinQuerySysPointer(HWND_DESKTOP, SPTR_WAIT, FALSE);
  PFNWP old =
      WinSubclassWindow(client_, [](HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) -> MRESULT {
        if (msg == WM_CONTROLPOINTER) {
          OwnerProc(hwnd, msg, mp1, mp2);
          return MRFROMLONG(answer);
        }
        return OwnerProc(hwnd, msg, mp1, mp2);
      });
  Move(30, 30);
  Move(40, 40);
  EXPECT_GE(Owner().pointerAsks, 2);
  EXPECT_EQ(WinQueryPointer(HWND_DESKTOP), answer);
  WinSubclassWindow(client_, old);
}

TEST_F(DirWindowTest, RowsVanishingDuringADragAreSkipped) {
  Fill(20);
  Down(20, RowY(2));
  WinSendMsg(list_, DWM_CLEAR, MPVOID, MPVOID);
  Fill(3);
  Move(20, RowY(8));
  Move(20, 5);
  Up(20, 5);
  EXPECT_TRUE(Selected().empty());
  EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), NULLHANDLE);
  // Deleting rows while a drag runs leaves it working on what is there.
  WinSendMsg(list_, DWM_CLEAR, MPVOID, MPVOID);
  Fill(20);
  Down(20, RowY(9));
  for (int i = 0; i < 15; ++i) WinSendMsg(list_, DWM_DELETEITEM, MPFROMROW(0), MPVOID);
  Move(20, RowY(0));
  Up(20, RowY(0));
  EXPECT_EQ(Count(), 5);
  EXPECT_EQ(Selected(), std::vector<int>({0, 1, 2, 3, 4}));
}

TEST_F(DirWindowTest, TheOwnerMayDestroyTheListWhileItNotifies) {
  static HWND victim;
  victim = list_;
  PFNWP old =
      WinSubclassWindow(client_, [](HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) -> MRESULT {
        if (msg == DWN_ACTIVATE) WinDestroyWindow(victim);
        return OwnerProc(hwnd, msg, mp1, mp2);
      });
  Fill(3);
  Click(20, RowY(0));
  EXPECT_FALSE(WinIsWindow(hab_, list_));
  WinSubclassWindow(client_, old);
}

// ---------------------------------------------------------------------------------------------
// Lists of more rows than 16 bits count.

TEST_F(DirWindowTest, HundredThousandRows) {
  for (int i = 0; i < 100000; ++i) Insert(i, "r");
  Insert(50000, "middle");
  EXPECT_EQ(Count(), 100001);
  WinSendMsg(list_, DWM_SETTOPINDEX, MPFROMROW(99995), MPVOID);
  EXPECT_EQ(Top(), 99991);
  BarState v = Bar(list_, 222);
  EXPECT_EQ(v.last, 32767);
  EXPECT_EQ(v.pos, 32767);
  WinSendMsg(list_, WM_VSCROLL, MPFROMSHORT(222), MPFROM2SHORT(16384, SB_SLIDERTRACK));
  EXPECT_NEAR(Top(), 50000, 5);
  WinSendMsg(list_, DWM_SETSELECTION, MPFROMROW(70000), MPFROMSHORT(1));
  EXPECT_EQ(Selected(), std::vector<int>({70000}));
  char buffer[kRowTextMax + 1];
  WinSendMsg(list_, DWM_QUERYITEMTEXT, MPFROMROW(50000), MPFROMP(buffer));
  EXPECT_STREQ(buffer, "middle");
}

// ---------------------------------------------------------------------------------------------
// Pixels.

// Background and ink of the cell that holds character `col` of visible row k.
struct Cell {
  bool background, ink;
};
Cell CellColours(const gfx::Surface& s, LONG k, LONG col, gfx::Rgb fg, gfx::Rgb bg) {
  const LONG yTop = DirWindowTest::kHeight - 20 - 12 * k;
  return Cell{s.Pixel(3, yTop - 1) == bg && s.Pixel(280, yTop - 12) == bg,
              DirWindowTest::HasColour(s, 4 + 8 * col, yTop - 12, 12 + 8 * col, yTop, fg)};
}

TEST_F(DirWindowTest, RowsShowInTheirFourColourKinds) {
  Insert(0, "FILE");
  Insert(1, "FILE");
  Insert(2, "DIR", 1);
  Insert(3, "DIR", 1);
  WinSendMsg(list_, DWM_SETSELECTION, MPFROMROW(1), MPFROMSHORT(1));
  WinSendMsg(list_, DWM_SETSELECTION, MPFROMROW(3), MPFROMSHORT(1));
  gfx::Surface s = Shot();
  struct Case {
    LONG row;
    gfx::Rgb fg, bg;
  } cases[] = {{0, kBlack, kPaleGray},
               {1, kWhite, kDarkGray},
               {2, kDarkPink, kPaleGray},
               {3, kWhite, kDarkPink}};
  for (const Case& c : cases) {
    Cell cell = CellColours(s, c.row, 0, c.fg, c.bg);
    EXPECT_TRUE(cell.background) << c.row;
    EXPECT_TRUE(cell.ink) << c.row;
  }
  // The colours the main window sends replace the defaults: blue directories, say.
  // Directory colours alone do not repaint; the file colours that follow do.
  WinSendMsg(list_, DWM_SETDIRCOLORS, MPFROM2SHORT(CLR_BLUE, CLR_PALEGRAY),
             MPFROM2SHORT(CLR_WHITE, CLR_DARKPINK));
  EXPECT_TRUE(CellColours(Shot(), 2, 0, kDarkPink, kPaleGray).ink);
  WinSendMsg(list_, DWM_SETFILECOLORS, MPFROM2SHORT(CLR_BLACK, CLR_PALEGRAY),
             MPFROM2SHORT(CLR_WHITE, CLR_DARKGRAY));
  s = Shot();
  EXPECT_TRUE(CellColours(s, 2, 0, 0x0000FF, kPaleGray).ink);
}

TEST_F(DirWindowTest, TextSitsInEightByTwelveCells) {
  Insert(0, "MMMMMMMMMM");
  Insert(1, "M M M");
  gfx::Surface s = Shot();
  for (LONG col = 0; col < 10; ++col)
    EXPECT_TRUE(CellColours(s, 0, col, kBlack, kPaleGray).ink) << col;
  for (LONG col = 0; col < 5; ++col)
    EXPECT_EQ(CellColours(s, 1, col, kBlack, kPaleGray).ink, col % 2 == 0) << col;
  // Nothing of a row's text leaks out of its 12-pixel band.
  EXPECT_FALSE(HasColour(s, 2, kHeight - 20 - 36, 280, kHeight - 20 - 24, kBlack));
}

TEST_F(DirWindowTest, AnotherFontDoesNotMoveTheText) {
  Insert(0, "Hello, world");
  Insert(1, "d", 1);
  gfx::Surface before = Shot();
  const char font[] = "24.Helv";
  WinSetPresParam(list_, PP_FONTNAMESIZE, sizeof font, const_cast<char*>(font));
  gfx::Surface after = Shot();
  EXPECT_TRUE(before.pixels == after.pixels) << FirstDifference(before, after);
}

TEST_F(DirWindowTest, HeaderColoursFollowTheActiveState) {
  WinSendMsg(list_, DWM_SETHEADER, MPFROMP("LABEL"), MPFROMP("FREE"));
  gfx::Surface s = Shot();
  EXPECT_EQ(s.Pixel(150, kHeight - 3), kPaleGray);
  EXPECT_TRUE(HasColour(s, 3, kHeight - 15, 43, kHeight, kBlack));
  WinSendMsg(list_, DWM_SETACTIVE, MPFROMSHORT(1), MPVOID);
  s = Shot();
  EXPECT_EQ(s.Pixel(150, kHeight - 3), kDarkPink);
  EXPECT_TRUE(HasColour(s, 3, kHeight - 15, 43, kHeight, kWhite));
  EXPECT_FALSE(HasColour(s, 3, kHeight - 15, 43, kHeight, kBlack));
}

// A 300-pixel list's header holds 36 characters: an 8-character label at the left, 18 spaces
// and a 10-character free-space text ending at the right edge.
TEST_F(DirWindowTest, HeaderOfAThreeHundredPixelList) {
  WinSendMsg(list_, DWM_SETHEADER, MPFROMP("VOLUME_1"), MPFROMP("1234567890"));
  gfx::Surface s = Shot();
  auto inkIn = [&](LONG col) {
    return HasColour(s, 3 + 8 * col, kHeight - 15, 11 + 8 * col, kHeight, kBlack);
  };
  for (LONG col = 0; col < 8; ++col) EXPECT_TRUE(inkIn(col)) << col;
  for (LONG col = 8; col < 26; ++col) EXPECT_FALSE(inkIn(col)) << col;
  for (LONG col = 26; col < 36; ++col) EXPECT_TRUE(inkIn(col)) << col;
  EXPECT_FALSE(HasColour(s, 3 + 8 * 36, kHeight - 15, kWidth, kHeight, kBlack));
}

TEST_F(DirWindowTest, AWideListPutsTheRightTextAtItsRightEdge) {
  HWND wide = MakeList(980, 60, 207);  // 121 characters, more than a 111-character buffer holds
  WinSendMsg(wide, DWM_SETHEADER, MPFROMP("L"), MPFROMP("RIGHT"));
  gfx::Surface s = Shot(wide);
  EXPECT_TRUE(HasColour(s, 3 + 8 * 120, 45, 3 + 8 * 121, 60, kBlack));
  EXPECT_FALSE(HasColour(s, 3 + 8 * 100, 45, 3 + 8 * 116, 60, kBlack));
}

TEST_F(DirWindowTest, ScrollingByPixelsMatchesARepaint) {
  Fill(40, 5);
  for (LONG row : {6L, 12L, 13L})
    WinSendMsg(list_, DWM_SETSELECTION, MPFROMROW(row), MPFROMSHORT(1));
  struct Case {
    USHORT command;
    SHORT pos;
  } cases[] = {{SB_LINEDOWN, 0}, {SB_LINEDOWN, 0},    {SB_PAGEDOWN, 0},
               {SB_LINEUP, 0},   {SB_SLIDERTRACK, 4}, {SB_SLIDERTRACK, 25}};
  for (const Case& c : cases) {
    WinSendMsg(list_, WM_VSCROLL, MPFROMSHORT(222), MPFROM2SHORT(c.pos, c.command));
    gfx::Surface scrolled = Shot();
    WinInvalidateRect(list_, nullptr, TRUE);
    gfx::Surface repainted = Shot();
    EXPECT_TRUE(scrolled.pixels == repainted.pixels)
        << c.command << " top " << Top() << " " << FirstDifference(scrolled, repainted);
  }
}

// Scrolled sideways by three characters, a row shows as though its first three were not there.
TEST_F(DirWindowTest, HorizontalOffsetHidesLeadingCharacters) {
  Owner().maxLen = 60;
  Insert(0, "123defgh");
  WinSendMsg(list_, WM_HSCROLL, MPFROMSHORT(223), MPFROM2SHORT(3, SB_SLIDERTRACK));
  gfx::Surface shifted = Shot();
  WinSendMsg(list_, DWM_SETITEMTEXT, MPFROMROW(0), MPFROMP("defgh"));
  WinSendMsg(list_, WM_HSCROLL, MPFROMSHORT(223), MPFROM2SHORT(0, SB_SLIDERTRACK));
  gfx::Surface plain = Shot();
  for (LONG y = kHeight - 32; y < kHeight - 20; ++y)
    for (LONG x = 2; x < kWidth - 14; ++x)
      ASSERT_EQ(shifted.Pixel(x, y), plain.Pixel(x, y)) << x << "," << y;
  // The offset counts cells: a wide character takes two, a combining mark goes with its
  // letter, and a wide character cut by the left edge leaves a blank cell.
  struct Case {
    const char* text;
    SHORT offset;
    const char* shows;
  } cases[] = {{"\xE6\x97\xA5\xE6\x9C\xAC"
                "defgh",
                2,
                "\xE6\x9C\xAC"
                "defgh"},
               {"\xE6\x97\xA5\xE6\x9C\xAC"
                "defgh",
                1,
                " \xE6\x9C\xAC"
                "defgh"},
               {"ae\xCC\x81\xCC\x88"
                "fgh",
                2, "fgh"}};
  for (const Case& c : cases) {
    WinSendMsg(list_, DWM_SETITEMTEXT, MPFROMROW(0), MPFROMP(c.text));
    WinSendMsg(list_, WM_HSCROLL, MPFROMSHORT(223), MPFROM2SHORT(c.offset, SB_SLIDERTRACK));
    shifted = Shot();
    WinSendMsg(list_, DWM_SETITEMTEXT, MPFROMROW(0), MPFROMP(c.shows));
    WinSendMsg(list_, WM_HSCROLL, MPFROMSHORT(223), MPFROM2SHORT(0, SB_SLIDERTRACK));
    plain = Shot();
    for (LONG y = kHeight - 32; y < kHeight - 20; ++y)
      for (LONG x = 2; x < kWidth - 14; ++x)
        ASSERT_EQ(shifted.Pixel(x, y), plain.Pixel(x, y)) << c.shows << " " << x << "," << y;
  }
  // A text shorter than the offset shows nothing but its background.
  WinSendMsg(list_, DWM_SETITEMTEXT, MPFROMROW(0), MPFROMP("12"));
  WinSendMsg(list_, WM_HSCROLL, MPFROMSHORT(223), MPFROM2SHORT(3, SB_SLIDERTRACK));
  EXPECT_FALSE(HasColour(Shot(), 2, kHeight - 32, kWidth - 14, kHeight - 20, kBlack));
}

TEST_F(DirWindowTest, EditsRedrawWhatMoved) {
  Fill(12);
  Insert(2, "new");
  WinSendMsg(list_, DWM_DELETEITEM, MPFROMROW(5), MPVOID);
  WinSendMsg(list_, DWM_SETITEMTEXT, MPFROMROW(0), MPFROMP("changed"));
  WinSendMsg(list_, DWM_SETSELECTION, MPFROMROW(1), MPFROMSHORT(1));
  gfx::Surface edited = Shot();
  WinInvalidateRect(list_, nullptr, TRUE);
  gfx::Surface repainted = Shot();
  EXPECT_TRUE(edited.pixels == repainted.pixels) << FirstDifference(edited, repainted);
}

// ---------------------------------------------------------------------------------------------
// Changes wait for the paint: what changed between two paints is drawn once, where it shows then.

TEST_F(DirWindowTest, ManyChangesBetweenTwoPaintsDrawEachRowOnce) {
  Fill(40, 4);
  WinSendMsg(list_, DWM_SETACTIVE, MPFROMSHORT(1), MPVOID);
  // A copy's worth of work between two paints: rows selected and deselected over and over,
  // rows added before and within the view, texts changed, the cursor moved about.
  struct Case {
    const char* name;
    std::function<void()> change;
  } cases[] = {
      {"selections",
       [&] {
         for (int round = 0; round < 20; ++round)
           for (LONG row = 0; row < 12; ++row)
             WinSendMsg(list_, DWM_SETSELECTION, MPFROMROW(row), MPFROMSHORT((row + round) % 2));
       }},
      {"inserts and deletes",
       [&] {
         for (int i = 0; i < 30; ++i) Insert(3 + i % 5, "added " + std::to_string(i));
         for (int i = 0; i < 25; ++i) WinSendMsg(list_, DWM_DELETEITEM, MPFROMROW(6), MPVOID);
       }},
      {"texts and the cursor",
       [&] {
         for (int i = 0; i < 20; ++i) {
           WinSendMsg(list_, DWM_SETITEMTEXT, MPFROMROW(i % 10), MPFROMP("text"));
           WinSendMsg(list_, DWM_MOVECURSOR, MPFROM2SHORT(CURSOR_TOROW, 0), MPFROMROW(i % 10));
         }
       }},
      // Rows changed and then scrolled away before the paint are not drawn at all.
      {"changed, then scrolled a page",
       [&] {
         for (LONG row = 0; row < 10; ++row)
           WinSendMsg(list_, DWM_SETSELECTION, MPFROMROW(row), MPFROMSHORT(1));
         WinSendMsg(list_, WM_VSCROLL, MPFROMSHORT(222), MPFROM2SHORT(0, SB_PAGEDOWN));
       }},
  };
  for (const Case& c : cases) {
    WinSendMsg(list_, DWM_SETTOPINDEX, MPFROMROW(0), MPVOID);
    Drain();
    const unsigned long before = DirWindowRowsDrawn(list_);
    c.change();
    EXPECT_EQ(DirWindowRowsDrawn(list_), before) << c.name << ": nothing is drawn before the paint";
    Drain();
    EXPECT_LE(DirWindowRowsDrawn(list_) - before, 10u) << c.name;
    EXPECT_TRUE(LooksRepainted()) << c.name;
  }
}

// The paint draws the rows whose bands wait for it, not the rows between two of them.
TEST_F(DirWindowTest, TwoRowsFarApartDrawTwoRows) {
  Fill(30);
  struct Case {
    const char* name;
    std::function<void()> change;
    unsigned long rows;
  } cases[] = {
      {"two selections",
       [&] {
         WinSendMsg(list_, DWM_SETSELECTION, MPFROMROW(1), MPFROMSHORT(1));
         WinSendMsg(list_, DWM_SETSELECTION, MPFROMROW(8), MPFROMSHORT(1));
       },
       2},
      {"a text and a selection",
       [&] {
         WinSendMsg(list_, DWM_SETITEMTEXT, MPFROMROW(0), MPFROMP("first"));
         WinSendMsg(list_, DWM_SETSELECTION, MPFROMROW(9), MPFROMSHORT(1));
       },
       2},
      {"the header and the last row",
       [&] {
         WinSendMsg(list_, DWM_SETHEADER, MPFROMP("LEFT"), MPFROMP("RIGHT"));
         WinSendMsg(list_, DWM_SETSELECTION, MPFROMROW(9), MPFROMSHORT(0));
       },
       1},
      {"the header alone", [&] { WinSendMsg(list_, DWM_SETACTIVE, MPFROMSHORT(1), MPVOID); }, 0},
  };
  for (const Case& c : cases) {
    const unsigned long before = DirWindowRowsDrawn(list_);
    c.change();
    Drain();
    EXPECT_EQ(DirWindowRowsDrawn(list_) - before, c.rows) << c.name;
    EXPECT_TRUE(LooksRepainted()) << c.name;
  }
}

// Scrolling moves the pixels already shown; rows changed just before, and not painted yet,
// are painted where they land, never left behind as the stale pixels that moved.
TEST_F(DirWindowTest, ScrollingBeforeThePaintShowsWhatARepaintShows) {
  Fill(60, 5);
  WinSendMsg(list_, DWM_SETACTIVE, MPFROMSHORT(1), MPVOID);
  struct Case {
    USHORT command;
    SHORT pos;
  } scrolls[] = {{SB_LINEDOWN, 0}, {SB_LINEUP, 0},       {SB_PAGEDOWN, 0},
                 {SB_PAGEUP, 0},   {SB_SLIDERTRACK, 23}, {SB_SLIDERTRACK, 19}};
  int round = 0;
  for (const Case& c : scrolls) {
    WinSendMsg(list_, DWM_SETTOPINDEX, MPFROMROW(20), MPVOID);
    Drain();
    ++round;
    // Rows all over the view change: selected, renamed, one added and one taken away.
    for (LONG row = 20; row < 30; row += 3)
      WinSendMsg(list_, DWM_SETSELECTION, MPFROMROW(row), MPFROMSHORT(round % 2));
    WinSendMsg(list_, DWM_SETITEMTEXT, MPFROMROW(24),
               MPFROMP(("renamed " + std::to_string(round)).c_str()));
    Insert(27, "inserted " + std::to_string(round));
    WinSendMsg(list_, DWM_DELETEITEM, MPFROMROW(22), MPVOID);
    WinSendMsg(list_, DWM_MOVECURSOR, MPFROM2SHORT(CURSOR_TOROW, 0), MPFROMROW(25 + round % 3));
    WinSendMsg(list_, WM_VSCROLL, MPFROMSHORT(222), MPFROM2SHORT(c.pos, c.command));
    EXPECT_TRUE(LooksRepainted()) << c.command << " top " << Top();
  }
}

TEST_F(DirWindowTest, AFewDozenRowsLookRight) {
  // A screenshot to look at: directories and files, some selected, the active header.
  HWND list = MakeList(400, 400, 208);
  Owner().list = list;
  WinSendMsg(list, DWM_SETACTIVE, MPFROMSHORT(1), MPVOID);
  WinSendMsg(list, DWM_SETHEADER, MPFROMP("KORVANE"), MPFROMP("1,234,567 kB"));
  for (int i = 0; i < 36; ++i) {
    char line[80];
    if (i < 6)
      std::snprintf(line, sizeof line, "%-20s  <DIR>     ----  12:%02d  03-Dec-26",
                    ("dir" + std::to_string(i)).c_str(), i);
    else
      std::snprintf(line, sizeof line, "%-20s %8d  -A--  12:%02d  03-Dec-26",
                    ("file" + std::to_string(i) + ".txt").c_str(), i * 1000, i);
    Insert(i, line, i < 6 ? 1 : 0, list);
  }
  for (LONG row : {2L, 8L, 9L}) WinSendMsg(list, DWM_SETSELECTION, MPFROMROW(row), MPFROMSHORT(1));
  gfx::Surface s = Shot(list);
  if (std::string path = korvane::testing::ScreenshotPath("dirwindow.png"); !path.empty())
    gfx::WritePng(s, path);
  EXPECT_EQ(s.width, 400);
}

// The keyboard cursor: each move, with its paint, draws the row it leaves and the row it
// reaches (scrolling one row draws that one only), and what shows is what a full repaint shows.
TEST_F(DirWindowTest, CursorMovesDrawTwoRowsAtMost) {
  Fill(30, 3);
  WinSendMsg(list_, DWM_SETACTIVE, MPFROMSHORT(1), MPVOID);
  WinSendMsg(list_, DWM_SETSELECTION, MPFROMROW(4), MPFROMSHORT(1));
  struct Case {
    USHORT move;
    LONG row;  // for CURSOR_TOROW
    LONG cursor, top;
    unsigned long mostRowsDrawn;
  } cases[] = {
      {CURSOR_DOWN, 0, 1, 0, 1},  // the first move: no frame to take away yet
      {CURSOR_DOWN, 0, 2, 0, 2},        {CURSOR_TOROW, 9, 9, 0, 2},  {CURSOR_DOWN, 0, 10, 1, 2},
      {CURSOR_DOWN, 0, 11, 2, 2},       {CURSOR_UP, 0, 10, 2, 2},    {CURSOR_TOROW, 2, 2, 2, 2},
      {CURSOR_UP, 0, 1, 1, 2},          {CURSOR_UP, 0, 0, 0, 2},     {CURSOR_UP, 0, 0, 0, 0},
      {CURSOR_PAGEDOWN, 0, 10, 10, 11}, {CURSOR_END, 0, 29, 20, 11}, {CURSOR_DOWN, 0, 29, 20, 0},
      {CURSOR_PAGEUP, 0, 19, 10, 11},   {CURSOR_HOME, 0, 0, 0, 11},
  };
  Drain();
  for (const Case& c : cases) {
    const unsigned long before = DirWindowRowsDrawn(list_);
    WinSendMsg(list_, DWM_MOVECURSOR, MPFROM2SHORT(c.move, 0), MPFROMROW(c.row));
    Drain();  // the rows a move changes are drawn by the paint that follows it
    const unsigned long drawn = DirWindowRowsDrawn(list_) - before;
    gfx::Surface moved = Shot();
    EXPECT_EQ(Items()["cursor"], c.cursor) << c.move;
    EXPECT_EQ(Top(), c.top) << c.move;
    EXPECT_LE(drawn, c.mostRowsDrawn) << c.move << " to " << c.cursor;
    WinInvalidateRect(list_, nullptr, TRUE);
    gfx::Surface repainted = Shot();
    EXPECT_TRUE(moved.pixels == repainted.pixels)
        << c.move << " to " << c.cursor << " " << FirstDifference(moved, repainted);
  }
  EXPECT_EQ(Selected(), std::vector<int>{4}) << "moving selects nothing";
}

// The frame: dotted, in the row's text colour, on the cursor's row of the active list only.
TEST_F(DirWindowTest, CursorFrameShowsInTheActiveListOnly) {
  Fill(5);
  WinSendMsg(list_, DWM_SETACTIVE, MPFROMSHORT(1), MPVOID);
  EXPECT_EQ(Items()["cursor_shown"], 0);
  WinSendMsg(list_, DWM_MOVECURSOR, MPFROM2SHORT(CURSOR_TOROW, 0), MPFROMROW(2));
  EXPECT_EQ(Items()["cursor_shown"], 1);
  auto frameAt = [&](const gfx::Surface& s, LONG k) {
    const LONG bottom = kHeight - 32 - 12 * k;
    return s.Pixel(2, bottom) == kBlack && s.Pixel(2, bottom + 1) == kPaleGray &&
           s.Pixel(2, bottom + 2) == kBlack && s.Pixel(kWidth - 15, bottom) == kBlack;
  };
  gfx::Surface active = Shot();
  EXPECT_TRUE(frameAt(active, 2));
  EXPECT_FALSE(frameAt(active, 1));
  EXPECT_FALSE(frameAt(active, 3));
  WinSendMsg(list_, DWM_SETACTIVE, MPFROMSHORT(0), MPVOID);
  EXPECT_FALSE(frameAt(Shot(), 2));
  WinSendMsg(list_, DWM_SETACTIVE, MPFROMSHORT(1), MPVOID);
  EXPECT_TRUE(frameAt(Shot(), 2));
  // A click puts the cursor on its row and hides it.
  Click(20, RowY(4));
  EXPECT_EQ(Items()["cursor"], 4);
  EXPECT_EQ(Items()["cursor_shown"], 0);
  EXPECT_FALSE(frameAt(Shot(), 2));
  EXPECT_FALSE(frameAt(Shot(), 4));
}

// Inserted and deleted rows before the cursor move it along with its row; a new reading puts
// it on the first row.
TEST_F(DirWindowTest, CursorFollowsItsRow) {
  Fill(6);
  WinSendMsg(list_, DWM_MOVECURSOR, MPFROM2SHORT(CURSOR_TOROW, 0), MPFROMROW(3));
  Insert(1, "new");
  EXPECT_EQ(Items()["cursor"], 4);
  Insert(5, "after");
  EXPECT_EQ(Items()["cursor"], 4);
  WinSendMsg(list_, DWM_DELETEITEM, MPFROMROW(0), MPVOID);
  EXPECT_EQ(Items()["cursor"], 3);
  WinSendMsg(list_, DWM_DELETEITEM, MPFROMROW(3), MPVOID);
  EXPECT_EQ(Items()["cursor"], 3) << "the next row takes the deleted one's place";
  for (int i = 0; i < 3; ++i) WinSendMsg(list_, DWM_DELETEITEM, MPFROMROW(3), MPVOID);
  EXPECT_EQ(Items()["cursor"], 2) << "the cursor stays on the last row";
  WinSendMsg(list_, DWM_CLEAR, MPVOID, MPVOID);
  EXPECT_EQ(Items()["cursor"], -1);
  EXPECT_EQ(ROWFROMMR(WinSendMsg(list_, DWM_QUERYCURSOR, MPFROMSHORT(1), MPVOID)), kNoRow);
  EXPECT_EQ(LONGFROMMR(WinSendMsg(list_, DWM_QUERYCURSORSHOWN, MPVOID, MPVOID)), TRUE);
  Fill(3);
  EXPECT_EQ(ROWFROMMR(WinSendMsg(list_, DWM_QUERYCURSOR, MPVOID, MPVOID)), 0);
}

// Selecting by key tells the owner at once, row by row, then asks for one refresh.
TEST_F(DirWindowTest, CursorSelectingTellsTheOwnerAsClicksDo) {
  Fill(8, 2);
  WinSendMsg(list_, DWM_TOGGLECURSOR, MPFROMSHORT(1), MPVOID);  // Insert
  EXPECT_TRUE(Heard({Select(0, 1, 1), Info(1, 1, 0)}));
  EXPECT_EQ(Items()["cursor"], 1);
  WinSendMsg(list_, DWM_TOGGLECURSOR, MPFROMSHORT(0), MPVOID);  // Space
  EXPECT_TRUE(Heard({Select(1, 1, 1), Info(1, 1, 0)}));
  EXPECT_EQ(Items()["cursor"], 1);
  // A selecting run flips the cursor's row and paints every row reached with its state.
  WinSendMsg(list_, DWM_MOVECURSOR, MPFROM2SHORT(CURSOR_DOWN, 1), MPVOID);
  EXPECT_TRUE(Heard({Select(1, 1, 0), Info(1, 1, 0)}));
  EXPECT_EQ(Items()["cursor"], 2);
  WinSendMsg(list_, DWM_MOVECURSOR, MPFROM2SHORT(CURSOR_TOROW, 1), MPFROMROW(4));
  EXPECT_TRUE(Heard({})) << "rows 3 and 4 were unselected already";
  // A move without Shift ends the run; the next one takes the state of its first row anew.
  WinSendMsg(list_, DWM_MOVECURSOR, MPFROM2SHORT(CURSOR_TOROW, 0), MPFROMROW(1));
  WinSendMsg(list_, DWM_MOVECURSOR, MPFROM2SHORT(CURSOR_PAGEDOWN, 1), MPVOID);
  EXPECT_TRUE(Heard({Select(1, 1, 1), Select(2, 0, 1), Select(3, 0, 1), Select(4, 0, 1),
                     Select(5, 0, 1), Select(6, 0, 1), Select(7, 0, 1), Info(1, 1, 0)}));
  EXPECT_EQ(Selected(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(Items()["cursor"], 7);
}

}  // namespace
}  // namespace dwtest
