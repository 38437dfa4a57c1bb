// Input from the backend: mouse routing (disabled windows, capture, hit-testing, double-clicks),
// keys to the focus window, focus and activation order, pointers, the frame hit tester.
#include "support/fake_backend.h"
#include "support/pm_fixture.h"
#include "pm/pmctl.h"

using namespace korvane::testing;
using korvane::pm::InputSink;

namespace {

// The messages MouseLog lets through. A number left out here would go unnoticed in the mouse
// tests.
constexpr std::initializer_list<ULONG> kMouse = {WM_MOUSEMOVE,     WM_BUTTON1DOWN, WM_BUTTON1UP,
                                                 WM_BUTTON1DBLCLK, WM_BUTTON2DOWN, WM_BUTTON2UP,
                                                 WM_BUTTON2DBLCLK};

class Input : public CoreTest {
 protected:
  // Tests call the sink directly, in place of a native backend that reports input.
  InputSink& Sink() { return *korvane::pm::GetInputSink(); }
  // Desktop point of (x, y) in hwnd.
  POINTL At(HWND hwnd, LONG x, LONG y) {
    // The sink takes desktop coordinates, so a point in a window has to be mapped before it is
    // injected.
    POINTL p{x, y};
    WinMapWindowPoints(hwnd, HWND_DESKTOP, &p, 1);
    return p;
  }
  // Leaves both events waiting; a test must drain the queue, as MouseLog does, before the window
  // has received them.
  void Click(HWND hwnd, LONG x, LONG y, int button = 1) {
    POINTL p = At(hwnd, x, y);
    Sink().Mouse(p.x, p.y, InputSink::MouseAction::Down, button, 0);
    Sink().Mouse(p.x, p.y, InputSink::MouseAction::Up, button, 0);
  }
  // Dispatches what waits and then takes the whole log, so messages other than mouse ones are lost
  // to later checks. Call it once per step and keep the result.
  std::vector<Heard> MouseLog() {
    Drain();
    std::vector<Heard> out;
    for (const Heard& r : HeardLog::Take())
      for (ULONG m : kMouse)
        if (r.msg == m) out.push_back(r);
    return out;
  }
};

TEST_F(Input, MouseGoesToTheWindowUnderItInItsCoordinates) {
  HWND top = WinCreateWindow(HWND_DESKTOP, kRecording, "", WS_VISIBLE, 300, 300, 200, 200, 0,
                             HWND_TOP, 1, nullptr, nullptr);
  HWND child = MakeChild(top, 5, 50, 60, 40, 40);
  Drain();
  // Throws away the messages from creating the windows, so that the log starts with the injected
  // input.
  HeardLog::Take();
  // The child lies at (50, 60) in a window at (300, 300), so its point (3, 4) is (353, 364) on the
  // desktop. The message must carry (3, 4) again.
  POINTL p = At(child, 3, 4);
  Sink().Mouse(p.x, p.y, InputSink::MouseAction::Down, 1, KC_SHIFT);
  auto got = MouseLog();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].hwnd, child);
  EXPECT_EQ(got[0].msg, (ULONG)WM_BUTTON1DOWN);
  EXPECT_EQ(got[0].mp1, (uintptr_t)MPFROM2SHORT(3, 4));
  // mp2 holds the hit-test result in its low short and the shift state given to the sink in its
  // high short.
  EXPECT_EQ(got[0].mp2, (uintptr_t)MPFROM2SHORT(HT_NORMAL, KC_SHIFT));
  Sink().Mouse(p.x, p.y, InputSink::MouseAction::Up, 1, 0);
  // Outside every window nothing is received.
  Sink().Mouse(5, 5, InputSink::MouseAction::Down, 1, 0);
  EXPECT_TRUE(SameMessages({{child, WM_BUTTON1UP}}, MouseLog()));
}

TEST_F(Input, WaitingMovesMergeIntoTheNewest) {
  HWND top = WinCreateWindow(HWND_DESKTOP, kRecording, "", WS_VISIBLE, 0, 0, 100, 100, 0, HWND_TOP,
                             1, nullptr, nullptr);
  Drain();
  HeardLog::Take();
  // None of the five events is dispatched before MouseLog. The first two moves collapse into (2,
  // 2) and the last two into (5, 6), but the press between them keeps the pairs apart; merging
  // across it would move the pointer before the click.
  Sink().Mouse(1, 1, InputSink::MouseAction::Move, 0, 0);
  Sink().Mouse(2, 2, InputSink::MouseAction::Move, 0, 0);
  Sink().Mouse(3, 3, InputSink::MouseAction::Down, 1, 0);
  Sink().Mouse(4, 4, InputSink::MouseAction::Move, 0, 0);
  Sink().Mouse(5, 6, InputSink::MouseAction::Move, 0, 0);
  auto got = MouseLog();
  ASSERT_TRUE(SameMessages({{top, WM_MOUSEMOVE}, {top, WM_BUTTON1DOWN}, {top, WM_MOUSEMOVE}}, got));
  EXPECT_EQ(got[0].mp1, (uintptr_t)MPFROM2SHORT(2, 2));
  EXPECT_EQ(got[2].mp1, (uintptr_t)MPFROM2SHORT(5, 6));
}

// One combination of disabled windows; childHears says whether the press and the key should both
// arrive at the child, or neither.
struct DisabledCase {
  const char* name;
  bool disableTop, disableChild;
  bool childHears;
};

class DisabledInput : public Input, public ::testing::WithParamInterface<DisabledCase> {};

TEST_P(DisabledInput, DisabledWindowsAndWhatIsInThemGetNothing) {
  const DisabledCase& c = GetParam();
  HWND top = WinCreateWindow(HWND_DESKTOP, kRecording, "", WS_VISIBLE, 0, 0, 100, 100, 0, HWND_TOP,
                             1, nullptr, nullptr);
  HWND child = MakeChild(top, 5, 10, 10, 20, 20);
  // The focus is set while both windows are still enabled, so the key is aimed at the child and
  // only the disabling can keep it away.
  WinSetFocus(HWND_DESKTOP, child);
  if (c.disableTop) WinEnableWindow(top, FALSE);
  if (c.disableChild) WinEnableWindow(child, FALSE);
  Drain();
  HeardLog::Take();
  Click(child, 1, 1);
  korvane::pm::GetInputSink()->Key(VK_TAB, SCAN_TAB, 0, false, 0);
  Drain();
  size_t heard = 0;
  // Counts the button press and the key press but not the release, which gives 2 when the child
  // hears its input and 0 otherwise.
  for (const Heard& r : HeardLog::Take())
    if (r.hwnd == child && (r.msg == WM_BUTTON1DOWN || r.msg == WM_CHAR)) heard++;
  EXPECT_EQ(heard, c.childHears ? 2u : 0u) << c.name;
}

// The case names become part of the test names, where GoogleTest allows only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, DisabledInput,
                         ::testing::Values(DisabledCase{"enabled", false, false, true},
                                           DisabledCase{"child_disabled", false, true, false},
                                           DisabledCase{"parent_disabled", true, false, false}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(Input, CaptureTakesTheMouseWhereverItIs) {
  HWND top = WinCreateWindow(HWND_DESKTOP, kRecording, "", WS_VISIBLE, 100, 100, 100, 100, 0,
                             HWND_TOP, 1, nullptr, nullptr);
  HWND child = MakeChild(top, 5, 10, 10, 20, 20);
  ASSERT_TRUE(WinSetCapture(HWND_DESKTOP, child));
  EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), child);
  Drain();
  HeardLog::Take();
  // The child's origin is at (110, 110) on the desktop, so this move arrives as (390, 390). The
  // release at (50, 60) arrives as (-60, -50), outside the child on the other side.
  Sink().Mouse(500, 500, InputSink::MouseAction::Move, 0, 0);
  Sink().Mouse(50, 60, InputSink::MouseAction::Up, 1, 0);  // below and left of the window
  auto got = MouseLog();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].hwnd, child);
  EXPECT_EQ(got[0].mp1, (uintptr_t)MPFROM2SHORT(390, 390));
  EXPECT_EQ(got[1].msg, (ULONG)WM_BUTTON1UP);
  // Coordinates travel as 16-bit halves of mp1. Without the cast to SHORT, -60 would read as
  // 65476.
  EXPECT_EQ((SHORT)SHORT1FROMMP((MPARAM)got[1].mp1), -60);
  EXPECT_EQ((SHORT)SHORT2FROMMP((MPARAM)got[1].mp1), -50);
  WinSetCapture(HWND_DESKTOP, NULLHANDLE);
  // With the capture released, the same point lies over no window, so nothing may arrive.
  Sink().Mouse(500, 500, InputSink::MouseAction::Move, 0, 0);
  EXPECT_TRUE(MouseLog().empty());
  // A destroyed capture window lets go.
  WinSetCapture(HWND_DESKTOP, child);
  WinDestroyWindow(child);
  EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), 0u);
}

TEST_F(Input, SecondClickAtThePlaceIsADoubleClick) {
  HWND top = WinCreateWindow(HWND_DESKTOP, kRecording, "", WS_VISIBLE, 0, 0, 100, 100, 0, HWND_TOP,
                             1, nullptr, nullptr);
  Drain();
  HeardLog::Take();
  // All clicks are injected without waiting, so place and button decide which of them pair. The
  // double-click message replaces the second press, and its release still follows as an ordinary
  // WM_BUTTON1UP.
  Click(top, 10, 10);
  Click(top, 11, 12);     // within the double-click distance
  Click(top, 11, 12);     // a third click starts over
  Click(top, 11, 12, 2);  // another button is not a double-click of button 1
  Click(top, 60, 60, 2);  // too far from the last one
  EXPECT_TRUE(SameMessages({{top, WM_BUTTON1DOWN},
                            {top, WM_BUTTON1UP},
                            {top, WM_BUTTON1DBLCLK},
                            {top, WM_BUTTON1UP},
                            {top, WM_BUTTON1DOWN},
                            {top, WM_BUTTON1UP},
                            {top, WM_BUTTON2DOWN},
                            {top, WM_BUTTON2UP},
                            {top, WM_BUTTON2DOWN},
                            {top, WM_BUTTON2UP}},
                           MouseLog()));
}

// Answers WM_HITTEST with whatever the test stored in the window's data, so one window can play
// each kind of answer in turn. The question itself is not recorded.
MRESULT HitTestProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_HITTEST) return MRFROMSHORT((SHORT)WinQueryWindowULong(hwnd, 0));
  return RecordingProc(hwnd, msg, mp1, mp2);
}

TEST_F(Input, HitTestCanPassTheMouseThroughOrDropIt) {
  // CS_HITTEST asks for WM_HITTEST to be sent to windows of this class, and the 4 extra bytes hold
  // the ULONG that HitTestProc reads.
  WinRegisterClass(hab_, "HitTest", HitTestProc, CS_HITTEST, 4);
  HWND top = WinCreateWindow(HWND_DESKTOP, kRecording, "", WS_VISIBLE, 0, 0, 100, 100, 0, HWND_TOP,
                             1, nullptr, nullptr);
  HWND under = MakeChild(top, 1, 0, 0, 50, 50);
  // Covers exactly the same area as the sibling created before it, so a click that passes through
  // has a window to land on.
  HWND over = MakeChild(top, 2, 0, 0, 50, 50, WS_VISIBLE, "HitTest");
  Drain();
  HeardLog::Take();
  // The window is asked when its thread takes the message, so each step is taken at once.
  std::vector<Heard> got;
  // The answer is read when the message is taken, not when it is injected. Taking only at the end
  // would apply the last stored answer to all the clicks.
  auto take = [&] {
    for (const Heard& r : MouseLog()) got.push_back(r);
  };
  WinSetWindowULong(over, 0, (ULONG)(LONG)HT_NORMAL);
  Click(over, 5, 5);
  take();
  WinSetWindowULong(over, 0, (ULONG)(LONG)HT_TRANSPARENT);
  Click(over, 30, 30);  // far enough from the first click not to pair with it
  take();
  WinSetWindowULong(over, 0, (ULONG)(LONG)HT_DISCARD);
  // The discarded move must reach neither sibling, which is why the expected list ends with the
  // release in the lower window.
  Sink().Mouse(5, 5, InputSink::MouseAction::Move, 0, 0);
  take();
  EXPECT_TRUE(SameMessages({{over, WM_BUTTON1DOWN},
                            {over, WM_BUTTON1UP},
                            {under, WM_BUTTON1DOWN},
                            {under, WM_BUTTON1UP}},
                           got));
}

TEST_F(Input, KeysGoToTheFocusWindowAsWmChar) {
  HWND top = MakeTop();
  HWND field = MakeChild(top, 3, 0, 0, 10, 10);
  ASSERT_TRUE(WinSetFocus(HWND_DESKTOP, field));
  Drain();
  HeardLog::Take();
  Sink().Key(VK_NEWLINE, SCAN_ENTER, U'\r', false, 0);
  Sink().Key(VK_NEWLINE, SCAN_ENTER, U'\r', true, 0);
  Sink().Key(VK_ENTER, SCAN_ENTER, 0, false, KC_CTRL);
  // The text holds three bytes but two characters, since the last two bytes are one character in
  // UTF-8. Together with the three key events that makes five messages.
  Sink().Text("a\xC3\xA9");
  Drain();
  std::vector<Heard> keys;
  for (const Heard& r : HeardLog::Take())
    if (r.msg == WM_CHAR && r.hwnd == field) keys.push_back(r);
  ASSERT_EQ(keys.size(), 5u);
  MPARAM m1 = (MPARAM)keys[0].mp1, m2 = (MPARAM)keys[0].mp2;
  // The flags say which parts of the message are filled in. Ctrl with Enter below was given no
  // character and so lacks KC_CHAR, while typed text has KC_CHAR alone, without a key or scan
  // code.
  EXPECT_EQ(CHARMSG_FS(m1), KC_VIRTUALKEY | KC_SCANCODE | KC_CHAR);
  EXPECT_EQ(CHARMSG_REPEAT(m1), 1);
  EXPECT_EQ(CHARMSG_SCANCODE(m1), SCAN_ENTER);
  EXPECT_EQ(CHARMSG_VKEY(m2), VK_NEWLINE);
  EXPECT_EQ(CHARMSG_CHR(m2), '\r');
  EXPECT_EQ(CHARMSG_FS((MPARAM)keys[1].mp1), KC_VIRTUALKEY | KC_SCANCODE | KC_CHAR | KC_KEYUP);
  EXPECT_EQ(CHARMSG_FS((MPARAM)keys[2].mp1), KC_VIRTUALKEY | KC_SCANCODE | KC_CTRL);
  EXPECT_EQ(CHARMSG_VKEY((MPARAM)keys[2].mp2), VK_ENTER);
  EXPECT_EQ(CHARMSG_FS((MPARAM)keys[3].mp1), KC_CHAR);
  EXPECT_EQ(CHARMSG_CHR((MPARAM)keys[3].mp2), 'a');
  EXPECT_EQ(CHARMSG_CHR((MPARAM)keys[4].mp2), 0xE9);  // é as its Unicode number
}

TEST_F(Input, ARepeatingKeySaysItWasDown) {
  HWND top = MakeTop();
  WinSetFocus(HWND_DESKTOP, top);
  Drain();
  HeardLog::Take();
  // The second press comes without a release in between and so counts as a repeat. The release
  // ends that state, and the fourth event is a fresh press with neither flag.
  Sink().Key(VK_LEFT, 75, 0, false, 0);
  Sink().Key(VK_LEFT, 75, 0, false, 0);
  Sink().Key(VK_LEFT, 75, 0, true, 0);
  Sink().Key(VK_LEFT, 75, 0, false, 0);
  Drain();
  std::vector<USHORT> flags;
  // Masks out the other flags, so that only the key's previous state and its release are compared.
  for (const Heard& r : HeardLog::Take())
    if (r.msg == WM_CHAR && r.hwnd == top)
      flags.push_back(CHARMSG_FS((MPARAM)r.mp1) & (KC_PREVDOWN | KC_KEYUP));
  EXPECT_EQ(flags, (std::vector<USHORT>{0, KC_PREVDOWN, KC_KEYUP, 0}));
}

TEST_F(Input, FocusAndActivationMessagesInOrder) {
  HWND t1 = MakeTop();
  HWND a = MakeChild(t1, 1, 0, 0, 5, 5);
  HWND t2 = MakeTop();
  HWND b = MakeChild(t2, 1, 0, 0, 5, 5);
  WinSetFocus(HWND_DESKTOP, a);
  HeardLog::Take();
  // The log is read without draining the queue first, so these messages must have been delivered
  // by the time the call returns. The old window loses the focus before its top-level window is
  // deactivated, and the new side follows in the opposite order.
  ASSERT_TRUE(WinSetFocus(HWND_DESKTOP, b));
  EXPECT_TRUE(SameMessages(
      {{a, WM_SETFOCUS}, {t1, WM_ACTIVATE, FALSE}, {t2, WM_ACTIVATE, TRUE}, {b, WM_SETFOCUS}},
      HeardLog::Take(), {WM_SETFOCUS, WM_ACTIVATE}));
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), b);
  EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), t2);
  // Activating the first window again gives its focus back to where it was.
  ASSERT_TRUE(WinSetActiveWindow(HWND_DESKTOP, t1));
  // Starting from the activation gives another order than WinSetFocus: both WM_ACTIVATE messages
  // come first, then the two focus changes.
  EXPECT_TRUE(SameMessages(
      {{t2, WM_ACTIVATE, FALSE}, {t1, WM_ACTIVATE, TRUE}, {b, WM_SETFOCUS}, {a, WM_SETFOCUS}},
      HeardLog::Take(), {WM_SETFOCUS, WM_ACTIVATE}));
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), a);
  // Destroying the focus window hands the focus to its parent.
  WinDestroyWindow(a);
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), t1);
  // Destroying the active window activates the next one.
  WinDestroyWindow(t1);
  EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), t2);
  // The focus returns to the child that last had it in that window, not to the top-level window
  // itself.
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), b);
  // Object windows take no focus.
  HWND obj =
      WinCreateWindow(HWND_OBJECT, kRecording, "", 0, 0, 0, 0, 0, 0, HWND_TOP, 1, nullptr, nullptr);
  EXPECT_FALSE(WinSetFocus(HWND_DESKTOP, obj));
}

TEST_F(Input, AButtonDownActivatesItsTopLevelWindow) {
  HWND t1 = WinCreateWindow(HWND_DESKTOP, kRecording, "", WS_VISIBLE, 0, 0, 100, 100, 0, HWND_TOP,
                            1, nullptr, nullptr);
  HWND t2 = WinCreateWindow(HWND_DESKTOP, kRecording, "", WS_VISIBLE, 200, 0, 100, 100, 0, HWND_TOP,
                            1, nullptr, nullptr);
  HWND inside = MakeChild(t1, 1, 10, 10, 10, 10);
  // The other window is made active first, so the final check can pass only if the click changed
  // the activation.
  WinSetActiveWindow(HWND_DESKTOP, t2);
  Click(inside, 1, 1);
  Drain();
  EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), t1);
}

TEST_F(Input, AClickOnAFrameUnderAModalDialogBringsTheDialog) {
  HWND frame = WinCreateWindow(HWND_DESKTOP, kRecording, "", WS_VISIBLE, 0, 0, 300, 300, 0,
                               HWND_TOP, 1, nullptr, nullptr);
  // The frame is the dialog's owner, and that link is what leads from the disabled frame to the
  // window to bring up.
  HWND dialog = WinCreateWindow(HWND_DESKTOP, kRecording, "", WS_VISIBLE, 400, 0, 100, 100, frame,
                                HWND_TOP, 2, nullptr, nullptr);
  HWND other = WinCreateWindow(HWND_DESKTOP, kRecording, "", WS_VISIBLE, 600, 0, 100, 100, 0,
                               HWND_TOP, 3, nullptr, nullptr);
  WinEnableWindow(frame, FALSE);
  // A third window is active before the click; otherwise the dialog might already be active and
  // the test would prove nothing.
  WinSetActiveWindow(HWND_DESKTOP, other);
  Drain();
  HeardLog::Take();
  Click(frame, 10, 10);
  Drain();
  EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), dialog);
  // The click only activates the dialog; no recording window may receive a mouse message from it.
  EXPECT_TRUE(MouseLog().empty());
}

TEST_F(Input, MouseMoveAsksTheOwnerForThePointer) {
  // Static because the window procedure below is a plain function and cannot capture the test's
  // locals.
  static HWND asked = 0;
  struct P {
    static MRESULT Proc(HWND h, ULONG m, MPARAM a, MPARAM b) {
      if (m == WM_CONTROLPOINTER) {
        asked = h;
        return (MRESULT)(uintptr_t)WinQuerySysPointer(HWND_DESKTOP, SPTR_WAIT, FALSE);
      }
      return WinDefWindowProc(h, m, a, b);
    }
  };
  WinRegisterClass(hab_, "Busy", P::Proc, 0, 0);
  HWND top = WinCreateWindow(HWND_DESKTOP, "Busy", "", WS_VISIBLE, 0, 0, 100, 100, 0, HWND_TOP, 1,
                             nullptr, nullptr);
  HWND child = MakeChild(top, 1, 0, 0, 50, 50);
  POINTL p = At(child, 2, 2);
  Sink().Mouse(p.x, p.y, InputSink::MouseAction::Move, 0, 0);
  Drain();
  // The pointer moves over the child, yet the question goes to the top window, and its answer
  // becomes the current pointer.
  EXPECT_EQ(asked, top);
  EXPECT_EQ(WinQueryPointer(HWND_DESKTOP), (HPOINTER)SPTR_WAIT);
  std::lock_guard<std::mutex> lk(BackendLog().m);
  // The chosen pointer must also reach the backend, not just the value that WinQueryPointer
  // returns.
  EXPECT_EQ(BackendLog().cursor, SPTR_WAIT);
}

TEST_F(Input, SystemPointers) {
  EXPECT_NE(WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE), 0u);
  EXPECT_NE(WinQuerySysPointer(HWND_DESKTOP, SPTR_TEXT, FALSE), 0u);
  // An unknown number yields a null pointer, and setting it directly is refused as well.
  EXPECT_EQ(WinQuerySysPointer(HWND_DESKTOP, 999, FALSE), 0u);
  EXPECT_FALSE(WinSetPointer(HWND_DESKTOP, 999));
  EXPECT_TRUE(WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE)));
}

// The native window manager asks which part of a frame a point is on.
TEST_F(Input, FrameHitTesting) {
  using korvane::pm::FrameHit;
  auto tester = BackendLog().hitTester;
  ASSERT_NE(tester, nullptr);
  // A frame-class window of our own, so that the test needs no frame control.
  WinRegisterClass(hab_, "#1", RecordingProc, 0, 0);
  HWND frame = WinCreateWindow(HWND_DESKTOP, WC_FRAME, "", WS_VISIBLE | FS_SIZEBORDER, 0, 0, 200,
                               100, 0, HWND_TOP, 1, nullptr, nullptr);
  // Made from the recording class, so only its FID_TITLEBAR id marks it as the title bar. It
  // covers x 4 to 195 and y 76 to 95 of the frame, with y counted from the bottom.
  HWND title = WinCreateWindow(frame, kRecording, "", WS_VISIBLE, 4, 76, 192, 20, frame, HWND_TOP,
                               FID_TITLEBAR, nullptr, nullptr);
  // A window inside the title bar, at x 174 to 193 of the frame. The point (180, 85) falls on it
  // and must count as Client, so that its clicks reach it instead of dragging the frame.
  WinCreateWindow(title, kRecording, "", WS_VISIBLE, 170, 0, 20, 20, title, HWND_TOP, 1, nullptr,
                  nullptr);
  struct Case {
    LONG x, y;
    FrameHit hit;
  };
  const Case cases[] = {
      {100, 50, FrameHit::Client}, {100, 85, FrameHit::Caption}, {180, 85, FrameHit::Client},
      {1, 50, FrameHit::Left},     {198, 50, FrameHit::Right},   {100, 1, FrameHit::Bottom},
      {100, 98, FrameHit::Top},    {1, 98, FrameHit::TopLeft},   {199, 0, FrameHit::BottomRight},
  };
  for (const Case& c : cases)
    EXPECT_EQ((int)tester(frame, c.x, c.y), (int)c.hit) << c.x << "," << c.y;
  // A maximised frame is not sized by its border.
  WinSetWindowPos(frame, HWND_TOP, 0, 0, 0, 0, SWP_MAXIMIZE);
  // The same point was Left before the frame was maximised. A handle that names no window also
  // gives Client.
  EXPECT_EQ((int)tester(frame, 1, 50), (int)FrameHit::Client);
  EXPECT_EQ((int)tester(12345, 1, 1), (int)FrameHit::Client);
}

}  // namespace
