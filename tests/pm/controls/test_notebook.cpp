// The notebook as the settings dialog uses it: six major-tab pages on the right, automatic page
// size, switching by mouse and keyboard, what the owner hears, and the page area's size in both
// layouts.
#include "support/pm_fixture.h"

#include <nlohmann/json.hpp>

namespace korvane::testing {
namespace {

using namespace korvane::pm;

// Drives a notebook window with BKM_ messages, clicks and keys, then compares its own answers with
// which page windows are visible and what the owner heard. Build must run first in the tests that
// use the fixture's members; the template test loads its own dialog instead. The owner is a
// recorder window, so notifications land in a log that Take reads, and the globals g_vetoTurn and
// g_lastSelect carry the owner's answer and the last turn. A string's place in kTabs is also the
// index of its page in ids_ and pages_.
const char* kTabs[] = {"~General",     "~Drive buttons", "~Archivers",
                       "~User func's", "~Buttons",       "~Fonts"};

// Holds one dialog, its notebook and six pages. Coordinates are window coordinates with the origin
// at the lower left, so a larger y is higher up.
class NotebookTest : public PmTest {
 protected:
  // The settings dialog's notebook: 406 x 195 dialog units at (7, 18), tabs of 110 x 30.
  void Build(bool large) {
    // The layout must be chosen before the conversions below, since the pixel sizes of both
    // windows depend on it.
    SetLargeDialogUnits(large);
    dialog_ = WinCreateWindow(HWND_DESKTOP, kRecorder, "Settings", WS_VISIBLE | WS_CLIPCHILDREN, 10,
                              10, DialogUnitsToPixelsX(420), DialogUnitsToPixelsY(217), NULLHANDLE,
                              HWND_TOP, 2000, nullptr, nullptr);
    // The dialog is both parent and owner, so the recorder behind it hears the notifications. They
    // carry the notebook's id, 1.
    book_ = WinCreateWindow(
        dialog_, WC_NOTEBOOK, "Settings",
        WS_VISIBLE | WS_TABSTOP | BKS_BACKPAGESBR | BKS_MAJORTABRIGHT | BKS_SPIRALBIND,
        DialogUnitsToPixelsX(7), DialogUnitsToPixelsY(18), DialogUnitsToPixelsX(406),
        DialogUnitsToPixelsY(195), dialog_, HWND_TOP, 1, nullptr, nullptr);
    ASSERT_TRUE(book_);
    // The tab size is given in pixels and is the same in both layouts. Tab() and the calls of
    // NotebookPageArea repeat the 110, and Tab() the 30, so these numbers must change together.
    WinSendMsg(book_, BKM_SETDIMENSIONS, MPFROM2SHORT(110, 30), MPFROMSHORT(BKA_MAJORTAB));
    WinSendMsg(book_, BKM_SETNOTEBOOKCOLORS, MPFROMLONG(CLR_PALEGRAY),
               MPFROMLONG(BKA_BACKGROUNDPAGECOLORINDEX));
    // Each page is appended with BKA_LAST, so the order of insertion, the order of tabs and the
    // indices of ids_ and pages_ agree.
    for (int i = 0; i < 6; ++i) {
      ULONG id = LONGFROMMR(WinSendMsg(book_, BKM_INSERTPAGE, 0,
                                       MPFROM2SHORT(BKA_MAJOR | BKA_AUTOPAGESIZE, BKA_LAST)));
      ids_.push_back(id);
      WinSendMsg(book_, BKM_SETTABTEXT, MPFROMLONG(id), MPFROMP(kTabs[i]));
      // A page is a dialog loaded with the notebook's dialog as parent and owner.
      HWND page = WinCreateWindow(dialog_, kRecorder, nullptr, WS_VISIBLE, 0, 0, 100, 100, dialog_,
                                  HWND_TOP, 2100 + 100 * i, nullptr, nullptr);
      pages_.push_back(page);
      // Attaching hands the window over to the notebook, which reparents it and, because of
      // BKA_AUTOPAGESIZE, resizes it from 100 x 100 to the page area.
      WinSendMsg(book_, BKM_SETPAGEWINDOWHWND, MPFROMLONG(id), MPFROMHWND(page));
    }
    // Building causes messages of its own. They are handled and forgotten here, so that a test
    // hears only what it sets off itself.
    Drain();
    HeardLog::Clear();
  }

  // Gives 0 when the notebook has no pages.
  ULONG Top() { return LONGFROMMR(WinSendMsg(book_, BKM_QUERYTOPPAGEID, 0, 0)); }
  // The middle of the k-th tab, in the notebook's coordinates.
  POINTL Tab(int k) {
    SWP nb = Pos(book_);
    RECTL area = NotebookPageArea(nb.cx, nb.cy, 110);
    (void)area;
    // Half a tab width in from the right edge, less a margin that depends on the layout. In the
    // small layout 609 - 55 - 4 gives x = 550.
    LONG x = nb.cx - 110 / 2 - (LargeDialogUnits() ? 6 : 4);
    LONG top = area.yTop + 2;
    // Tabs run downwards from just above the page area, 30 pixels each, and 15 reaches the middle
    // of one. For k = 2 that is 75 below the top, or area.yTop - 73.
    return POINTL{x, top - 30 * k - 15};
  }
  // Which page windows are visible.
  std::vector<bool> Shown() {
    // Asks the windows rather than the notebook, so comparing the result with Only(k) proves both
    // that page k is visible and that the other five are hidden.
    std::vector<bool> v;
    for (HWND p : pages_) v.push_back(WinIsWindowVisible(p));
    return v;
  }
  // k must be from 0 to 5; it is not checked.
  std::vector<bool> Only(int k) {
    std::vector<bool> v(6, false);
    v[k] = true;
    return v;
  }
  // The notebook's notifications: (code, current, new).
  struct Turn {
    USHORT code;
    ULONG from, to;
  };

  HWND dialog_ = 0, book_ = 0;
  // Parallel to pages_: ids_[i] is the notebook's id for the page whose window is pages_[i]. Build
  // appends to both, so they must be empty before it runs again.
  std::vector<ULONG> ids_;
  std::vector<HWND> pages_;
};

// 609 x 390 pixels give a 450 x 320 page; 812 x 487 give 630 x 400.
TEST_F(NotebookTest, PageAreaInBothLayouts) {
  // The notebook's 406 x 195 units become 609 x 390 in the small layout, which is 1.5 and 2 pixels
  // a unit. In the large one 2 and 2.5 give 812 x 487, the half pixel of 487.5 being dropped.
  struct {
    bool large;
    LONG cx, cy, pageCx, pageCy;
  } cases[] = {{false, 609, 390, 450, 320}, {true, 812, 487, 630, 400}};
  for (const auto& c : cases) {
    Build(c.large);
    SWP nb = Pos(book_);
    EXPECT_EQ(nb.cx, c.cx);
    EXPECT_EQ(nb.cy, c.cy);
    // All six pages are checked, so the hidden ones must have been sized too, not just the one on
    // top.
    for (HWND page : pages_) {
      SWP p = Pos(page);
      // The pages were created as children of the dialog; attaching them made the notebook their
      // parent.
      EXPECT_EQ(WinQueryWindow(page, QW_PARENT), book_);
      EXPECT_EQ(p.cx, c.pageCx) << "large " << c.large;
      EXPECT_EQ(p.cy, c.pageCy) << "large " << c.large;
    }
    RECTL area = NotebookPageArea(nb.cx, nb.cy, 110);
    EXPECT_EQ(area.xRight - area.xLeft, c.pageCx);
    EXPECT_EQ(area.yTop - area.yBottom, c.pageCy);
    // A position is relative to the parent, by now the notebook, so it compares directly with the
    // computed area.
    SWP first = Pos(pages_[0]);
    EXPECT_EQ(first.x, area.xLeft);
    EXPECT_EQ(first.y, area.yBottom);
    // The page area is painted in the page colour, the tabs stand to its right.
    gfx::Surface shot = Shot(book_);
    // Five pixels below the page area, where no page window covers the notebook's own painting.
    // The colour is the CLR_PALEGRAY set in Build.
    EXPECT_EQ(shot.Pixel(area.xRight - 1, area.yBottom - 5), 0xCCCCCCu);
    // The second round builds everything anew. Without clearing the vectors, indices 0 to 5 would
    // still name the pages of the destroyed dialog.
    WinDestroyWindow(dialog_);
    ids_.clear();
    pages_.clear();
  }
}

// The settings dialog as templates describe it: the notebook item of 406 x 195 units and pages
// of 300 x 160 units loaded as dialogs and attached; the pages take the page area.
const DialogTemplate kSettings{
    9200,
    "Settings",
    FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER,
    WS_VISIBLE,
    27,
    17,
    420,
    217,
    nullptr,
    {{WC_NOTEBOOK, "Settings", 1, WS_VISIBLE | WS_TABSTOP | BKS_BACKPAGESBR | BKS_MAJORTABRIGHT, 7,
      18, 406, 195},
     {WC_BUTTON, "Use", 1, WS_VISIBLE | WS_TABSTOP | BS_DEFAULT, 6, 4, 62, 14}}};
// At the small layout's 1.5 x 2 pixels a unit, 300 x 160 units are already the 450 x 320 page
// area. In the large layout they would be 600 x 400, so the expected width of 630 shows that the
// notebook stretches the page.
const DialogTemplate kPage{
    9210,    nullptr,
    0,       0,
    0,       0,
    300,     160,
    nullptr, {{WC_BUTTON, "~Browse", 316, WS_VISIBLE | WS_TABSTOP, 10, 10, 60, 14}}};

TEST_F(NotebookTest, PagesLoadedFromTemplatesFillThePageArea) {
  RegisterDialogTemplate(&kSettings);
  RegisterDialogTemplate(&kPage);
  struct {
    bool large;
    LONG cx, cy;
  } cases[] = {{false, 450, 320}, {true, 630, 400}};
  for (const auto& c : cases) {
    // Set before loading, because the templates' units are turned into pixels for the current
    // layout.
    SetLargeDialogUnits(c.large);
    HWND dialog = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, nullptr, 0, 9200, nullptr);
    ASSERT_TRUE(dialog);
    HWND book = WinWindowFromID(dialog, 1);
    // The template gives id 1 to the notebook and to the "Use" button alike, so the class confirms
    // which of them the lookup found.
    ASSERT_EQ(WindowClassName(book), "WC_NOTEBOOK");
    WinSendMsg(book, BKM_SETDIMENSIONS, MPFROM2SHORT(110, 30), MPFROMSHORT(BKA_MAJORTAB));
    ULONG id = LONGFROMMR(
        WinSendMsg(book, BKM_INSERTPAGE, 0, MPFROM2SHORT(BKA_MAJOR | BKA_AUTOPAGESIZE, BKA_LAST)));
    HWND page = WinLoadDlg(dialog, dialog, nullptr, 0, 9210, nullptr);
    ASSERT_TRUE(page);
    EXPECT_TRUE(
        LONGFROMMR(WinSendMsg(book, BKM_SETPAGEWINDOWHWND, MPFROMLONG(id), MPFROMHWND(page))));
    Drain();
    SWP p = Pos(page);
    EXPECT_EQ(p.cx, c.cx) << "large " << c.large;
    EXPECT_EQ(p.cy, c.cy) << "large " << c.large;
    EXPECT_TRUE(WinIsWindowVisible(page));
    // A window counts as visible only if its parents are too, so this also covers the page and the
    // notebook around the button.
    EXPECT_TRUE(WinIsWindowVisible(WinWindowFromID(page, 316)));
    if (!c.large) SaveShot(dialog, "settings-dialog");
    WinDestroyWindow(dialog);
    // The page went with the dialog, as it was a child of the notebook inside it.
    EXPECT_FALSE(WinIsWindow(hab_, page));
  }
}

TEST_F(NotebookTest, PagesTabsAndQueries) {
  Build(false);
  SaveShot(dialog_, "notebook");
  EXPECT_EQ(LONGFROMMR(WinSendMsg(book_, BKM_QUERYPAGECOUNT, 0, 0)), 6u);
  EXPECT_EQ(Top(), ids_[0]) << "the first page is on top";
  EXPECT_EQ(Shown(), Only(0));
  // BKA_FIRST and BKA_LAST need no reference page, so mp1 is 0; BKA_NEXT and BKA_PREV below start
  // from the page given there.
  EXPECT_EQ(LONGFROMMR(WinSendMsg(book_, BKM_QUERYPAGEID, 0, MPFROM2SHORT(BKA_FIRST, 0))), ids_[0]);
  EXPECT_EQ(LONGFROMMR(WinSendMsg(book_, BKM_QUERYPAGEID, 0, MPFROM2SHORT(BKA_LAST, 0))), ids_[5]);
  EXPECT_EQ(LONGFROMMR(
                WinSendMsg(book_, BKM_QUERYPAGEID, MPFROMLONG(ids_[2]), MPFROM2SHORT(BKA_NEXT, 0))),
            ids_[3]);
  EXPECT_EQ(LONGFROMMR(
                WinSendMsg(book_, BKM_QUERYPAGEID, MPFROMLONG(ids_[2]), MPFROM2SHORT(BKA_PREV, 0))),
            ids_[1]);
  // Nothing follows the last page: the answer is 0, with no wrap to the first.
  EXPECT_EQ(LONGFROMMR(
                WinSendMsg(book_, BKM_QUERYPAGEID, MPFROMLONG(ids_[5]), MPFROM2SHORT(BKA_NEXT, 0))),
            0u);
  EXPECT_EQ(HWNDFROMMP(WinSendMsg(book_, BKM_QUERYPAGEWINDOWHWND, MPFROMLONG(ids_[3]), 0)),
            pages_[3]);
  char text[32] = {};
  BOOKTEXT bt{text, sizeof text};
  // The length counts the tilde but not the terminating zero: "~User func's" has 12 characters.
  EXPECT_EQ(LONGFROMMR(WinSendMsg(book_, BKM_QUERYTABTEXT, MPFROMLONG(ids_[3]), MPFROMP(&bt))),
            12u);
  EXPECT_STREQ(text, "~User func's");
  nlohmann::json items = nlohmann::json::parse(Items(book_));
  // Page numbers in the item description start at 1, with 0 for no page, while the vectors here
  // start at 0.
  EXPECT_EQ(items["page"], 1);
  EXPECT_EQ(items["pageId"], ids_[0]);
  EXPECT_EQ(items["tabs"], (nlohmann::json{"~General", "~Drive buttons", "~Archivers",
                                           "~User func's", "~Buttons", "~Fonts"}));
  // The third tab's rectangle is where a click turns to the third page.
  ASSERT_EQ(items["tabRects"].size(), 6u);
  const nlohmann::json& third = items["tabRects"][2];
  EXPECT_EQ(third["page"], 3);
  POINTL t = Tab(2);
  // The rectangle includes its left and lower edges and excludes the right and upper ones. Tab(2)
  // is also the point that the click test uses.
  EXPECT_LE(third["x"].get<LONG>(), t.x);
  EXPECT_GT(third["x"].get<LONG>() + third["cx"].get<LONG>(), t.x);
  EXPECT_LE(third["y"].get<LONG>(), t.y);
  EXPECT_GT(third["y"].get<LONG>() + third["cy"].get<LONG>(), t.y);
}

// A click on a tab turns to its page; the owner hears "pending" and then "selected".
TEST_F(NotebookTest, ClickingATabTurnsThePage) {
  Build(false);
  POINTL t = Tab(2);
  Click(book_, t.x, t.y);
  EXPECT_EQ(Top(), ids_[2]);
  EXPECT_EQ(Shown(), Only(2));
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), book_);
  std::vector<Heard> heard = Take({WM_CONTROL});
  std::vector<std::pair<USHORT, USHORT>> codes;
  // mp1 holds the notebook's id in its low half and the notification code in its high half.
  for (const Heard& h : heard) codes.push_back({LOUSHORT(h.mp1), HIUSHORT(h.mp1)});
  EXPECT_EQ(codes, (std::vector<std::pair<USHORT, USHORT>>{{1, BKN_PAGESELECTEDPENDING},
                                                           {1, BKN_PAGESELECTED}}));
  EXPECT_EQ(g_lastSelect.hwndBook, book_);
  EXPECT_EQ(g_lastSelect.ulPageIdCur, ids_[0]);
  EXPECT_EQ(g_lastSelect.ulPageIdNew, ids_[2]);
  EXPECT_EQ(nlohmann::json::parse(Items(book_))["page"], 3);
  // Clicking the top page's tab again changes nothing.
  Click(book_, t.x, t.y);
  // Works because the Take above already removed the notifications of the first click.
  EXPECT_TRUE(Take({WM_CONTROL}).empty());
}

// A case sets either vk, for a key without a character, or ch, for a letter; the other is 0.
struct KeyCase {
  const char* name;
  unsigned vk;
  char32_t ch;
  unsigned modifiers;
  bool focusOnBook;  // else the focus is inside the top page
  int expected;      // page index after the key, from page 2
};

TEST_F(NotebookTest, KeysTurnPages) {
  // Letters pick a tab by the character after its tilde: f leads to "~Fonts", index 5. The a
  // belongs to "~Archivers", index 2, which is the starting page, so the top page stays as it is.
  // A plain Down inside a page must not turn either, unlike Down on the tab.
  const KeyCase cases[] = {
      {"Alt+PgDn", VK_PAGEDOWN, 0, KC_ALT, false, 3},
      {"Alt+PgUp", VK_PAGEUP, 0, KC_ALT, false, 1},
      {"Ctrl+PgDn", VK_PAGEDOWN, 0, KC_CTRL, true, 3},
      {"Ctrl+PgUp", VK_PAGEUP, 0, KC_CTRL, true, 1},
      {"Down on the tab", VK_DOWN, 0, 0, true, 3},
      {"Up on the tab", VK_UP, 0, 0, true, 1},
      {"Right on the tab", VK_RIGHT, 0, 0, true, 3},
      {"Home", VK_HOME, 0, 0, true, 0},
      {"End", VK_END, 0, 0, true, 5},
      {"f on the tab", 0, 'f', 0, true, 5},
      {"Alt+a in a page", 0, 'a', KC_ALT, false, 2},
      {"Down in a page", VK_DOWN, 0, 0, false, 2},
  };
  Build(false);
  // A frame as the page's window, so that its keys reach the notebook as a dialog's would.
  FRAMECDATA fcd{sizeof(FRAMECDATA), 0, 0, 0};
  HWND framePage = WinCreateWindow(dialog_, WC_FRAME, nullptr, WS_VISIBLE, 0, 0, 10, 10, dialog_,
                                   HWND_TOP, 2300, &fcd, nullptr);
  // Replaces the plain window that Build attached to this page. pages_[2] has to follow, or Shown
  // would go on looking at the old window.
  WinSendMsg(book_, BKM_SETPAGEWINDOWHWND, MPFROMLONG(ids_[2]), MPFROMHWND(framePage));
  pages_[2] = framePage;
  for (const KeyCase& c : cases) {
    // The previous case may have left another page on top, so each starts again from index 2. The
    // turn comes before the focus change, so that framePage is on view when it gets the focus.
    WinSendMsg(book_, BKM_TURNTOPAGE, MPFROMLONG(ids_[2]), 0);
    WinSetFocus(HWND_DESKTOP, c.focusOnBook ? book_ : framePage);
    Drain();
    Key(c.vk, c.ch, c.modifiers);
    EXPECT_EQ(Top(), ids_[c.expected]) << c.name;
    EXPECT_EQ(Shown(), Only(c.expected)) << c.name;
  }
}

TEST_F(NotebookTest, TheOwnerMayRefuseATurn) {
  Build(false);
  // Makes the owner refuse the turn. The message then returns false, and both the top page and the
  // visible window stay as they were.
  g_vetoTurn = true;
  EXPECT_FALSE(LONGFROMMR(WinSendMsg(book_, BKM_TURNTOPAGE, MPFROMLONG(ids_[4]), 0)));
  EXPECT_EQ(Top(), ids_[0]);
  EXPECT_EQ(Shown(), Only(0));
  // The flag is global and would go on blocking turns. Repeating the same turn without it shows
  // that the refusal, not the page id, was what stopped it.
  g_vetoTurn = false;
  EXPECT_TRUE(LONGFROMMR(WinSendMsg(book_, BKM_TURNTOPAGE, MPFROMLONG(ids_[4]), 0)));
  EXPECT_EQ(Shown(), Only(4));
}

TEST_F(NotebookTest, PageButtonsAndDeletingPages) {
  Build(false);
  SWP nb = Pos(book_);
  RECTL area = NotebookPageArea(nb.cx, nb.cy, 110);
  // The page buttons sit at the lower right of the page, below the page area: next is the right one.
  Click(book_, area.xRight - 10, area.yBottom - 15);
  EXPECT_EQ(Top(), ids_[1]);
  // The back button lies 21 pixels to the left of the next button.
  Click(book_, area.xRight - 31, area.yBottom - 15);
  EXPECT_EQ(Top(), ids_[0]);
  // Deleting the top page puts the next one on top.
  EXPECT_TRUE(
      LONGFROMMR(WinSendMsg(book_, BKM_DELETEPAGE, MPFROMLONG(ids_[0]), MPFROMSHORT(BKA_SINGLE))));
  EXPECT_EQ(Top(), ids_[1]);
  EXPECT_TRUE(WinIsWindowVisible(pages_[1]));
  EXPECT_FALSE(WinIsWindowVisible(pages_[0]));
  EXPECT_EQ(LONGFROMMR(WinSendMsg(book_, BKM_QUERYPAGECOUNT, 0, 0)), 5u);
  // Insert after a page, before a page, and first.
  ULONG after = LONGFROMMR(
      WinSendMsg(book_, BKM_INSERTPAGE, MPFROMLONG(ids_[3]), MPFROM2SHORT(BKA_MAJOR, BKA_NEXT)));
  EXPECT_EQ(LONGFROMMR(
                WinSendMsg(book_, BKM_QUERYPAGEID, MPFROMLONG(ids_[3]), MPFROM2SHORT(BKA_NEXT, 0))),
            after);
  ULONG first =
      LONGFROMMR(WinSendMsg(book_, BKM_INSERTPAGE, 0, MPFROM2SHORT(BKA_MAJOR, BKA_FIRST)));
  EXPECT_EQ(LONGFROMMR(WinSendMsg(book_, BKM_QUERYPAGEID, 0, MPFROM2SHORT(BKA_FIRST, 0))), first);
  // Seven pages go at once: the five left after the deletion and the two just inserted. BKA_ALL
  // needs no page id.
  EXPECT_TRUE(LONGFROMMR(WinSendMsg(book_, BKM_DELETEPAGE, 0, MPFROMSHORT(BKA_ALL))));
  EXPECT_EQ(LONGFROMMR(WinSendMsg(book_, BKM_QUERYPAGECOUNT, 0, 0)), 0u);
  EXPECT_EQ(Top(), 0u);
  nlohmann::json empty = nlohmann::json::parse(Items(book_));
  EXPECT_EQ(empty["page"], 0);
  EXPECT_TRUE(empty["tabs"].empty());
}

TEST_F(NotebookTest, ColoursOfThePage) {
  Build(false);
  SWP nb = Pos(book_);
  RECTL area = NotebookPageArea(nb.cx, nb.cy, 110);
  // The page colour can be set by colour index, as here, or as a direct RGB value, as below; the
  // attribute in mp2 tells which. Both samples lie 3 pixels below the page area, clear of the page
  // window.
  EXPECT_TRUE(LONGFROMMR(WinSendMsg(book_, BKM_SETNOTEBOOKCOLORS, MPFROMLONG(CLR_WHITE),
                                    MPFROMLONG(BKA_BACKGROUNDPAGECOLORINDEX))));
  EXPECT_EQ(Shot(book_).Pixel(area.xLeft + 3, area.yBottom - 3), 0xFFFFFFu);
  EXPECT_TRUE(LONGFROMMR(WinSendMsg(book_, BKM_SETNOTEBOOKCOLORS, MPFROMLONG(0x102030),
                                    MPFROMLONG(BKA_BACKGROUNDPAGECOLOR))));
  EXPECT_EQ(Shot(book_).Pixel(area.xLeft + 3, area.yBottom - 3), 0x102030u);
  // An index that names no colour is refused, and so is an unknown attribute, even with a valid
  // colour.
  EXPECT_FALSE(LONGFROMMR(WinSendMsg(book_, BKM_SETNOTEBOOKCOLORS, MPFROMLONG(999),
                                     MPFROMLONG(BKA_BACKGROUNDPAGECOLORINDEX))));
  EXPECT_FALSE(
      LONGFROMMR(WinSendMsg(book_, BKM_SETNOTEBOOKCOLORS, MPFROMLONG(CLR_RED), MPFROMLONG(77))));
}

TEST_F(NotebookTest, BadInputGetsAClearAnswer) {
  Build(false);
  EXPECT_EQ(LONGFROMMR(WinSendMsg(book_, BKM_INSERTPAGE, MPFROMLONG(999),
                                  MPFROM2SHORT(BKA_MAJOR, BKA_NEXT))),
            0u);
  // Without an order flag there is no place to insert at, so no page is made and the id is 0.
  EXPECT_EQ(LONGFROMMR(WinSendMsg(book_, BKM_INSERTPAGE, 0, MPFROM2SHORT(BKA_MAJOR, 0))), 0u);
  EXPECT_FALSE(LONGFROMMR(WinSendMsg(book_, BKM_TURNTOPAGE, MPFROMLONG(999), 0)));
  EXPECT_FALSE(LONGFROMMR(WinSendMsg(book_, BKM_SETTABTEXT, MPFROMLONG(999), MPFROMP("x"))));
  // A null text is accepted for an existing page, whereas an unknown page id fails even with a
  // proper text.
  EXPECT_TRUE(LONGFROMMR(WinSendMsg(book_, BKM_SETTABTEXT, MPFROMLONG(ids_[1]), nullptr)));
  EXPECT_FALSE(
      LONGFROMMR(WinSendMsg(book_, BKM_SETPAGEWINDOWHWND, MPFROMLONG(999), MPFROMHWND(pages_[0]))));
  EXPECT_FALSE(LONGFROMMR(
      WinSendMsg(book_, BKM_SETPAGEWINDOWHWND, MPFROMLONG(ids_[1]), MPFROMHWND(0x4444))));
  // Attaching reparents the window, so the notebook itself or the dialog that contains it would
  // end up inside its own child. Both are refused, and the parent check below confirms that
  // nothing moved.
  EXPECT_FALSE(
      LONGFROMMR(WinSendMsg(book_, BKM_SETPAGEWINDOWHWND, MPFROMLONG(ids_[1]), MPFROMHWND(book_))));
  EXPECT_FALSE(LONGFROMMR(
      WinSendMsg(book_, BKM_SETPAGEWINDOWHWND, MPFROMLONG(ids_[1]), MPFROMHWND(dialog_))));
  EXPECT_EQ(WinQueryWindow(book_, QW_PARENT), dialog_);
  EXPECT_FALSE(
      LONGFROMMR(WinSendMsg(book_, BKM_DELETEPAGE, MPFROMLONG(999), MPFROMSHORT(BKA_SINGLE))));
  EXPECT_FALSE(LONGFROMMR(
      WinSendMsg(book_, BKM_SETDIMENSIONS, MPFROM2SHORT(0, 30), MPFROMSHORT(BKA_MAJORTAB))));
  EXPECT_EQ(LONGFROMMR(WinSendMsg(book_, BKM_QUERYTABTEXT, MPFROMLONG(999), 0)), 0u);
  // "~General" has 8 characters, tilde included.
  EXPECT_EQ(LONGFROMMR(WinSendMsg(book_, BKM_QUERYTABTEXT, MPFROMLONG(ids_[0]), 0)), 8u)
      << "the length without a buffer";
  // A page window destroyed behind the notebook's back: turning to its page still works.
  WinDestroyWindow(pages_[3]);
  EXPECT_TRUE(LONGFROMMR(WinSendMsg(book_, BKM_TURNTOPAGE, MPFROMLONG(ids_[3]), 0)));
  // A notebook too small for its margins draws without trouble.
  WinSetWindowPos(book_, NULLHANDLE, 0, 0, 20, 10, SWP_SIZE);
  // No result is compared: the point is that drawing returns at all when a window of 20 x 10 has
  // tabs 110 wide.
  Shot(book_);
}

}  // namespace
}  // namespace korvane::testing
