// Directory searches, attributes, path status and 64-bit sizes on real files.
#include "dos_test_support.h"

#include <sys/xattr.h>

#include <cstring>

#include <map>
#include <set>

using dostest::ScratchDrive;
using dostest::WriteFile;

namespace {

// Every entry a search yields: name -> the buffer.
std::map<std::string, FILEFINDBUF3> Search(const char* specification, ULONG mask,
                                           APIRET* firstResult = nullptr) {
  // Maps each name as spelled on disk to its buffer. An empty map may mean a failed DosFindFirst,
  // so callers that care about the reason pass firstResult and check the code.
  std::map<std::string, FILEFINDBUF3> found;
  // The shared system handle needs no close here, because the next DosFindFirst on it starts over.
  // For the same reason, calling Search drops a search the caller still has running on
  // HDIR_SYSTEM.
  HDIR handle = HDIR_SYSTEM;
  FILEFINDBUF3 entry;
  ULONG count = 1;
  APIRET rc =
      DosFindFirst(specification, &handle, mask, &entry, sizeof entry, &count, FIL_STANDARD);
  if (firstResult) *firstResult = rc;
  if (rc != NO_ERROR) return found;
  while (rc == NO_ERROR) {
    // count goes in as the number of entries wanted and comes back as the number delivered. It
    // must still be 1 here, since the DosFindNext below passes it on without a reset.
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(entry.cchName, std::strlen(entry.achName));
    found[entry.achName] = entry;
    rc = DosFindNext(handle, &entry, sizeof entry, &count);
  }
  // The loop stops on whatever is not NO_ERROR, so this check keeps a failure halfway through from
  // passing as a short listing.
  EXPECT_EQ(rc, ERROR_NO_MORE_FILES);
  return found;
}

// The set drops the buffers and sorts the names, so comparisons do not depend on the order in
// which the file system lists them.
std::set<std::string> Names(const std::map<std::string, FILEFINDBUF3>& found) {
  std::set<std::string> names;
  for (const auto& item : found) names.insert(item.first);
  return names;
}

// Tries a real write, because support for user attributes depends on the file system under the
// scratch directory. The probe is removed again so that the file under test carries no extra
// attribute.
bool XattrsWork(const std::string& path) {
  if (setxattr(path.c_str(), "user.korvane-probe", "1", 1, 0) != 0) return false;
  removexattr(path.c_str(), "user.korvane-probe");
  return true;
}

// Builds one directory holding each kind of entry the masks must tell apart: plain, read-only,
// hidden, without extension, and links to a directory, a file and nothing. It is made the current
// directory, so the tests can search with relative names.
class Searches : public ScratchDrive {
 protected:
  void SetUp() override {
    // The base class comes first, as the Host paths below belong to it.
    ScratchDrive::SetUp();
    mkdir(Host("dir").c_str(), 0755);
    mkdir(Host("dir/sub").c_str(), 0755);
    mkdir(Host("dir/.hiddendir").c_str(), 0755);
    WriteFile(Host("dir/plain.txt"), "12345");
    WriteFile(Host("dir/readonly.txt"), "r");
    chmod(Host("dir/readonly.txt").c_str(), 0444);
    WriteFile(Host("dir/.hidden"), "h");
    WriteFile(Host("dir/noext"), "");
    symlink("sub", Host("dir/linkdir").c_str());
    symlink("plain.txt", Host("dir/linkfile").c_str());
    symlink("nowhere", Host("dir/dangling").c_str());
    ASSERT_EQ(DosSetCurrentDir("S:\\dir"), NO_ERROR);
  }
};

TEST_F(Searches, MaskSelectsAsTheProgramExpects) {
  // 0x36: everything, hidden and system included, "." and ".." too.
  auto all = Search("*.*", FILE_HIDDEN | FILE_SYSTEM | FILE_DIRECTORY | FILE_ARCHIVED);
  // readonly.txt is listed although the mask lacks FILE_READONLY, so that attribute does not keep
  // an entry out. noext shows that "*.*" also matches a name with no dot.
  EXPECT_EQ(Names(all),
            (std::set<std::string>{".", "..", ".hidden", ".hiddendir", "dangling", "linkdir",
                                   "linkfile", "noext", "plain.txt", "readonly.txt", "sub"}));
  // Without the hidden bit, hidden entries stay out; without the directory bit, directories.
  auto visibleFiles = Search("*.*", FILE_ARCHIVED | FILE_READONLY);
  // A link is sorted by what it leads to: linkdir is left out as a directory, while dangling leads
  // nowhere and counts as a file.
  EXPECT_EQ(Names(visibleFiles),
            (std::set<std::string>{"dangling", "linkfile", "noext", "plain.txt", "readonly.txt"}));
  // MUST_HAVE_DIRECTORY finds directories only (and links to them).
  auto dirs = Search("*.*", MUST_HAVE_DIRECTORY | FILE_DIRECTORY);
  // .hiddendir is missing because a must-have bit only narrows the result; hidden entries still
  // need FILE_HIDDEN in the mask.
  EXPECT_EQ(Names(dirs), (std::set<std::string>{".", "..", "linkdir", "sub"}));
  auto readOnly = Search("*", MUST_HAVE_READONLY | FILE_HIDDEN | FILE_DIRECTORY);
  EXPECT_EQ(Names(readOnly), (std::set<std::string>{"readonly.txt"}));
}

TEST_F(Searches, EntriesCarryAttributesSizesAndTheLinkMark) {
  // Indexing the map adds a zeroed buffer for a name the search did not yield. A nonzero
  // expectation, such as the size 5 of plain.txt, is therefore what proves that an entry was
  // found.
  auto all = Search("*", 0x36);
  EXPECT_EQ(all["plain.txt"].cbFile, 5u);
  EXPECT_EQ(all["plain.txt"].attrFile, 0u);
  EXPECT_EQ(all["plain.txt"].fLink, 0);
  EXPECT_EQ(all["readonly.txt"].attrFile, ULONG(FILE_READONLY));
  EXPECT_EQ(all[".hidden"].attrFile, ULONG(FILE_HIDDEN));
  EXPECT_EQ(all[".hiddendir"].attrFile, ULONG(FILE_HIDDEN | FILE_DIRECTORY));
  EXPECT_EQ(all["sub"].attrFile, ULONG(FILE_DIRECTORY));
  EXPECT_EQ(all["sub"].cbFile, 0u);
  EXPECT_EQ(all["."].attrFile, ULONG(FILE_DIRECTORY));  // "." and ".." are not hidden
  // A link to a directory is shown as a directory, and marked as a link.
  EXPECT_EQ(all["linkdir"].attrFile, ULONG(FILE_DIRECTORY));
  EXPECT_EQ(all["linkdir"].fLink, 1);
  EXPECT_EQ(all["linkfile"].attrFile, 0u);
  EXPECT_EQ(all["linkfile"].fLink, 1);
  // This is the size of the target, "12345"; the link's own text, "plain.txt", would give 9.
  EXPECT_EQ(all["linkfile"].cbFile, 5u);
  EXPECT_EQ(all["dangling"].fLink, 1);
  // A link to a directory can be entered like one.
  EXPECT_EQ(DosSetCurrentDir("linkdir"), NO_ERROR);
  EXPECT_EQ(DosSetCurrentDir(".."), NO_ERROR);
}

TEST_F(Searches, PlainNamesFindOneEntryInTheCaseOnDisk) {
  APIRET rc;
  auto found = Search("PLAIN.TXT", 0x36, &rc);
  EXPECT_EQ(rc, NO_ERROR);
  EXPECT_EQ(Names(found), (std::set<std::string>{"plain.txt"}));
  found = Search("S:\\DIR\\Sub", MUST_HAVE_DIRECTORY | FILE_DIRECTORY, &rc);
  EXPECT_EQ(Names(found), (std::set<std::string>{"sub"}));
  // A file searched for as a directory is not found, and the other way round.
  Search("plain.txt", MUST_HAVE_DIRECTORY | FILE_DIRECTORY, &rc);
  EXPECT_EQ(rc, ERROR_FILE_NOT_FOUND);
  Search("sub", FILE_ARCHIVED | FILE_SYSTEM | FILE_HIDDEN | FILE_READONLY, &rc);
  EXPECT_EQ(rc, ERROR_FILE_NOT_FOUND);
  Search("missing", 0x36, &rc);
  EXPECT_EQ(rc, ERROR_FILE_NOT_FOUND);
  Search("nodir\\*.*", 0x36, &rc);
  EXPECT_EQ(rc, ERROR_PATH_NOT_FOUND);
  // A pattern that matches nothing in an existing directory reports an exhausted search, unlike a
  // plain name, which reports ERROR_FILE_NOT_FOUND.
  Search("*.nothing", 0x36, &rc);
  EXPECT_EQ(rc, ERROR_NO_MORE_FILES);
  // The directory entries answer under their own names; the root has none.
  found = Search("..", MUST_HAVE_DIRECTORY | FILE_DIRECTORY, &rc);
  EXPECT_EQ(Names(found), (std::set<std::string>{".."}));
  found = Search("sub\\.", 0x36, &rc);
  EXPECT_EQ(Names(found), (std::set<std::string>{"."}));
  Search("S:\\..", 0x36, &rc);
  EXPECT_EQ(rc, ERROR_FILE_NOT_FOUND);
}

TEST_F(Searches, DriveRootHasNoDotEntries) {
  auto atRoot = Search("S:\\*.*", 0x36);
  EXPECT_EQ(atRoot.count("."), 0u);
  EXPECT_EQ(atRoot.count(".."), 0u);
  // Finding dir shows that the search worked, so the two zero counts do not come from an empty
  // result.
  EXPECT_EQ(atRoot.count("dir"), 1u);
}

TEST_F(Searches, SystemHandleRestartsAndCreatedHandlesAreIndependent) {
  HDIR system = HDIR_SYSTEM;
  FILEFINDBUF3 entry;
  ULONG count = 1;
  ASSERT_EQ(DosFindFirst("*.txt", &system, 0x36, &entry, sizeof entry, &count, FIL_STANDARD),
            NO_ERROR);
  std::string first = entry.achName;
  // Directory order is not fixed, so the expected second name is derived from the first: if
  // plain.txt came first, readonly.txt must follow.
  std::string second = first == "plain.txt" ? "readonly.txt" : "plain.txt";
  HDIR own = HDIR_CREATE;
  ASSERT_EQ(DosFindFirst("sub*", &own, 0x36, &entry, sizeof entry, &count, FIL_STANDARD), NO_ERROR);
  EXPECT_NE(own, HDIR_SYSTEM);
  EXPECT_STREQ(entry.achName, "sub");
  // The system handle goes on where it was; a new search on it starts from the beginning.
  ASSERT_EQ(DosFindNext(system, &entry, sizeof entry, &count), NO_ERROR);
  EXPECT_EQ(entry.achName, second);
  ASSERT_EQ(DosFindFirst("*.txt", &system, 0x36, &entry, sizeof entry, &count, FIL_STANDARD),
            NO_ERROR);
  EXPECT_EQ(entry.achName, first);
  // "sub*" matches a single entry, so this search is over, and restarting the system handle in
  // between has not changed that.
  EXPECT_EQ(DosFindNext(own, &entry, sizeof entry, &count), ERROR_NO_MORE_FILES);
  EXPECT_EQ(DosFindClose(own), NO_ERROR);
  EXPECT_EQ(DosFindClose(own), ERROR_INVALID_HANDLE);
  EXPECT_EQ(DosFindClose(HDIR_SYSTEM), NO_ERROR);
  EXPECT_EQ(DosFindNext(HDIR_SYSTEM, &entry, sizeof entry, &count), ERROR_INVALID_HANDLE);
  // A buffer too small for the name is refused, and the entry is not lost.
  HDIR again = HDIR_SYSTEM;
  ASSERT_EQ(DosFindFirst("plain.txt", &again, 0x36, &entry, 20, &count, FIL_STANDARD),
            ERROR_BUFFER_OVERFLOW);
  // count is an input too, so it is set again after the refused call.
  count = 1;
  EXPECT_EQ(DosFindFirst("plain.txt", &again, 0x36, &entry, 286, &count, FIL_STANDARD), NO_ERROR);
}

TEST_F(ScratchDrive, SparseFileOfFiveGibibytesShowsItsFullSize) {
  std::string path = Host("big.bin");
  int fd = open(path.c_str(), O_CREAT | O_WRONLY, 0644);
  ASSERT_GE(fd, 0);
  // Extending with ftruncate writes no data, so the file is one hole. Its size is 5 * 2^30, beyond
  // 2^32; cut to 32 bits it would read as 1073741824.
  ASSERT_EQ(ftruncate(fd, 5368709120LL), 0);
  close(fd);
  auto found = Search("big.bin", 0x36);
  EXPECT_EQ(found["big.bin"].cbFile, 5368709120ULL);
  FILESTATUS3 status;
  ASSERT_EQ(DosQueryPathInfo("big.bin", FIL_STANDARD, &status, sizeof status), NO_ERROR);
  EXPECT_EQ(status.cbFile, 5368709120ULL);
  // A copy keeps both the size and the holes.
  ASSERT_EQ(DosCopy("big.bin", "copy.bin", DCPY_FAILEAS), NO_ERROR);
  struct stat copy;
  ASSERT_EQ(stat(Host("copy.bin").c_str(), &copy), 0);
  EXPECT_EQ(copy.st_size, 5368709120LL);
  // st_blocks counts units of 512 bytes, so the copy must occupy fewer than 2048 of them, under 1
  // MiB.
  EXPECT_LT(copy.st_blocks * 512, 1 << 20);
}

TEST_F(ScratchDrive, StoredAttributesAndReadOnlyThroughSetPathInfo) {
  WriteFile(Host("file"), "data");
  if (!XattrsWork(Host("file"))) GTEST_SKIP() << "no user extended attributes here";
  FILESTATUS3 status;
  ASSERT_EQ(DosQueryPathInfo("FILE", FIL_STANDARD, &status, sizeof status), NO_ERROR);
  EXPECT_EQ(status.attrFile, 0u);
  status.attrFile = FILE_READONLY | FILE_HIDDEN | FILE_SYSTEM | FILE_ARCHIVED;
  ASSERT_EQ(DosSetPathInfo("file", FIL_STANDARD, &status, sizeof status, 0), NO_ERROR);
  FILESTATUS3 after;
  ASSERT_EQ(DosQueryPathInfo("file", FIL_STANDARD, &after, sizeof after), NO_ERROR);
  EXPECT_EQ(after.attrFile, ULONG(FILE_READONLY | FILE_HIDDEN | FILE_SYSTEM | FILE_ARCHIVED));
  struct stat host;
  ASSERT_EQ(stat(Host("file").c_str(), &host), 0);
  EXPECT_EQ(host.st_mode & 0222, 0u);
  // The host's unlink looks at the directory's permissions, not the file's, so this refusal has to
  // come from DosDelete itself.
  EXPECT_EQ(DosDelete("file"), ERROR_ACCESS_DENIED);
  // Clearing every attribute (what the program does before an overwrite) undoes it all.
  after.attrFile = 0;
  ASSERT_EQ(DosSetPathInfo("file", FIL_STANDARD, &after, sizeof after, 0), NO_ERROR);
  ASSERT_EQ(DosQueryPathInfo("file", FIL_STANDARD, &after, sizeof after), NO_ERROR);
  EXPECT_EQ(after.attrFile, 0u);
  char value[16];
  // A negative result means the stored attribute is gone, not merely set to zero.
  EXPECT_LT(getxattr(Host("file").c_str(), "user.DOSATTRIB", value, sizeof value), 0);
  EXPECT_EQ(DosDelete("file"), NO_ERROR);
}

TEST_F(ScratchDrive, WritingBackAStatusKeepsExactTimesAndSetsNewOnes) {
  // DOS dates and times hold local time, so the zone is fixed to make the expected seconds since
  // 1970 the same on every machine.
  setenv("TZ", "UTC", 1);
  tzset();
  WriteFile(Host("file"), "data");
  // FTIME counts in steps of two seconds, so 01:46:41 reads back as 01:46:40 with no fraction.
  // Writing that back literally would change the file's time; an unchanged field must leave it
  // alone.
  struct timespec times[2] = {{1000000001, 123456789}, {1000000001, 123456789}};
  ASSERT_EQ(utimensat(AT_FDCWD, Host("file").c_str(), times, 0), 0);
  FILESTATUS3 status;
  ASSERT_EQ(DosQueryPathInfo("file", FIL_STANDARD, &status, sizeof status), NO_ERROR);
  ASSERT_EQ(DosSetPathInfo("file", FIL_STANDARD, &status, sizeof status, 0), NO_ERROR);
  struct stat host;
  ASSERT_EQ(stat(Host("file").c_str(), &host), 0);
  EXPECT_EQ(host.st_mtim.tv_sec, 1000000001);
  EXPECT_EQ(host.st_mtim.tv_nsec, 123456789);
  // 9 September 2001 01:46:40 UTC is 1000000000; set the write time to 3 January 1994 09:05.
  status.fdateLastWrite = FDATE{3, 1, 14};
  status.ftimeLastWrite = FTIME{0, 5, 9};
  ASSERT_EQ(DosSetPathInfo("file", FIL_STANDARD, &status, sizeof status, 0), NO_ERROR);
  ASSERT_EQ(stat(Host("file").c_str(), &host), 0);
  EXPECT_EQ(host.st_mtime, 757587900);
  EXPECT_EQ(host.st_atim.tv_nsec, 123456789);  // the access time was not asked to change
}

TEST_F(ScratchDrive, SetPathInfoOnALinkNeverReachesItsTarget) {
  WriteFile(Host("target"), "t");
  symlink("target", Host("link").c_str());
  FILESTATUS3 status;
  ASSERT_EQ(DosQueryPathInfo("link", FIL_STANDARD, &status, sizeof status), NO_ERROR);
  status.attrFile = FILE_READONLY;
  // chmod follows links, and Linux keeps no user attributes on a link itself, so read-only could
  // only land on the target. The call must fail instead.
  EXPECT_NE(DosSetPathInfo("link", FIL_STANDARD, &status, sizeof status, 0), NO_ERROR);
  status.attrFile = 0;
  // With no attribute to store and the times unchanged, there is nothing to refuse.
  EXPECT_EQ(DosSetPathInfo("link", FIL_STANDARD, &status, sizeof status, 0), NO_ERROR);
  struct stat target;
  ASSERT_EQ(stat(Host("target").c_str(), &target), 0);
  EXPECT_TRUE(target.st_mode & S_IWUSR);
}

}  // namespace
