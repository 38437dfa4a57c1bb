// Name rules that need no disk: search patterns, edit-name patterns, packed dates.
#include "platform/dos.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace {

struct MatchCase {
  const char* pattern;
  const char* name;
  bool matches;
};

class SearchPattern : public ::testing::TestWithParam<MatchCase> {};

TEST_P(SearchPattern, MatchesAsTheOriginalPlatform) {
  const MatchCase& c = GetParam();
  EXPECT_EQ(korvane::platform::MatchSearchPattern(c.pattern, c.name), c.matches)
      << c.pattern << " against " << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Table, SearchPattern,
    ::testing::Values(
        // "*.*" takes every name, dotted or not, and the directory entries.
        MatchCase{"*.*", "readme", true}, MatchCase{"*.*", "a.b.c", true},
        MatchCase{"*.*", ".", true}, MatchCase{"*.*", "..", true},
        MatchCase{"*.*", ".profile", true}, MatchCase{"*", "anything.at.all", true},
        // Letters match in either case.
        MatchCase{"*.TXT", "notes.txt", true}, MatchCase{"Notes.Txt", "NOTES.TXT", true},
        MatchCase{"*.txt", "notes.txt.bak", false}, MatchCase{"*.txt", "txt", false},
        // "*" crosses dots; "?" is one character, or none at the end or before a dot.
        MatchCase{"a*z", "a.b.z", true}, MatchCase{"a?c", "abc", true},
        MatchCase{"a?c", "ac", false}, MatchCase{"a??", "a", true},
        MatchCase{"a??.txt", "a.txt", true}, MatchCase{"???", "abcd", false},
        MatchCase{"?", "", true},
        // A trailing dot or ".*" also takes names without an extension.
        MatchCase{"*.", "readme", true}, MatchCase{"readme.*", "readme", true},
        MatchCase{"readme.*", "readme.md", true}, MatchCase{"*.", "a.b", false},
        MatchCase{"x*", "ax", false}, MatchCase{"*x", "ax", true},
        MatchCase{"*a*b*", "xxaxxbxx", true}, MatchCase{"*a*b*", "xxbxxaxx", false},
        // Bytes above 0x7F compare exactly.
        MatchCase{"\xc3\xa9*", "\xc3\xa9t\xc3\xa9", true},
        MatchCase{"\xc3\x89*", "\xc3\xa9t\xc3\xa9", false}));

struct EditCase {
  const char* name;
  const char* pattern;
  const char* result;
};

class EditName : public ::testing::TestWithParam<EditCase> {};

TEST_P(EditName, FollowsTheCopyAndRenameRules) {
  const EditCase& c = GetParam();
  BYTE target[CCHMAXPATH];
  ASSERT_EQ(DosEditName(1, c.name, c.pattern, target, sizeof target), NO_ERROR);
  EXPECT_STREQ(reinterpret_cast<char*>(target), c.result) << c.name << " with " << c.pattern;
}

INSTANTIATE_TEST_SUITE_P(
    Table, EditName,
    ::testing::Values(
        EditCase{"a.txt", "*.bak", "a.bak"}, EditCase{"notes.txt", "*.bak", "notes.bak"},
        EditCase{"readme", "*.bak", "readme.bak"}, EditCase{"a.b.txt", "*.bak", "a.b.bak"},
        EditCase{"a.b.txt", "*.*", "a.b.txt"}, EditCase{"a.b.txt", "*.*.bak", "a.b.bak"},
        EditCase{"a.txt", "*", "a.txt"}, EditCase{"a.txt", "*.*", "a.txt"},
        EditCase{"abc.txt", "?x*", "axc.txt"}, EditCase{"a.txt", "?x*", "ax.txt"},
        EditCase{"abcdef.txt", "??.*", "ab.txt"}, EditCase{"abc.doc", "?.txt", "a.txt"},
        EditCase{"abc.txt", "*.", "abc"}, EditCase{"abc", "x*", "xbc"},
        EditCase{"report.txt", "new_*", "new_rt.txt"}, EditCase{"a.txt", "b*.*", "b.txt"},
        EditCase{"file.tar.gz", "*.zip", "file.tar.zip"}, EditCase{"abc", "*x", "abcx"},
        EditCase{"axb", "*x", "ax"}, EditCase{".bashrc", "*.bak", ".bak"},
        // A plain name is used as it stands, dots and all.
        EditCase{"a.txt", "plain.name.", "plain.name."}, EditCase{"x.y.z", "abc", "abc"},
        // Only the last component is edited; a directory in the pattern stays in front.
        EditCase{"a.txt", "sub\\*.bak", "sub\\a.bak"}));

TEST(EditNameService, RefusesOtherLevelsAndShortBuffers) {
  BYTE target[8];
  EXPECT_EQ(DosEditName(2, "a.txt", "*.bak", target, sizeof target), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(DosEditName(1, "abcdefgh.txt", "*.bak", target, sizeof target), ERROR_BUFFER_OVERFLOW);
  EXPECT_EQ(DosEditName(1, "a.txt", "*.bak", target, 6), NO_ERROR);
  EXPECT_STREQ(reinterpret_cast<char*>(target), "a.bak");
}

struct DateCase {
  int year, month, day, hour, minute, second;
  unsigned packedDate, packedTime;
};

class PackedDates : public ::testing::TestWithParam<DateCase> {
 protected:
  void SetUp() override {
    setenv("TZ", "UTC", 1);
    tzset();
  }
};

TEST_P(PackedDates, PackLocalTime) {
  const DateCase& c = GetParam();
  struct tm when {};
  when.tm_year = c.year - 1900;
  when.tm_mon = c.month - 1;
  when.tm_mday = c.day;
  when.tm_hour = c.hour;
  when.tm_min = c.minute;
  when.tm_sec = c.second;
  long long seconds = timegm(&when);
  FDATE date;
  FTIME time;
  korvane::platform::PackTime(seconds, date, time);
  EXPECT_EQ(korvane::platform::DateAsUShort(date), c.packedDate);
  EXPECT_EQ(korvane::platform::TimeAsUShort(time), c.packedTime);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PackedDates,
    ::testing::Values(
        // 3 January 1994, 09:05:07: day 3, month 1, year 14; 9 h, 5 min, 3 two-second steps.
        DateCase{1994, 1, 3, 9, 5, 7, 3 | (1 << 5) | (14 << 9), 3 | (5 << 5) | (9 << 11)},
        DateCase{1980, 1, 1, 0, 0, 0, 1 | (1 << 5), 0},
        // Anything before 1980 shows as its first moment.
        DateCase{1979, 12, 31, 23, 59, 59, 1 | (1 << 5), 0},
        DateCase{1970, 1, 1, 0, 0, 0, 1 | (1 << 5), 0},
        DateCase{2026, 12, 20, 23, 59, 58, 20 | (12 << 5) | (46 << 9), 29 | (59 << 5) | (23 << 11)},
        // Past the last year the field holds, the last moment it can show.
        DateCase{2200, 6, 1, 12, 0, 0, 31 | (12 << 5) | (127 << 9), 29 | (59 << 5) | (23 << 11)}));

TEST_F(PackedDates, UnpackIsTheInverseToTwoSeconds) {
  FDATE date;
  FTIME time;
  long long seconds = 1700000001;  // an odd second: the packed form keeps the even one
  korvane::platform::PackTime(seconds, date, time);
  EXPECT_EQ(korvane::platform::UnpackTime(date, time), seconds - 1);
}

}  // namespace
