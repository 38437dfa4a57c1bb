// DosCopy on real files: what a copy carries, what it refuses, and what a failure leaves.
#include "dos_test_support.h"
#include "platform/dirtree.h"

#include <sys/wait.h>
#include <sys/xattr.h>

#include <cstring>

using dostest::AsNobody;
using dostest::Exists;
using dostest::List;
using dostest::Pattern;
using dostest::ReadFile;
using dostest::ScratchDrive;
using dostest::WriteFile;

namespace {

constexpr ULONG kCopy = DCPY_FAILEAS;
constexpr ULONG kReplace = DCPY_FAILEAS | DCPY_EXISTING;

class Copies : public ScratchDrive {};

TEST_F(Copies, CarriesDataPermissionsTimesAndAttributes) {
  std::string data = Pattern(3 << 20);
  WriteFile(Host("source.bin"), data);
  chmod(Host("source.bin").c_str(), 0640);
  struct timespec times[2] = {{1100000000, 5}, {1200000000, 700}};
  utimensat(AT_FDCWD, Host("source.bin").c_str(), times, 0);
  bool xattrs = setxattr(Host("source.bin").c_str(), "user.note", "kept", 4, 0) == 0;
  mkdir(Host("out").c_str(), 0755);
  ASSERT_EQ(DosCopy("SOURCE.BIN", "out\\copy.bin", kCopy), NO_ERROR);
  EXPECT_EQ(ReadFile(Host("out/copy.bin")), data);
  struct stat copy;
  ASSERT_EQ(stat(Host("out/copy.bin").c_str(), &copy), 0);
  EXPECT_EQ(copy.st_mode & 07777, 0640u);
  EXPECT_EQ(copy.st_mtim.tv_sec, 1200000000);
  EXPECT_EQ(copy.st_mtim.tv_nsec, 700);
  if (xattrs) {
    char value[8] = {};
    EXPECT_EQ(getxattr(Host("out/copy.bin").c_str(), "user.note", value, sizeof value), 4);
    EXPECT_STREQ(value, "kept");
  }
  EXPECT_EQ(List(Host("out")), std::vector<std::string>{"copy.bin"});
}

TEST_F(Copies, ExistingTargetIsRefusedUnlessReplacing) {
  WriteFile(Host("a"), "new");
  WriteFile(Host("b"), "old");
  EXPECT_EQ(DosCopy("a", "b", kCopy), ERROR_ACCESS_DENIED);
  EXPECT_EQ(DosCopy("a", "B", kCopy), ERROR_ACCESS_DENIED);  // the same name in other case
  EXPECT_EQ(ReadFile(Host("b")), "old");
  EXPECT_EQ(DosCopy("a", "b", kReplace), NO_ERROR);
  EXPECT_EQ(ReadFile(Host("b")), "new");
  // A read-only target is refused in the same way; the program clears it and asks again.
  WriteFile(Host("c"), "kept");
  chmod(Host("c").c_str(), 0444);
  EXPECT_EQ(DosCopy("a", "c", kReplace), ERROR_ACCESS_DENIED);
  EXPECT_EQ(ReadFile(Host("c")), "kept");
  // A directory is never replaced by a file.
  mkdir(Host("d").c_str(), 0755);
  EXPECT_EQ(DosCopy("a", "d", kReplace), ERROR_ACCESS_DENIED);
  EXPECT_EQ(List(root), (std::vector<std::string>{".home", "a", "b", "c", "d"}));
}

TEST_F(Copies, ReplacingKeepsTheExistingNameOfAnotherCase) {
  WriteFile(Host("source"), "fresh");
  WriteFile(Host("Target.TXT"), "stale");
  ASSERT_EQ(DosCopy("source", "target.txt", kReplace), NO_ERROR);
  EXPECT_EQ(ReadFile(Host("Target.TXT")), "fresh");
  EXPECT_FALSE(Exists(Host("target.txt")));
}

TEST_F(Copies, OntoItselfIsRefusedAndTheFileStaysWhole) {
  std::string data = Pattern(100000);
  WriteFile(Host("self.dat"), data);
  link(Host("self.dat").c_str(), Host("hardlink.dat").c_str());
  for (const char* target : {"self.dat", "SELF.DAT", "hardlink.dat", "S:\\Self.Dat"}) {
    for (ULONG flags : {kCopy, kReplace}) {
      EXPECT_EQ(DosCopy("self.dat", target, flags), ERROR_SHARING_VIOLATION) << target;
      EXPECT_EQ(ReadFile(Host("self.dat")), data) << target;
    }
  }
  EXPECT_EQ(List(root), (std::vector<std::string>{".home", "hardlink.dat", "self.dat"}));
}

TEST_F(Copies, DiskFullWhileReplacingLeavesTheOldTargetByteForByte) {
  if (!MountTmpfs("small", "1m")) GTEST_SKIP() << "cannot mount a tmpfs here";
  std::string old = Pattern(300 << 10, 7);
  WriteFile(Host("small/target"), old);
  WriteFile(Host("big"), Pattern(900 << 10, 9));
  EXPECT_EQ(DosCopy("big", "small\\target", kReplace), ERROR_DISK_FULL);
  EXPECT_EQ(ReadFile(Host("small/target")), old);
  EXPECT_EQ(List(Host("small")), std::vector<std::string>{"target"});
  // And a new target that does not fit leaves nothing at all.
  EXPECT_EQ(DosCopy("big", "small\\other", kCopy), ERROR_DISK_FULL);
  EXPECT_EQ(List(Host("small")), std::vector<std::string>{"target"});
}

void RemoveSource(void* path) { unlink(static_cast<std::string*>(path)->c_str()); }

TEST_F(Copies, SourceVanishingMidwayLeavesNothingHalfWritten) {
  WriteFile(Host("source"), Pattern(200 << 20 >> 4));
  WriteFile(Host("target"), "old");
  std::string source = Host("source");
  korvane::platform::testing::SetCopyChunkHook(RemoveSource, &source);
  EXPECT_EQ(DosCopy("source", "target", kReplace), ERROR_FILE_NOT_FOUND);
  korvane::platform::testing::SetCopyChunkHook(nullptr, nullptr);
  EXPECT_EQ(ReadFile(Host("target")), "old");
  EXPECT_EQ(List(root), (std::vector<std::string>{".home", "target"}));
  EXPECT_EQ(DosCopy("source", "other", kCopy), ERROR_FILE_NOT_FOUND);
}

TEST_F(Copies, UnreadableSourceAndReadOnlyTargetDirectory) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  WriteFile(Host("secret"), "s");
  chmod(Host("secret").c_str(), 0000);
  mkdir(Host("open").c_str(), 0777);
  mkdir(Host("closed").c_str(), 0555);
  WriteFile(Host("readable"), "r");
  // Neither refusal is the "target exists" answer the program would turn into a question.
  EXPECT_EQ(AsNobody([] { return DosCopy("S:\\secret", "S:\\open\\copy", kCopy); }),
            ERROR_PERMISSION_DENIED);
  EXPECT_EQ(AsNobody([] { return DosCopy("S:\\readable", "S:\\closed\\copy", kCopy); }),
            ERROR_PERMISSION_DENIED);
  EXPECT_TRUE(List(Host("open")).empty());
  EXPECT_TRUE(List(Host("closed")).empty());
  // A read-only file system, for root too.
  if (MountTmpfs("rofs", "1m", true)) {
    EXPECT_EQ(DosCopy("readable", "rofs\\copy", kCopy), ERROR_WRITE_PROTECT);
    EXPECT_TRUE(List(Host("rofs")).empty());
  }
}

// A read-only file copied by its unprivileged owner, alone and inside a tree walk, keeps its
// extended attributes: the kernel refuses to write them onto a file its owner cannot write,
// so the copy takes its read-only permissions only after them.
TEST_F(Copies, ReadOnlyFileKeepsItsAttributesForAnUnprivilegedOwner) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  mkdir(Host("mine").c_str(), 0755);
  WriteFile(Host("mine/ro"), "r");
  if (setxattr(Host("mine/ro").c_str(), "user.note", "kept", 4, 0) != 0)
    GTEST_SKIP() << "no user attributes on this file system";
  chmod(Host("mine/ro").c_str(), 0444);
  mkdir(Host("mine/tree").c_str(), 0755);
  for (const char* path : {"mine", "mine/ro", "mine/tree"})
    ASSERT_EQ(lchown(Host(path).c_str(), 65534, 65534), 0);
  EXPECT_EQ(AsNobody([] { return DosCopy("S:\\mine\\ro", "S:\\mine\\copy", kCopy); }), NO_ERROR);
  EXPECT_EQ(AsNobody([] {
              korvane::platform::HTREEDIR from = korvane::platform::kNoDirectory, to = from;
              APIRET rc = korvane::platform::OpenTreeDirectory("S:\\mine", from);
              if (rc == NO_ERROR) rc = korvane::platform::OpenTreeDirectory("S:\\mine\\tree", to);
              if (rc == NO_ERROR)
                rc = korvane::platform::CopyTreeEntry(from, "ro", to, "ro", kCopy, true);
              korvane::platform::CloseTreeDirectory(from);
              korvane::platform::CloseTreeDirectory(to);
              return rc;
            }),
            NO_ERROR);
  for (const char* path : {"mine/copy", "mine/tree/ro"}) {
    char value[8] = {};
    EXPECT_EQ(getxattr(Host(path).c_str(), "user.note", value, sizeof value), 4) << path;
    EXPECT_STREQ(value, "kept") << path;
    struct stat copy;
    ASSERT_EQ(stat(Host(path).c_str(), &copy), 0);
    EXPECT_EQ(copy.st_mode & 07777, 0444u) << path;
    EXPECT_EQ(ReadFile(Host(path)), "r") << path;
  }
}

TEST_F(Copies, IntoADirectoryThatCannotBeListed) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  // A drop box: others may enter and write, not list. A new name there cannot be matched
  // without regard to case, so it is taken as written, and the copy is made.
  WriteFile(Host("readable"), "r");
  mkdir(Host("dropbox").c_str(), 0733);
  chmod(Host("dropbox").c_str(), 0733);
  EXPECT_EQ(AsNobody([] { return DosCopy("S:\\readable", "S:\\dropbox\\Copy", kCopy); }), NO_ERROR);
  EXPECT_EQ(ReadFile(Host("dropbox/Copy")), "r");
}

TEST_F(Copies, NamesTooLongAndMissingPlaces) {
  WriteFile(Host("a"), "a");
  EXPECT_EQ(DosCopy("a", std::string(300, 'n').c_str(), kCopy), ERROR_FILENAME_EXCED_RANGE);
  EXPECT_EQ(DosCopy("missing", "b", kCopy), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(DosCopy("a", "nodir\\b", kCopy), ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(DosCopy("nodir\\a", "b", kCopy), ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(DosCopy("a", "b", DCPY_APPEND), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(List(root), (std::vector<std::string>{".home", "a"}));
}

TEST_F(Copies, LinksAreCopiedAsLinksAndNeverWrittenThrough) {
  WriteFile(Host("real"), "real data");
  symlink("real", Host("link").c_str());
  ASSERT_EQ(DosCopy("link", "copy", kCopy), NO_ERROR);
  char text[16] = {};
  ASSERT_EQ(readlink(Host("copy").c_str(), text, sizeof text - 1), 4);
  EXPECT_STREQ(text, "real");
  // Replacing a link replaces the link itself; the file it pointed to is untouched.
  WriteFile(Host("other"), "other data");
  ASSERT_EQ(DosCopy("other", "link", kReplace), NO_ERROR);
  struct stat status;
  ASSERT_EQ(lstat(Host("link").c_str(), &status), 0);
  EXPECT_TRUE(S_ISREG(status.st_mode));
  EXPECT_EQ(ReadFile(Host("link")), "other data");
  EXPECT_EQ(ReadFile(Host("real")), "real data");
}

TEST_F(Copies, LinkOntoTheFileItPointsToIsRefused) {
  // Replacing the file a link points to with the link itself would leave a link to itself
  // and lose the file: that is a copy onto itself.
  mkdir(Host("a").c_str(), 0755);
  mkdir(Host("b").c_str(), 0755);
  WriteFile(Host("b/notes.txt"), "the only copy");
  symlink("../b/notes.txt", Host("a/notes.txt").c_str());
  for (ULONG flags : {kCopy, kReplace}) {
    EXPECT_EQ(DosCopy("a\\notes.txt", "b\\notes.txt", flags), ERROR_SHARING_VIOLATION);
    struct stat status;
    ASSERT_EQ(lstat(Host("b/notes.txt").c_str(), &status), 0);
    EXPECT_TRUE(S_ISREG(status.st_mode));
    EXPECT_EQ(ReadFile(Host("b/notes.txt")), "the only copy");
  }
  EXPECT_EQ(List(Host("b")), std::vector<std::string>{"notes.txt"});
}

TEST_F(Copies, DirectoryTreeToANewName) {
  mkdir(Host("tree").c_str(), 0750);
  mkdir(Host("tree/sub").c_str(), 0700);
  WriteFile(Host("tree/sub/file"), "deep");
  symlink("/etc/passwd", Host("tree/outside").c_str());
  ASSERT_EQ(DosCopy("tree", "copy", kCopy), NO_ERROR);
  EXPECT_EQ(ReadFile(Host("copy/sub/file")), "deep");
  struct stat status;
  ASSERT_EQ(lstat(Host("copy/outside").c_str(), &status), 0);
  EXPECT_TRUE(S_ISLNK(status.st_mode));
  ASSERT_EQ(stat(Host("copy").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0750u);
  // As with a single file, a copy belongs to whoever makes it: no set-user or set-group bit.
  WriteFile(Host("tree/tool"), "#!/bin/sh\n");
  chmod(Host("tree/tool").c_str(), 06755);
  ASSERT_EQ(DosCopy("tree", "copy2", kCopy), NO_ERROR);
  ASSERT_EQ(stat(Host("copy2/tool").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0755u);
  EXPECT_EQ(DosCopy("tree", "copy", kReplace), ERROR_ACCESS_DENIED);
  EXPECT_EQ(DosCopy("tree", "tree\\sub\\inside", kCopy), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(List(Host("tree/sub")), std::vector<std::string>{"file"});
}

}  // namespace

namespace {

// What a search finds for name: the whole buffer, or one with an empty name when none.
FILEFINDBUF3 Found(const std::string& name) {
  FILEFINDBUF3 found{};
  HDIR handle = HDIR_SYSTEM;
  ULONG count = 1;
  const std::string literal = korvane::platform::LiteralName(name);
  if (DosFindFirst(literal.c_str(), &handle,
                   FILE_DIRECTORY | FILE_ARCHIVED | FILE_SYSTEM | FILE_HIDDEN | FILE_READONLY,
                   &found, sizeof found, &count, FIL_STANDARD) != NO_ERROR)
    found = FILEFINDBUF3{};
  DosFindClose(handle);
  return found;
}

// The find data as one text, field for field.
std::string Described(const FILEFINDBUF3& f) {
  using korvane::platform::DateAsUShort;
  using korvane::platform::TimeAsUShort;
  return std::to_string(DateAsUShort(f.fdateCreation)) + " " +
         std::to_string(TimeAsUShort(f.ftimeCreation)) + " " +
         std::to_string(DateAsUShort(f.fdateLastAccess)) + " " +
         std::to_string(TimeAsUShort(f.ftimeLastAccess)) + " " +
         std::to_string(DateAsUShort(f.fdateLastWrite)) + " " +
         std::to_string(TimeAsUShort(f.ftimeLastWrite)) + " size " + std::to_string(f.cbFile) +
         " alloc " + std::to_string(f.cbFileAlloc) + " attributes " + std::to_string(f.attrFile) +
         " link " + std::to_string(f.fLink) + " name " + std::to_string(f.cchName) + " " +
         f.achName;
}

}  // namespace

// A copy that says what it made says what a search of the target finds, field for field, for
// every kind of file it copies itself; for what it does not (a link, a tree, a failure) it says
// nothing rather than something wrong.
TEST_F(Copies, WhatACopySaysItMadeIsWhatASearchFinds) {
  WriteFile(Host("old"), "an older and longer target");
  WriteFile(Host("plain"), Pattern(70000));
  struct timespec times[2] = {{1100000000, 0}, {1200000001, 0}};
  utimensat(AT_FDCWD, Host("plain").c_str(), times, 0);
  WriteFile(Host("readonly"), "r");
  chmod(Host("readonly").c_str(), 0444);
  WriteFile(Host("marked"), "m");
  FILESTATUS3 status{};
  ASSERT_EQ(DosQueryPathInfo("marked", FIL_STANDARD, &status, sizeof status), NO_ERROR);
  status.attrFile = FILE_HIDDEN | FILE_SYSTEM | FILE_ARCHIVED;
  const bool stored =
      DosSetPathInfo("marked", FIL_STANDARD, &status, sizeof status, 0) == NO_ERROR &&
      (Found("marked").attrFile & FILE_SYSTEM) != 0;
  symlink("plain", Host("link").c_str());
  mkdir(Host("tree").c_str(), 0755);
  WriteFile(Host("tree/inside"), "i");
  struct Case {
    const char* source;
    const char* target;
    ULONG options;
    APIRET rc;
    bool told;  // the copy says what it made
  } cases[] = {
      {"plain", "plain copy", kCopy, NO_ERROR, true},
      {"readonly", "readonly copy", kCopy, NO_ERROR, true},
      {"marked", "marked copy", kCopy, NO_ERROR, true},
      {"plain", ".dotted", kCopy, NO_ERROR, true},
      {"plain", "a:b\\c", kCopy, NO_ERROR, true},
      {"plain", "old", kReplace, NO_ERROR, true},
      {"link", "link copy", kCopy, NO_ERROR, false},
      {"tree", "tree copy", kCopy, NO_ERROR, false},
      {"plain", "readonly", kReplace, ERROR_ACCESS_DENIED, false},
      {"missing", "missing copy", kCopy, ERROR_FILE_NOT_FOUND, false},
  };
  for (const Case& c : cases) {
    if (std::string(c.source) == "marked" && !stored) continue;
    FILEFINDBUF3 made;
    std::memset(&made, 0x5A, sizeof made);
    const std::string source = korvane::platform::LiteralName(c.source);
    const std::string target = korvane::platform::LiteralName(c.target);
    EXPECT_EQ(
        korvane::platform::CopyTellingWhatWasMade(source.c_str(), target.c_str(), c.options, made),
        c.rc)
        << c.target;
    if (!c.told) {
      EXPECT_EQ(made.cchName, 0) << c.target;
      continue;
    }
    const FILEFINDBUF3 found = Found(c.target);
    EXPECT_STREQ(found.achName, c.target);
    EXPECT_EQ(Described(made), Described(found)) << c.target;
  }
}
