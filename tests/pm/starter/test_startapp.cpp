// WinStartApp with real children: the handle, WM_APPTERMINATENOTIFY with the exit status at the
// notify window, refusals with their reason, the start-up directory, and ending a program.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "platform/programs.h"
#include "pm/pm.h"
#include "pm/pmstart.h"

namespace {

namespace fs = std::filesystem;

// Runs while statics are initialised, before main and so before any WinInitialize, which keeps the
// tests off a real display.
const bool kHeadless = [] {
  setenv("KORVANE_BACKEND", "headless", 1);
  return true;
}();

// One terminate notification: the program's handle from mp1 and its exit status from mp2.
struct Ended {
  HAPP app;
  ULONG status;
};
// Shared by NotifyProc and the tests, since a plain window procedure cannot reach the fixture's
// members. SetUp empties it before each test.
std::vector<Ended> ended;

MRESULT NotifyProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_APPTERMINATENOTIFY) {
    ended.push_back({static_cast<HAPP>(LONGFROMMP(mp1)), LONGFROMMP(mp2)});
    return 0;
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

class StartAppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    (void)kHeadless;
    hab_ = WinInitialize(0);
    hmq_ = WinCreateMsgQueue(hab_, 0);
    WinRegisterClass(hab_, "StartNotify", NotifyProc, 0, 0);
    // A child of HWND_OBJECT is never shown on the screen; it is there only to receive messages.
    notify_ = WinCreateWindow(HWND_OBJECT, "StartNotify", "", 0, 0, 0, 0, 0, NULLHANDLE, HWND_TOP,
                              1, nullptr, nullptr);
    ASSERT_NE(notify_, NULLHANDLE);
    ended.clear();
    char pattern[] = "/tmp/kv-start-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    WinDestroyWindow(notify_);
    WinDestroyMsgQueue(hmq_);
    WinTerminate(hab_);
    std::error_code error;
    fs::remove_all(dir_, error);
  }
  // Takes messages until `count` programs have ended, for at most 20 seconds.
  bool WaitForEnds(size_t count) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    QMSG qmsg;
    // The notifications arrive through this thread's queue, so NotifyProc runs inside this loop's
    // dispatch and `ended` needs no lock. The loop sleeps only when the queue is empty.
    while (ended.size() < count) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      if (WinPeekMsg(hab_, &qmsg, NULLHANDLE, 0, 0, PM_REMOVE))
        WinDispatchMsg(hab_, &qmsg);
      else
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }
  // Answers as soon as the program has been started or refused. Its end is known only after
  // WaitForEnds has dispatched the notification.
  HAPP Start(PCSZ program, PCSZ parameters, PCSZ startupDir = "") {
    PROGDETAILS details{};
    details.Length = 72;
    details.progt.progc = PROG_PM;  // runs as it is, never in a terminal
    details.progt.fbVisible = SHE_PROTECTED;
    details.pszTitle = const_cast<PSZ>("");
    details.pszExecutable = const_cast<PSZ>(program);
    details.pszStartupDir = const_cast<PSZ>(startupDir);
    details.pszIcon = const_cast<PSZ>("");
    return WinStartApp(notify_, &details, parameters, nullptr, 0);
  }
  HAB hab_ = NULLHANDLE;
  HMQ hmq_ = NULLHANDLE;
  HWND notify_ = NULLHANDLE;
  std::string dir_;
};

TEST_F(StartAppTest, TheEndIsPostedWithTheExitStatus) {
  HAPP first = Start("/bin/sh", "-c \"exit 3\"");
  HAPP second = Start("/bin/true", "");
  ASSERT_NE(first, NULLHANDLE);
  ASSERT_NE(second, NULLHANDLE);
  EXPECT_NE(first, second);
  ASSERT_TRUE(WaitForEnds(2));
  // The two programs may end in either order, so each status is checked by its handle and not by
  // position.
  for (const Ended& e : ended) {
    if (e.app == first)
      EXPECT_EQ(e.status, 3u);
    else if (e.app == second)
      EXPECT_EQ(e.status, 0u);
    else
      ADD_FAILURE() << "an end of a program nobody started: " << e.app;
  }
}

// The parameters are split into words without a shell: a ";" is just a character.
TEST_F(StartAppTest, ParametersReachTheProgramAsWords) {
  // The name holds a blank and a ";". If a shell read the parameters, "touch evil" would run as a
  // second command and leave its file in the start-up directory, dir_.
  std::string marker = dir_ + "/made; touch evil";
  // Inside a quoted word a doubled quote stands for one quote, so sh gets touch "$0" as its script
  // and the marker path as $0.
  std::string parameters = "-c \"touch \"\"$0\"\"\" " + korvane::platform::QuoteParameter(marker);
  ASSERT_NE(Start("/bin/sh", parameters.c_str(), dir_.c_str()), NULLHANDLE);
  ASSERT_TRUE(WaitForEnds(1));
  EXPECT_EQ(ended[0].status, 0u);
  EXPECT_TRUE(fs::exists(marker));
  EXPECT_FALSE(fs::exists(dir_ + "/evil"));
}

TEST_F(StartAppTest, TheProgramStartsInItsStartUpDirectory) {
  // The file exists in dir_ alone and the test names it without a path, so sh exits with 0 only
  // when it runs in that directory.
  std::ofstream(dir_ + "/only-here").put('x');
  ASSERT_NE(Start("/bin/sh", "-c \"test -f only-here\"", dir_.c_str()), NULLHANDLE);
  ASSERT_TRUE(WaitForEnds(1));
  EXPECT_EQ(ended[0].status, 0u);
}

TEST_F(StartAppTest, RefusalsAnswerNoHandleAndTheReason) {
  EXPECT_EQ(Start("/no/such/program", ""), NULLHANDLE);
  // The mask keeps the low 16 bits of the error. A missing program answers 2 there, a missing
  // start-up directory 3.
  EXPECT_EQ(WinGetLastError(hab_) & 0xFFFF, 2u);
  EXPECT_EQ(Start("/bin/true", "", (dir_ + "/missing").c_str()), NULLHANDLE);
  EXPECT_EQ(WinGetLastError(hab_) & 0xFFFF, 3u);
  EXPECT_EQ(WinStartApp(notify_, nullptr, "", nullptr, 0), NULLHANDLE);
  EXPECT_EQ(Start("Q:\\nothing.exe", ""), NULLHANDLE);  // a drive that is not mapped
  EXPECT_TRUE(ended.empty());
}

TEST_F(StartAppTest, TerminateEndsTheProgram) {
  // Thirty seconds is longer than the 20 that WaitForEnds allows, so an end seen in time comes
  // from WinTerminateApp.
  HAPP app = Start("/bin/sleep", "30");
  ASSERT_NE(app, NULLHANDLE);
  EXPECT_TRUE(WinTerminateApp(app));
  ASSERT_TRUE(WaitForEnds(1));
  EXPECT_EQ(ended[0].app, app);
  // A program ended by a signal reports 128 plus the signal number, as shells do: 143 here.
  EXPECT_EQ(ended[0].status, 128u + 15u);  // SIGTERM
  EXPECT_FALSE(WinTerminateApp(app));      // gone
  EXPECT_FALSE(WinTerminateApp(NULLHANDLE));
}

// Nobody to tell: the program still runs and its end goes nowhere.
TEST_F(StartAppTest, ANotifyWindowThatIsGoneIsNoProblem) {
  PROGDETAILS details{};
  details.progt.progc = PROG_PM;
  details.pszExecutable = const_cast<PSZ>("/bin/true");
  // Creating a window and destroying it at once yields a handle that was valid but no longer names
  // a window.
  HWND gone = WinCreateWindow(HWND_OBJECT, "StartNotify", "", 0, 0, 0, 0, 0, NULLHANDLE, HWND_TOP,
                              2, nullptr, nullptr);
  WinDestroyWindow(gone);
  EXPECT_NE(WinStartApp(gone, &details, nullptr, nullptr, 0), NULLHANDLE);
  EXPECT_NE(WinStartApp(NULLHANDLE, &details, nullptr, nullptr, 0), NULLHANDLE);
  ASSERT_NE(Start("/bin/true", ""), NULLHANDLE);  // and this one is heard
  // Three programs were started, but only the last names notify_, so a single end is awaited.
  ASSERT_TRUE(WaitForEnds(1));
}

}  // namespace
