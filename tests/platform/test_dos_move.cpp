// DosMove, DosDelete, DosCreateDir and DosDeleteDir on real files, across host file systems
// of one drive, with links and with failures half-way.
#include "dos_test_support.h"

using dostest::AsNobody;
using dostest::Describe;
using dostest::Exists;
using dostest::List;
using dostest::Pattern;
using dostest::ReadFile;
using dostest::ScratchDrive;
using dostest::WriteFile;

namespace {

class Moves : public ScratchDrive {
 protected:
  // A small tree with every kind of entry, odd permissions and old times.
  void MakeTree(const std::string& relative, size_t fileSize) {
    std::string base = Host(relative);
    mkdir(base.c_str(), 0755);
    mkdir((base + "/sub").c_str(), 0750);
    mkdir((base + "/sub/deeper").c_str(), 0700);
    WriteFile(base + "/top.txt", Pattern(fileSize, 1));
    WriteFile(base + "/sub/mid.bin", Pattern(fileSize, 2));
    WriteFile(base + "/sub/deeper/low", "low");
    chmod((base + "/sub/mid.bin").c_str(), 0600);
    chmod((base + "/top.txt").c_str(), 0444);
    symlink("../top.txt", (base + "/sub/link").c_str());
    symlink("/etc", (base + "/sub/outside").c_str());
    for (const char* path :
         {"/sub/deeper/low", "/sub/mid.bin", "/top.txt", "/sub/deeper", "/sub", ""}) {
      struct timespec times[2] = {{900000000, 0}, {900000000, 0}};
      utimensat(AT_FDCWD, (base + path).c_str(), times, AT_SYMLINK_NOFOLLOW);
    }
  }
};

TEST_F(Moves, RenameNeverReplaces) {
  WriteFile(Host("a"), "a");
  WriteFile(Host("b"), "b");
  EXPECT_EQ(DosMove("a", "b"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(DosMove("a", "B"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(ReadFile(Host("b")), "b");
  EXPECT_EQ(DosMove("a", "c"), NO_ERROR);
  EXPECT_EQ(List(root), (std::vector<std::string>{".home", "b", "c"}));
  mkdir(Host("dir").c_str(), 0755);
  EXPECT_EQ(DosMove("c", "dir\\c"), NO_ERROR);
  EXPECT_EQ(DosMove("dir", "b"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(DosMove("dir", "dir\\inside"), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(DosMove("missing", "x"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(DosMove("b", "nodir\\x"), ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(ReadFile(Host("dir/c")), "a");
}

TEST_F(Moves, OnlyTheCaseChanges) {
  WriteFile(Host("NOTES.TXT"), "n");
  mkdir(Host("Folder").c_str(), 0755);
  EXPECT_EQ(DosMove("NOTES.TXT", "notes.txt"), NO_ERROR);
  EXPECT_EQ(DosMove("folder", "FOLDER"), NO_ERROR);
  EXPECT_EQ(DosMove("notes.txt", "notes.txt"), NO_ERROR);
  EXPECT_EQ(List(root), (std::vector<std::string>{".home", "FOLDER", "notes.txt"}));
  EXPECT_EQ(ReadFile(Host("notes.txt")), "n");
  // Another file that only differs in case is not the same file.
  WriteFile(Host("Other"), "o");
  link(Host("Other").c_str(), Host("other2").c_str());
  EXPECT_EQ(DosMove("Other", "OTHER2"), ERROR_ACCESS_DENIED);
}

TEST_F(Moves, RefusalsLeaveBothSidesAsTheyWere) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  WriteFile(Host("a"), "a");
  EXPECT_EQ(DosMove("a", std::string(300, 'n').c_str()), ERROR_FILENAME_EXCED_RANGE);
  mkdir(Host("closed").c_str(), 0555);
  mkdir(Host("open").c_str(), 0777);
  WriteFile(Host("open/mine"), "m");
  chmod(Host("open/mine").c_str(), 0666);
  // Neither is the "target exists" answer.
  EXPECT_EQ(AsNobody([] { return DosMove("S:\\open\\mine", "S:\\closed\\mine"); }),
            ERROR_PERMISSION_DENIED);
  EXPECT_EQ(AsNobody([] { return DosMove("S:\\a", "S:\\open\\a"); }), ERROR_PERMISSION_DENIED);
  EXPECT_EQ(ReadFile(Host("a")), "a");
  EXPECT_EQ(ReadFile(Host("open/mine")), "m");
  EXPECT_TRUE(List(Host("closed")).empty());
}

TEST_F(Moves, UnreadableSourceIsNotMovedAcross) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  if (!MountTmpfs("other", "1m", false, "mode=0777")) GTEST_SKIP() << "cannot mount a tmpfs here";
  mkdir(Host("open").c_str(), 0777);
  WriteFile(Host("open/secret"), "s");
  chmod(Host("open/secret").c_str(), 0200);
  EXPECT_EQ(AsNobody([] { return DosMove("S:\\open\\secret", "S:\\other\\secret"); }),
            ERROR_PERMISSION_DENIED);
  EXPECT_EQ(ReadFile(Host("open/secret")), "s");
  EXPECT_TRUE(List(Host("other")).empty());
}

TEST_F(Moves, LinksAreMovedAndDeletedAsThemselves) {
  mkdir(Host("target").c_str(), 0755);
  WriteFile(Host("target/file"), "keep");
  symlink("target", Host("dirlink").c_str());
  symlink("target/file", Host("filelink").c_str());
  EXPECT_EQ(DosMove("dirlink", "moved"), NO_ERROR);
  struct stat status;
  ASSERT_EQ(lstat(Host("moved").c_str(), &status), 0);
  EXPECT_TRUE(S_ISLNK(status.st_mode));
  EXPECT_EQ(DosDeleteDir("moved"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(DosDelete("moved"), NO_ERROR);
  EXPECT_EQ(DosDelete("filelink"), NO_ERROR);
  EXPECT_EQ(List(root), (std::vector<std::string>{".home", "target"}));
  EXPECT_EQ(ReadFile(Host("target/file")), "keep");
}

TEST_F(Moves, DeleteRules) {
  WriteFile(Host("ro"), "r");
  chmod(Host("ro").c_str(), 0444);
  EXPECT_EQ(DosDelete("ro"), ERROR_ACCESS_DENIED);
  EXPECT_TRUE(Exists(Host("ro")));
  mkdir(Host("dir").c_str(), 0755);
  EXPECT_EQ(DosDelete("dir"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(DosDelete("missing"), ERROR_FILE_NOT_FOUND);
  symlink("ro", Host("dangling-free").c_str());
  EXPECT_EQ(DosDelete("DANGLING-FREE"), NO_ERROR);  // a link is never read-only
  EXPECT_TRUE(Exists(Host("ro")));
}

TEST_F(Moves, DirectoriesAreMadeAndRemovedOnlyWhenEmpty) {
  EXPECT_EQ(DosCreateDir("new", nullptr), NO_ERROR);
  EXPECT_EQ(DosCreateDir("NEW", nullptr), ERROR_ACCESS_DENIED);
  EXPECT_EQ(DosCreateDir("nodir\\new", nullptr), ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(DosCreateDir(std::string(256, 'x').c_str(), nullptr), ERROR_FILENAME_EXCED_RANGE);
  WriteFile(Host("new/file"), "");
  EXPECT_NE(DosDeleteDir("new"), NO_ERROR);
  EXPECT_TRUE(Exists(Host("new/file")));
  unlink(Host("new/file").c_str());
  ASSERT_EQ(DosSetCurrentDir("new"), NO_ERROR);
  EXPECT_EQ(DosDeleteDir("S:\\new"), ERROR_CURRENT_DIRECTORY);
  ASSERT_EQ(DosSetCurrentDir(".."), NO_ERROR);
  EXPECT_EQ(DosDeleteDir("new"), NO_ERROR);
  EXPECT_FALSE(Exists(Host("new")));
  EXPECT_EQ(DosDeleteDir("new"), ERROR_PATH_NOT_FOUND);
}

TEST_F(Moves, TreeAcrossFileSystemsArrivesWhole) {
  if (!MountTmpfs("other", "8m")) GTEST_SKIP() << "cannot mount a tmpfs here";
  MakeTree("tree", 100000);
  link(Host("tree/sub/deeper/low").c_str(), Host("tree/hard").c_str());
  struct timespec times[2] = {{900000000, 0}, {900000000, 0}};
  utimensat(AT_FDCWD, Host("tree").c_str(), times, 0);
  auto before = Describe(Host("tree"));
  ASSERT_EQ(DosMove("tree", "other\\tree"), NO_ERROR);
  EXPECT_FALSE(Exists(Host("tree")));
  EXPECT_EQ(Describe(Host("other/tree")), before);
  struct stat top;
  ASSERT_EQ(stat(Host("other/tree").c_str(), &top), 0);
  EXPECT_EQ(top.st_mtime, 900000000);
  struct stat a, b;
  ASSERT_EQ(stat(Host("other/tree/hard").c_str(), &a), 0);
  ASSERT_EQ(stat(Host("other/tree/sub/deeper/low").c_str(), &b), 0);
  EXPECT_EQ(a.st_ino, b.st_ino);  // hard links stay one file
  EXPECT_EQ(List(Host("other")), std::vector<std::string>{"tree"});
  // A single file too, and back again.
  WriteFile(Host("single"), "one");
  ASSERT_EQ(DosMove("single", "other\\single"), NO_ERROR);
  EXPECT_FALSE(Exists(Host("single")));
  ASSERT_EQ(DosMove("other\\single", "back"), NO_ERROR);
  EXPECT_EQ(ReadFile(Host("back")), "one");
  // An existing target is refused before anything is copied.
  MakeTree("again", 10);
  mkdir(Host("other/again").c_str(), 0755);
  EXPECT_EQ(DosMove("again", "other\\again"), ERROR_ACCESS_DENIED);
  EXPECT_TRUE(List(Host("other/again")).empty());
}

TEST_F(Moves, TreeAcrossFileSystemsThatFillsUpLeavesTheSourceUntouched) {
  if (!MountTmpfs("small", "1m")) GTEST_SKIP() << "cannot mount a tmpfs here";
  MakeTree("tree", 700 << 10);
  auto before = Describe(Host("tree"));
  EXPECT_EQ(DosMove("tree", "small\\tree"), ERROR_DISK_FULL);
  EXPECT_EQ(Describe(Host("tree")), before);
  EXPECT_TRUE(List(Host("small")).empty());
}

void RemoveOne(void* path) { unlink(static_cast<std::string*>(path)->c_str()); }

TEST_F(Moves, SourceVanishingDuringACrossMoveLeavesNoPartialTarget) {
  if (!MountTmpfs("other", "8m")) GTEST_SKIP() << "cannot mount a tmpfs here";
  MakeTree("tree", 1000);
  std::string victim = Host("tree/top.txt");
  korvane::platform::testing::SetCopyChunkHook(RemoveOne, &victim);
  EXPECT_EQ(DosMove("tree", "other\\tree"), ERROR_FILE_NOT_FOUND);
  korvane::platform::testing::SetCopyChunkHook(nullptr, nullptr);
  EXPECT_TRUE(List(Host("other")).empty());
  EXPECT_EQ(ReadFile(Host("tree/sub/deeper/low")), "low");
}

// Writes a new file into the source tree once, while the tree is being copied: a file the copy
// never saw.
void WriteLateFile(void* path) {
  const std::string& name = *static_cast<std::string*>(path);
  int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return;
  (void)!write(fd, "late", 4);
  close(fd);
}

TEST_F(Moves, FileArrivingInTheSourceDuringACrossMoveIsKept) {
  if (!MountTmpfs("other", "8m")) GTEST_SKIP() << "cannot mount a tmpfs here";
  mkdir(Host("tree").c_str(), 0755);
  WriteFile(Host("tree/only.txt"), Pattern(100000));
  std::string late = Host("tree/late.txt");
  korvane::platform::testing::SetCopyChunkHook(WriteLateFile, &late);
  APIRET rc = DosMove("tree", "other\\tree");
  korvane::platform::testing::SetCopyChunkHook(nullptr, nullptr);
  EXPECT_TRUE(rc == NO_ERROR || Exists(Host("tree/only.txt"))) << rc;
  bool kept = Exists(late) || Exists(Host("other/tree/late.txt"));
  ASSERT_TRUE(kept) << "a file written meanwhile was removed with the source";
  EXPECT_EQ(ReadFile(Exists(late) ? late : Host("other/tree/late.txt")), "late");
  EXPECT_EQ(ReadFile(Host(rc == NO_ERROR ? "other/tree/only.txt" : "tree/only.txt")),
            Pattern(100000));
}

TEST_F(Moves, TreeHoldingAnotherMountIsNotMovedAcross) {
  if (!MountTmpfs("other", "1m")) GTEST_SKIP() << "cannot mount a tmpfs here";
  MakeTree("tree", 10);
  if (!MountTmpfs("tree/mnt", "1m")) GTEST_SKIP() << "cannot mount a tmpfs here";
  WriteFile(Host("tree/mnt/inner"), "i");
  auto before = Describe(Host("tree"));
  EXPECT_EQ(DosMove("tree", "other\\tree"), ERROR_DRIVE_LOCKED);
  EXPECT_EQ(Describe(Host("tree")), before);
  EXPECT_TRUE(List(Host("other")).empty());
}

}  // namespace
