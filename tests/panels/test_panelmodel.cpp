// The panel model on real directories of a scratch drive, with stand-in lists.
#include "panel_test_support.h"

#include "panels/selection.h"

#include <sys/statvfs.h>
#include <sys/time.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <functional>
#include <thread>

using namespace paneltest;

namespace {

// ---------------------------------------------------------------------------------------------
// The order.

struct OrderCase {
  // The name that has to sort earlier; a directory's name carries its marker, since the comparison
  // sees names as the panel stores them.
  const char* first;
  const char* second;
};

class SortOrder : public ::testing::TestWithParam<OrderCase> {};

// Checks both directions, so a comparison that gives the same sign whichever way round its
// arguments come would fail.
TEST_P(SortOrder, PutsTheFirstBeforeTheSecond) {
  const OrderCase& c = GetParam();
  EXPECT_LT(CompareItems(c.first, c.second), 0) << c.first << " / " << c.second;
  EXPECT_GT(CompareItems(c.second, c.first), 0);
}

// OrderCase keeps bare pointers, so this string has to outlive the table; a temporary's c_str()
// would dangle by the time the cases run.
const std::string kZetaDir = std::string(1, kDirMarker) + "zeta";

// Folding to lower case is what puts the underscore (0x5F) before the letters (a is 0x61); folded
// to capitals, Z at 0x5A would come first. High bytes have to compare as unsigned, or 0xC3 would
// be negative and sort ahead of z.
INSTANTIATE_TEST_SUITE_P(
    Table, SortOrder,
    ::testing::Values(OrderCase{kZetaDir.c_str(), "alpha"},            // directories first
                      OrderCase{"abc", "ABD"},                         // letters without case
                      OrderCase{"ABC", "abd"}, OrderCase{" x", "0x"},  // space before digits
                      OrderCase{"9z", "_a"},                           // digits before underscore
                      OrderCase{"_z", "aa"},                           // underscore before letters
                      OrderCase{"_", "Z"},           // capitals fold to lower case
                      OrderCase{"ab", "abc"},        // terminator first
                      OrderCase{"z", "\xC3\xA9"}));  // high bytes by their code

// Since case twins compare equal, this order alone cannot tell README from readme; FindItem has to
// look at the exact spelling as well.
TEST(SortOrderEquality, NamesDifferingOnlyInCaseCompareEqual) {
  EXPECT_EQ(CompareItems("ReadMe.TXT", "readme.txt"), 0);
  EXPECT_EQ(CompareItems("", ""), 0);
}

// ---------------------------------------------------------------------------------------------
// Reading a directory.

TEST_F(PanelTest, ListsDirectoriesFirstAndSkipsHousekeepingFiles) {
  ASSERT_EQ(mkdir(Host("zeta").c_str(), 0755), 0);
  MakeFile(Host("alpha"), 10);
  MakeFile(Host("ABD"), 3);
  MakeFile(Host("abc"), 4);
  MakeFile(Host("_under"), 5);
  MakeFile(Host("9lives"), 6);
  MakeFile(Host(".hidden"), 7);
  MakeFile(Host("ea data. sf"), 100);
  MakeFile(Host("WP ROOT. SF"), 100);
  ASSERT_EQ(ChangeDir("S:\\", lists_[0]), 0);
  // The dot (0x2E) sorts ahead of the digits. The two 100-byte housekeeping files must be absent
  // in either letter case.
  EXPECT_EQ(Names(0), (std::vector<std::string>{"/zeta", ".hidden", "9lives", "_under", "abc",
                                                "ABD", "alpha"}));
  const Panel& panel = panels[0];
  EXPECT_EQ(panel.loaded, 1);
  // Drives count from A = 1, so S is 19 and T is 20.
  EXPECT_EQ(panel.drive, 19);
  EXPECT_STREQ(panel.path, "S:\\");
  EXPECT_EQ(panel.stats.dirs, 1);
  EXPECT_EQ(panel.stats.files, 6);
  // 10 + 3 + 4 + 5 + 6 + 7 = 35; the skipped files' 200 bytes are not in it.
  EXPECT_EQ(panel.stats.totalBytes, 35);
  // A read takes slots in steps of 64: 7 entries get 64, 65 entries get 128, and an empty
  // directory gets 0.
  EXPECT_EQ(panel.capacity, 64);
  EXPECT_EQ(Rows(0).size(), 7u);
  // The marker stays in the entry and is not part of the row text; the row's directory flag tells
  // the list what it is.
  EXPECT_EQ(Rows(0)[0].substr(0, 4), "zeta");
  EXPECT_EQ(State(0).rows[0].directory, 1);
  EXPECT_EQ(State(0).rows[1].directory, 0);
  // The attribute letters begin after 12 cells of name, a blank, 9 of size and another blank, at
  // offset 23.
  EXPECT_EQ(Rows(0)[1].find("-H--"), 12u + 11);  // hidden by its leading dot
  EXPECT_EQ(PathText(0), "S:\\");
  EXPECT_EQ(InfoText(), "Dirs: 000/001    Files: 000/006    Bytes: 00000000/00000035");
}

// The panel keeps the path just as it was passed, in its case and with its trailing backslash,
// though the directory on the host is spelled Sub.
TEST_F(PanelTest, PathsInAnyCaseWithOrWithoutTrailingBackslashReadTheSameDirectory) {
  ASSERT_EQ(mkdir(Host("Sub").c_str(), 0755), 0);
  MakeFile(Host("Sub/inner"), 1);
  for (PCSZ path : {"S:\\Sub", "s:\\sub", "S:\\Sub\\"}) {
    ASSERT_EQ(ChangeDir(path, lists_[1]), 0) << path;
    EXPECT_EQ(Names(1), std::vector<std::string>{"inner"}) << path;
    EXPECT_EQ(panels[1].drive, 19) << path;
    EXPECT_STREQ(panels[1].path, path);
  }
}

// Slashes become backslashes, doubled ones collapse, "." vanishes and ".." takes away the part
// before it: D:\a\.\b\..\c loses b and ends as D:\a\c. A ".." at the root has nothing to take and
// is dropped. Text without a drive and a rooted path comes back unchanged.
TEST(TypedPaths, AreNormalisedBeforeTheyBecomeAPanelsPath) {
  struct Case {
    const char* typed;
    const char* path;
  } cases[] = {
      {"d:/sub1", "d:\\sub1"},
      {"D:\\sub1\\..", "D:\\"},
      {"D:\\a\\.\\b\\..\\c", "D:\\a\\c"},
      {"D:\\\\a//b\\", "D:\\a\\b"},
      {"D:\\..\\..\\x", "D:\\x"},
      {"D:\\", "D:\\"},
      {"D:/", "D:\\"},
      {"D:", "D:"},
      {"D:sub\\..", "D:sub\\.."},  // relative to the drive's directory: left as it stands
      {"", ""},
      {"not a path", "not a path"},
  };
  for (const auto& c : cases) EXPECT_EQ(NormaliseTypedPath(c.typed), c.path) << c.typed;
}

// "S:" carries no backslash, yet the root is read and the path box spells it out.
TEST_F(PanelTest, ABareDriveShowsItsRootInThePathBox) {
  MakeFile(Host("f"), 1);
  ASSERT_EQ(ChangeDir("S:", lists_[0]), 0);
  EXPECT_EQ(PathText(0), "S:\\");
  EXPECT_EQ(Names(0), std::vector<std::string>{"f"});
}

TEST_F(PanelTest, AnEmptyDirectoryHasNoEntriesButAHeader) {
  ASSERT_EQ(ChangeDir("S:\\", lists_[0]), 0);
  EXPECT_TRUE(Rows(0).empty());
  EXPECT_EQ(panels[0].stats.files + panels[0].stats.dirs, 0);
  EXPECT_EQ(panels[0].stats.totalBytes, 0);
  EXPECT_EQ(panels[0].capacity, 0);
  // An empty left header means the read worked and found nothing; a failed read puts "<no
  // directory read>" there instead.
  EXPECT_EQ(State(0).headerLeft, "");
  // The free space of the scratch file system, in kilobytes with the unit.
  struct statvfs fs;
  ASSERT_EQ(statvfs(root_.c_str(), &fs), 0);
  const std::string& right = State(0).headerRight;
  ASSERT_GE(right.size(), 3u);
  EXPECT_EQ(right.substr(right.size() - 2), "kb");
  // stoll stops at the first character that is not a digit, so the unit does not disturb the
  // number.
  long long shown = std::stoll(right);
  long long expected = static_cast<long long>(fs.f_bavail) * fs.f_frsize / 1024;
  // Free space is measured twice, by the panel and by the test, and other writers can change it in
  // between; hence the allowance of one percent plus 64 kilobytes.
  EXPECT_NEAR(static_cast<double>(shown), static_cast<double>(expected), expected * 0.01 + 64);
}

struct FailCase {
  const char* what;
  const char* path;
};

// PanelTest is already a gtest fixture, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in the Test base a second time.
class FailedChange : public PanelTest, public ::testing::WithParamInterface<FailCase> {};

// The panel is first filled and a selection counted, so the failed change has rows, totals and
// selected counters to clear. Starting from an empty panel, the zero checks would prove nothing.
TEST_P(FailedChange, LeavesThePanelEmptyWithNoDirectoryRead) {
  MakeFile(Host("keep"), 3);
  ASSERT_EQ(ChangeDir("S:\\", lists_[0]), 0);
  Select(0, 0);
  CountSelection(lists_[0], 0);
  ASSERT_NE(ChangeDir(GetParam().path, lists_[0]), 0);
  const Panel& panel = panels[0];
  EXPECT_EQ(panel.loaded, 0);
  EXPECT_EQ(panel.stats.files + panel.stats.dirs + panel.stats.selectedFiles, 0);
  EXPECT_EQ(panel.stats.totalBytes + panel.stats.selectedBytes, 0);
  EXPECT_TRUE(Rows(0).empty());
  EXPECT_EQ(State(0).headerLeft, "<no directory read>");
  EXPECT_EQ(State(0).headerRight, "");
  // The path box shows what was asked for, while panel.path below keeps the last directory that
  // was read; the two differ after a failure.
  EXPECT_EQ(PathText(0), GetParam().path);
  EXPECT_STREQ(panel.path, "S:\\");  // path and drive stay as they were
  EXPECT_EQ(panel.drive, 19);
  EXPECT_EQ(InfoText(), "Dirs: 000/000    Files: 000/000    Bytes: 00000000/00000000");
}

// The last case relies on the file "keep", which the test body makes before it tries the change.
INSTANTIATE_TEST_SUITE_P(Table, FailedChange,
                         ::testing::Values(FailCase{"drive not ready", "T:\\"},
                                           FailCase{"unmapped drive", "Q:\\"},
                                           FailCase{"missing directory", "S:\\nowhere"},
                                           FailCase{"empty path", ""},
                                           FailCase{"not a drive path", "relative\\dir"},
                                           FailCase{"a file, not a directory", "S:\\keep"}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

// The path is 303 characters long. It must be refused before any of it is stored, so the old path
// survives, while the header still reports that nothing was read.
TEST_F(PanelTest, APathTooLongForThePanelIsRefusedWithoutTouchingIt) {
  ASSERT_EQ(ChangeDir("S:\\", lists_[0]), 0);
  std::string longPath = "S:\\" + std::string(300, 'x');
  EXPECT_NE(ChangeDir(longPath.c_str(), lists_[0]), 0);
  EXPECT_STREQ(panels[0].path, "S:\\");
  EXPECT_EQ(State(0).headerLeft, "<no directory read>");
}

// 65 entries need two steps of 64, so 128 slots. Removing one leaves 64 entries, which fit exactly
// into the 64 slots that remain, with none spare.
TEST_F(PanelTest, SixtyFiveEntriesTakeTwoStepsOfSlotsAndASortShrinksThem) {
  // Starting at 100 keeps every number at three digits, so the sorted order is the numeric one and
  // row 10 is f110; once that is removed, f111 moves up into its place.
  for (int i = 0; i < 65; ++i) MakeFile(Host("f" + std::to_string(100 + i)), 1);
  ASSERT_EQ(ChangeDir("S:\\", lists_[0]), 0);
  EXPECT_EQ(panels[0].capacity, 128);
  Select(0, 10);
  RemoveItem(lists_[0], 10);
  EXPECT_EQ(panels[0].capacity, 64);
  EXPECT_EQ(panels[0].stats.files, 64);
  EXPECT_EQ(Rows(0).size(), 64u);
  EXPECT_EQ(Names(0)[10], "f111");
  EXPECT_EQ(Rows(0)[10].substr(0, 4), "f111");
}

// After a removal the array keeps at least one slot, unlike the 0 slots of a directory read as
// empty. The selected counters were filled by CountSelection first, so RemoveItem has something to
// take back.
TEST_F(PanelTest, RemovingTheOnlyEntryLeavesOneSlotAndAnEmptyList) {
  MakeFile(Host("only"), 9);
  ASSERT_EQ(ChangeDir("S:\\", lists_[0]), 0);
  Select(0, 0);
  CountSelection(lists_[0], 0);
  RemoveItem(lists_[0], 0);
  EXPECT_EQ(panels[0].capacity, 1);
  EXPECT_TRUE(Rows(0).empty());
  EXPECT_EQ(panels[0].stats.files, 0);
  EXPECT_EQ(panels[0].stats.selectedFiles, 0);
  EXPECT_EQ(panels[0].stats.totalBytes, 0);
  EXPECT_EQ(panels[0].stats.selectedBytes, 0);
}

// Row 1 was never selected, so only the totals may go down; subtracting its 5 bytes from the
// selected counters would leave them negative.
TEST_F(PanelTest, RemovingAnUnselectedEntryNeverTakesSelectedCountersBelowZero) {
  MakeFile(Host("a"), 5);
  MakeFile(Host("b"), 5);
  ASSERT_EQ(ChangeDir("S:\\", lists_[0]), 0);
  RemoveItem(lists_[0], 1);
  EXPECT_EQ(panels[0].stats.selectedFiles, 0);
  EXPECT_EQ(panels[0].stats.selectedBytes, 0);
  RemoveItem(lists_[0], 5);  // no such entry: nothing happens
  RemoveItem(lists_[0], -1);
  EXPECT_EQ(Names(0), std::vector<std::string>{"a"});
}

// 5368709120 is 5 * 2^30 and does not fit in 32 bits; a counter of that size would keep just
// 1073741824.
TEST_F(PanelTest, FiveGibibyteSparseFileCountsAndShowsWhole) {
  MakeFile(Host("huge.img"), 5368709120LL);
  ASSERT_EQ(ChangeDir("S:\\", lists_[0]), 0);
  EXPECT_EQ(panels[0].stats.totalBytes, 5368709120LL);
  // The blanks on both sides prove that the number is whole, as its ten digits are one more than
  // the size column's usual nine.
  EXPECT_NE(Rows(0)[0].find(" 5368709120 "), std::string::npos) << Rows(0)[0];
  Select(0, 0);
  CountSelection(lists_[0], 0);
  ShowInfoLine(lists_[0]);
  EXPECT_EQ(InfoText(), "Dirs: 000/000    Files: 001/001    Bytes: 5368709120/5368709120");
}

TEST_F(PanelTest, ADateOf2026ShowsTwoYearDigits) {
  MakeFile(Host("new.txt"), 1);
  struct tm local {};
  local.tm_year = 2026 - 1900;
  // Months count from 0 here, so 4 is May.
  local.tm_mon = 4;
  local.tm_mday = 17;
  local.tm_hour = 14;
  local.tm_min = 30;
  // Lets mktime work out whether summer time applies on that day; a fixed 0 could shift the shown
  // time by an hour in some zones.
  local.tm_isdst = -1;
  struct timeval times[2] = {{mktime(&local), 0}, {mktime(&local), 0}};
  ASSERT_EQ(utimes(Host("new.txt").c_str(), times), 0);
  ASSERT_EQ(ChangeDir("S:\\", lists_[0]), 0);
  EXPECT_EQ(Rows(0)[0], "new.txt              1 ---- 14:30  17-May-26 ");
}

// The link's target is relative to the directory that holds the link. The panel goes by what the
// link points to, so alias gets the marker and sorts among the directories.
TEST_F(PanelTest, ALinkToADirectoryIsListedAsADirectory) {
  ASSERT_EQ(mkdir(Host("real").c_str(), 0755), 0);
  ASSERT_EQ(symlink("real", Host("alias").c_str()), 0);
  MakeFile(Host("file"), 1);
  ASSERT_EQ(ChangeDir("S:\\", lists_[0]), 0);
  EXPECT_EQ(Names(0), (std::vector<std::string>{"/alias", "/real", "file"}));
  EXPECT_EQ(panels[0].stats.dirs, 2);
}

// The second read finds a name of 26 characters and lays out each row anew, the short one
// included, so both are 26 + 33 = 59 long.
TEST_F(PanelTest, NameWidthFollowsTheLongestNameButNeverGoesBelowTheMinimum) {
  MakeFile(Host("short"), 1);
  ASSERT_EQ(ChangeDir("S:\\", lists_[0]), 0);
  EXPECT_EQ(panels[0].nameWidth, 12);
  MakeFile(Host("a-name-of-twenty-six-chars"), 1);
  ASSERT_EQ(ChangeDir("S:\\", lists_[0]), 0);
  EXPECT_EQ(panels[0].nameWidth, 26);
  for (const std::string& row : Rows(0)) EXPECT_EQ(row.size(), 26u + 33) << row;
}

// The longest name, 255 characters, needs 257 in the entry with marker and terminator. The column
// then takes the full 255, and the line comes to 255 + 32 = 287.
TEST_F(PanelTest, ADirectoryNameOf255CharactersIsKeptWholeWithItsMarker) {
  std::string name(255, 'n');
  ASSERT_EQ(mkdir(Host(name).c_str(), 0755), 0);
  ASSERT_EQ(ChangeDir("S:\\", lists_[0]), 0);
  ASSERT_EQ(panels[0].entries.Count(), 1);
  EXPECT_EQ(panels[0].entries[0].name[0], kDirMarker);
  EXPECT_EQ(std::string(panels[0].entries[0].name + 1), name);
  EXPECT_EQ(panels[0].nameWidth, 255);
  // The list keeps the whole line; what a row hands back is cut to 259 characters, and the
  // name lies whole within them.
  EXPECT_EQ(Rows(0)[0].size(), 255u + 32);
  // One more than the longest text a query hands back, for the terminator; the full line of 287
  // characters would not fit.
  CHAR text[kRowTextMax + 1];
  WinSendMsg(lists_[0], DWM_QUERYITEMTEXT, MPFROMROW(0), MPFROMP(text));
  EXPECT_EQ(std::strlen(text), size_t(kRowTextMax));
  EXPECT_EQ(std::string(text, 255), name);

  // Handed back to a caller's buffer of a plain name, it comes without its marker.
  CHAR buffer[CCHMAXNAME];
  std::strcpy(buffer, name.c_str());
  panels[0].nameWidth = 255;
  EXPECT_EQ(AddItem(lists_[0], buffer, 1), 0);
  // AddItem puts the marker in front of a shorter directory name, as "new dir" shows further down.
  // At this length the name comes back bare, so callers cannot count on the marker being there.
  EXPECT_EQ(std::string(buffer), name);
  EXPECT_EQ(panels[0].stats.dirs, 1);
}

// The first read succeeds, so the failing second one has old entries, rows and totals to drop.
// Whatever point it fails at, the counts, the entries and the rows must agree.
TEST_F(PanelTest, RunningOutOfMemoryWhileReadingLeavesAnEmptyConsistentPanel) {
  for (int i = 0; i < 30; ++i) MakeFile(Host("f" + std::to_string(i)), 2);
  ASSERT_EQ(ChangeDir("S:\\", lists_[1]), 0);
  korvane::panels::testing::FailEntryAllocationsAfter(10);
  EXPECT_EQ(ChangeDir("S:\\", lists_[1]), 1);
  // -1 lifts the limit. It is shared by later allocations, so it has to go before anything else is
  // read.
  korvane::panels::testing::FailEntryAllocationsAfter(-1);
  EXPECT_EQ(Notifications(),
            std::vector<std::string>{"displaydir(). Unable to allocate memory (2)"});
  const Panel& panel = panels[1];
  EXPECT_EQ(panel.entries.Count(), 0);
  EXPECT_EQ(panel.stats.files + panel.stats.dirs, 0);
  EXPECT_EQ(panel.stats.totalBytes, 0);
  EXPECT_LE(panel.stats.files + panel.stats.dirs, panel.capacity);
  EXPECT_TRUE(Rows(1).empty());
  // Running out of memory leaves the text set while reading, not the "<no directory read>" that an
  // unreadable path gives.
  EXPECT_EQ(State(1).headerLeft, "Loading directory..");
  // The left panel reports its own number.
  korvane::panels::testing::FailEntryAllocationsAfter(0);
  EXPECT_EQ(ChangeDir("S:\\", lists_[0]), 1);
  EXPECT_EQ(Notifications().back(), "displaydir(). Unable to allocate memory (1)");
}

// ---------------------------------------------------------------------------------------------
// In-place edits.

TEST_F(PanelTest, AddItemOfAListedFileReplacesItsRowInPlaceAndKeepsItsSelection) {
  MakeFile(Host("a.txt"), 100);
  MakeFile(Host("b.txt"), 50);
  ASSERT_EQ(ChangeDir("S:\\", lists_[0]), 0);
  Select(0, 1);
  // Remembered to tell a row replaced in place from one deleted and inserted again, which would
  // look the same in the texts.
  int inserts = State(0).inserts;
  MakeFile(Host("b.txt"), 80);
  CHAR name[CCHMAXNAME] = "b.txt";
  // The last argument tells AddItem that the name is listed already; the result is the row, here
  // 1.
  EXPECT_EQ(AddItem(lists_[0], name, 1), 1);
  EXPECT_EQ(State(0).inserts, inserts);
  EXPECT_NE(Rows(0)[1].find("       80 "), std::string::npos);
  EXPECT_EQ(standin::SelectedRows(lists_[0]), std::vector<LONG>{1});
  // The old 50 bytes go out and the new 80 come in: 100 + 80 = 180.
  EXPECT_EQ(panels[0].stats.totalBytes, 180);
  EXPECT_EQ(panels[0].stats.files, 2);
  EXPECT_EQ(panels[0].stats.selectedBytes, 0);  // the selected counters are not touched
}

TEST_F(PanelTest, AddItemOfANewNameInsertsAnUnselectedRowAtItsSortedPlace) {
  MakeFile(Host("a"), 1);
  MakeFile(Host("c"), 1);
  ASSERT_EQ(mkdir(Host("dir").c_str(), 0755), 0);
  ASSERT_EQ(ChangeDir("S:\\", lists_[0]), 0);
  EXPECT_EQ(panels[0].capacity, 64);
  // The rows are /dir, a, c. When b goes in at row 2, the selection has to move with c to row 3
  // and must not stay on the row number.
  Select(0, 2);  // "c"
  MakeFile(Host("b"), 7);
  CHAR name[CCHMAXNAME] = "b";
  EXPECT_EQ(AddItem(lists_[0], name, 0), 2);
  EXPECT_EQ(Names(0), (std::vector<std::string>{"/dir", "a", "b", "c"}));
  EXPECT_EQ(Rows(0)[2].substr(0, 2), "b ");
  EXPECT_EQ(standin::SelectedRows(lists_[0]), std::vector<LONG>{3});
  EXPECT_EQ(panels[0].stats.files, 3);
  EXPECT_EQ(panels[0].stats.totalBytes, 9);
  EXPECT_EQ(panels[0].capacity, 64);

  ASSERT_EQ(mkdir(Host("new dir").c_str(), 0755), 0);
  CHAR dirName[CCHMAXNAME] = "new dir";
  // The marker sorts it among the directories, after dir and before the files, so it lands in row
  // 1.
  EXPECT_EQ(AddItem(lists_[0], dirName, 0), 1);
  // AddItem rewrites the caller's buffer with the name as the panel stores it, so the buffer must
  // be writable and have room for a marker in front.
  EXPECT_EQ(dirName[0], kDirMarker);
  EXPECT_STREQ(dirName + 1, "new dir");
  EXPECT_EQ(panels[0].stats.dirs, 2);
  EXPECT_EQ(State(0).rows[1].directory, 1);
  EXPECT_EQ(Rows(0).size(), 5u);
}

// Edits grow the array differently from a read: when there is no free slot, 32 are added, so 1
// becomes 33. Removing an entry first is the short way to a nearly empty array without spare
// slots.
TEST_F(PanelTest, AddItemGrowsAFullArrayByThirtyTwo) {
  MakeFile(Host("a"), 1);
  ASSERT_EQ(ChangeDir("S:\\", lists_[0]), 0);
  RemoveItem(lists_[0], 0);  // capacity 1, count 0
  MakeFile(Host("b"), 1);
  CHAR first[CCHMAXNAME] = "b";
  EXPECT_EQ(AddItem(lists_[0], first, 0), 0);
  EXPECT_EQ(panels[0].capacity, 1);
  CHAR second[CCHMAXNAME] = "a";
  EXPECT_EQ(AddItem(lists_[0], second, 0), 0);
  EXPECT_EQ(panels[0].capacity, 33);
  CHAR third[CCHMAXNAME] = "a";
  EXPECT_EQ(AddItem(lists_[0], third, 1), 0);  // listed already: no growth
  EXPECT_EQ(panels[0].capacity, 33);
  // Announced as new while the array is full, a listed name still makes room.
  RemoveItem(lists_[0], 1);
  EXPECT_EQ(panels[0].capacity, 1);
  CHAR listed[CCHMAXNAME] = "a";
  EXPECT_EQ(AddItem(lists_[0], listed, 0), 0);
  EXPECT_EQ(panels[0].capacity, 33);
  EXPECT_EQ(panels[0].stats.files, 1);
}

// An entry added from what its copy says it made shows exactly what the same entry added by
// name (looked up on the disk) shows: new rows of a file, a read-only file, a directory and a
// dot-name, and a refreshed row.
TEST_F(PanelTest, AddItemAsFoundShowsWhatAddItemShows) {
  MakeFile(Host("a"), 5);
  MakeFile(Host("c"), 1);
  ASSERT_EQ(ChangeDir("S:\\", lists_[0]), 0);
  // Both panels start from the same listing. The left then gets each entry by name and the right
  // gets it from the find result, so any difference lies in the way of adding.
  ASSERT_EQ(ChangeDir("S:\\", lists_[1]), 0);
  // From here the disk changes behind the panels, which still show the first listing.
  MakeFile(Host("a"), 9);  // refreshed
  MakeFile(Host("b"), 7);  // new
  chmod(Host("b").c_str(), 0444);
  ASSERT_EQ(mkdir(Host("d").c_str(), 0755), 0);
  MakeFile(Host(".hidden"), 1);
  for (const char* name : {"a", "b", "d", ".hidden"}) {
    FILEFINDBUF3 found{};
    HDIR handle = HDIR_SYSTEM;
    ULONG count = 1;
    const std::string literal = korvane::platform::LiteralPath("S:\\", name);
    // Directories and hidden entries are returned when their bits are in the mask; without them
    // the lookup of d or .hidden would find nothing.
    ASSERT_EQ(DosFindFirst(literal.c_str(), &handle,
                           FILE_DIRECTORY | FILE_HIDDEN | FILE_READONLY | FILE_ARCHIVED, &found,
                           sizeof found, &count, FIL_STANDARD),
              NO_ERROR);
    DosFindClose(handle);
    CHAR buffer[CCHMAXNAME];
    // A fresh copy each time, as AddItem may write the disk's spelling or a marker into the
    // buffer.
    std::strcpy(buffer, name);
    EXPECT_EQ(AddItemAsFound(lists_[1], found), AddItem(lists_[0], buffer, 0)) << name;
    EXPECT_EQ(Rows(1), Rows(0)) << name;
    EXPECT_EQ(Names(1), Names(0)) << name;
    EXPECT_EQ(panels[1].stats.files, panels[0].stats.files) << name;
    EXPECT_EQ(panels[1].stats.dirs, panels[0].stats.dirs) << name;
    EXPECT_EQ(panels[1].stats.totalBytes, panels[0].stats.totalBytes) << name;
  }
  EXPECT_EQ(Names(1), (std::vector<std::string>{"/d", ".hidden", "a", "b", "c"}));
}

// Once a name is wider than the column, the rows on screen have the wrong layout. AddItem then
// keeps the entry, sets widthChanged and answers -1 without inserting a row. Entries and rows are
// out of step until the directory is read again.
TEST_F(PanelTest, AddItemOfANameWiderThanTheColumnAsksForAReadInstead) {
  MakeFile(Host("a"), 1);
  ASSERT_EQ(ChangeDir("S:\\", lists_[0]), 0);
  MakeFile(Host("a-name-wider-than-twelve"), 1);
  MakeFile(Host("b"), 1);
  CHAR wide[CCHMAXNAME] = "a-name-wider-than-twelve";
  EXPECT_EQ(AddItem(lists_[0], wide, 0), -1);
  EXPECT_EQ(panels[0].widthChanged, 1);
  EXPECT_EQ(Rows(0).size(), 1u);
  EXPECT_EQ(panels[0].stats.files, 2);  // the entry is there, its row is not
  CHAR narrow[CCHMAXNAME] = "b";
  // This name would fit, but the panel is already waiting for a read, so it gets an entry and no
  // row either. That makes three entries against one row.
  EXPECT_EQ(AddItem(lists_[0], narrow, 0), -1);
  EXPECT_EQ(Rows(0).size(), 1u);
  // Reading again brings rows and entries back in step, every line widened.
  ASSERT_EQ(ChangeDir(panels[0].path, lists_[0]), 0);
  EXPECT_EQ(Rows(0).size(), 3u);
  EXPECT_EQ(panels[0].nameWidth, 24);
}

TEST_F(PanelTest, AddItemReturnsTheNameAsTheDiskSpellsIt) {
  MakeFile(Host("Report.TXT"), 1);
  ASSERT_EQ(ChangeDir("S:\\", lists_[0]), 0);
  // Takes the entry out of the panel and leaves the file on disk, which is why AddItem can find it
  // again.
  RemoveItem(lists_[0], 0);
  CHAR name[CCHMAXNAME] = "report.txt";
  EXPECT_EQ(AddItem(lists_[0], name, 0), 0);
  EXPECT_STREQ(name, "Report.TXT");
  EXPECT_EQ(Names(0), std::vector<std::string>{"Report.TXT"});
  // Listed already, named in yet another case: refreshed, not added twice.
  CHAR again[CCHMAXNAME] = "REPORT.txt";
  EXPECT_EQ(AddItem(lists_[0], again, 1), 0);
  EXPECT_EQ(Names(0), std::vector<std::string>{"Report.TXT"});
  EXPECT_EQ(panels[0].stats.files, 1);
}

TEST_F(PanelTest, AddItemOfANameThatIsNoEntryOfThePanelChangesNothing) {
  MakeFile(Host("a"), 1);
  ASSERT_EQ(mkdir(Host("sub").c_str(), 0755), 0);
  ASSERT_EQ(ChangeDir("S:\\sub", lists_[0]), 0);
  ASSERT_EQ(mkdir(Host("sub/inner").c_str(), 0755), 0);
  MakeFile(Host("sub/inner/deep"), 1);
  MakeFile(Host("sub/a"), 1);
  MakeFile(Host("sub/ea data. sf"), 1);
  CHAR first[CCHMAXNAME] = "a";
  ASSERT_EQ(AddItem(lists_[0], first, 0), 0);
  LONG capacity = panels[0].capacity;
  // Apart from "ghost" and the empty name, these lead to something that exists: ..\a and
  // inner\deep are real files and EA DATA. SF is a housekeeping file. They must be refused because
  // they are not entries of this panel, not because a lookup fails.
  for (PCSZ bad : {"ghost", "", "..", ".", "inner\\deep", "..\\a", "EA DATA. SF"}) {
    CHAR name[CCHMAXNAME];
    std::strcpy(name, bad);
    EXPECT_EQ(AddItem(lists_[0], name, 0), -1) << bad;
  }
  EXPECT_EQ(AddItem(lists_[0], nullptr, 0), -1);
  EXPECT_EQ(Names(0), std::vector<std::string>{"a"});
  // A refused name must not cost slots either, so any growth has to wait until the entry is
  // accepted.
  EXPECT_EQ(panels[0].capacity, capacity);
  EXPECT_EQ(panels[0].stats.files, 1);
  EXPECT_TRUE(Notifications().empty());
}

// Read as a pattern, a*b would match aXb too. The sizes 42 and 1 show which file each entry was
// filled from.
TEST_F(PanelTest, AddItemTakesWildcardCharactersInANameLiterally) {
  MakeFile(Host("aXb"), 1);
  ASSERT_EQ(ChangeDir("S:\\", lists_[0]), 0);
  MakeFile(Host("a*b"), 42);
  CHAR name[CCHMAXNAME] = "a*b";
  EXPECT_EQ(AddItem(lists_[0], name, 0), 0);
  EXPECT_STREQ(name, "a*b");
  EXPECT_EQ(Names(0), (std::vector<std::string>{"a*b", "aXb"}));
  EXPECT_EQ(panels[0].entries[0].size, 42);
  EXPECT_EQ(panels[0].entries[1].size, 1);
}

// Needs a host file system that tells case apart. The comparison calls the twins equal, so the
// exact spelling decides which one is refreshed.
TEST_F(PanelTest, AddItemRefreshesTheCaseTwinItWasAskedFor) {
  MakeFile(Host("README"), 1);
  MakeFile(Host("readme"), 2);
  ASSERT_EQ(ChangeDir("S:\\", lists_[0]), 0);
  EXPECT_EQ(Names(0), (std::vector<std::string>{"README", "readme"}));
  MakeFile(Host("readme"), 20);
  CHAR name[CCHMAXNAME] = "readme";
  EXPECT_EQ(AddItem(lists_[0], name, 1), 1);
  EXPECT_EQ(panels[0].entries[0].size, 1);
  EXPECT_EQ(panels[0].entries[1].size, 20);
  EXPECT_EQ(FindItem("README", panels[0].entries, 2), 0);
  EXPECT_EQ(FindItem("readme", panels[0].entries, 2), 1);
  // With no exact match, the first entry that differs only in case is taken.
  EXPECT_EQ(FindItem("ReadMe", panels[0].entries, 2), 0);
}

// The entry listed as a file in row 1 has to leave that place, give back its 10 bytes and its file
// count, and come back as a directory in row 0. Refreshing it where it stood would break the sort
// order.
TEST_F(PanelTest, AddItemOfAFileThatBecameADirectoryMovesItAndRecounts) {
  MakeFile(Host("a"), 1);
  MakeFile(Host("thing"), 10);
  ASSERT_EQ(ChangeDir("S:\\", lists_[0]), 0);
  ASSERT_EQ(unlink(Host("thing").c_str()), 0);
  ASSERT_EQ(mkdir(Host("thing").c_str(), 0755), 0);
  CHAR name[CCHMAXNAME] = "thing";
  EXPECT_EQ(AddItem(lists_[0], name, 1), 0);
  EXPECT_EQ(Names(0), (std::vector<std::string>{"/thing", "a"}));
  EXPECT_EQ(panels[0].stats.dirs, 1);
  EXPECT_EQ(panels[0].stats.files, 1);
  EXPECT_EQ(panels[0].stats.totalBytes, 1);
  ASSERT_EQ(Rows(0).size(), 2u);
  EXPECT_EQ(State(0).rows[0].directory, 1);
  EXPECT_EQ(Rows(0)[1].substr(0, 2), "a ");
}

// The very next allocation fails. The caller gets -1 and the user a message, while entries, rows,
// counts and slots stay as they were.
TEST_F(PanelTest, AddItemReportsRunningOutOfMemoryAndLeavesThePanelAsItWas) {
  MakeFile(Host("a"), 1);
  ASSERT_EQ(ChangeDir("S:\\", lists_[0]), 0);
  MakeFile(Host("b"), 1);
  korvane::panels::testing::FailEntryAllocationsAfter(0);
  CHAR name[CCHMAXNAME] = "b";
  EXPECT_EQ(AddItem(lists_[0], name, 0), -1);
  EXPECT_EQ(Notifications(), std::vector<std::string>{"AddItem(). Unable to allocate memory"});
  EXPECT_EQ(Names(0), std::vector<std::string>{"a"});
  EXPECT_EQ(panels[0].stats.files, 1);
  EXPECT_EQ(panels[0].capacity, 64);
  EXPECT_EQ(Rows(0).size(), 1u);
}

// Nothing called y exists on disk, so RenameItem works from the entry it holds and keeps its size.
// With a gone, y belongs between m and z, hence the result 1.
TEST_F(PanelTest, RenameItemMovesTheRowUnselectedToItsNewPlace) {
  MakeFile(Host("a"), 1);
  MakeFile(Host("m"), 2);
  MakeFile(Host("z"), 3);
  ASSERT_EQ(ChangeDir("S:\\", lists_[0]), 0);
  Select(0, 0);
  CHAR name[CCHMAXNAME] = "y";
  EXPECT_EQ(RenameItem(lists_[0], 0, name), 1);
  EXPECT_EQ(Names(0), (std::vector<std::string>{"m", "y", "z"}));
  EXPECT_EQ(Rows(0)[1].substr(0, 2), "y ");
  EXPECT_NE(Rows(0)[1].find("        1 "), std::string::npos);  // size and date stay
  EXPECT_TRUE(standin::SelectedRows(lists_[0]).empty());
  EXPECT_EQ(panels[0].stats.totalBytes, 6);
}

// The caller passes the plain name; RenameItem adds the marker to the entry and to the buffer.
// Without it z-dir would sort among the files, below a-file.
TEST_F(PanelTest, RenameItemOfADirectoryKeepsItsMarker) {
  ASSERT_EQ(mkdir(Host("b-dir").c_str(), 0755), 0);
  ASSERT_EQ(mkdir(Host("c-dir").c_str(), 0755), 0);
  MakeFile(Host("a-file"), 1);
  ASSERT_EQ(ChangeDir("S:\\", lists_[0]), 0);
  CHAR name[CCHMAXNAME] = "z-dir";
  EXPECT_EQ(RenameItem(lists_[0], 0, name), 1);
  EXPECT_EQ(name[0], kDirMarker);
  EXPECT_STREQ(name + 1, "z-dir");
  EXPECT_EQ(Names(0), (std::vector<std::string>{"/c-dir", "/z-dir", "a-file"}));
  EXPECT_EQ(State(0).rows[1].directory, 1);
  EXPECT_EQ(Rows(0)[1].substr(0, 6), "z-dir ");
}

TEST_F(PanelTest, RenameItemToAWiderNameMarksThePanelForAReadAndRefusesBadInput) {
  MakeFile(Host("a"), 1);
  ASSERT_EQ(ChangeDir("S:\\", lists_[0]), 0);
  CHAR wide[CCHMAXNAME] = "a-much-wider-name-than-twelve";
  // Returns the entry's place, 0, even though its row is now too narrow, so callers have to look
  // at widthChanged to learn that a read is due. AddItem answers -1 in the same situation.
  EXPECT_EQ(RenameItem(lists_[0], 0, wide), 0);
  EXPECT_EQ(panels[0].widthChanged, 1);
  EXPECT_EQ(panels[0].nameWidth, 29);
  CHAR other[CCHMAXNAME] = "b";
  // There is one entry, so 1 is just past the end.
  EXPECT_EQ(RenameItem(lists_[0], 1, other), -1);
  EXPECT_EQ(RenameItem(lists_[0], -1, other), -1);
  CHAR empty[CCHMAXNAME] = "";
  EXPECT_EQ(RenameItem(lists_[0], 0, empty), -1);
  EXPECT_EQ(Names(0), std::vector<std::string>{"a-much-wider-name-than-twelve"});
}

// ---------------------------------------------------------------------------------------------
// Counters and the information line.

TEST_F(PanelTest, CountSelectionCountsTheSelectedRows) {
  for (int i = 0; i < 3; ++i) ASSERT_EQ(mkdir(Host("d" + std::to_string(i)).c_str(), 0755), 0);
  // Sizes: 2 * 150 + 17 * 200 + 300 = 4000. The numbers start at 10 so that names sort in the
  // order they are made.
  for (int i = 0; i < 20; ++i)
    MakeFile(Host("f" + std::to_string(10 + i)), i < 2 ? 150 : i == 19 ? 300 : 200);
  ASSERT_EQ(ChangeDir("S:\\", lists_[0]), 0);
  EXPECT_EQ(panels[0].stats.totalBytes, 4000);
  // Rows 0 to 2 are the directories, so this picks d1, and rows 3 and 4 are the two files of 150
  // bytes: one directory, two files, 300 bytes.
  Select(0, 1);
  Select(0, 3);
  Select(0, 4);
  CountSelection(lists_[0], 0);
  ShowInfoLine(lists_[0]);
  EXPECT_EQ(InfoText(), "Dirs: 001/003    Files: 002/020    Bytes: 00000300/00004000");
}

// The owner of a list keeps the counters in step with the selections the list posts, as the
// main window does.
MRESULT CountingOwnerProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg != DWN_SELECT) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  // The left list has id 203 and the right one 204.
  Panel& panel = panels[SHORT1FROMMP(mp1) == 203 ? 0 : 1];
  const LONG row = ROWFROMIDMP(mp1);
  // The second short says whether the row was selected or deselected, the first whether it is a
  // directory.
  const int step = SHORT2FROMMP(mp2) ? 1 : -1;
  if (SHORT1FROMMP(mp2) != 0) {
    panel.stats.selectedDirs += step;
  } else {
    panel.stats.selectedFiles += step;
    // The row number dates from when the notice was posted, and the entry may have gone since
    // then.
    if (row >= 0 && row < panel.entries.Count())
      panel.stats.selectedBytes += step * panel.entries[row].size;
  }
  return 0;
}

// change stands for work that runs between the click and the moment its notice is handled.
struct PostedSelectionCase {
  const char* what;
  std::function<void(HWND list)> change;
};

// A click changes a row and posts its notification; work that the worker handed over may run
// before the owner handles it. Whatever that work does to the rows or the counters, once the
// queue is empty the counters describe the rows the list shows selected.
TEST_F(PanelTest, ASelectionPostedBeforeAChangeIsCountedBeforeIt) {
  const std::vector<PostedSelectionCase> cases = {
      {"re-reading", [](HWND list) { ChangeDir("S:\\", list); }},
      {"a recount", [](HWND list) { CountSelection(list, 0); }},
      {"removing the row", [](HWND list) { RemoveItem(list, 1); }},
      {"adding a row above it",
       [](HWND list) {
         CHAR name[CCHMAXNAME] = "a0";
         AddItem(list, name, 0);
       }},
      {"deselecting all", [](HWND list) { DeselectAllCommand(list, 0); }},
      {"selecting all", [](HWND list) { SelectAllCommand(list, 0); }},
  };
  ASSERT_TRUE(WinRegisterClass(hab_, "CountingOwner", CountingOwnerProc, 0, 0));
  const HWND owner = WinCreateWindow(HWND_OBJECT, "CountingOwner", "", 0, 0, 0, 0, 0, NULLHANDLE,
                                     HWND_TOP, 1, nullptr, nullptr);
  ASSERT_TRUE(owner);
  // Notices go to a list's owner, so the list needs this window as its owner for the changes to
  // find the ones still waiting.
  ASSERT_TRUE(WinSetOwner(lists_[0], owner));
  for (const PostedSelectionCase& c : cases) {
    // Clears what the previous round left, a0 in particular, so that each round starts with b in
    // row 1.
    for (const char* name : {"a", "b", "c", "a0"}) std::remove(Host(name).c_str());
    MakeFile(Host("a"), 10);
    MakeFile(Host("b"), 20);
    MakeFile(Host("c"), 30);
    ASSERT_EQ(ChangeDir("S:\\", lists_[0]), 0) << c.what;
    // Made after the read, so the panel does not know it until the case that adds it.
    MakeFile(Host("a0"), 5);
    // Row 1 (b, 20 bytes) is clicked; its notification waits in the queue.
    Select(0, 1);
    ASSERT_TRUE(WinPostMsg(owner, DWN_SELECT, MPFROMIDROW(203, 1), MPFROM2SHORT(0, 1)));
    // Adding a0 shows what is at stake: it takes row 1 and moves b to row 2. A notice for row 1
    // handled after that would count a0's 5 bytes in place of b's 20, so it has to be dealt with
    // before the rows move.
    c.change(lists_[0]);
    QMSG qmsg;
    while (WinPeekMsg(hab_, &qmsg, NULLHANDLE, 0, 0, PM_REMOVE)) WinDispatchMsg(hab_, &qmsg);

    // The expected values come from the rows the list shows selected now, so the same check serves
    // changes that keep, move or clear the selection.
    LONGLONG selectedBytes = 0;
    const std::vector<LONG> selected = standin::SelectedRows(lists_[0]);
    for (LONG row : selected) selectedBytes += panels[0].entries[row].size;
    EXPECT_EQ(panels[0].stats.selectedFiles, static_cast<LONG>(selected.size())) << c.what;
    EXPECT_EQ(panels[0].stats.selectedBytes, selectedBytes) << c.what;
    EXPECT_EQ(panels[0].stats.selectedDirs, 0) << c.what;
  }
  // Detached first, so the list is not left with an owner that no longer exists.
  WinSetOwner(lists_[0], NULLHANDLE);
  WinDestroyWindow(owner);
}

TEST_F(PanelTest, TheInformationLineIsSetOnlyWhenItsTextChanges) {
  MakeFile(Host("a"), 1);
  ASSERT_EQ(ChangeDir("S:\\", lists_[0]), 0);
  // The read has already set the line, so repeating the same text must not set it again. After the
  // selection changes, two calls may add just one.
  int sets = InfoLineSets();
  ShowInfoLine(lists_[0]);
  ShowInfoLine(lists_[0]);
  EXPECT_EQ(InfoLineSets(), sets);
  Select(0, 0);
  CountSelection(lists_[0], 0);
  ShowInfoLine(lists_[0]);
  ShowInfoLine(lists_[0]);
  EXPECT_EQ(InfoLineSets(), sets + 1);
}

TEST_F(PanelTest, ReadingWithUpdatesOffLeavesTheInformationLineAlone) {
  MakeFile(Host("a"), 1);
  WinSetWindowText(infoLine, "Welcome to Korvane!");
  // With this at 0 a read must not write over a message the user is meant to see.
  updateInfoLine = 0;
  ASSERT_EQ(ChangeDir("S:\\", lists_[0]), 0);
  EXPECT_EQ(InfoText(), "Welcome to Korvane!");
}

TEST_F(PanelTest, RefreshSourceInfoShowsTheSourcePanel) {
  MakeFile(Host("left"), 1);
  ASSERT_EQ(mkdir(Host("r").c_str(), 0755), 0);
  MakeFile(Host("r/one"), 2);
  MakeFile(Host("r/two"), 3);
  // Keeps both reads from writing the line, so the text below can come from RefreshSourceInfo
  // alone.
  updateInfoLine = 0;
  ASSERT_EQ(ChangeDir("S:\\", lists_[0]), 0);
  ASSERT_EQ(ChangeDir("S:\\r", lists_[1]), 0);
  sourceList = lists_[1];
  // Emptied so that the next checks show whether the free space was written. The second argument
  // asks for the information line, the third for the free space.
  State(1).headerRight.clear();
  RefreshSourceInfo(NULLHANDLE, 1, 0);
  EXPECT_EQ(InfoText(), "Dirs: 000/000    Files: 000/002    Bytes: 00000000/00000005");
  EXPECT_EQ(State(1).headerRight, "");
  RefreshSourceInfo(NULLHANDLE, 0, 1);
  EXPECT_FALSE(State(1).headerRight.empty());
}

TEST_F(PanelTest, FreeSpaceFollowsTheUnitSettingsAndFailsForADriveNotReady) {
  ASSERT_EQ(ChangeDir("S:\\", lists_[0]), 0);
  settings.denomination = 0;
  settings.useDenomination = 0;
  EXPECT_EQ(ShowFreeSpace(lists_[0], 19), 0);
  struct statvfs fs;
  ASSERT_EQ(statvfs(root_.c_str(), &fs), 0);
  long long shown = std::stoll(State(0).headerRight);
  long long expected = static_cast<long long>(fs.f_bavail) * fs.f_frsize;
  EXPECT_NEAR(static_cast<double>(shown), static_cast<double>(expected), expected * 0.01 + 65536);
  // With useDenomination off, the text has to be digits alone.
  EXPECT_EQ(State(0).headerRight.find_first_not_of("0123456789"), std::string::npos);
  State(0).headerRight = "kept";
  EXPECT_EQ(ShowFreeSpace(lists_[0], 20), 1);  // T: is not ready
  // Letters start at 1, so 0 names no drive. Both failures return 1 and must leave the old header
  // text in place.
  EXPECT_EQ(ShowFreeSpace(lists_[0], 0), 1);
  EXPECT_EQ(State(0).headerRight, "kept");
}

// ---------------------------------------------------------------------------------------------
// Changing directories.

TEST_F(PanelTest, ChangeSourceDirDropsATrailingBackslashAndActivatesTheList) {
  ASSERT_EQ(mkdir(Host("OS2").c_str(), 0755), 0);
  // ChangeSourceDir takes no list; it acts on whichever one is the source.
  sourceList = lists_[1];
  EXPECT_EQ(ChangeSourceDir("S:\\OS2\\"), 0);
  EXPECT_STREQ(panels[1].path, "S:\\OS2");
  EXPECT_EQ(panels[1].loaded, 1);
  EXPECT_EQ(State(1).active, 1);
  // The root keeps its backslash, because "S:" without it would mean the drive's current
  // directory.
  EXPECT_EQ(ChangeSourceDir("S:\\"), 0);
  EXPECT_STREQ(panels[1].path, "S:\\");
  // The result is 0 even though T: is not ready; loaded tells whether a directory was read.
  EXPECT_EQ(ChangeSourceDir("T:\\"), 0);
  EXPECT_EQ(panels[1].loaded, 0);
  EXPECT_EQ(State(1).headerLeft, "<no directory read>");
}

TEST_F(PanelTest, GotoParentClimbsToTheRootAndStopsThere) {
  ASSERT_EQ(mkdir(Host("DATA").c_str(), 0755), 0);
  ASSERT_EQ(mkdir(Host("DATA/SUB").c_str(), 0755), 0);
  ASSERT_EQ(ChangeDir("S:\\DATA\\SUB", lists_[0]), 0);
  GotoParent(0);
  EXPECT_STREQ(panels[0].path, "S:\\DATA");
  EXPECT_EQ(Names(0), std::vector<std::string>{"/SUB"});
  GotoParent(0);
  EXPECT_STREQ(panels[0].path, "S:\\");
  EXPECT_EQ(Names(0), std::vector<std::string>{"/DATA"});
  // Already at the root: the path stays and the information line says why nothing happened.
  GotoParent(0);
  EXPECT_STREQ(panels[0].path, "S:\\");
  EXPECT_EQ(InfoText(), "Can't do a parent in the root dir!");
}

TEST_F(PanelTest, GotoParentGoesThroughTheEntryOpenerAndOnlyForALoadedPanel) {
  // Static, so that the lambda can reach it without a capture; cleared below because it would
  // otherwise keep the calls of an earlier run.
  static std::vector<std::pair<ULONG, std::string>> calls;
  calls.clear();
  OpenEntryHook = [](ULONG id, PCSZ name) {
    calls.emplace_back(id, name);
    return 0;
  };
  // Loads the right panel alone, so of the three calls below just GotoParent(1) may reach the
  // hook. Index 2 is no panel at all.
  ASSERT_EQ(ChangeDir("S:\\", lists_[1]), 0);
  GotoParent(1);
  GotoParent(0);  // never loaded
  GotoParent(2);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].first, 204u);
  EXPECT_EQ(calls[0].second, "..");
}

// ---------------------------------------------------------------------------------------------
// Big directories: indices beyond 16 bits.

TEST_F(PanelTest, ADirectoryOfMoreThan65535EntriesIsListedWhole) {
  // More than 16 bits can number: cut to a short, row 69000 would become 3464.
  constexpr int kFiles = 70000;
  ASSERT_EQ(mkdir(Host("big").c_str(), 0755), 0);
  char name[32];
  for (int i = 0; i < kFiles; ++i) {
    // Six digits with leading zeros make the sorted order the numeric one, so row n holds the file
    // numbered n.
    std::snprintf(name, sizeof name, "big/f%06d", i);
    int fd = open(Host(name).c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    close(fd);
  }
  ASSERT_EQ(ChangeDir("S:\\big", lists_[0]), 0);
  EXPECT_EQ(panels[0].stats.files, kFiles);
  ASSERT_EQ(State(0).rows.size(), size_t(kFiles));
  EXPECT_EQ(State(0).rows[69999].text.substr(0, 7), "f069999");
  // As a short this row would be 0xFFFF, the mark for no row, so it is the one most easily lost.
  Select(0, 65535);
  Select(0, 69000);
  CountSelection(lists_[0], 0);
  EXPECT_EQ(panels[0].stats.selectedFiles, 2);
  // The rows behind the gap move up by one, so f069001 now answers to 69000, while f065535 lies
  // before it and keeps its place.
  RemoveItem(lists_[0], 69000);
  EXPECT_EQ(State(0).rows.size(), size_t(kFiles - 1));
  EXPECT_EQ(State(0).rows[69000].text.substr(0, 7), "f069001");
  EXPECT_EQ(FindItem("f069001", panels[0].entries, kFiles - 1), 69000);
  EXPECT_EQ(FindItem("f065535", panels[0].entries, kFiles - 1), 65535);
}

}  // namespace

namespace {

// File operations run on a second thread and reach the lists, which belong to the thread that
// made them, through synchronous sends.
TEST_F(PanelTest, EditsFromAnotherThreadReachTheListsThroughSends) {
  MakeFile(Host("a"), 1);
  ASSERT_EQ(ChangeDir("S:\\", lists_[0]), 0);
  MakeFile(Host("b"), 2);
  MakeFile(Host("c"), 3);
  // -9 is no row and not the -1 of a refusal, so a call that never ran would show.
  LONG results[3] = {-9, -9, -9};
  HMQ mainQueue = hmq_;
  HWND list = lists_[0];
  std::thread worker([&] {
    // A thread needs its own message queue before it can send messages to windows of another
    // thread.
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    CHAR b[CCHMAXNAME] = "b", c[CCHMAXNAME] = "c";
    results[0] = AddItem(list, b, 0);
    results[1] = AddItem(list, c, 0);
    // The list goes from a, b, c to b, c, so row 0 is now b. Renamed to z it sorts behind c, hence
    // the result 1.
    RemoveItem(list, 0);
    CHAR z[CCHMAXNAME] = "z";
    results[2] = RenameItem(list, 0, z);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    // Posted last, so it ends the main thread's loop once the edits are done.
    WinPostQueueMsg(mainQueue, WM_QUIT, MPVOID, MPVOID);
  });
  // The worker's sends wait until this thread takes them, so it has to keep fetching messages.
  // Joining before the loop would leave both threads waiting for each other.
  QMSG message;
  while (WinGetMsg(hab_, &message, NULLHANDLE, 0, 0)) WinDispatchMsg(hab_, &message);
  worker.join();
  EXPECT_EQ(results[0], 1);
  EXPECT_EQ(results[1], 2);
  EXPECT_EQ(results[2], 1);
  EXPECT_EQ(Names(0), (std::vector<std::string>{"c", "z"}));
  ASSERT_EQ(Rows(0).size(), 2u);
  EXPECT_EQ(Rows(0)[0].substr(0, 2), "c ");
  EXPECT_EQ(Rows(0)[1].substr(0, 2), "z ");
}

}  // namespace

namespace {

// The list ids of the selection notices the lists' owner got, in order.
std::vector<USHORT>& NoticedLists() {
  static std::vector<USHORT> ids;
  return ids;
}

MRESULT NoticeCounter(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  // Noted when delivered, not when posted, so a notice that is dropped from the queue leaves no
  // trace here.
  if (msg == DWN_SELECT) NoticedLists().push_back(SHORT1FROMMP(mp1));
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// A click selects a row and posts its notice; a re-read that runs before the owner takes the
// notice must not let it count against the new rows, while the other list's notice still counts.
TEST_F(PanelTest, SelectionNoticesQueuedBeforeAReReadAreDroppedForThatListOnly) {
  MakeFile(Host("a"), 5);
  MakeFile(Host("b"), 7);
  ASSERT_TRUE(WinRegisterClass(hab_, "NoticeCounter", NoticeCounter, 0, 0));
  HWND owner = WinCreateWindow(HWND_OBJECT, "NoticeCounter", "", 0, 0, 0, 0, 0, NULLHANDLE,
                               HWND_TOP, 0, nullptr, nullptr);
  ASSERT_TRUE(owner);
  for (HWND list : lists_) WinSetOwner(list, owner);
  NoticedLists().clear();
  ASSERT_EQ(ChangeDir("S:\\", lists_[0]), 0);
  ASSERT_EQ(ChangeDir("S:\\", lists_[1]), 0);

  // One notice per list, both posted while the owner has yet to fetch anything: row 1 of the left
  // list, then row 0 of the right one.
  WinPostMsg(owner, DWN_SELECT, MPFROMIDROW(203, 1), MPFROM2SHORT(0, 1));
  WinPostMsg(owner, DWN_SELECT, MPFROMIDROW(204, 0), MPFROM2SHORT(0, 1));
  ASSERT_EQ(ChangeDir("S:\\", lists_[0]), 0);
  // No messages have been fetched by the test yet, so the right list's notice was delivered from
  // within ChangeDir itself.
  EXPECT_EQ(NoticedLists(), std::vector<USHORT>{204}) << "the other list's notice, at once";
  QMSG left;
  // Nothing may stay behind: a leftover notice would later be counted against the rows of the new
  // listing.
  EXPECT_FALSE(WinPeekMsg(hab_, &left, owner, DWN_SELECT, DWN_SELECT, PM_REMOVE));
  EXPECT_EQ(panels[0].stats.selectedFiles, 0);
  WinDestroyWindow(owner);
}

}  // namespace
