/*
 * Runs tests of larger windows against a recording window class whose procedure logs what it
 * hears, answers owner-draw and page-turn messages as global switches tell it, and passes most
 * other messages to the default procedure. The tests create their own windows of that class; the
 * fixture supplies the queue, the input helpers and the cleanup. Input helpers drain the queue
 * before they return, and Take drains again, then returns and empties the log. Draining stops in
 * front of a WM_QUIT, which lets a test ask whether closing a window has posted one.
 */
#include "ctl2test.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "pm/automation.h"
#include "pm/backend/backend.h"

namespace ctl2test {

using namespace korvane::pm;

const char* kRecorder = "Ctl2Recorder";
bool g_drawRibbon = true;
OWNERITEM g_lastItem[5] = {};
bool g_vetoTurn = false;
PAGESELECTNOTIFY g_lastSelect = {};

// A local static is built at the first call, so the log exists whichever code reaches for it
// first.
std::vector<Heard>& Log() {
  static std::vector<Heard> log;
  return log;
}

namespace {

bool Recorded(ULONG msg) {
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

MRESULT RecorderProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (Recorded(msg)) {
    Heard h{hwnd, msg, LONGFROMMP(mp1), LONGFROMMP(mp2)};
    // The flags are copied while the message is being handled, because mp1 is a pointer to a
    // structure the sender owns.
    if (msg == WM_MINMAXFRAME && mp1) h.swpFl = (LONG) static_cast<PSWP>(PVOIDFROMMP(mp1))->fl;
    if (msg == WM_DRAWITEM && mp2) {
      auto* item = static_cast<POWNERITEM>(PVOIDFROMMP(mp2));
      // The item number replaces the pointer, so a test can compare mp2 with an SDA_ value. The
      // full structure is kept by part number, and the range check guards the five-entry array.
      h.mp2 = (ULONG)item->idItem;
      if (item->idItem >= 0 && item->idItem < 5) g_lastItem[item->idItem] = *item;
    }
    Log().push_back(h);
  }
  // Recording does not end the handling: a logged WM_CLOSE, WM_SIZE or WM_COMMAND still goes to
  // the default procedure at the bottom.
  switch (msg) {
    case WM_DRAWITEM: {
      auto* item = static_cast<POWNERITEM>(PVOIDFROMMP(mp2));
      // TRUE tells the control that the strip has been drawn; FALSE leaves the drawing of this
      // part to the control.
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
          // Copied before the veto, so g_lastSelect keeps the page that was asked for and not the
          // 0 written next. The veto goes through the sender's own structure, which is how the
          // notebook learns of it.
          g_lastSelect = *n;
          if (SHORT2FROMMP(mp1) == BKN_PAGESELECTEDPENDING && g_vetoTurn) n->ulPageIdNew = 0;
        }
      }
      return MRFROMLONG(TRUE);
    case WM_PAINT: {
      HPS hps = WinBeginPaint(hwnd, NULLHANDLE, nullptr);
      RECTL r;
      WinQueryWindowRect(hwnd, &r);
      WinFillRect(hps, &r, CLR_PALEGRAY);
      WinEndPaint(hps);
      return 0;
    }
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

const char* Name(ULONG msg) {
  switch (msg) {
    case WM_COMMAND: return "WM_COMMAND";
    case WM_SYSCOMMAND: return "WM_SYSCOMMAND";
    case WM_CONTROL: return "WM_CONTROL";
    case WM_INITMENU: return "WM_INITMENU";
    case WM_MENUSELECT: return "WM_MENUSELECT";
    case WM_MENUEND: return "WM_MENUEND";
    case WM_MINMAXFRAME: return "WM_MINMAXFRAME";
    case WM_SIZE: return "WM_SIZE";
    case WM_CLOSE: return "WM_CLOSE";
    case WM_DRAWITEM: return "WM_DRAWITEM";
    default: return "message";
  }
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const Heard& h) {
  // Parameters print in hex without a prefix, so an id of 30 shows as 1e. The stream is set back
  // to decimal for whatever follows.
  return out << Name(h.msg) << "(" << std::hex << h.mp1 << ", " << h.mp2 << std::dec << ")";
}

void PmTest::SetUp() {
  // Started first and deleted last, so that a hang in setting up or cleaning up is covered as
  // well.
  watchdog_ = new Watchdog(30);
  setenv("KORVANE_BACKEND", "headless", 0);
  // Set here and again in TearDown, because a test may switch it and the setting would carry over.
  SetLargeDialogUnits(false);
  hab_ = WinInitialize(0);
  hmq_ = WinCreateMsgQueue(hab_, 0);
  ASSERT_TRUE(hmq_);
  WinRegisterClass(hab_, kRecorder, RecorderProc, CS_SIZEREDRAW | CS_CLIPCHILDREN, 0);
  g_drawRibbon = true;
  g_vetoTurn = false;
  Log().clear();
}

void PmTest::TearDown() {
  // The order matters: capture is released and waiting messages are handled while the windows
  // still exist, then the windows go, then the queue, then the anchor block.
  if (WinQueryCapture(HWND_DESKTOP)) WinSetCapture(HWND_DESKTOP, NULLHANDLE);
  Drain();
  // Every top-level window a test left behind goes, so the next test starts on an empty desktop.
  for (const WindowInfo& w : SnapshotWindowTree())
    if (w.parent == HWND_DESKTOP) WinDestroyWindow(w.hwnd);
  Drain();
  QMSG q;
  // Drain stops at WM_QUIT, so this loop takes it out along with whatever waits behind it.
  while (WinPeekMsg(hab_, &q, NULLHANDLE, 0, 0, PM_REMOVE)) {}
  WinDestroyMsgQueue(hmq_);
  WinTerminate(hab_);
  SetLargeDialogUnits(false);
  Log().clear();
  delete watchdog_;
}

void PmTest::Drain() {
  QMSG q;
  // Looks without removing first, since a WM_QUIT that was taken out could not be seen by
  // QuitQueued.
  for (int i = 0; i < 100000 && WinPeekMsg(hab_, &q, NULLHANDLE, 0, 0, PM_NOREMOVE); ++i) {
    if (q.msg == WM_QUIT) return;  // left in the queue for the test to see
    WinPeekMsg(hab_, &q, NULLHANDLE, 0, 0, PM_REMOVE);
    if (q.msg == WM_TIMER) continue;
    WinDispatchMsg(hab_, &q);
  }
}

// The quit message stays in the queue, so asking twice gives the same answer.
bool PmTest::QuitQueued() {
  Drain();
  QMSG q;
  return WinPeekMsg(hab_, &q, NULLHANDLE, WM_QUIT, WM_QUIT, PM_NOREMOVE) && q.msg == WM_QUIT;
}

std::vector<Heard> PmTest::Take(std::vector<ULONG> only) {
  Drain();
  std::vector<Heard> out;
  for (const Heard& h : Log())
    if (only.empty() || std::find(only.begin(), only.end(), h.msg) != only.end()) out.push_back(h);
  // Messages the filter passed over are dropped too, so one call should name everything the test
  // wants from that step.
  Log().clear();
  return out;
}

void PmTest::Down(HWND hwnd, LONG x, LONG y, int button) {
  InjectMouse(hwnd, x, y, 1, button, 0);
  Drain();
}
void PmTest::Up(HWND hwnd, LONG x, LONG y, int button) {
  InjectMouse(hwnd, x, y, 2, button, 0);
  Drain();
}
void PmTest::Move(HWND hwnd, LONG x, LONG y) {
  InjectMouse(hwnd, x, y, 0, 0, 0);
  Drain();
}
void PmTest::Click(HWND hwnd, LONG x, LONG y, int button) {
  Down(hwnd, x, y, button);
  Up(hwnd, x, y, button);
}
void PmTest::DoubleClick(HWND hwnd, LONG x, LONG y) {
  Click(hwnd, x, y);
  Click(hwnd, x, y);
}

void PmTest::Key(unsigned vk, char32_t character, unsigned modifiers, unsigned scancode) {
  InputSink* sink = GetInputSink();
  ASSERT_NE(sink, nullptr);
  sink->Key(vk, scancode, character, false, modifiers);
  sink->Key(vk, scancode, character, true, modifiers);
  Drain();
}

gfx::Surface PmTest::Shot(HWND hwnd) {
  Drain();
  gfx::Surface s;
  ComposeWindow(hwnd, s);
  return s;
}

void PmTest::SaveShot(HWND hwnd, const std::string& name) {
  const char* dir = getenv("KORVANE_TEST_SHOTS");
  // Unset or empty means no picture, and the test runs on without composing one here.
  if (!dir || !*dir) return;
  gfx::WritePng(Shot(hwnd), std::string(dir) + "/" + name + ".png");
}

void PmTest::SaveDesktop(const std::string& name) {
  const char* dir = getenv("KORVANE_TEST_SHOTS");
  if (!dir || !*dir) return;
  // Needed here because the desktop is composed directly and not through Shot, which would drain
  // first.
  Drain();
  gfx::Surface s;
  ComposeDesktop(s);
  gfx::WritePng(s, std::string(dir) + "/" + name + ".png");
}

SWP PmTest::Pos(HWND hwnd) {
  // Zeroed, so the result is defined even if the query fills nothing in.
  SWP swp{};
  WinQueryWindowPos(hwnd, &swp);
  return swp;
}

std::string PmTest::Items(HWND hwnd) {
  return AnswerAutomationRequest("items " + std::to_string(hwnd));
}

}  // namespace ctl2test
