// Free space and volume labels.
#include "dos_test_support.h"

#include "platform/profilefile.h"

#include <sys/statvfs.h>

#include <cstring>

using dostest::ScratchDrive;

namespace {

// Drive numbers count from 1 for A:, so S: is 19, Q: is 17 and 27 lies one past Z:.
constexpr ULONG kScratch = 19;  // S:

ULONGLONG FreeBytes(const FSALLOCATE& allocation) {
  // The program multiplies the three fields; with 64-bit fields that product is exact.
  return allocation.cSectorUnit * allocation.cUnitAvail * allocation.cbSector;
}

TEST_F(ScratchDrive, FreeSpaceIsTheFileSystemsOwn) {
  FSALLOCATE allocation;
  ASSERT_EQ(DosQueryFSInfo(kScratch, FSIL_ALLOC, &allocation, sizeof allocation), NO_ERROR);
  struct statvfs info;
  ASSERT_EQ(statvfs(root.c_str(), &info), 0);
  // One allocation unit must be one statvfs fragment. f_blocks counts in units of f_frsize, so
  // only then can cUnit equal f_blocks on the next line and the total still come out right.
  EXPECT_EQ(allocation.cSectorUnit * allocation.cbSector, info.f_frsize);
  EXPECT_EQ(allocation.cUnit, info.f_blocks);
  ULONGLONG total = 0, free = 0;
  ASSERT_EQ(korvane::platform::QueryDriveSpace(kScratch, total, free), NO_ERROR);
  EXPECT_EQ(total, static_cast<ULONGLONG>(info.f_blocks) * info.f_frsize);
  // Drive 0 is the current drive.
  FSALLOCATE current;
  ASSERT_EQ(DosQueryFSInfo(0, FSIL_ALLOC, &current, sizeof current), NO_ERROR);
  EXPECT_EQ(current.cUnit, allocation.cUnit);
  // Eight bytes cannot hold the structure, and 7 is not a level the call accepts. The last two
  // calls tell a letter with no drive behind it (1, A:) from a number that is no letter at all
  // (27).
  EXPECT_EQ(DosQueryFSInfo(kScratch, FSIL_ALLOC, &allocation, 8), ERROR_BUFFER_OVERFLOW);
  EXPECT_EQ(DosQueryFSInfo(kScratch, 7, &allocation, sizeof allocation), ERROR_INVALID_LEVEL);
  EXPECT_EQ(DosQueryFSInfo(1, FSIL_ALLOC, &allocation, sizeof allocation), ERROR_NOT_READY);
  EXPECT_EQ(DosQueryFSInfo(27, FSIL_ALLOC, &allocation, sizeof allocation), ERROR_INVALID_DRIVE);
}

TEST_F(ScratchDrive, ThreeTerabyteDriveShowsItsExactFreeSpace) {
  if (!MountTmpfs("huge", "3T")) GTEST_SKIP() << "cannot mount a tmpfs here";
  ASSERT_EQ(DosSetCurrentDir("S:\\huge"), NO_ERROR);  // the space of the drive's directory
  struct statvfs info;
  ASSERT_EQ(statvfs(Host("huge").c_str(), &info), 0);
  ULONGLONG expected = static_cast<ULONGLONG>(info.f_bavail) * info.f_frsize;
  // The shifts run left to right: 3 TiB halved, or 1649267441664 bytes. This floor shows that the
  // mount really is large, so the exact comparison below covers a figure far beyond 32 bits.
  ASSERT_GT(expected, 3ULL << 40 >> 1);
  FSALLOCATE allocation;
  ASSERT_EQ(DosQueryFSInfo(kScratch, FSIL_ALLOC, &allocation, sizeof allocation), NO_ERROR);
  EXPECT_EQ(FreeBytes(allocation), expected);
}

TEST_F(ScratchDrive, SmallTmpfsFreeSpace) {
  if (!MountTmpfs("small", "1m")) GTEST_SKIP() << "cannot mount a tmpfs here";
  // The relative path and the drive 0 below both depend on S: being the current drive.
  ASSERT_EQ(DosSetCurrentDir("small"), NO_ERROR);
  FSALLOCATE allocation;
  ASSERT_EQ(DosQueryFSInfo(0, FSIL_ALLOC, &allocation, sizeof allocation), NO_ERROR);
  // An empty tmpfs counts all its space as free, so the answer is the mount size itself, 1048576
  // bytes.
  EXPECT_EQ(FreeBytes(allocation), 1ULL << 20);
}

TEST_F(ScratchDrive, RelabellingWritesTheDriveTable) {
  FSINFO volume;
  ASSERT_EQ(DosQueryFSInfo(kScratch, FSIL_VOLSER, &volume, sizeof volume), NO_ERROR);
  EXPECT_EQ(volume.vol.cch, 0);
  EXPECT_STREQ(volume.vol.szVolLabel, "");

  VOLUMELABEL label{};
  std::strcpy(label.szVolLabel, "ELEVENCHARS");
  // cch counts the characters without the closing zero. Eleven is the longest label accepted;
  // twelve is refused further down.
  label.cch = 11;
  ASSERT_EQ(DosSetFSInfo(kScratch, FSIL_VOLSER, &label, sizeof label), NO_ERROR);
  ASSERT_EQ(DosQueryFSInfo(kScratch, FSIL_VOLSER, &volume, sizeof volume), NO_ERROR);
  EXPECT_EQ(volume.vol.cch, 11);
  EXPECT_STREQ(volume.vol.szVolLabel, "ELEVENCHARS");

  // It is in drives.ini, and survives a reload; the paths still come from KORVANE_DRIVES.
  korvane::platform::ProfileFile ini;
  ASSERT_EQ(ini.Load(root + "/.home/drives.ini"), 0);
  EXPECT_EQ(ini.Get("Drives", "S.Label").value_or(""), "ELEVENCHARS");
  EXPECT_FALSE(ini.Get("Drives", "S.Path").has_value());
  korvane::platform::ReloadDriveTable();
  EXPECT_EQ(korvane::platform::QueryDrive(kScratch).label, "ELEVENCHARS");
  // The save must leave nothing but the table itself in the home directory, so no temporary
  // either.
  EXPECT_EQ(dostest::List(root + "/.home"), std::vector<std::string>{"drives.ini"});

  // Twelve characters are too many; nothing changes.
  VOLUMELABEL tooLong{};
  tooLong.cch = 12;
  std::memcpy(tooLong.szVolLabel, "TWELVECHARSX", 12);
  EXPECT_EQ(DosSetFSInfo(kScratch, FSIL_VOLSER, &tooLong, sizeof tooLong), ERROR_LABEL_TOO_LONG);
  EXPECT_EQ(korvane::platform::QueryDrive(kScratch).label, "ELEVENCHARS");

  // An empty label removes it.
  VOLUMELABEL empty{};
  ASSERT_EQ(DosSetFSInfo(kScratch, FSIL_VOLSER, &empty, sizeof empty), NO_ERROR);
  // ini still holds what it read earlier, so the file has to be loaded again to see that the key
  // is gone and not merely set to an empty value.
  ASSERT_EQ(ini.Load(root + "/.home/drives.ini"), 0);
  EXPECT_FALSE(ini.Get("Drives", "S.Label").has_value());
}

TEST_F(ScratchDrive, RelabellingAnUnwritableHomeFailsAndKeepsTheLabel) {
  if (!MountTmpfs(".home", "1m", true)) GTEST_SKIP() << "cannot mount a tmpfs here";
  VOLUMELABEL label{};
  std::strcpy(label.szVolLabel, "NEW");
  label.cch = 3;
  EXPECT_EQ(DosSetFSInfo(kScratch, FSIL_VOLSER, &label, sizeof label), ERROR_WRITE_PROTECT);
  // The table in memory must not run ahead of the file: after a failed save it still gives the
  // old, empty label and not NEW.
  EXPECT_EQ(korvane::platform::QueryDrive(kScratch).label, "");
}

// The space of a panel's directory is that of its own file system, whatever the drive has
// current.
TEST_F(ScratchDrive, FreeSpaceOfAGivenDirectory) {
  if (!MountTmpfs("small", "1m")) GTEST_SKIP() << "cannot mount a tmpfs here";
  mkdir(Host("small/sub").c_str(), 0755);
  // With the root current, the drive query below describes the file system of S: itself, while the
  // path query has to follow the mount under small.
  ASSERT_EQ(DosSetCurrentDir("S:\\"), NO_ERROR);
  FSALLOCATE allocation;
  ULONGLONG total = 0, free = 0;
  ASSERT_EQ(korvane::platform::QueryPathSpace("S:\\small\\sub", allocation, total, free), NO_ERROR);
  EXPECT_EQ(FreeBytes(allocation), 1ULL << 20);
  EXPECT_EQ(total, 1ULL << 20);
  // The directory made above takes none of the space that tmpfs counts, so free still equals
  // total.
  EXPECT_EQ(free, 1ULL << 20);
  FSALLOCATE drive;
  ASSERT_EQ(DosQueryFSInfo(kScratch, FSIL_ALLOC, &drive, sizeof drive), NO_ERROR);
  EXPECT_NE(drive.cUnit, allocation.cUnit);
  EXPECT_EQ(korvane::platform::QueryPathSpace("S:\\missing", allocation, total, free),
            ERROR_PATH_NOT_FOUND);
  // A letter without a drive gives ERROR_NOT_READY here, whereas setting a label on it gives
  // ERROR_INVALID_DRIVE.
  EXPECT_EQ(korvane::platform::QueryPathSpace("Q:\\", allocation, total, free), ERROR_NOT_READY);
}

// A label goes to the drive table only: a letter without an entry is refused and nothing is
// written; a label cannot add lines of its own to the table.
TEST_F(ScratchDrive, RelabellingOnlyWritesTheDriveTableEntry) {
  VOLUMELABEL label{};
  std::strcpy(label.szVolLabel, "NEW");
  label.cch = 3;
  EXPECT_EQ(DosSetFSInfo(17, FSIL_VOLSER, &label, sizeof label), ERROR_INVALID_DRIVE);  // Q:
  EXPECT_TRUE(dostest::List(root + "/.home").empty());

  VOLUMELABEL sneaky{};
  // Written raw, these ten bytes would end the S.Label line after the A and start a second line
  // giving Q: a path. The newline has to be stored as an escape, so that the table keeps one key
  // and the reload gives the label back unchanged.
  std::memcpy(sneaky.szVolLabel, "A\nQ.Path=/", 10);
  sneaky.cch = 10;
  ASSERT_EQ(DosSetFSInfo(kScratch, FSIL_VOLSER, &sneaky, sizeof sneaky), NO_ERROR);
  korvane::platform::ProfileFile ini;
  ASSERT_EQ(ini.Load(root + "/.home/drives.ini"), 0);
  EXPECT_EQ(ini.Keys("Drives"), std::vector<std::string>{"S.Label"});
  korvane::platform::ReloadDriveTable();
  EXPECT_EQ(korvane::platform::QueryDrive(kScratch).label, "A\nQ.Path=/");
}

}  // namespace
