// Combination boxes: the box keeps its field's strip, the list drops down as a window of the
// desktop and closes again, the selection by keys and mouse with its notifications, LM_ and
// EM_ messages passed on.
#include "support/pm_fixture.h"

namespace korvane::testing {
namespace {

// Drives a real combination box through window messages and simulated input, then compares what
// the box reports with what its owner heard. Each test builds its box with Combo, which fills in
// four items and discards the notifications this caused, so that a later Sequence sees only what
// the test itself set off. Sequence uses up what it compares: a second call in the same test
// covers only the steps since the first. Coordinates are Presentation Manager's, with y growing
// upwards from the bottom edge.
class ComboBoxTest : public ControlTest {
 protected:
  // The rectangle spans y 100 to 220, and the tests rely on that top of 220. The items get the
  // indexes 0 to 3 in the order listed, with none selected yet.
  HWND Combo(ULONG style = CBS_DROPDOWNLIST) {
    HWND h = Make(WC_COMBOBOX, "", style, 20, 100, 150, 120, 703);
    for (const char* t : {"Copy", "Copy as", "Move", "Delete"})
      WinSendMsg(h, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(t));
    Drain();
    Heard_();
    return h;
  }
  // Searches the whole window tree by owner, because a dropping list is a child of the desktop and
  // WinWindowFromID, which looks among the box's children, would miss it.
  HWND List(HWND h) {
    for (const korvane::pm::WindowInfo& w : korvane::pm::SnapshotWindowTree())
      if (w.owner == h && w.id == CBID_LIST) return w.hwnd;
    return NULLHANDLE;
  }
  HWND Field(HWND h) { return WinWindowFromID(h, CBID_EDIT); }
  LONG Selection(HWND h) {
    // The cast to SHORT keeps the sign, so LIT_NONE comes back as -1 and not 65535.
    return (SHORT)SHORT1FROMMR(WinSendMsg(h, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), MPVOID));
  }
  bool Showing(HWND h) { return LONGFROMMR(WinSendMsg(h, CBM_ISLISTSHOWING, MPVOID, MPVOID)) != 0; }
  void ClickButton(HWND h) {
    SWP swp;
    WinQueryWindowPos(h, &swp);
    // Four pixels in from the right edge lies on the drop button; the size is queried because the
    // box doesn't keep the height it was created with.
    Click(h, swp.cx - 4, swp.cy / 2);
  }
};

TEST_F(ComboBoxTest, KeepsTheFieldStripAtTheTopOfItsRectangle) {
  Watchdog dog(20);
  HWND h = Combo();
  SWP swp;
  WinQueryWindowPos(h, &swp);
  EXPECT_LT(swp.cy, 40);
  EXPECT_EQ(swp.y + swp.cy, 220);  // the top stays where the rectangle's top was
  EXPECT_EQ(swp.cx, 150);
  // A later size is taken the same way.
  WinSetWindowPos(h, NULLHANDLE, 20, 50, 150, 100, SWP_MOVE | SWP_SIZE);
  WinQueryWindowPos(h, &swp);
  // The new rectangle runs from y 50 to 150, so the strip has to move up to end at 150.
  EXPECT_EQ(swp.y + swp.cy, 150);
  EXPECT_LT(swp.cy, 40);
}

TEST_F(ComboBoxTest, ListDropsBelowAsADesktopWindowAndClosesOnAChoice) {
  Watchdog dog(20);
  HWND h = Combo();
  HWND list = List(h);
  ASSERT_TRUE(list);
  EXPECT_FALSE(WinIsWindowVisible(list));
  ClickButton(h);
  EXPECT_TRUE(Showing(h));
  EXPECT_TRUE(WinIsWindowVisible(list));
  EXPECT_EQ(WinQueryWindow(list, QW_PARENT), WinQueryDesktopWindow(hab_, 0));
  POINTL boxAt{0, 0}, listAt{0, 0};
  korvane::pm::WindowDesktopOrigin(h, &boxAt);
  korvane::pm::WindowDesktopOrigin(list, &listAt);
  SWP swp;
  WinQueryWindowPos(list, &swp);
  // With y growing upwards, the list's top edge is its origin plus its height, and it must meet
  // the box's bottom edge.
  EXPECT_EQ(listAt.y + swp.cy, boxAt.y);  // right under the field
  EXPECT_EQ(listAt.x, boxAt.x);
  EXPECT_NE(WinQueryFocus(HWND_DESKTOP), list);
  EXPECT_TRUE(Sequence({Control(703, CBN_SHOWLIST)}, {WM_CONTROL}));
  // The second row of the list.
  LONG row = korvane::pm::gfx::DefaultFont()->lineHeight;
  // Counted down from the top: 2 pixels of border, one full row, then half a row, which is the
  // middle of item 1. With 16-pixel rows that is 26 below the top.
  Click(list, 20, swp.cy - 2 - row - row / 2);
  EXPECT_FALSE(Showing(h));
  EXPECT_FALSE(WinIsWindowVisible(list));
  EXPECT_EQ(Selection(h), 1);
  EXPECT_EQ(Text(h), "Copy as");
  EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), NULLHANDLE);
  EXPECT_TRUE(Sequence({Control(703, CBN_LBSELECT)}, {WM_CONTROL}));
}

TEST_F(ComboBoxTest, ClickOutsideAndEscCloseWithoutChoosing) {
  Watchdog dog(20);
  HWND h = Combo();
  WinSendMsg(h, LM_SELECTITEM, MPFROMSHORT(2), MPFROMSHORT(TRUE));
  WinSendMsg(h, CBM_SHOWLIST, MPFROMSHORT(TRUE), MPVOID);
  EXPECT_TRUE(Showing(h));
  // The box and its list span x 20 to 170, so x 300 is clear of both.
  Click(top_, 300, 20);
  EXPECT_FALSE(Showing(h));
  ClickButton(h);
  EXPECT_TRUE(Showing(h));
  Key(VK_ESC, 0x1B, 0, SCAN_ESC);
  EXPECT_FALSE(Showing(h));
  EXPECT_EQ(Selection(h), 2);
  EXPECT_EQ(Text(h), "Move");
}

TEST_F(ComboBoxTest, UpAndDownChangeTheSelectionWithoutDropping) {
  Watchdog dog(20);
  HWND h = Combo();
  WinSetFocus(HWND_DESKTOP, h);
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), Field(h));
  Heard_();
  // From no selection the keys go to 0, 1 and back to 0: three changes, hence three CBN_LBSELECT.
  Key(VK_DOWN);
  Key(VK_DOWN);
  Key(VK_UP);
  EXPECT_FALSE(Showing(h));
  EXPECT_EQ(Selection(h), 0);
  EXPECT_EQ(Text(h), "Copy");
  EXPECT_TRUE(
      Sequence({Control(703, CBN_LBSELECT), Control(703, CBN_LBSELECT), Control(703, CBN_LBSELECT)},
               {WM_CONTROL}));
  Key(VK_DOWN, 0, KC_ALT);
  EXPECT_TRUE(Showing(h));
  Key(VK_NEWLINE, '\r', 0, SCAN_ENTER);
  EXPECT_FALSE(Showing(h));
  // Enter confirms the item already selected, so no CBN_LBSELECT comes between the two.
  EXPECT_TRUE(Sequence({Control(703, CBN_SHOWLIST), Control(703, CBN_ENTER)}, {WM_CONTROL}));
}

// With the focus a drop-down list's field shows its text highlighted, whichever item it shows,
// and no text cursor: nothing in it can be edited. Black would be the cursor or unselected text.
TEST_F(ComboBoxTest, ADropDownListHighlightsItsTextInsteadOfACursor) {
  Watchdog dog(20);
  HWND h = Combo();
  WinSendMsg(h, LM_SELECTITEM, MPFROMSHORT(1), MPFROMSHORT(TRUE));
  WinSetFocus(HWND_DESKTOP, h);
  Drain();
  auto blackPixels = [&] {
    korvane::pm::gfx::Surface s = Shot(Field(h));
    int n = 0;
    for (LONG y = 0; y < s.height; ++y)
      for (LONG x = 0; x < s.width; ++x) n += s.Pixel(x, y) == 0x000000;
    return n;
  };
  // "Copy as" has seven characters, so 0 to 7 is the whole text.
  EXPECT_EQ(LONGFROMMR(WinSendMsg(Field(h), EM_QUERYSEL, MPVOID, MPVOID)),
            LONGFROMMR(MRFROM2SHORT(0, 7)));
  EXPECT_EQ(blackPixels(), 0);
  Key(VK_DOWN);
  EXPECT_EQ(Text(h), "Move");
  EXPECT_EQ(LONGFROMMR(WinSendMsg(Field(h), EM_QUERYSEL, MPVOID, MPVOID)),
            LONGFROMMR(MRFROM2SHORT(0, 4)));
  // In an editable field Home would drop the highlight and show the cursor at the start.
  Key(VK_HOME);
  EXPECT_EQ(blackPixels(), 0);
  // Without the focus the text is plain again.
  HWND other = Make(WC_BUTTON, "Other", BS_PUSHBUTTON, 200, 10, 60, 24, 704);
  WinSetFocus(HWND_DESKTOP, other);
  Drain();
  EXPECT_GT(blackPixels(), 0);
}

TEST_F(ComboBoxTest, TypingInADropDownListPicksAnItem) {
  Watchdog dog(20);
  HWND h = Combo();
  WinSetFocus(HWND_DESKTOP, h);
  // A lower-case letter finds "Delete", item 3: the match ignores case.
  Type("d");
  EXPECT_EQ(Selection(h), 3);
  EXPECT_EQ(Text(h), "Delete");
}

TEST_F(ComboBoxTest, EditableBoxTellsFieldChanges) {
  Watchdog dog(20);
  HWND h = Combo(CBS_DROPDOWN);
  WinSetFocus(HWND_DESKTOP, h);
  Heard_();
  Type("ab");
  EXPECT_EQ(Text(h), "ab");
  EXPECT_TRUE(Sequence({Control(703, CBN_EFCHANGE), Control(703, CBN_EFCHANGE)}, {WM_CONTROL}));
  // Selecting an item shows it without an EFCHANGE.
  WinSendMsg(h, LM_SELECTITEM, MPFROMSHORT(1), MPFROMSHORT(TRUE));
  EXPECT_EQ(Text(h), "Copy as");
  EXPECT_TRUE(Sequence({Control(703, CBN_LBSELECT)}, {WM_CONTROL}));
  // EM_ messages reach the field: its limit.
  WinSendMsg(h, EM_SETTEXTLIMIT, MPFROMSHORT(3), MPVOID);
  EXPECT_EQ(Text(h), "Cop");
  EXPECT_EQ(
      Items(h),
      "{\"items\":[{\"selected\":false,\"text\":\"Copy\"},{\"selected\":true,\"text\":\"Copy as\"},"
      "{\"selected\":false,\"text\":\"Move\"},{\"selected\":false,\"text\":\"Delete\"}],\"text\":"
      "\"Cop\"}");
}

TEST_F(ComboBoxTest, DestroyingTheBoxTakesItsListAlong) {
  Watchdog dog(20);
  HWND h = Combo();
  // Taken before the box goes, since List finds the window through its owner.
  HWND list = List(h);
  WinSendMsg(h, CBM_SHOWLIST, MPFROMSHORT(TRUE), MPVOID);
  WinDestroyWindow(h);
  Drain();
  EXPECT_FALSE(WinIsWindow(hab_, list));
  EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), NULLHANDLE);
}

}  // namespace
}  // namespace korvane::testing

namespace korvane::testing {
namespace {

TEST_F(ComboBoxTest, SimpleBoxShowsItsListBelowTheField) {
  Watchdog dog(20);
  HWND h = Combo(CBS_SIMPLE);
  SWP swp;
  WinQueryWindowPos(h, &swp);
  EXPECT_EQ(swp.cy, 120);  // keeps its whole rectangle
  // Here the list is a child of the box, so its ID finds it directly.
  HWND list = WinWindowFromID(h, CBID_LIST);
  ASSERT_TRUE(list);
  EXPECT_TRUE(WinIsWindowVisible(list));
  EXPECT_TRUE(Showing(h));
  LONG row = korvane::pm::gfx::DefaultFont()->lineHeight;
  SWP ls;
  WinQueryWindowPos(list, &ls);
  // Two full rows and a half below the border is the middle of the third row, item 2.
  Click(list, 20, ls.cy - 2 - 2 * row - row / 2);
  EXPECT_EQ(Selection(h), 2);
  EXPECT_EQ(Text(h), "Move");
}

}  // namespace
}  // namespace korvane::testing

namespace korvane::testing {
namespace {

TEST_F(ComboBoxTest, FocusLeavingTheBoxClosesTheListFocusGivenToTheListStaysInTheField) {
  Watchdog dog(20);
  HWND h = Combo();
  HWND other = Make(WC_ENTRYFIELD, "", ES_MARGIN, 20, 20, 100, 20, 9);
  WinSetFocus(HWND_DESKTOP, h);
  WinSendMsg(h, CBM_SHOWLIST, MPFROMSHORT(TRUE), MPVOID);
  // The list must stay open although the focus leaves the field for a moment, since its new holder
  // belongs to the same box.
  WinSetFocus(HWND_DESKTOP, List(h));  // as a window manager might on showing it
  Drain();
  EXPECT_TRUE(Showing(h));
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), Field(h));
  WinSetFocus(HWND_DESKTOP, other);
  Drain();
  EXPECT_FALSE(Showing(h));
}

}  // namespace
}  // namespace korvane::testing
