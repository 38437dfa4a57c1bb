// The dispatcher and the navigation operations in the running program, driven through the
// automation channel with the default button bindings: All, None, w/c Select, MakeDir,
// Parent, Root, ReRead and Quit; a request without a selection, a target panel without a
// directory, the progress dialog and its Cancel, and an entry deleted behind the program's back.
#include <gtest/gtest.h>

#include <set>

#include "tests/ui/test_ui_main_harness.h"

namespace {

using namespace korvane::uitest;

// Function buttons of the default bindings (button 1).
constexpr uint32_t kCopy = 20, kParent = 22, kRoot = 23, kMakeDir = 24, kAll = 28, kReRead = 29,
                   kNone = 34, kQuit = 43;

// One program for the suite; each case starts from the known state of ProgramSuite with the
// scratch tree as FillTree makes it.
class OpsUiTest : public ProgramSuite<OpsUiTest> {
 public:
  static constexpr unsigned kTimeLimit = 90;
  static void FillTree(const std::string& c) {
    fs::create_directories(c + "/left/sub/deeper");
    fs::create_directories(c + "/left/gone");
    WriteFile(c + "/left/a.txt", "aaaa");
    WriteFile(c + "/left/b.txt", "bbbbbbbb");
    WriteFile(c + "/left/c.log", "cc");
    WriteFile(c + "/left/sub/inner.txt", "i");
    WriteFile(c + "/right/r.txt", "r");
  }
};

TEST_F(OpsUiTest, AllAndNone) {
  ASSERT_TRUE(w().ClickChild(kAll));
  EXPECT_EQ(SelectedNames(kLeftList),
            (std::set<std::string>{"a.txt", "b.txt", "c.log", "gone", "sub"}));
  EXPECT_NE(w().InfoLine().find("Files: 003/003"), std::string::npos) << w().InfoLine();
  ASSERT_TRUE(w().ClickChild(kNone));
  EXPECT_TRUE(w().Selected(kLeftList).empty());
  EXPECT_NE(w().InfoLine().find("Dirs: 000/"), std::string::npos) << w().InfoLine();
  EXPECT_NE(w().InfoLine().find("Files: 000/003"), std::string::npos) << w().InfoLine();
}

TEST_F(OpsUiTest, WildcardSelectAsksForThePattern) {
  ASSERT_TRUE(w().ClickChild(kAll, "click2"));  // button 2 of "All" is "w/c Select"
  auto prompt = w().TopLevel(600);
  ASSERT_TRUE(prompt) << "the entry dialog";
  auto label = ui().FindDescendant(prompt->hwnd, 101);
  ASSERT_TRUE(label);
  EXPECT_EQ(label->text, "Enter selection wildcards:");
  ASSERT_TRUE(w().Type("*.txt"));
  ASSERT_TRUE(w().Press("Enter"));
  EXPECT_FALSE(w().TopLevel(600));
  EXPECT_EQ(SelectedNames(kLeftList), (std::set<std::string>{"a.txt", "b.txt"}));
}

TEST_F(OpsUiTest, MakeDirCreatesAndRefuses) {
  ASSERT_TRUE(w().ClickChild(kMakeDir));
  auto dialog = w().TopLevel(900);
  ASSERT_TRUE(dialog) << "the directory-name dialog";
  ASSERT_TRUE(w().Type("made here"));
  ASSERT_TRUE(w().Press("Enter"));
  EXPECT_FALSE(w().TopLevel(900));
  EXPECT_TRUE(fs::is_directory(w().c + "/left/made here"));
  EXPECT_GE(w().RowOf(kLeftList, "made here"), 0);

  const auto disk = Snapshot(w().c);
  ASSERT_TRUE(w().ClickChild(kMakeDir));
  ASSERT_TRUE(w().TopLevel(900));
  ASSERT_TRUE(w().Type("up/there"));
  ASSERT_TRUE(w().Press("Enter"));
  EXPECT_EQ(w().InfoLine(), "Illegal characters in directory name!");

  ASSERT_TRUE(w().ClickChild(kMakeDir));
  ASSERT_TRUE(w().TopLevel(900));
  ASSERT_TRUE(w().Type("sub"));
  ASSERT_TRUE(w().Press("Enter"));
  EXPECT_EQ(w().InfoLine().rfind("Unable to create directory: sub, RC = ", 0), 0u)
      << w().InfoLine();

  ASSERT_TRUE(w().ClickChild(kMakeDir));
  ASSERT_TRUE(w().TopLevel(900));
  ASSERT_TRUE(w().Type("never"));
  ASSERT_TRUE(w().Press("Esc"));
  EXPECT_FALSE(w().TopLevel(900));
  EXPECT_EQ(Snapshot(w().c), disk) << "nothing made by the refused names or Cancel";
}

TEST_F(OpsUiTest, ParentRootAndReRead) {
  ASSERT_TRUE(w().EnterPath(kLeftPath, "C:\\left\\sub\\deeper"));
  ASSERT_TRUE(w().ClickChild(kParent));
  EXPECT_EQ(w().Text(kLeftPath), "C:\\left\\sub");
  EXPECT_GE(w().RowOf(kLeftList, "inner.txt"), 0);
  ASSERT_TRUE(w().ClickChild(kRoot));
  EXPECT_EQ(w().Text(kLeftPath), "c:\\");
  EXPECT_GE(w().RowOf(kLeftList, "left"), 0);
  ASSERT_TRUE(w().ClickChild(kParent));
  EXPECT_EQ(w().InfoLine(), "Can't do a parent in the root dir!");
  EXPECT_EQ(w().Text(kLeftPath), "c:\\");

  ASSERT_TRUE(w().EnterPath(kLeftPath, "C:\\left"));
  WriteFile(w().c + "/left/later.txt", "l");
  EXPECT_LT(w().RowOf(kLeftList, "later.txt"), 0);
  ASSERT_TRUE(w().ClickChild(kReRead));
  EXPECT_GE(w().RowOf(kLeftList, "later.txt"), 0);
}

TEST_F(OpsUiTest, RequestWithoutSelectionChangesNothing) {
  const auto disk = Snapshot(w().c);
  ASSERT_TRUE(w().ClickChild(kCopy));
  EXPECT_FALSE(w().TopLevel(300));
  EXPECT_FALSE(w().TopLevel(99));
  EXPECT_TRUE(ClientEnabled());
  EXPECT_EQ(w().InfoLine().rfind("Dirs: 000/", 0), 0u) << w().InfoLine();
  EXPECT_EQ(Snapshot(w().c), disk);
}

TEST_F(OpsUiTest, CopyNeedsATargetDirectory) {
  ASSERT_TRUE(w().EnterPath(kRightPath, "C:\\not-there"));
  ASSERT_TRUE(w().EnterPath(kLeftPath, "C:\\left"));
  Click("a.txt");
  Click("sub");
  const auto disk = Snapshot(w().c);
  ASSERT_TRUE(w().ClickChild(kCopy));
  EXPECT_EQ(w().InfoLine(), "Availible target dir required!");
  EXPECT_FALSE(w().TopLevel(300)) << "the progress dialog is closed again";
  EXPECT_TRUE(ClientEnabled());
  EXPECT_EQ(SelectedNames(kLeftList), (std::set<std::string>{"a.txt", "sub"}));
  EXPECT_EQ(Snapshot(w().c), disk);
}

// A Copy of three entries whose last file was deleted behind the program's back: the question
// holds the operation while the progress dialog shows; its Cancel is then disabled and the
// dialog closes when the operation ends.
TEST_F(OpsUiTest, ProgressDialogAndItsCancel) {
  WriteFile(w().c + "/left/z-victim.txt", "v");
  ASSERT_TRUE(w().ClickChild(kReRead));
  Click("a.txt");
  Click("b.txt");
  Click("z-victim.txt");
  fs::remove(w().c + "/left/z-victim.txt");
  ASSERT_TRUE(w().ClickChild(kCopy));
  auto box = w().TopLevel(99);
  ASSERT_TRUE(box) << "File not found! " << w().InfoLine() << " selected "
                   << w().Selected(kLeftList).size();
  auto progress = w().TopLevel(300);
  ASSERT_TRUE(progress) << "the progress dialog of three entries";
  EXPECT_EQ(ui().FindDescendant(progress->hwnd, 101)->text, "Copying:");
  EXPECT_FALSE(ClientEnabled()) << "busy";
  auto cancel = ui().FindDescendant(progress->hwnd, 2);
  ASSERT_TRUE(cancel);
  EXPECT_TRUE(cancel->enabled);
  ASSERT_TRUE(ui().ClickCentre(*cancel) && ui().WaitIdle());
  EXPECT_FALSE(ui().FindDescendant(progress->hwnd, 2)->enabled) << "Cancel waits for the entry";
  // Both sit over the main frame; the question comes back in front of the progress dialog
  // after the click on Cancel, so it can still be answered.
  auto yes = ui().FindDescendant(box->hwnd, 6);  // MBID_YES
  ASSERT_TRUE(yes);
  ASSERT_TRUE(ui().ClickCentre(*yes) && ui().WaitIdle());
  EXPECT_FALSE(w().TopLevel(99));
  EXPECT_FALSE(w().TopLevel(300));
  EXPECT_TRUE(ClientEnabled());
  EXPECT_EQ(ReadFile(w().c + "/right/a.txt"), "aaaa");
  EXPECT_EQ(ReadFile(w().c + "/right/b.txt"), "bbbbbbbb");
  fs::remove(w().c + "/right/a.txt");
  fs::remove(w().c + "/right/b.txt");
  ASSERT_TRUE(w().ClickChild(kReRead));
}

TEST_F(OpsUiTest, OpeningADirectoryAndOneDeletedBehindTheProgramsBack) {
  ASSERT_TRUE(w().MouseOnRow(kLeftList, w().RowOf(kLeftList, "sub"), "dbl1"));
  ASSERT_TRUE(ui().WaitIdle());
  EXPECT_EQ(w().Text(kLeftPath), "C:\\left\\sub");
  ASSERT_TRUE(w().EnterPath(kLeftPath, "C:\\left"));

  const int row = w().RowOf(kLeftList, "gone");
  ASSERT_GE(row, 0);
  fs::remove(w().c + "/left/gone");
  const auto disk = Snapshot(w().c);
  // Two clicks a moment apart, as a hand makes them: the second is the double-click, and only
  // its release asks for a refresh after the entry was opened.
  ASSERT_TRUE(w().MouseOnRow(kLeftList, row, "click1"));
  ASSERT_TRUE(w().MouseOnRow(kLeftList, row, "click1"));
  ASSERT_TRUE(ui().WaitIdle());
  EXPECT_EQ(w().InfoLine(), "The file does not exist on disk!");
  EXPECT_EQ(w().Text(kLeftPath), "C:\\left");
  EXPECT_EQ(Snapshot(w().c), disk);
}

// Quit from its function button ends the program without asking.
TEST(OpsUiQuit, QuitEndsTheProgram) {
  alarm(90);
  MainWindow w;
  ASSERT_TRUE(w.Start(StartSettings{})) << w.error << w.program.Log();
  // The program may end before the click's answer or the wait for idleness reaches us; then
  // the click reports a failure, and only the end of the program tells.
  const bool answered = w.ClickChild(kQuit);
  ASSERT_TRUE(w.program.WaitExit(std::chrono::milliseconds(10000)))
      << "still running" << (answered ? "" : "; the click: " + w.error);
  ASSERT_TRUE(w.program.ExitStatus().has_value());
  EXPECT_TRUE(WIFEXITED(*w.program.ExitStatus()));
  EXPECT_EQ(WEXITSTATUS(*w.program.ExitStatus()), 0);
  alarm(0);
}

}  // namespace
