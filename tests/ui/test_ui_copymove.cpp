// Copy, Move, Rename, Attribute and Relabel in the running program, driven through the
// automation channel with the default button bindings; every check reads the disk back.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <set>

#include "tests/support/screenshots.h"
#include "tests/ui/test_ui_main_harness.h"

namespace {

using namespace korvane::uitest;

// Function buttons of the default bindings (button 1).
constexpr uint32_t kCopy = 20, kMove = 26, kAll = 28, kAttribute = 30, kNone = 34, kRelabel = 35,
                   kRename = 36;

// One program for the suite; each case starts from the known state of ProgramSuite with two
// files on the left.
class CopyMoveUiTest : public ProgramSuite<CopyMoveUiTest> {
 public:
  static void FillTree(const std::string& c) {
    WriteFile(c + "/left/a.txt", "new a");
    WriteFile(c + "/left/b.txt", "new b");
  }

 protected:
  bool Press(const WindowEntry& dialog, uint32_t id) {
    auto item = ui().FindDescendant(dialog.hwnd, id);
    return item && ui().ClickCentre(*item) && ui().WaitIdle();
  }
  // Replaces the text of the focused entry field of a dialog and presses Enter.
  bool Answer(size_t oldLength, const std::string& text) {
    if (!w().Press("End")) return false;
    for (size_t i = 0; i < oldLength; ++i)
      if (!ui().Key("Backspace")) return false;
    return w().Type(text) && w().Press("Enter");
  }
  void Picture(const std::string& name, uint32_t hwnd) {
    const std::string path = korvane::testing::ScreenshotPath(name);
    if (!path.empty()) ui().Screenshot(path, hwnd);
  }
};

// Rename onto a name that exists: the error dialog, and both files stay as they were.
TEST_F(CopyMoveUiTest, RenameOntoAnExistingName) {
  Click("a.txt");
  ASSERT_TRUE(w().ClickChild(kRename));
  auto dialog = w().TopLevel(800);
  ASSERT_TRUE(dialog) << "the name dialog";
  EXPECT_EQ(ItemText(*dialog, 806), "Rename:");
  EXPECT_EQ(ItemText(*dialog, 804), "a.txt");
  Picture("name-dialog.png", dialog->hwnd);
  ASSERT_TRUE(Answer(5, "b.txt"));
  auto error = w().TopLevel(200);
  ASSERT_TRUE(error) << "the error dialog";
  EXPECT_EQ(ItemText(*error, 101), "Unable to rename the file :");
  EXPECT_EQ(ItemText(*error, 105), "Something (got no idea what) went wrong!");
  Picture("rename-error.png", error->hwnd);
  ASSERT_TRUE(Press(*error, 107));  // Skip file
  EXPECT_FALSE(w().TopLevel(200));
  EXPECT_EQ(ReadFile(w().c + "/left/a.txt"), "new a");
  EXPECT_EQ(ReadFile(w().c + "/left/b.txt"), "new b");
  EXPECT_EQ(w().Selected(kLeftList), std::vector<int>{w().RowOf(kLeftList, "a.txt")});
}

// Only the letter case changes: the file and its line carry the new spelling.
TEST_F(CopyMoveUiTest, CaseOnlyRename) {
  Click("a.txt");
  ASSERT_TRUE(w().ClickChild(kRename));
  ASSERT_TRUE(w().TopLevel(800));
  ASSERT_TRUE(Answer(5, "A.TXT"));
  EXPECT_TRUE(fs::exists(w().c + "/left/A.TXT"));
  EXPECT_FALSE(fs::exists(w().c + "/left/a.txt"));
  EXPECT_EQ(ReadFile(w().c + "/left/A.TXT"), "new a");
  EXPECT_GE(w().RowOf(kLeftList, "A.TXT"), 0);
  size_t entries = 0;
  for (auto it = fs::directory_iterator(w().c + "/left"); it != fs::directory_iterator(); ++it)
    ++entries;
  EXPECT_EQ(entries, 2u) << "nothing left under a temporary name";
}

// The attributes dialog writes read-only and keeps the file's modification time.
TEST_F(CopyMoveUiTest, AttributeReadOnlyKeepsTheDate) {
  const std::string file = w().c + "/left/a.txt";
  const auto before = fs::last_write_time(file);
  Click("a.txt");
  ASSERT_TRUE(w().ClickChild(kAttribute));
  auto dialog = w().TopLevel(700);
  ASSERT_TRUE(dialog) << "the attributes dialog";
  EXPECT_EQ(ItemText(*dialog, 706), "a.txt");
  Picture("attributes-dialog.png", dialog->hwnd);
  ASSERT_TRUE(Press(*dialog, 703));  // Read only
  ASSERT_TRUE(Press(*dialog, 1));
  EXPECT_FALSE(w().TopLevel(700));
  struct stat info;
  ASSERT_EQ(stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0222, 0u);
  EXPECT_EQ(fs::last_write_time(file), before);
  const std::string row = w().Rows(kLeftList)[static_cast<size_t>(w().RowOf(kLeftList, "a.txt"))];
  EXPECT_NE(row.find("R---"), std::string::npos) << row;
  chmod(file.c_str(), 0644);
}

// Relabel writes the drive table's label and the header shows it.
TEST_F(CopyMoveUiTest, RelabelAndTheHeader) {
  ASSERT_TRUE(w().ClickChild(kRelabel));
  auto dialog = w().TopLevel(800);
  ASSERT_TRUE(dialog);
  EXPECT_EQ(ItemText(*dialog, 806), "Relabel volume:");
  auto cancel = ui().FindDescendant(dialog->hwnd, 3);
  ASSERT_TRUE(cancel);
  EXPECT_FALSE(cancel->enabled);
  const size_t old = ItemText(*dialog, 805).size();
  ASSERT_TRUE(Answer(old, "SCRATCH"));
  EXPECT_FALSE(w().TopLevel(800));
  Json items = w().Items(kLeftList);
  ASSERT_TRUE(items.contains("header")) << items.dump();
  EXPECT_EQ(items["header"][0].get<std::string>(), "SCRATCH");
}

// Move with Yes onto an existing file: the new content is in place, the source is gone.
TEST_F(CopyMoveUiTest, MoveWithYesOntoAnExistingFile) {
  WriteFile(w().c + "/right/a.txt", "old a");
  ASSERT_TRUE(w().EnterPath(kRightPath, "C:\\right"));
  ASSERT_TRUE(w().EnterPath(kLeftPath, "C:\\left"));
  Click("a.txt");
  ASSERT_TRUE(w().ClickChild(kMove));
  auto question = w().TopLevel(200);
  ASSERT_TRUE(question);
  EXPECT_EQ(ItemText(*question, 105), "The file already exists!\nOverwrite?");
  ASSERT_TRUE(Press(*question, 1));  // Yes
  EXPECT_EQ(ReadFile(w().c + "/right/a.txt"), "new a");
  EXPECT_FALSE(fs::exists(w().c + "/left/a.txt"));
  EXPECT_LT(w().RowOf(kLeftList, "a.txt"), 0);
}

// Cancel in the progress dialog during a copy of 2,000 files: Cancel greys, the copy stops
// after the file it is on, every copied file is whole, and the rest stays selected. A target
// that exists already halfway makes the copy wait for its question there, so that the click
// on Cancel comes while the copy runs however fast it is; Yes then copies that file, the
// current one, and the copy stops after it.
TEST_F(CopyMoveUiTest, CancelDuringACopyOfTwoThousandFiles) {
  for (int i = 0; i < 2000; ++i)
    WriteFile(w().c + "/left/f" + std::to_string(10000 + i), std::string(512, 'a' + i % 26));
  WriteFile(w().c + "/right/f11000", "old");
  ASSERT_TRUE(w().EnterPath(kRightPath, "C:\\right"));
  ASSERT_TRUE(w().EnterPath(kLeftPath, "C:\\left"));
  ASSERT_TRUE(w().ClickChild(kAll));
  ASSERT_TRUE(ui().Mouse(w().Hwnd(kCopy), 5, 5, "click1"));
  auto progress = ui().WaitForWindow(
      [](const WindowEntry& e) { return e.id == 300 && e.parent == 1 && e.visible; });
  ASSERT_TRUE(progress) << "the progress dialog";
  auto cancel = ui().FindDescendant(progress->hwnd, 2);
  ASSERT_TRUE(cancel);
  // The question opens over the progress dialog: it is dragged by its title bar to the right
  // of the Cancel button, as a person would move it out of the way.
  auto question = ui().WaitForWindow(
      [](const WindowEntry& e) { return e.id == 200 && e.parent == 1 && e.visible; });
  ASSERT_TRUE(question) << "the question about the existing target";
  auto title = ui().FindDescendant(question->hwnd, 0x8003);  // FID_TITLEBAR
  ASSERT_TRUE(title);
  const int32_t shift = cancel->dx + cancel->cx + 10 - question->dx;
  // The move waits until the press has started the tracking, which takes the pointer's place
  // when it begins.
  ASSERT_TRUE(ui().Mouse(title->hwnd, 10, title->cy / 2, "down1"));
  ASSERT_TRUE(ui().WaitIdle(60000));
  ASSERT_TRUE(ui().Mouse(title->hwnd, 10 + shift, title->cy / 2, "move"));
  ASSERT_TRUE(ui().Mouse(title->hwnd, 10 + shift, title->cy / 2, "up1"));
  ASSERT_TRUE(ui().WaitIdle(60000));
  question = w().TopLevel(200);
  ASSERT_TRUE(question);
  ASSERT_GT(question->dx, cancel->dx + cancel->cx) << "the question moved aside";
  ASSERT_TRUE(ui().ClickCentre(*cancel));
  ASSERT_TRUE(ui().WaitIdle(60000));
  cancel = ui().FindDescendant(progress->hwnd, 2);
  ASSERT_TRUE(cancel);
  EXPECT_FALSE(cancel->enabled) << "Cancel greys";
  question = w().TopLevel(200);
  ASSERT_TRUE(question) << "the question stays for its answer";
  ASSERT_TRUE(Press(*question, 1));  // Yes: the current file is copied, then the copy stops
  ASSERT_TRUE(ui().WaitIdle(60000));
  EXPECT_FALSE(w().TopLevel(300)) << "closed once the copy stopped";
  std::set<std::string> copied;
  for (auto it = fs::directory_iterator(w().c + "/right"); it != fs::directory_iterator(); ++it) {
    const std::string name = it->path().filename().string();
    copied.insert(name);
  }
  EXPECT_EQ(copied.size(), 1003u) << "a.txt, b.txt and f10000 to f11000, the current file";
  for (const std::string& name : copied) {
    if (name[0] != 'f') {
      EXPECT_EQ(ReadFile(w().c + "/right/" + name), ReadFile(w().c + "/left/" + name));
      continue;
    }
    const int i = std::stoi(name.substr(1)) - 10000;
    EXPECT_EQ(ReadFile(w().c + "/right/" + name), std::string(512, 'a' + i % 26)) << name;
  }
  const std::vector<std::string> names = w().Names(kLeftList);
  size_t selected = 0;
  for (int row : w().Selected(kLeftList)) {
    ++selected;
    EXPECT_EQ(copied.count(names[static_cast<size_t>(row)]), 0u) << names[row];
  }
  EXPECT_EQ(selected + copied.size(), 2002u);
}

// A copy and then a move of many files: the worker hands its row changes to the main thread
// without waiting, so at the end the panels must still show exactly what is on the disk, the
// done rows deselected, the skipped one selected at its own row, and the counters right.
TEST_F(CopyMoveUiTest, ManyFilesEndWithTheRightRowsAndCounters) {
  constexpr int kFiles = 400;
  for (int i = 0; i < kFiles; ++i)
    WriteFile(w().c + "/left/f" + std::to_string(10000 + i), std::string(100, 'a' + i % 26));
  ASSERT_TRUE(w().EnterPath(kLeftPath, "C:\\left"));
  ASSERT_TRUE(w().ClickChild(kAll));
  ASSERT_TRUE(w().ClickChild(kCopy));
  ASSERT_TRUE(ui().WaitIdle(60000));
  const std::vector<std::string> left = w().Names(kLeftList);
  ASSERT_EQ(left.size(), static_cast<size_t>(kFiles + 2));
  EXPECT_EQ(w().Names(kRightList), left) << "every copy has its row, in order";
  EXPECT_TRUE(w().Selected(kLeftList).empty()) << "every copied row deselected";
  const std::string total = std::to_string(kFiles + 2);
  EXPECT_NE(w().InfoLine().find("Files: 000/" + total), std::string::npos) << w().InfoLine();

  // The move: one target exists already and is skipped, the rest leave the left panel.
  for (const std::string& name : left) fs::remove(w().c + "/right/" + name);
  WriteFile(w().c + "/right/f10150", "old");
  ASSERT_TRUE(w().EnterPath(kRightPath, "C:\\right"));
  ASSERT_TRUE(w().EnterPath(kLeftPath, "C:\\left"));
  ASSERT_TRUE(w().ClickChild(kAll));
  ASSERT_TRUE(ui().Mouse(w().Hwnd(kMove), 5, 5, "click1"));
  auto question = ui().WaitForWindow(
      [](const WindowEntry& e) { return e.id == 200 && e.parent == 1 && e.visible; });
  ASSERT_TRUE(question) << "the overwrite question";
  ASSERT_TRUE(Press(*question, 107));  // Skip file
  ASSERT_TRUE(ui().WaitIdle(60000));
  EXPECT_EQ(w().Names(kLeftList), (std::vector<std::string>{"f10150"}));
  EXPECT_EQ(w().Selected(kLeftList), (std::vector<int>{0})) << "the skipped file stays selected";
  EXPECT_EQ(ReadFile(w().c + "/right/f10150"), "old");
  std::vector<std::string> onDisk;
  for (auto it = fs::directory_iterator(w().c + "/right"); it != fs::directory_iterator(); ++it)
    onDisk.push_back(it->path().filename().string());
  std::sort(onDisk.begin(), onDisk.end());
  EXPECT_EQ(w().Names(kRightList), onDisk);
  EXPECT_EQ(onDisk.size(), static_cast<size_t>(kFiles + 2));
  EXPECT_NE(w().InfoLine().find("Files: 001/001"), std::string::npos) << w().InfoLine();
}

}  // namespace
