// Painting: invalid regions and their coalescing, the order of WM_PAINT, clipping of children
// and siblings, CS_SIZEREDRAW and CS_SYNCPAINT, scrolling, presenting.
#include <chrono>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "support/fake_backend.h"
#include "support/pm_fixture.h"
#include "pm/core/core.h"
#include "pm/gfx/gfx.h"

using namespace korvane::testing;
using korvane::pm::gfx::Surface;

namespace {

// Paints its whole window in the colour kept in its window word 0 and records the rectangle
// WinBeginPaint reported.
std::vector<std::pair<HWND, RECTL>> g_painted;
MRESULT FillProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_PAINT) {
    HeardLog::Add(hwnd, msg, mp1, mp2);
    RECTL inv;
    HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &inv);
    g_painted.push_back({hwnd, inv});
    RECTL all;
    WinQueryWindowRect(hwnd, &all);
    WinFillRect(hps, &all, (LONG)WinQueryWindowULong(hwnd, 0));
    WinEndPaint(hps);
    return nullptr;
  }
  return RecordingProc(hwnd, msg, mp1, mp2);
}

MRESULT IgnorePaint(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_PAINT) {
    HeardLog::Add(hwnd, msg, mp1, mp2);
    return nullptr;  // neither paints nor validates
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

class Paint : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    WinRegisterClass(hab_, "Fill", FillProc, 0, 4);
    WinRegisterClass(hab_, "FillRedraw", FillProc, CS_SIZEREDRAW, 4);
    WinRegisterClass(hab_, "FillSync", FillProc, CS_SYNCPAINT, 4);
    WinRegisterClass(hab_, "IgnorePaint", IgnorePaint, 0, 0);
    g_painted.clear();
  }
  HWND Fill(HWND parent, LONG x, LONG y, LONG cx, LONG cy, LONG colour, ULONG style = WS_VISIBLE,
            PCSZ cls = "Fill") {
    HWND w = WinCreateWindow(parent, cls, "", style, x, y, cx, cy, parent, HWND_TOP, 1, nullptr,
                             nullptr);
    WinSetWindowULong(w, 0, (ULONG)colour);
    return w;
  }
  korvane::pm::gfx::Rgb PixelOf(HWND hwnd, LONG x, LONG y) {
    Surface s;
    EXPECT_TRUE(korvane::pm::ComposeWindow(hwnd, s));
    return s.Pixel(x, y);
  }
  std::vector<HWND> PaintOrder() {
    std::vector<HWND> out;
    for (auto& p : g_painted) out.push_back(p.first);
    g_painted.clear();
    return out;
  }
};

TEST_F(Paint, InvalidationsCoalesceIntoOnePaint) {
  HWND top = Fill(HWND_DESKTOP, 0, 0, 100, 100, CLR_WHITE);
  Drain();
  g_painted.clear();
  RECTL a{10, 10, 20, 20}, b{50, 60, 70, 80};
  WinInvalidateRect(top, &a, FALSE);
  WinInvalidateRect(top, &b, FALSE);
  WinInvalidateRect(top, &a, FALSE);
  Drain();
  ASSERT_EQ(g_painted.size(), 1u);
  RECTL r = g_painted[0].second;
  EXPECT_EQ(r.xLeft, 10);
  EXPECT_EQ(r.yBottom, 10);
  EXPECT_EQ(r.xRight, 70);
  EXPECT_EQ(r.yTop, 80);
  RECTL none;
  EXPECT_FALSE(WinQueryUpdateRect(top, &none));
}

TEST_F(Paint, PaintComesAfterPostedMessages) {
  HWND top = Fill(HWND_DESKTOP, 0, 0, 10, 10, CLR_WHITE);
  WinPostMsg(top, WM_USER, 0, 0);
  QMSG q;
  ASSERT_TRUE(WinPeekMsg(hab_, &q, 0, 0, 0, PM_REMOVE));
  EXPECT_EQ(q.msg, (ULONG)WM_USER);
  ASSERT_TRUE(WinPeekMsg(hab_, &q, 0, 0, 0, PM_REMOVE));
  EXPECT_EQ(q.msg, (ULONG)WM_PAINT);
  EXPECT_EQ(q.hwnd, top);
}

TEST_F(Paint, ParentsPaintBeforeChildrenAndLowerSiblingsFirst) {
  HWND top = Fill(HWND_DESKTOP, 0, 0, 100, 100, CLR_WHITE);
  HWND low = Fill(top, 0, 0, 50, 50, CLR_RED);
  HWND high = Fill(top, 25, 25, 50, 50, CLR_BLUE);  // created last: on top
  Drain();
  EXPECT_EQ(PaintOrder(), (std::vector<HWND>{top, low, high}));
  // The one on top wins where they overlap.
  EXPECT_EQ(PixelOf(top, 30, 30), 0x0000FFu);
  EXPECT_EQ(PixelOf(top, 10, 10), 0xFF0000u);
  EXPECT_EQ(PixelOf(top, 90, 90), 0xFFFFFFu);
  EXPECT_EQ(PixelOf(low, 0, 0), 0xFF0000u);
}

TEST_F(Paint, ClipChildrenKeepsChildrenOutOfTheParentsPaint) {
  HWND top = Fill(HWND_DESKTOP, 0, 0, 100, 100, CLR_WHITE, WS_VISIBLE | WS_CLIPCHILDREN);
  HWND child = Fill(top, 10, 10, 20, 20, CLR_RED);
  Drain();
  PaintOrder();
  // Without includeChildren only the parent is painted, and it leaves the child alone.
  WinSetWindowULong(top, 0, (ULONG)CLR_GREEN);
  WinInvalidateRect(top, nullptr, FALSE);
  Drain();
  EXPECT_EQ(PaintOrder(), (std::vector<HWND>{top}));
  EXPECT_EQ(PixelOf(top, 15, 15), 0xFF0000u);
  EXPECT_EQ(PixelOf(top, 50, 50), 0x00FF00u);
  WinInvalidateRect(top, nullptr, TRUE);
  Drain();
  EXPECT_EQ(PaintOrder(), (std::vector<HWND>{top, child}));
  // A parent that does not clip its children paints over them, so they are painted again.
  HWND open = Fill(HWND_DESKTOP, 0, 0, 100, 100, CLR_WHITE);
  HWND inside = Fill(open, 0, 0, 10, 10, CLR_RED);
  Drain();
  PaintOrder();
  WinInvalidateRect(open, nullptr, FALSE);
  Drain();
  EXPECT_EQ(PaintOrder(), (std::vector<HWND>{open, inside}));
}

TEST_F(Paint, ClipSiblingsKeepsTheSiblingAboveIntact) {
  HWND top = Fill(HWND_DESKTOP, 0, 0, 100, 100, CLR_WHITE, WS_VISIBLE | WS_CLIPCHILDREN);
  HWND low = Fill(top, 0, 0, 60, 60, CLR_RED, WS_VISIBLE | WS_CLIPSIBLINGS);
  HWND high = Fill(top, 40, 40, 60, 60, CLR_BLUE, WS_VISIBLE | WS_CLIPSIBLINGS);
  (void)high;
  Drain();
  WinSetWindowULong(low, 0, (ULONG)CLR_GREEN);
  WinInvalidateRect(low, nullptr, FALSE);
  Drain();
  EXPECT_EQ(PixelOf(top, 50, 50), 0x0000FFu);  // the sibling above is not painted over
  EXPECT_EQ(PixelOf(top, 10, 10), 0x00FF00u);
  // A child never draws outside its parent.
  HWND wide = Fill(low, 50, 0, 100, 10, CLR_YELLOW);
  Drain();
  (void)wide;
  EXPECT_EQ(PixelOf(top, 70, 5), 0xFFFFFFu);
}

TEST_F(Paint, BeginPaintDrawsOnlyIntoTheInvalidPart) {
  HWND top = Fill(HWND_DESKTOP, 0, 0, 100, 100, CLR_WHITE);
  Drain();
  WinSetWindowULong(top, 0, (ULONG)CLR_RED);
  RECTL part{0, 0, 10, 10};
  WinInvalidateRect(top, &part, FALSE);
  Drain();
  EXPECT_EQ(PixelOf(top, 5, 5), 0xFF0000u);
  EXPECT_EQ(PixelOf(top, 50, 50), 0xFFFFFFu);
  // WinGetPS covers the whole window.
  HPS hps = WinGetPS(top);
  ASSERT_NE(hps, nullptr);
  EXPECT_EQ(WinWindowFromPS(hps), top);
  RECTL all{0, 0, 100, 100};
  WinFillRect(hps, &all, CLR_BLUE);
  EXPECT_TRUE(WinReleasePS(hps));
  EXPECT_FALSE(WinReleasePS(hps));
  EXPECT_EQ(PixelOf(top, 50, 50), 0x0000FFu);
}

TEST_F(Paint, SizeRedrawRepaintsEverythingOtherwiseOnlyTheNewStrip) {
  HWND a = Fill(HWND_DESKTOP, 0, 0, 50, 50, CLR_WHITE, WS_VISIBLE, "FillRedraw");
  HWND b = Fill(HWND_DESKTOP, 0, 0, 50, 50, CLR_WHITE);
  Drain();
  g_painted.clear();
  WinSetWindowPos(a, 0, 0, 0, 60, 50, SWP_SIZE);
  WinSetWindowPos(b, 0, 0, 0, 60, 50, SWP_SIZE);
  Drain();
  ASSERT_EQ(g_painted.size(), 2u);
  for (auto& [h, r] : g_painted) {
    EXPECT_EQ(r.xLeft, h == a ? 0 : 50);
    EXPECT_EQ(r.xRight, 60);
  }
}

TEST_F(Paint, SyncPaintPaintsAtOnce) {
  HWND top = Fill(HWND_DESKTOP, 0, 0, 20, 20, CLR_WHITE, WS_VISIBLE, "FillSync");
  Drain();
  g_painted.clear();
  WinInvalidateRect(top, nullptr, FALSE);
  EXPECT_EQ(g_painted.size(), 1u);  // without taking any message
}

TEST_F(Paint, UpdateWindowPaintsNowAndPresents) {
  HWND top = Fill(HWND_DESKTOP, 0, 0, 20, 20, CLR_WHITE);
  HWND child = Fill(top, 0, 0, 5, 5, CLR_RED);
  int presentsBefore;
  {
    std::lock_guard<std::mutex> lk(BackendLog().m);
    presentsBefore = BackendLog().presents;
  }
  ASSERT_TRUE(WinUpdateWindow(top));
  EXPECT_EQ(PaintOrder(), (std::vector<HWND>{top, child}));
  std::lock_guard<std::mutex> lk(BackendLog().m);
  EXPECT_GT(BackendLog().presents, presentsBefore);
}

TEST_F(Paint, AWindowThatIgnoresPaintIsNotPaintedForEver) {
  Watchdog dog(20, "ignored paint");
  HWND top = WinCreateWindow(HWND_DESKTOP, "IgnorePaint", "", WS_VISIBLE, 0, 0, 10, 10, 0, HWND_TOP,
                             1, nullptr, nullptr);
  Drain();
  EXPECT_TRUE(SameMessages({{top, WM_PAINT}}, HeardLog::Take(), {WM_PAINT}));
}

TEST_F(Paint, HiddenWindowsWaitForNothingAndShowingPaints) {
  HWND top = Fill(HWND_DESKTOP, 0, 0, 20, 20, CLR_WHITE, 0);
  WinInvalidateRect(top, nullptr, TRUE);
  RECTL r;
  EXPECT_FALSE(WinQueryUpdateRect(top, &r));
  Drain();
  EXPECT_TRUE(PaintOrder().empty());
  WinShowWindow(top, TRUE);
  Drain();
  EXPECT_EQ(PaintOrder(), (std::vector<HWND>{top}));
}

TEST_F(Paint, ValidateRectRemovesPartOfTheInvalidRegion) {
  HWND top = Fill(HWND_DESKTOP, 0, 0, 100, 100, CLR_WHITE);
  Drain();
  WinInvalidateRect(top, nullptr, FALSE);
  RECTL left{0, 0, 50, 100};
  WinValidateRect(top, &left, FALSE);
  RECTL r;
  ASSERT_TRUE(WinQueryUpdateRect(top, &r));
  EXPECT_EQ(r.xLeft, 50);
  WinValidateRect(top, nullptr, FALSE);
  EXPECT_FALSE(WinQueryUpdateRect(top, &r));
}

TEST_F(Paint, ScrollWindowMovesPixelsAndInvalidatesTheExposedStrip) {
  HWND top = Fill(HWND_DESKTOP, 0, 0, 40, 40, CLR_WHITE);
  Drain();
  HPS hps = WinGetPS(top);
  RECTL band{0, 30, 40, 40};
  WinFillRect(hps, &band, CLR_RED);
  WinReleasePS(hps);
  RECTL update;
  ASSERT_TRUE(WinScrollWindow(top, 0, -10, nullptr, nullptr, &update));
  RECTL r;
  ASSERT_TRUE(WinQueryUpdateRect(top, &r));
  EXPECT_EQ(r.yBottom, 30);
  EXPECT_EQ(r.yTop, 40);
  EXPECT_EQ(update.yBottom, 30);
  // Composing paints what waits first: the strip becomes white, the band moved down by 10.
  EXPECT_EQ(PixelOf(top, 5, 25), 0xFF0000u);
  EXPECT_EQ(PixelOf(top, 5, 35), 0xFFFFFFu);
}

TEST_F(Paint, DesktopComposesTopLevelWindowsInZOrder) {
  HWND a = Fill(HWND_DESKTOP, 0, 0, 50, 50, CLR_RED);
  HWND b = Fill(HWND_DESKTOP, 25, 25, 50, 50, CLR_BLUE);
  (void)a;
  (void)b;
  Drain();
  Surface desk;
  ASSERT_TRUE(korvane::pm::ComposeDesktop(desk));
  EXPECT_EQ(desk.width, 1024);
  EXPECT_EQ(desk.Pixel(10, 10), 0xFF0000u);
  EXPECT_EQ(desk.Pixel(30, 30), 0x0000FFu);
  EXPECT_EQ(desk.Pixel(500, 500), 0x008080u);
  // Activation brings a window to the top.
  WinSetActiveWindow(HWND_DESKTOP, a);
  ASSERT_TRUE(korvane::pm::ComposeDesktop(desk));
  EXPECT_EQ(desk.Pixel(30, 30), 0xFF0000u);
}

}  // namespace

namespace {

// The spaces a window gets start with the font its family set for it.
TEST_F(Paint, SpacesTakeTheInheritedFont) {
  HWND top = Fill(HWND_DESKTOP, 0, 0, 100, 100, CLR_WHITE);
  HWND client = Fill(top, 0, 0, 100, 100, CLR_WHITE);
  HWND list = Fill(client, 0, 0, 50, 50, CLR_WHITE);
  const char font[] = "10.System VIO";
  WinSetPresParam(client, PP_FONTNAMESIZE, sizeof font, (PVOID)font);
  HPS hps = WinGetPS(list);
  FONTMETRICS fm{};
  ASSERT_TRUE(GpiQueryFontMetrics(hps, sizeof fm, &fm));
  EXPECT_EQ(fm.lAveCharWidth, 8);
  EXPECT_EQ(fm.lMaxBaselineExt, 12);
  WinReleasePS(hps);
  // The top-level window above the one that set it keeps the default.
  hps = WinGetPS(top);
  ASSERT_TRUE(GpiQueryFontMetrics(hps, sizeof fm, &fm));
  EXPECT_NE(fm.fsType & FM_TYPE_FIXED, FM_TYPE_FIXED);
  WinReleasePS(hps);
}

// Strips 10 pixels high across a window; another thread sends "give strip n the colour c" one
// message after the other, and the window invalidates the strip and paints every strip it is
// asked to in its colour.
constexpr ULONG kColourStrip = WM_USER + 40;  // mp1 strip, mp2 colour
constexpr ULONG kSendsOver = WM_USER + 41;    // posted by the sender after its last send
constexpr int kStrips = 20;
LONG g_stripColour[kStrips];
int g_stripPaints = 0;
MRESULT StripProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case kColourStrip: {
      const LONG n = LONGFROMMP(mp1);
      g_stripColour[n] = LONGFROMMP(mp2);
      RECTL strip{0, 10 * n, 100, 10 * n + 10};
      WinInvalidateRect(hwnd, &strip, FALSE);
      return 0;
    }
    case WM_PAINT: {
      ++g_stripPaints;
      HPS hps = WinBeginPaint(hwnd, NULLHANDLE, nullptr);
      for (LONG n = 0; n < kStrips; ++n) {
        RECTL strip{0, 10 * n, 100, 10 * n + 10};
        WinFillRect(hps, &strip, g_stripColour[n]);
      }
      WinEndPaint(hps);
      return 0;
    }
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

// While another thread keeps handing a window work, its thread paints and presents at most
// once a paint interval instead of after every message, and once the sends stop everything
// they invalidated is painted: each strip shows the colour it was given last.
TEST_F(Paint, PaintingIsPacedWhileAnotherThreadSendsAndMissesNothing) {
  Watchdog dog(30, "paced painting");
  WinRegisterClass(hab_, "Strips", StripProc, 0, 0);
  for (LONG& colour : g_stripColour) colour = CLR_WHITE;
  HWND top = WinCreateWindow(HWND_DESKTOP, "Strips", "", WS_VISIBLE, 0, 0, 100, 10 * kStrips, 0,
                             HWND_TOP, 1, nullptr, nullptr);
  Drain();
  g_stripPaints = 0;
  int presentsBefore;
  {
    std::lock_guard<std::mutex> lk(BackendLog().m);
    presentsBefore = BackendLog().presents;
  }
  constexpr auto kSending = std::chrono::milliseconds(400);
  int sends = 0;
  std::thread sender([&] {
    const LONG colours[] = {CLR_RED, CLR_BLUE, CLR_GREEN, CLR_YELLOW, CLR_PINK};
    const auto end = std::chrono::steady_clock::now() + kSending;
    for (; std::chrono::steady_clock::now() < end; ++sends)
      WinSendMsg(top, kColourStrip, MPFROMLONG(sends % kStrips),
                 MPFROMLONG(colours[(sends / 7) % 5]));
    WinPostMsg(top, kSendsOver, 0, 0);
  });
  QMSG q;
  while (WinGetMsg(hab_, &q, NULLHANDLE, 0, 0) && q.msg != kSendsOver) WinDispatchMsg(hab_, &q);
  sender.join();
  const int paintsWhileSending = g_stripPaints;
  int presentsWhileSending;
  {
    std::lock_guard<std::mutex> lk(BackendLog().m);
    presentsWhileSending = BackendLog().presents - presentsBefore;
  }
  // What the last sends invalidated is painted once the sender has gone quiet.
  while (WinQueryUpdateRect(top, nullptr) && WinGetMsg(hab_, &q, NULLHANDLE, 0, 0))
    WinDispatchMsg(hab_, &q);

  ASSERT_GT(sends, 200) << "too few sends to show anything";
  // Once a paint interval, and once more after every pause of the sender long enough to count
  // as quiet (a loaded machine makes some): never once a send.
  const int most = static_cast<int>(kSending / korvane::pm::kPaintInterval) +
                   static_cast<int>(kSending / korvane::pm::kQuietAfterOtherThreads) + 2;
  EXPECT_GE(paintsWhileSending, 2) << "the window is still redrawn while the sends go on";
  EXPECT_LE(paintsWhileSending, most) << sends << " sends";
  EXPECT_LE(presentsWhileSending, most) << sends << " sends";
  for (LONG n = 0; n < kStrips; ++n)
    EXPECT_EQ(PixelOf(top, 50, 10 * n + 5),
              static_cast<korvane::pm::gfx::Rgb>(
                  korvane::pm::gfx::ResolveColour(g_stripColour[n], false)))
        << "strip " << n;
}

}  // namespace

namespace {

// Whether the thread of q is asleep in its wait for messages, read under the core's lock.
bool QueueWaits(korvane::pm::core::Queue* q) {
  std::lock_guard<std::mutex> lk(korvane::pm::core::Core().lock);
  return q->waiting;
}

}  // namespace

// A thread with a queue of its own that handed this thread work keeps the pacing on while it
// works, and ends it the moment it waits for its own messages or ends: what it left is then
// painted at once, without waiting for the quiet to last.
TEST_F(Paint, AHelperThatWaitsForItsOwnMessagesOrEndsEndsThePacingAtOnce) {
  Watchdog dog(30, "helpers and pacing");
  using namespace korvane::pm::core;
  HWND top = Fill(HWND_DESKTOP, 0, 0, 50, 50, CLR_RED);
  Drain();
  Queue* me = CurrentQueue();
  for (bool endsItsQueue : {false, true}) {
    std::promise<Queue*> posted;
    std::promise<void> go;
    std::thread helper([&] {
      HAB hab = WinInitialize(0);
      HMQ hmq = WinCreateMsgQueue(hab, 0);
      WinPostMsg(top, WM_USER + 60, MPVOID, MPVOID);
      posted.set_value(CurrentQueue());
      go.get_future().wait();
      if (!endsItsQueue) {
        QMSG q;
        while (WinGetMsg(hab, &q, NULLHANDLE, 0, 0)) WinDispatchMsg(hab, &q);
      }
      WinDestroyMsgQueue(hmq);
      WinTerminate(hab);
    });
    Queue* other = posted.get_future().get();
    {
      std::lock_guard<std::mutex> lk(Core().lock);
      EXPECT_EQ(me->busyHelpers, std::vector<Queue*>{other}) << endsItsQueue;
    }
    go.set_value();
    if (endsItsQueue) {
      helper.join();
    } else {
      while (!QueueWaits(other)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    {
      std::lock_guard<std::mutex> lk(Core().lock);
      EXPECT_TRUE(me->busyHelpers.empty()) << endsItsQueue;
      EXPECT_TRUE(PaintDueLocked(me, Clock::now())) << endsItsQueue;
    }
    if (!endsItsQueue) {
      WinPostQueueMsg(other->hmq, WM_QUIT, MPVOID, MPVOID);
      helper.join();
    }
    Drain();
  }
}
