/*
 * Runs dialogs from a script, logs what their procedure hears and compares that log with a list.
 * RunScripted hands its script to WinDlgBox; at WM_INITDLG the procedure posts itself
 * kStartScript, so the script runs from the modal loop and not while the dialog is being built.
 * The log belongs to the thread, so it has to be read on the thread that ran the dialog. Keys are
 * sent to the window with the focus, while DriveWindow acts on a shown window from a thread of its
 * own.
 */
#include "dlgtest.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace dlgtest {
namespace {

// The tests draw into the headless backend's virtual screen, never a real display.
const bool kHeadless = [] {
  // The last argument replaces a value already set, and the initialiser of kHeadless runs before
  // main, so before the first SetUp.
  setenv("KORVANE_BACKEND", "headless", 1);
  return true;
}();

// Each thread keeps its own: dialogs of two threads run at once in some tests.
thread_local std::vector<Heard> heardLog;

struct Script {
  std::function<void(HWND)> run;
  PFNWP extra;
  bool ran = false;
};

MRESULT ScriptedProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  static thread_local Script* script = nullptr;
  heardLog.push_back({msg, reinterpret_cast<uintptr_t>(mp1)});
  if (msg == WM_INITDLG) {
    script = static_cast<Script*>(PVOIDFROMMP(mp2));
    // Posted, because a direct call would run the script before the dialog is shown and its loop
    // has started.
    WinPostMsg(hwnd, kStartScript, MPVOID, MPVOID);
  }
  if (msg == kStartScript && script != nullptr && !script->ran) {
    script->ran = true;
    script->run(hwnd);
    return 0;
  }
  if (script != nullptr && script->extra != nullptr) return script->extra(hwnd, msg, mp1, mp2);
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

}  // namespace

void DialogTest::SetUp() {
  (void)kHeadless;
  // Made first and deleted last, so that setting up and ending the queue are watched too.
  watchdog_ = new Watchdog(20, ::testing::UnitTest::GetInstance()->current_test_info()->name());
  hab_ = WinInitialize(0);
  ASSERT_NE(hab_, NULLHANDLE);
  hmq_ = WinCreateMsgQueue(hab_, 0);
  ASSERT_NE(hmq_, NULLHANDLE);
  korvane::pm::SetLargeDialogUnits(false);
  heardLog.clear();
}

void DialogTest::TearDown() {
  korvane::pm::SetLargeDialogUnits(false);
  // gtest calls TearDown even after a failed ASSERT in SetUp, so either handle may still be null.
  if (hmq_ != NULLHANDLE) WinDestroyMsgQueue(hmq_);
  if (hab_ != NULLHANDLE) WinTerminate(hab_);
  delete watchdog_;
}

std::vector<Heard>& HeardLog() { return heardLog; }

std::string MessageName(ULONG msg) {
  switch (msg) {
// clang-format off
#define NAME(m) case m: return #m;
    NAME(WM_CREATE) NAME(WM_DESTROY) NAME(WM_ENABLE) NAME(WM_SHOW) NAME(WM_MOVE) NAME(WM_SIZE)
    NAME(WM_ADJUSTWINDOWPOS) NAME(WM_WINDOWPOSCHANGED) NAME(WM_ACTIVATE) NAME(WM_SETFOCUS)
    NAME(WM_FOCUSCHANGE) NAME(WM_COMMAND) NAME(WM_PAINT) NAME(WM_CLOSE) NAME(WM_CONTROL)
    NAME(WM_INITDLG) NAME(WM_CHAR) NAME(WM_PRESPARAMCHANGED) NAME(WM_SYSCOMMAND)
    NAME(WM_QUERYWINDOWPARAMS) NAME(WM_SETWINDOWPARAMS)
#undef NAME
        // clang-format on
        case kStartScript : return "kStartScript";
    default: {
      char text[16];
      std::snprintf(text, sizeof text, "0x%04lx", static_cast<unsigned long>(msg));
      return text;
    }
  }
}

::testing::AssertionResult SameMessages(const std::vector<Heard>& expected,
                                        const std::vector<Heard>& heard,
                                        const std::vector<ULONG>& only) {
  // Only the heard list is filtered: an expected message whose number is not in `only` cannot
  // match.
  std::vector<Heard> filtered;
  for (const Heard& h : heard) {
    for (ULONG m : only) {
      if (h.msg == m) filtered.push_back(h);
    }
  }
  bool same = filtered.size() == expected.size();
  for (size_t i = 0; same && i < filtered.size(); ++i) {
    // An expected mp1 with all bits set matches whatever value came.
    same = filtered[i].msg == expected[i].msg &&
           (expected[i].mp1 == ~uintptr_t(0) || expected[i].mp1 == filtered[i].mp1);
  }
  if (same) return ::testing::AssertionSuccess();
  std::ostringstream out;
  out << "expected:";
  for (const Heard& h : expected) out << ' ' << MessageName(h.msg);
  out << "\n   heard:";
  for (const Heard& h : filtered) out << ' ' << MessageName(h.msg) << '(' << h.mp1 << ')';
  out << "\n     all:";
  for (const Heard& h : heard) out << ' ' << MessageName(h.msg);
  return ::testing::AssertionFailure() << out.str();
}

void PressKey(USHORT vk, USHORT flags, USHORT character) {
  HWND focus = WinQueryFocus(HWND_DESKTOP);
  USHORT fs = flags | KC_VIRTUALKEY | (character ? KC_CHAR : 0);
  WinSendMsg(focus, WM_CHAR, MPFROMSH2CH(fs, 1, 0), MPFROM2SHORT(character, vk));
}

void PressChar(char c, USHORT flags) {
  HWND focus = WinQueryFocus(HWND_DESKTOP);
  // The cast stops sign extension: where char is signed, 0xE4 would otherwise arrive as 0xFFE4.
  WinSendMsg(focus, WM_CHAR, MPFROMSH2CH(flags | KC_CHAR, 1, 0),
             MPFROM2SHORT(static_cast<UCHAR>(c), 0));
}

ULONG FocusId() {
  HWND focus = WinQueryFocus(HWND_DESKTOP);
  return focus ? WinQueryWindowUShort(focus, QWS_ID) : 0;
}

ULONG RunScripted(ULONG dialogId, HWND owner, std::function<void(HWND)> script, PFNWP extraProc) {
  // The dialog gets a pointer to this local, which holds because WinDlgBox returns only after the
  // dialog has ended.
  Script state{std::move(script), extraProc, false};
  return WinDlgBox(HWND_DESKTOP, owner, ScriptedProc, NULLHANDLE, dialogId, &state);
}

std::thread DriveWindow(ULONG id, std::function<void(HWND)> act) {
  return std::thread([id, act] {
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    HWND window = NULLHANDLE;
    // A window may exist before it is shown, so both are asked. The loop has no limit of its own.
    while ((window = WinWindowFromID(HWND_DESKTOP, id)) == NULLHANDLE ||
           !WinIsWindowVisible(window)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    act(window);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
  });
}

std::vector<std::string> ListItems(HWND list) {
  std::vector<std::string> items;
  LONG count = SHORT1FROMMR(WinSendMsg(list, LM_QUERYITEMCOUNT, MPVOID, MPVOID));
  for (LONG i = 0; i < count; ++i) {
    char text[300] = "";
    WinSendMsg(list, LM_QUERYITEMTEXT, MPFROM2SHORT(i, sizeof text), MPFROMP(text));
    items.push_back(text);
  }
  return items;
}

}  // namespace dlgtest
