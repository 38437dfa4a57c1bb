// The dispatcher's loop: which entries it hands on, which stay selected, the questions it
// asks, the progress dialog and busy state of the long operations, and keeping the current
// entry in view. Copy stands for the long operations: it copies files without a question.
#include <sys/stat.h>

#include "ops_test_support.h"

namespace {

using opstest::Answer;
using opstest::OpsTest;

// lstat does not follow links, so a dangling symbolic link still counts as present. Any failure of
// the call, not just a missing name, gives false.
bool Exists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

class DispatchTest : public OpsTest {
 protected:
  // The tree is built through host paths first and the panels are read last, because a panel lists
  // what was on disk when it was read. A test that adds files must call Read again before it can
  // select them. dst starts without files, so a name found there later was put there by the
  // request under test.
  void SetUp() override {
    OpsTest::SetUp();
    mkdir(Host("src").c_str(), 0755);
    mkdir(Host("dst").c_str(), 0755);
    mkdir(Host("src/adir").c_str(), 0755);
    for (const char* name : {"b.txt", "c.txt", "d.txt", "my notes.txt"})
      paneltest::MakeFile(Host(std::string("src/") + name), 10);
    Read(0, "src");
    Read(1, "dst");
  }

  // Answers the "File not found!" question with the given button.
  static Answer MissingAnswer(ULONG button, std::function<void(HWND)> before = nullptr) {
    // The callback runs while the question is still open and before the button is pressed. That
    // makes it a pause in the middle of a running loop, where a test can look at busy, the client
    // window or the progress dialog. Both values are captured by copy because the Answer outlives
    // this call; an empty function is skipped.
    return Answer{99, [button, before](HWND box) {
                    if (before) before(box);
                    Press(box, button);
                  }};
  }
};

TEST_F(DispatchTest, RequestWithoutSelectionOnlyRefreshes) {
  // Zeroed so that header updates from the reads in SetUp cannot satisfy the two checks after the
  // loop.
  State(0).headerSets = State(1).headerSets = 0;
  for (LONG code : {LONG(kFnCopy), LONG(kFnDelete), LONG(kFnMove), LONG(kFnAttribute),
                    LONG(kFnArchive), kFnUserBase}) {
    SCOPED_TRACE(code);
    EXPECT_EQ(Run(code), 0);
    EXPECT_TRUE(seen_.empty()) << "no dialog without a selection";
    EXPECT_EQ(busy, 0);
    EXPECT_EQ(cancelAll, 1);
    EXPECT_EQ(updateInfoLine, 1);
    EXPECT_EQ(opstest::Log().progressOpened, 0);
  }
  // The counters are not reset between the rounds, so these two checks hold for the six requests
  // together and not for each code on its own.
  EXPECT_GT(State(0).headerSets, 0) << "free space of both panels refreshed";
  EXPECT_GT(State(1).headerSets, 0);
  EXPECT_EQ(InfoText(), korvane::panels::FormatInfoLine(panels[0].stats));
  EXPECT_TRUE(Exists(Host("src/b.txt")));
}

// Finished entries are deselected unless the operation takes them out of the panel or gives
// them a new row; nothing is touched on disk by the steps that are not there yet. The copy,
// move, rename and attribute steps have tests of their own.
struct LoopCase {
  LONG code;
  // True expects an empty selection after the run, false expects all three names to be selected
  // still.
  bool deselected;
};

// The parameter comes from the list below the test, so a further code needs one more LoopCase
// there and no new test body.
class LoopTest : public DispatchTest, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(LoopTest, DeselectsWhatItFinished) {
  // Three kinds of entry go through one run: a directory, a plain file name and a name with a
  // blank in it.
  SelectNames(0, {"adir", "b.txt", "my notes.txt"});
  EXPECT_EQ(Run(GetParam().code), 0);
  EXPECT_TRUE(seen_.empty()) << "every entry was found, no question";
  if (GetParam().deselected)
    EXPECT_TRUE(SelectedNames(0).empty());
  else
    EXPECT_EQ(SelectedNames(0), (std::vector<std::string>{"adir", "b.txt", "my notes.txt"}));
  EXPECT_EQ(busy, 0);
  EXPECT_EQ(overwriteAll, 0);
  EXPECT_EQ(progressDialog, NULLHANDLE) << "the progress dialog is closed at the end";
  EXPECT_TRUE(WinIsWindowEnabled(client_));
  for (const char* name : {"src/adir", "src/b.txt", "src/my notes.txt"})
    EXPECT_TRUE(Exists(Host(name)));
  // The target panel is loaded and b.txt was selected, so a code that ended up in the copy step
  // would show here.
  EXPECT_FALSE(Exists(Host("dst/b.txt")));
}

INSTANTIATE_TEST_SUITE_P(Codes, LoopTest,
                         ::testing::Values(LoopCase{kFnArcList, true}, LoopCase{kFnUnarchive, true},
                                           LoopCase{kFnUserBase, true}),
                         [](const ::testing::TestParamInfo<LoopCase>& info) {
                           // GoogleTest builds the test name from this suffix. It takes letters,
                           // digits and underscores only and each suffix must differ, so a code
                           // may appear once in the list and must not be negative.
                           return "Code" + std::to_string(info.param.code);
                         });

TEST_F(DispatchTest, TargetWithoutDirectoryStopsBeforeAnyEntry) {
  // The failed change of directory is the precondition: it leaves the right panel with loaded at
  // 0, which is what the three requests must notice.
  ASSERT_NE(ChangeDir("T:\\", lists_[1]), 0);
  ASSERT_EQ(panels[1].loaded, 0);
  for (LONG code : {LONG(kFnCopy), LONG(kFnMove), LONG(kFnUnarchive)}) {
    SCOPED_TRACE(code);
    SelectNames(0, {"adir", "b.txt"});
    // A missing target is reported with 1. A request without a selection returns 0, so the two
    // refusals can be told apart by the result.
    EXPECT_EQ(Run(code), 1);
    EXPECT_EQ(InfoText(), "Availible target dir required!");
    EXPECT_EQ(SelectedNames(0), (std::vector<std::string>{"adir", "b.txt"}));
    EXPECT_EQ(busy, 0);
    EXPECT_TRUE(WinIsWindowEnabled(client_));
    EXPECT_EQ(progressDialog, NULLHANDLE);
    EXPECT_EQ(updateInfoLine, 1);
  }
  // Operations that need no target go on.
  EXPECT_EQ(Run(kFnAttribute, 0, {Answer{700, [](HWND dialog) { Press(dialog, DID_OK); }}}), 0);
  // The selection left by the last round of the loop was used. adir was passed over without a
  // dialog and b.txt took the single answer, so both count as finished.
  EXPECT_TRUE(SelectedNames(0).empty());
}

TEST_F(DispatchTest, MissingEntryAsksAndYesGoesOn) {
  SelectNames(0, {"b.txt", "c.txt", "d.txt"});
  // The file goes after it was selected, so the panel still has a row for it and the loop finds
  // out only when it looks the name up on disk.
  ASSERT_EQ(unlink(Host("src/c.txt").c_str()), 0);
  std::string text;
  EXPECT_EQ(Run(kFnCopy, 0,
                {MissingAnswer(MBID_YES,
                               [&](HWND box) {
                                 CHAR buffer[200] = "";
                                 WinQueryDlgItemText(box, 100, sizeof buffer, buffer);
                                 text = buffer;
                               })}),
            0);
  // One question for three entries: c.txt lies in the middle, and Yes lets d.txt be handled
  // without asking again.
  EXPECT_EQ(seen_, (std::vector<ULONG>{99}));
  EXPECT_EQ(text, "File not found!\nContinue with next file?");
  EXPECT_TRUE(SelectedNames(0).empty()) << "the missing entry is deselected too";
}

TEST_F(DispatchTest, MissingEntryNoStopsAfterIt) {
  SelectNames(0, {"b.txt", "c.txt", "d.txt"});
  ASSERT_EQ(unlink(Host("src/b.txt").c_str()), 0);
  EXPECT_EQ(Run(kFnCopy, 0, {MissingAnswer(MBID_NO)}), 0);
  // b.txt is deselected although the answer was No. The answer decides only whether the entries
  // behind it are still handled.
  EXPECT_EQ(SelectedNames(0), (std::vector<std::string>{"c.txt", "d.txt"}));
}

TEST_F(DispatchTest, MissingEntryOfDeleteStaysSelected) {
  // With this setting at 0, deleting two entries needs no answer ahead of the one for the missing
  // file.
  settings.warnMultiple = 0;
  SelectNames(0, {"b.txt", "c.txt"});
  ASSERT_EQ(unlink(Host("src/b.txt").c_str()), 0);
  EXPECT_EQ(Run(kFnDelete, 0, {MissingAnswer(MBID_YES)}), 0);
  // Delete differs from Copy here: Copy deselects a missing entry, Delete leaves it selected.
  EXPECT_EQ(SelectedNames(0), (std::vector<std::string>{"b.txt"}));
  EXPECT_FALSE(Exists(Host("src/c.txt"))) << "the next selected entry is the one deleted";
  // d.txt was not selected. It would be lost if passing over b.txt shifted the deletion onto a
  // neighbour.
  EXPECT_TRUE(Exists(Host("src/d.txt")));
}

// Names are looked up exactly: a hidden directory is a directory, a name with a wildcard in
// it is not taken for another entry it would match, and blanks inside a name belong to it.
TEST_F(DispatchTest, NamesAreFoundExactly) {
  mkdir(Host("src/.config").c_str(), 0755);
  paneltest::MakeFile(Host("src/a*"), 1);
  paneltest::MakeFile(Host("src/abc"), 1);
  paneltest::MakeFile(Host("src/trail "), 1);
  // SetUp read the panel before these four entries existed, so without this they could not be
  // selected.
  Read(0, "src");
  SelectNames(0, {"my notes.txt", "trail "});
  EXPECT_EQ(Run(kFnCopy), 0);
  EXPECT_TRUE(seen_.empty());
  EXPECT_TRUE(SelectedNames(0).empty());
  EXPECT_TRUE(Exists(Host("dst/my notes.txt")));
  EXPECT_TRUE(Exists(Host("dst/trail ")));
  // Attribute passes directories over without its dialog.
  SelectNames(0, {".config"});
  EXPECT_EQ(Run(kFnAttribute), 0);
  EXPECT_TRUE(seen_.empty()) << "a hidden directory is a directory";
  EXPECT_TRUE(SelectedNames(0).empty());

  SelectNames(0, {"a*"});
  // Only the exact name goes; abc stays. A lookup that treated "a*" as a pattern would find abc
  // and ask no question.
  ASSERT_EQ(unlink(Host("src/a*").c_str()), 0);
  EXPECT_EQ(Run(kFnCopy, 0, {MissingAnswer(MBID_YES)}), 0);
  EXPECT_EQ(seen_, (std::vector<ULONG>{99})) << "\"a*\" is gone although \"abc\" matches it";
}

TEST_F(DispatchTest, LongOperationIsBusyWithProgressDialog) {
  SelectNames(0, {"b.txt", "c.txt", "d.txt"});
  // The missing file is there to bring up a question while the operation runs, which gives the
  // callback a moment to look at its state.
  ASSERT_EQ(unlink(Host("src/b.txt").c_str()), 0);
  // Both start with the opposite of what is expected, so the checks below fail if the callback
  // never ran.
  LONG busyThen = -1;
  BOOL enabledThen = TRUE;
  std::string title, counter;
  EXPECT_EQ(Run(kFnCopy, 0,
                {MissingAnswer(MBID_YES,
                               [&](HWND) {
                                 busyThen = busy;
                                 enabledThen = WinIsWindowEnabled(client_);
                                 CHAR text[64] = "";
                                 // progressDialog is valid only while the operation runs, so the
                                 // text has to be fetched inside the callback.
                                 WinQueryDlgItemText(progressDialog, 101, sizeof text, text);
                                 title = text;
                               })}),
            0);
  EXPECT_EQ(opstest::Log().progressOpened, 1);
  EXPECT_EQ(busyThen, 1);
  EXPECT_FALSE(enabledThen);
  EXPECT_EQ(title, "Copying:");
  EXPECT_EQ(busy, 0);
  EXPECT_TRUE(WinIsWindowEnabled(client_));
  EXPECT_EQ(progressDialog, NULLHANDLE);
}

TEST_F(DispatchTest, OneFileOpensNoProgressDialogAndShortOnesAreNotBusy) {
  SelectNames(0, {"b.txt"});
  EXPECT_EQ(Run(kFnCopy), 0);
  EXPECT_EQ(opstest::Log().progressOpened, 0);
  // Two entries are selected this time. The missing progress dialog therefore comes from the
  // operation and not from the number of entries.
  SelectNames(0, {"adir", "b.txt"});
  ASSERT_EQ(unlink(Host("src/b.txt").c_str()), 0);
  LONG busyThen = -1;
  EXPECT_EQ(Run(kFnAttribute, 0, {MissingAnswer(MBID_YES, [&](HWND) { busyThen = busy; })}), 0);
  EXPECT_EQ(busyThen, 0);
  EXPECT_EQ(opstest::Log().progressOpened, 0);
}

TEST_F(DispatchTest, ProgressCancelStopsAfterTheCurrentEntry) {
  SelectNames(0, {"b.txt", "c.txt", "d.txt"});
  ASSERT_EQ(unlink(Host("src/b.txt").c_str()), 0);
  BOOL cancelEnabled = TRUE;
  EXPECT_EQ(Run(kFnCopy, 0,
                {MissingAnswer(MBID_YES,
                               [&](HWND) {
                                 // WinSendMsg returns only after the dialog has handled the
                                 // message, so the cancel is already noted when the question is
                                 // answered with Yes. The button can be queried right after it for
                                 // the same reason.
                                 WinSendMsg(progressDialog, WM_COMMAND, MPFROMSHORT(DID_CANCEL),
                                            MPFROM2SHORT(CMDSRC_PUSHBUTTON, 0));
                                 cancelEnabled =
                                     WinIsWindowEnabled(WinWindowFromID(progressDialog, 2));
                               })}),
            0);
  EXPECT_FALSE(cancelEnabled) << "Cancel is disabled until the operation stops";
  // b.txt was the current entry and is still finished and deselected. The Yes to the question does
  // not override the cancel, so c.txt and d.txt are left alone.
  EXPECT_EQ(SelectedNames(0), (std::vector<std::string>{"c.txt", "d.txt"}));
  EXPECT_EQ(progressDialog, NULLHANDLE);
  EXPECT_EQ(busy, 0);
}

TEST_F(DispatchTest, ArchiveNameDialog) {
  std::vector<std::string> notes;
  EXPECT_EQ(Run(kFnArchive, 0, {}), 0);  // no selection: no dialog
  SelectNames(0, {"b.txt", "c.txt"});
  EXPECT_EQ(Run(kFnArchive, 0, {Answer{500, [](HWND dialog) { Press(dialog, DID_CANCEL); }}}), 0);
  EXPECT_EQ(SelectedNames(0), (std::vector<std::string>{"b.txt", "c.txt"}))
      << "Cancel touches nothing";

  EXPECT_EQ(Run(kFnArchive, 0,
                {Answer{500,
                        [](HWND dialog) {
                          // The slash is refused with a notification and the dialog stays open,
                          // which is why the second name can go to the same window handle within
                          // one answer.
                          TypeAndPress(dialog, 101, "bad/name", 104);
                          TypeAndPress(dialog, 101, "good", 104);
                        }}}),
            0);
  // The settings of this fixture name no packing program: the request stops before any entry.
  EXPECT_EQ(paneltest::Notifications(),
            (std::vector<std::string>{"Illegal charchter(s) in filename!", "Error executing !"}));
  // The accepted second name is left here, not the refused one. It remains set although the
  // request got no further than the packing program.
  EXPECT_EQ(std::string(dialogText), "good");
  EXPECT_EQ(dialogMode, 1) << "Arj";
  EXPECT_EQ(SelectedNames(0), (std::vector<std::string>{"b.txt", "c.txt"}));
}

// The current entry is kept in view: by a page when it leaves the rows shown, and as the top
// row when it lies beyond the next page too.
TEST_F(DispatchTest, KeepsTheCurrentEntryInView) {
  // Starting at 10 gives every name two digits, f10 to f39, so their order as text is also their
  // order by number.
  for (int i = 0; i < 30; ++i) paneltest::MakeFile(Host("src/f" + std::to_string(10 + i)), 1);
  Read(0, "src");
  std::vector<LONG> tops;
  // Rows 6 and 7 are close to the start, while 25 is far beyond them. That leap makes the last
  // entry the top row instead of moving the list by a page.
  for (LONG row : {2, 6, 7, 25}) Select(0, row);
  // Select marks single rows, so the counts of the panel are brought up to date before the request
  // is run.
  CountSelection(lists_[0], 0);
  EXPECT_EQ(Run(kFnCopy), 0);
  EXPECT_EQ(opstest::TopRows()[lists_[0]], 25);
  // A current entry above the top row becomes the top row.
  opstest::TopRows()[lists_[0]] = 20;
  Select(0, 3);
  CountSelection(lists_[0], 0);
  EXPECT_EQ(Run(kFnCopy), 0);
  EXPECT_EQ(opstest::TopRows()[lists_[0]], 3);
}

TEST_F(DispatchTest, SourceIsTheRightPanelWhenItsListIsActive) {
  // x.txt exists only in dst, so finding it in src afterwards proves the direction of the copy.
  paneltest::MakeFile(Host("dst/x.txt"), 1);
  Read(1, "dst");
  SelectNames(1, {"x.txt"});
  SelectNames(0, {"b.txt"});
  // The second argument makes the right panel the source, and the left one becomes the target.
  // Both panels have a selection, so a mix-up would either copy b.txt or deselect it.
  EXPECT_EQ(Run(kFnCopy, 1), 0);
  EXPECT_TRUE(Exists(Host("src/x.txt")));
  EXPECT_TRUE(SelectedNames(1).empty());
  EXPECT_EQ(SelectedNames(0), (std::vector<std::string>{"b.txt"}));
}

TEST(NameFromDisplayLine, TakesTheNameColumn) {
  struct Case {
    const char* line;
    LONG width;
    const char* name;
  };
  // The name is what stands in the first width places, without the padding behind it. "my
  // notes.txt" fills all 12, so its inner blank must survive and no padding is left to cut. The
  // name with umlauts has 7 characters in 10 bytes and fits into 12 by either count. "short" and
  // the empty line end before the column does.
  const Case cases[] = {
      {"b.txt              10 ----", 12, "b.txt"},
      {"my notes.txt       10 ----", 12, "my notes.txt"},
      {"exactly12chr        1 ----", 12, "exactly12chr"},
      {"\xc3\xa4\xc3\xb6\xc3\xbc.txt          1 ----", 12, "\xc3\xa4\xc3\xb6\xc3\xbc.txt"},
      {"short", 12, "short"},
      {"", 12, ""},
  };
  for (const Case& c : cases) {
    CHAR name[CCHMAXPATH];
    NameFromDisplayLine(c.line, c.width, name, sizeof name);
    EXPECT_STREQ(name, c.name) << c.line;
  }
}

TEST(MoveAcrossDrives, ByTheFirstCharacterOfThePaths) {
  struct Case {
    LONG code;
    const char* source;
    const char* target;
    LONG effective;
  };
  // The comparison is exact: "c:" against "C:" counts as two drives although only the case
  // differs. An empty target has no drive letter to match, so it counts as another drive too. Move
  // and MoveAs each have a cross-drive form of their own; the other codes listed come back
  // unchanged even when the letters differ.
  const Case cases[] = {
      {kFnMove, "C:\\data", "C:\\tmp", kFnMove},
      {kFnMove, "C:\\data", "D:\\tmp", kFnMoveCrossDrive},
      {kFnMoveAs, "C:\\data", "D:\\", kFnMoveAsCrossDrive},
      {kFnMove, "c:\\data", "C:\\tmp", kFnMoveCrossDrive},
      {kFnMove, "C:\\data", "", kFnMoveCrossDrive},
      {kFnCopy, "C:\\data", "D:\\tmp", kFnCopy},
      {kFnUserBase, "C:\\", "D:\\", kFnUserBase},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MoveAcrossDrives(c.code, c.source, c.target), c.effective)
        << c.source << " " << c.target;
}

TEST(IsValidName, RefusesPathCharacters) {
  // The empty name and wildcards pass, so a true result does not say that there is a name or that
  // it stands for one file. A caller that needs either must check it separately.
  for (const char* good : {"", "name", "*.txt", "a?b", "my notes", ".hidden", "a<b>"})
    EXPECT_TRUE(IsValidName(good)) << good;
  // Each of the first five has a single refused character between two letters, so every character
  // is tried on its own. The last one is nothing but the separator.
  for (const char* bad : {"a:b", "a/b", "a\\b", "a\"b", "a|b", "/"})
    EXPECT_FALSE(IsValidName(bad)) << bad;
}

}  // namespace
