// Messages on one thread: posting order, filters, WinPeekMsg, WM_QUIT, timers, the default
// procedure's forwarding of keys and closing.
#include "support/fake_backend.h"
#include "support/pm_fixture.h"

using namespace korvane::testing;

namespace {

// Exercises message delivery on one thread: a test creates windows, posts or sends messages, then
// reads them back through WinGetMsg or WinPeekMsg, or looks in HeardLog for what the recording
// windows received. Posted messages wait until the test pulls them, while a send on the same
// thread has run the window procedure by the time it returns. HeardLog keeps entries between
// steps, so a test empties it with Take just before the action it measures.
class Messages : public CoreTest {};

TEST_F(Messages, FilteredGetLeavesEverythingElseQueuedInOrder) {
  Watchdog dog(20, "filtered get");
  HWND obj = WinCreateWindow(HWND_OBJECT, kRecording, "", 0, 0, 0, 0, 0, 0, HWND_TOP, 1002, nullptr,
                             nullptr);
  HWND other = MakeTop(0);
  // The number in mp1 is the place in posting order, so the checks below can tell messages apart
  // even where the message numbers repeat.
  WinPostMsg(obj, 2000, MPFROMLONG(1), 0);
  WinPostMsg(other, 2000, MPFROMLONG(2), 0);
  WinPostMsg(obj, 3002, MPFROMLONG(3), 0);
  WinPostMsg(other, 3001, MPFROMLONG(4), 0);  // the right number, the wrong window
  WinPostMsg(obj, 3001, MPFROMLONG(5), 0);
  WinPostMsg(obj, 1011, MPFROMLONG(6), 0);
  QMSG q;
  // Posts 4 and 5 both carry 3001 and 4 is older; getting 5 shows that window and range must both
  // match.
  ASSERT_TRUE(WinGetMsg(hab_, &q, obj, 3001, 3001));
  EXPECT_EQ(q.hwnd, obj);
  EXPECT_EQ(q.msg, 3001u);
  EXPECT_EQ(LONGFROMMP(q.mp1), 5u);
  // The rest come out in the order they were posted.
  std::vector<ULONG> order;
  // A null window with range 0, 0 filters nothing. Paint messages are not among the six posts, so
  // they are dispatched and kept out of the order.
  while (WinPeekMsg(hab_, &q, NULLHANDLE, 0, 0, PM_REMOVE))
    if (q.msg != WM_PAINT)
      order.push_back(LONGFROMMP(q.mp1));
    else
      WinDispatchMsg(hab_, &q);
  EXPECT_EQ(order, (std::vector<ULONG>{1, 2, 3, 4, 6}));
}

// The bounds are full message numbers, but taken holds offsets from WM_USER: bounds WM_USER + 15
// and WM_USER + 30 go with {20, 30}.
struct RangeCase {
  ULONG first, last;
  std::vector<ULONG> taken;  // messages 10, 20, 30 posted; what a filtered peek takes, in order
};

class Ranges : public CoreTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(Ranges, TakeOnlyWhatTheRangeNames) {
  HWND obj =
      WinCreateWindow(HWND_OBJECT, kRecording, "", 0, 0, 0, 0, 0, 0, HWND_TOP, 1, nullptr, nullptr);
  for (ULONG m : {WM_USER + 10, WM_USER + 20, WM_USER + 30}) WinPostMsg(obj, m, 0, 0);
  std::vector<ULONG> taken;
  QMSG q;
  // Each pass removes the oldest match, so the loop ends once only messages outside the filter are
  // left.
  while (WinPeekMsg(hab_, &q, obj, GetParam().first, GetParam().last, PM_REMOVE))
    taken.push_back(q.msg - WM_USER);
  EXPECT_EQ(taken, GetParam().taken);
}

// Both ends belong to the range: 20 to 20 takes 20, and 15 to 30 still takes 30. The pair 0, 0
// means no filter. In the reversed case, 25 to 15, only 20 lies between the bounds, so 10 and 30
// are taken.
INSTANTIATE_TEST_SUITE_P(Filters, Ranges,
                         ::testing::Values(RangeCase{0, 0, {10, 20, 30}},
                                           RangeCase{WM_USER + 20, WM_USER + 20, {20}},
                                           RangeCase{WM_USER + 15, WM_USER + 30, {20, 30}},
                                           RangeCase{WM_USER + 31, WM_USER + 40, {}},
                                           // A reversed range takes what lies outside it.
                                           RangeCase{WM_USER + 25, WM_USER + 15, {10, 30}}));

TEST_F(Messages, PeekWithoutRemovingLeavesTheMessage) {
  HWND w = MakeTop(0);
  WinPostMsg(w, WM_USER, MPFROMLONG(7), 0);
  QMSG q;
  ASSERT_TRUE(WinPeekMsg(hab_, &q, w, WM_USER, WM_USER, PM_NOREMOVE));
  // The second look finds the message only if the first left it queued.
  ASSERT_TRUE(WinPeekMsg(hab_, &q, w, WM_USER, WM_USER, PM_NOREMOVE));
  EXPECT_EQ(LONGFROMMP(q.mp1), 7u);
  ASSERT_TRUE(WinPeekMsg(hab_, &q, w, WM_USER, WM_USER, PM_REMOVE));
  EXPECT_FALSE(WinPeekMsg(hab_, &q, w, WM_USER, WM_USER, PM_REMOVE));
  // A window filter also takes what is for the window's children.
  HWND top = MakeTop(0);
  HWND child = MakeChild(top, 1, 0, 0, 1, 1, 0);
  WinPostMsg(child, WM_USER + 1, 0, 0);
  EXPECT_TRUE(WinPeekMsg(hab_, &q, top, WM_USER + 1, WM_USER + 1, PM_REMOVE));
  // The filter named top, but the message keeps the handle it was posted to.
  EXPECT_EQ(q.hwnd, child);
}

TEST_F(Messages, QuitEndsGetMsgAndCloseBringsQuit) {
  Watchdog dog(20, "quit");
  HWND w = MakeTop(0);
  WinPostMsg(w, WM_CLOSE, 0, 0);
  QMSG q;
  ASSERT_TRUE(WinGetMsg(hab_, &q, 0, 0, 0));
  EXPECT_EQ(q.msg, (ULONG)WM_CLOSE);
  WinDispatchMsg(hab_, &q);  // WinDefWindowProc posts WM_QUIT
  // WM_QUIT makes WinGetMsg return FALSE, which ends a message loop, yet q is still filled in.
  EXPECT_FALSE(WinGetMsg(hab_, &q, 0, 0, 0));
  EXPECT_EQ(q.msg, (ULONG)WM_QUIT);
}

TEST_F(Messages, SameThreadSendIsACallAndAnswers) {
  // Static because Proc is a plain function pointer and cannot capture the test's locals.
  static HWND seen;
  static BOOL inSend;
  struct P {
    static MRESULT Proc(HWND h, ULONG m, MPARAM a, MPARAM b) {
      if (m == WM_USER) {
        seen = h;
        inSend = WinInSendMsg(WinQueryAnchorBlock(h));
        return MRFROMLONG(LONGFROMMP(a) * 2);
      }
      return WinDefWindowProc(h, m, a, b);
    }
  };
  WinRegisterClass(hab_, "Doubler", P::Proc, 0, 0);
  HWND w = MakeTop(0, 1, 1, "Doubler");
  // No message loop runs here: the answer, 21 * 2 = 42, comes straight back from Proc.
  EXPECT_EQ(LONGFROMMR(WinSendMsg(w, WM_USER, MPFROMLONG(21), 0)), 42u);
  EXPECT_EQ(seen, w);
  EXPECT_FALSE(inSend);  // a send within the thread is a call, nobody waits for it
}

TEST_F(Messages, UnhandledKeysTravelToTheOwner) {
  HWND main = MakeTop();
  HWND box = WinCreateWindow(main, kRecording, "", WS_VISIBLE, 0, 0, 10, 10, main, HWND_TOP, 5,
                             nullptr, nullptr);
  HWND inner = WinCreateWindow(box, kRecording, "", WS_VISIBLE, 0, 0, 5, 5, box, HWND_TOP, 6,
                               nullptr, nullptr);
  HeardLog::Take();
  // Each window's owner is the next one out, so an unhandled key climbs from inner to box to main.
  WinSendMsg(inner, WM_CHAR, MPFROMSH2CH(KC_VIRTUALKEY, 1, 0), MPFROM2SHORT(0, VK_TAB));
  EXPECT_TRUE(SameMessages({{inner, WM_CHAR}, {box, WM_CHAR}, {main, WM_CHAR}}, HeardLog::Take(),
                           {WM_CHAR}));
  // A disabled owner (the frame under a modal dialog) is not handed keys.
  HWND dialog = WinCreateWindow(HWND_DESKTOP, kRecording, "", WS_VISIBLE, 0, 0, 10, 10, main,
                                HWND_TOP, 7, nullptr, nullptr);
  WinEnableWindow(main, FALSE);
  HeardLog::Take();
  WinSendMsg(dialog, WM_CHAR, MPFROMSH2CH(KC_VIRTUALKEY, 1, 0), MPFROM2SHORT(0, VK_F10));
  EXPECT_TRUE(SameMessages({{dialog, WM_CHAR}}, HeardLog::Take(), {WM_CHAR}));
}

TEST_F(Messages, ControlPointerAnswersTheProposal) {
  HWND w = MakeTop(0);
  // The default procedure returns the pointer proposed in mp2 unchanged.
  EXPECT_EQ(
      (uintptr_t)WinSendMsg(w, WM_CONTROLPOINTER, MPFROMSHORT(1), (MPARAM)(uintptr_t)SPTR_WAIT),
      (uintptr_t)SPTR_WAIT);
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(w, WM_HITTEST, 0, 0)), HT_NORMAL);
}

TEST_F(Messages, TimersComeWhenNothingElseWaits) {
  Watchdog dog(20, "timer");
  HWND w = MakeTop(0);
  ASSERT_EQ(WinStartTimer(hab_, w, 5, 1), 5u);
  WinPostMsg(w, WM_USER, 0, 0);
  QMSG q;
  ASSERT_TRUE(WinGetMsg(hab_, &q, w, 0, 0));
  EXPECT_EQ(q.msg, (ULONG)WM_USER);  // posted messages come before the timer
  ASSERT_TRUE(WinGetMsg(hab_, &q, w, 0, 0));
  EXPECT_EQ(q.msg, (ULONG)WM_TIMER);
  EXPECT_EQ(SHORT1FROMMP(q.mp1), 5);
  EXPECT_TRUE(WinStopTimer(hab_, w, 5));
  EXPECT_FALSE(WinStopTimer(hab_, w, 5));
  // The timer may have run out again before it was stopped; no tick may be left over.
  EXPECT_FALSE(WinPeekMsg(hab_, &q, w, WM_TIMER, WM_TIMER, PM_REMOVE));
  // A destroyed window's timer goes with it.
  WinStartTimer(hab_, w, 6, 1);
  WinDestroyWindow(w);
  EXPECT_FALSE(WinStopTimer(hab_, w, 6));
}

TEST_F(Messages, PostToNoWindowGoesToTheThreadsQueue) {
  ASSERT_TRUE(WinPostMsg(NULLHANDLE, WM_USER + 5, 0, 0));
  QMSG q;
  ASSERT_TRUE(WinPeekMsg(hab_, &q, 0, 0, 0, PM_REMOVE));
  EXPECT_EQ(q.hwnd, 0u);
  EXPECT_EQ(q.msg, (ULONG)WM_USER + 5);
  // With no window there is no procedure to call, so the result is null.
  EXPECT_EQ(WinDispatchMsg(hab_, &q), nullptr);
  EXPECT_TRUE(WinPostQueueMsg(hmq_, WM_USER + 6, 0, 0));
  ASSERT_TRUE(WinPeekMsg(hab_, &q, 0, 0, 0, PM_REMOVE));
  EXPECT_EQ(q.msg, (ULONG)WM_USER + 6);
  // The queue is empty here, so a null QMSG has to fail at once instead of waiting.
  EXPECT_FALSE(WinGetMsg(hab_, nullptr, 0, 0, 0));
}

// A thread without a queue can do nothing that needs one.
TEST(NoQueue, CallsThatNeedAQueueFail) {
  // A new thread is sure to have no queue; WinInitialize gives it only an anchor block.
  std::thread t([] {
    HAB hab = WinInitialize(0);
    QMSG q;
    EXPECT_EQ(WinCreateWindow(HWND_DESKTOP, kRecording, "", 0, 0, 0, 1, 1, 0, HWND_TOP, 1, nullptr,
                              nullptr),
              0u);
    EXPECT_FALSE(WinGetMsg(hab, &q, 0, 0, 0));
    EXPECT_FALSE(WinPeekMsg(hab, &q, 0, 0, 0, PM_REMOVE));
    // An anchor block that is not the thread's own gets no queue.
    EXPECT_EQ(WinCreateMsgQueue(hab + 1000, 0), 0u);
    WinTerminate(hab);
  });
  t.join();
}

}  // namespace

namespace {

TEST_F(Messages, BroadcastReachesChildrenAndOnRequestTheirDescendants) {
  HWND top = MakeTop(0);
  HWND a = MakeChild(top, 1, 0, 0, 5, 5, 0);
  HWND deep = MakeChild(a, 2, 0, 0, 5, 5, 0);
  HeardLog::Take();
  // Without BMSG_DESCENDANTS only direct children hear it: neither top itself nor the grandchild
  // deep does.
  ASSERT_TRUE(WinBroadcastMsg(top, WM_USER + 9, 0, 0, BMSG_SEND));
  EXPECT_TRUE(SameMessages({{a, WM_USER + 9}}, HeardLog::Take(), {WM_USER + 9}));
  ASSERT_TRUE(WinBroadcastMsg(top, WM_USER + 9, 0, 0, BMSG_SEND | BMSG_DESCENDANTS));
  EXPECT_TRUE(
      SameMessages({{a, WM_USER + 9}, {deep, WM_USER + 9}}, HeardLog::Take(), {WM_USER + 9}));
  ASSERT_TRUE(WinBroadcastMsg(top, WM_USER + 9, 0, 0, BMSG_POST | BMSG_DESCENDANTS));
  EXPECT_TRUE(HeardLog::Take().empty());  // posted: nothing until the loop takes them
  Drain();
  EXPECT_TRUE(
      SameMessages({{a, WM_USER + 9}, {deep, WM_USER + 9}}, HeardLog::Take(), {WM_USER + 9}));
  EXPECT_FALSE(WinBroadcastMsg(0x12345678, WM_USER, 0, 0, BMSG_SEND));
}

TEST_F(Messages, ATimerWithoutAWindowGetsAnIdOfItsOwn) {
  Watchdog dog(20, "queue timer");
  // The id passed in, 0, is not used; the returned one is what WM_TIMER carries and what
  // WinStopTimer needs, again with a null window.
  ULONG id = WinStartTimer(hab_, NULLHANDLE, 0, 1);
  ASSERT_NE(id, 0u);
  QMSG q;
  ASSERT_TRUE(WinGetMsg(hab_, &q, 0, WM_TIMER, WM_TIMER));
  EXPECT_EQ(q.hwnd, 0u);
  EXPECT_EQ(SHORT1FROMMP(q.mp1), id);
  EXPECT_TRUE(WinStopTimer(hab_, NULLHANDLE, id));
}

}  // namespace
