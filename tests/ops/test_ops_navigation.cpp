// The operations without an entry loop (selection requests, MakeDir, ReRead, Root, Parent,
// Quit) and opening an entry by a double-click or the parent command.
#include <sys/stat.h>

#include "ops_test_support.h"

namespace {

using opstest::Answer;
using opstest::OpsTest;

// stat follows links, so a link to a directory counts as one. A missing name and a plain file both
// give false.
bool IsDirectory(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

class NavigationTest : public OpsTest {
 protected:
  void SetUp() override {
    OpsTest::SetUp();
    mkdir(Host("data").c_str(), 0755);
    mkdir(Host("data/sub").c_str(), 0755);
    paneltest::MakeFile(Host("data/one.txt"), 5);
    paneltest::MakeFile(Host("data/sub/two.txt"), 7);
    Read(0, "data");
    Read(1);
  }

  // Gives the row of an entry by its plain name, or -1 when the panel does not list it.
  // Directories are stored with kDirMarker in front; it is taken off a copy, so "sub" finds its
  // row and the stored entry keeps the marker.
  LONG RowOf(int side, const std::string& name) {
    for (LONG i = 0; i < panels[side].entries.Count(); ++i) {
      std::string stored = panels[side].entries[i].name;
      if (!stored.empty() && stored[0] == kDirMarker) stored.erase(0, 1);
      if (stored == name) return i;
    }
    return -1;
  }

  static Answer NameDialog(const std::string& name) {
    // An empty name stands for Cancel. An empty text confirmed with OK can therefore not be
    // scripted through this helper.
    return Answer{900, [name](HWND dialog) {
                    if (name.empty())
                      Press(dialog, DID_CANCEL);
                    else
                      TypeAndPress(dialog, 904, name, DID_OK);
                  }};
  }
};

// All, w/c Select and w/c Deselect are the main thread's work: the worker only asks.
TEST_F(NavigationTest, SelectionRequestsGoToTheMainWindow) {
  struct Case {
    LONG code;
    ULONG message;
    MPARAM mp2;
  };
  // Both sides are run because the side has to reach the message twice over, as the list window in
  // the first parameter and as a number in the second.
  for (int side = 0; side < 2; ++side) {
    // The select-all message has the bare side as its second parameter. The wildcard message packs
    // two values: 1 for select or 0 for deselect in the low word, the side in the high word. For
    // the right panel that makes 65537 for select and 65536 for deselect.
    const Case cases[] = {
        {kFnAll, WM_SELECTALL, MPFROMLONG(side)},
        {kFnWcSelect, WM_SELECTWILDCARD, MPFROM2SHORT(1, side)},
        {kFnWcDeselect, WM_SELECTWILDCARD, MPFROM2SHORT(0, side)},
        {kFnQuit, WM_QUIT, MPVOID},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.code);
      // Cleared for each case, since the check below expects exactly one message in the log.
      opstest::Log() = opstest::ClientLog{};
      EXPECT_EQ(Run(c.code, side), 0);
      ASSERT_EQ(opstest::Log().messages, (std::vector<ULONG>{c.message}));
      if (c.message != WM_QUIT) {
        EXPECT_EQ(opstest::Log().parameters[0].first, MPFROMHWND(lists_[side]));
        EXPECT_EQ(opstest::Log().parameters[0].second, c.mp2);
      }
      EXPECT_EQ(updateInfoLine, 1);
    }
  }
}

TEST_F(NavigationTest, NoneDeselectsEverything) {
  Select(0, RowOf(0, "one.txt"));
  Select(0, RowOf(0, "sub"));
  CountSelection(lists_[0], 0);
  // Makes sure there is a count to clear; without it the zeros further down would prove nothing.
  ASSERT_EQ(panels[0].stats.selectedFiles, 1);
  EXPECT_EQ(Run(kFnNone), 0);
  EXPECT_TRUE(standin::SelectedRows(lists_[0]).empty());
  EXPECT_EQ(panels[0].stats.selectedFiles, 0);
  EXPECT_EQ(panels[0].stats.selectedDirs, 0);
  EXPECT_EQ(panels[0].stats.selectedBytes, 0);
  EXPECT_EQ(InfoText(), korvane::panels::FormatInfoLine(panels[0].stats));
}

TEST_F(NavigationTest, MakeDirAddsTheDirectory) {
  EXPECT_EQ(Run(kFnMakeDir, 0, {NameDialog("new one")}), 0);
  EXPECT_TRUE(IsDirectory(Host("data/new one")));
  EXPECT_GE(RowOf(0, "new one"), 0);
  // RowOf strips the marker, so the stored name is looked at directly to see that the new row is
  // listed as a directory.
  EXPECT_EQ(panels[0].entries[RowOf(0, "new one")].name[0], kDirMarker);
  EXPECT_EQ(InfoText(), korvane::panels::FormatInfoLine(panels[0].stats));
}

TEST_F(NavigationTest, MakeDirRefusals) {
  struct Case {
    std::string name;
    std::string info;  // a prefix of the information line afterwards, empty: unchanged
  };
  // The first two are refused for their characters before anything is created. "sub" passes that
  // check and fails on disk, because SetUp made it already; its text is compared only up to "RC =
  // " so the error number stays open. The empty name cancels the dialog and leaves the line as it
  // was.
  const Case cases[] = {
      {"new/dir", "Illegal characters in directory name!"},
      {"..\\up", "Illegal characters in directory name!"},
      {"sub", "Unable to create directory: sub, RC = "},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetInfoLine("before");
    const LONG rows = panels[0].entries.Count();
    EXPECT_EQ(Run(kFnMakeDir, 0, {NameDialog(c.name)}), 0);
    // The name dialog is the last one opened, so a refusal shows up in the information line and
    // not in a further dialog.
    EXPECT_EQ(seen_.back(), 900u);
    const std::string expected = c.info.empty() ? "before" : c.info;
    EXPECT_EQ(InfoText().substr(0, expected.size()), expected);
    EXPECT_EQ(panels[0].entries.Count(), rows);
  }
  EXPECT_FALSE(IsDirectory(Host("new")));
  EXPECT_FALSE(IsDirectory(Host("data/new")));
  EXPECT_FALSE(IsDirectory(Host("up")));
}

TEST_F(NavigationTest, PanelWithoutDirectoryIgnoresMakeDirRootAndReRead) {
  ASSERT_NE(ChangeDir("T:\\", lists_[1]), 0);
  for (LONG code : {LONG(kFnMakeDir), LONG(kFnRoot), LONG(kFnReRead), LONG(kFnParent)}) {
    SCOPED_TRACE(code);
    // No answers are scripted, so these requests have to end without a dialog, and Parent and Root
    // must not load the panel on their own.
    EXPECT_EQ(Run(code, 1), 0);
    EXPECT_TRUE(seen_.empty());
    EXPECT_EQ(panels[1].loaded, 0);
  }
}

TEST_F(NavigationTest, ReReadShowsWhatChangedOnDisk) {
  paneltest::MakeFile(Host("data/later.txt"), 1);
  // The panel is a snapshot: a file made after the read is not listed until ReRead runs.
  EXPECT_LT(RowOf(0, "later.txt"), 0);
  EXPECT_EQ(Run(kFnReRead), 0);
  EXPECT_GE(RowOf(0, "later.txt"), 0);
  EXPECT_EQ(InfoText(), korvane::panels::FormatInfoLine(panels[0].stats));
}

TEST_F(NavigationTest, RootAndParent) {
  Read(0, "data\\sub");
  EXPECT_EQ(Run(kFnParent), 0);
  EXPECT_STREQ(panels[0].path, "S:\\data");
  EXPECT_GE(RowOf(0, "one.txt"), 0);
  EXPECT_EQ(Run(kFnParent), 0);
  EXPECT_STREQ(panels[0].path, "S:\\");
  // The third Parent starts in the root. It still returns 0 and keeps the path; the refusal is
  // visible only in the information line.
  EXPECT_EQ(Run(kFnParent), 0);
  EXPECT_STREQ(panels[0].path, "S:\\");
  EXPECT_EQ(InfoText(), "Can't do a parent in the root dir!");

  Read(0, "data\\sub");
  EXPECT_EQ(Run(kFnRoot), 0);
  // Root leaves the drive letter in lower case while Parent gave "S:\". The comparison is exact,
  // so the spelling is part of what this test pins down.
  EXPECT_STREQ(panels[0].path, "s:\\");
  EXPECT_GE(RowOf(0, "data"), 0);
}

TEST_F(NavigationTest, OpeningADirectoryEntersIt) {
  // An open request is handed over in two variables, the id of the list and the row, which must be
  // set before the worker runs OpenRequestedEntry. 203 is the left list and 204 the right one.
  openListId = 203;
  openIndex = RowOf(0, "sub");
  OnWorker([] { OpenRequestedEntry(); });
  EXPECT_STREQ(panels[0].path, "S:\\data\\sub");
  EXPECT_GE(RowOf(0, "two.txt"), 0);
  // skipEntry is 0 after a directory was entered and 1 when the entry could not be opened, as the
  // next two tests show.
  EXPECT_EQ(skipEntry, 0);
  // ".." goes back up.
  EXPECT_EQ(OpenEntry(203, ".."), 0);
  EXPECT_STREQ(panels[0].path, "S:\\data");
}

// Without user functions and archivers in the settings a text file has no use: the line says
// so and the panel stays where it is.
TEST_F(NavigationTest, OpeningAFileOfNoKnownKindSaysSo) {
  openListId = 203;
  openIndex = RowOf(0, "one.txt");
  SetInfoLine("before");
  OnWorker([] { OpenRequestedEntry(); });
  EXPECT_STREQ(panels[0].path, "S:\\data");
  EXPECT_EQ(InfoText(), "Unknown filetype/extension..");
  EXPECT_EQ(skipEntry, 1);
}

TEST_F(NavigationTest, OpeningAnEntryDeletedBehindTheProgramsBack) {
  mkdir(Host("data/gone").c_str(), 0755);
  // "x*" is gone although "xyz" would match it as a pattern.
  paneltest::MakeFile(Host("data/x*"), 1);
  paneltest::MakeFile(Host("data/xyz"), 1);
  for (const char* name : {"gone", "one.txt", "x*"}) {
    SCOPED_TRACE(name);
    // The panel is read anew each round, so that the row left by the entry deleted before is gone
    // and RowOf gives a current row.
    Read(0, "data");
    openListId = 203;
    openIndex = RowOf(0, name);
    // A row of -1 would be ignored without a message, so a name that is not listed has to stop the
    // test here.
    ASSERT_GE(openIndex, 0);
    const std::string host = Host(std::string("data/") + name);
    // IsDirectory has to look while the entry still exists, since rmdir takes only directories and
    // unlink only the others.
    ASSERT_EQ(IsDirectory(host) ? rmdir(host.c_str()) : unlink(host.c_str()), 0);
    OnWorker([] { OpenRequestedEntry(); });
    EXPECT_EQ(InfoText(), "The file does not exist on disk!");
    EXPECT_EQ(skipEntry, 1);
    EXPECT_STREQ(panels[0].path, "S:\\data");
  }
}

TEST_F(NavigationTest, OpenRequestsOutsideThePanelDoNothing) {
  // One row below the first and one far past the last. Neither may touch the line or the path.
  for (LONG index : {-1L, 100000L}) {
    openListId = 204;
    openIndex = index;
    SetInfoLine("before");
    OnWorker([] { OpenRequestedEntry(); });
    EXPECT_EQ(InfoText(), "before");
    EXPECT_STREQ(panels[1].path, "S:\\");
  }
}

}  // namespace
