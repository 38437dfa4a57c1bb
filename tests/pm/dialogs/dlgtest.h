// Shared pieces of the dialog tests: the headless desktop, a watchdog that fails a hung test,
// a fixture with a queue for the test's thread, a recorder of what a dialog procedure hears,
// and keys sent the way a control passes them on.
#pragma once

#include <gtest/gtest.h>

#include "../../support/watchdog.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "pm/pm.h"

namespace dlgtest {

using Watchdog = korvane::testing::Watchdog;

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  HAB hab_ = NULLHANDLE;
  HMQ hmq_ = NULLHANDLE;
  Watchdog* watchdog_ = nullptr;
};

// One message a dialog procedure received.
struct Heard {
  ULONG msg;
  uintptr_t mp1;
};
// What the dialog procedures of the calling thread heard.
std::vector<Heard>& HeardLog();
std::string MessageName(ULONG msg);
// Compares the messages heard, restricted to the numbers in `only`, and prints both lists
// when they differ.
::testing::AssertionResult SameMessages(const std::vector<Heard>& expected,
                                        const std::vector<Heard>& heard,
                                        const std::vector<ULONG>& only);

// A WM_CHAR to the window with the focus, as a key press arrives there.
void PressKey(USHORT vk, USHORT flags = 0, USHORT character = 0);
void PressChar(char c, USHORT flags = 0);

// The id of the window with the focus, 0 when none.
ULONG FocusId();

// Runs the dialog modally; `script` runs once inside the modal loop (on the dialog's thread)
// after start-up, with the dialog's handle. Answers WinDlgBox's result.
ULONG RunScripted(ULONG dialogId, HWND owner, std::function<void(HWND)> script,
                  PFNWP extraProc = nullptr);

// A thread with its own queue that waits until a top-level window with `id` is shown, then
// runs `act` on it (sending to it as input would arrive). Join it after the dialog ended.
std::thread DriveWindow(ULONG id, std::function<void(HWND)> act);

// The texts of a list box (or drop-down list), read by sending.
std::vector<std::string> ListItems(HWND list);

// The message a scripted dialog posts itself to start its script.
constexpr ULONG kStartScript = WM_USER + 77;

}  // namespace dlgtest
