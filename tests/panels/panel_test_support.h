// The panel tests' scratch world: a fresh directory mapped as drive S: (made current before
// anything relative can happen), drive T: mapped to a directory that does not exist (a drive
// that is not ready), two stand-in lists with their path boxes, an information line that
// counts how often its text is set, and the notification box caught instead of shown.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "config/settings.h"
#include "panels/itemline.h"
#include "panels/panelmodel.h"
#include "platform/dos.h"
#include "programstate/globals.h"
#include "standin_dirwindow.h"

namespace paneltest {

inline int RemoveOne(const char* path, const struct stat*, int, struct FTW*) {
  return remove(path);
}

inline void RemoveTree(const std::string& path) {
  nftw(path.c_str(), RemoveOne, 32, FTW_DEPTH | FTW_PHYS | FTW_MOUNT);
}

inline void MakeFile(const std::string& path, off_t size = 0) {
  int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
  ASSERT_GE(fd, 0) << path;
  if (size > 0) {
    ASSERT_EQ(ftruncate(fd, size), 0);
  }
  close(fd);
}

// The notification texts a test caused, in order.
inline std::vector<std::string>& Notifications() {
  static std::vector<std::string> texts;
  return texts;
}

inline int& InfoLineSets() {
  static int sets = 0;
  return sets;
}

inline PFNWP& StaticProc() {
  static PFNWP proc = nullptr;
  return proc;
}

inline MRESULT CountingInfoLine(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_SETWINDOWPARAMS) ++InfoLineSets();
  return StaticProc()(hwnd, msg, mp1, mp2);
}

class PanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A hung window call fails the run instead of stalling it.
    alarm(60);
    setenv("KORVANE_BACKEND", "headless", 1);
    char pattern[] = "/tmp/korvane-panels-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    std::string drives = "S=" + root_ + ";T=" + root_ + "/not-there";
    setenv("KORVANE_DRIVES", drives.c_str(), 1);
    korvane::platform::ReloadDriveTable();
    ASSERT_EQ(DosSetDefaultDisk(19), NO_ERROR);
    ASSERT_EQ(DosSetCurrentDir("S:\\"), NO_ERROR);

    hab_ = WinInitialize(0);
    hmq_ = WinCreateMsgQueue(hab_, 0);
    ASSERT_TRUE(hmq_);
    ASSERT_TRUE(standin::RegisterStandInClass(hab_));
    ASSERT_TRUE(CreatePanelTable());
    for (int side = 0; side < 2; ++side) {
      lists_[side] = WinCreateWindow(HWND_OBJECT, standin::kClassName, "", 0, 0, 0, 300, 400,
                                     NULLHANDLE, HWND_TOP, 203 + side, nullptr, nullptr);
      ASSERT_TRUE(lists_[side]);
      pathBoxes_[side] = WinCreateWindow(HWND_OBJECT, WC_STATIC, "", SS_TEXT, 0, 0, 200, 12,
                                         NULLHANDLE, HWND_TOP, 301 + side, nullptr, nullptr);
      panels[side].list = lists_[side];
      panels[side].pathBox = pathBoxes_[side];
    }
    infoLine = WinCreateWindow(HWND_OBJECT, WC_STATIC, "", SS_TEXT, 0, 0, 600, 12, NULLHANDLE,
                               HWND_TOP, 300, nullptr, nullptr);
    ASSERT_TRUE(infoLine);
    StaticProc() = WinSubclassWindow(infoLine, CountingInfoLine);
    InfoLineSets() = 0;
    sourceList = lists_[0];
    minNameWidth = 12;
    updateInfoLine = 1;
    settings.denomination = 1;
    settings.useDenomination = 1;
    Notifications().clear();
    notificationHook = [](HWND, PCSZ text) { Notifications().push_back(text); };
  }

  void TearDown() override {
    korvane::panels::testing::FailEntryAllocationsAfter(-1);
    notificationHook = nullptr;
    OpenEntryHook = OpenParentOnly;
    for (int side = 0; side < 2; ++side) {
      WinDestroyWindow(lists_[side]);
      WinDestroyWindow(pathBoxes_[side]);
    }
    WinDestroyWindow(infoLine);
    infoLine = NULLHANDLE;
    sourceList = NULLHANDLE;
    ReleasePanelTable();
    WinDestroyMsgQueue(hmq_);
    WinTerminate(hab_);
    // Leave the scratch directory before removing it.
    DosSetCurrentDir("S:\\");
    if (chdir("/") != 0) ADD_FAILURE() << "cannot leave the scratch directory";
    if (!root_.empty()) RemoveTree(root_);
    unsetenv("KORVANE_DRIVES");
    alarm(0);
  }

  std::string Host(const std::string& relative) const { return root_ + "/" + relative; }
  std::string PathText(int side) const {
    CHAR text[CCHMAXPATH] = "";
    WinQueryWindowText(pathBoxes_[side], sizeof text, text);
    return text;
  }
  std::string InfoText() const {
    CHAR text[256] = "";
    WinQueryWindowText(infoLine, sizeof text, text);
    return text;
  }
  standin::ListState& State(int side) { return *standin::StateOf(lists_[side]); }
  std::vector<std::string> Rows(int side) const { return standin::RowTexts(lists_[side]); }
  // The stored names of a panel, markers shown as '/'.
  std::vector<std::string> Names(int side) const {
    std::vector<std::string> names;
    for (LONG i = 0; i < panels[side].entries.Count(); ++i) {
      std::string name = panels[side].entries[i].name;
      if (!name.empty() && name[0] == kDirMarker) name[0] = '/';
      names.push_back(name);
    }
    return names;
  }
  void Select(int side, LONG row) {
    WinSendMsg(lists_[side], DWM_SETSELECTION, MPFROMROW(row), MPFROMSHORT(1));
  }

  std::string root_;
  HAB hab_ = NULLHANDLE;
  HMQ hmq_ = NULLHANDLE;
  HWND lists_[2] = {NULLHANDLE, NULLHANDLE};
  HWND pathBoxes_[2] = {NULLHANDLE, NULLHANDLE};
};

}  // namespace paneltest
