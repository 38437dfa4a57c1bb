// Frames: their parts for each creation flag, layout in both layouts, maximise / minimise /
// restore with WM_MINMAXFRAME, the system menu's Close, dragging, the title bar's look, and
// frames used as dialogs.
#include "support/pm_fixture.h"

#include "pm/backend/headless/headless.h"
#include "pm/controls/frame.h"

namespace korvane::testing {
namespace {

using namespace korvane::pm;

const MenuTemplate kMenu{77, {{"~File", 100, MIS_TEXT, 0, {{"E~xit", 101}}}}};

class FrameTest : public PmTest {
 protected:
  void SetUp() override {
    PmTest::SetUp();
    RegisterMenuTemplate(&kMenu);
  }

  HWND MakeFrame(ULONG flags, HWND* client, LONG x = 100, LONG y = 100, LONG cx = 400,
                 LONG cy = 300) {
    HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, kRecorder, "Title", 0, 0, 77, client);
    if (frame)
      WinSetWindowPos(frame, HWND_TOP, x, y, cx, cy,
                      SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ZORDER | SWP_ACTIVATE);
    Drain();
    HeardLog::Clear();
    return frame;
  }
};

struct PartCase {
  ULONG flags;
  std::vector<ULONG> present;
  std::vector<ULONG> absent;
};

TEST_F(FrameTest, EachFlagMakesItsPart) {
  const PartCase cases[] = {
      {0, {FID_CLIENT}, {FID_TITLEBAR, FID_SYSMENU, FID_MINMAX, FID_MENU}},
      {FCF_TITLEBAR, {FID_TITLEBAR, FID_CLIENT}, {FID_SYSMENU, FID_MINMAX, FID_MENU}},
      {FCF_SYSMENU, {FID_SYSMENU}, {FID_TITLEBAR, FID_MINMAX}},
      {FCF_MINBUTTON, {FID_MINMAX}, {FID_TITLEBAR, FID_SYSMENU}},
      {FCF_MAXBUTTON, {FID_MINMAX}, {FID_MENU}},
      {FCF_MENU, {FID_MENU, FID_CLIENT}, {FID_TITLEBAR}},
      {FCF_SIZEBORDER | FCF_SHELLPOSITION | FCF_TASKLIST | FCF_ICON,
       {FID_CLIENT},
       {FID_TITLEBAR, FID_MENU}},
      {FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_SIZEBORDER | FCF_MINBUTTON | FCF_MAXBUTTON |
           FCF_SHELLPOSITION | FCF_TASKLIST | FCF_ICON,
       {FID_TITLEBAR, FID_SYSMENU, FID_MINMAX, FID_MENU, FID_CLIENT},
       {}},
  };
  for (const PartCase& c : cases) {
    HWND client = 0;
    HWND frame = MakeFrame(c.flags, &client);
    ASSERT_TRUE(frame) << std::hex << c.flags;
    EXPECT_EQ(WinWindowFromID(frame, FID_CLIENT), client);
    for (ULONG id : c.present)
      EXPECT_TRUE(WinWindowFromID(frame, id)) << std::hex << c.flags << " part " << id;
    for (ULONG id : c.absent)
      EXPECT_FALSE(WinWindowFromID(frame, id)) << std::hex << c.flags << " part " << id;
    EXPECT_EQ(WindowClassName(WinWindowFromID(frame, FID_CLIENT)), kRecorder);
    if (HWND t = WinWindowFromID(frame, FID_TITLEBAR)) {
      EXPECT_EQ(WindowClassName(t), "WC_TITLEBAR");
    }
    if (HWND m = WinWindowFromID(frame, FID_MENU)) {
      EXPECT_EQ(WindowClassName(m), "WC_MENU");
    }
    if (HWND mm = WinWindowFromID(frame, FID_MINMAX)) {
      LONG expected = ((c.flags & FCF_MINBUTTON) ? 1 : 0) + ((c.flags & FCF_MAXBUTTON) ? 1 : 0);
      EXPECT_EQ(SHORT1FROMMR(WinSendMsg(mm, MM_QUERYITEMCOUNT, 0, 0)), expected);
    }
    EXPECT_EQ(LONGFROMMR(WinSendMsg(frame, WM_QUERYFRAMEINFO, 0, 0)), c.flags);
    WinDestroyWindow(frame);
    EXPECT_FALSE(WinIsWindow(hab_, client));
  }
}

// The main window's flags: parts laid out from the top down inside the 4-pixel sizing border.
TEST_F(FrameTest, PartsAreLaidOutInsideTheBorderInBothLayouts) {
  for (bool large : {false, true}) {
    SetLargeDialogUnits(large);
    LONG th = large ? 22 : 18;
    EXPECT_EQ(FrameTitleBarHeight(), th);
    HWND client = 0;
    HWND frame = MakeFrame(FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_SIZEBORDER | FCF_MINMAX,
                           &client, 50, 60, 500, 400);
    SWP title = Pos(WinWindowFromID(frame, FID_TITLEBAR));
    SWP sys = Pos(WinWindowFromID(frame, FID_SYSMENU));
    SWP minmax = Pos(WinWindowFromID(frame, FID_MINMAX));
    SWP menu = Pos(WinWindowFromID(frame, FID_MENU));
    SWP c = Pos(client);
    EXPECT_EQ(sys.x, 4);
    EXPECT_EQ(sys.y, 400 - 4 - th);
    EXPECT_EQ(sys.cx, th);
    EXPECT_EQ(sys.cy, th);
    EXPECT_EQ(title.x, 4 + th);
    EXPECT_EQ(title.y, 400 - 4 - th);
    EXPECT_EQ(title.cy, th);
    EXPECT_EQ(title.x + title.cx, minmax.x);
    EXPECT_EQ(minmax.x + minmax.cx, 500 - 4);
    EXPECT_EQ(minmax.cx, 2 * th);
    EXPECT_EQ(menu.x, 4);
    EXPECT_EQ(menu.cx, 500 - 8);
    EXPECT_EQ(menu.y + menu.cy, title.y);
    EXPECT_GE(menu.cy, 16);
    EXPECT_EQ(c.x, 4);
    EXPECT_EQ(c.y, 4);
    EXPECT_EQ(c.cx, 500 - 8);
    EXPECT_EQ(c.y + c.cy, menu.y);
    // WM_CALCFRAMERECT answers the same rectangle, both ways.
    RECTL r{0, 0, 500, 400};
    EXPECT_TRUE(LONGFROMMR(WinSendMsg(frame, WM_CALCFRAMERECT, MPFROMP(&r), MPFROMLONG(TRUE))));
    EXPECT_EQ(r.xLeft, c.x);
    EXPECT_EQ(r.yBottom, c.y);
    EXPECT_EQ(r.xRight, c.x + c.cx);
    EXPECT_EQ(r.yTop, c.y + c.cy);
    EXPECT_TRUE(LONGFROMMR(WinSendMsg(frame, WM_CALCFRAMERECT, MPFROMP(&r), MPFROMLONG(FALSE))));
    EXPECT_EQ(r.xRight, 500);
    EXPECT_EQ(r.yTop, 400);
    WinDestroyWindow(frame);
  }
}

TEST_F(FrameTest, TheFramesTextIsTheTitleBarsText) {
  HWND client = 0;
  HWND frame = MakeFrame(FCF_TITLEBAR, &client);
  HWND title = WinWindowFromID(frame, FID_TITLEBAR);
  char buffer[64] = {};
  WinQueryWindowText(title, sizeof buffer, buffer);
  EXPECT_STREQ(buffer, "Title");
  WinSetWindowText(frame, "Korvane 1.0");
  WinQueryWindowText(title, sizeof buffer, buffer);
  EXPECT_STREQ(buffer, "Korvane 1.0");
}

// Maximise, restore and minimise reach the client as WM_MINMAXFRAME before its new size.
TEST_F(FrameTest, MaximiseRestoreMinimiseTellTheClientFirst) {
  HWND client = 0;
  HWND frame = MakeFrame(FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINMAX, &client, 100,
                         120, 400, 300);
  LONG sw = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN),
       sh = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);

  WinSetWindowPos(frame, HWND_TOP, 0, 0, 0, 0, SWP_MAXIMIZE | SWP_MOVE | SWP_SIZE);
  std::vector<Heard> heard = Take({WM_MINMAXFRAME, WM_SIZE});
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[0].msg, (ULONG)WM_MINMAXFRAME);
  EXPECT_TRUE(heard[0].swpFl & SWP_MAXIMIZE);
  EXPECT_EQ(heard[1].msg, (ULONG)WM_SIZE);
  SWP max = Pos(frame);
  // The border lies off the desktop: a 1024-pixel screen gives a 1032-pixel frame.
  EXPECT_EQ(max.x, -kFrameSizeBorder);
  EXPECT_EQ(max.y, -kFrameSizeBorder);
  EXPECT_EQ(max.cx, sw + 2 * kFrameSizeBorder);
  EXPECT_EQ(max.cy, sh + 2 * kFrameSizeBorder);
  EXPECT_TRUE(max.fl & SWP_MAXIMIZE);
  EXPECT_EQ(Pos(client).cx, sw);
  // The maximise button has become the restore button.
  HWND minmax = WinWindowFromID(frame, FID_MINMAX);
  EXPECT_EQ(
      SHORT1FROMMR(WinSendMsg(minmax, MM_ITEMPOSITIONFROMID, MPFROM2SHORT(SC_RESTORE, FALSE), 0)),
      1);

  WinSetWindowPos(frame, HWND_TOP, 0, 0, 0, 0, SWP_RESTORE | SWP_MOVE | SWP_SIZE);
  heard = Take({WM_MINMAXFRAME, WM_SIZE});
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_TRUE(heard[0].swpFl & SWP_RESTORE);
  SWP restored = Pos(frame);
  EXPECT_EQ(restored.x, 100);
  EXPECT_EQ(restored.y, 120);
  EXPECT_EQ(restored.cx, 400);
  EXPECT_EQ(restored.cy, 300);
  EXPECT_FALSE(restored.fl & (SWP_MAXIMIZE | SWP_MINIMIZE));
  EXPECT_EQ(
      SHORT1FROMMR(WinSendMsg(minmax, MM_ITEMPOSITIONFROMID, MPFROM2SHORT(SC_MAXIMIZE, FALSE), 0)),
      1);

  // Minimised: a small bar at the lower left; the client is hidden and hears a size of 0 x 0,
  // and its children stay where they are.
  HWND child = WinCreateWindow(client, WC_BUTTON, "x", WS_VISIBLE, 30, 40, 50, 20, client, HWND_TOP,
                               9, nullptr, nullptr);
  WinSetWindowPos(frame, HWND_TOP, 0, 0, 0, 0, SWP_MINIMIZE);
  heard = Take({WM_MINMAXFRAME, WM_SIZE});
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_TRUE(heard[0].swpFl & SWP_MINIMIZE);
  EXPECT_EQ(heard[1].msg, (ULONG)WM_SIZE);
  EXPECT_EQ(heard[1].mp2, 0u) << "0 x 0";
  EXPECT_EQ(Pos(child).x, 30);
  EXPECT_EQ(Pos(child).cx, 50);
  SWP min = Pos(frame);
  EXPECT_TRUE(min.fl & SWP_MINIMIZE);
  EXPECT_LT(min.x, 200);
  EXPECT_LT(min.y, 50);
  EXPECT_LE(min.cx, 200);
  EXPECT_LE(min.cy, FrameTitleBarHeight() + 8);
  EXPECT_FALSE(WinIsWindowVisible(client));
  EXPECT_TRUE(WinIsWindowVisible(frame));

  // A double click on its title restores it; the client hears the restore, then its size.
  HWND title = WinWindowFromID(frame, FID_TITLEBAR);
  ASSERT_TRUE(WinIsWindowVisible(title));
  DoubleClick(title, 5, 5);
  restored = Pos(frame);
  EXPECT_EQ(restored.x, 100);
  EXPECT_EQ(restored.cx, 400);
  EXPECT_TRUE(WinIsWindowVisible(client));
  EXPECT_EQ(Pos(client).cx, 400 - 8);
  heard = Take({WM_MINMAXFRAME, WM_SIZE});
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_TRUE(heard[0].swpFl & SWP_RESTORE);
  EXPECT_EQ(heard[1].msg, (ULONG)WM_SIZE);
  EXPECT_EQ(LOUSHORT(heard[1].mp2), 400 - 8);
}

// The program's start-up: a hidden frame at the shell position is maximised (to learn the
// layout from its width), restored, then put where the settings say and shown.
TEST_F(FrameTest, TheProgramsStartUpSequence) {
  ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_SIZEBORDER | FCF_MINBUTTON |
                FCF_MAXBUTTON | FCF_SHELLPOSITION | FCF_TASKLIST | FCF_ICON;
  HWND client = 0;
  HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, kRecorder, nullptr, 0, 0, 77, &client);
  ASSERT_TRUE(frame);
  Drain();
  SWP shell = Pos(frame);
  EXPECT_GT(shell.cx, 300);
  EXPECT_GT(shell.cy, 200);
  EXPECT_GE(shell.y, 0);
  EXPECT_FALSE(WinIsWindowVisible(frame));
  HeardLog::Clear();

  WinSetWindowPos(frame, HWND_TOP, 0, 0, 0, 0, SWP_MAXIMIZE | SWP_MOVE | SWP_SIZE);
  SWP max = Pos(frame);
  LONG sw = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
  EXPECT_EQ(max.cx, sw + 8);
  EXPECT_FALSE(WinIsWindowVisible(frame)) << "still hidden";
  WinSetWindowPos(frame, HWND_TOP, 0, 0, 0, 0, SWP_RESTORE | SWP_MOVE | SWP_SIZE);
  SWP restored = Pos(frame);
  EXPECT_EQ(restored.x, shell.x);
  EXPECT_EQ(restored.cx, shell.cx);
  WinSetWindowPos(frame, HWND_TOP, 10, 20, 800, 600,
                  SWP_SIZE | SWP_MOVE | SWP_ZORDER | SWP_SHOW | SWP_ACTIVATE);
  WinSetWindowText(frame, "Korvane 1.0");
  Drain();
  std::vector<Heard> heard = Take({WM_MINMAXFRAME, WM_SIZE});
  std::vector<std::pair<ULONG, LONG>> order;
  for (const Heard& h : heard)
    order.push_back({h.msg, h.msg == WM_MINMAXFRAME ? h.swpFl & (SWP_MAXIMIZE | SWP_RESTORE) : 0});
  EXPECT_EQ(order, (std::vector<std::pair<ULONG, LONG>>{{WM_MINMAXFRAME, SWP_MAXIMIZE},
                                                        {WM_SIZE, 0},
                                                        {WM_MINMAXFRAME, SWP_RESTORE},
                                                        {WM_SIZE, 0},
                                                        {WM_SIZE, 0}}));
  SWP placed = Pos(frame);
  EXPECT_EQ(placed.x, 10);
  EXPECT_EQ(placed.y, 20);
  EXPECT_EQ(placed.cx, 800);
  EXPECT_TRUE(WinIsWindowVisible(client));
  EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), frame);
  EXPECT_TRUE(LONGFROMMR(WinSendMsg(WinWindowFromID(frame, FID_TITLEBAR), TBM_QUERYHILITE, 0, 0)));
}

// A client that keeps its frame from getting too small resizes the frame from inside its own
// WM_SIZE, as the program's main window does; the parts end up laid out for the final size.
MRESULT MinimumSizeProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_SIZE) {
    LONG w = (SHORT)SHORT1FROMMP(mp2), h = (SHORT)SHORT2FROMMP(mp2);
    if ((w < 632 || h < 434) && w && h) {
      HWND frame = WinQueryWindow(hwnd, QW_PARENT);
      SWP f{};
      WinQueryWindowPos(frame, &f);
      WinSetWindowPos(frame, HWND_TOP, 0, 0, w < 640 ? 640 : w + (f.cx - w),
                      h < 480 ? 480 + (f.cy - h) : f.cy,
                      SWP_SIZE | SWP_ZORDER | SWP_SHOW | SWP_ACTIVATE);
    }
    return 0;
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

TEST_F(FrameTest, AClientThatResizesItsFrameFromWmSize) {
  WinRegisterClass(hab_, "Ctl2MinSize", MinimumSizeProc, CS_SIZEREDRAW, 0);
  ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_SIZEBORDER | FCF_MINMAX;
  HWND client = 0;
  HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "Ctl2MinSize", "x", 0, 0, 77, &client);
  ASSERT_TRUE(frame);
  WinSetWindowPos(frame, HWND_TOP, 50, 50, 500, 300, SWP_MOVE | SWP_SIZE | SWP_SHOW);
  Drain();
  SWP f = Pos(frame), c = Pos(client), menu = Pos(WinWindowFromID(frame, FID_MENU));
  EXPECT_GE(c.cx, 632);
  EXPECT_GE(c.cy, 434);
  EXPECT_EQ(c.cx, f.cx - 8);
  EXPECT_EQ(c.y + c.cy, menu.y) << "the client fills the frame below the menu";
  EXPECT_EQ(menu.y + menu.cy + FrameTitleBarHeight() + 4, f.cy);
}

TEST_F(FrameTest, MinimisedFramesParkSideBySide) {
  HWND c1 = 0, c2 = 0, c3 = 0;
  HWND f1 =
      MakeFrame(FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINMAX, &c1, 100, 100, 300, 200);
  HWND f2 =
      MakeFrame(FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINMAX, &c2, 200, 200, 300, 200);
  HWND f3 =
      MakeFrame(FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINMAX, &c3, 300, 300, 300, 200);
  WinSetWindowPos(f1, HWND_TOP, 0, 0, 0, 0, SWP_MINIMIZE);
  WinSetWindowPos(f2, HWND_TOP, 0, 0, 0, 0, SWP_MINIMIZE);
  Drain();
  SWP p1 = Pos(f1), p2 = Pos(f2);
  EXPECT_EQ(p1.y, p2.y);
  EXPECT_GE(p2.x, p1.x + p1.cx) << "not on top of each other";
  // The first place, once free again, is taken by the next one.
  WinSetWindowPos(f1, HWND_TOP, 0, 0, 0, 0, SWP_RESTORE);
  WinSetWindowPos(f3, HWND_TOP, 0, 0, 0, 0, SWP_MINIMIZE);
  Drain();
  EXPECT_EQ(Pos(f3).x, p1.x);
  EXPECT_EQ(Pos(f1).x, 100);
}

TEST_F(FrameTest, TitleButtonsMaximiseAndRestore) {
  HWND client = 0;
  HWND frame = MakeFrame(FCF_TITLEBAR | FCF_SIZEBORDER | FCF_MINMAX, &client);
  HWND minmax = WinWindowFromID(frame, FID_MINMAX);
  SWP b = Pos(minmax);
  LONG th = b.cy;
  Click(minmax, th + th / 2, th / 2);  // the second button: maximise
  EXPECT_TRUE(Pos(frame).fl & SWP_MAXIMIZE);
  Click(minmax, th + th / 2, th / 2);  // now restore
  EXPECT_FALSE(Pos(frame).fl & SWP_MAXIMIZE);
  EXPECT_EQ(Pos(frame).cx, 400);
  // Pressing and sliding off the button does nothing.
  Down(minmax, th / 2, th / 2);
  Move(minmax, -30, th / 2);
  Up(minmax, -30, th / 2);
  EXPECT_FALSE(Pos(frame).fl & SWP_MINIMIZE);
  Click(minmax, th / 2, th / 2);
  EXPECT_TRUE(Pos(frame).fl & SWP_MINIMIZE);
}

// Close from the system menu: WM_CLOSE to the client, whose default posts WM_QUIT.
TEST_F(FrameTest, SystemMenuCloseEndsTheProgram) {
  HWND client = 0;
  HWND frame = MakeFrame(FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINMAX, &client);
  HWND sys = WinWindowFromID(frame, FID_SYSMENU);
  Click(sys, 5, 5);
  MENUITEM item{};
  ASSERT_TRUE(
      LONGFROMMR(WinSendMsg(sys, MM_QUERYITEM, MPFROM2SHORT(0x8010, FALSE), MPFROMP(&item))));
  HWND popup = item.hwndSubMenu;
  ASSERT_TRUE(WinIsWindowVisible(popup));
  // Restore is disabled for a frame that is neither maximised nor minimised.
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(popup, MM_QUERYITEMATTR, MPFROM2SHORT(SC_RESTORE, FALSE),
                                    MPFROMSHORT(MIA_DISABLED))),
            MIA_DISABLED);
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(popup, MM_QUERYITEMATTR, MPFROM2SHORT(SC_CLOSE, FALSE),
                                    MPFROMSHORT(MIA_DISABLED))),
            0);
  // Find Close and click it.
  SHORT position = (SHORT)SHORT1FROMMR(
      WinSendMsg(popup, MM_ITEMPOSITIONFROMID, MPFROM2SHORT(SC_CLOSE, FALSE), 0));
  ASSERT_GE(position, 0);
  SWP p = Pos(popup);
  // Walk down the popup until the selection is Close, then click there.
  LONG y = p.cy - 4;
  for (; y > 0; --y) {
    Move(popup, 30, y);
    if (SHORT1FROMMR(WinSendMsg(popup, MM_QUERYSELITEMID, 0, 0)) == SC_CLOSE) break;
  }
  ASSERT_GT(y, 0);
  Click(popup, 30, y);
  EXPECT_FALSE(WinIsWindowVisible(popup));
  std::vector<Heard> heard = Take({WM_CLOSE});
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].hwnd, client);
  EXPECT_TRUE(QuitQueued());
}

TEST_F(FrameTest, AltF4Closes) {
  HWND client = 0;
  MakeFrame(FCF_TITLEBAR | FCF_SYSMENU, &client);
  WinSetFocus(HWND_DESKTOP, client);
  Key(VK_F4, 0, KC_ALT, 62);
  EXPECT_EQ(Take({WM_CLOSE}).size(), 1u);
}

TEST_F(FrameTest, DraggingTheTitleBarMovesTheFrame) {
  HWND client = 0;
  HWND frame = MakeFrame(FCF_TITLEBAR | FCF_SIZEBORDER, &client, 100, 100, 400, 300);
  HWND title = WinWindowFromID(frame, FID_TITLEBAR);
  Down(title, 50, 5);
  Move(title, 80, -15);  // 30 right, 20 down
  Up(title, 80, -15);
  SWP p = Pos(frame);
  EXPECT_EQ(p.x, 130);
  EXPECT_EQ(p.y, 80);
  EXPECT_EQ(p.cx, 400);
}

TEST_F(FrameTest, DraggingTheBorderSizesTheFrame) {
  HWND client = 0;
  HWND frame = MakeFrame(FCF_TITLEBAR | FCF_SIZEBORDER, &client, 100, 100, 400, 300);
  Down(frame, 398, 150);  // the right edge
  Move(frame, 428, 150);
  Up(frame, 428, 150);
  SWP p = Pos(frame);
  EXPECT_EQ(p.x, 100);
  EXPECT_EQ(p.cx, 430);
  EXPECT_EQ(p.cy, 300);
  Down(frame, 1, 1);  // the lower-left corner: 20 left and 10 down
  Move(frame, -19, -9);
  Up(frame, -19, -9);
  p = Pos(frame);
  EXPECT_EQ(p.x, 80);
  EXPECT_EQ(p.y, 90);
  EXPECT_EQ(p.cx, 450);
  EXPECT_EQ(p.cy, 310);
  EXPECT_EQ(Pos(client).cx, 450 - 8);
}

// The native window manager asks which part of the frame a point is on; the backend's hit
// tester answers from the frame's parts.
TEST_F(FrameTest, HitTestingForTheNativeWindowManager) {
  auto* headless = dynamic_cast<HeadlessBackend*>(GetBackend());
  if (!headless || !headless->Tester()) GTEST_SKIP() << "no hit tester on this backend";
  Backend::HitTester hit = headless->Tester();
  HWND client = 0;
  HWND frame = MakeFrame(FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINMAX, &client, 100,
                         100, 400, 300);
  struct Case {
    int32_t x, y;
    FrameHit hit;
  } cases[] = {
      {200, 150, FrameHit::Client},         {1, 150, FrameHit::Left},
      {398, 150, FrameHit::Right},          {200, 299, FrameHit::Top},
      {200, 0, FrameHit::Bottom},           {1, 1, FrameHit::BottomLeft},
      {399, 299, FrameHit::TopRight},       {200, 300 - 4 - 9, FrameHit::Caption},
      {10, 300 - 4 - 9, FrameHit::Client},   // the system menu button
      {390, 300 - 4 - 9, FrameHit::Client},  // the maximise button
  };
  for (const Case& c : cases) EXPECT_EQ(hit(frame, c.x, c.y), c.hit) << c.x << "," << c.y;
  // A dialog's edge does not size it.
  FRAMECDATA fcd{sizeof(FRAMECDATA), FCF_TITLEBAR | FCF_DLGBORDER, 0, 0};
  HWND dialog = WinCreateWindow(HWND_DESKTOP, WC_FRAME, "d", WS_VISIBLE, 0, 0, 200, 100, NULLHANDLE,
                                HWND_TOP, 1, &fcd, nullptr);
  Drain();
  EXPECT_EQ(hit(dialog, 1, 50), FrameHit::Client);
  EXPECT_EQ(hit(dialog, 100, 95), FrameHit::Caption);
}

// Move from the system menu: the frame follows the pointer until a click; Esc puts it back.
TEST_F(FrameTest, MoveAndSizeFromTheSystemMenu) {
  HWND client = 0;
  HWND frame = MakeFrame(FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER, &client, 100, 100, 400, 300);
  Move(frame, 200, 150);
  WinSendMsg(frame, WM_SYSCOMMAND, MPFROMSHORT(SC_MOVE), MPFROM2SHORT(CMDSRC_MENU, FALSE));
  Move(frame, 240, 130);
  Click(frame, 240, 130);
  EXPECT_EQ(Pos(frame).x, 140);
  EXPECT_EQ(Pos(frame).y, 80);
  Move(frame, 200, 150);
  WinSendMsg(frame, WM_SYSCOMMAND, MPFROMSHORT(SC_SIZE), MPFROM2SHORT(CMDSRC_MENU, FALSE));
  Move(frame, 250, 150);
  WinSetFocus(HWND_DESKTOP, client);
  Key(VK_ESC, 0, 0, 1);
  EXPECT_EQ(Pos(frame).cx, 400) << "Esc cancels";
  Move(frame, 200, 150);
  WinSendMsg(frame, WM_SYSCOMMAND, MPFROMSHORT(SC_SIZE), MPFROM2SHORT(CMDSRC_MENU, FALSE));
  Move(frame, 250, 150);
  Click(frame, 250, 150);
  EXPECT_EQ(Pos(frame).cx, 450);
  EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), NULLHANDLE);
  // By the keyboard alone: Alt+F7, arrows, Enter.
  Key(VK_F7, 0, KC_ALT, 65);
  Key(VK_RIGHT);
  Key(VK_RIGHT);
  Key(VK_DOWN);
  Key(VK_NEWLINE, 0, 0, 28);
  EXPECT_EQ(Pos(frame).x, 140 + 16);
  EXPECT_EQ(Pos(frame).y, 80 - 8);
  Key(VK_RIGHT);
  EXPECT_EQ(Pos(frame).x, 140 + 16) << "the arrows no longer move it";
}

TEST_F(FrameTest, AltSpaceOpensTheSystemMenuAndTheFocusGoesToTheClient) {
  HWND client = 0;
  HWND frame = MakeFrame(FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINMAX, &client);
  WinSetFocus(HWND_DESKTOP, frame);
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), client) << "a frame hands the focus to its client";
  Key(VK_SPACE, ' ', KC_ALT, 57);
  HWND sys = WinWindowFromID(frame, FID_SYSMENU);
  MENUITEM item{};
  WinSendMsg(sys, MM_QUERYITEM, MPFROM2SHORT(0x8010, FALSE), MPFROMP(&item));
  ASSERT_TRUE(WinIsWindowVisible(item.hwndSubMenu));
  // Mi~nimize by its mnemonic.
  Key(0, 'n', 0, 49);
  EXPECT_TRUE(Pos(frame).fl & SWP_MINIMIZE);
  EXPECT_FALSE(WinIsWindowVisible(item.hwndSubMenu));
  // Minimised, the system menu offers Restore (and no longer Minimize) when it opens.
  Click(sys, 5, 5);
  ASSERT_TRUE(WinIsWindowVisible(item.hwndSubMenu));
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(sys, MM_QUERYITEMATTR, MPFROM2SHORT(SC_RESTORE, TRUE),
                                    MPFROMSHORT(MIA_DISABLED))),
            0);
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(sys, MM_QUERYITEMATTR, MPFROM2SHORT(SC_MINIMIZE, TRUE),
                                    MPFROMSHORT(MIA_DISABLED))),
            MIA_DISABLED);
  Key(0, 'r', 0, 19);
  EXPECT_FALSE(Pos(frame).fl & SWP_MINIMIZE);
  EXPECT_EQ(Pos(frame).cx, 400);
}

TEST_F(FrameTest, DoubleClickOnTheTitleMaximisesAndRestores) {
  HWND client = 0;
  HWND frame = MakeFrame(FCF_TITLEBAR | FCF_SIZEBORDER | FCF_MAXBUTTON, &client);
  HWND title = WinWindowFromID(frame, FID_TITLEBAR);
  DoubleClick(title, 30, 5);
  EXPECT_TRUE(Pos(frame).fl & SWP_MAXIMIZE);
  DoubleClick(WinWindowFromID(frame, FID_TITLEBAR), 30, 5);
  EXPECT_FALSE(Pos(frame).fl & SWP_MAXIMIZE);
  EXPECT_EQ(Pos(frame).x, 100);
}

// Active: white on dark blue; inactive: pale grey.
TEST_F(FrameTest, TitleBarShowsWhetherTheFrameIsActive) {
  HWND c1 = 0, c2 = 0;
  HWND f1 = MakeFrame(FCF_TITLEBAR, &c1, 50, 50, 300, 200);
  HWND f2 = MakeFrame(FCF_TITLEBAR, &c2, 400, 50, 300, 200);
  HWND t1 = WinWindowFromID(f1, FID_TITLEBAR), t2 = WinWindowFromID(f2, FID_TITLEBAR);
  WinSetActiveWindow(HWND_DESKTOP, f1);
  Drain();
  EXPECT_EQ(Shot(t1).Pixel(4, 9), 0x000080u);
  EXPECT_EQ(Shot(t2).Pixel(4, 9), 0xCCCCCCu);
  WinSetActiveWindow(HWND_DESKTOP, f2);
  Drain();
  EXPECT_EQ(Shot(t1).Pixel(4, 9), 0xCCCCCCu);
  EXPECT_EQ(Shot(t2).Pixel(4, 9), 0x000080u);
  // The bold title is drawn in white somewhere on the active bar.
  gfx::Surface s = Shot(t2);
  int white = 0;
  for (LONG x = 0; x < s.width; ++x)
    for (LONG y = 0; y < s.height; ++y) white += s.Pixel(x, y) == 0xFFFFFFu;
  EXPECT_GT(white, 20);
}

// A title too long for its bar (a minimised frame's, a narrow frame's) shows its beginning, not
// a piece of its middle: the columns of white from the first one on are those of the same title
// centred in a bar wide enough for it.
TEST_F(FrameTest, ATitleTooLongForItsBarShowsItsStart) {
  HWND c1 = 0, c2 = 0;
  HWND wide = MakeFrame(FCF_TITLEBAR, &c1, 50, 50, 500, 100);
  HWND narrow = MakeFrame(FCF_TITLEBAR, &c2, 50, 300, 90, 100);
  for (HWND f : {wide, narrow}) WinSetWindowText(f, "Korvane window-system demo");
  auto columns = [&](HWND frame) {
    WinSetActiveWindow(HWND_DESKTOP, frame);
    gfx::Surface s = Shot(WinWindowFromID(frame, FID_TITLEBAR));
    std::vector<int> ink;
    for (LONG x = 0; x < s.width; ++x) {
      int n = 0;
      for (LONG y = 0; y < s.height; ++y) n += s.Pixel(x, y) == 0xFFFFFFu;
      ink.push_back(n);
    }
    size_t first = 0;
    while (first < ink.size() && ink[first] == 0) ++first;
    return std::vector<int>(ink.begin() + std::min(first, ink.size()), ink.end());
  };
  std::vector<int> whole = columns(wide), cut = columns(narrow);
  ASSERT_GT(cut.size(), 40u);
  ASSERT_GT(whole.size(), 40u);
  EXPECT_EQ(std::vector<int>(cut.begin(), cut.begin() + 40),
            std::vector<int>(whole.begin(), whole.begin() + 40));
}

// A dialog is a frame without a client whose procedure is replaced; its title bar takes the
// top 18 pixels (22 large) and Close reaches the dialog's own procedure.
PFNWP g_frameProc = nullptr;
int g_dialogCloses = 0;
MRESULT DialogProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_CLOSE) {
    ++g_dialogCloses;
    return 0;
  }
  return g_frameProc(hwnd, msg, mp1, mp2);
}

TEST_F(FrameTest, AFrameAsADialog) {
  for (bool large : {false, true}) {
    SetLargeDialogUnits(large);
    FRAMECDATA fcd{};
    fcd.cb = sizeof fcd;
    fcd.flCreateFlags = FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER;
    HWND dialog = WinCreateWindow(HWND_DESKTOP, WC_FRAME, "Korvane - Error!", 0, 100, 100, 300, 200,
                                  NULLHANDLE, HWND_TOP, 200, &fcd, nullptr);
    ASSERT_TRUE(dialog);
    g_frameProc = WinSubclassWindow(dialog, DialogProc);
    WinCreateWindow(dialog, WC_BUTTON, "OK", WS_VISIBLE, 10, 10, 60, 20, dialog, HWND_TOP, 1,
                    nullptr, nullptr);
    WinSetWindowPos(dialog, HWND_TOP, 100, 100, 300, 200,
                    SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ACTIVATE);
    Drain();
    LONG th = large ? 22 : 18;
    SWP title = Pos(WinWindowFromID(dialog, FID_TITLEBAR));
    SWP sys = Pos(WinWindowFromID(dialog, FID_SYSMENU));
    EXPECT_EQ(title.y, 200 - th);
    EXPECT_EQ(title.cy, th);
    EXPECT_EQ(title.x + title.cx, 300);
    EXPECT_EQ(sys.x, 0);
    EXPECT_EQ(sys.y, 200 - th);
    SWP ok = Pos(WinWindowFromID(dialog, 1));
    EXPECT_EQ(ok.x, 10) << "the dialog's own controls stay where they were put";
    g_dialogCloses = 0;
    WinSendMsg(dialog, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), 0);
    EXPECT_EQ(g_dialogCloses, 1);
    EXPECT_FALSE(QuitQueued());
    WinDestroyWindow(dialog);
  }
}

TEST_F(FrameTest, BadInputGetsAClearAnswer) {
  HWND client = (HWND)0x1234;
  ULONG flags = FCF_TITLEBAR;
  size_t before = SnapshotWindowTree().size();
  EXPECT_FALSE(WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "NoSuchClass", "x", 0, 0, 0, &client));
  EXPECT_EQ(client, NULLHANDLE);
  EXPECT_EQ(SnapshotWindowTree().size(), before) << "nothing is left behind";
  // No flags and no client class: a bare frame.
  HWND bare = WinCreateStdWindow(HWND_DESKTOP, 0, nullptr, nullptr, nullptr, 0, 0, 0, nullptr);
  ASSERT_TRUE(bare);
  EXPECT_FALSE(WinWindowFromID(bare, FID_CLIENT));
  // A menu that is not registered: the frame comes without a menu bar.
  flags = FCF_TITLEBAR | FCF_MENU;
  HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, kRecorder, "x", 0, 0, 4242, &client);
  ASSERT_TRUE(frame);
  EXPECT_FALSE(WinWindowFromID(frame, FID_MENU));
  // A frame made with bad control data gets no parts, and messages to a destroyed one fail quietly.
  FRAMECDATA bad{};
  bad.cb = 1;
  bad.flCreateFlags = FCF_TITLEBAR;
  HWND odd = WinCreateWindow(HWND_DESKTOP, WC_FRAME, "", 0, 0, 0, 100, 100, NULLHANDLE, HWND_TOP, 0,
                             &bad, nullptr);
  ASSERT_TRUE(odd);
  EXPECT_FALSE(WinWindowFromID(odd, FID_TITLEBAR));
  WinDestroyWindow(odd);
  EXPECT_EQ(LONGFROMMR(WinSendMsg(odd, WM_QUERYFRAMEINFO, 0, 0)), 0u);
  EXPECT_FALSE(WinSetWindowPos(odd, HWND_TOP, 0, 0, 0, 0, SWP_MAXIMIZE));
}

}  // namespace
}  // namespace korvane::testing
