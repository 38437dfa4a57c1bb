/*
 * Gives control tests a small working desktop: a message queue, an owner window with the controls
 * inside it, and a log of what those controls tell the owner. The input helpers feed mouse or key
 * events through the core and then drain the queue, so the owner's procedure has run and the log
 * is filled before they return. Reading the log drains once more, picks out the wanted messages
 * and empties it, so a check covers the time since the previous one. The log is shared by the
 * whole process and is cleared in SetUp and TearDown.
 */
#include "ctl1test.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "pm/automation.h"

namespace ctl1test {

using namespace korvane::pm;

HWND g_destroyOnControl = NULLHANDLE;

namespace {

// Marks a short that an expectation leaves open.
constexpr USHORT kAny = 0xFFFF;
std::vector<Heard> g_heard;

bool Recorded(ULONG msg) {
  switch (msg) {
    case WM_CONTROL:
    case WM_COMMAND:
    case WM_VSCROLL:
    case WM_HSCROLL:
    case WM_CHAR:
    case WM_HELP:
    case WM_BUTTON2DOWN:
    case WM_BUTTON2UP:
    case WM_SYSCOMMAND:
    case WM_CONTROLPOINTER: return true;
    default: return false;
  }
}

MRESULT OwnerProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  // The control goes away in the middle of its own notification. Clearing the handle makes this
  // happen once, and the message is still recorded below, so a test can check that it was heard.
  if (msg == WM_CONTROL && g_destroyOnControl) {
    WinDestroyWindow(g_destroyOnControl);
    g_destroyOnControl = NULLHANDLE;
  }
  if (Recorded(msg)) {
    g_heard.push_back(
        Heard{msg, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1), SHORT1FROMMP(mp2), SHORT2FROMMP(mp2)});
    if (msg == WM_CHAR || msg == WM_CONTROL || msg == WM_COMMAND) return (MRESULT)TRUE;
    // Answering with mp2 keeps the pointer the control proposed.
    if (msg == WM_CONTROLPOINTER) return (MRESULT)mp2;
    return 0;
  }
  if (msg == WM_PAINT) {
    HPS hps = WinBeginPaint(hwnd, NULLHANDLE, nullptr);
    RECTL r;
    WinQueryWindowRect(hwnd, &r);
    WinFillRect(hps, &r, CLR_PALEGRAY);
    WinEndPaint(hps);
    return 0;
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace

// A match rather than strict equality, since an open short on either side fits whatever stands
// opposite. Control(30, BN_CLICKED) has 0xFFFF in lo2 and hi2, so it equals a WM_CONTROL with
// those two shorts in mp1 whatever mp2 held.
bool operator==(const Heard& a, const Heard& b) {
  auto same = [](USHORT x, USHORT y) { return x == kAny || y == kAny || x == y; };
  return a.msg == b.msg && same(a.lo1, b.lo1) && same(a.hi1, b.hi1) && same(a.lo2, b.lo2) &&
         same(a.hi2, b.hi2);
}

std::ostream& operator<<(std::ostream& out, const Heard& h) {
  const char* name = h.msg == WM_CONTROL       ? "WM_CONTROL"
                     : h.msg == WM_COMMAND     ? "WM_COMMAND"
                     : h.msg == WM_VSCROLL     ? "WM_VSCROLL"
                     : h.msg == WM_HSCROLL     ? "WM_HSCROLL"
                     : h.msg == WM_CHAR        ? "WM_CHAR"
                     : h.msg == WM_BUTTON2DOWN ? "WM_BUTTON2DOWN"
                     : h.msg == WM_BUTTON2UP   ? "WM_BUTTON2UP"
                                               : "message";
  return out << name << "(" << h.lo1 << "," << h.hi1 << " | " << h.lo2 << "," << h.hi2 << ")";
}

Heard Control(USHORT id, USHORT code) { return Heard{WM_CONTROL, id, code, kAny, kAny}; }
// A negative pointer leaves the high short of mp2 open, while 0 or 1 must match exactly. The high
// short of mp1 is not compared.
Heard Command(USHORT id, USHORT source, int pointer) {
  return Heard{WM_COMMAND, id, kAny, source, pointer < 0 ? kAny : (USHORT)pointer};
}
Heard Scroll(ULONG msg, USHORT id, USHORT pos, USHORT cmd) {
  return Heard{msg, id, kAny, pos, cmd};
}

void ControlTest::SetUp() {
  // The final 0 means a backend already named in the environment is kept.
  setenv("KORVANE_BACKEND", "headless", 0);
  hab_ = WinInitialize(0);
  hmq_ = WinCreateMsgQueue(hab_, 0);
  ASSERT_TRUE(hmq_);
  WinRegisterClass(hab_, "Ctl1TestOwner", OwnerProc, CS_SIZEREDRAW | CS_CLIPCHILDREN, 0);
  top_ = WinCreateWindow(HWND_DESKTOP, "Ctl1TestOwner", "owner", WS_VISIBLE | WS_CLIPCHILDREN, 20,
                         20, 400, 300, NULLHANDLE, HWND_TOP, 1, nullptr, nullptr);
  ASSERT_TRUE(top_);
  WinSetActiveWindow(HWND_DESKTOP, top_);
  // Messages from creating and activating the owner are dispatched and then dropped, so a test's
  // log starts with its own controls.
  Drain();
  g_heard.clear();
  if (GetBackend()) GetBackend()->SetClipboardText("");
}

void ControlTest::TearDown() {
  // A test may end with a mouse button down; the capture must not outlive its window.
  if (WinQueryCapture(HWND_DESKTOP)) WinSetCapture(HWND_DESKTOP, NULLHANDLE);
  WinDestroyWindow(top_);
  Drain();
  WinDestroyMsgQueue(hmq_);
  WinTerminate(hab_);
  g_heard.clear();
}

void ControlTest::Drain() {
  QMSG q;
  // The bound ends the loop when dispatching keeps producing new messages.
  for (int i = 0; i < 100000 && WinPeekMsg(hab_, &q, NULLHANDLE, 0, 0, PM_REMOVE); ++i) {
    if (q.msg == WM_TIMER) continue;  // repeats are tested where they matter
    WinDispatchMsg(hab_, &q);
  }
}

HWND ControlTest::Make(PCSZ cls, PCSZ text, ULONG style, LONG x, LONG y, LONG cx, LONG cy, ULONG id,
                       PVOID ctlData) {
  HWND h = WinCreateWindow(top_, cls, text, style | WS_VISIBLE, x, y, cx, cy, top_, HWND_TOP, id,
                           ctlData, nullptr);
  // Creation messages are dispatched but stay in the log, so a notification sent while the control
  // is made turns up in the next check.
  Drain();
  return h;
}

std::vector<Heard> ControlTest::Heard_(std::vector<ULONG> only) {
  Drain();
  // Button 2 and WM_CONTROLPOINTER messages are recorded too, but a test has to ask for them by
  // number.
  if (only.empty())
    only = {WM_CONTROL, WM_COMMAND, WM_VSCROLL, WM_HSCROLL, WM_CHAR, WM_HELP, WM_SYSCOMMAND};
  std::vector<Heard> out;
  for (const Heard& h : g_heard)
    if (std::find(only.begin(), only.end(), h.msg) != only.end()) out.push_back(h);
  // The whole log goes, including what the filter left out: after a call for WM_COMMAND alone, a
  // later call cannot find a WM_CHAR that came with it.
  g_heard.clear();
  return out;
}

::testing::AssertionResult ControlTest::Sequence(const std::vector<Heard>& expected,
                                                 std::vector<ULONG> only) {
  std::vector<Heard> actual = Heard_(only);
  // Order and count matter as well as content: a missing, extra or swapped message fails.
  if (actual == expected) return ::testing::AssertionSuccess();
  auto result = ::testing::AssertionFailure();
  result << "\nexpected:";
  for (const Heard& h : expected) result << "\n  " << h;
  result << "\nactual:";
  for (const Heard& h : actual) result << "\n  " << h;
  return result;
}

void ControlTest::Down(HWND hwnd, LONG x, LONG y, int button, unsigned modifiers) {
  InjectMouse(hwnd, x, y, 1, button, modifiers);
  Drain();
}
void ControlTest::Up(HWND hwnd, LONG x, LONG y, int button, unsigned modifiers) {
  InjectMouse(hwnd, x, y, 2, button, modifiers);
  Drain();
}
void ControlTest::Move(HWND hwnd, LONG x, LONG y) {
  InjectMouse(hwnd, x, y, 0, 0, 0);
  Drain();
}
void ControlTest::Click(HWND hwnd, LONG x, LONG y, int button, unsigned modifiers) {
  Down(hwnd, x, y, button, modifiers);
  Up(hwnd, x, y, button, modifiers);
}
void ControlTest::DoubleClick(HWND hwnd, LONG x, LONG y) {
  Click(hwnd, x, y);
  Click(hwnd, x, y);
}

void ControlTest::Key(unsigned vk, char32_t character, unsigned modifiers, unsigned scancode) {
  InputSink* sink = GetInputSink();
  // A failure here leaves this helper, not the test that called it.
  ASSERT_NE(sink, nullptr);
  sink->Key(vk, scancode, character, false, modifiers);
  sink->Key(vk, scancode, character, true, modifiers);
  Drain();
}

void ControlTest::Type(const std::string& utf8) {
  InputSink* sink = GetInputSink();
  ASSERT_NE(sink, nullptr);
  sink->Text(utf8);
  Drain();
}

gfx::Surface ControlTest::Shot(HWND hwnd) {
  Drain();
  gfx::Surface s;
  ComposeWindow(hwnd, s);
  return s;
}

// Composes the whole window for one pixel, so a test that reads several should take one Shot.
LONG ControlTest::Pixel(HWND hwnd, LONG x, LONG y) { return (LONG)Shot(hwnd).Pixel(x, y); }

std::string ControlTest::Text(HWND hwnd) {
  // Zeroed, so a query that writes nothing yields an empty string; longer texts are cut to 511
  // bytes.
  char buffer[512] = {};
  WinQueryWindowText(hwnd, sizeof buffer, buffer);
  return buffer;
}

std::string ControlTest::Items(HWND hwnd) {
  return AnswerAutomationRequest("items " + std::to_string(hwnd));
}

}  // namespace ctl1test
