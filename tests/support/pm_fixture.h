// The fixtures of the window system's tests: a queue for the test's thread with a watchdog, one
// record of what windows heard and one way of comparing it with what a test expects, input
// through the core's input path as a person gives it, and pictures of windows.
//
//   QueueTest            a message queue for the test's thread; every top-level window the test
//                        left behind is destroyed after it
//   InputTest            and input through the core's input path, and pictures of windows
//   OwnerWindowTest      and a top-level window that owns the controls a test makes and records
//                        what they tell it
//   RecordingClientTest  and a registered class of recording clients and owners (frames, menus,
//                        the slider and the notebook)
//   RecordingWindowTest  and a registered class that records every message (the core), on the
//                        fake backend of fake_backend.cpp
//   ScriptedDialogTest   and dialogs run modally with a script inside their modal loop
//
// The older names of these fixtures (ControlTest, PmTest, CoreTest, DialogTest) stay as aliases
// so that the suites keep their names.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "pm/backend/backend.h"
#include "pm/core/internal.h"
#include "pm/gfx/gfx.h"
#include "pm/pm.h"
#include "support/screenshots.h"
#include "support/watchdog.h"

namespace korvane::testing {

namespace gfx = korvane::pm::gfx;

// ---------------------------------------------------------------------------------------------
// What windows heard.

// One message as a recording window heard it.
struct Heard {
  HWND hwnd = NULLHANDLE;
  ULONG msg = 0;
  uintptr_t mp1 = 0;
  uintptr_t mp2 = 0;
  LONG swpFl = 0;  // WM_MINMAXFRAME: the SWP's flags
  std::thread::id thread{};
  USHORT lo1() const { return (USHORT)mp1; }
  USHORT hi1() const { return (USHORT)(mp1 >> 16); }
  USHORT lo2() const { return (USHORT)mp2; }
  USHORT hi2() const { return (USHORT)(mp2 >> 16); }
};
std::ostream& operator<<(std::ostream& out, const Heard& h);

// The record of every recording window of the program, across threads, in order.
class HeardLog {
 public:
  static void Add(Heard h);
  static void Add(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
  static void Clear();
  // Takes what was heard (only these message numbers when given; the rest is dropped too).
  static std::vector<Heard> Take(const std::vector<ULONG>& only = {});
  // What the calling thread's windows heard, left in the record.
  static std::vector<Heard> OfThisThread();
};

// An expected message: the window (kAnyWindow: any), the number, and the shorts of mp1 and mp2
// (-1: any). Written as {hwnd, msg}, {hwnd, msg, lo1} … in the tables of the tests.
constexpr HWND kAnyWindow = (HWND)0xFFFFFFFFu;
struct Expect {
  HWND hwnd = kAnyWindow;
  ULONG msg = 0;
  long lo1 = -1, hi1 = -1, lo2 = -1, hi2 = -1;
};
bool Matches(const Expect& e, const Heard& h);
inline bool operator==(const Heard& h, const Expect& e) { return Matches(e, h); }
std::ostream& operator<<(std::ostream& out, const Expect& e);
// Shorthands for what an owner hears from its controls.
Expect Message(ULONG msg, long lo1 = -1, long hi1 = -1, long lo2 = -1, long hi2 = -1);
Expect Control(USHORT id, USHORT code);  // WM_CONTROL, mp2 not compared
Expect Command(USHORT id, USHORT source = CMDSRC_PUSHBUTTON, int pointer = -1);
Expect Scroll(ULONG msg, USHORT id, USHORT pos, USHORT cmd);

// The name of a message number, for failure messages.
std::string MessageName(ULONG msg);

// Compares the messages heard, restricted to the numbers in `only` when it is not empty, and
// prints both sequences when they differ.
::testing::AssertionResult SameMessages(const std::vector<Expect>& expected,
                                        const std::vector<Heard>& heard,
                                        const std::vector<ULONG>& only = {});

// ---------------------------------------------------------------------------------------------
// Pictures.

// The window (or the desktop) as it is on the screen.
gfx::Surface Shot(HWND hwnd);

// ---------------------------------------------------------------------------------------------
// Fixtures.

class QueueTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Dispatches everything that waits, painting included, but timers (tested where they matter
  // by their own loops) unless dispatchTimers_; leaves a WM_QUIT in the queue for the test to
  // see unless keepQuit_ is false (then it is dropped).
  void Drain();
  bool QuitQueued();
  // What recording windows heard since the last call (only these message numbers when given).
  std::vector<Heard> Take(std::vector<ULONG> only = {});

  HAB hab_ = 0;
  HMQ hmq_ = 0;
  int watchdogSeconds_ = 30;
  bool dispatchTimers_ = false;
  bool keepQuit_ = true;
  Watchdog* watchdog_ = nullptr;
};

// And input through the core's input path, as a person gives it, and pictures of windows.
class InputTest : public QueueTest {
 protected:
  // Input through the core's router, as a person would give it; each drains after it.
  void Click(HWND hwnd, LONG x, LONG y, int button = 1, unsigned modifiers = 0);
  void Down(HWND hwnd, LONG x, LONG y, int button = 1, unsigned modifiers = 0);
  void Up(HWND hwnd, LONG x, LONG y, int button = 1, unsigned modifiers = 0);
  void Move(HWND hwnd, LONG x, LONG y);
  void DoubleClick(HWND hwnd, LONG x, LONG y);
  // A key pressed and released (vk, character, modifiers) at the focus window.
  void Key(unsigned vk, char32_t character = 0, unsigned modifiers = 0, unsigned scancode = 0);
  void Type(const std::string& utf8);

  gfx::Surface Shot(HWND hwnd);
  LONG Pixel(HWND hwnd, LONG x, LONG y);
  // With KORVANE_SCREENSHOT_DIR set, writes the window (the desktop) to DIR/name.png.
  void SaveShot(HWND hwnd, const std::string& name);
  void SaveDesktop(const std::string& name);

  SWP Pos(HWND hwnd);
  std::string Text(HWND hwnd);
  std::string Items(HWND hwnd);  // the automation answer
};

// When set, the owner destroys this window as it hears the next WM_CONTROL.
extern HWND g_destroyOnControl;

class OwnerWindowTest : public InputTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // A control owned by and inside the test's top-level window.
  HWND Make(PCSZ cls, PCSZ text, ULONG style, LONG x, LONG y, LONG cx, LONG cy, ULONG id = 100,
            PVOID ctlData = nullptr);
  // What the owner heard, by default its notifications (WM_CONTROL, WM_COMMAND, WM_VSCROLL,
  // WM_HSCROLL, WM_CHAR, WM_HELP, WM_SYSCOMMAND).
  std::vector<Heard> Heard_(std::vector<ULONG> only = {});
  ::testing::AssertionResult Sequence(const std::vector<Expect>& expected,
                                      std::vector<ULONG> only = {});

  HWND top_ = 0;  // parent and owner of the controls
};

// The class of recording clients and owners. It keeps WM_COMMAND, WM_SYSCOMMAND, WM_CONTROL,
// WM_INITMENU, WM_MENUSELECT, WM_MENUEND, WM_MINMAXFRAME, WM_SIZE, WM_CLOSE, WM_DRAWITEM;
// WM_CLOSE goes on to the default (which posts WM_QUIT).
extern const char* kRecorder;
// What a recorder answers to WM_DRAWITEM for the ribbon strip (it fills it blue first), and the
// last OWNERITEM it saw for each part.
extern bool g_drawRibbon;
extern OWNERITEM g_lastItem[5];
// When set, a recorder that hears BKN_PAGESELECTEDPENDING vetoes the turn.
extern bool g_vetoTurn;
extern PAGESELECTNOTIFY g_lastSelect;

class RecordingClientTest : public InputTest {
 protected:
  void SetUp() override;
  void TearDown() override;
};

// A window procedure that records everything and passes it to WinDefWindowProc.
MRESULT RecordingProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
extern const char* const kRecording;  // its registered class

class RecordingWindowTest : public QueueTest {
 protected:
  void SetUp() override;
  HWND MakeTop(ULONG style = WS_VISIBLE, LONG cx = 200, LONG cy = 100, PCSZ cls = nullptr);
  HWND MakeChild(HWND parent, ULONG id, LONG x, LONG y, LONG cx, LONG cy, ULONG style = WS_VISIBLE,
                 PCSZ cls = nullptr);
};

class ScriptedDialogTest : public QueueTest {
 protected:
  void SetUp() override;
  void TearDown() override;
};

// Runs the dialog modally; `script` runs once inside the modal loop (on the dialog's thread)
// after start-up, with the dialog's handle. The dialog procedure records what it hears.
// Answers WinDlgBox's result.
ULONG RunScripted(ULONG dialogId, HWND owner, std::function<void(HWND)> script,
                  PFNWP extraProc = nullptr);
// The message a scripted dialog posts itself to start its script.
constexpr ULONG kStartScript = WM_USER + 77;

// A thread with its own queue that waits (at most `seconds`) until a top-level window with `id`
// is shown, then runs `act` on it; it fails the test when none is shown. Join it after.
std::thread DriveWindow(ULONG id, std::function<void(HWND)> act, int seconds = 10);

// A WM_CHAR to the window with the focus, as a key press arrives there.
void PressKey(USHORT vk, USHORT flags = 0, USHORT character = 0);
void PressChar(char c, USHORT flags = 0);
// The id of the window with the focus, 0 when none.
ULONG FocusId();
// The texts of a list box (or drop-down list), read by sending.
std::vector<std::string> ListItems(HWND list);

// The fixtures' older names.
using ControlTest = OwnerWindowTest;
using PmTest = RecordingClientTest;
using CoreTest = RecordingWindowTest;
using DialogTest = ScriptedDialogTest;

}  // namespace korvane::testing
