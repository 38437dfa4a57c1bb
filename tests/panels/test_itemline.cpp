// Display lines, dates, attributes, free-space texts and counter texts, without windows.
#include <gtest/gtest.h>

#include <cstring>

#include "panels/dirwindow_msgs.h"
#include "panels/itemline.h"
#include "platform/dos.h"

using namespace korvane::panels;

namespace {

// Packs a date into 16 bits: years since 1980 from bit 9 up, the month in bits 5 to 8, the day in
// the low five bits. Date(1994, 1, 3) is 14 << 9 | 1 << 5 | 3, which is 7203. Nothing is
// range-checked, which lets the table build months 0 and 13.
USHORT Date(int year, int month, int day) {
  return static_cast<USHORT>(((year - 1980) << 9) | (month << 5) | day);
}
USHORT Time(int hours, int minutes, int seconds) {
  // Seconds are kept in steps of two so that they fit in five bits; 23:59:58 stores 29. Time(9, 5,
  // 0) is 18432 | 160, which is 18592.
  return static_cast<USHORT>((hours << 11) | (minutes << 5) | (seconds / 2));
}

// Builds an entry the way a panel holds it: a directory's name starts with kDirMarker, so the
// visible name begins at name + 1. The name must leave room for that marker and the terminator, as
// neither copy checks the length.
PanelEntry Entry(PCSZ name, ULONG attributes, LONGLONG size, USHORT date, USHORT time) {
  PanelEntry entry{};
  if (attributes & FILE_DIRECTORY) {
    entry.name[0] = kDirMarker;
    std::strcpy(entry.name + 1, name);
  } else {
    std::strcpy(entry.name, name);
  }
  entry.attributes = attributes;
  entry.size = size;
  entry.writeDate = date;
  entry.writeTime = time;
  return entry;
}

// One expected line. nameWidth is the width of the name column in screen cells, not bytes, and may
// be smaller than the name or even negative.
struct LineCase {
  const char* what;
  PanelEntry entry;
  LONG nameWidth;
  const char* line;
};

class ItemLines : public ::testing::TestWithParam<LineCase> {};

// Compares the whole string, so padding and the trailing blank count too: file lines end in a
// blank, directory lines do not.
TEST_P(ItemLines, AreExactlyAsFormatted) {
  const LineCase& c = GetParam();
  EXPECT_EQ(FormatItemLine(c.entry, c.nameWidth), c.line) << c.what;
}

const USHORT kJan94 = Date(1994, 1, 3), k0905 = Time(9, 5, 0);

INSTANTIATE_TEST_SUITE_P(
    Table, ItemLines,
    ::testing::Values(
        LineCase{"read-only archived file",
                 Entry("notes.txt", FILE_READONLY | FILE_ARCHIVED, 1234, kJan94, k0905), 12,
                 "notes.txt         1234 R--A 09:05   3-Jan-94 "},
        LineCase{"directory: no size, no trailing space",
                 Entry("OS2", FILE_DIRECTORY, 0, kJan94, k0905), 12,
                 "OS2                    ---- 09:05   3-Jan-94"},
        LineCase{"hidden system file", Entry("io.sys", FILE_HIDDEN | FILE_SYSTEM, 0, kJan94, k0905),
                 12, "io.sys               0 -HS- 09:05   3-Jan-94 "},
        LineCase{"hidden system archived",
                 Entry("io.sys", FILE_HIDDEN | FILE_SYSTEM | FILE_ARCHIVED, 0, kJan94, k0905), 12,
                 "io.sys               0 -HSA 09:05   3-Jan-94 "},
        LineCase{"a billion bytes widens the size column by one",
                 Entry("big", 0, 1000000000, kJan94, k0905), 12,
                 "big          1000000000 ---- 09:05   3-Jan-94 "},
        LineCase{"5 GiB shows whole", Entry("huge.img", 0, 5368709120LL, kJan94, k0905), 12,
                 "huge.img     5368709120 ---- 09:05   3-Jan-94 "},
        LineCase{"2026 shows 26, keeping the width",
                 Entry("new.txt", 0, 7, Date(2026, 12, 20), Time(23, 59, 58)), 12,
                 "new.txt              7 ---- 23:59  20-Dec-26 "},
        LineCase{"2000 shows 00", Entry("y2k", 0, 1, Date(2000, 1, 1), Time(0, 0, 0)), 12,
                 "y2k                  1 ---- 00:00   1-Jan-00 "},
        LineCase{"1980 is the first year", Entry("old", 0, 1, Date(1980, 1, 1), 0), 12,
                 "old                  1 ---- 00:00   1-Jan-80 "},
        LineCase{"a month of 0 has no name", Entry("odd", 0, 1, Date(1990, 0, 5), 0), 12,
                 "odd                  1 ---- 00:00   5-??\?-90 "},
        LineCase{"a month of 13 has no name", Entry("odd", 0, 1, Date(1990, 13, 5), 0), 12,
                 "odd                  1 ---- 00:00   5-??\?-90 "},
        LineCase{"a name longer than the column is not cut",
                 Entry("a-rather-long-name.txt", 0, 1, kJan94, k0905), 4,
                 "a-rather-long-name.txt         1 ---- 09:05   3-Jan-94 "},
        LineCase{"UTF-8 names pad by characters", Entry("caf\xC3\xA9", 0, 1, kJan94, k0905), 6,
                 "caf\xC3\xA9           1 ---- 09:05   3-Jan-94 "},
        LineCase{"wide characters take two cells",
                 Entry("\xE6\x97\xA5\xE6\x9C\xAC", 0, 1, kJan94, k0905), 6,
                 "\xE6\x97\xA5\xE6\x9C\xAC           1 ---- 09:05   3-Jan-94 "},
        LineCase{"an emoji takes two cells", Entry("a\xF0\x9F\x98\x80", 0, 1, kJan94, k0905), 6,
                 "a\xF0\x9F\x98\x80            1 ---- 09:05   3-Jan-94 "},
        LineCase{"combining marks take none", Entry("e\xCC\x81u\xCC\x88", 0, 1, kJan94, k0905), 6,
                 "e\xCC\x81u\xCC\x88             1 ---- 09:05   3-Jan-94 "},
        LineCase{"a stray byte of another encoding is one cell",
                 Entry("caf\xE9", 0, 1, kJan94, k0905), 6,
                 "caf\xE9           1 ---- 09:05   3-Jan-94 "},
        LineCase{"a narrow column below zero pads nothing", Entry("x", 0, 1, kJan94, k0905), -5,
                 "x         1 ---- 09:05   3-Jan-94 "}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// Everything besides the name column takes 1 + 9 + 1 + 4 + 1 + 5 + 2 + 9 + 1 = 33 characters, less
// the closing blank for a directory. The names are ASCII, so size() in bytes equals the width in
// cells.
TEST(ItemLineWidth, FileLinesAreNameWidthPlus33AndDirectoriesPlus32) {
  for (LONG width : {12L, 45L, 226L, 300L}) {
    EXPECT_EQ(FormatItemLine(Entry("f", 0, 5, kJan94, k0905), width).size(), size_t(width + 33));
    EXPECT_EQ(FormatItemLine(Entry("d", FILE_DIRECTORY, 0, kJan94, k0905), width).size(),
              size_t(width + 32));
  }
}

// Together with its marker and terminator this name fills 257 characters of the entry. The marker
// must not show: the line starts with the name itself.
TEST(ItemLineWidth, ADirectoryNameOf255CharactersShowsWhole) {
  std::string name(255, 'd');
  std::string line = FormatItemLine(Entry(name.c_str(), FILE_DIRECTORY, 0, kJan94, k0905), 255);
  EXPECT_EQ(line.size(), 255u + 32);
  EXPECT_EQ(line.substr(0, 255), name);
}

// denomination picks the unit: 0 bytes, 1 kilobytes, 2 megabytes. useDenomination decides whether
// the unit's letters follow the number.
struct FreeCase {
  ULONGLONG bytes;
  int denomination, useDenomination;
  const char* text;
};

class FreeSpaceTexts : public ::testing::TestWithParam<FreeCase> {};

TEST_P(FreeSpaceTexts, FollowTheUnitSettings) {
  const FreeCase& c = GetParam();
  EXPECT_EQ(FormatFreeSpace(c.bytes, c.denomination, c.useDenomination), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FreeSpaceTexts,
    ::testing::Values(FreeCase{1048576, 1, 1, "1024kb"}, FreeCase{1048576, 1, 0, "1024"},
                      FreeCase{1048576, 2, 1, "1mb"}, FreeCase{1048576, 0, 1, "1048576b"},
                      FreeCase{1048576, 7, 1, "1mb"}, FreeCase{1048576, -1, 0, "1"},
                      FreeCase{1023, 1, 1, "0kb"},
                      // Above 4 GiB nothing wraps and bytes never print negative.
                      FreeCase{3000000000000ULL, 0, 1, "3000000000000b"},
                      FreeCase{3000000000000ULL, 1, 1, "2929687500kb"},
                      FreeCase{3000000000000ULL, 2, 1, "2861022mb"},
                      FreeCase{3000000000ULL, 0, 0, "3000000000"}));

// The initialisers run total bytes, selected bytes, files, selected files, directories, selected
// directories, while the text puts selected before total. Counts are zero-filled to three digits
// and bytes to eight, and larger numbers simply widen the text.
TEST(InfoLineText, ShowsSelectedAndTotalCounts) {
  PanelStats stats{4000, 300, 20, 2, 3, 1};
  EXPECT_EQ(FormatInfoLine(stats), "Dirs: 001/003    Files: 002/020    Bytes: 00000300/00004000");
  PanelStats big{5368709120LL * 3, 5368709120LL, 100000, 1, 1200, 0};
  EXPECT_EQ(FormatInfoLine(big),
            "Dirs: 000/1200    Files: 001/100000    Bytes: 5368709120/16106127360");
}

// Each letter has a fixed place, with a dash where its bit is clear, so FILE_SYSTEM alone gives
// --S-.
TEST(Attributes, LettersStandForTheirBitsAndTheDirectoryBitIsNotShown) {
  EXPECT_EQ(FormatAttributes(0), "----");
  EXPECT_EQ(FormatAttributes(FILE_DIRECTORY), "----");
  EXPECT_EQ(FormatAttributes(FILE_READONLY | FILE_HIDDEN | FILE_SYSTEM | FILE_ARCHIVED), "RHSA");
  EXPECT_EQ(FormatAttributes(FILE_SYSTEM), "--S-");
}

// A row of up to 31 bits travels beside a 16-bit value that must come back untouched, so the row's
// upper part cannot lie in the second short, where a plain MPFROM2SHORT would have it. The rows
// sit around the edges where 16-bit signed and unsigned values run out.
TEST(WideRowIndices, TravelExactlyAndStayCompatibleBelow0xFFFF) {
  for (LONG row : {0L, 1L, 32767L, 32768L, 65534L, 65535L, 65536L, 100000L, 0x7FFFFFFFL}) {
    EXPECT_EQ(ROWFROMMP(MPFROMROW(row, 1)), row);
    EXPECT_EQ(SHORT2FROMMP(MPFROMROW(row, 1)), 1) << row;
    EXPECT_EQ(ROWFROMMR(MRFROMROW(row)), row);
    EXPECT_EQ(ROWFROMIDMP(MPFROMIDROW(204, row)), row);
    EXPECT_EQ(SHORT1FROMMP(MPFROMIDROW(204, row)), 204) << row;
  }
  // What 16-bit senders and receivers make of the same values.
  EXPECT_EQ(MPFROMROW(5, 1), MPFROM2SHORT(5, 1));
  // kNoRow must look like 0xFFFF to code that reads one short, and a bare 0xFFFF must read back as
  // kNoRow. Row 65535 sent through the row macros still comes back as itself in the loop above.
  EXPECT_EQ(MPFROMROW(kNoRow), MPFROMSHORT(0xFFFF));
  EXPECT_EQ(ROWFROMMP(MPFROMSHORT(0xFFFF)), kNoRow);
  EXPECT_EQ(SHORT1FROMMR(MRFROMROW(kNoRow)), 0xFFFF);
  EXPECT_EQ(MPFROMIDROW(203, 7), MPFROM2SHORT(203, 7));
  EXPECT_EQ(ROWFROMIDMP(MPFROM2SHORT(203, 0xFFFF)), kNoRow);
}

}  // namespace
