// Listings by pattern: the metadata fetched for a whole directory at once (on several threads for
// a big one) must say exactly what a search for each single entry says; entries that vanish
// between the names and their metadata, file systems without stored attributes, and listings
// read ahead of time that must never list less than the directory holds.
#include "dos_test_support.h"
#include "platform/dirtree.h"

#include <sys/mount.h>
#include <sys/xattr.h>

#include <cstring>
#include <map>
#include <string>

using dostest::ScratchDrive;
using dostest::WriteFile;

namespace {

std::map<std::string, FILEFINDBUF3> Listing(const std::string& specification) {
  std::map<std::string, FILEFINDBUF3> found;
  HDIR handle = HDIR_SYSTEM;
  FILEFINDBUF3 entry;
  ULONG count = 1;
  const ULONG all = FILE_HIDDEN | FILE_SYSTEM | FILE_DIRECTORY | FILE_ARCHIVED;
  APIRET rc =
      DosFindFirst(specification.c_str(), &handle, all, &entry, sizeof entry, &count, FIL_STANDARD);
  for (; rc == NO_ERROR; rc = DosFindNext(handle, &entry, sizeof entry, &count))
    found[entry.achName] = entry;
  DosFindClose(handle);
  return found;
}

// What a search for exactly that one entry says of it.
bool SingleEntry(const std::string& directory, const std::string& name, FILEFINDBUF3& entry) {
  HDIR handle = HDIR_SYSTEM;
  ULONG count = 1;
  const ULONG all = FILE_HIDDEN | FILE_SYSTEM | FILE_DIRECTORY | FILE_ARCHIVED;
  std::string literal = korvane::platform::LiteralPath(directory, name);
  APIRET rc =
      DosFindFirst(literal.c_str(), &handle, all, &entry, sizeof entry, &count, FIL_STANDARD);
  DosFindClose(handle);
  return rc == NO_ERROR;
}

void ExpectSameEntry(const FILEFINDBUF3& listed, const FILEFINDBUF3& single,
                     const std::string& name) {
  EXPECT_EQ(listed.attrFile, single.attrFile) << name;
  EXPECT_EQ(listed.cbFile, single.cbFile) << name;
  EXPECT_EQ(listed.cbFileAlloc, single.cbFileAlloc) << name;
  EXPECT_EQ(listed.fLink, single.fLink) << name;
  EXPECT_EQ(std::memcmp(&listed.fdateLastWrite, &single.fdateLastWrite, sizeof(FDATE)), 0) << name;
  EXPECT_EQ(std::memcmp(&listed.ftimeLastWrite, &single.ftimeLastWrite, sizeof(FTIME)), 0) << name;
  EXPECT_EQ(std::memcmp(&listed.fdateLastAccess, &single.fdateLastAccess, sizeof(FDATE)), 0)
      << name;
  EXPECT_EQ(std::memcmp(&listed.fdateCreation, &single.fdateCreation, sizeof(FDATE)), 0) << name;
}

bool StoredAttributesWork(const std::string& path) {
  if (setxattr(path.c_str(), "user.korvane-probe", "1", 1, 0) != 0) return false;
  removexattr(path.c_str(), "user.korvane-probe");
  return true;
}

class Listings : public ScratchDrive {
 protected:
  // A directory big enough to be fetched on several threads, with every kind of entry.
  void MakeBigDirectory(const std::string& relative, int files) {
    std::string dir = Host(relative);
    mkdir(dir.c_str(), 0755);
    for (int i = 0; i < files; ++i)
      WriteFile(dir + "/f" + std::to_string(i) + ".txt", std::string(i % 7, 'x'));
    mkdir((dir + "/sub").c_str(), 0755);
    mkdir((dir + "/.hiddendir").c_str(), 0755);
    WriteFile(dir + "/readonly", "r");
    chmod((dir + "/readonly").c_str(), 0444);
    WriteFile(dir + "/.dotfile", "h");
    symlink("f1.txt", (dir + "/linktofile").c_str());
    symlink("sub", (dir + "/linktodir").c_str());
    symlink("nowhere", (dir + "/dangling").c_str());
    WriteFile(dir + "/system", "s");
    WriteFile(dir + "/archived", "a");
    WriteFile(dir + "/weird:name\\with*bytes", "w");
    // Old times, so that access and write times differ from entry to entry.
    struct timespec times[2] = {{100000000, 0}, {200000000, 0}};
    utimensat(AT_FDCWD, (dir + "/f3.txt").c_str(), times, AT_SYMLINK_NOFOLLOW);
  }
};

TEST_F(Listings, ABigListingSaysWhatASearchForEachEntrySays) {
  MakeBigDirectory("big", 6000);
  if (StoredAttributesWork(Host("big/system"))) {
    ASSERT_EQ(setxattr(Host("big/system").c_str(), "user.DOSATTRIB", "0x04", 5, 0), 0);
    ASSERT_EQ(setxattr(Host("big/archived").c_str(), "user.DOSATTRIB", "0x22", 5, 0), 0);
  }
  auto listed = Listing("S:\\big\\*");
  ASSERT_EQ(listed.size(), 6000u + 10u + 2u);  // the files, the others, "." and ".."
  for (const auto& [name, entry] : listed) {
    if (name == "." || name == "..") continue;
    FILEFINDBUF3 single;
    ASSERT_TRUE(SingleEntry("S:\\big", name, single)) << name;
    ExpectSameEntry(entry, single, name);
  }
  EXPECT_TRUE(listed["readonly"].attrFile & FILE_READONLY);
  EXPECT_TRUE(listed[".dotfile"].attrFile & FILE_HIDDEN);
  EXPECT_TRUE(listed["linktodir"].attrFile & FILE_DIRECTORY);
  EXPECT_EQ(listed["linktofile"].cbFile, 1u);
  EXPECT_TRUE(listed["dangling"].fLink);
  if (StoredAttributesWork(Host("big/f1.txt"))) {
    EXPECT_TRUE(listed["system"].attrFile & FILE_SYSTEM);
    EXPECT_EQ(listed["archived"].attrFile & (FILE_ARCHIVED | FILE_HIDDEN),
              ULONG(FILE_ARCHIVED | FILE_HIDDEN));
  }
}

TEST_F(Listings, AFileSystemWithoutStoredAttributesListsPlainEntries) {
  // ramfs keeps no user attributes at all, so every entry's question would answer ENOTSUP.
  std::string mountPoint = Host("ram");
  mkdir(mountPoint.c_str(), 0755);
  if (mount("ramfs", mountPoint.c_str(), "ramfs", 0, nullptr) != 0)
    GTEST_SKIP() << "cannot mount a ramfs here";
  mounts.push_back(mountPoint);
  if (StoredAttributesWork(mountPoint)) GTEST_SKIP() << "this ramfs keeps user attributes";
  for (int i = 0; i < 5000; ++i) WriteFile(mountPoint + "/n" + std::to_string(i), "abc");
  WriteFile(mountPoint + "/readonly", "r");
  chmod((mountPoint + "/readonly").c_str(), 0444);
  auto listed = Listing("S:\\ram\\*");
  ASSERT_EQ(listed.size(), 5001u + 2u);
  EXPECT_EQ(listed["n42"].attrFile, 0u);
  EXPECT_EQ(listed["n42"].cbFile, 3u);
  EXPECT_EQ(listed["readonly"].attrFile, ULONG(FILE_READONLY));
}

TEST_F(Listings, AnEntryThatVanishesBeforeItsMetadataIsLeftOut) {
  MakeBigDirectory("big", 5000);
  struct Victim {
    std::string path;
  } victim{Host("big/f77.txt")};
  korvane::platform::testing::SetListingHook(
      [](void* context) { unlink(static_cast<Victim*>(context)->path.c_str()); }, &victim);
  auto listed = Listing("S:\\big\\*");
  korvane::platform::testing::SetListingHook(nullptr, nullptr);
  EXPECT_EQ(listed.count("f77.txt"), 0u);
  EXPECT_EQ(listed.count("f76.txt"), 1u);
  EXPECT_EQ(listed.count("f78.txt"), 1u);
}

TEST_F(Listings, AListingReadAheadIsTakenWhileTheDirectoryIsUnchanged) {
  MakeBigDirectory("big", 200);
  auto expected = Listing("S:\\big\\*.*");
  PrefetchSearch("S:\\big\\*.*");
  auto listed = Listing("S:\\big\\*.*");
  ASSERT_EQ(listed.size(), expected.size());
  for (const auto& [name, entry] : expected) {
    ASSERT_EQ(listed.count(name), 1u) << name;
    ExpectSameEntry(listed[name], entry, name);
  }
}

TEST_F(Listings, AListingReadAheadIsReadAgainWhenTheDirectoryChanged) {
  // Each case changes the directory after the read-ahead started; the search that follows must
  // show the change.
  struct Case {
    const char* what;
    void (*change)(const std::string& dir);
    const char* present;
    const char* absent;
  };
  const Case cases[] = {
      {"a file made", [](const std::string& d) { WriteFile(d + "/new.txt", "n"); }, "new.txt",
       nullptr},
      {"a file removed", [](const std::string& d) { unlink((d + "/f5.txt").c_str()); }, nullptr,
       "f5.txt"},
      {"a file renamed",
       [](const std::string& d) { rename((d + "/f6.txt").c_str(), (d + "/g6.txt").c_str()); },
       "g6.txt", "f6.txt"},
  };
  MakeBigDirectory("big", 20);
  for (const Case& c : cases) {
    // The read-ahead is given time to finish, and the clock time to move on, before the change,
    // so that only the check of the directory's times can find it.
    PrefetchSearch("S:\\big\\*.*");
    usleep(20000);
    c.change(Host("big"));
    auto listed = Listing("S:\\big\\*.*");
    if (c.present) {
      EXPECT_EQ(listed.count(c.present), 1u) << c.what;
    }
    if (c.absent) {
      EXPECT_EQ(listed.count(c.absent), 0u) << c.what;
    }
  }
}

TEST_F(Listings, ReadAheadOfAnythingButAFullDrivePathChangesNothing) {
  MakeBigDirectory("big", 10);
  ASSERT_EQ(DosSetCurrentDir("S:\\big"), NO_ERROR);
  for (const char* specification : {"*.*", "\\big\\*.*", "", "S:", "S:\\missing\\*.*"}) {
    PrefetchSearch(specification);
    EXPECT_EQ(Listing("S:\\big\\*.*").size(), 10u + 10u + 2u) << specification;
  }
  PrefetchSearch(nullptr);
  DropPrefetchedSearch();
  EXPECT_EQ(Listing("S:\\missing\\*.*").size(), 0u);
}

}  // namespace

namespace {

// The tree walk's listing of an open directory: a directory too big for one read of the
// kernel's entries lists every entry once, with its kind, and a second listing of the same
// open directory lists them all again.
TEST_F(Listings, ATreeListingTakesEveryEntryOnceAndAgain) {
  mkdir(Host("big").c_str(), 0755);
  std::map<std::string, char> expected;
  for (int i = 0; i < 2000; ++i) {
    const std::string name = "entry-" + std::to_string(i) + std::string(150, 'n');
    WriteFile(Host("big/" + name), "x");
    expected[name] = 'f';
  }
  mkdir(Host("big/sub").c_str(), 0755);
  expected["sub"] = 'd';
  symlink("sub", Host("big/link").c_str());
  expected["link"] = 'l';
  korvane::platform::HTREEDIR directory = korvane::platform::kNoDirectory;
  ASSERT_EQ(korvane::platform::OpenTreeDirectory("S:\\big", directory), NO_ERROR);
  for (int round = 0; round < 2; ++round) {
    std::vector<korvane::platform::TreeEntry> entries;
    ASSERT_EQ(korvane::platform::ListTreeDirectory(directory, entries), NO_ERROR);
    std::map<std::string, char> listed;
    for (const auto& entry : entries) {
      const char kind = entry.directory ? 'd' : entry.link ? 'l' : entry.file ? 'f' : '?';
      EXPECT_TRUE(listed.emplace(entry.name, kind).second) << "twice: " << entry.name;
    }
    EXPECT_EQ(listed, expected) << "round " << round;
  }
  korvane::platform::CloseTreeDirectory(directory);
}

}  // namespace
