// Messages between threads: synchronous sends that serve incoming sends while they wait, posts
// that keep each sender's order, the worker's filtered wait, threads that end.
#include <atomic>
#include <chrono>
#include <future>

#include "support/fake_backend.h"
#include "support/pm_fixture.h"

using namespace korvane::testing;

namespace {

constexpr ULONG kPost = WM_USER + 1;
constexpr ULONG kSend = WM_USER + 2;
constexpr ULONG kBounce = WM_USER + 3;
constexpr ULONG kDone = WM_USER + 4;

// Both halves of the exchange test count what their window received.
struct Side {
  HWND hwnd = 0;
  std::atomic<ULONG> posts{0};
  std::atomic<ULONG> sends{0};
  std::atomic<bool> outOfOrder{false};
  std::atomic<bool> done{false};  // the other side posted its last message
};
Side g_sides[2];

MRESULT ExchangeProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  Side& me = g_sides[WinQueryWindowULong(hwnd, 0)];
  switch (msg) {
    case kPost:
      // One sender posts to this window, so the numbers must come in order.
      if (LONGFROMMP(mp1) != me.posts.load()) me.outOfOrder = true;
      me.posts++;
      return nullptr;
    case kSend: me.sends++; return MRFROMLONG(LONGFROMMP(mp1) + 1);
    case kDone: me.done = true; return nullptr;
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// Two threads post and send 100,000 messages to each other's windows, with sends crossing in
// both directions at once. Nothing may deadlock, get lost or change order.
TEST(Threads, TwoThreadsExchangeAHundredThousandMessages) {
  Watchdog dog(240, "message exchange");
  constexpr ULONG kEach = 25000;  // per thread: 25,000 posts and 25,000 sends
  std::atomic<int> ready{0};
  std::atomic<bool> badAnswer{false};
  auto run = [&](int self) {
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    WinRegisterClass(hab, "Exchange", ExchangeProc, 0, 4);
    HWND w = WinCreateWindow(HWND_OBJECT, "Exchange", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 1, nullptr,
                             nullptr);
    WinSetWindowULong(w, 0, self);
    g_sides[self].hwnd = w;
    ready++;
    while (ready.load() < 2) std::this_thread::yield();
    HWND other = g_sides[1 - self].hwnd;
    ULONG posted = 0, sent = 0;
    QMSG q;
    while (posted < kEach || sent < kEach) {
      if (posted < kEach && (posted <= sent || sent == kEach)) {
        ASSERT_TRUE(WinPostMsg(other, kPost, MPFROMLONG(posted), 0));
        posted++;
      } else {
        MRESULT r = WinSendMsg(other, kSend, MPFROMLONG(sent), 0);
        if (LONGFROMMR(r) != sent + 1) badAnswer = true;
        sent++;
      }
      // Take what the other side posted now and then, as a real loop would.
      if ((posted + sent) % 64 == 0)
        while (WinPeekMsg(hab, &q, 0, 0, 0, PM_REMOVE)) WinDispatchMsg(hab, &q);
    }
    // The other side's last post comes after all its others; its sends have all been
    // answered by then.
    ASSERT_TRUE(WinPostMsg(other, kDone, 0, 0));
    while (!g_sides[self].done.load()) {
      ASSERT_TRUE(WinGetMsg(hab, &q, 0, 0, 0));
      WinDispatchMsg(hab, &q);
    }
    // The other side may still wait for our last posts to be taken; they are queued there.
    ready++;
    while (ready.load() < 4) {
      if (WinPeekMsg(hab, &q, 0, 0, 0, PM_REMOVE))
        WinDispatchMsg(hab, &q);
      else
        std::this_thread::yield();
    }
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
  };
  std::thread a(run, 0), b(run, 1);
  a.join();
  b.join();
  for (Side& s : g_sides) {
    EXPECT_EQ(s.posts.load(), kEach);
    EXPECT_EQ(s.sends.load(), kEach);
    EXPECT_FALSE(s.outOfOrder.load());
  }
  EXPECT_FALSE(badAnswer.load());
}

// A thread that owns a window and serves it until told to stop.
class ServingThread {
 public:
  explicit ServingThread(PFNWP proc, const char* cls = "Served") {
    std::promise<HWND> made;
    auto f = made.get_future();
    thread_ = std::thread([this, proc, cls, &made] {
      hab_ = WinInitialize(0);
      HMQ hmq = WinCreateMsgQueue(hab_, 0);
      hmq_ = hmq;
      WinRegisterClass(hab_, cls, proc, 0, 0);
      HWND w =
          WinCreateWindow(HWND_OBJECT, cls, "", 0, 0, 0, 0, 0, 0, HWND_TOP, 1, nullptr, nullptr);
      made.set_value(w);
      QMSG q;
      while (WinGetMsg(hab_, &q, 0, 0, 0)) WinDispatchMsg(hab_, &q);
      WinDestroyMsgQueue(hmq);
    });
    hwnd_ = f.get();
  }
  ~ServingThread() { Stop(); }
  void Stop() {
    if (!thread_.joinable()) return;
    WinPostQueueMsg(hmq_, WM_QUIT, 0, 0);
    thread_.join();
  }
  HWND hwnd() const { return hwnd_; }

 private:
  std::thread thread_;
  HAB hab_ = 0;
  std::atomic<HMQ> hmq_{0};
  HWND hwnd_ = 0;
};

class CrossThread : public CoreTest {};

HWND g_caller = 0;
HWND g_callee = 0;
MRESULT BounceProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == kBounce) {
    // Sends on to the window of the other thread, which is waiting for us.
    ULONG n = LONGFROMMP(mp1);
    if (n == 0) return MRFROMLONG(1000);
    HWND next = hwnd == g_caller ? g_callee : g_caller;
    return MRFROMLONG(LONGFROMMR(WinSendMsg(next, kBounce, MPFROMLONG(n - 1), 0)) + 1);
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

TEST_F(CrossThread, AWaitingSenderServesSendsBackToIt) {
  Watchdog dog(30, "bounce");
  WinRegisterClass(hab_, "BounceHere", BounceProc, 0, 0);
  g_caller = MakeTop(0, 1, 1, "BounceHere");
  ServingThread other(BounceProc, "BounceThere");
  g_callee = other.hwnd();
  // Ten sends deep, alternating between the two threads.
  EXPECT_EQ(LONGFROMMR(WinSendMsg(other.hwnd(), kBounce, MPFROMLONG(10), 0)), 1010u);
}

MRESULT InSendProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == kSend) return MRFROMLONG(WinInSendMsg(WinQueryAnchorBlock(hwnd)));
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

TEST_F(CrossThread, SendsAnswerAndInSendMsgKnows) {
  Watchdog dog(30, "in send");
  ServingThread other(InSendProc, "InSend");
  EXPECT_EQ(LONGFROMMR(WinSendMsg(other.hwnd(), kSend, 0, 0)), (ULONG)TRUE);
}

TEST_F(CrossThread, SendToAWindowWhoseThreadEndedFails) {
  Watchdog dog(30, "ended thread");
  HWND w = 0;
  std::thread t([&] {
    HAB hab = WinInitialize(0);
    WinCreateMsgQueue(hab, 0);
    w = WinCreateWindow(HWND_OBJECT, kRecording, "", 0, 0, 0, 0, 0, 0, HWND_TOP, 1, nullptr,
                        nullptr);
    // Ends without destroying its queue: the queue dies with the thread.
  });
  t.join();
  EXPECT_EQ(WinSendMsg(w, kSend, 0, 0), nullptr);
  EXPECT_FALSE(WinPostMsg(w, kPost, 0, 0));
  EXPECT_FALSE(WinIsWindow(0, w));
}

TEST_F(CrossThread, ASendWaitingWhenTheThreadEndsGetsZero) {
  Watchdog dog(30, "dying target");
  std::atomic<HWND> w{0};
  std::atomic<bool> sending{false};
  std::thread t([&] {
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    WinRegisterClass(
        hab, "Answers",
        [](HWND h, ULONG m, MPARAM a, MPARAM b) -> MRESULT {
          return m == kSend ? MRFROMLONG(7) : WinDefWindowProc(h, m, a, b);
        },
        0, 0);
    w = WinCreateWindow(HWND_OBJECT, "Answers", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 1, nullptr,
                        nullptr);
    while (!sending) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    WinDestroyMsgQueue(hmq);  // never serves the send
  });
  while (!w) std::this_thread::yield();
  sending = true;
  MRESULT r = WinSendMsg(w, kSend, 0, 0);
  t.join();
  EXPECT_EQ(r, nullptr);
}

// The worker of the program: it owns an object window, waits for exactly message 3001 while
// requests pile up behind it, and still answers synchronous sends while it waits.
TEST_F(CrossThread, WorkerWaitsForOneMessageWhileRequestsStayQueued) {
  Watchdog dog(30, "worker wait");
  static std::vector<ULONG> handled;
  static std::atomic<bool> waiting{false};
  handled.clear();
  std::promise<HWND> made;
  std::thread worker([&] {
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    WinRegisterClass(
        hab, "Object Class",
        [](HWND h, ULONG m, MPARAM a, MPARAM b) -> MRESULT {
          if (m == 1011) return MRFROMLONG(55);
          if (m >= 2000 && m <= 3002) handled.push_back(m * 100 + LONGFROMMP(a));
          return WinDefWindowProc(h, m, a, b);
        },
        0, 0);
    HWND obj = WinCreateWindow(HWND_OBJECT, "Object Class", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 1002,
                               nullptr, nullptr);
    made.set_value(obj);
    QMSG q;
    waiting = true;
    ASSERT_TRUE(WinGetMsg(hab, &q, obj, 3001, 3001));
    handled.push_back(9999);
    while (WinGetMsg(hab, &q, 0, 0, 0)) WinDispatchMsg(hab, &q);
    WinDestroyMsgQueue(hmq);
  });
  HWND obj = made.get_future().get();
  while (!waiting) std::this_thread::yield();
  WinPostMsg(obj, 2000, MPFROMLONG(1), 0);
  WinPostMsg(obj, 3002, MPFROMLONG(2), 0);
  // A synchronous send is served during the filtered wait.
  EXPECT_EQ(LONGFROMMR(WinSendMsg(obj, 1011, 0, 0)), 55u);
  WinPostMsg(obj, 2000, MPFROMLONG(3), 0);
  WinPostMsg(obj, 3001, MPFROMLONG(4), 0);
  WinPostMsg(obj, WM_CLOSE, 0, 0);
  worker.join();
  EXPECT_EQ(handled, (std::vector<ULONG>{9999, 200001, 300202, 200003}));
}

TEST_F(CrossThread, DestroyFromAnotherThreadRunsOnTheOwner) {
  Watchdog dog(30, "foreign destroy");
  static std::atomic<std::thread::id> destroyedOn;
  ServingThread other(
      [](HWND h, ULONG m, MPARAM a, MPARAM b) -> MRESULT {
        if (m == WM_DESTROY) destroyedOn = std::this_thread::get_id();
        return WinDefWindowProc(h, m, a, b);
      },
      "ForeignDestroy");
  HWND w = other.hwnd();
  ASSERT_TRUE(WinDestroyWindow(w));
  EXPECT_FALSE(WinIsWindow(0, w));
  EXPECT_NE(destroyedOn.load(), std::this_thread::get_id());
}

TEST_F(CrossThread, RunOnWindowThreadAndIdle) {
  Watchdog dog(30, "run on thread");
  ServingThread other(WinDefWindowProc, "Plain");
  std::thread::id ranOn;
  ASSERT_TRUE(
      korvane::pm::RunOnWindowThread(other.hwnd(), [&] { ranOn = std::this_thread::get_id(); }));
  EXPECT_NE(ranOn, std::this_thread::get_id());
  // This test's own thread has a queue but is not waiting in WinGetMsg: not idle.
  EXPECT_FALSE(korvane::pm::IsIdle());
}

TEST(Idle, IdleWhenEveryThreadWaits) {
  Watchdog dog(30, "idle");
  {
    ServingThread other(WinDefWindowProc, "IdlePlain");
    bool idle = false;
    for (int i = 0; i < 2000 && !idle; ++i) {
      idle = korvane::pm::IsIdle();
      if (!idle) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(idle);
    // Work that is queued and not yet taken is not idle.
    korvane::pm::RunOnWindowThread(other.hwnd(), [] {});
  }
}

}  // namespace

namespace {

// Sends that bounce between two threads deeper than the nesting limit fail at the limit
// instead of waiting for ever.
TEST_F(CrossThread, NestingBeyondTheLimitFailsInsteadOfHanging) {
  Watchdog dog(30, "deep bounce");
  WinRegisterClass(hab_, "BounceHere", BounceProc, 0, 0);
  g_caller = MakeTop(0, 1, 1, "BounceHere");
  ServingThread other(BounceProc, "BounceThere");
  g_callee = other.hwnd();
  ULONG r = LONGFROMMR(WinSendMsg(other.hwnd(), kBounce, MPFROMLONG(1000), 0));
  EXPECT_LT(r, 1000u + 1000u);
  // Afterwards everything works as before.
  EXPECT_EQ(LONGFROMMR(WinSendMsg(other.hwnd(), kBounce, MPFROMLONG(4), 0)), 1004u);
}

// A dialog handing back the activation: its owner gets it even while still disabled.
TEST_F(CrossThread, ActivationReturnsToTheOwner) {
  HWND frame = MakeTop();
  HWND other = MakeTop();
  HWND dialog = WinCreateWindow(HWND_DESKTOP, kRecording, "", WS_VISIBLE, 0, 0, 10, 10, frame,
                                HWND_TOP, 1, nullptr, nullptr);
  WinEnableWindow(frame, FALSE);
  WinSetActiveWindow(HWND_DESKTOP, other);
  WinSetActiveWindow(HWND_DESKTOP, dialog);
  WinDestroyWindow(dialog);
  EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), frame);
}

}  // namespace

namespace {

// A worker changes a main-thread window: the change and its messages happen on the owner.
TEST_F(CrossThread, PositionChangesFromAnotherThreadRunOnTheOwner) {
  Watchdog dog(30, "foreign position");
  static std::atomic<std::thread::id> sizedOn;
  struct P {
    static MRESULT Proc(HWND h, ULONG m, MPARAM a, MPARAM b) {
      if (m == WM_SIZE) sizedOn = std::this_thread::get_id();
      return WinDefWindowProc(h, m, a, b);
    }
  };
  WinRegisterClass(hab_, "SizedHere", P::Proc, 0, 0);
  HWND w = WinCreateWindow(HWND_DESKTOP, "SizedHere", "", WS_VISIBLE, 0, 0, 10, 10, 0, HWND_TOP, 1,
                           nullptr, nullptr);
  std::atomic<bool> done{false};
  std::atomic<BOOL> ok{FALSE};
  std::thread worker([&] {
    ok = WinSetWindowPos(w, HWND_TOP, 0, 0, 50, 60, SWP_SIZE);
    // The worker also sets a text and a presentation parameter, as the program's worker does.
    WinSetWindowText(w, "from the worker");
    done = true;
  });
  // This thread serves the worker's calls while it waits in its message loop.
  QMSG q;
  while (!done) {
    if (WinPeekMsg(hab_, &q, 0, 0, 0, PM_REMOVE))
      WinDispatchMsg(hab_, &q);
    else
      std::this_thread::yield();
  }
  worker.join();
  EXPECT_TRUE(ok);
  EXPECT_EQ(sizedOn.load(), std::this_thread::get_id());
  SWP swp;
  WinQueryWindowPos(w, &swp);
  EXPECT_EQ(swp.cx, 50);
  EXPECT_EQ(korvane::pm::StoredWindowText(w), "from the worker");
}

}  // namespace
