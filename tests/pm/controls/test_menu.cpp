// Menus: the menu bar of a frame from a template, mouse and keyboard to WM_COMMAND, the order of
// what the owner hears, item attributes and texts.
#include "support/pm_fixture.h"

#include <nlohmann/json.hpp>

#include "pm/controls/frame.h"

namespace korvane::testing {
namespace {

using namespace korvane::pm;

// The program's own menu.
const MenuTemplate kProgramMenu{1,
                                {
                                    {"~Korvane",
                                     500,
                                     MIS_TEXT,
                                     0,
                                     {{"~Configure", 510},
                                      {"~Save window config", 512},
                                      {nullptr, 0, MIS_SEPARATOR},
                                      {"E~xit", 511}}},
                                    {"~Cmd lines",
                                     600,
                                     MIS_TEXT,
                                     0,
                                     {{"~OS/2 Win", 610},
                                      {"OS/2 Full", 620},
                                      {nullptr, 0, MIS_SEPARATOR},
                                      {"~DOS Win", 630},
                                      {"DOS Full", 640}}},
                                    {"~Help",
                                     9000,
                                     MIS_TEXT,
                                     0,
                                     {{"View INF ~Doc", 9100},
                                      {"View Re~vision file", 9200},
                                      {nullptr, 0, MIS_SEPARATOR},
                                      {"~About", 9600}}},
                                }};

// Gives each test a shown, active frame with a menu bar built from the program's template, and a
// recording client that has the focus. The helpers find submenus, selections and points on items
// by asking the menus themselves, so no test depends on font or layout. Tests then click or type,
// and check visibility, focus and the messages the client heard.
class MenuTest : public PmTest {
 protected:
  void SetUp() override {
    PmTest::SetUp();
    // The template must be registered before the frame is created: its id 1 is the resource id
    // given to WinCreateStdWindow, and FCF_MENU builds the bar from it.
    RegisterMenuTemplate(&kProgramMenu);
    ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_SIZEBORDER | FCF_MINMAX;
    frame_ = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, kRecorder, "Korvane", 0, 0, 1, &client_);
    ASSERT_TRUE(frame_);
    WinSetWindowPos(frame_, HWND_TOP, 100, 100, 600, 400,
                    SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ZORDER | SWP_ACTIVATE);
    // Many tests check that the focus returns to the client when the menu closes, so it has to
    // start there.
    WinSetFocus(HWND_DESKTOP, client_);
    menu_ = WinWindowFromID(frame_, FID_MENU);
    ASSERT_TRUE(menu_);
    // Creating and showing the frame causes messages of its own. They are handled and forgotten
    // here, so that a test sees just what it caused.
    Drain();
    HeardLog::Clear();
  }

  // The submenu hanging from a bar item.
  HWND Submenu(USHORT id) {
    // FALSE limits the search to the bar itself. The zeroed item makes the result a null handle if
    // the query fills nothing in.
    MENUITEM item{};
    WinSendMsg(menu_, MM_QUERYITEM, MPFROM2SHORT(id, FALSE), MPFROMP(&item));
    return item.hwndSubMenu;
  }
  // The result is unsigned, so a comparison with the negative MIT_NONE needs a cast to USHORT.
  USHORT Selected(HWND menu) { return SHORT1FROMMR(WinSendMsg(menu, MM_QUERYSELITEMID, 0, 0)); }
  // The middle of a bar item.
  POINTL BarItem(USHORT id) {
    RECTL r{};
    // An unknown id gives {-1, -1}. Tests check for x >= 0 before they click, so that a missing
    // item fails there and not as a stray click.
    if (!LONGFROMMR(WinSendMsg(menu_, MM_QUERYITEMRECT, MPFROM2SHORT(id, FALSE), MPFROMP(&r))))
      return POINTL{-1, -1};
    return POINTL{(r.xLeft + r.xRight) / 2, (r.yBottom + r.yTop) / 2};
  }
  // A point on an item of an open popup; the pointer rests there.
  POINTL PopupItem(HWND popup, USHORT id) {
    RECTL r{};
    if (!LONGFROMMR(WinSendMsg(popup, MM_QUERYITEMRECT, MPFROM2SHORT(id, FALSE), MPFROMP(&r))))
      return POINTL{-1, -1};
    POINTL p{(r.xLeft + r.xRight) / 2, (r.yBottom + r.yTop) / 2};
    // Moving the pointer also selects the item, so this helper changes the state of the menu as
    // well as answering.
    Move(popup, p.x, p.y);
    return p;
  }
  std::vector<Heard> Commands() { return Take({WM_COMMAND}); }

  HWND frame_ = 0, client_ = 0, menu_ = 0;
};

TEST_F(MenuTest, TheTemplateBecomesTheBarAndItsSubmenus) {
  // Three items on the bar itself; those of the submenus are not counted. In a submenu the
  // separator counts, which makes four for the first.
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(menu_, MM_QUERYITEMCOUNT, 0, 0)), 3);
  HWND korvane = Submenu(500);
  ASSERT_TRUE(korvane);
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(korvane, MM_QUERYITEMCOUNT, 0, 0)), 4);
  // As a child of the desktop the popup is not clipped to the frame, while its owner links it to
  // the bar.
  EXPECT_EQ(WinQueryWindow(korvane, QW_PARENT), HWND_DESKTOP);
  EXPECT_EQ(WinQueryWindow(korvane, QW_OWNER), menu_);
  EXPECT_FALSE(WinIsWindowVisible(korvane));
  char text[64] = {};
  // The bar is asked for an item of its submenu and finds it. The length of 5 includes the tilde,
  // which is stored as part of the text.
  EXPECT_EQ(SHORT1FROMMR(
                WinSendMsg(menu_, MM_QUERYITEMTEXT, MPFROM2SHORT(511, sizeof text), MPFROMP(text))),
            5);
  EXPECT_STREQ(text, "E~xit");
  // The automation channel lists the items with their rectangles, so a test can click them.
  nlohmann::json items = nlohmann::json::parse(Items(menu_));
  ASSERT_EQ(items["items"].size(), 3u);
  EXPECT_EQ(items["items"][1]["id"], 600);
  EXPECT_EQ(items["items"][1]["text"], "~Cmd lines");
  EXPECT_EQ(items["items"][1]["submenu"], Submenu(600));
  // Bar items stand side by side without a gap: the second starts where the first ends.
  EXPECT_EQ(items["items"][1]["x"],
            items["items"][0]["x"].get<LONG>() + items["items"][0]["cx"].get<LONG>());
  EXPECT_EQ(items["menumode"], false);
  // Destroying the frame takes the popups with it.
  WinDestroyWindow(frame_);
  EXPECT_FALSE(WinIsWindow(hab_, korvane));
}

// "~K" underlines the K of "Korvane" on the bar, and nothing else of the word.
TEST_F(MenuTest, MnemonicsAreUnderlined) {
  RECTL r{};
  ASSERT_TRUE(
      LONGFROMMR(WinSendMsg(menu_, MM_QUERYITEMRECT, MPFROM2SHORT(500, FALSE), MPFROMP(&r))));
  gfx::Surface shot = Shot(menu_);
  LONG firstInk = -1;
  // Scans column by column from the left, so the first black pixel found is the left edge of the
  // K. The rows at the very top and bottom are left out.
  for (LONG x = r.xLeft; x < r.xRight && firstInk < 0; ++x)
    for (LONG y = r.yBottom + 2; y < r.yTop - 1; ++y)
      if (shot.Pixel(x, y) == 0x000000u) {
        firstInk = x;
        break;
      }
  ASSERT_GE(firstInk, 0);
  bool underline = false;
  // Goes through the lower half of the item, row by row. A row counts as the underline if at least
  // 4 of the 8 pixels under the K are black and none is from 12 pixels onwards. The feet of the
  // letters fail the second condition, since the rest of the word has ink there too.
  for (LONG y = r.yBottom + 1; y < (r.yBottom + r.yTop) / 2 && !underline; ++y) {
    int under = 0, beyond = 0;
    for (LONG x = firstInk; x < firstInk + 8; ++x) under += shot.Pixel(x, y) == 0x000000u;
    for (LONG x = firstInk + 12; x < r.xRight - 6; ++x) beyond += shot.Pixel(x, y) == 0x000000u;
    underline = under >= 4 && beyond == 0;
  }
  EXPECT_TRUE(underline);
}

// Click opens, a click on an item posts its command to the client; the owner hears the
// menu's progress in this order.
TEST_F(MenuTest, MouseClickOpensAndChooses) {
  POINTL bar = BarItem(500);
  ASSERT_GE(bar.x, 0);
  HeardLog::Clear();
  Click(menu_, bar.x, bar.y);
  HWND korvane = Submenu(500);
  EXPECT_TRUE(WinIsWindowVisible(korvane));
  SWP p = Pos(korvane);
  SWP m = Pos(menu_);
  POINTL menuOrigin{0, 0};
  WinMapWindowPoints(menu_, HWND_DESKTOP, &menuOrigin, 1);
  // y counts upwards, so the popup's top edge, y + cy, must meet the bottom edge of the bar in
  // desktop coordinates.
  EXPECT_EQ(p.y + p.cy, menuOrigin.y) << "the submenu hangs below the bar";
  (void)m;
  POINTL exit = PopupItem(korvane, 511);
  ASSERT_GE(exit.x, 0);
  SaveDesktop("menu-open");
  Click(korvane, exit.x, exit.y);
  EXPECT_FALSE(WinIsWindowVisible(korvane));
  std::vector<Heard> heard = Take({WM_INITMENU, WM_MENUSELECT, WM_MENUEND, WM_COMMAND});
  // Expected, ignoring the selection moves while the pointer walked down the submenu.
  std::vector<std::pair<ULONG, ULONG>> expected = {
      {WM_INITMENU, FID_MENU}, {WM_MENUSELECT, 500},
      {WM_INITMENU, 500},      {WM_MENUSELECT, 511 | (1u << 16)},
      {WM_MENUEND, 500},       {WM_MENUEND, FID_MENU},
      {WM_COMMAND, 511}};
  std::vector<std::pair<ULONG, ULONG>> actual;
  for (const Heard& h : heard) {
    // A nonzero high word marks a real choice. Selections without it come from the pointer passing
    // over items and vary with the path, so they are dropped, except the one that opened 500.
    if (h.msg == WM_MENUSELECT && !(h.mp1 >> 16) && LOUSHORT(h.mp1) != 500) continue;
    actual.push_back({h.msg, h.mp1});
    EXPECT_EQ(h.hwnd, client_) << h;
  }
  // The ends are reported from the inside out, submenu before bar, and the command comes last,
  // when the menus are already closed.
  EXPECT_EQ(actual, expected);
  ASSERT_FALSE(heard.empty());
  // The second parameter carries the source in its low word and whether the pointer was used in
  // its high word.
  EXPECT_EQ(HIUSHORT(heard.back().mp2), TRUE) << "by mouse";
  EXPECT_EQ(LOUSHORT(heard.back().mp2), CMDSRC_MENU);
}

TEST_F(MenuTest, AClickOnTheMenuOfAnInactiveFrameActivatesIt) {
  HWND other = WinCreateWindow(HWND_DESKTOP, kRecorder, "other", WS_VISIBLE, 700, 500, 200, 100,
                               NULLHANDLE, HWND_TOP, 5, nullptr, nullptr);
  WinSetActiveWindow(HWND_DESKTOP, other);
  Drain();
  // Makes sure that the frame really lost the activation; otherwise the click below would prove
  // nothing.
  ASSERT_NE(WinQueryActiveWindow(HWND_DESKTOP), frame_);
  POINTL bar = BarItem(600);
  Click(menu_, bar.x, bar.y);
  EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), frame_);
  EXPECT_TRUE(WinIsWindowVisible(Submenu(600)));
  // The first Escape closes the submenu, the second leaves the bar.
  Key(VK_ESC);
  Key(VK_ESC);
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), client_)
      << "the focus goes back where the activation put it";
}

TEST_F(MenuTest, HoverSwitchesBetweenOpenSubmenus) {
  POINTL korvane = BarItem(500), cmd = BarItem(600);
  ASSERT_GE(cmd.x, 0);
  Click(menu_, korvane.x, korvane.y);
  EXPECT_TRUE(WinIsWindowVisible(Submenu(500)));
  // No button is pressed here. Once a submenu is open, moving over another bar item is enough to
  // switch.
  Move(menu_, cmd.x, cmd.y);
  EXPECT_FALSE(WinIsWindowVisible(Submenu(500)));
  EXPECT_TRUE(WinIsWindowVisible(Submenu(600)));
  // A click outside every menu closes them and chooses nothing.
  Click(client_, 200, 100);
  EXPECT_FALSE(WinIsWindowVisible(Submenu(600)));
  EXPECT_TRUE(Commands().empty());
  // An open menu holds the mouse capture to notice clicks outside it, and must give it up when it
  // closes.
  EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), NULLHANDLE);
}

// F10 enters menu mode on the first item; arrows move; Enter chooses; the focus comes back.
TEST_F(MenuTest, KeyboardF10ArrowsEnter) {
  Key(VK_F10, 0, 0, 68);
  EXPECT_EQ(Selected(menu_), 500);
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), menu_);
  Key(VK_RIGHT);
  EXPECT_EQ(Selected(menu_), 600);
  Key(VK_LEFT);
  Key(VK_LEFT);  // wraps to the last
  EXPECT_EQ(Selected(menu_), 9000);
  // From the last item, two steps right wrap to 500 and go on to 600.
  Key(VK_RIGHT);
  Key(VK_RIGHT);
  Key(VK_DOWN);  // opens Cmd lines with its first item selected
  HWND cmd = Submenu(600);
  EXPECT_TRUE(WinIsWindowVisible(cmd));
  EXPECT_EQ(Selected(cmd), 610);
  // From 610 the first Down gives 620 and the second gives 630, because a separator cannot be
  // selected.
  Key(VK_DOWN);
  Key(VK_DOWN);  // over the separator
  EXPECT_EQ(Selected(cmd), 630);
  Key(VK_UP);
  EXPECT_EQ(Selected(cmd), 620);
  Key(VK_RIGHT);  // from a submenu: the next bar item's submenu
  EXPECT_FALSE(WinIsWindowVisible(cmd));
  EXPECT_TRUE(WinIsWindowVisible(Submenu(9000)));
  Key(VK_LEFT);
  EXPECT_TRUE(WinIsWindowVisible(cmd));
  // Coming back by Left opens the submenu afresh on 610, so one Down selects 620, and that is the
  // command expected below.
  Key(VK_DOWN);
  Key(VK_NEWLINE, 0, 0, 28);
  std::vector<Heard> commands = Commands();
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].mp1, 620u);
  // The same field is TRUE after a choice by mouse, so the client can tell the two apart.
  EXPECT_EQ(HIUSHORT(commands[0].mp2), FALSE) << "not by mouse";
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), client_);
}

// Alt+letter opens the bar item with that mnemonic; a letter then chooses in the submenu.
TEST_F(MenuTest, AltLetterAndMnemonics) {
  Key(0, 'c', KC_ALT, 46);
  HWND cmd = Submenu(600);
  EXPECT_TRUE(WinIsWindowVisible(cmd));
  // The letter works without Alt while a submenu is open. "DOS Full" also starts with D but has no
  // tilde, so 630 is the match.
  Key(0, 'd', 0, 32);
  std::vector<Heard> commands = Commands();
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].mp1, 630u);
  // Upper case works as well; a letter no item has does nothing.
  Key(0, 'H', KC_ALT | KC_SHIFT, 35);
  EXPECT_TRUE(WinIsWindowVisible(Submenu(9000)));
  // A letter without a match must neither close the menu nor choose anything, and the next letter
  // still works.
  Key(0, 'q', 0, 16);
  EXPECT_TRUE(WinIsWindowVisible(Submenu(9000)));
  Key(0, 'a', 0, 30);
  commands = Commands();
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].mp1, 9600u);
  // Alt with a letter of no bar item is not the menu's.
  Key(0, 'z', KC_ALT, 44);
  EXPECT_NE(WinQueryFocus(HWND_DESKTOP), menu_);
}

// Keys typed in a control inside the client travel up the owner chain to the frame.
TEST_F(MenuTest, AltLetterFromAnEntryFieldInTheClient) {
  // The client is the entry field's owner, which gives the unused key its way up to the frame.
  HWND entry = WinCreateWindow(client_, WC_ENTRYFIELD, "", WS_VISIBLE | ES_MARGIN, 10, 10, 200, 20,
                               client_, HWND_TOP, 205, nullptr, nullptr);
  ASSERT_TRUE(entry);
  WinSetFocus(HWND_DESKTOP, entry);
  Key(0, 'c', KC_ALT, 46);
  EXPECT_TRUE(WinIsWindowVisible(Submenu(600)));
  Key(VK_ESC);
  Key(VK_ESC);
  // The menu has to remember which window had the focus when it was entered; falling back to the
  // client would be wrong here.
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), entry) << "the focus goes back to the entry field";
  Key(VK_F10, 0, 0, 68);
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), menu_);
  Key(VK_F10, 0, 0, 68);
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), entry) << "F10 again leaves menu mode";
}

TEST_F(MenuTest, EscClosesOneLevel) {
  Key(VK_F10);
  // On the bar, Down opens the submenu of the selected item, here the first.
  Key(VK_DOWN);
  HWND korvane = Submenu(500);
  EXPECT_TRUE(WinIsWindowVisible(korvane));
  Key(VK_ESC, 0, 0, 1);
  EXPECT_FALSE(WinIsWindowVisible(korvane));
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), menu_) << "still in menu mode on the bar";
  EXPECT_EQ(Selected(menu_), 500);
  Key(VK_ESC, 0, 0, 1);
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), client_);
  // Leaving menu mode also clears the selection on the bar. The cast matches the unsigned result
  // of Selected.
  EXPECT_EQ(Selected(menu_), (USHORT)MIT_NONE);
  EXPECT_TRUE(Commands().empty());
}

TEST_F(MenuTest, DisabledAndCheckedItems) {
  // TRUE in the high word extends the search to submenus, which is how the bar reaches 511. The
  // second parameter is a mask of the bits to change, followed by their new values.
  EXPECT_TRUE(LONGFROMMR(WinSendMsg(menu_, MM_SETITEMATTR, MPFROM2SHORT(511, TRUE),
                                    MPFROM2SHORT(MIA_DISABLED, MIA_DISABLED))));
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(menu_, MM_QUERYITEMATTR, MPFROM2SHORT(511, TRUE),
                                    MPFROMSHORT(MIA_DISABLED))),
            MIA_DISABLED);
  // The same id with FALSE is not found, because 511 is in a submenu.
  EXPECT_FALSE(LONGFROMMR(
      WinSendMsg(menu_, MM_SETITEMATTR, MPFROM2SHORT(511, FALSE), MPFROM2SHORT(MIA_DISABLED, 0))))
      << "not on the bar itself";
  // Neither the mnemonic nor a click chooses a disabled item.
  Key(0, 'k', KC_ALT, 37);
  Key(0, 'x', 0, 45);
  EXPECT_TRUE(Commands().empty());
  HWND korvane = Submenu(500);
  POINTL exit = PopupItem(korvane, 511);
  ASSERT_GE(exit.x, 0);
  Click(korvane, exit.x, exit.y);
  EXPECT_TRUE(Commands().empty());
  EXPECT_TRUE(WinIsWindowVisible(korvane));
  // Checked: a mark drawn left of the text.
  WinSendMsg(menu_, MM_SETITEMATTR, MPFROM2SHORT(510, TRUE),
             MPFROM2SHORT(MIA_CHECKED, MIA_CHECKED));
  // Asks for two attributes at once; the answer holds just the one that is set.
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(korvane, MM_QUERYITEMATTR, MPFROM2SHORT(510, FALSE),
                                    MPFROMSHORT(MIA_CHECKED | MIA_DISABLED))),
            MIA_CHECKED);
  POINTL configure = PopupItem(korvane, 512);  // select another item so 510 is drawn plain
  ASSERT_GE(configure.x, 0);
  gfx::Surface s = Shot(korvane);
  POINTL c = PopupItem(korvane, 510);
  // Looking up 510 put the pointer on it and selected it. The pointer goes back to 512 before the
  // picture is taken, so that the mark is drawn on the plain background.
  Move(korvane, 30, PopupItem(korvane, 512).y);
  s = Shot(korvane);
  int dark = 0;
  // Counts black pixels in the margin before the text, 6 rows to either side of the item's middle.
  for (LONG x = 3; x < 18; ++x)
    for (LONG y = c.y - 6; y < c.y + 6; ++y) dark += s.Pixel(x, y) == 0x000000u;
  EXPECT_GT(dark, 4) << "the check mark";
  Key(VK_ESC);
  Key(VK_ESC);
}

TEST_F(MenuTest, ItemsCanBeChangedInsertedAndDeleted) {
  EXPECT_TRUE(
      LONGFROMMR(WinSendMsg(menu_, MM_SETITEMTEXT, MPFROMSHORT(9600), MPFROMP("~About Korvane"))));
  char text[8] = {};
  // Eight bytes hold seven characters and the terminator, so "~About Korvane" is cut after the
  // space, and the reply is the 7 characters copied.
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(menu_, MM_QUERYITEMTEXT, MPFROM2SHORT(9600, sizeof text),
                                    MPFROMP(text))),
            7);
  EXPECT_STREQ(text, "~About ") << "cut to the buffer";
  HWND help = Submenu(9000);
  MENUITEM mi{};
  // Position 0 puts the new item before the existing ones, and the reply is the position it was
  // given.
  mi.iPosition = 0;
  mi.afStyle = MIS_TEXT;
  mi.id = 9050;
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(help, MM_INSERTITEM, MPFROMP(&mi), MPFROMP("~Index"))), 0);
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(help, MM_QUERYITEMCOUNT, 0, 0)), 5);
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(help, MM_ITEMIDFROMPOSITION, MPFROMSHORT(0), 0)), 9050);
  // The reply is the number of items left in the submenu that held the item: five after the
  // insertion, four now.
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(menu_, MM_DELETEITEM, MPFROM2SHORT(9200, TRUE), 0)), 4);
  EXPECT_FALSE(LONGFROMMR(WinSendMsg(menu_, MM_QUERYITEM, MPFROM2SHORT(9200, TRUE), MPFROMP(&mi))));
  // The new item is chosen like the others.
  Key(0, 'h', KC_ALT, 35);
  Key(0, 'i', 0, 23);
  std::vector<Heard> commands = Commands();
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].mp1, 9050u);
}

TEST_F(MenuTest, BadInputGetsAClearAnswer) {
  // Errors of insert, delete and position lookup are negative, so the replies are cast to SHORT
  // before the comparison. Text and attribute queries answer 0 instead.
  EXPECT_EQ((SHORT)SHORT1FROMMR(WinSendMsg(menu_, MM_INSERTITEM, nullptr, MPFROMP("x"))),
            MIT_ERROR);
  EXPECT_EQ((SHORT)SHORT1FROMMR(WinSendMsg(menu_, MM_DELETEITEM, MPFROM2SHORT(4321, TRUE), 0)),
            MIT_ERROR);
  char text[16] = "unchanged";
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(menu_, MM_QUERYITEMTEXT, MPFROM2SHORT(4321, sizeof text),
                                    MPFROMP(text))),
            0);
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(menu_, MM_QUERYITEMTEXT, MPFROM2SHORT(511, 0), MPFROMP(text))),
            0);
  EXPECT_EQ(SHORT1FROMMR(
                WinSendMsg(menu_, MM_QUERYITEMATTR, MPFROM2SHORT(4321, TRUE), MPFROMSHORT(0xFFFF))),
            0);
  EXPECT_FALSE(LONGFROMMR(WinSendMsg(menu_, MM_SETITEMTEXT, MPFROMSHORT(4321), MPFROMP("x"))));
  EXPECT_EQ((SHORT)SHORT1FROMMR(WinSendMsg(menu_, MM_ITEMIDFROMPOSITION, MPFROMSHORT(99), 0)),
            MIT_ERROR);
  EXPECT_FALSE(LONGFROMMR(WinSendMsg(menu_, MM_SELECTITEM, MPFROM2SHORT(4321, FALSE), 0)));
  // A submenu that is no popup, the menu itself, or a menu above it is refused.
  HWND korvane = Submenu(500);
  // The bar is refused as a submenu since it is no popup, and it also stands above the menu it
  // would hang from.
  MENUITEM loop{MIT_END, MIS_TEXT | MIS_SUBMENU, 0, 77, menu_, 0};
  EXPECT_EQ((SHORT)SHORT1FROMMR(WinSendMsg(korvane, MM_INSERTITEM, MPFROMP(&loop), MPFROMP("bar"))),
            MIT_ERROR);
  loop.hwndSubMenu = korvane;
  EXPECT_EQ(
      (SHORT)SHORT1FROMMR(WinSendMsg(korvane, MM_INSERTITEM, MPFROMP(&loop), MPFROMP("self"))),
      MIT_ERROR);
  loop.hwndSubMenu = (HWND)0x5555;
  EXPECT_EQ(
      (SHORT)SHORT1FROMMR(WinSendMsg(korvane, MM_INSERTITEM, MPFROMP(&loop), MPFROMP("none"))),
      MIT_ERROR);
  // A real popup is accepted, at position 4 after the four existing items. This makes the menus
  // three levels deep for the check that follows.
  HWND popup = CreateMenuFromItems(HWND_DESKTOP, korvane, 0, 78, {{"~Deeper", 79}});
  loop.hwndSubMenu = popup;
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(korvane, MM_INSERTITEM, MPFROMP(&loop), MPFROMP("~More"))), 4);
  // The first submenu already contains this popup. Hanging it below the popup would close a ring,
  // and a search through the submenus would never end.
  loop.hwndSubMenu = korvane;
  EXPECT_EQ((SHORT)SHORT1FROMMR(WinSendMsg(popup, MM_INSERTITEM, MPFROMP(&loop), MPFROMP("up"))),
            MIT_ERROR);
  EXPECT_EQ(SHORT1FROMMR(
                WinSendMsg(menu_, MM_QUERYITEMATTR, MPFROM2SHORT(79, TRUE), MPFROMSHORT(0xFFFF))),
            0)
      << "found two levels down";
  EXPECT_FALSE(WinLoadMenu(frame_, 0, 4242)) << "no such template";
  EXPECT_FALSE(WinLoadMenu(NULLHANDLE, 0, 1));
}

// A popup of its own (a context menu): shown where asked, chosen by mouse, hidden afterwards.
TEST_F(MenuTest, APopupMenuOnItsOwn) {
  std::vector<MenuItem> items = {{"~Copy", 21}, {"~Paste", 22}};
  HWND popup = CreateMenuFromItems(HWND_DESKTOP, client_, 0, 20, items);
  ASSERT_TRUE(popup);
  // The point is relative to the first window, the client, and 22 is the item selected at the
  // start.
  EXPECT_TRUE(WinPopupMenu(client_, client_, popup, 40, 50, 22, 0));
  EXPECT_TRUE(WinIsWindowVisible(popup));
  POINTL origin{40, 50};
  WinMapWindowPoints(client_, HWND_DESKTOP, &origin, 1);
  EXPECT_EQ(Pos(popup).x, origin.x);
  EXPECT_EQ(Selected(popup), 22);
  // Up moves from the preselected 22 to 21, so the command shows that the key had an effect and
  // not just the preselection.
  Key(VK_UP);
  Key(VK_NEWLINE, 0, 0, 28);
  std::vector<Heard> commands = Commands();
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].mp1, 21u);
  EXPECT_FALSE(WinIsWindowVisible(popup));
  EXPECT_FALSE(WinPopupMenu(client_, client_, menu_, 0, 0, 0, 0)) << "a menu bar is no popup";
  WinDestroyWindow(popup);
}

// A popup menu opened over the active frame takes the keyboard but leaves the frame active:
// no deactivation, so its title bar does not turn grey while the menu is open.
TEST_F(MenuTest, APopupMenuLeavesItsFrameActive) {
  std::vector<MenuItem> items = {{"~Copy", 21}, {"~Paste", 22}};
  HWND popup = CreateMenuFromItems(HWND_DESKTOP, client_, 0, 20, items);
  ASSERT_TRUE(popup);
  ASSERT_EQ(WinQueryActiveWindow(HWND_DESKTOP), frame_);
  // Clears the record after the popup is made, so that an activation message found at the end can
  // come just from opening or closing it.
  HeardLog::Clear();
  ASSERT_TRUE(WinPopupMenu(client_, client_, popup, 40, 50, 21, 0));
  // Lets posted messages arrive first; a late deactivation would otherwise go unnoticed.
  Drain();
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), popup) << "the menu has the keyboard";
  EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), frame_);
  Key(VK_ESC);
  Drain();
  EXPECT_FALSE(WinIsWindowVisible(popup));
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), client_);
  EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), frame_);
  EXPECT_TRUE(HeardLog::Take({WM_ACTIVATE}).empty()) << "the frame's activation changed";
  WinDestroyWindow(popup);
}

// PU_HANGDOWN hangs the popup below the point; the constraints keep it on the desktop.
TEST_F(MenuTest, APopupHangsDownAndStaysOnTheDesktop) {
  std::vector<MenuItem> items = {{"~Copy", 21}, {"~Paste", 22}};
  HWND popup = CreateMenuFromItems(HWND_DESKTOP, client_, 0, 20, items);
  ASSERT_TRUE(popup);
  ASSERT_TRUE(WinPopupMenu(HWND_DESKTOP, client_, popup, 300, 400, -1, PU_HANGDOWN));
  // Kept for its size, from which the expected positions below are worked out.
  const SWP shown = Pos(popup);
  EXPECT_EQ(shown.x, 300);
  EXPECT_EQ(shown.y + shown.cy, 400) << "its top at the point";
  // Closes the popup so that the next call starts from a hidden menu.
  WinSendMsg(popup, MM_ENDMENUMODE, MPVOID, MPVOID);
  const LONG cx = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
  struct Case {
    LONG x, y;
    ULONG flags;
    LONG wantX, wantY;
  } const cases[] = {
      {cx - 5, 10, PU_HANGDOWN | PU_HCONSTRAIN | PU_VCONSTRAIN, cx - shown.cx, 0},
      {-30, 20000, PU_HCONSTRAIN | PU_VCONSTRAIN, 0,
       WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN) - shown.cy},
      {-30, 100, 0, -30, 100},
  };
  // Near the right edge the popup is pushed left until it fits, and hanging down from y = 10 it is
  // lifted to 0. A point far above the screen brings its top to the upper edge. Without flags the
  // point is taken as it is, as the popup's lower left corner, even off the screen.
  for (const Case& c : cases) {
    ASSERT_TRUE(WinPopupMenu(HWND_DESKTOP, client_, popup, c.x, c.y, -1, c.flags));
    EXPECT_EQ(Pos(popup).x, c.wantX) << c.x << "," << c.y;
    EXPECT_EQ(Pos(popup).y, c.wantY) << c.x << "," << c.y;
    WinSendMsg(popup, MM_ENDMENUMODE, MPVOID, MPVOID);
  }
  WinDestroyWindow(popup);
}

// The client destroys the frame while its menu reports a choice: nothing breaks.
MRESULT DestroyingProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  // A nonzero high word means that an item was chosen. The frame, and the menu with it, then goes
  // away in the middle of the menu's own notification.
  if (msg == WM_MENUSELECT && SHORT2FROMMP(mp1)) WinDestroyWindow(WinQueryWindow(hwnd, QW_PARENT));
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// The owner deletes the very item whose submenu is about to open.
MRESULT DeletingProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  // WM_INITMENU arrives before the submenu is shown, so the item vanishes while the menu is busy
  // opening it.
  if (msg == WM_INITMENU && SHORT1FROMMP(mp1) == 600)
    WinSendMsg(WinWindowFromID(WinQueryWindow(hwnd, QW_PARENT), FID_MENU), MM_DELETEITEM,
               MPFROM2SHORT(600, FALSE), 0);
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

TEST_F(MenuTest, AnOwnerThatDeletesTheOpeningItem) {
  WinRegisterClass(hab_, "Ctl2Deleter", DeletingProc, 0, 0);
  ULONG flags = FCF_TITLEBAR | FCF_MENU;
  HWND client = 0;
  HWND frame =
      WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "Ctl2Deleter", "x", 0, 0, 1, &client);
  ASSERT_TRUE(frame);
  HWND menu = WinWindowFromID(frame, FID_MENU);
  WinSetFocus(HWND_DESKTOP, client);
  Key(0, 'c', KC_ALT, 46);
  // The deletion took effect during the key press: two of the three bar items are left.
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(menu, MM_QUERYITEMCOUNT, 0, 0)), 2);
  // These keys reach a menu whose current item is gone. It must carry on with what remains and
  // still hand the focus back.
  Key(VK_RIGHT);
  Key(VK_ESC);
  Key(VK_ESC);
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), client);
}

TEST_F(MenuTest, AClientThatDestroysItsFrameOnAChoice) {
  WinRegisterClass(hab_, "Ctl2Destroyer", DestroyingProc, 0, 0);
  ULONG flags = FCF_TITLEBAR | FCF_MENU;
  HWND client = 0;
  HWND frame =
      WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "Ctl2Destroyer", "x", 0, 0, 1, &client);
  ASSERT_TRUE(frame);
  WinSetFocus(HWND_DESKTOP, client);
  Key(0, 'k', KC_ALT, 37);
  // Chooses "~Configure", which sends the WM_MENUSELECT that the client answers by destroying the
  // frame.
  Key(0, 'c', 0, 46);
  EXPECT_FALSE(WinIsWindow(hab_, frame));
  // The menu was destroyed while in use, and its hold on the mouse must be gone with it.
  EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), NULLHANDLE);
}

}  // namespace
}  // namespace korvane::testing
