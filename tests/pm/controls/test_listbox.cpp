// List boxes: inserting (at the end, sorted, at an index), deleting, selecting with messages,
// mouse and keys, item texts and handles, searching, scrolling, the selection's colours.
#include "support/pm_fixture.h"

#include <cstring>

namespace korvane::testing {
namespace {

// Builds list boxes under a fixed id and drives them as a program and a user would, with window
// messages, clicks and keys. The helpers turn replies into signed numbers, item texts and selected
// indices, and the tests compare these with what the owner heard and with pixels of the drawn
// window. Notifications gather in a shared record, and checking or taking them uses them up, so
// each check covers what happened since the one before. Mouse tests derive their positions from
// the row height, counting y upwards from the bottom edge.
class ListBoxTest : public ControlTest {
 protected:
  // Notification checks match on id 301. The default height of 100 is also the default in RowY, so
  // a test with another height must pass it to both.
  HWND List(ULONG style = 0, LONG cy = 100) {
    return Make(WC_LISTBOX, "", style, 10, 10, 150, cy, 301);
  }
  // The reply's low 16 bits are read as a signed SHORT so that error codes compare as the negative
  // constants they are: 0xFFFF becomes -1, not 65535.
  LONG Insert(HWND h, LONG at, const char* text) {
    return (SHORT)SHORT1FROMMR(WinSendMsg(h, LM_INSERTITEM, MPFROMSHORT(at), MPFROMP(text)));
  }
  LONG Send(HWND h, ULONG msg, MPARAM mp1 = MPVOID, MPARAM mp2 = MPVOID) {
    return (SHORT)SHORT1FROMMR(WinSendMsg(h, msg, mp1, mp2));
  }
  // The buffer starts full of 'Z', so an empty result means that the list wrote a terminator
  // itself. The size passed must stay within the buffer's 300 bytes.
  std::string ItemText(HWND h, LONG i, USHORT size = 260) {
    char buffer[300];
    memset(buffer, 'Z', sizeof buffer);
    WinSendMsg(h, LM_QUERYITEMTEXT, MPFROM2SHORT(i, size), MPFROMP(buffer));
    return buffer;
  }
  std::vector<std::string> All(HWND h) {
    std::vector<std::string> out;
    for (LONG i = 0; i < Send(h, LM_QUERYITEMCOUNT); ++i) out.push_back(ItemText(h, i));
    return out;
  }
  // Collects the selected indices in ascending order, whatever the selection style.
  std::vector<LONG> Selected(HWND h) {
    std::vector<LONG> out;
    // LIT_FIRST asks for the first selected item, and passing an index back asks for the next one
    // after it. With 1 and 5 selected the replies are 1, 5, LIT_NONE.
    for (LONG i = Send(h, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST)); i != LIT_NONE;
         i = Send(h, LM_QUERYSELECTION, MPFROMSHORT(i)))
      out.push_back(i);
    return out;
  }
  // One line of the font: 8 vertical dialog units for 10 points, 8/5 pixel a point normally.
  LONG RowHeight() {
    const gfx::Font* font = gfx::DefaultFont();
    // Adding 2 before dividing by 5 rounds to the nearest pixel: 10 points give (80 + 2) / 5 = 16.
    // A font whose own line is taller wins.
    return std::max(font->lineHeight, (font->points * 8 + 2) / 5);
  }
  // The middle of row `row` (0 = the top one shown) of a list `cy` high.
  LONG RowY(LONG row, LONG cy = 100) { return cy - 2 - row * RowHeight() - RowHeight() / 2; }
  void Fill(HWND h, int n) {
    for (int i = 0; i < n; ++i) Insert(h, LIT_END, ("item " + std::to_string(i)).c_str());
  }
};

TEST_F(ListBoxTest, InsertAtTheEndAtAnIndexAndSorted) {
  Watchdog dog(20);
  struct Case {
    LONG mode;
    std::vector<std::string> expected;
  } cases[] = {
      {LIT_END, {"pear", "Apple", "fig", "apple"}},
      {LIT_SORTASCENDING, {"Apple", "apple", "fig", "pear"}},
      {LIT_SORTDESCENDING, {"pear", "fig", "apple", "Apple"}},  // the reverse of ascending
  };
  // "Apple" and "apple" differ only in case, so they show how near-ties are ordered. Descending
  // must swap them too, not keep them in the order of insertion.
  for (const Case& c : cases) {
    HWND h = List();
    for (const char* t : {"pear", "Apple", "fig", "apple"}) EXPECT_GE(Insert(h, c.mode, t), 0);
    EXPECT_EQ(All(h), c.expected) << "mode " << c.mode;
    WinDestroyWindow(h);
  }
  HWND h = List();
  EXPECT_EQ(Insert(h, LIT_END, "b"), 0);
  EXPECT_EQ(Insert(h, 0, "a"), 0);
  // An index equal to the item count is still valid and appends. With three items in the list, 4
  // leaves a gap and is refused, as are a negative number that is no LIT_ code and a null text.
  // The final check proves that the refusals added nothing.
  EXPECT_EQ(Insert(h, 2, "c"), 2);
  EXPECT_EQ(Insert(h, 4, "past the end"), LIT_ERROR);
  EXPECT_EQ(Insert(h, -7, "bad"), LIT_ERROR);
  EXPECT_EQ(Send(h, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPVOID), LIT_ERROR);
  EXPECT_EQ(All(h), (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(ListBoxTest, DeleteAnswersWhatIsLeft) {
  Watchdog dog(20);
  HWND h = List();
  Fill(h, 3);
  // The reply is the number of items left, here 2 of 3, not the deleted index. Index 2 was valid
  // before this deletion and is out of range after it.
  EXPECT_EQ(Send(h, LM_DELETEITEM, MPFROMSHORT(1)), 2);
  EXPECT_EQ(All(h), (std::vector<std::string>{"item 0", "item 2"}));
  EXPECT_EQ(Send(h, LM_DELETEITEM, MPFROMSHORT(2)), LIT_ERROR);
  EXPECT_EQ(Send(h, LM_DELETEITEM, MPFROMSHORT(-1)), LIT_ERROR);
  EXPECT_TRUE(Send(h, LM_DELETEALL));
  EXPECT_EQ(Send(h, LM_QUERYITEMCOUNT), 0);
  EXPECT_EQ(Send(h, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST)), LIT_NONE);
  // An empty list has no top item, so the answer is LIT_NONE rather than 0.
  EXPECT_EQ(Send(h, LM_QUERYTOPINDEX), LIT_NONE);
}

TEST_F(ListBoxTest, SingleSelectionKeepsOneAndTellsTheOwner) {
  Watchdog dog(20);
  HWND h = List();
  Fill(h, 5);
  EXPECT_TRUE(Send(h, LM_SELECTITEM, MPFROMSHORT(2), MPFROMSHORT(TRUE)));
  EXPECT_TRUE(Send(h, LM_SELECTITEM, MPFROMSHORT(3), MPFROMSHORT(TRUE)));
  EXPECT_TRUE(Send(h, LM_SELECTITEM, MPFROMSHORT(3), MPFROMSHORT(TRUE)));  // no change
  EXPECT_EQ(Selected(h), (std::vector<LONG>{3}));
  // Asking for the next selection after 3 finds nothing, which is what ends the loop in Selected
  // after one item.
  EXPECT_EQ(Send(h, LM_QUERYSELECTION, MPFROMSHORT(3)), LIT_NONE);
  // LIT_NONE as the index clears the selection, and the owner is told of that as well.
  EXPECT_TRUE(Send(h, LM_SELECTITEM, MPFROMSHORT(LIT_NONE), MPFROMSHORT(FALSE)));
  EXPECT_EQ(Selected(h), (std::vector<LONG>{}));
  EXPECT_FALSE(Send(h, LM_SELECTITEM, MPFROMSHORT(5), MPFROMSHORT(TRUE)));
  EXPECT_FALSE(Send(h, LM_SELECTITEM, MPFROMSHORT(-9), MPFROMSHORT(TRUE)));
  // The three notifications belong to selecting 2, selecting 3 and clearing. Selecting 3 again and
  // the two refused indices stay silent.
  EXPECT_TRUE(
      Sequence({Control(301, LN_SELECT), Control(301, LN_SELECT), Control(301, LN_SELECT)}));
}

TEST_F(ListBoxTest, MultipleSelection) {
  Watchdog dog(20);
  HWND h = List(LS_MULTIPLESEL);
  Fill(h, 6);
  for (int i : {1, 4, 5}) Send(h, LM_SELECTITEM, MPFROMSHORT(i), MPFROMSHORT(TRUE));
  Send(h, LM_SELECTITEM, MPFROMSHORT(4), MPFROMSHORT(FALSE));
  EXPECT_EQ(Selected(h), (std::vector<LONG>{1, 5}));
  // With multiple selection a click toggles its own row and leaves the others alone: row 2 goes
  // on, row 1 goes off, and 5 stays, so {1, 5} becomes {2, 5}.
  Click(h, 20, RowY(2));
  Click(h, 20, RowY(1));
  EXPECT_EQ(Selected(h), (std::vector<LONG>{2, 5}));
  EXPECT_EQ(Items(h),
            "{\"items\":[{\"selected\":false,\"text\":\"item "
            "0\"},{\"selected\":false,\"text\":\"item 1\"},"
            "{\"selected\":true,\"text\":\"item 2\"},{\"selected\":false,\"text\":\"item 3\"},"
            "{\"selected\":false,\"text\":\"item 4\"},{\"selected\":true,\"text\":\"item 5\"}]}");
}

TEST_F(ListBoxTest, ItemTextsLengthsAndHandles) {
  Watchdog dog(20);
  HWND h = List();
  Insert(h, LIT_END, "abcdef");
  Insert(h, LIT_END, "\xC3\xA4\xC3\xB6");  // two characters, four bytes
  EXPECT_EQ(Send(h, LM_QUERYITEMTEXTLENGTH, MPFROMSHORT(0)), 6);
  EXPECT_EQ(Send(h, LM_QUERYITEMTEXTLENGTH, MPFROMSHORT(2)), LIT_ERROR);
  // The size includes the terminator, so 4 leaves three bytes for text. In the second item three
  // bytes would cut the second character in half, so the copy stops after two.
  EXPECT_EQ(ItemText(h, 0, 4), "abc");
  EXPECT_EQ(ItemText(h, 1, 4), "\xC3\xA4");  // never half a character
  EXPECT_EQ(ItemText(h, 7), "");
  EXPECT_EQ(Send(h, LM_QUERYITEMTEXT, MPFROM2SHORT(0, 10), MPVOID), 0);
  EXPECT_TRUE(Send(h, LM_SETITEMTEXT, MPFROMSHORT(0), MPFROMP("new")));
  EXPECT_FALSE(Send(h, LM_SETITEMTEXT, MPFROMSHORT(9), MPFROMP("x")));
  EXPECT_EQ(ItemText(h, 0), "new");
  EXPECT_TRUE(Send(h, LM_SETITEMHANDLE, MPFROMSHORT(1), MPFROMLONG(0xBEEF)));
  EXPECT_FALSE(Send(h, LM_SETITEMHANDLE, MPFROMSHORT(2), MPFROMLONG(1)));
  // This reads the full reply instead of using Send, whose cast to SHORT would turn 0xBEEF into
  // -16657.
  EXPECT_EQ(LONGFROMMR(WinSendMsg(h, LM_QUERYITEMHANDLE, MPFROMSHORT(1), MPVOID)), 0xBEEFu);
  EXPECT_EQ(LONGFROMMR(WinSendMsg(h, LM_QUERYITEMHANDLE, MPFROMSHORT(5), MPVOID)), 0u);
}

TEST_F(ListBoxTest, SearchString) {
  Watchdog dog(20);
  HWND h = List();
  for (const char* t : {"Zip", "Arj", "zoo", "Lha", "Arc"}) Insert(h, LIT_END, t);
  struct Case {
    USHORT flags;
    SHORT start;
    const char* text;
    LONG found;
  } cases[] = {
      {0, LIT_FIRST, "arj", 1},           {LSS_CASESENSITIVE, LIT_FIRST, "arj", LIT_NONE},
      {LSS_PREFIX, LIT_FIRST, "Ar", 1},   {LSS_PREFIX, 1, "Ar", 4},
      {LSS_PREFIX, 4, "Ar", 1},  // wraps around
      {LSS_SUBSTRING, LIT_FIRST, "o", 2}, {LSS_SUBSTRING | LSS_CASESENSITIVE, LIT_FIRST, "Z", 0},
      {0, 9, "Zip", LIT_ERROR},
  };
  // With no flags, case is ignored. The search begins after the start index, so "Ar" from 1 finds
  // 4, and from 4 it wraps round to 1. A start index outside the list is an error, distinct from
  // LIT_NONE for no match.
  for (const Case& c : cases)
    EXPECT_EQ(Send(h, LM_SEARCHSTRING, MPFROM2SHORT(c.flags, c.start), MPFROMP(c.text)), c.found)
        << c.text << " flags " << c.flags << " from " << c.start;
}

TEST_F(ListBoxTest, ClickSelectsDoubleClickEnters) {
  Watchdog dog(20);
  HWND h = List();
  Fill(h, 4);
  Click(h, 30, RowY(2));
  EXPECT_EQ(Selected(h), (std::vector<LONG>{2}));
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), h);
  // The focus arrives before the selection changes, and the owner hears them in that order.
  EXPECT_TRUE(Sequence({Control(301, LN_SETFOCUS), Control(301, LN_SELECT)}));
  DoubleClick(h, 30, RowY(1));
  EXPECT_EQ(Selected(h), (std::vector<LONG>{1}));
  // The double click lands on another row, so its first press selects and the second enters. There
  // is no second LN_SETFOCUS because the list already has the focus.
  EXPECT_TRUE(Sequence({Control(301, LN_SELECT), Control(301, LN_ENTER)}));
  // With 16-pixel rows the middle of row 3 is at y = 42, so this click is at y = 2: still inside
  // the list's edge, but under the last item.
  Click(h, 30, RowY(3) - 40);  // below the last item: nothing
  EXPECT_EQ(Selected(h), (std::vector<LONG>{1}));
}

TEST_F(ListBoxTest, KeysMoveTheSelectionEnterEntersOthersGoToTheOwner) {
  Watchdog dog(20);
  HWND h = List();
  Fill(h, 30);
  WinSetFocus(HWND_DESKTOP, h);
  // The steps below are relative moves and need a known starting point.
  Send(h, LM_SELECTITEM, MPFROMSHORT(0), MPFROMSHORT(TRUE));
  struct Step {
    unsigned vk;
    char32_t ch;
    LONG selected;
  } steps[] = {
      {VK_DOWN, 0, 1}, {VK_DOWN, 0, 2}, {VK_UP, 0, 1}, {VK_END, 0, 29},      {VK_DOWN, 0, 29},
      {VK_HOME, 0, 0}, {VK_UP, 0, 0},   {0, 'i', 1},   {VK_PAGEDOWN, 0, -2},
  };
  // Up and Down stop at the ends instead of wrapping. Typing 'i' on item 0 moves to the next item
  // that starts with it, item 1. The -2 for Page Down skips the exact check, because the distance
  // depends on the row height.
  for (const Step& s : steps) {
    Key(s.vk, s.ch);
    if (s.selected >= 0) {
      EXPECT_EQ(Selected(h), (std::vector<LONG>{s.selected})) << "vk " << s.vk;
    }
  }
  EXPECT_GT(Selected(h).at(0), 1);
  EXPECT_GE(Selected(h).at(0), Send(h, LM_QUERYTOPINDEX));
  // Drops the notifications of the moves above, so that the next check sees Enter alone.
  Heard_();
  Key(VK_NEWLINE, '\r', 0, SCAN_ENTER);
  EXPECT_TRUE(Sequence({Control(301, LN_ENTER)}, {WM_CONTROL}));
  Key(VK_TAB, '\t');
  // The list has no use for Tab, so the WM_CHAR itself must reach the owner, with the virtual key
  // in the high word of its second parameter.
  std::vector<Heard> heard = Heard_({WM_CHAR});
  ASSERT_FALSE(heard.empty());
  EXPECT_EQ(heard[0].hi2(), VK_TAB);
}

TEST_F(ListBoxTest, TopIndexAndItsScrollBar) {
  Watchdog dog(20);
  HWND h = List();
  Fill(h, 100);
  // Two pixels of edge at the top and at the bottom leave 96 for rows: six of 16 pixels. The
  // highest top index for 100 items is then 94, which is also the end of the bar's range.
  LONG rows = (100 - 4) / RowHeight();
  HWND bar = WinWindowFromID(h, FID_VERTSCROLL);
  ASSERT_TRUE(bar);
  MRESULT range = WinSendMsg(bar, SBM_QUERYRANGE, MPVOID, MPVOID);
  EXPECT_EQ(SHORT1FROMMR(range), 0);
  EXPECT_EQ(SHORT2FROMMR(range), 100 - rows);
  EXPECT_TRUE(Send(h, LM_SETTOPINDEX, MPFROMSHORT(10)));
  EXPECT_EQ(Send(h, LM_QUERYTOPINDEX), 10);
  EXPECT_EQ(Send(bar, SBM_QUERYPOS), 10);
  // Index 99 exists, so the call succeeds and the top is held at the last full page. Index 100
  // does not exist and is refused.
  EXPECT_TRUE(Send(h, LM_SETTOPINDEX, MPFROMSHORT(99)));  // never past the last page
  EXPECT_EQ(Send(h, LM_QUERYTOPINDEX), 100 - rows);
  EXPECT_FALSE(Send(h, LM_SETTOPINDEX, MPFROMSHORT(100)));
  // The bar's down arrow scrolls the list by one.
  Send(h, LM_SETTOPINDEX, MPFROMSHORT(0));
  SWP swp;
  WinQueryWindowPos(bar, &swp);
  // y counts from the bottom, so 3 pixels up is on the down arrow.
  Click(bar, swp.cx / 2, 3);
  EXPECT_EQ(Send(h, LM_QUERYTOPINDEX), 1);
  EXPECT_EQ(Send(bar, SBM_QUERYPOS), 1);
  // Selecting an item out of view brings it into view.
  Send(h, LM_SELECTITEM, MPFROMSHORT(60), MPFROMSHORT(TRUE));
  LONG top = Send(h, LM_QUERYTOPINDEX);
  EXPECT_LE(top, 60);
  EXPECT_GT(top + rows, 60);
}

TEST_F(ListBoxTest, FewItemsCannotScroll) {
  Watchdog dog(20);
  HWND h = List();
  Fill(h, 2);
  // The index is valid, so the call succeeds, but with both items in view the top stays at 0.
  EXPECT_TRUE(Send(h, LM_SETTOPINDEX, MPFROMSHORT(1)));
  EXPECT_EQ(Send(h, LM_QUERYTOPINDEX), 0);
  HWND bar = WinWindowFromID(h, FID_VERTSCROLL);
  EXPECT_EQ(LONGFROMMR(WinSendMsg(bar, SBM_QUERYRANGE, MPVOID, MPVOID)), 0u);
}

TEST_F(ListBoxTest, SelectedRowInHiliteColoursOthersOnWhite) {
  Watchdog dog(20);
  HWND h = List();
  Fill(h, 3);
  Send(h, LM_SELECTITEM, MPFROMSHORT(1), MPFROMSHORT(TRUE));
  gfx::Surface s = Shot(h);
  // Far right of each row, clear of its text.
  EXPECT_EQ((LONG)s.Pixel(120, RowY(0)), 0xFFFFFF);
  EXPECT_EQ((LONG)s.Pixel(120, RowY(1)), 0x808080);
  EXPECT_EQ((LONG)s.Pixel(120, RowY(2)), 0xFFFFFF);
  EXPECT_EQ((LONG)s.Pixel(0, 50), 0x808080);  // the sunken edge
  EXPECT_EQ((LONG)s.Pixel(149, 50), 0xFFFFFF);
  bool whiteText = false;
  // Looks for at least one white pixel among the glyphs of the selected row, starting at 3 to stay
  // clear of the edge.
  for (LONG x = 3; x < 60; ++x) whiteText |= s.Pixel(x, RowY(1)) == 0xFFFFFF;
  EXPECT_TRUE(whiteText);
  // Presentation parameters change the colours.
  LONG blue = CLR_BLUE;
  WinSetPresParam(h, PP_HILITEBACKGROUNDCOLORINDEX, sizeof blue, &blue);
  // Reads the window anew, since the picture in s was taken before the colour changed.
  EXPECT_EQ(Pixel(h, 120, RowY(1)), 0x0000FF);
}

TEST_F(ListBoxTest, ThousandsOfItems) {
  Watchdog dog(30);
  HWND h = List(0, 200);
  Fill(h, 5000);
  EXPECT_EQ(Send(h, LM_QUERYITEMCOUNT), 5000);
  EXPECT_EQ(ItemText(h, 4999), "item 4999");
  Key(VK_END);
  Send(h, LM_SELECTITEM, MPFROMSHORT(4321), MPFROMSHORT(TRUE));
  EXPECT_EQ(Send(h, LM_SEARCHSTRING, MPFROM2SHORT(0, LIT_FIRST), MPFROMP("item 4321")), 4321);
  EXPECT_EQ(Selected(h), (std::vector<LONG>{4321}));
}

TEST_F(ListBoxTest, OwnerMayDestroyTheListWhileItNotifies) {
  Watchdog dog(20);
  HWND h = List();
  Fill(h, 3);
  g_destroyOnControl = h;
  // Taking the focus away first makes the click begin with LN_SETFOCUS, so the list can be
  // destroyed before it has dealt with the selection.
  WinSetFocus(HWND_DESKTOP, top_);
  Click(h, 30, RowY(1));
  EXPECT_FALSE(WinIsWindow(hab_, h));
  // The capture must not outlive the window, or later mouse input would still be aimed at it.
  EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), NULLHANDLE);
}

}  // namespace
}  // namespace korvane::testing

namespace korvane::testing {
namespace {

TEST_F(ListBoxTest, HorizontalScrollingOfLongItems) {
  Watchdog dog(20);
  HWND h = List(LS_HORZSCROLL);
  HWND bar = WinWindowFromID(h, FID_HORZSCROLL);
  ASSERT_TRUE(bar);
  Insert(h, LIT_END, "short");
  EXPECT_EQ(LONGFROMMR(WinSendMsg(bar, SBM_QUERYRANGE, MPVOID, MPVOID)), 0u);  // all of it fits
  Insert(h, LIT_END, "a much longer item text that cannot fit into the list's width at all");
  LONG last = (SHORT)SHORT2FROMMR(WinSendMsg(bar, SBM_QUERYRANGE, MPVOID, MPVOID));
  EXPECT_GT(last, 0);
  gfx::Surface before = Shot(h);
  // Sends what the bar sends when its slider is moved. Comparing the pixels afterwards shows that
  // the text really shifted, not just the bar's position.
  WinSendMsg(h, WM_HSCROLL, MPFROMSHORT(FID_HORZSCROLL), MPFROM2SHORT(last, SB_SLIDERPOSITION));
  EXPECT_EQ(Send(bar, SBM_QUERYPOS), last);
  EXPECT_NE(Shot(h).pixels, before.pixels);
  Send(h, LM_DELETEITEM, MPFROMSHORT(1));
  // Deleting the widest item must shrink the range again, back to nothing to scroll.
  EXPECT_EQ(LONGFROMMR(WinSendMsg(bar, SBM_QUERYRANGE, MPVOID, MPVOID)), 0u);
}

}  // namespace
}  // namespace korvane::testing

namespace korvane::testing {
namespace {

// The worker thread fills the panels' lists and sets texts by synchronous sends while the main
// thread keeps taking its messages.
TEST_F(ListBoxTest, FilledFromAnotherThreadBySends) {
  Watchdog dog(30);
  HWND h = List();
  HWND field = Make(WC_ENTRYFIELD, "", ES_MARGIN, 10, 150, 150, 20, 205);
  WinSendMsg(field, EM_SETTEXTLIMIT, MPFROMSHORT(260), MPVOID);
  constexpr ULONG kDone = WM_USER + 7;
  std::thread worker([&] {
    // A thread needs its own anchor block and message queue before it can send to windows of
    // another thread.
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    for (int i = 0; i < 200; ++i) {
      std::string text = "entry " + std::to_string(i);
      // The text lives for one round of the loop. That is enough because WinSendMsg returns after
      // the list has handled the message.
      WinSendMsg(h, LM_INSERTITEM, MPFROMSHORT(LIT_SORTASCENDING), MPFROMP(text.c_str()));
    }
    WinSendMsg(h, LM_SELECTITEM, MPFROMSHORT(5), MPFROMSHORT(TRUE));
    WinSetWindowText(field, "C:\\from the worker");
    // The end is posted, after the synchronous sends have all returned, so the main loop cannot
    // leave while one of them still waits for it.
    WinPostMsg(top_, kDone, MPVOID, MPVOID);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
  });
  QMSG q;
  // The worker's sends are answered while this thread fetches messages. Joining before this loop
  // would leave both threads waiting for each other.
  while (WinGetMsg(hab_, &q, NULLHANDLE, 0, 0)) {
    if (q.msg == kDone) break;
    WinDispatchMsg(hab_, &q);
  }
  worker.join();
  EXPECT_EQ(Send(h, LM_QUERYITEMCOUNT), 200);
  EXPECT_EQ(ItemText(h, 0), "entry 0");
  EXPECT_EQ(ItemText(h, 1), "entry 1");
  // The order is by text, not by number, so "entry 10" comes before "entry 2".
  EXPECT_EQ(ItemText(h, 2), "entry 10");
  EXPECT_EQ(Selected(h), (std::vector<LONG>{5}));
  EXPECT_EQ(Text(field), "C:\\from the worker");
  std::vector<Heard> heard = Heard_({WM_CONTROL});
  // The 200 insertions cause no LN_SELECT; the one explicit selection does.
  EXPECT_EQ(std::count(heard.begin(), heard.end(), Control(301, LN_SELECT)), 1);
  EXPECT_EQ(std::count(heard.begin(), heard.end(), Control(205, EN_CHANGE)), 1);
}

}  // namespace
}  // namespace korvane::testing

namespace korvane::testing {
namespace {

// While the program is busy it answers the wait pointer for its controls; the list's scroll bar
// asks through the list, under the list's id.
TEST_F(ListBoxTest, PointerOverItsScrollBarIsAskedOfTheListsOwner) {
  Watchdog dog(20);
  HWND h = List();
  HWND bar = WinWindowFromID(h, FID_VERTSCROLL);
  // Empties the record of earlier pointer questions before the move under test.
  Heard_({WM_CONTROLPOINTER});
  Move(bar, 5, 50);
  std::vector<Heard> heard = Heard_({WM_CONTROLPOINTER});
  ASSERT_FALSE(heard.empty());
  EXPECT_EQ(heard.back().lo1(), 301);
}

}  // namespace
}  // namespace korvane::testing

namespace korvane::testing {
namespace {

TEST_F(ListBoxTest, DraggingItsSliderScrollsTheList) {
  Watchdog dog(20);
  HWND h = List();
  Fill(h, 100);
  // The visible rows, as in the edge calculation for the scroll bar's range: 96 pixels over the
  // row height.
  LONG rows = (100 - 4) / RowHeight();
  HWND bar = WinWindowFromID(h, FID_VERTSCROLL);
  SWP swp;
  WinQueryWindowPos(bar, &swp);
  // The slider sits at the top of the shaft, just under the up arrow.
  LONG arrow = swp.cx;
  // Takes the arrow button to be as high as the bar is wide, and presses 2 pixels below it to
  // catch the slider rather than the arrow.
  Down(bar, swp.cx / 2, swp.cy - arrow - 2);
  Move(bar, swp.cx / 2, swp.cy / 2);
  LONG halfway = Send(h, LM_QUERYTOPINDEX);
  EXPECT_GT(halfway, 0);
  EXPECT_LT(halfway, 100 - rows);
  // The pointer leaves the bar at the bottom while the button is down. The drag must go on and
  // stop at the last page.
  Move(bar, swp.cx / 2, -50);
  Up(bar, swp.cx / 2, -50);
  EXPECT_EQ(Send(h, LM_QUERYTOPINDEX), 100 - rows);
  EXPECT_EQ(Send(bar, SBM_QUERYPOS), 100 - rows);
}

}  // namespace
}  // namespace korvane::testing
