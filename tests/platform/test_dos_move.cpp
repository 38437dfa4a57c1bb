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

// Fixture for the move, replace and delete tests. Trees are built and checked through host calls
// under root, and the Dos services act on the same entries by drive path, so a service is not its
// own witness.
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
    // Modes are set after the contents, since an ordinary user could not open a 0444 file for
    // writing again.
    chmod((base + "/sub/mid.bin").c_str(), 0600);
    chmod((base + "/top.txt").c_str(), 0444);
    // One link is relative and stays inside the tree, so it still works after a move. The other is
    // absolute and leads outside, so following it would bring in foreign files.
    symlink("../top.txt", (base + "/sub/link").c_str());
    symlink("/etc", (base + "/sub/outside").c_str());
    // Times come last because making an entry updates the mtime of its directory. The two links
    // are not listed and keep the time they were made.
    for (const char* path :
         {"/sub/deeper/low", "/sub/mid.bin", "/top.txt", "/sub/deeper", "/sub", ""}) {
      // The first element is the access time, the second the modification time. The value lies far
      // in the past, so a copy that does not carry times over shows at once.
      struct timespec times[2] = {{900000000, 0}, {900000000, 0}};
      utimensat(AT_FDCWD, (base + path).c_str(), times, AT_SYMLINK_NOFOLLOW);
    }
  }
};

// The content "a" is traced through the moves: a becomes c, then dir\c, and is read there at the
// end, after the refused moves.
TEST_F(Moves, RenameNeverReplaces) {
  WriteFile(Host("a"), "a");
  WriteFile(Host("b"), "b");
  EXPECT_EQ(DosMove("a", "b"), ERROR_ACCESS_DENIED);
  // No entry is spelled B, but it finds b without regard to case and so counts as taken. A bare
  // host rename would have made a second name.
  EXPECT_EQ(DosMove("a", "B"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(ReadFile(Host("b")), "b");
  EXPECT_EQ(DosMove("a", "c"), NO_ERROR);
  EXPECT_EQ(List(root), (std::vector<std::string>{".home", "b", "c"}));
  mkdir(Host("dir").c_str(), 0755);
  EXPECT_EQ(DosMove("c", "dir\\c"), NO_ERROR);
  EXPECT_EQ(DosMove("dir", "b"), ERROR_ACCESS_DENIED);
  // The target's parent is the source itself, which is told apart from a name that is taken.
  EXPECT_EQ(DosMove("dir", "dir\\inside"), ERROR_INVALID_PARAMETER);
  // A missing source and a missing target directory get different codes.
  EXPECT_EQ(DosMove("missing", "x"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(DosMove("b", "nodir\\x"), ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(ReadFile(Host("dir/c")), "a");
}

TEST_F(Moves, OnlyTheCaseChanges) {
  WriteFile(Host("NOTES.TXT"), "n");
  mkdir(Host("Folder").c_str(), 0755);
  EXPECT_EQ(DosMove("NOTES.TXT", "notes.txt"), NO_ERROR);
  // The source is found in either case, stored here as Folder, while the new name is taken exactly
  // as written.
  EXPECT_EQ(DosMove("folder", "FOLDER"), NO_ERROR);
  EXPECT_EQ(DosMove("notes.txt", "notes.txt"), NO_ERROR);
  EXPECT_EQ(List(root), (std::vector<std::string>{".home", "FOLDER", "notes.txt"}));
  EXPECT_EQ(ReadFile(Host("notes.txt")), "n");
  // Another file that only differs in case is not the same file.
  WriteFile(Host("Other"), "o");
  // Both names are one inode, yet they differ by more than case. Equal inode numbers alone
  // therefore must not turn this move into a mere change of case; OTHER2 finds other2 and is
  // refused.
  link(Host("Other").c_str(), Host("other2").c_str());
  EXPECT_EQ(DosMove("Other", "OTHER2"), ERROR_ACCESS_DENIED);
}

TEST_F(Moves, RefusalsLeaveBothSidesAsTheyWere) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  WriteFile(Host("a"), "a");
  // The name has 300 characters where the host allows 255. The source must survive this, as it is
  // used again below.
  EXPECT_EQ(DosMove("a", std::string(300, 'n').c_str()), ERROR_FILENAME_EXCED_RANGE);
  mkdir(Host("closed").c_str(), 0555);
  mkdir(Host("open").c_str(), 0777);
  WriteFile(Host("open/mine"), "m");
  // The file's own mode gives no ground for a refusal, so the answer has to come from the
  // directories.
  chmod(Host("open/mine").c_str(), 0666);
  // Neither is the "target exists" answer.
  EXPECT_EQ(AsNobody([] { return DosMove("S:\\open\\mine", "S:\\closed\\mine"); }),
            ERROR_PERMISSION_DENIED);
  // The first move tests the side that receives the name, this one the side that gives it up.
  EXPECT_EQ(AsNobody([] { return DosMove("S:\\a", "S:\\open\\a"); }), ERROR_PERMISSION_DENIED);
  EXPECT_EQ(ReadFile(Host("a")), "a");
  EXPECT_EQ(ReadFile(Host("open/mine")), "m");
  EXPECT_TRUE(List(Host("closed")).empty());
}

TEST_F(Moves, UnreadableSourceIsNotMovedAcross) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  // The mount option lets any user create entries in the target, so the refusal has to come from
  // reading the source.
  if (!MountTmpfs("other", "1m", false, "mode=0777")) GTEST_SKIP() << "cannot mount a tmpfs here";
  mkdir(Host("open").c_str(), 0777);
  WriteFile(Host("open/secret"), "s");
  // Write-only for its owner and closed to others. A rename within one file system needs no right
  // to read, but a move across must read the contents, and it must not leave an empty file behind
  // when that fails.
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
  // lstat looks at the link itself; stat would follow it and report the directory behind it.
  ASSERT_EQ(lstat(Host("moved").c_str(), &status), 0);
  EXPECT_TRUE(S_ISLNK(status.st_mode));
  // A link to a directory counts as a file here: DosDeleteDir refuses it and DosDelete takes it.
  EXPECT_EQ(DosDeleteDir("moved"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(DosDelete("moved"), NO_ERROR);
  EXPECT_EQ(DosDelete("filelink"), NO_ERROR);
  EXPECT_EQ(List(root), (std::vector<std::string>{".home", "target"}));
  EXPECT_EQ(ReadFile(Host("target/file")), "keep");
}

TEST_F(Moves, DeleteRules) {
  WriteFile(Host("ro"), "r");
  chmod(Host("ro").c_str(), 0444);
  // The host's unlink asks only for rights on the directory and would remove a 0444 file, so this
  // refusal is the service's own rule.
  EXPECT_EQ(DosDelete("ro"), ERROR_ACCESS_DENIED);
  EXPECT_TRUE(Exists(Host("ro")));
  mkdir(Host("dir").c_str(), 0755);
  EXPECT_EQ(DosDelete("dir"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(DosDelete("missing"), ERROR_FILE_NOT_FOUND);
  // The link leads to the read-only file that was just refused, so a mode read through the link
  // would wrongly refuse this too.
  symlink("ro", Host("dangling-free").c_str());
  EXPECT_EQ(DosDelete("DANGLING-FREE"), NO_ERROR);  // a link is never read-only
  EXPECT_TRUE(Exists(Host("ro")));
}

TEST_F(Moves, DirectoriesAreMadeAndRemovedOnlyWhenEmpty) {
  EXPECT_EQ(DosCreateDir("new", nullptr), NO_ERROR);
  EXPECT_EQ(DosCreateDir("NEW", nullptr), ERROR_ACCESS_DENIED);
  EXPECT_EQ(DosCreateDir("nodir\\new", nullptr), ERROR_PATH_NOT_FOUND);
  // One character more than the 255 a single name may have.
  EXPECT_EQ(DosCreateDir(std::string(256, 'x').c_str(), nullptr), ERROR_FILENAME_EXCED_RANGE);
  // An empty file is enough to make the directory count as filled. The check below asks for some
  // failure, not for a particular code.
  WriteFile(Host("new/file"), "");
  EXPECT_NE(DosDeleteDir("new"), NO_ERROR);
  EXPECT_TRUE(Exists(Host("new/file")));
  unlink(Host("new/file").c_str());
  // The directory is empty again by now, so the refusal that follows can only come from its being
  // shown. Passing nullptr for the same slot lifts it.
  EXPECT_EQ(korvane::platform::SetShownDirectory(1, "S:\\new"), NO_ERROR);
  EXPECT_EQ(DosDeleteDir("S:\\new"), ERROR_CURRENT_DIRECTORY);
  EXPECT_EQ(korvane::platform::SetShownDirectory(1, nullptr), NO_ERROR);
  EXPECT_EQ(DosDeleteDir("new"), NO_ERROR);
  EXPECT_FALSE(Exists(Host("new")));
  // A missing directory answers with the path code, where DosDelete on a missing name answers with
  // the file code.
  EXPECT_EQ(DosDeleteDir("new"), ERROR_PATH_NOT_FOUND);
}

TEST_F(Moves, TreeAcrossFileSystemsArrivesWhole) {
  if (!MountTmpfs("other", "8m")) GTEST_SKIP() << "cannot mount a tmpfs here";
  MakeTree("tree", 100000);
  // A second name for low, in another directory of the tree. Adding it changes the mtime of the
  // top directory, which is why that time is set again before the tree is described.
  link(Host("tree/sub/deeper/low").c_str(), Host("tree/hard").c_str());
  struct timespec times[2] = {{900000000, 0}, {900000000, 0}};
  utimensat(AT_FDCWD, Host("tree").c_str(), times, 0);
  auto before = Describe(Host("tree"));
  ASSERT_EQ(DosMove("tree", "other\\tree"), NO_ERROR);
  EXPECT_FALSE(Exists(Host("tree")));
  EXPECT_EQ(Describe(Host("other/tree")), before);
  struct stat top;
  // Filling the new directory updates its mtime, so this holds only if the time is set after the
  // contents are in place.
  ASSERT_EQ(stat(Host("other/tree").c_str(), &top), 0);
  EXPECT_EQ(top.st_mtime, 900000000);
  // Copying each name by itself would give equal contents but two inodes, so the numbers are
  // compared within the new tree.
  struct stat a, b;
  ASSERT_EQ(stat(Host("other/tree/hard").c_str(), &a), 0);
  ASSERT_EQ(stat(Host("other/tree/sub/deeper/low").c_str(), &b), 0);
  EXPECT_EQ(a.st_ino, b.st_ino);  // hard links stay one file
  // The exact list also shows that no working name is left beside the tree.
  EXPECT_EQ(List(Host("other")), std::vector<std::string>{"tree"});
  // A single file too, and back again.
  WriteFile(Host("single"), "one");
  ASSERT_EQ(DosMove("single", "other\\single"), NO_ERROR);
  EXPECT_FALSE(Exists(Host("single")));
  ASSERT_EQ(DosMove("other\\single", "back"), NO_ERROR);
  EXPECT_EQ(ReadFile(Host("back")), "one");
  // An existing target is refused before anything is copied.
  MakeTree("again", 10);
  // The target is an empty directory, which a host rename within one file system would replace.
  // Here it must be refused, and it must still be empty afterwards.
  mkdir(Host("other/again").c_str(), 0755);
  EXPECT_EQ(DosMove("again", "other\\again"), ERROR_ACCESS_DENIED);
  EXPECT_TRUE(List(Host("other/again")).empty());
}

TEST_F(Moves, TreeAcrossFileSystemsThatFillsUpLeavesTheSourceUntouched) {
  if (!MountTmpfs("small", "1m")) GTEST_SKIP() << "cannot mount a tmpfs here";
  // Each of the two large files has 716800 bytes. One fits into the 1048576 of the mount, both
  // together (1433600) do not, so the space runs out with part of the tree already written.
  MakeTree("tree", 700 << 10);
  auto before = Describe(Host("tree"));
  EXPECT_EQ(DosMove("tree", "small\\tree"), ERROR_DISK_FULL);
  EXPECT_EQ(Describe(Host("tree")), before);
  EXPECT_TRUE(List(Host("small")).empty());
}

// Hook for the copy: removes the file whose name the context points to. Should it run again,
// unlink fails and changes nothing.
void RemoveOne(void* path) { unlink(static_cast<std::string*>(path)->c_str()); }

TEST_F(Moves, SourceVanishingDuringACrossMoveLeavesNoPartialTarget) {
  if (!MountTmpfs("other", "8m")) GTEST_SKIP() << "cannot mount a tmpfs here";
  MakeTree("tree", 1000);
  std::string victim = Host("tree/top.txt");
  // The hook holds a pointer to a local string, so it is cleared right after the move, before the
  // string goes out of scope.
  korvane::platform::testing::SetCopyChunkHook(RemoveOne, &victim);
  EXPECT_EQ(DosMove("tree", "other\\tree"), ERROR_FILE_NOT_FOUND);
  korvane::platform::testing::SetCopyChunkHook(nullptr, nullptr);
  EXPECT_TRUE(List(Host("other")).empty());
  // The rest of the source is still there, as removal must not begin before the copy is complete.
  EXPECT_EQ(ReadFile(Host("tree/sub/deeper/low")), "low");
}

// Writes a new file into the source tree once, while the tree is being copied: a file the copy
// never saw.
void WriteLateFile(void* path) {
  const std::string& name = *static_cast<std::string*>(path);
  // O_EXCL makes this happen once: on a later call the file exists, open fails and the function
  // returns.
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
  // Two outcomes are allowed: the move succeeds, or it fails and the source stays. The code is
  // kept because the checks below depend on it.
  APIRET rc = DosMove("tree", "other\\tree");
  korvane::platform::testing::SetCopyChunkHook(nullptr, nullptr);
  EXPECT_TRUE(rc == NO_ERROR || Exists(Host("tree/only.txt"))) << rc;
  // The late file may have stayed in the source or gone along to the target, but it must be in one
  // of them.
  bool kept = Exists(late) || Exists(Host("other/tree/late.txt"));
  ASSERT_TRUE(kept) << "a file written meanwhile was removed with the source";
  EXPECT_EQ(ReadFile(Exists(late) ? late : Host("other/tree/late.txt")), "late");
  EXPECT_EQ(ReadFile(Host(rc == NO_ERROR ? "other/tree/only.txt" : "tree/only.txt")),
            Pattern(100000));
}

TEST_F(Moves, TreeHoldingAnotherMountIsNotMovedAcross) {
  if (!MountTmpfs("other", "1m")) GTEST_SKIP() << "cannot mount a tmpfs here";
  MakeTree("tree", 10);
  // Mounted after the tree is made, inside it. A mount point in use cannot be removed as a
  // directory, so a copy of this tree could not be followed by removing its source; the move has
  // to refuse before it changes either side.
  if (!MountTmpfs("tree/mnt", "1m")) GTEST_SKIP() << "cannot mount a tmpfs here";
  WriteFile(Host("tree/mnt/inner"), "i");
  auto before = Describe(Host("tree"));
  EXPECT_EQ(DosMove("tree", "other\\tree"), ERROR_DRIVE_LOCKED);
  EXPECT_EQ(Describe(Host("tree")), before);
  EXPECT_TRUE(List(Host("other")).empty());
}

// Replacing moves: each kind over each kind, on one file system and across two. The new entry
// is there, the old one is gone, and nothing is left behind under a hidden name.
struct ReplaceCase {
  // Becomes the last part of the test's name, so it must be unique in the table and made of
  // letters, digits or underscores.
  const char* label;
  bool sourceIsDirectory, targetIsDirectory, across;
};

// Moves already brings the test base class, so only the parameter interface is added;
// TestWithParam would bring that base in twice.
class ReplacingMoves : public Moves, public ::testing::WithParamInterface<ReplaceCase> {
 protected:
  // A directory stands for its content through one file named inside, so Content can read either
  // kind back.
  void Make(const std::string& relative, bool directory, const std::string& content) {
    if (directory) {
      mkdir(Host(relative).c_str(), 0755);
      WriteFile(Host(relative + "/inside"), content);
    } else {
      WriteFile(Host(relative), content);
    }
  }
  std::string Content(const std::string& relative, bool directory) {
    return ReadFile(Host(directory ? relative + "/inside" : relative));
  }
};

TEST_P(ReplacingMoves, NewEntryTakesTheNameAndTheOldOneGoes) {
  const ReplaceCase& c = GetParam();
  // The target gets a directory of its own, apart from the source in the drive's root, so that
  // listing it shows exactly what the replacement left.
  std::string place = "here";
  if (c.across) {
    if (!MountTmpfs("other", "4m")) GTEST_SKIP() << "cannot mount a tmpfs here";
    place = "other";
  } else {
    mkdir(Host(place).c_str(), 0755);
  }
  Make("new", c.sourceIsDirectory, "new");
  Make(place + "/old", c.targetIsDirectory, "old");
  // The plain move must refuse the same pair first and leave the old entry whole, which shows that
  // replacing comes from MoveReplacing alone.
  EXPECT_EQ(DosMove("S:\\new", ("S:\\" + place + "\\old").c_str()), ERROR_ACCESS_DENIED);
  EXPECT_EQ(Content(place + "/old", c.targetIsDirectory), "old");
  ASSERT_EQ(korvane::platform::MoveReplacing("S:\\new", ("S:\\" + place + "\\old").c_str()),
            NO_ERROR);
  // Read as the source's kind: for DirectoryOverFile the name old was a file, and now old/inside
  // must hold "new".
  EXPECT_EQ(Content(place + "/old", c.sourceIsDirectory), "new");
  EXPECT_FALSE(Exists(Host("new")));
  EXPECT_EQ(List(Host(place)), std::vector<std::string>{"old"});
}

INSTANTIATE_TEST_SUITE_P(
    Table, ReplacingMoves,
    ::testing::Values(ReplaceCase{"FileOverFile", false, false, false},
                      ReplaceCase{"FileOverDirectory", false, true, false},
                      ReplaceCase{"DirectoryOverFile", true, false, false},
                      ReplaceCase{"DirectoryOverDirectory", true, true, false},
                      ReplaceCase{"FileOverFileAcross", false, false, true},
                      ReplaceCase{"FileOverDirectoryAcross", false, true, true},
                      ReplaceCase{"DirectoryOverFileAcross", true, false, true},
                      ReplaceCase{"DirectoryOverDirectoryAcross", true, true, true}),
    [](const ::testing::TestParamInfo<ReplaceCase>& info) { return info.param.label; });

TEST_F(Moves, ReplacingThatCannotBeDoneKeepsTheOldTarget) {
  using korvane::platform::MoveReplacing;
  // Onto a full file system: the old target stays whole, and so does the source.
  if (!MountTmpfs("small", "1m")) GTEST_SKIP() << "cannot mount a tmpfs here";
  // The sizes decide what this proves. The new file of 921600 bytes would fit alone into 1048576,
  // but not beside the old 307200. The full disk therefore shows that the old target is kept until
  // the new one has arrived.
  WriteFile(Host("small/old"), Pattern(300 << 10, 3));
  mkdir(Host("small/olddir").c_str(), 0755);
  WriteFile(Host("small/olddir/keep"), "keep");
  WriteFile(Host("big"), Pattern(900 << 10, 4));
  // Its two large files would not fit even on an empty mount.
  MakeTree("tree", 900 << 10);
  auto tree = Describe(Host("tree"));
  EXPECT_EQ(MoveReplacing("big", "small\\old"), ERROR_DISK_FULL);
  EXPECT_EQ(MoveReplacing("tree", "small\\olddir"), ERROR_DISK_FULL);
  EXPECT_EQ(ReadFile(Host("small/old")), Pattern(300 << 10, 3));
  EXPECT_EQ(ReadFile(Host("small/olddir/keep")), "keep");
  EXPECT_EQ(List(Host("small")), (std::vector<std::string>{"old", "olddir"}));
  EXPECT_EQ(ReadFile(Host("big")), Pattern(900 << 10, 4));
  EXPECT_EQ(Describe(Host("tree")), tree);

  // Two names of one file, a target that holds the source, a shown target, a missing source.
  WriteFile(Host("one"), "1");
  // The host's rename does nothing and reports success when both names are one file, which would
  // leave the source in place, so this case needs an answer of its own.
  link(Host("one").c_str(), Host("two").c_str());
  EXPECT_EQ(MoveReplacing("one", "two"), ERROR_SHARING_VIOLATION);
  mkdir(Host("outer").c_str(), 0755);
  mkdir(Host("outer/inner").c_str(), 0755);
  // Removing the old target would take the source with it; the next call has the target inside the
  // source instead.
  EXPECT_EQ(MoveReplacing("outer\\inner", "outer"), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(MoveReplacing("outer", "outer\\inner"), ERROR_INVALID_PARAMETER);
  mkdir(Host("shown").c_str(), 0755);
  ASSERT_EQ(korvane::platform::SetShownDirectory(0, "S:\\shown"), NO_ERROR);
  EXPECT_EQ(MoveReplacing("outer", "shown"), ERROR_CURRENT_DIRECTORY);
  korvane::platform::SetShownDirectory(0, nullptr);
  EXPECT_EQ(MoveReplacing("missing", "one"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(ReadFile(Host("one")), "1");
  EXPECT_EQ(ReadFile(Host("two")), "1");
  EXPECT_TRUE(Exists(Host("outer/inner")));
  EXPECT_TRUE(Exists(Host("shown")));
  // Only the case of the name: as DosMove.
  EXPECT_EQ(MoveReplacing("one", "ONE"), NO_ERROR);
  EXPECT_EQ(ReadFile(Host("ONE")), "1");
}

// Writes to the source while it is being copied: appending "LATE", or writing "LATE" over its
// first bytes. In a tree the file may be copied after the first write, so there it writes at
// every chance.
struct LateWrite {
  std::string path;
  // sameSize writes at the start and leaves the length alone, otherwise the write goes to the end.
  // everyTime repeats it on each call of the hook.
  bool sameSize, everyTime;
  // Kept between calls, as the hook is handed the same object each time.
  bool done = false;
};

void WriteLate(void* context) {
  auto& late = *static_cast<LateWrite*>(context);
  if (late.done && !late.everyTime) return;
  late.done = true;
  struct stat status;
  // The size is read anew before each write, so repeated writes append one after another.
  if (stat(late.path.c_str(), &status) != 0) return;
  // Without O_CREAT, so a source that is already gone is not made again.
  int fd = open(late.path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return;
  (void)!pwrite(fd, "LATE", 4, late.sameSize ? 0 : status.st_size);
  close(fd);
}

// What the file holds after one write or more.
bool HoldsTheLateWrite(const std::string& content, const std::string& original, bool sameSize) {
  // Repeated writes hit the same four bytes, so one write or many give the same content.
  if (sameSize) return content == "LATE" + original.substr(4);
  if (content.size() <= original.size() || content.compare(0, original.size(), original) != 0)
    return false;
  // The tail must be whole pieces: after two writes to 50000 bytes, those at 50000 and 50004 are
  // compared. A cut-off piece is shorter than "LATE" and fails.
  for (size_t at = original.size(); at < content.size(); at += 4)
    if (content.compare(at, 4, "LATE") != 0) return false;
  return true;
}

TEST_F(Moves, SourceWrittenDuringACrossMoveStaysWithItsWrite) {
  if (!MountTmpfs("other", "8m")) GTEST_SKIP() << "cannot mount a tmpfs here";
  // A changed length is easy to notice; the round at the same size needs a check that does not
  // rest on length.
  for (bool sameSize : {false, true}) {
    SCOPED_TRACE(sameSize ? "rewritten at the same size" : "appended to");
    for (bool tree : {false, true}) {
      SCOPED_TRACE(tree ? "a tree" : "a single file");
      std::string entry = tree ? "tree" : "single";
      // mid.bin and the single file are made from the same pattern, so one expected content serves
      // both rounds.
      std::string written = Host(tree ? "tree/sub/mid.bin" : "single");
      if (tree)
        MakeTree("tree", 50000);
      else
        WriteFile(written, Pattern(50000, 2));
      LateWrite late{written, sameSize, tree};
      korvane::platform::testing::SetCopyChunkHook(WriteLate, &late);
      EXPECT_EQ(DosMove(entry.c_str(), ("other\\" + entry).c_str()), ERROR_SHARING_VIOLATION);
      korvane::platform::testing::SetCopyChunkHook(nullptr, nullptr);
      EXPECT_TRUE(HoldsTheLateWrite(ReadFile(written), Pattern(50000, 2), sameSize));
      if (tree) {
        EXPECT_EQ(ReadFile(Host("tree/top.txt")), Pattern(50000, 1));
      }
      EXPECT_TRUE(List(Host("other")).empty());
      // The refused move leaves the source in place, so it is removed for the next round to make
      // afresh.
      dostest::RemoveTree(Host(entry));
    }
  }
}

// Directories compared by what they are, not by how a path spells them.
TEST_F(Moves, TreesAreNeverCopiedOrMovedIntoThemselves) {
  mkdir(Host("src").c_str(), 0755);
  WriteFile(Host("src/file"), "f");
  mkdir(Host("src/sub").c_str(), 0755);
  mkdir(Host("elsewhere").c_str(), 0755);
  symlink("src", Host("alias").c_str());
  // T: is rooted at the tree itself, so T:\new lies inside it although the path never names src.
  setenv("KORVANE_DRIVES", ("S=" + root + ";T=" + Host("src")).c_str(), 1);
  korvane::platform::ReloadDriveTable();
  ASSERT_EQ(DosSetCurrentDir("S:\\"), NO_ERROR);
  auto before = Describe(Host("src"));
  struct Case {
    const char* target;
    bool inside;
  };
  // S:\srcfoo begins with the same text as the source but is a sibling, so comparing the paths as
  // plain text would get it wrong.
  for (const Case& c :
       {Case{"S:\\src", true}, Case{"S:\\src\\new", true}, Case{"S:\\src\\sub\\new", true},
        Case{"S:\\alias\\new", true}, Case{"S:\\alias\\sub", true}, Case{"T:\\new", true},
        Case{"T:\\sub\\deeper\\new", true}, Case{"S:\\elsewhere\\new", false},
        Case{"S:\\new", false}, Case{"S:\\srcfoo", false}}) {
    SCOPED_TRACE(c.target);
    // Starts as the opposite of the expected answer, so the check passes only if the query really
    // sets it.
    bool inside = !c.inside;
    // src/sub exists but deeper does not, so that target has no parent to look at. The query
    // fails, and its answer is not checked.
    EXPECT_EQ(korvane::platform::QueryInsideTree("S:\\src", c.target, inside),
              std::string(c.target).find("deeper") != std::string::npos ? ERROR_PATH_NOT_FOUND
                                                                        : NO_ERROR);
    if (std::string(c.target).find("deeper") == std::string::npos) {
      EXPECT_EQ(inside, c.inside);
    }
    // Copy and move are tried only with new names in existing directories. The other inside
    // targets already exist and might be refused for that reason instead.
    if (c.inside && std::string(c.target).find("new") != std::string::npos &&
        std::string(c.target).find("deeper") == std::string::npos) {
      EXPECT_EQ(DosCopy("S:\\src", c.target, DCPY_FAILEAS), ERROR_INVALID_PARAMETER);
      EXPECT_EQ(DosMove("S:\\src", c.target), ERROR_INVALID_PARAMETER);
    }
  }
  // A link is copied as a link, so it holds no tree.
  bool inside = true;
  // The source is the link alias, not the directory behind it, so a target in src is not inside
  // it.
  EXPECT_EQ(korvane::platform::QueryInsideTree("S:\\alias", "S:\\src\\new", inside), NO_ERROR);
  EXPECT_FALSE(inside);
  EXPECT_EQ(Describe(Host("src")), before);
  EXPECT_EQ(DosCopy("S:\\src", "S:\\elsewhere\\copy", DCPY_FAILEAS), NO_ERROR);
}

// Only a directory the program shows is refused; being some drive's current directory, under
// any letter, is no reason.
TEST_F(Moves, OnlyShownDirectoriesAreKeptFromRemoval) {
  mkdir(Host("kept").c_str(), 0755);
  mkdir(Host("current").c_str(), 0755);
  // Both letters lead to one directory, so S:\kept and T:\kept are the same place. Drives count
  // from A as 1, which makes 19 S:.
  setenv("KORVANE_DRIVES", ("S=" + root + ";T=" + root).c_str(), 1);
  korvane::platform::ReloadDriveTable();
  ASSERT_EQ(DosSetCurrentDir("T:\\current"), NO_ERROR);
  ASSERT_EQ(DosSetDefaultDisk(19), NO_ERROR);
  ASSERT_EQ(DosSetCurrentDir("S:\\"), NO_ERROR);
  ASSERT_EQ(korvane::platform::SetShownDirectory(3, "T:\\kept"), NO_ERROR);
  // Shown through T: and removed through S:, so the two must be matched as directories, not as
  // text.
  EXPECT_EQ(DosDeleteDir("S:\\kept"), ERROR_CURRENT_DIRECTORY);
  EXPECT_EQ(DosDeleteDir("S:\\current"), NO_ERROR);
  EXPECT_EQ(DosDeleteDir("S:\\"), ERROR_CURRENT_DIRECTORY);
  EXPECT_EQ(korvane::platform::SetShownDirectory(8, "S:\\"), ERROR_INVALID_PARAMETER);
  // A failed call must not clear the slot: the next line still finds kept refused.
  EXPECT_EQ(korvane::platform::SetShownDirectory(3, "S:\\missing"), ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(DosDeleteDir("S:\\kept"), ERROR_CURRENT_DIRECTORY);
  // An empty path clears the slot just as nullptr does.
  ASSERT_EQ(korvane::platform::SetShownDirectory(3, ""), NO_ERROR);
  EXPECT_EQ(DosDeleteDir("S:\\kept"), NO_ERROR);
}

}  // namespace
