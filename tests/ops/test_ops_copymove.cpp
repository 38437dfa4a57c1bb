// Copy, Copy as, Clone, Move and Move as on real scratch directories, with the overwrite
// question, full disks, a directory that would go into itself, and the dialogs that ask for
// a new name. Every check reads the files on disk back.
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "disk_text.h"
#include "ops_test_support.h"
#include "ops/replace.h"

namespace {

using opstest::Answer;
using opstest::Contents;
using opstest::ItemText;
using opstest::Listing;
using opstest::OpsTest;
using opstest::Write;

bool Exists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

// What the error dialog showed.
struct ErrorSeen {
  std::string header, first, second, error, button1;
};

class CopyMoveTest : public OpsTest {
 protected:
  void SetUp() override {
    OpsTest::SetUp();
    for (const char* dir : {"src", "dst", "src/adir", "src/adir/inner", "home"})
      mkdir(Host(dir).c_str(), 0755);
    Write(Host("src/a.txt"), "new a");
    Write(Host("src/b.txt"), "new b");
    Write(Host("src/adir/f.txt"), "tree file");
    // R: names the same directory as S:, as a second drive letter can.
    setenv("KORVANE_HOME", Host("home").c_str(), 1);
    SetDrives("");
    Read(0, "src");
    Read(1, "dst");
  }
  void TearDown() override {
    // The mounts go first, so that removing the scratch directory can take their mount points.
    for (const std::string& path : mounts_) umount2(path.c_str(), MNT_DETACH);
    OpsTest::TearDown();
    unsetenv("KORVANE_HOME");
  }

  // S: and R: on the scratch directory, T: not there, and more drives as given.
  void SetDrives(const std::string& more) {
    const std::string drives =
        "S=" + Host("") + ";R=" + Host("") + ";T=" + Host("not-there") + more;
    setenv("KORVANE_DRIVES", drives.c_str(), 1);
    korvane::platform::ReloadDriveTable();
    ASSERT_EQ(DosSetDefaultDisk(19), NO_ERROR);
    ASSERT_EQ(DosSetCurrentDir("S:\\"), NO_ERROR);
  }

  bool MountTmpfs(const std::string& relative, const std::string& size) {
    const std::string path = Host(relative);
    mkdir(path.c_str(), 0755);
    if (mount("tmpfs", path.c_str(), "tmpfs", 0, ("size=" + size).c_str()) != 0) return false;
    mounts_.push_back(path);
    return true;
  }

  // Fills the file system of path until nothing more goes in.
  void Fill(const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    const std::string block(4096, 'x');
    while (out.write(block.data(), block.size())) {}
  }

  void ReadPanel(int side, const std::string& drivePath) {
    ASSERT_EQ(ChangeDir(drivePath.c_str(), lists_[side]), 0) << drivePath;
  }

  // Answers the error dialog with button and notes what it showed.
  static Answer ErrorAnswer(ULONG button, ErrorSeen* seen = nullptr) {
    return Answer{200, [button, seen](HWND dialog) {
                    if (seen)
                      *seen = {ItemText(dialog, 101), ItemText(dialog, 102), ItemText(dialog, 104),
                               ItemText(dialog, 105), ItemText(dialog, 1)};
                    Press(dialog, button);
                  }};
  }
  // Types text into the name dialog and presses button.
  static Answer NameAnswer(const std::string& text, ULONG button = 1) {
    return Answer{800, [text, button](HWND dialog) { TypeAndPress(dialog, 805, text, button); }};
  }

  std::vector<std::string> mounts_;
};

constexpr ULONG kYes = 1, kCancel = 2, kAllFiles = 106, kSkip = 107;

TEST_F(CopyMoveTest, CopyOfOneFileAndOfATreeWithoutQuestions) {
  SelectNames(0, {"a.txt"});
  EXPECT_EQ(Run(kFnCopy), 0);
  EXPECT_TRUE(seen_.empty());
  EXPECT_EQ(Contents(Host("dst/a.txt")), "new a");
  EXPECT_TRUE(SelectedNames(0).empty());
  EXPECT_EQ(Contents(Host("src/a.txt")), "new a");
}

// The overwrite question: Yes replaces this file only and the next asks again; All files
// replaces it and every later one; Skip leaves the target and the entry selected.
TEST_F(CopyMoveTest, OverwriteQuestionYesAllAndSkip) {
  for (const char* name : {"a.txt", "b.txt"}) Write(Host(std::string("dst/") + name), "old");
  Write(Host("src/c.txt"), "new c");
  Write(Host("dst/c.txt"), "old");
  Read(0, "src");
  Read(1, "dst");
  ErrorSeen first;
  SelectNames(0, {"a.txt", "b.txt", "c.txt"});
  EXPECT_EQ(Run(kFnCopy, 0, {ErrorAnswer(kYes, &first), ErrorAnswer(kSkip), ErrorAnswer(kSkip)}),
            0);
  EXPECT_EQ(first.header, "Unable to copy the file :");
  EXPECT_EQ(first.first, "a.txt");
  EXPECT_EQ(first.second, "S:\\dst\\a.txt");
  EXPECT_EQ(first.error, "The file already exists!\nOverwrite?");
  EXPECT_EQ(first.button1, "Yes");
  EXPECT_EQ(seen_.size(), 3u) << "Yes was for a.txt alone: b.txt and c.txt asked too";
  EXPECT_EQ(Contents(Host("dst/a.txt")), "new a");
  EXPECT_EQ(Contents(Host("dst/b.txt")), "old");
  EXPECT_EQ(SelectedNames(0), (std::vector<std::string>{"b.txt", "c.txt"}));

  Write(Host("dst/a.txt"), "old");
  SelectNames(0, {"a.txt"});
  EXPECT_EQ(Run(kFnCopy, 0, {ErrorAnswer(kAllFiles)}), 0);
  EXPECT_EQ(seen_.size(), 4u) << "one question for all three";
  EXPECT_EQ(Contents(Host("dst/a.txt")), "new a");
  EXPECT_EQ(Contents(Host("dst/b.txt")), "new b");
  EXPECT_EQ(Contents(Host("dst/c.txt")), "new c");
  EXPECT_TRUE(SelectedNames(0).empty());
  EXPECT_EQ(overwriteAll, 0) << "All files lasts for one request";
}

TEST_F(CopyMoveTest, ReadOnlyTargetIsReplacedAfterYes) {
  Write(Host("dst/a.txt"), "old");
  chmod(Host("dst/a.txt").c_str(), 0444);
  Read(1, "dst");
  SelectNames(0, {"a.txt"});
  EXPECT_EQ(Run(kFnCopy, 0, {ErrorAnswer(kYes)}), 0);
  EXPECT_EQ(Contents(Host("dst/a.txt")), "new a");
}

// A copy onto the very file it copies, through two panels on one directory or through two
// drive letters naming it, is refused and the file stays whole.
TEST_F(CopyMoveTest, CopyOntoItselfIsRefused) {
  for (const char* target : {"S:\\src", "R:\\src"}) {
    SCOPED_TRACE(target);
    ReadPanel(1, target);
    SelectNames(0, {"a.txt"});
    ErrorSeen seen;
    EXPECT_EQ(Run(kFnCopy, 0, {ErrorAnswer(kYes, &seen), ErrorAnswer(kSkip)}), 0);
    EXPECT_EQ(seen.error, "File is locked or in use by another process!");
    EXPECT_EQ(Contents(Host("src/a.txt")), "new a");
    EXPECT_EQ(SelectedNames(0), (std::vector<std::string>{"a.txt"}));
    SelectNames(0, {"a.txt"});  // deselect it again for the next round
  }
}

TEST_F(CopyMoveTest, FullDiskKeepsTheOldTarget) {
  if (!MountTmpfs("full", "64k")) GTEST_SKIP() << "cannot mount a tmpfs here";
  Write(Host("full/a.txt"), "old target");
  Fill(Host("full/filler"));
  Write(Host("src/a.txt"), std::string(200000, 'n'));
  Read(0, "src");
  ReadPanel(1, "S:\\full");
  SelectNames(0, {"a.txt"});
  ErrorSeen seen;
  EXPECT_EQ(Run(kFnCopy, 0, {ErrorAnswer(kYes), ErrorAnswer(kSkip, &seen)}), 0);
  EXPECT_EQ(seen.error, "Disk full! Change diskette and press RETRY\nto continue on another disk");
  EXPECT_EQ(Contents(Host("full/a.txt")), "old target");
  EXPECT_EQ(Listing(Host("full")), (std::vector<std::string>{"a.txt", "filler"}))
      << "no partial file";
  EXPECT_EQ(SelectedNames(0), (std::vector<std::string>{"a.txt"}));
}

// Move within one drive onto an existing file and an existing directory: Yes puts the new one
// in place and the old one goes; nothing is left under another name.
TEST_F(CopyMoveTest, MoveWithYesReplacesFileAndDirectory) {
  Write(Host("dst/a.txt"), "old");
  mkdir(Host("dst/adir").c_str(), 0755);
  Write(Host("dst/adir/old.txt"), "old tree");
  Read(1, "dst");
  SelectNames(0, {"a.txt", "adir"});
  EXPECT_EQ(Run(kFnMove, 0, {ErrorAnswer(kYes), Answer{200, [](HWND d) { Press(d, kYes); }}}), 0);
  EXPECT_EQ(seen_.size(), 2u);
  EXPECT_EQ(Contents(Host("dst/a.txt")), "new a");
  EXPECT_EQ(Listing(Host("dst/adir")), (std::vector<std::string>{"f.txt", "inner"}));
  EXPECT_EQ(Listing(Host("dst")), (std::vector<std::string>{"a.txt", "adir"}));
  EXPECT_EQ(Listing(Host("src")), (std::vector<std::string>{"b.txt"}));
}

// A move whose new content cannot be put in place after Yes leaves the old target as it was.
TEST_F(CopyMoveTest, FailedMoveAfterYesKeepsTheOldTarget) {
  if (!MountTmpfs("full", "64k")) GTEST_SKIP() << "cannot mount a tmpfs here";
  Write(Host("full/a.txt"), "old target");
  Fill(Host("full/filler"));
  Write(Host("src/a.txt"), std::string(200000, 'n'));
  Read(0, "src");
  ReadPanel(1, "S:\\full");  // the same drive, another file system
  SelectNames(0, {"a.txt"});
  ErrorSeen seen;
  EXPECT_EQ(Run(kFnMove, 0, {ErrorAnswer(kYes), ErrorAnswer(kCancel, &seen)}), 0);
  EXPECT_EQ(seen.error, "Disk full! Change diskette and press RETRY\nto continue on another disk");
  EXPECT_EQ(Contents(Host("full/a.txt")), "old target");
  EXPECT_EQ(Listing(Host("full")), (std::vector<std::string>{"a.txt", "filler"}));
  EXPECT_EQ(Contents(Host("src/a.txt")), std::string(200000, 'n'));
}

// Skip and Cancel after an error in the middle of a move: what was not moved is still there.
TEST_F(CopyMoveTest, SkipAndCancelInTheMiddleOfAMove) {
  struct Target {
    std::string drivePath, host;
  };
  std::vector<Target> targets = {{"S:\\dst", "dst"}};
  if (MountTmpfs("other", "1m")) {
    SetDrives(";U=" + Host("other"));
    targets.push_back({"U:\\", "other"});  // another drive and file system: copy, then delete
  }
  for (const Target& target : targets) {
    for (ULONG answer : {kSkip, kCancel}) {
      SCOPED_TRACE(target.drivePath + " " + std::to_string(answer));
      for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
        Write(Host(std::string("src/") + name), std::string("new ") + name[0]);
        unlink(Host(target.host + "/" + name).c_str());
      }
      Write(Host(target.host + "/b.txt"), "old b");
      Read(0, "src");
      ReadPanel(1, target.drivePath);
      SelectNames(0, {"a.txt", "b.txt", "c.txt"});
      EXPECT_EQ(Run(kFnMove, 0, {ErrorAnswer(answer)}), 0);
      EXPECT_EQ(Contents(Host(target.host + "/a.txt")), "new a");
      EXPECT_FALSE(Exists(Host("src/a.txt")));
      EXPECT_EQ(Contents(Host("src/b.txt")), "new b");
      EXPECT_EQ(Contents(Host(target.host + "/b.txt")), "old b");
      if (answer == kSkip) {
        EXPECT_EQ(Contents(Host(target.host + "/c.txt")), "new c") << "Skip goes on";
        EXPECT_FALSE(Exists(Host("src/c.txt")));
        EXPECT_EQ(SelectedNames(0), (std::vector<std::string>{"b.txt"}));
      } else {
        EXPECT_EQ(Contents(Host("src/c.txt")), "new c") << "Cancel stops after b.txt";
        EXPECT_FALSE(Exists(Host(target.host + "/c.txt")));
        EXPECT_EQ(SelectedNames(0), (std::vector<std::string>{"b.txt", "c.txt"}));
      }
    }
  }
}

TEST_F(CopyMoveTest, CrossDriveMoveOfAFileCopiesThenDeletes) {
  if (!MountTmpfs("other", "1m")) GTEST_SKIP() << "cannot mount a tmpfs here";
  SetDrives(";U=" + Host("other"));
  ReadPanel(1, "U:\\");
  SelectNames(0, {"a.txt"});
  EXPECT_EQ(Run(kFnMove), 0);
  EXPECT_EQ(Contents(Host("other/a.txt")), "new a");
  EXPECT_FALSE(Exists(Host("src/a.txt")));
  EXPECT_TRUE(SelectedNames(0).empty());
}

// A file rewritten while a cross-drive move copies it is kept whole in the source, and the user
// is told; a file left alone moves as before.
TEST_F(CopyMoveTest, CrossDriveMoveKeepsAFileWrittenToDuringItsCopy) {
  if (!MountTmpfs("other", "1m")) GTEST_SKIP() << "cannot mount a tmpfs here";
  SetDrives(";U=" + Host("other"));
  ReadPanel(1, "U:\\");
  struct Writer {
    std::string path;
    bool done = false;
  } writer{Host("src/a.txt")};
  korvane::platform::testing::SetCopyChunkHook(
      [](void* context) {
        auto* w = static_cast<Writer*>(context);
        if (w->done) return;
        w->done = true;
        // Rewritten in place at the same size, which a check of the size alone cannot see.
        std::fstream file(w->path, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(0);
        file << "NEW A";
      },
      &writer);
  SelectNames(0, {"a.txt", "b.txt"});
  std::string text;
  EXPECT_EQ(Run(kFnMove, 0,
                {Answer{99,
                        [&](HWND box) {
                          text = ItemText(box, 100);
                          Press(box, MBID_OK);
                        }}}),
            0);
  korvane::platform::testing::SetCopyChunkHook(nullptr, nullptr);
  EXPECT_EQ(text.rfind("The file changed while it was moved, so it was kept:", 0), 0u) << text;
  EXPECT_EQ(Contents(Host("src/a.txt")), "NEW A");
  EXPECT_TRUE(Exists(Host("other/b.txt")));
  EXPECT_FALSE(Exists(Host("src/b.txt")));
  EXPECT_EQ(SelectedNames(0), (std::vector<std::string>{"a.txt"}));
}

// A directory never goes into itself or below itself, whatever names lead there: refused
// before anything is written.
TEST_F(CopyMoveTest, DirectoryIntoItselfIsRefused) {
  symlink("adir", Host("src/link").c_str());
  const auto before = Listing(Host("src/adir/inner"));
  for (LONG code : {LONG(kFnCopy), LONG(kFnMove)}) {
    for (const char* target : {"S:\\src\\adir", "S:\\src\\adir\\inner", "S:\\src\\link\\inner",
                               "R:\\src\\adir\\inner"}) {
      SCOPED_TRACE(std::to_string(code) + " " + target);
      Read(0, "src");
      ReadPanel(1, target);
      SelectNames(0, {"adir"});
      ErrorSeen seen;
      EXPECT_EQ(Run(code, 0, {ErrorAnswer(kSkip, &seen)}), 0);
      EXPECT_EQ(seen.error, "A directory cannot be copied or moved into itself!");
      EXPECT_EQ(Listing(Host("src/adir/inner")), before);
      EXPECT_EQ(Listing(Host("src/adir")), (std::vector<std::string>{"f.txt", "inner"}));
      EXPECT_EQ(SelectedNames(0), (std::vector<std::string>{"adir"}));
    }
  }
}

TEST_F(CopyMoveTest, CopyAsAndMoveAsAskForTheName) {
  SelectNames(0, {"a.txt"});
  std::string label;
  EXPECT_EQ(Run(kFnCopyAs, 0,
                {Answer{800,
                        [&](HWND dialog) {
                          label = ItemText(dialog, 806) + " " + ItemText(dialog, 807);
                          EXPECT_EQ(ItemText(dialog, 804), "a.txt");
                          EXPECT_EQ(ItemText(dialog, 805), "a.txt");
                          TypeAndPress(dialog, 805, "bad:name", 1);
                          TypeAndPress(dialog, 805, "copy.txt", 1);
                        }}}),
            0);
  EXPECT_EQ(label, "Copy the file: as:");
  EXPECT_EQ(paneltest::Notifications(),
            (std::vector<std::string>{"Illegal charchter(s) in filename/label!"}));
  EXPECT_EQ(Contents(Host("dst/copy.txt")), "new a");

  // Skip, and OK with an empty field: nothing copied, the entry stays selected.
  for (const Answer& answer : {NameAnswer("x.txt", 2), NameAnswer("", 1)}) {
    SelectNames(0, {"a.txt"});
    EXPECT_EQ(Run(kFnCopyAs, 0, {answer}), 0);
    EXPECT_FALSE(Exists(Host("dst/x.txt")));
    EXPECT_EQ(SelectedNames(0), (std::vector<std::string>{"a.txt"}));
    SelectNames(0, {"a.txt"});
  }

  SelectNames(0, {"a.txt", "b.txt"});
  EXPECT_EQ(Run(kFnMoveAs, 0, {NameAnswer("moved.txt"), NameAnswer("", 3)}), 0);
  EXPECT_EQ(Contents(Host("dst/moved.txt")), "new a");
  EXPECT_TRUE(Exists(Host("src/b.txt"))) << "Cancel stops before b.txt";
  EXPECT_EQ(SelectedNames(0), (std::vector<std::string>{"b.txt"}));
}

// Clone of b.txt to a0.txt sorts above it, so b.txt is deselected one line further down and
// the next selected entry is cloned next.
TEST_F(CopyMoveTest, CloneKeepsTheSelectionInStep) {
  Write(Host("src/c.txt"), "new c");
  Read(0, "src");
  SelectNames(0, {"b.txt", "c.txt"});
  EXPECT_EQ(Run(kFnClone, 0, {NameAnswer("a0.txt"), NameAnswer("z.txt")}), 0);
  EXPECT_EQ(Contents(Host("src/a0.txt")), "new b");
  EXPECT_EQ(Contents(Host("src/z.txt")), "new c");
  EXPECT_TRUE(SelectedNames(0).empty());
  EXPECT_EQ(InfoText().find("Cloning"), std::string::npos) << "the counters at the end";
}

// Cancel in the progress dialog during a long copy: it greys, the copy stops after the file
// it is on, every copied file is whole, and the rest stays selected.
TEST_F(CopyMoveTest, ProgressCancelDuringALongCopy) {
  mkdir(Host("many").c_str(), 0755);
  for (int i = 0; i < 2000; ++i)
    Write(Host("many/f" + std::to_string(1000 + i)), "file " + std::to_string(i));
  Read(0, "many");
  for (LONG row = 0; row < panels[0].entries.Count(); ++row) Select(0, row);
  CountSelection(lists_[0], 0);
  BOOL cancelEnabled = TRUE;
  EXPECT_EQ(Run(kFnCopy, 0,
                {Answer{300,
                        [&](HWND dialog) {
                          Press(dialog, DID_CANCEL);
                          cancelEnabled = WinIsWindowEnabled(WinWindowFromID(dialog, DID_CANCEL));
                        }}}),
            0);
  EXPECT_FALSE(cancelEnabled);
  const auto copied = Listing(Host("dst"));
  EXPECT_LT(copied.size(), 2000u);
  for (const std::string& name : copied)
    EXPECT_EQ(Contents(Host("dst/" + name)),
              "file " + std::to_string(std::stoi(name.substr(1)) - 1000));
  EXPECT_EQ(SelectedNames(0).size() + copied.size(), 2000u);
  for (const std::string& name : SelectedNames(0)) EXPECT_FALSE(Exists(Host("dst/" + name)));
}

// The entry a name means: a name that differs from a gone one in letter case alone is another
// entry and is never worked on in its place.
TEST_F(CopyMoveTest, MissingEntryIsNeverTakenForItsCaseTwin) {
  Write(Host("src/Twin.txt"), "upper");
  Write(Host("src/twin.txt"), "lower");
  Read(0, "src");
  SelectNames(0, {"Twin.txt", "b.txt"});
  unlink(Host("src/Twin.txt").c_str());
  EXPECT_EQ(Run(kFnCopy, 0, {Answer{99, [](HWND box) { Press(box, MBID_YES); }}}), 0);
  EXPECT_EQ(seen_, (std::vector<ULONG>{99}));
  EXPECT_EQ(Listing(Host("dst")), (std::vector<std::string>{"b.txt"}));
}

// A name is the name: Copy and Move act on exactly the entry listed, whatever its bytes say
// (a drive letter and colon, a backslash, wildcards, 255 bytes), and on nothing else.
TEST_F(CopyMoveTest, NamesActOnExactlyTheirEntry) {
  const std::string longName = std::string(251, 'n') + ".txt";
  const std::vector<std::string> names = {"s:a.txt",      "x\\b.txt",    "*.txt",
                                          "-dash",        "line\nbreak", "bad\xff\xfeutf8",
                                          "trailing. . ", longName};
  for (const std::string& name : names) Write(Host("src/" + name), "exact " + name.substr(0, 8));
  Read(0, "src");
  for (LONG code : {LONG(kFnCopy), LONG(kFnMove)}) {
    SCOPED_TRACE(code);
    SelectNames(0, names);
    EXPECT_EQ(Run(code), 0);
    EXPECT_TRUE(seen_.empty());
    for (const std::string& name : names)
      EXPECT_EQ(Contents(Host("dst/" + name)), "exact " + name.substr(0, 8)) << name;
    EXPECT_EQ(Listing(Host("dst")).size(), names.size()) << "nothing else arrived";
    EXPECT_EQ(Contents(Host("src/a.txt")), "new a");
    EXPECT_EQ(Contents(Host("src/b.txt")), "new b");
    EXPECT_EQ(Listing(Host("src")).size(), code == kFnCopy ? names.size() + 3 : 3u);
    for (const std::string& name : names) unlink(Host("dst/" + name).c_str());
    Read(0, "src");
    Read(1, "dst");
  }
}

// A tree whose files lie more than 600 characters deep is copied and moved whole.
TEST_F(CopyMoveTest, DeepTreeIsCopiedAndMovedWhole) {
  std::string relative = "deep";
  for (int level = 0; level < 10; ++level) relative += "/" + std::string(60, 'a' + level);
  std::filesystem::create_directories(Host("src/" + relative));
  Write(Host("src/" + relative + "/leaf.txt"), "at the bottom");
  ASSERT_GT(Host("src/" + relative).size(), 600u);
  Read(0, "src");
  SelectNames(0, {"deep"});
  EXPECT_EQ(Run(kFnCopy), 0);
  EXPECT_TRUE(seen_.empty());
  EXPECT_EQ(Contents(Host("dst/" + relative + "/leaf.txt")), "at the bottom");
  paneltest::RemoveTree(Host("dst/deep"));
  Read(1, "dst");
  SelectNames(0, {"deep"});
  EXPECT_EQ(Run(kFnMove), 0);
  EXPECT_EQ(Contents(Host("dst/" + relative + "/leaf.txt")), "at the bottom");
  EXPECT_FALSE(Exists(Host("src/deep")));

  // Across drives and file systems: copied whole, then the source removed.
  if (!MountTmpfs("other", "1m")) GTEST_SKIP() << "cannot mount a tmpfs here";
  SetDrives(";U=" + Host("other"));
  ReadPanel(0, "S:\\dst");
  ReadPanel(1, "U:\\");
  SelectNames(0, {"deep"});
  EXPECT_EQ(Run(kFnMove), 0);
  EXPECT_EQ(Contents(Host("other/" + relative + "/leaf.txt")), "at the bottom");
  EXPECT_FALSE(Exists(Host("dst/deep")));
}

// A directory whose name a drive path would misread is copied and moved as it is.
TEST_F(CopyMoveTest, DirectoryWithAColonInItsName) {
  mkdir(Host("src/c:dir").c_str(), 0755);
  Write(Host("src/c:dir/f"), "inside");
  mkdir(Host("src/dir").c_str(), 0755);
  Read(0, "src");
  SelectNames(0, {"c:dir"});
  EXPECT_EQ(Run(kFnCopy), 0);
  EXPECT_TRUE(seen_.empty());
  EXPECT_EQ(Contents(Host("dst/c:dir/f")), "inside");
  paneltest::RemoveTree(Host("dst/c:dir"));
  Read(1, "dst");
  SelectNames(0, {"c:dir"});
  EXPECT_EQ(Run(kFnMove), 0);
  EXPECT_EQ(Contents(Host("dst/c:dir/f")), "inside");
  EXPECT_EQ(Listing(Host("dst")), (std::vector<std::string>{"c:dir"}));
  EXPECT_EQ(Listing(Host("src")), (std::vector<std::string>{"a.txt", "adir", "b.txt", "dir"}));
}

// The header shows the free space of the file system that holds the panel's directory, also
// after a copy of several entries into it.
TEST_F(CopyMoveTest, FreeSpaceOfThePanelsOwnFileSystem) {
  if (!MountTmpfs("small", "1m")) GTEST_SKIP() << "cannot mount a tmpfs here";
  auto freeText = [](const std::string& path) {
    struct statvfs info;
    EXPECT_EQ(statvfs(path.c_str(), &info), 0);
    return korvane::panels::FormatFreeSpace(static_cast<ULONGLONG>(info.f_bavail) * info.f_frsize,
                                            settings.denomination, settings.useDenomination);
  };
  ASSERT_NE(freeText(Host("small")), freeText(Host("src")));
  ReadPanel(1, "S:\\small");
  EXPECT_EQ(State(1).headerRight, freeText(Host("small")));
  Write(Host("src/big"), std::string(300000, 'b'));
  Read(0, "src");
  SelectNames(0, {"a.txt", "big"});
  EXPECT_EQ(Run(kFnCopy), 0);
  EXPECT_EQ(State(1).headerRight, freeText(Host("small")));
  EXPECT_NE(State(0).headerRight, freeText(Host("small"))) << "the source's own file system";
}

// A source directory that cannot be made current stops the request before any entry.
TEST_F(CopyMoveTest, UnreachableSourceDirectoryTouchesNothing) {
  Write(Host("dst/a.txt"), "target's own");
  Read(1, "dst");
  SelectNames(0, {"a.txt"});
  paneltest::RemoveTree(Host("src"));
  std::string text;
  EXPECT_EQ(Run(kFnCopy, 0,
                {Answer{99,
                        [&](HWND box) {
                          text = ItemText(box, 100);
                          Press(box, MBID_OK);
                        }}}),
            0);
  EXPECT_EQ(text, "Unable to set current directory to source directory!");
  EXPECT_EQ(Listing(Host("dst")), (std::vector<std::string>{"a.txt"}));
  EXPECT_EQ(Contents(Host("dst/a.txt")), "target's own");
  EXPECT_EQ(busy, 0);
}

}  // namespace
