// The operation tests' world: a scratch directory mapped as drive S: (and T: mapped to a
// directory that does not exist), two stand-in lists that also keep a top row, a main client
// that opens the progress dialog when asked and records what else is posted to it, and an
// information line. Requests run on a second thread with its own queue, as on the worker;
// the test thread plays the main thread, serves the sends and answers the dialogs.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "../panels/panel_test_support.h"
#include "config/settings.h"
#include "dialogdrawing/dialogdrawing.h"
#include "launch/startprogram.h"
#include "ops/operation.h"
#include "ops/progress.h"
#include "ops/worker.h"
#include "panels/dirwindow_msgs.h"
#include "panels/panelmodel.h"
#include "programstate/globals.h"
#include "resources/resources.h"

namespace opstest {

// What the fake main client heard, by message number.
struct ClientLog {
  std::vector<ULONG> messages;
  std::vector<std::pair<MPARAM, MPARAM>> parameters;
  int progressOpened = 0;
};

inline ClientLog& Log() {
  static ClientLog log;
  return log;
}

inline MRESULT FakeClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_OPENPROGRESS:
      ++Log().progressOpened;
      progressDialog = WinLoadDlg(HWND_DESKTOP, mainFrame, ProgressDialogProc, NULLHANDLE,
                                  IDD_PROGRESS, nullptr);
      return 0;
    case WM_SELECTALL:
    case WM_SELECTWILDCARD:
    case WM_QUIT:
      Log().messages.push_back(msg);
      Log().parameters.emplace_back(mp1, mp2);
      return 0;
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

// Top rows of the stand-in lists, kept here because the stand-in does not scroll.
inline std::map<HWND, LONG>& TopRows() {
  static std::map<HWND, LONG> tops;
  return tops;
}
inline PFNWP& StandInProc() {
  static PFNWP proc = nullptr;
  return proc;
}
inline MRESULT ScrollingList(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == DWM_QUERYTOPINDEX) return MRFROMROW(TopRows()[hwnd]);
  if (msg == DWM_SETTOPINDEX) {
    TopRows()[hwnd] = ROWFROMMP(mp1);
    return 0;
  }
  return StandInProc()(hwnd, msg, mp1, mp2);
}

// Answers a dialog once it is shown: its window id and what to do with it.
struct Answer {
  ULONG id;
  std::function<void(HWND)> act;
};

class OpsTest : public paneltest::PanelTest {
 protected:
  void SetUp() override {
    paneltest::PanelTest::SetUp();
    RegisterProgramResources();
    OpenEntryHook = OpenEntry;
    WinRegisterClass(hab_, "OpsTestClient", FakeClientProc, 0, 0);
    client_ = WinCreateWindow(HWND_DESKTOP, "OpsTestClient", "", 0, 100, 100, 800, 500, NULLHANDLE,
                              HWND_TOP, 1, nullptr, nullptr);
    ASSERT_TRUE(client_);
    mainClient = client_;
    mainFrame = client_;
    Log() = ClientLog{};
    TopRows().clear();
    for (HWND list : lists_) StandInProc() = WinSubclassWindow(list, ScrollingList);
    visibleLines = 5;
    settings.boxes3D = 1;
    cancelAll = 0;
    skipEntry = 0;
    overwriteAll = 0;
    busy = 0;
    progressDialog = NULLHANDLE;
    progressTotal = progressDone = 0;
    seen_.clear();
  }

  void TearDown() override {
    if (progressDialog != NULLHANDLE) WinDestroyWindow(progressDialog);
    progressDialog = NULLHANDLE;
    WinDestroyWindow(client_);
    mainClient = mainFrame = NULLHANDLE;
    paneltest::PanelTest::TearDown();
  }

  // Serves this thread's messages until done is set, answering dialogs as they appear. The
  // answers for one dialog id go to its showings in their order: a later one is looked at only
  // once the earlier ones are used, even when the dialog appears while a pass is under way.
  void Serve(const std::atomic<bool>& done, std::vector<Answer> answers) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    QMSG qmsg;
    while (!done) {
      while (WinPeekMsg(hab_, &qmsg, NULLHANDLE, 0, 0, PM_REMOVE)) WinDispatchMsg(hab_, &qmsg);
      std::vector<ULONG> waiting;  // ids whose first answer of this pass found no dialog
      for (auto it = answers.begin(); it != answers.end();) {
        if (std::find(waiting.begin(), waiting.end(), it->id) != waiting.end()) {
          ++it;
          continue;
        }
        const HWND window = WinWindowFromID(HWND_DESKTOP, it->id);
        if (window != NULLHANDLE && WinIsWindowVisible(window)) {
          seen_.push_back(it->id);
          it->act(window);
          it = answers.erase(it);
        } else {
          waiting.push_back(it->id);
          ++it;
        }
      }
      if (std::chrono::steady_clock::now() > deadline) {
        ADD_FAILURE() << "the request did not end";
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    while (WinPeekMsg(hab_, &qmsg, NULLHANDLE, 0, 0, PM_REMOVE)) WinDispatchMsg(hab_, &qmsg);
  }

  // Runs body on a thread of its own with a queue, as the worker runs requests.
  void OnWorker(std::function<void()> body, std::vector<Answer> answers = {}) {
    std::atomic<bool> done{false};
    std::thread worker([&] {
      const HAB hab = WinInitialize(0);
      const HMQ hmq = WinCreateMsgQueue(hab, 0);
      body();
      WinDestroyMsgQueue(hmq);
      WinTerminate(hab);
      done = true;
    });
    Serve(done, std::move(answers));
    if (!done) {
      // A hung request cannot be left behind safely; end the run.
      std::abort();
    }
    worker.join();
  }

  int Run(LONG code, int side = 0, std::vector<Answer> answers = {}) {
    int result = -1;
    sourceList = lists_[side];
    OnWorker([&] { result = RunOperation(client_, 203 + side, code); }, std::move(answers));
    return result;
  }

  void Read(int side, const std::string& relative = "") {
    std::string path = "S:\\" + relative;
    if (!relative.empty() && path.back() == '\\') path.pop_back();
    ASSERT_EQ(ChangeDir(path.c_str(), lists_[side]), 0) << path;
  }

  // Selects the rows whose names are given and recounts, as clicks would.
  void SelectNames(int side, const std::vector<std::string>& names) {
    for (const std::string& name : names) {
      LONG row = -1;
      for (LONG i = 0; i < panels[side].entries.Count(); ++i) {
        std::string stored = panels[side].entries[i].name;
        if (!stored.empty() && stored[0] == kDirMarker) stored.erase(0, 1);
        if (stored == name) row = i;
      }
      ASSERT_GE(row, 0) << name;
      Select(side, row);
    }
    CountSelection(lists_[side], side);
  }

  std::vector<std::string> SelectedNames(int side) {
    std::vector<std::string> names;
    for (LONG row : standin::SelectedRows(lists_[side])) {
      std::string stored = panels[side].entries[row].name;
      if (!stored.empty() && stored[0] == kDirMarker) stored.erase(0, 1);
      names.push_back(stored);
    }
    return names;
  }

  // Synchronous, so that a test can change a field between two presses.
  static void Press(HWND dialog, ULONG command) {
    WinSendMsg(dialog, WM_COMMAND, MPFROMSHORT(command), MPFROM2SHORT(CMDSRC_PUSHBUTTON, 0));
  }
  static void TypeAndPress(HWND dialog, ULONG field, const std::string& text, ULONG command) {
    WinSetDlgItemText(dialog, field, text.c_str());
    Press(dialog, command);
  }

  HWND client_ = NULLHANDLE;
  std::vector<ULONG> seen_;  // ids of the dialogs that were answered, in order
};

}  // namespace opstest
