/*
 * Supplies the window tests with recording window procedures, message queue fixtures, injected
 * input and scripted dialogs. A recording procedure passes what it gets to HeardLog::Add;
 * QueueTest::Take dispatches what is still queued and empties the log, and SameMessages compares
 * the result with the expected patterns. Derived fixtures choose the backend or their options
 * first, then call QueueTest::SetUp, and end with QueueTest::TearDown. The log and the g_ switches
 * are shared by the whole process, not held per fixture.
 */
#include "support/pm_fixture.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "pm/automation.h"
#include "pm/backend/backend.h"
#include "pm/core/internal.h"

namespace korvane::testing {

using namespace korvane::pm;

// ---------------------------------------------------------------------------------------------
// What windows heard.

namespace {
// Window procedures may record from more than one thread, for instance one started by DriveWindow,
// so all access to g_heard goes through this lock.
std::mutex g_heardLock;
std::vector<Heard> g_heard;
}  // namespace

void HeardLog::Add(Heard h) {
  // The thread is filled in here, whatever the caller set, so Add has to be called on the thread
  // that handles the message.
  h.thread = std::this_thread::get_id();
  std::lock_guard<std::mutex> lk(g_heardLock);
  g_heard.push_back(h);
}

void HeardLog::Add(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  Heard h;
  h.hwnd = hwnd;
  h.msg = msg;
  // For a parameter that is a pointer only its value is kept. What it points to may be gone by the
  // time a test looks; Record below picks out such fields while they are still valid.
  h.mp1 = (uintptr_t)mp1;
  h.mp2 = (uintptr_t)mp2;
  Add(h);
}

void HeardLog::Clear() {
  std::lock_guard<std::mutex> lk(g_heardLock);
  g_heard.clear();
}

// Empties the whole log in one step under the lock and filters afterwards. Messages not named in
// `only` are dropped too and will not turn up in a later Take.
std::vector<Heard> HeardLog::Take(const std::vector<ULONG>& only) {
  std::vector<Heard> all;
  {
    std::lock_guard<std::mutex> lk(g_heardLock);
    all.swap(g_heard);
  }
  if (only.empty()) return all;
  std::vector<Heard> out;
  for (const Heard& h : all)
    if (std::find(only.begin(), only.end(), h.msg) != only.end()) out.push_back(h);
  return out;
}

// Copies the entries recorded on the calling thread and, unlike Take, leaves the log as it is.
std::vector<Heard> HeardLog::OfThisThread() {
  std::lock_guard<std::mutex> lk(g_heardLock);
  std::vector<Heard> out;
  for (const Heard& h : g_heard)
    if (h.thread == std::this_thread::get_id()) out.push_back(h);
  return out;
}

// The NAME macro turns a constant into a case that answers the constant's own spelling, so a
// message added to the list needs no separate text.
std::string MessageName(ULONG msg) {
  switch (msg) {
// clang-format off
#define NAME(m) case m: return #m;
    NAME(WM_CREATE) NAME(WM_DESTROY) NAME(WM_ENABLE) NAME(WM_SHOW) NAME(WM_MOVE) NAME(WM_SIZE)
    NAME(WM_ADJUSTWINDOWPOS) NAME(WM_WINDOWPOSCHANGED) NAME(WM_SETWINDOWPARAMS)
    NAME(WM_QUERYWINDOWPARAMS) NAME(WM_HITTEST) NAME(WM_ACTIVATE) NAME(WM_SETFOCUS)
    NAME(WM_FOCUSCHANGE) NAME(WM_PAINT) NAME(WM_TIMER) NAME(WM_CLOSE) NAME(WM_QUIT)
    NAME(WM_MINMAXFRAME) NAME(WM_PRESPARAMCHANGED) NAME(WM_MOUSEMOVE) NAME(WM_BUTTON1DOWN)
    NAME(WM_BUTTON1UP) NAME(WM_BUTTON1DBLCLK) NAME(WM_BUTTON2DOWN) NAME(WM_BUTTON2UP)
    NAME(WM_BUTTON2DBLCLK) NAME(WM_CHAR) NAME(WM_CONTROLPOINTER) NAME(WM_SYSCOMMAND)
    NAME(WM_COMMAND) NAME(WM_CONTROL) NAME(WM_INITDLG) NAME(WM_VSCROLL) NAME(WM_HSCROLL)
    NAME(WM_HELP) NAME(WM_INITMENU) NAME(WM_MENUSELECT) NAME(WM_MENUEND) NAME(WM_DRAWITEM)
#undef NAME
        // clang-format on
        case kStartScript : return "kStartScript";
    default: break;
  }
  char buf[32];
  // Messages not listed are shown by number with at least four hexadecimal digits, 0x2A as
  // "0x002A".
  std::snprintf(buf, sizeof buf, "0x%04X", (unsigned)msg);
  return buf;
}

std::ostream& operator<<(std::ostream& out, const Heard& h) {
  // Handle and parameters are printed in hexadecimal, and the stream is set back to decimal for
  // whatever follows.
  return out << MessageName(h.msg) << "(" << std::hex << h.hwnd << ": " << h.mp1 << ", " << h.mp2
             << std::dec << ")";
}

bool Matches(const Expect& e, const Heard& h) {
  // A negative value matches anything; others are compared as 16 bits. A half that must be 0xFFFF
  // therefore has to be given as 65535, since -1 would accept every value.
  auto same = [](long want, USHORT got) { return want < 0 || (USHORT)want == got; };
  return (e.hwnd == kAnyWindow || e.hwnd == h.hwnd) && e.msg == h.msg && same(e.lo1, h.lo1()) &&
         same(e.hi1, h.hi1()) && same(e.lo2, h.lo2()) && same(e.hi2, h.hi2());
}

// Prints a pattern with "*" for the parts that match anything. Command(5, 1, 0) appears as
// "WM_COMMAND(5,* | 1,0)".
std::ostream& operator<<(std::ostream& out, const Expect& e) {
  out << MessageName(e.msg) << "(";
  if (e.hwnd != kAnyWindow) out << std::hex << e.hwnd << std::dec << ": ";
  auto part = [&](long v) { v < 0 ? out << "*" : out << v; };
  part(e.lo1);
  out << ",";
  part(e.hi1);
  out << " | ";
  part(e.lo2);
  out << ",";
  part(e.hi2);
  return out << ")";
}

Expect Message(ULONG msg, long lo1, long hi1, long lo2, long hi2) {
  return Expect{kAnyWindow, msg, lo1, hi1, lo2, hi2};
}
Expect Control(USHORT id, USHORT code) { return Message(WM_CONTROL, id, code); }
// The high half of mp1 is left open; source and pointer are the low and high halves of mp2.
Expect Command(USHORT id, USHORT source, int pointer) {
  return Message(WM_COMMAND, id, -1, source, pointer);
}
Expect Scroll(ULONG msg, USHORT id, USHORT pos, USHORT cmd) {
  return Message(msg, id, -1, pos, cmd);
}

::testing::AssertionResult SameMessages(const std::vector<Expect>& expected,
                                        const std::vector<Heard>& heard,
                                        const std::vector<ULONG>& only) {
  // Only the heard messages are filtered. An expected message whose number is missing from a
  // non-empty `only` can therefore never match.
  std::vector<Heard> actual;
  for (const Heard& h : heard)
    if (only.empty() || std::find(only.begin(), only.end(), h.msg) != only.end())
      actual.push_back(h);
  // The lists must agree in length and order, so an extra message fails the comparison just as a
  // missing one does.
  bool same = expected.size() == actual.size();
  for (size_t i = 0; same && i < expected.size(); ++i) same = Matches(expected[i], actual[i]);
  if (same) return ::testing::AssertionSuccess();
  std::ostringstream s;
  // Both lists are printed in full, since a single lost message shifts all that follow it.
  s << "\nexpected:";
  for (const Expect& e : expected) s << "\n  " << e;
  s << "\nheard:";
  for (const Heard& h : actual) s << "\n  " << h;
  return ::testing::AssertionFailure() << s.str();
}

// ---------------------------------------------------------------------------------------------
// Pictures.

gfx::Surface Shot(HWND hwnd) {
  // The desktop is composed by a call of its own; any other handle gives the picture of that
  // window.
  gfx::Surface s;
  if (hwnd == HWND_DESKTOP)
    ComposeDesktop(s);
  else
    ComposeWindow(hwnd, s);
  return s;
}

// ---------------------------------------------------------------------------------------------
// The queue.

void QueueTest::SetUp() {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  // Made before WinInitialize and deleted last in TearDown, so that its time covers set-up and
  // clean-up as well as the test body.
  watchdog_ = new Watchdog(watchdogSeconds_, info ? info->name() : "test");
  hab_ = WinInitialize(0);
  ASSERT_NE(hab_, 0u);
  hmq_ = WinCreateMsgQueue(hab_, 0);
  ASSERT_NE(hmq_, 0u);
  HeardLog::Clear();
}

void QueueTest::TearDown() {
  // SetUp may have stopped at one of its assertions, so each handle is checked before it is
  // released. The queue goes before the anchor block it was made with.
  if (hmq_) WinDestroyMsgQueue(hmq_);
  if (hab_) WinTerminate(hab_);
  hmq_ = 0;
  hab_ = 0;
  HeardLog::Clear();
  delete watchdog_;
  watchdog_ = nullptr;
}

// Dispatches until the queue is empty. Timer messages are taken but not dispatched unless
// dispatchTimers_ is set, so that passing time does not alter a test's result. Without keepQuit_ a
// WM_QUIT is dropped and the loop goes on behind it.
void QueueTest::Drain() {
  QMSG q;
  if (!keepQuit_) {
    // Each message is looked at only as it is taken, as a program's loop takes it.
    while (WinPeekMsg(hab_, &q, NULLHANDLE, 0, 0, PM_REMOVE)) {
      if (q.msg == WM_QUIT || (q.msg == WM_TIMER && !dispatchTimers_)) continue;
      WinDispatchMsg(hab_, &q);
    }
    return;
  }
  // Looking before taking is what allows WM_QUIT to stay queued. The count limits the loop in case
  // handling messages keeps producing new ones.
  for (int i = 0; i < 100000 && WinPeekMsg(hab_, &q, NULLHANDLE, 0, 0, PM_NOREMOVE); ++i) {
    if (q.msg == WM_QUIT) return;  // left in the queue for the test to see
    WinPeekMsg(hab_, &q, NULLHANDLE, 0, 0, PM_REMOVE);
    if (q.msg == WM_TIMER && !dispatchTimers_) continue;
    WinDispatchMsg(hab_, &q);
  }
}

// Useful only with keepQuit_ set, because Drain otherwise discards the WM_QUIT this looks for. The
// message is not removed, so the question can be asked again.
bool QueueTest::QuitQueued() {
  Drain();
  QMSG q;
  return WinPeekMsg(hab_, &q, NULLHANDLE, WM_QUIT, WM_QUIT, PM_NOREMOVE) && q.msg == WM_QUIT;
}

std::vector<Heard> QueueTest::Take(std::vector<ULONG> only) {
  Drain();
  return HeardLog::Take(only);
}

void InputTest::Down(HWND hwnd, LONG x, LONG y, int button, unsigned modifiers) {
  // The fourth argument of InjectMouse selects the event: 1 presses, 2 releases and 0 moves.
  InjectMouse(hwnd, x, y, 1, button, modifiers);
  Drain();
}
void InputTest::Up(HWND hwnd, LONG x, LONG y, int button, unsigned modifiers) {
  InjectMouse(hwnd, x, y, 2, button, modifiers);
  Drain();
}
void InputTest::Move(HWND hwnd, LONG x, LONG y) {
  InjectMouse(hwnd, x, y, 0, 0, 0);
  Drain();
}
// Down drains the queue before Up is injected, so the window has dealt with the press when the
// release arrives.
void InputTest::Click(HWND hwnd, LONG x, LONG y, int button, unsigned modifiers) {
  Down(hwnd, x, y, button, modifiers);
  Up(hwnd, x, y, button, modifiers);
}
void InputTest::DoubleClick(HWND hwnd, LONG x, LONG y) {
  Click(hwnd, x, y);
  Click(hwnd, x, y);
}

void InputTest::Key(unsigned vk, char32_t character, unsigned modifiers, unsigned scancode) {
  InputSink* sink = GetInputSink();
  // A failed ASSERT leaves only this helper; the calling test goes on unless it checks for the
  // failure itself.
  ASSERT_NE(sink, nullptr);
  sink->Key(vk, scancode, character, false, modifiers);
  sink->Key(vk, scancode, character, true, modifiers);
  Drain();
}

void InputTest::Type(const std::string& utf8) {
  InputSink* sink = GetInputSink();
  ASSERT_NE(sink, nullptr);
  sink->Text(utf8);
  Drain();
}

// Draining first lets pending paints reach the picture. The call has to be qualified, since inside
// the class plain Shot would name this member and recurse without end.
gfx::Surface InputTest::Shot(HWND hwnd) {
  Drain();
  return korvane::testing::Shot(hwnd);
}

// Composes a whole picture for one pixel. To read several pixels of the same state, take one Shot
// and look them up there.
LONG InputTest::Pixel(HWND hwnd, LONG x, LONG y) { return (LONG)Shot(hwnd).Pixel(x, y); }

void InputTest::SaveShot(HWND hwnd, const std::string& name) {
  std::string path = ScreenshotPath(name + ".png");
  // An empty path means there is nowhere to save, and then no picture is composed.
  if (!path.empty()) gfx::WritePng(Shot(hwnd), path);
}

void InputTest::SaveDesktop(const std::string& name) { SaveShot(HWND_DESKTOP, name); }

SWP InputTest::Pos(HWND hwnd) {
  SWP swp{};
  WinQueryWindowPos(hwnd, &swp);
  return swp;
}

std::string InputTest::Text(HWND hwnd) {
  // Texts longer than 511 bytes are cut to leave room for the NUL.
  char buffer[512] = {};
  WinQueryWindowText(hwnd, sizeof buffer, buffer);
  return buffer;
}

std::string InputTest::Items(HWND hwnd) {
  // Asks through the automation interface, with the handle written in decimal.
  return AnswerAutomationRequest("items " + std::to_string(hwnd));
}

// ---------------------------------------------------------------------------------------------
// An owner window for controls.

HWND g_destroyOnControl = NULLHANDLE;

namespace {

bool HeardByOwner(ULONG msg) {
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

void FillPaleGray(HWND hwnd) {
  // The begin and end calls mark the area as painted. Without them WM_PAINT would stay pending and
  // Drain would keep receiving it.
  HPS hps = WinBeginPaint(hwnd, NULLHANDLE, nullptr);
  RECTL r;
  WinQueryWindowRect(hwnd, &r);
  WinFillRect(hps, &r, CLR_PALEGRAY);
  WinEndPaint(hps);
}

MRESULT OwnerProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  // A test puts a window into g_destroyOnControl to have it destroyed in the middle of a
  // notification. It works once, as the variable is reset, and the message itself is still
  // recorded below.
  if (msg == WM_CONTROL && g_destroyOnControl) {
    WinDestroyWindow(g_destroyOnControl);
    g_destroyOnControl = NULLHANDLE;
  }
  if (HeardByOwner(msg)) {
    HeardLog::Add(hwnd, msg, mp1, mp2);
    // TRUE tells the sender that the message was handled. For WM_CONTROLPOINTER the answer is the
    // pointer passed in mp2, which keeps the proposed pointer in use.
    if (msg == WM_CHAR || msg == WM_CONTROL || msg == WM_COMMAND) return MRFROMLONG(TRUE);
    if (msg == WM_CONTROLPOINTER) return MRFROMP(mp2);
    return 0;
  }
  if (msg == WM_PAINT) {
    FillPaleGray(hwnd);
    return 0;
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace

void OwnerWindowTest::SetUp() {
  // The last argument 0 keeps a backend already chosen in the environment. This has to come before
  // QueueTest::SetUp, which calls WinInitialize.
  setenv("KORVANE_BACKEND", "headless", 0);
  QueueTest::SetUp();
  // An ASSERT in the base SetUp returns only from that function, so the failure must be checked
  // before its handles are used.
  if (HasFatalFailure()) return;
  WinRegisterClass(hab_, "OwnerWindowTest", OwnerProc, CS_SIZEREDRAW | CS_CLIPCHILDREN, 0);
  top_ = WinCreateWindow(HWND_DESKTOP, "OwnerWindowTest", "owner", WS_VISIBLE | WS_CLIPCHILDREN, 20,
                         20, 400, 300, NULLHANDLE, HWND_TOP, 1, nullptr, nullptr);
  ASSERT_TRUE(top_);
  WinSetActiveWindow(HWND_DESKTOP, top_);
  Drain();
  // Messages caused by creating and activating the owner are thrown away, so a test's log starts
  // with its own actions.
  HeardLog::Clear();
  if (GetBackend()) GetBackend()->SetClipboardText("");
}

void OwnerWindowTest::TearDown() {
  // A capture left by a failed test would keep sending mouse input to its window.
  if (WinQueryCapture(HWND_DESKTOP)) WinSetCapture(HWND_DESKTOP, NULLHANDLE);
  WinDestroyWindow(top_);
  Drain();
  QueueTest::TearDown();
}

HWND OwnerWindowTest::Make(PCSZ cls, PCSZ text, ULONG style, LONG x, LONG y, LONG cx, LONG cy,
                           ULONG id, PVOID ctlData) {
  // top_ is both parent and owner, so the control's notifications arrive in OwnerProc. Drain then
  // lets the new control paint before the test goes on.
  HWND h = WinCreateWindow(top_, cls, text, style | WS_VISIBLE, x, y, cx, cy, top_, HWND_TOP, id,
                           ctlData, nullptr);
  Drain();
  return h;
}

std::vector<Heard> OwnerWindowTest::Heard_(std::vector<ULONG> only) {
  // Without a list the right-button and pointer messages are left out, although OwnerProc records
  // them. They are removed from the log all the same, so a test that wants them has to name them.
  if (only.empty())
    only = {WM_CONTROL, WM_COMMAND, WM_VSCROLL, WM_HSCROLL, WM_CHAR, WM_HELP, WM_SYSCOMMAND};
  return Take(only);
}

::testing::AssertionResult OwnerWindowTest::Sequence(const std::vector<Expect>& expected,
                                                     std::vector<ULONG> only) {
  return SameMessages(expected, Heard_(only));
}

// ---------------------------------------------------------------------------------------------
// Recording clients.

const char* kRecorder = "RecordingClient";
// When false, RecorderProc answers FALSE for the ribbon strip and leaves its drawing to the
// sender.
bool g_drawRibbon = true;
// The latest draw request for items 0 to 4, indexed by idItem. SetUp does not clear it, so entries
// can stem from an earlier test.
OWNERITEM g_lastItem[5] = {};
bool g_vetoTurn = false;
PAGESELECTNOTIFY g_lastSelect = {};

namespace {

bool HeardByRecorder(ULONG msg) {
  switch (msg) {
    case WM_COMMAND:
    case WM_SYSCOMMAND:
    case WM_CONTROL:
    case WM_INITMENU:
    case WM_MENUSELECT:
    case WM_MENUEND:
    case WM_MINMAXFRAME:
    case WM_SIZE:
    case WM_CLOSE:
    case WM_DRAWITEM: return true;
    default: return false;
  }
}

void Record(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  Heard h;
  h.hwnd = hwnd;
  h.msg = msg;
  h.mp1 = LONGFROMMP(mp1);
  h.mp2 = LONGFROMMP(mp2);
  // mp1 points to a SWP here. Its flags are copied now because the pointer need not stay valid
  // after the message.
  if (msg == WM_MINMAXFRAME && mp1) h.swpFl = (LONG) static_cast<PSWP>(PVOIDFROMMP(mp1))->fl;
  if (msg == WM_DRAWITEM && mp2) {
    auto* item = static_cast<POWNERITEM>(PVOIDFROMMP(mp2));
    // The pointer is replaced by the item's number, a value that expectations can be compared
    // with. Numbers outside 0 to 4 are still logged but not kept in g_lastItem.
    h.mp2 = (ULONG)item->idItem;
    if (item->idItem >= 0 && item->idItem < 5) g_lastItem[item->idItem] = *item;
  }
  HeardLog::Add(h);
}

MRESULT RecorderProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  // Recording comes before any answer, so the log keeps the order of arrival even when handling a
  // message causes further ones.
  if (HeardByRecorder(msg)) Record(hwnd, msg, mp1, mp2);
  switch (msg) {
    case WM_DRAWITEM: {
      auto* item = static_cast<POWNERITEM>(PVOIDFROMMP(mp2));
      if (item && item->idItem == SDA_RIBBONSTRIP && g_drawRibbon) {
        WinFillRect(item->hps, &item->rclItem, CLR_BLUE);
        return MRFROMLONG(TRUE);
      }
      return MRFROMLONG(FALSE);
    }
    case WM_CONTROL:
      if (SHORT2FROMMP(mp1) == BKN_PAGESELECTEDPENDING || SHORT2FROMMP(mp1) == BKN_PAGESELECTED) {
        auto* n = static_cast<PPAGESELECTNOTIFY>(PVOIDFROMMP(mp2));
        if (n) {
          // The copy is taken before the veto changes the structure, so g_lastSelect still names
          // the page that was asked for. Setting ulPageIdNew to 0 in the pending notification
          // refuses the turn.
          g_lastSelect = *n;
          if (SHORT2FROMMP(mp1) == BKN_PAGESELECTEDPENDING && g_vetoTurn) n->ulPageIdNew = 0;
        }
      }
      return MRFROMLONG(TRUE);
    case WM_PAINT: FillPaleGray(hwnd); return 0;
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace

void RecordingClientTest::SetUp() {
  setenv("KORVANE_BACKEND", "headless", 0);
  // The dialog unit setting outlives a single test, so it is put back both here and in TearDown.
  SetLargeDialogUnits(false);
  QueueTest::SetUp();
  if (HasFatalFailure()) return;
  WinRegisterClass(hab_, kRecorder, RecorderProc, CS_SIZEREDRAW | CS_CLIPCHILDREN, 0);
  g_drawRibbon = true;
  g_vetoTurn = false;
}

void RecordingClientTest::TearDown() {
  if (WinQueryCapture(HWND_DESKTOP)) WinSetCapture(HWND_DESKTOP, NULLHANDLE);
  Drain();
  // Every top-level window a test left behind goes, so the next test starts on an empty desktop.
  for (const WindowInfo& w : SnapshotWindowTree())
    if (w.parent == HWND_DESKTOP) WinDestroyWindow(w.hwnd);
  Drain();
  QMSG q;
  // Drain may have stopped at a WM_QUIT kept for the test. Whatever is left is taken without being
  // dispatched.
  while (WinPeekMsg(hab_, &q, NULLHANDLE, 0, 0, PM_REMOVE)) {}
  QueueTest::TearDown();
  SetLargeDialogUnits(false);
}

// ---------------------------------------------------------------------------------------------
// Windows that record everything.

const char* const kRecording = "RecordingWindow";

// Logs before the default handling, so a message stands ahead of those its handling sends.
// Creation messages are included, as they arrive before WinCreateWindow has returned.
MRESULT RecordingProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  HeardLog::Add(hwnd, msg, mp1, mp2);
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

void RecordingWindowTest::SetUp() {
  // These windows get their timer messages, unlike those of fixtures that leave dispatchTimers_
  // off.
  dispatchTimers_ = true;
  keepQuit_ = false;
  QueueTest::SetUp();
  if (HasFatalFailure()) return;
  WinRegisterClass(hab_, kRecording, RecordingProc, 0, 8);
}

// The style is passed on unchanged, so the window stays hidden unless the test includes
// WS_VISIBLE. Nothing is drained or cleared here, which leaves the creation messages in the log
// for the test.
HWND RecordingWindowTest::MakeTop(ULONG style, LONG cx, LONG cy, PCSZ cls) {
  return WinCreateWindow(HWND_DESKTOP, cls ? cls : kRecording, "top", style, 10, 10, cx, cy,
                         NULLHANDLE, HWND_TOP, 1, nullptr, nullptr);
}

HWND RecordingWindowTest::MakeChild(HWND parent, ULONG id, LONG x, LONG y, LONG cx, LONG cy,
                                    ULONG style, PCSZ cls) {
  return WinCreateWindow(parent, cls ? cls : kRecording, "", style, x, y, cx, cy, parent, HWND_TOP,
                         id, nullptr, nullptr);
}

// ---------------------------------------------------------------------------------------------
// Scripted dialogs.

namespace {

// What a scripted dialog has to do. It lives on the stack of RunScripted, which does not return
// before WinDlgBox does.
struct Script {
  std::function<void(HWND)> run;
  // Handles messages in place of WinDefDlgProc when set; null selects the default.
  PFNWP extra;
  bool ran = false;
};

MRESULT ScriptedProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  static thread_local Script* script = nullptr;
  HeardLog::Add(hwnd, msg, mp1, mp2);
  if (msg == WM_INITDLG) {
    // WM_INITDLG carries in mp2 the pointer that RunScripted gave to WinDlgBox.
    script = static_cast<Script*>(PVOIDFROMMP(mp2));
    // The start is posted, not sent, so the script runs from the dialog's message loop after
    // initialisation is complete.
    WinPostMsg(hwnd, kStartScript, MPVOID, MPVOID);
  }
  if (msg == kStartScript && script != nullptr && !script->ran) {
    // Set before the call, because the script may dispatch messages itself and must not be started
    // a second time.
    script->ran = true;
    script->run(hwnd);
    return 0;
  }
  if (script != nullptr && script->extra != nullptr) return script->extra(hwnd, msg, mp1, mp2);
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

}  // namespace

void ScriptedDialogTest::SetUp() {
  // The tests draw into the headless backend's virtual screen, never a real display.
  setenv("KORVANE_BACKEND", "headless", 1);
  // Must be set before QueueTest::SetUp, which passes it to the watchdog.
  watchdogSeconds_ = 20;
  QueueTest::SetUp();
  if (HasFatalFailure()) return;
  SetLargeDialogUnits(false);
}

void ScriptedDialogTest::TearDown() {
  SetLargeDialogUnits(false);
  QueueTest::TearDown();
}

// Answers the dialog's result. WinDlgBox blocks until the dialog is dismissed, so the script or
// extraProc has to see to that.
ULONG RunScripted(ULONG dialogId, HWND owner, std::function<void(HWND)> script, PFNWP extraProc) {
  Script state{std::move(script), extraProc, false};
  return WinDlgBox(HWND_DESKTOP, owner, ScriptedProc, NULLHANDLE, dialogId, &state);
}

// Acts on a window from a second thread, for tests whose own thread is held inside a modal call.
// The caller must join the returned thread before it is destroyed, or the program is terminated.
std::thread DriveWindow(ULONG id, std::function<void(HWND)> act, int seconds) {
  return std::thread([id, act, seconds] {
    // Window calls need an anchor block and a queue on the calling thread, so this one makes its
    // own pair and releases it at the end.
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    HWND window = NULLHANDLE;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    // Existing is not enough: a window is created before it is shown, so both are awaited.
    // Checking every 2 ms, the loop gives up at the deadline and the failure is reported below.
    while (((window = WinWindowFromID(HWND_DESKTOP, id)) == NULLHANDLE ||
            !WinIsWindowVisible(window)) &&
           std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    if (window && WinIsWindowVisible(window))
      act(window);
    else
      ADD_FAILURE() << "no window " << id << " was shown within " << seconds << " s";
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
  });
}

// Sends WM_CHAR straight to the focus window, past the input sink, and returns once it has been
// handled. KC_CHAR is added only for a non-zero character, so keys such as the arrows do not pass
// for text.
void PressKey(USHORT vk, USHORT flags, USHORT character) {
  HWND focus = WinQueryFocus(HWND_DESKTOP);
  USHORT fs = flags | KC_VIRTUALKEY | (character ? KC_CHAR : 0);
  WinSendMsg(focus, WM_CHAR, MPFROMSH2CH(fs, 1, 0), MPFROM2SHORT(character, vk));
}

void PressChar(char c, USHORT flags) {
  HWND focus = WinQueryFocus(HWND_DESKTOP);
  // The cast to UCHAR keeps characters above 0x7F from being sign-extended: 0xE4 must arrive as
  // 0x00E4, not 0xFFE4.
  WinSendMsg(focus, WM_CHAR, MPFROMSH2CH(flags | KC_CHAR, 1, 0),
             MPFROM2SHORT(static_cast<UCHAR>(c), 0));
}

ULONG FocusId() {
  HWND focus = WinQueryFocus(HWND_DESKTOP);
  // Answers 0 when no window has the focus, the same as for a focus window whose id is 0.
  return focus ? WinQueryWindowUShort(focus, QWS_ID) : 0;
}

std::vector<std::string> ListItems(HWND list) {
  std::vector<std::string> items;
  // The count is taken from the low 16 bits of the answer.
  LONG count = SHORT1FROMMR(WinSendMsg(list, LM_QUERYITEMCOUNT, MPVOID, MPVOID));
  for (LONG i = 0; i < count; ++i) {
    // Cleared for each item, so a query that writes nothing yields "" and not the previous item's
    // text. Longer texts are cut to 299 bytes and the NUL.
    char text[300] = "";
    WinSendMsg(list, LM_QUERYITEMTEXT, MPFROM2SHORT(i, sizeof text), MPFROMP(text));
    items.push_back(text);
  }
  return items;
}

}  // namespace korvane::testing
