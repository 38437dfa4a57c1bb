// The panels while the worker re-reads a directory of 100,000 entries: clicks, drags and a
// change of the source panel go on during the reading, and when everything is idle the
// information line's counters agree with the rows the list shows selected. Built with
// ThreadSanitizer (make sanitize) the program ends at the first data race between the worker
// and the main thread, which fails the test as well.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <string>

#include "tests/ui/test_ui_main_harness.h"

namespace {

using namespace korvane::uitest;

constexpr uint32_t kReRead = 29;  // function button "ReRead" of the default bindings
constexpr int kEntries = 100000;
constexpr int kSizedEntries = 64;  // the first entries have sizes 1 to 64, the others none

std::string EntryName(int i) {
  char name[32];
  std::snprintf(name, sizeof name, "f%06d.txt", i);
  return name;
}

void FillBigDirectory(const std::string& c) {
  for (int i = 0; i < kEntries; ++i) {
    const std::string path = c + "/left/" + EntryName(i);
    std::ofstream(path, std::ios::binary).close();
    if (i < kSizedEntries) fs::resize_file(path, static_cast<uintmax_t>(i + 1));
  }
  WriteFile(c + "/right/r1.txt", "r");
  WriteFile(c + "/right/r2.txt", "rr");
}

struct Counters {
  int selectedDirs = -1, dirs = -1, selectedFiles = -1, files = -1;
  long long selectedBytes = -1, totalBytes = -1;
};

bool ReadCounters(const std::string& infoLine, Counters& out) {
  return std::sscanf(infoLine.c_str(), "Dirs: %d/%d Files: %d/%d Bytes: %lld/%lld",
                     &out.selectedDirs, &out.dirs, &out.selectedFiles, &out.files,
                     &out.selectedBytes, &out.totalBytes) == 6;
}

TEST(PanelRaceUiTest, ClicksAndSelectionsWhileReReadReadsABigDirectory) {
  // A hung program fails the test instead of stalling the run; the reading is slow under the
  // sanitizer.
  alarm(600);
  MainWindow w;
  ASSERT_TRUE(w.Start(StartSettings{}, FillBigDirectory)) << w.error << "\n" << w.program.Log();
  auto left = w.Child(kLeftList), right = w.Child(kRightList), reread = w.Child(kReRead);
  ASSERT_TRUE(left && right && reread);
  AutomationClient& ui = w.ui();

  for (int round = 0; round < 3; ++round) {
    // The request goes to the worker; the input below is given without waiting for it.
    ASSERT_TRUE(ui.ClickCentre(*reread));
    for (int k = 0; k < 12; ++k) {
      auto [x, y] = MainWindow::RowPoint(*left, k);
      ASSERT_TRUE(ui.Mouse(left->hwnd, x + 8 * (k % 3), y, "click1"));
    }
    // A drag over a run of rows selects them as it goes.
    auto [fromX, fromY] = MainWindow::RowPoint(*left, 14);
    auto [toX, toY] = MainWindow::RowPoint(*left, 20);
    ASSERT_TRUE(ui.Mouse(left->hwnd, fromX, fromY, "down1"));
    ASSERT_TRUE(ui.Mouse(left->hwnd, toX, toY, "move"));
    ASSERT_TRUE(ui.Mouse(left->hwnd, toX, toY, "up1"));
    if (round == 1) {
      // The right panel becomes the source for a moment, then the left one again.
      auto [rx, ry] = MainWindow::RowPoint(*right, 0);
      ASSERT_TRUE(ui.Mouse(right->hwnd, rx, ry, "click1"));
      auto [lx, ly] = MainWindow::RowPoint(*left, 25);
      ASSERT_TRUE(ui.Mouse(left->hwnd, lx, ly, "click1"));
    }
  }
  ASSERT_TRUE(ui.WaitIdle(300000)) << ui.LastError() << "\n" << w.program.Log();
  ASSERT_TRUE(w.program.Running()) << w.program.Log();
  // Rows no click of the rounds touched, selected once everything is quiet.
  for (int k = 31; k < 36; ++k) ASSERT_TRUE(w.ClickRow(kLeftList, k));

  // What the list shows selected, against the counters of the source panel.
  Json items = w.Items(kLeftList);
  ASSERT_TRUE(items.contains("rows"));
  int selectedDirs = 0, selectedFiles = 0;
  long long selectedBytes = 0;
  for (const Json& row : items["rows"]) {
    if (row.value("selected", 0) == 0) continue;
    if (row.value("dir", 0) != 0) {
      ++selectedDirs;
      continue;
    }
    ++selectedFiles;
    const std::string text = row.value("text", "");
    int index = -1;
    ASSERT_EQ(std::sscanf(text.c_str(), "f%d.txt", &index), 1) << text;
    if (index < kSizedEntries) selectedBytes += index + 1;
  }
  EXPECT_GE(selectedFiles, 5) << "the last clicks select rows";
  EXPECT_EQ(w.Active(kLeftList), 1) << "the left panel is the source again";
  Counters shown;
  ASSERT_TRUE(ReadCounters(w.InfoLine(), shown)) << w.InfoLine();
  EXPECT_EQ(shown.files, kEntries) << w.InfoLine();
  EXPECT_EQ(shown.selectedFiles, selectedFiles) << w.InfoLine();
  EXPECT_EQ(shown.selectedDirs, selectedDirs) << w.InfoLine();
  EXPECT_EQ(shown.selectedBytes, selectedBytes) << w.InfoLine();
  alarm(0);
}

}  // namespace
