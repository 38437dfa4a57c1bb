// Delete and the directory-tree operations in the running program, driven through the
// automation channel with the default button bindings; every check reads the disk back.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>

#include "tests/ui/test_ui_main_harness.h"

namespace {

using namespace korvane::uitest;

// Function buttons of the default bindings (button 1).
constexpr uint32_t kCopy = 20, kMove = 26, kNone = 34, kDelete = 38;
constexpr uint32_t kRetry = 1, kSkip = 107;

// Every entry below root: "f:" and the content for a file, "l:" and the text for a link, "d"
// for a directory; links are never followed.
std::map<std::string, std::string> Tree(const std::string& root) {
  std::map<std::string, std::string> out;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec);
       it != fs::recursive_directory_iterator(); it.increment(ec)) {
    const std::string path = fs::relative(it->path(), root).string();
    if (it->is_symlink())
      out[path] = "l:" + fs::read_symlink(it->path()).string();
    else if (it->is_directory())
      out[path] = "d";
    else
      out[path] = "f:" + ReadFile(it->path().string());
  }
  return out;
}

// One program for the suite, without the delete warning; each case starts from the known state
// of ProgramSuite with empty folders left, right and outside.
class TreeUiTest : public ProgramSuite<TreeUiTest> {
 public:
  static constexpr unsigned kTimeLimit = 150;
  static StartSettings Settings(const std::string&) {
    StartSettings settings;
    settings.extraIni = "WSF=0\nWSD=0\nWM=0\n";  // no delete warning
    return settings;
  }
  static std::vector<std::string> TreeFolders() { return {"left", "right", "outside"}; }

 protected:
  // Answers the error dialogs with button until none is left; the texts they showed.
  std::vector<std::string> AnswerAll(uint32_t button, int most) {
    std::vector<std::string> texts;
    for (int i = 0; i < most; ++i) {
      auto dialog = w().TopLevel(200);
      if (!dialog) break;
      texts.push_back(ItemText(*dialog, 102) + " | " + ItemText(*dialog, 105));
      auto item = ui().FindDescendant(dialog->hwnd, button);
      if (!item || !ui().ClickCentre(*item) || !ui().WaitIdle(30000)) break;
    }
    EXPECT_FALSE(w().TopLevel(200)) << "more than " << most << " questions";
    return texts;
  }
};

// A tree holding a read-only file, a link to a directory outside it, a link to "/" and names
// with a newline, a backslash and a colon: the read-only question, Retry deletes the file, the
// tree goes and nothing outside it is touched.
TEST_F(TreeUiTest, DeleteOfATreeWithAReadOnlyFileAndLinks) {
  const std::string t = w().c + "/left/t";
  WriteFile(w().c + "/outside/precious", "keep");
  WriteFile(w().c + "/left/x", "next to the tree");
  WriteFile(t + "/ro.txt", "r");
  chmod((t + "/ro.txt").c_str(), 0444);
  WriteFile(t + "/sub/new\nline", "n");
  WriteFile(t + "/sub/back\\slash", "b");
  WriteFile(t + "/c:x", "c");
  fs::create_symlink(w().c + "/outside", t + "/sub/out");
  fs::create_symlink("/", t + "/sub/root");
  ASSERT_TRUE(w().EnterPath(kLeftPath, "C:\\left"));
  Click("t");
  ASSERT_TRUE(w().ClickChild(kDelete));
  const std::vector<std::string> asked = AnswerAll(kRetry, 3);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0],
            "ro.txt | Access denied! The file may have the read-only attribute set.\nPress Retry "
            "to ignore the read-only attribute.");
  EXPECT_FALSE(fs::exists(fs::symlink_status(t)));
  EXPECT_EQ(ReadFile(w().c + "/outside/precious"), "keep");
  EXPECT_EQ(ReadFile(w().c + "/left/x"), "next to the tree");
  EXPECT_TRUE(fs::exists("/etc") && fs::exists("/bin"));
  EXPECT_LT(w().RowOf(kLeftList, "t"), 0);
}

// Copy and Move (within the drive) of a tree more than 600 characters deep: whole at the
// target, byte for byte, and the moved source gone.
TEST_F(TreeUiTest, CopyAndMoveOfADeepTree) {
  std::string relative = "deep";
  while (relative.size() < 620) {
    relative += "/level-" + std::to_string(relative.size());
    WriteFile(w().c + "/left/" + relative + "/file", relative);
  }
  ASSERT_TRUE(w().EnterPath(kLeftPath, "C:\\left"));
  const auto tree = Tree(w().c + "/left/deep");
  Click("deep");
  ASSERT_TRUE(w().ClickChild(kCopy));
  ASSERT_TRUE(ui().WaitIdle(60000));
  EXPECT_FALSE(w().TopLevel(200));
  EXPECT_EQ(Tree(w().c + "/right/deep"), tree);
  fs::remove_all(w().c + "/right/deep");
  ASSERT_TRUE(w().EnterPath(kRightPath, "C:\\right"));
  ASSERT_TRUE(w().EnterPath(kLeftPath, "C:\\left"));
  Click("deep");
  ASSERT_TRUE(w().ClickChild(kMove));
  ASSERT_TRUE(ui().WaitIdle(60000));
  EXPECT_EQ(Tree(w().c + "/right/deep"), tree);
  EXPECT_FALSE(fs::exists(w().c + "/left/deep"));
}

// A cross-drive Move of a tree onto a small file system that fills up, with Skip on every
// "Disk full!": only whole files on the target, every file that did not arrive still in the
// source with the directories that hold it, and the tree stays selected.
TEST_F(TreeUiTest, CrossDriveMoveOntoAFullDisk) {
  const std::string small = w().d + "/small";
  fs::create_directories(small);
  if (getuid() != 0 || mount("korvane-test", small.c_str(), "tmpfs", 0, "size=96k") != 0)
    GTEST_SKIP() << "no small file system can be mounted here";
  struct Unmount {
    std::string path;
    ~Unmount() { umount2(path.c_str(), MNT_DETACH); }
  } unmount{small};
  const std::string t = w().c + "/left/t";
  for (int i = 0; i < 6; ++i) {
    WriteFile(t + "/a/" + std::to_string(i), std::string(20000 + i, 'a' + i));
    WriteFile(t + "/b/" + std::to_string(i), std::string(20000 + i, 'k' + i));
  }
  WriteFile(t + "/small", "s");
  const auto source = Tree(t);
  ASSERT_TRUE(w().EnterPath(kRightPath, "D:\\small"));
  ASSERT_TRUE(w().EnterPath(kLeftPath, "C:\\left"));
  Click("t");
  ASSERT_TRUE(w().ClickChild(kMove));
  const std::vector<std::string> asked = AnswerAll(kSkip, 30);
  ASSERT_FALSE(asked.empty()) << "the disk filled up";
  for (const std::string& text : asked)
    EXPECT_NE(text.find("| Disk full!"), std::string::npos) << text;
  const auto arrived = Tree(small + "/t");
  for (const auto& [path, content] : arrived)
    EXPECT_EQ(source.at(path), content) << path << ": only whole files on the target";
  const auto left = Tree(t);
  for (const auto& [path, content] : source) {
    if (content == "d") continue;
    const bool copied = arrived.count(path) != 0;
    EXPECT_EQ(left.count(path) != 0, !copied) << path;
    if (!copied) {
      EXPECT_EQ(left.at(path), content) << path;
    }
  }
  const int row = w().RowOf(kLeftList, "t");
  ASSERT_GE(row, 0) << "the source tree is still listed";
  const std::vector<int> selected = w().Selected(kLeftList);
  EXPECT_EQ(selected, std::vector<int>{row}) << "and stays selected";
}

}  // namespace
