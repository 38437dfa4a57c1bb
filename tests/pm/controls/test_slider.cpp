// The slider as the progress dialog uses it (100 increments, read-only, owner-drawn ribbon
// strip, ticks and texts above the shaft), and as a slider the user moves.
#include "support/pm_fixture.h"

#include <atomic>
#include <nlohmann/json.hpp>
#include <thread>

namespace korvane::testing {
namespace {

using namespace korvane::pm;

constexpr ULONG kProgressStyle = SLS_HORIZONTAL | SLS_READONLY | SLS_OWNERDRAW | SLS_RIBBONSTRIP |
                                 SLS_SNAPTOINCREMENT | SLS_PRIMARYSCALE2 | SLS_HOMELEFT;

class SliderTest : public PmTest {
 protected:
  void SetUp() override {
    PmTest::SetUp();
    owner_ = WinCreateWindow(HWND_DESKTOP, kRecorder, "dialog", WS_VISIBLE | WS_CLIPCHILDREN, 50,
                             50, 460, 200, NULLHANDLE, HWND_TOP, 300, nullptr, nullptr);
    ASSERT_TRUE(owner_);
  }

  // The progress dialog's slider, set up as the dialog sets it up.
  HWND ProgressBar() {
    SLDCDATA data{sizeof(SLDCDATA), 0, 0, 100, 0};
    HWND s = WinCreateWindow(owner_, WC_SLIDER, nullptr, WS_VISIBLE | kProgressStyle, 20, 40, 420,
                             60, owner_, HWND_TOP, 104, &data, nullptr);
    WinSetPresParam(s, PP_FONTNAMESIZE, 14, (PVOID) "8.Helv.Normal");
    WinSendMsg(s, SLM_SETSLIDERINFO, MPFROM2SHORT(SMA_SHAFTDIMENSIONS, 0), MPFROMLONG(20));
    WinSendMsg(s, SLM_SETTICKSIZE, MPFROM2SHORT(SMA_SETALLTICKS, 3), 0);
    const char* texts[] = {"0%", "25%", "50%", "75%", "100%"};
    int ticks[] = {0, 24, 49, 74, 99};
    for (int i = 0; i < 5; ++i) {
      WinSendMsg(s, SLM_SETTICKSIZE, MPFROM2SHORT(ticks[i], 6), 0);
      WinSendMsg(s, SLM_SETSCALETEXT, MPFROMSHORT(ticks[i]), MPFROMP(texts[i]));
    }
    Drain();
    HeardLog::Clear();
    return s;
  }

  LONG Arm(HWND s) {
    return LONGFROMMR(WinSendMsg(s, SLM_QUERYSLIDERINFO,
                                 MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_INCREMENTVALUE), 0));
  }
  void SetArm(HWND s, LONG n) {
    WinSendMsg(s, SLM_SETSLIDERINFO, MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_INCREMENTVALUE),
               MPFROMLONG(n));
    Drain();
  }
  LONG TickX(HWND s, USHORT tick) {
    return SHORT1FROMMR(WinSendMsg(s, SLM_QUERYTICKPOS, MPFROMSHORT(tick), 0));
  }

  HWND owner_ = 0;
};

// The arm goes where it is told, clamped to the increments; negative values are taken as 0.
TEST_F(SliderTest, ArmPositionByIncrement) {
  HWND s = ProgressBar();
  struct {
    LONG set, expected;
  } cases[] = {{0, 0}, {24, 24}, {49, 49}, {99, 99}, {150, 99}, {-1, 0}, {-500, 0}, {32, 32}};
  for (const auto& c : cases) {
    SetArm(s, c.set);
    EXPECT_EQ(Arm(s), c.expected) << c.set;
    EXPECT_EQ(nlohmann::json::parse(Items(s))["arm"], c.expected) << Items(s);
  }
}

// The owner draws the ribbon strip: it reaches from the shaft's start to the arm, and what the
// owner fills is on the screen; the other parts are the slider's own.
TEST_F(SliderTest, TheOwnerDrawsTheRibbonStripUpToTheArm) {
  HWND s = ProgressBar();
  LONG previousRight = -1;
  for (LONG arm : {0L, 24L, 49L, 74L, 99L}) {
    SetArm(s, arm);
    WinInvalidateRect(s, nullptr, FALSE);
    HeardLog::Clear();
    gfx::Surface shot = Shot(s);
    std::vector<Heard> parts = Take({WM_DRAWITEM});
    std::vector<ULONG> asked;
    for (const Heard& h : parts) asked.push_back(h.mp2);
    EXPECT_EQ(asked,
              (std::vector<ULONG>{SDA_BACKGROUND, SDA_SLIDERSHAFT, SDA_RIBBONSTRIP, SDA_SLIDERARM}))
        << arm;
    ASSERT_FALSE(parts.empty());
    EXPECT_EQ(parts[0].mp1, 104u) << "mp1 is the slider's id";
    const OWNERITEM& item = g_lastItem[SDA_RIBBONSTRIP];
    EXPECT_EQ(item.hwnd, s);
    EXPECT_EQ(item.rclItem.xRight, TickX(s, (USHORT)arm)) << "up to the arm at " << arm;
    EXPECT_GT(item.rclItem.xRight, previousRight);
    previousRight = item.rclItem.xRight;
    const OWNERITEM& shaft = g_lastItem[SDA_SLIDERSHAFT];
    EXPECT_EQ(shaft.rclItem.yTop - shaft.rclItem.yBottom, 20) << "the shaft is 20 pixels high";
    EXPECT_GT(item.rclItem.xLeft, shaft.rclItem.xLeft);
    EXPECT_LT(item.rclItem.yTop, shaft.rclItem.yTop);
    // Blue inside the strip (away from the arm), white in the shaft beyond it.
    LONG midY = (item.rclItem.yBottom + item.rclItem.yTop) / 2;
    if (item.rclItem.xRight - item.rclItem.xLeft > 8) {
      EXPECT_EQ(shot.Pixel(item.rclItem.xLeft + 1, midY), 0x0000FFu) << arm;
    }
    if (arm < 90) {
      EXPECT_EQ(shot.Pixel(item.rclItem.xRight + 10, midY), 0xFFFFFFu) << arm;
    }
    if (arm == 74) SaveShot(owner_, "progress-74");
  }
}

TEST_F(SliderTest, WithoutTheOwnerTheSliderDrawsItsOwnRibbon) {
  g_drawRibbon = false;
  HWND s = ProgressBar();
  SetArm(s, 49);
  WinInvalidateRect(s, nullptr, FALSE);
  gfx::Surface shot = Shot(s);
  const OWNERITEM& item = g_lastItem[SDA_RIBBONSTRIP];
  LONG midY = (item.rclItem.yBottom + item.rclItem.yTop) / 2;
  EXPECT_EQ(shot.Pixel(item.rclItem.xLeft + 5, midY), 0x808080u);
}

// Ticks of length 3 everywhere and 6 at the labelled ones; the texts stand above the ticks.
TEST_F(SliderTest, TicksAndScaleTextsAboveTheShaft) {
  HWND s = ProgressBar();
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(s, SLM_QUERYTICKSIZE, MPFROMSHORT(10), 0)), 3);
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(s, SLM_QUERYTICKSIZE, MPFROMSHORT(49), 0)), 6);
  char text[8] = {};
  EXPECT_EQ(
      SHORT1FROMMR(WinSendMsg(s, SLM_QUERYSCALETEXT, MPFROM2SHORT(99, sizeof text), MPFROMP(text))),
      4);
  EXPECT_STREQ(text, "100%");
  EXPECT_EQ(
      SHORT1FROMMR(WinSendMsg(s, SLM_QUERYSCALETEXT, MPFROM2SHORT(50, sizeof text), MPFROMP(text))),
      0);
  gfx::Surface shot = Shot(s);
  MRESULT foot = WinSendMsg(s, SLM_QUERYTICKPOS, MPFROMSHORT(49), 0);
  LONG x = SHORT1FROMMR(foot), y = SHORT2FROMMR(foot);
  const OWNERITEM& shaft = g_lastItem[SDA_SLIDERSHAFT];
  EXPECT_GT(y, shaft.rclItem.yTop) << "above the shaft";
  for (LONG k = 0; k < 6; ++k) EXPECT_EQ(shot.Pixel(x, y + k), 0x000000u) << "tick 49, row " << k;
  EXPECT_NE(shot.Pixel(x, y + 6), 0x000000u);
  LONG x10 = TickX(s, 10);
  EXPECT_EQ(shot.Pixel(x10, y + 2), 0x000000u);
  EXPECT_NE(shot.Pixel(x10, y + 3), 0x000000u) << "tick 10 is 3 long";
  // Some text pixels above the long ticks, none above a short one.
  auto darkAbove = [&](LONG cx) {
    int n = 0;
    for (LONG dx = -8; dx <= 8; ++dx)
      for (LONG dy = 8; dy < 22; ++dy) n += shot.Pixel(cx + dx, y + dy) == 0x000000u;
    return n;
  };
  EXPECT_GT(darkAbove(x), 5);
  EXPECT_EQ(darkAbove(TickX(s, 37)), 0);
  nlohmann::json texts = nlohmann::json::parse(Items(s))["texts"];
  ASSERT_EQ(texts.size(), 5u);
  EXPECT_EQ(texts[2]["tick"], 49);
  EXPECT_EQ(texts[2]["text"], "50%");
}

TEST_F(SliderTest, ShaftDimensions) {
  HWND s = ProgressBar();
  MRESULT d = WinSendMsg(s, SLM_QUERYSLIDERINFO, MPFROM2SHORT(SMA_SHAFTDIMENSIONS, 0), 0);
  EXPECT_EQ(SHORT2FROMMR(d), 20);
  EXPECT_GT(SHORT1FROMMR(d), 400) << "the length follows the window";
  EXPECT_TRUE(LONGFROMMR(WinSendMsg(s, SLM_SETSLIDERINFO, MPFROM2SHORT(SMA_SHAFTDIMENSIONS, 0),
                                    MPFROM2SHORT(200, 16))));
  d = WinSendMsg(s, SLM_QUERYSLIDERINFO, MPFROM2SHORT(SMA_SHAFTDIMENSIONS, 0), 0);
  EXPECT_EQ(SHORT1FROMMR(d), 200);
  EXPECT_EQ(SHORT2FROMMR(d), 16);
  EXPECT_FALSE(
      LONGFROMMR(WinSendMsg(s, SLM_SETSLIDERINFO, MPFROM2SHORT(SMA_SHAFTDIMENSIONS, 0), 0)));
}

// Read-only: clicks and keys do not move the arm and tell the owner nothing.
TEST_F(SliderTest, ReadOnlyTakesNoInput) {
  HWND s = ProgressBar();
  SetArm(s, 10);
  Click(s, TickX(s, 60), 30);
  WinSetFocus(HWND_DESKTOP, s);
  Key(VK_RIGHT);
  EXPECT_EQ(Arm(s), 10);
  for (const Heard& h : Take({WM_CONTROL}))
    EXPECT_TRUE(HIUSHORT(h.mp1) != SLN_CHANGE && HIUSHORT(h.mp1) != SLN_SLIDERTRACK) << h;
}

TEST_F(SliderTest, TheUserMovesTheArm) {
  SLDCDATA data{sizeof(SLDCDATA), 11, 0, 0, 0};
  HWND s = WinCreateWindow(owner_, WC_SLIDER, nullptr, WS_VISIBLE | SLS_HORIZONTAL, 20, 40, 300, 50,
                           owner_, HWND_TOP, 7, &data, nullptr);
  Drain();
  HeardLog::Clear();
  // Drag the arm from increment 0 to 5.
  MRESULT armDims = WinSendMsg(s, SLM_QUERYSLIDERINFO, MPFROM2SHORT(SMA_SLIDERARMDIMENSIONS, 0), 0);
  ASSERT_GT(SHORT1FROMMR(armDims), 0);
  MRESULT shaftPos = WinSendMsg(s, SLM_QUERYSLIDERINFO, MPFROM2SHORT(SMA_SHAFTPOSITION, 0), 0);
  LONG y = SHORT2FROMMR(shaftPos) + 5;
  Down(s, TickX(s, 0), y);
  Move(s, TickX(s, 3), y);
  Move(s, TickX(s, 5) + 2, y);
  Up(s, TickX(s, 5) + 2, y);
  EXPECT_EQ(Arm(s), 5);
  std::vector<Heard> heard = Take({WM_CONTROL});
  std::vector<std::pair<ULONG, ULONG>> codes;
  for (const Heard& h : heard)
    if (HIUSHORT(h.mp1) == SLN_SLIDERTRACK || HIUSHORT(h.mp1) == SLN_CHANGE)
      codes.push_back({HIUSHORT(h.mp1), h.mp2});
  EXPECT_EQ(codes, (std::vector<std::pair<ULONG, ULONG>>{
                       {SLN_SLIDERTRACK, 3}, {SLN_SLIDERTRACK, 5}, {SLN_CHANGE, 5}}));
  // Keys, with the focus on the slider.
  WinSetFocus(HWND_DESKTOP, s);
  Key(VK_RIGHT);
  EXPECT_EQ(Arm(s), 6);
  Key(VK_END);
  EXPECT_EQ(Arm(s), 10);
  Key(VK_RIGHT);
  EXPECT_EQ(Arm(s), 10) << "stops at the last increment";
  Key(VK_HOME);
  EXPECT_EQ(Arm(s), 0);
  // A click beside the arm moves it one increment that way.
  Click(s, TickX(s, 8), y);
  EXPECT_EQ(Arm(s), 1);
}

// The worker thread moves the progress bar with synchronous sends while the main thread runs
// its message loop, as the file operations do.
TEST_F(SliderTest, AnotherThreadMovesTheArm) {
  HWND s = ProgressBar();
  std::atomic<bool> done{false};
  std::vector<LONG> seen;
  std::thread worker([&] {
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    for (LONG step = 0; step < 100; ++step) {
      WinSendMsg(s, SLM_SETSLIDERINFO, MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_INCREMENTVALUE),
                 MPFROMLONG(step));
      seen.push_back(LONGFROMMR(WinSendMsg(
          s, SLM_QUERYSLIDERINFO, MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_INCREMENTVALUE), 0)));
    }
    done = true;
    WinPostMsg(owner_, WM_NULL, 0, 0);  // wakes the main loop
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
  });
  QMSG q;
  while (!done && WinGetMsg(hab_, &q, NULLHANDLE, 0, 0)) WinDispatchMsg(hab_, &q);
  worker.join();
  ASSERT_EQ(seen.size(), 100u);
  for (LONG i = 0; i < 100; ++i) EXPECT_EQ(seen[i], i);
  EXPECT_EQ(Arm(s), 99);
}

TEST_F(SliderTest, BadInputGetsAClearAnswer) {
  // No control data, or control data too short: ten increments.
  SLDCDATA shortData{2, 50, 0, 50, 0};
  for (PVOID data : {(PVOID) nullptr, (PVOID)&shortData}) {
    HWND s = WinCreateWindow(owner_, WC_SLIDER, nullptr, WS_VISIBLE, 0, 0, 200, 40, owner_,
                             HWND_TOP, 8, data, nullptr);
    ASSERT_TRUE(s);
    SetArm(s, 1000);
    EXPECT_EQ(Arm(s), 9);
    EXPECT_FALSE(LONGFROMMR(WinSendMsg(s, SLM_SETTICKSIZE, MPFROM2SHORT(10, 3), 0)));
    EXPECT_FALSE(LONGFROMMR(WinSendMsg(s, SLM_SETSCALETEXT, MPFROMSHORT(10), MPFROMP("x"))));
    EXPECT_TRUE(LONGFROMMR(WinSendMsg(s, SLM_SETSCALETEXT, MPFROMSHORT(3), nullptr)));
    EXPECT_EQ(LONGFROMMR(WinSendMsg(s, SLM_QUERYSCALETEXT, MPFROM2SHORT(3, 8), nullptr)), 0u);
    EXPECT_FALSE(LONGFROMMR(WinSendMsg(s, SLM_SETSLIDERINFO, MPFROM2SHORT(77, 0), 0)));
    WinDestroyWindow(s);
  }
  // Only the other scale filled in: its increments are used.
  SLDCDATA scale1{sizeof(SLDCDATA), 5, 0, 0, 0};
  HWND s = WinCreateWindow(owner_, WC_SLIDER, nullptr, WS_VISIBLE | SLS_PRIMARYSCALE2, 0, 0, 200,
                           40, owner_, HWND_TOP, 9, &scale1, nullptr);
  SetArm(s, 99);
  EXPECT_EQ(Arm(s), 4);
  // A tiny window still draws without trouble.
  WinSetWindowPos(s, NULLHANDLE, 0, 0, 3, 2, SWP_SIZE);
  Shot(s);
}

}  // namespace
}  // namespace korvane::testing
