// Selection by wildcard and the selection commands "All", "None", "w/c Select" and
// "w/c Deselect", on two real DirWindow lists with panels filled by hand.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ops/progress.h"
#include "ops/wildcardselect.h"
#include "ops/worker.h"
#include "panels/dirwindow.h"
#include "panels/itemline.h"
#include "panels/panelmodel.h"
#include "panels/selection.h"
#include "programstate/globals.h"

// The dialog exchange buffer, the information line's setter and the entry dialog stand in here
// for the program's own, which these tests keep out of their link.
CHAR dialogText[312] = "";
// Every text sent through SetInfoLine, oldest first, with a null text kept as an empty string.
// SetUp clears it, so each test can compare the whole sequence.
std::vector<std::string> infoTexts;
void SetInfoLine(PCSZ text) { infoTexts.push_back(text != nullptr ? text : ""); }
MRESULT EntryDialogProc(HWND, ULONG, MPARAM, MPARAM) { return 0; }

namespace {

// ---------------------------------------------------------------------------------------------
// The matcher.

struct MatchCase {
  // The pattern comes first here, while MatchWildcard takes the name first; the test body swaps
  // them.
  const char* pattern;
  const char* name;
  int match;
};

class MatchWildcardTest : public ::testing::TestWithParam<MatchCase> {};

TEST_P(MatchWildcardTest, Matches) {
  const MatchCase& c = GetParam();
  EXPECT_EQ(MatchWildcard(c.name, c.pattern), c.match)
      << "pattern " << c.pattern << " name " << c.name;
}

// The table pins a star that ends at the first place the next pattern character fits and never
// tries a later one. "*a" on "banana" stops at the first "a" and leaves "nana" over, so it fails,
// while "sofa" has its only "a" at the end and matches. Likewise "*?" takes "x" but not "xy".
// Brackets, spaces, commas and semicolons are ordinary characters, and "*.*" needs a real dot.
INSTANTIATE_TEST_SUITE_P(
    Table, MatchWildcardTest,
    ::testing::Values(
        MatchCase{"*.txt", "notes.txt", 1}, MatchCase{"*.txt", "notes.txt.bak", 0},
        MatchCase{"*.*", "makefile", 0}, MatchCase{"*.*", "a.b", 1}, MatchCase{"*.*", ".hidden", 1},
        MatchCase{"*", "anything", 1}, MatchCase{"**", "anything", 1}, MatchCase{"*", "", 1},
        MatchCase{"*a", "banana", 0}, MatchCase{"*a", "data", 0}, MatchCase{"*a", "ca", 1},
        MatchCase{"*a", "sofa", 1}, MatchCase{"a*", "apple", 1}, MatchCase{"a*", "banana", 0},
        MatchCase{"*.c", "a.c.c", 0}, MatchCase{"*.c", "a.c", 1}, MatchCase{"*?", "x", 1},
        MatchCase{"*?", "xy", 0}, MatchCase{"???", "abc", 1}, MatchCase{"???", "abcd", 0},
        // A "?" at the end of the name matches nothing: it needs a character.
        MatchCase{"???", "ab", 0}, MatchCase{"a?", "a", 0}, MatchCase{"?", "", 0},
        MatchCase{"", "", 1}, MatchCase{"", "a", 0}, MatchCase{"abc", "abc", 1},
        MatchCase{"abc", "ab", 0}, MatchCase{"abc", "abcd", 0}, MatchCase{"s*", "src", 1},
        MatchCase{"a b;c,d", "a b;c,d", 1}, MatchCase{"*.txt *.c", "x.c", 0},
        MatchCase{"*b*d", "abcd", 1}, MatchCase{"*b?d", "abxd", 1}, MatchCase{"*[a]", "[a]", 1},
        MatchCase{"*\xC3\xA9", "caf\xC3\xA9", 1}));

TEST(MatchWildcard, NullArgumentsDoNotMatch) {
  // Even "*", which matches an empty name, must give 0 for a null one.
  EXPECT_EQ(MatchWildcard(nullptr, "*"), 0);
  EXPECT_EQ(MatchWildcard("a", nullptr), 0);
}

// The characters "@", "[", "`" and "{" sit directly beside the ASCII letter ranges, so a range
// check that is off by one shows here. The count is in bytes: the accented sample is three
// characters but five bytes.
TEST(LowerCopy, LowersAsciiOnlyAndCountsCharacters) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"NOTES.TXT", "notes.txt"},
               {"MiXeD-09_Z", "mixed-09_z"},
               {"", ""},
               {"\xC3\x89T\xC3\x89", "\xC3\x89t\xC3\x89"},
               {"@[`{", "@[`{"}};
  for (const Case& c : cases) {
    char buffer[64];
    EXPECT_EQ(LowerCopy(c.in, buffer), int(std::strlen(c.in)));
    EXPECT_STREQ(buffer, c.out);
  }
  // Source and target may be the same buffer.
  char same[] = "IN PLACE";
  LowerCopy(same, same);
  EXPECT_STREQ(same, "in place");
  // Filled beforehand, so the empty result proves that a null source still writes the terminator.
  char empty[4] = "xyz";
  EXPECT_EQ(LowerCopy(nullptr, empty), 0);
  EXPECT_STREQ(empty, "");
}

// ---------------------------------------------------------------------------------------------
// The commands, on real lists.

std::string answer;
// What dialogText held when the prompt opened, saved before the answer overwrites it.
std::string promptSeen;
// Plays the user at the prompt. dialogText carries the question in and the answer out, so it must
// be copied first; snprintf then cuts the answer to 311 characters and a terminator.
void AnswerPrompt() {
  promptSeen = dialogText;
  std::snprintf(dialogText, sizeof dialogText, "%s", answer.c_str());
}

class SelectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A hung message loop would block the run, so SIGALRM ends the process after 60 seconds;
    // TearDown cancels it.
    alarm(60);
    // Set before WinInitialize, so that it is already in the environment when the window system
    // starts.
    setenv("KORVANE_BACKEND", "headless", 1);
    hab_ = WinInitialize(0);
    hmq_ = WinCreateMsgQueue(hab_, 0);
    ASSERT_TRUE(hmq_);
    ASSERT_EQ(RegisterDirWindowClass(hab_), 1);
    ASSERT_TRUE(CreatePanelTable());
    for (int side = 0; side < 2; ++side) {
      lists_[side] = WinCreateWindow(HWND_OBJECT, "DirWindow", nullptr, 0, 0, 0, 300, 200,
                                     NULLHANDLE, HWND_TOP, 203 + side, nullptr, nullptr);
      ASSERT_TRUE(lists_[side]);
      // Add sends its rows through this handle, so it must be set before a test fills the panel.
      panels[side].list = lists_[side];
    }
    infoLine = WinCreateWindow(HWND_OBJECT, WC_STATIC, "", SS_TEXT, 0, 0, 600, 12, NULLHANDLE,
                               HWND_TOP, 209, nullptr, nullptr);
    sourceList = lists_[0];
    updateInfoLine = 1;
    infoTexts.clear();
    RunWildcardPrompt = AnswerPrompt;
  }

  void TearDown() override {
    RunWildcardPrompt = RunEntryDialogPrompt;
    for (HWND list : lists_) WinDestroyWindow(list);
    WinDestroyWindow(infoLine);
    // The globals are cleared along with the windows, so that no later test picks up a destroyed
    // handle.
    infoLine = NULLHANDLE;
    sourceList = NULLHANDLE;
    ReleasePanelTable();
    WinDestroyMsgQueue(hmq_);
    WinTerminate(hab_);
    alarm(0);
  }

  // Adds an entry to a panel and its row to the list (directories first, as the panel keeps them).
  void Add(int side, const std::string& name, LONGLONG size, bool directory = false) {
    // Does not sort: the caller must add directories before files. A failed ASSERT in here leaves
    // only this helper, not the calling test.
    Panel& panel = panels[side];
    PanelEntry* entry = panel.entries.Append();
    ASSERT_NE(entry, nullptr);
    // The entry's name carries the directory marker \x1F in front, while the row below gets the
    // bare name.
    std::snprintf(entry->name, sizeof entry->name, "%s%s", directory ? "\x1F" : "", name.c_str());
    entry->size = size;
    if (directory)
      ++panel.stats.dirs;
    else
      ++panel.stats.files;
    panel.stats.totalBytes += size;
    // Entry and row are appended together, so the index of the new entry is also its row number.
    const LONG row = panel.entries.Count() - 1;
    WinSendMsg(panel.list, DWM_INSERTITEM, MPFROMROW(row, directory ? 1 : 0),
               MPFROMP(name.c_str()));
  }

  std::vector<LONG> Selected(int side) {
    std::vector<LONG> out;
    // kNoRow asks for the first selected row; each row found is then the starting point for the
    // next query, until kNoRow comes back.
    for (LONG row =
             ROWFROMMR(WinSendMsg(lists_[side], DWM_QUERYNEXTSELECTED, MPFROMROW(kNoRow), MPVOID));
         row != kNoRow;
         row = ROWFROMMR(WinSendMsg(lists_[side], DWM_QUERYNEXTSELECTED, MPFROMROW(row), MPVOID)))
      out.push_back(row);
    return out;
  }

  void Names(int side, const std::vector<std::pair<std::string, bool>>& names) {
    // Every entry gets 7 bytes, so the selected bytes must be 7 times the number of selected rows.
    for (const auto& [name, directory] : names) Add(side, name, 7, directory);
  }

  HAB hab_ = 0;
  HMQ hmq_ = 0;
  HWND lists_[2] = {};
};

TEST_F(SelectionTest, AllSelectsEveryEntryAndRecounts) {
  Add(0, "bin", 0, true);
  Add(0, "src", 0, true);
  Add(0, "a", 10);
  Add(0, "b", 20);
  Add(0, "c", 30);
  SelectAllCommand(lists_[0], 0);
  EXPECT_EQ(Selected(0), std::vector<LONG>({0, 1, 2, 3, 4}));
  const PanelStats& stats = panels[0].stats;
  EXPECT_EQ(stats.selectedDirs, 2);
  EXPECT_EQ(stats.selectedFiles, 3);
  EXPECT_EQ(stats.selectedBytes, 60);
  EXPECT_EQ(updateInfoLine, 1);
  EXPECT_EQ(infoTexts, std::vector<std::string>({"Selecting all files/dirs.."}));
  CHAR line[256];
  WinQueryWindowText(infoLine, sizeof line, line);
  EXPECT_EQ(std::string(line), korvane::panels::FormatInfoLine(stats));
}

TEST_F(SelectionTest, NoneDeselectsAndZeroesTheCounters) {
  Add(0, "d", 0, true);
  Add(0, "f", 5);
  SelectAllCommand(lists_[0], 0);
  DeselectAllCommand(lists_[0], 0);
  EXPECT_TRUE(Selected(0).empty());
  EXPECT_EQ(panels[0].stats.selectedDirs + panels[0].stats.selectedFiles, 0);
  EXPECT_EQ(panels[0].stats.selectedBytes, 0);
  EXPECT_EQ(infoTexts.back(), "Deselecting all files/dirs..");
  EXPECT_EQ(updateInfoLine, 1);
}

TEST_F(SelectionTest, AllActsOnTheSourcePanelOnly) {
  Add(0, "left", 1);
  Add(1, "right", 1);
  sourceList = lists_[1];
  // The left list is passed while sourceList and the index 1 both name the right one, so following
  // the window argument would select in the wrong panel.
  SelectAll(lists_[0], 1);
  EXPECT_TRUE(Selected(0).empty());
  EXPECT_EQ(Selected(1), std::vector<LONG>({0}));
}

TEST_F(SelectionTest, AllReachesPastSixteenBitCounts) {
  // 40000 is beyond 32767, the largest signed 16-bit value, so a count or row number kept in such
  // a type would go wrong.
  for (int i = 0; i < 40000; ++i) Add(0, "f" + std::to_string(i), 1);
  SelectAllCommand(lists_[0], 0);
  EXPECT_EQ(panels[0].stats.selectedFiles, 40000);
  EXPECT_EQ(ROWFROMMR(WinSendMsg(lists_[0], DWM_QUERYNEXTSELECTED, MPFROMROW(39998), MPVOID)),
            39999);
}

// The cases run in order on one list and each starts from the selection the last one left. After
// "*.*" rows 0, 1, 4, 5, 6 and 7 are selected; deselecting "notes*" removes 4, 5 and 6, leaving 0,
// 1 and 7.
TEST_F(SelectionTest, WildcardSelectsByLowerCaseName) {
  Names(0, {{"src", true},
            {"Sub", true},
            {"CHANGES", false},
            {"MAKEFILE", false},
            {"NOTES.TXT", false},
            {"notes.txt", false},
            {"notes.txt.bak", false},
            {"readme.md", false}});
  struct Case {
    const char* typed;
    int select;
    std::vector<LONG> selected;
  } cases[] = {
      {"*.TXT", 1, {4, 5}},
      {"s*", 1, {0, 1, 4, 5}},         // adds the two directories, whose marker plays no part
      {"*.*", 1, {0, 1, 4, 5, 6, 7}},  // names without a dot stay as they were
      {"notes*", 0, {0, 1, 7}},        // deselects the matches, leaves the others
      {"", 1, {0, 1, 7}},              // Cancel or nothing typed changes nothing
      {"zzz", 1, {0, 1, 7}},           // neither does a pattern that matches nothing
  };
  for (const Case& c : cases) {
    answer = c.typed;
    // Cleared so that the previous case's prompt cannot satisfy the check if no prompt opens.
    promptSeen.clear();
    SelectByWildcardCommand(lists_[0], c.select, 0);
    EXPECT_EQ(promptSeen, c.select ? "Enter selection wildcards:" : "Enter deselection wildcards:");
    EXPECT_EQ(Selected(0), c.selected) << c.typed;
    EXPECT_EQ(updateInfoLine, 1);
    const PanelStats& stats = panels[0].stats;
    LONG dirs = 0, files = 0;
    // Rows 0 and 1 are the two directories, so the row number alone decides which counter grows.
    for (LONG row : c.selected) (row < 2 ? dirs : files) += 1;
    EXPECT_EQ(stats.selectedDirs, dirs) << c.typed;
    EXPECT_EQ(stats.selectedFiles, files) << c.typed;
    EXPECT_EQ(stats.selectedBytes, 7 * LONGLONG(c.selected.size())) << c.typed;
  }
  // Six cases but five texts: the empty answer announces nothing, while "zzz" is announced
  // although it matches no name.
  EXPECT_EQ(infoTexts, std::vector<std::string>({"Selecting all files/dirs matching wildcards..",
                                                 "Selecting all files/dirs matching wildcards..",
                                                 "Selecting all files/dirs matching wildcards..",
                                                 "Deselecting all files/dirs matching wildcards..",
                                                 "Selecting all files/dirs matching wildcards.."}));
}

TEST_F(SelectionTest, WildcardWorksOnTheListGivenAndSpacesAreOrdinary) {
  Names(1, {{"a b", false}, {"a", false}, {"b", false}});
  answer = "A B";
  // sourceList still names the left list, so here the list and index passed in decide. "A B" is
  // one pattern, lowered to "a b"; split at the space it would also select rows 1 and 2.
  SelectByWildcardCommand(lists_[1], 1, 1);
  EXPECT_EQ(Selected(1), std::vector<LONG>({0}));
  EXPECT_EQ(panels[1].stats.selectedFiles, 1);
}

TEST_F(SelectionTest, ALongAnswerIsCutToTheExchangeArea) {
  Names(0, {{"x", false}});
  // AnswerPrompt keeps 311 of the 400 stars, and a run of stars still matches any name.
  answer = std::string(400, '*');
  SelectByWildcardCommand(lists_[0], 1, 0);
  EXPECT_EQ(Selected(0), std::vector<LONG>({0}));
}

}  // namespace
