// Shared pieces of the core's tests: a watchdog that fails a hung test, a recorder of the
// messages windows receive, a fixture that gives each test a fresh queue, and a fake backend.
#pragma once

#include <gtest/gtest.h>

#include "../../support/watchdog.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "pm/backend/backend.h"
#include "pm/core/internal.h"
#include "pm/pm.h"

namespace coretest {

using Watchdog = korvane::testing::Watchdog;

// One message as a window received it.
struct Received {
  HWND hwnd;
  ULONG msg;
  uintptr_t mp1;
  uintptr_t mp2;
};

// What the recording windows have received, in order, across threads.
class Log {
 public:
  static void Add(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
  static void Clear();
  static std::vector<Received> Take();
};

// One expected message: the window (by its role in the test), the number, and optionally the
// low short of mp1 (-1 = any).
struct Expect {
  HWND hwnd;
  ULONG msg;
  long mp1 = -1;
};

// Compares the received messages, restricted to the numbers in `only` when it is not empty,
// and prints both sequences when they differ.
::testing::AssertionResult SameSequence(const std::vector<Expect>& expected,
                                        const std::vector<Received>& actual,
                                        const std::vector<ULONG>& only = {});
std::string MessageName(ULONG msg);

// A window procedure that records everything and passes it to WinDefWindowProc.
MRESULT RecordingProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
extern const char* const kRecording;  // its registered class

// What the fake backend has been told.
struct FakeBackendLog {
  std::mutex m;
  std::vector<std::string> calls;
  int presents = 0;
  int cursor = 0;
  korvane::pm::Backend::HitTester hitTester = nullptr;
};
FakeBackendLog& BackendLog();

// A queue for the test's thread, torn down (with every window of the thread) after the test.
class CoreTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Takes and dispatches everything that waits, painting included.
  void Drain();
  HWND MakeTop(ULONG style = WS_VISIBLE, LONG cx = 200, LONG cy = 100, PCSZ cls = nullptr);
  HWND MakeChild(HWND parent, ULONG id, LONG x, LONG y, LONG cx, LONG cy, ULONG style = WS_VISIBLE,
                 PCSZ cls = nullptr);

  HAB hab_ = 0;
  HMQ hmq_ = 0;
};

}  // namespace coretest
