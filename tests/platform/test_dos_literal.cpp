// Literal names: every service that takes a path acts on exactly the entry a listing gave,
// whatever bytes its name holds, and refuses what cannot be reached without touching anything.
#include "dos_test_support.h"

#include <sys/xattr.h>

#include <atomic>
#include <thread>

using dostest::Describe;
using dostest::Exists;
using dostest::ReadFile;
using dostest::ScratchDrive;
using dostest::WriteFile;
using korvane::platform::LiteralName;
using korvane::platform::LiteralPath;

namespace {

// Names the drive-path syntax would read as something else: a drive, separators, wildcards,
// a parent, an option, blanks and dots that other systems strip, bytes that are not UTF-8.
const char* const kHostileNames[] = {
    "s:victim", "S:\\victim", "c:",    "a\\b",        "..\\victim", "\\",     "name\\",
    "*",        "?",          "*.*",   "-rf",         "-",          "trail ", "trail.",
    "dots...",  "...",        " lead", "line\nbreak", "tab\there",  "case",   "\xff\xfe\x80",
};

// The entries a misreading of those names would reach, in the drive's root and in the current
// directory S:\work.
class LiteralNames : public ScratchDrive, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    ScratchDrive::SetUp();
    for (const std::string& base : {root, Host("work")}) {
      mkdir(base.c_str(), 0755);
      mkdir((base + "/a").c_str(), 0755);
      WriteFile(base + "/a/b", "decoy a/b");
      WriteFile(base + "/victim", "decoy victim");
      WriteFile(base + "/CASE", "decoy CASE");
      WriteFile(base + "/name", "decoy name");
      WriteFile(base + "/trail", "decoy trail");
      WriteFile(base + "/lead", "decoy lead");
    }
    mkdir(Host("dest").c_str(), 0755);
    ASSERT_EQ(DosSetCurrentDir("S:\\work"), NO_ERROR);
  }

  // Everything but the entry under test and the copy target.
  std::map<std::string, dostest::Node> Decoys(const std::string& name) {
    auto tree = Describe(root);
    for (auto it = tree.begin(); it != tree.end();) {
      const std::string& key = it->first;
      bool mine = key == "work" || key == "dest" || key.rfind("dest/", 0) == 0 ||
                  key.rfind("work/" + name, 0) == 0 || key.rfind(".home", 0) == 0;
      it = mine ? tree.erase(it) : std::next(it);
    }
    return tree;
  }
};

TEST_P(LiteralNames, EveryServiceActsOnExactlyThatEntry) {
  const std::string name = GetParam();
  const std::string literal = LiteralName(name);
  const std::string host = Host("work/" + name);
  const std::string content = "the entry " + name;
  WriteFile(host, content);
  const auto decoys = Decoys(name);

  FILESTATUS3 status;
  ASSERT_EQ(DosQueryPathInfo(literal.c_str(), FIL_STANDARD, &status, sizeof status), NO_ERROR);
  EXPECT_EQ(status.cbFile, content.size());
  status.attrFile = FILE_READONLY;
  ASSERT_EQ(DosSetPathInfo(literal.c_str(), FIL_STANDARD, &status, sizeof status, 0), NO_ERROR);
  struct stat own;
  ASSERT_EQ(lstat(host.c_str(), &own), 0);
  EXPECT_EQ(own.st_mode & S_IWUSR, 0u);
  status.attrFile = FILE_NORMAL;
  ASSERT_EQ(DosSetPathInfo(literal.c_str(), FIL_STANDARD, &status, sizeof status, 0), NO_ERROR);

  // A search finds the one entry, never a pattern's worth.
  HDIR handle = HDIR_CREATE;
  FILEFINDBUF3 found;
  ULONG count = 1;
  ASSERT_EQ(
      DosFindFirst(literal.c_str(), &handle, 0x37, &found, sizeof found, &count, FIL_STANDARD),
      NO_ERROR);
  EXPECT_EQ(std::string(found.achName), name);
  EXPECT_EQ(DosFindNext(handle, &found, sizeof found, &count), ERROR_NO_MORE_FILES);
  DosFindClose(handle);

  // Copy into another directory and back under the same name, move, delete.
  const std::string inDest = LiteralPath("S:\\dest", name);
  ASSERT_EQ(DosCopy(literal.c_str(), inDest.c_str(), DCPY_FAILEAS), NO_ERROR);
  EXPECT_EQ(ReadFile(Host("dest/" + name)), content);
  EXPECT_EQ(DosCopy(literal.c_str(), inDest.c_str(), DCPY_FAILEAS), ERROR_ACCESS_DENIED);
  const std::string moved = LiteralPath("S:\\dest", name + "~");
  ASSERT_EQ(DosMove(inDest.c_str(), moved.c_str()), NO_ERROR);
  EXPECT_EQ(ReadFile(Host("dest/" + name + "~")), content);
  EXPECT_FALSE(Exists(Host("dest/" + name)));
  ASSERT_EQ(DosDelete(moved.c_str()), NO_ERROR);
  ASSERT_EQ(DosDelete(literal.c_str()), NO_ERROR);
  EXPECT_FALSE(Exists(host));
  EXPECT_EQ(DosDelete(literal.c_str()), ERROR_FILE_NOT_FOUND);

  // The same name as a directory: made, entered, left and removed.
  ASSERT_EQ(DosCreateDir(literal.c_str(), nullptr), NO_ERROR);
  struct stat made;
  ASSERT_EQ(lstat(host.c_str(), &made), 0);
  EXPECT_TRUE(S_ISDIR(made.st_mode));
  ASSERT_EQ(DosSetCurrentDir(literal.c_str()), NO_ERROR);
  WriteFile(host + "/inside", "x");
  EXPECT_EQ(DosDelete(LiteralName("inside").c_str()), NO_ERROR);
  ASSERT_EQ(DosSetCurrentDir("S:\\work"), NO_ERROR);
  EXPECT_EQ(DosDeleteDir(literal.c_str()), NO_ERROR);
  EXPECT_FALSE(Exists(host));

  // The edit-name rules see the whole name, not a drive or a directory in it.
  if (name.find('.') == std::string::npos) {
    BYTE edited[CCHMAXPATH];
    ASSERT_EQ(DosEditName(1, literal.c_str(), "*.bak", edited, sizeof edited), NO_ERROR);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(edited)), name + ".bak");
  }

  EXPECT_EQ(Decoys(name), decoys);
}

INSTANTIATE_TEST_SUITE_P(Table, LiteralNames, ::testing::ValuesIn(kHostileNames));

// What no entry can be named, and what is not there under exactly that name, is refused with
// a code of its own; nothing is made or removed.
TEST_F(ScratchDrive, LiteralNamesThatReachNothingAreRefused) {
  mkdir(Host("x").c_str(), 0755);
  WriteFile(Host("x/y"), "keep");
  WriteFile(Host("other"), "keep");
  WriteFile(Host("case2"), "keep");
  auto before = Describe(root);

  struct Case {
    std::string path;
    APIRET deleting, querying;
  };
  const Case cases[] = {
      {LiteralName(""), ERROR_INVALID_NAME, ERROR_INVALID_NAME},
      {LiteralName("x/y"), ERROR_INVALID_NAME, ERROR_INVALID_NAME},
      {LiteralPath("S:\\", "x/y"), ERROR_INVALID_NAME, ERROR_INVALID_NAME},
      {LiteralName(std::string(256, 'n')), ERROR_FILENAME_EXCED_RANGE, ERROR_FILENAME_EXCED_RANGE},
      // Another case of an existing name is another name.
      {LiteralName("CASE2"), ERROR_FILE_NOT_FOUND, ERROR_FILE_NOT_FOUND},
      {LiteralName("Other"), ERROR_FILE_NOT_FOUND, ERROR_FILE_NOT_FOUND},
      {LiteralPath("S:\\no such dir", "other"), ERROR_PATH_NOT_FOUND, ERROR_PATH_NOT_FOUND},
      {LiteralPath("S:\\other", "y"), ERROR_PATH_NOT_FOUND, ERROR_PATH_NOT_FOUND},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(DosDelete(c.path.c_str()), c.deleting);
    EXPECT_EQ(DosDeleteDir(c.path.c_str()),
              c.deleting == ERROR_FILE_NOT_FOUND ? ERROR_PATH_NOT_FOUND : c.deleting);
    FILESTATUS3 status;
    EXPECT_EQ(DosQueryPathInfo(c.path.c_str(), FIL_STANDARD, &status, sizeof status), c.querying);
    HDIR handle = HDIR_SYSTEM;
    FILEFINDBUF3 found;
    ULONG count = 1;
    EXPECT_EQ(
        DosFindFirst(c.path.c_str(), &handle, 0x37, &found, sizeof found, &count, FIL_STANDARD),
        c.querying);
    EXPECT_EQ(DosCopy(c.path.c_str(), "S:\\copy", DCPY_FAILEAS), c.querying);
    EXPECT_EQ(DosMove(c.path.c_str(), "S:\\moved"), c.querying);
    if (c.querying != ERROR_FILE_NOT_FOUND) {
      EXPECT_EQ(DosCreateDir(c.path.c_str(), nullptr), c.querying);
    }
  }
  EXPECT_EQ(Describe(root), before);
}

// Literal forms nest, so a walk can name entries below entries with any names.
TEST_F(ScratchDrive, LiteralPathsNestAndKeepTheDirectoryEntries) {
  mkdir(Host("a:b").c_str(), 0755);
  mkdir(Host("a:b/c\\d").c_str(), 0755);
  WriteFile(Host("a:b/c\\d/*"), "deep");
  std::string deep = LiteralPath(LiteralPath(LiteralName("a:b"), "c\\d"), "*");
  FILESTATUS3 status;
  ASSERT_EQ(DosQueryPathInfo(deep.c_str(), FIL_STANDARD, &status, sizeof status), NO_ERROR);
  EXPECT_EQ(status.cbFile, 4u);
  std::string host;
  ASSERT_EQ(korvane::platform::HostPathFromDrivePath(deep, host), NO_ERROR);
  EXPECT_EQ(host, Host("a:b/c\\d/*"));
  // "." and ".." are the directory and its parent, as in a listing.
  std::string parent;
  ASSERT_EQ(korvane::platform::HostPathFromDrivePath(
                LiteralPath(LiteralPath(LiteralName("a:b"), "c\\d"), ".."), parent),
            NO_ERROR);
  EXPECT_EQ(parent, Host("a:b"));
  ASSERT_EQ(DosSetCurrentDir(LiteralName("a:b").c_str()), NO_ERROR);
  HDIR handle = HDIR_SYSTEM;
  FILEFINDBUF3 found;
  ULONG count = 1;
  ASSERT_EQ(DosFindFirst(LiteralName("..").c_str(), &handle, 0x37, &found, sizeof found, &count,
                         FIL_STANDARD),
            NO_ERROR);
  EXPECT_STREQ(found.achName, "..");
}

// Directories are kept open between calls: one removed and made again behind the program's
// back is found anew, and entries far deeper than a host path can reach are still named.
TEST_F(ScratchDrive, KeptDirectoriesFollowTheDiskAndReachAnyDepth) {
  WriteFile(Host("f"), "data");
  mkdir(Host("dest").c_str(), 0755);
  const std::string target = LiteralPath("S:\\dest", "f");
  ASSERT_EQ(DosCopy(LiteralName("f").c_str(), target.c_str(), DCPY_FAILEAS), NO_ERROR);
  dostest::RemoveTree(Host("dest"));
  mkdir(Host("dest").c_str(), 0755);
  ASSERT_EQ(DosCopy(LiteralName("f").c_str(), target.c_str(), DCPY_FAILEAS), NO_ERROR);
  EXPECT_EQ(ReadFile(Host("dest/f")), "data");

  // Twenty levels of 250-character names: about 5,000 characters of host path.
  const std::string level(250, 'd');
  std::string path = "S:\\";
  std::vector<std::string> down;
  for (int depth = 0; depth < 20; ++depth) {
    ASSERT_EQ(DosCreateDir(LiteralName(level).c_str(), nullptr), NO_ERROR) << depth;
    down.push_back(path);
    path = LiteralPath(path, level);
    ASSERT_EQ(DosSetCurrentDir(path.c_str()), NO_ERROR) << depth;
  }
  ASSERT_EQ(
      DosCopy(LiteralPath("S:\\", "f").c_str(), LiteralName("deep copy").c_str(), DCPY_FAILEAS),
      NO_ERROR);
  HDIR handle = HDIR_SYSTEM;
  FILEFINDBUF3 found;
  ULONG count = 1;
  ASSERT_EQ(DosFindFirst("*", &handle, 0x37, &found, sizeof found, &count, FIL_STANDARD), NO_ERROR);
  EXPECT_STREQ(found.achName, ".");
  ASSERT_EQ(DosFindNext(handle, &found, sizeof found, &count), NO_ERROR);
  EXPECT_STREQ(found.achName, "..");
  ASSERT_EQ(DosFindNext(handle, &found, sizeof found, &count), NO_ERROR);
  EXPECT_STREQ(found.achName, "deep copy");
  EXPECT_EQ(found.cbFile, 4u);
  FILESTATUS3 status;
  ASSERT_EQ(
      DosQueryPathInfo(LiteralName("deep copy").c_str(), FIL_STANDARD, &status, sizeof status),
      NO_ERROR);
  EXPECT_EQ(DosDelete(LiteralName("deep copy").c_str()), NO_ERROR);
  // Back up, removing each level from its parent.
  for (int depth = 19; depth >= 0; --depth) {
    ASSERT_EQ(DosSetCurrentDir(down[static_cast<size_t>(depth)].c_str()), NO_ERROR) << depth;
    ASSERT_EQ(DosDeleteDir(LiteralName(level).c_str()), NO_ERROR) << depth;
  }
  EXPECT_FALSE(Exists(Host(level)));
}

// The stored attributes a literal name shows and takes are its own entry's, never those of the
// entry a misreading of its name would reach.
TEST_F(ScratchDrive, LiteralNamesShowTheirOwnStoredAttributes) {
  WriteFile(Host("victim"), "decoy");
  if (setxattr(Host("victim").c_str(), "user.DOSATTRIB", "0x04", 5, 0) != 0)
    GTEST_SKIP() << "no user extended attributes here";
  mkdir(Host("dest").c_str(), 0755);
  const struct {
    const char* directory;  // "" for the current directory, S:\ itself
    const char* name;
  } cases[] = {{"", "s:victim"}, {"", "a\\b"}, {"", "line\nbreak"}, {"S:\\dest", "s:victim"}};
  for (const auto& c : cases) {
    const std::string hostDirectory = *c.directory ? Host("dest") : root;
    const std::string path = *c.directory ? LiteralPath(c.directory, c.name) : LiteralName(c.name);
    WriteFile(hostDirectory + "/" + c.name, "own");
    FILESTATUS3 status;
    ASSERT_EQ(DosQueryPathInfo(path.c_str(), FIL_STANDARD, &status, sizeof status), NO_ERROR)
        << c.name;
    EXPECT_EQ(status.attrFile, 0u) << c.name;
    status.attrFile = FILE_HIDDEN | FILE_ARCHIVED;
    ASSERT_EQ(DosSetPathInfo(path.c_str(), FIL_STANDARD, &status, sizeof status, 0), NO_ERROR)
        << c.name;
    ASSERT_EQ(DosQueryPathInfo(path.c_str(), FIL_STANDARD, &status, sizeof status), NO_ERROR)
        << c.name;
    EXPECT_EQ(status.attrFile, ULONG(FILE_HIDDEN | FILE_ARCHIVED)) << c.name;
    ASSERT_EQ(DosQueryPathInfo("S:\\victim", FIL_STANDARD, &status, sizeof status), NO_ERROR);
    EXPECT_EQ(status.attrFile, ULONG(FILE_SYSTEM)) << "after " << c.name;
  }
}

// Threads naming entries of more directories than are kept open at once, each in its own, all
// the time: every look reaches the entry of the directory it names, while the directories
// kept are taken and let go under the others' hands.
TEST_F(ScratchDrive, KeptDirectoriesServeThreadsAtOnce) {
  constexpr int kDirectories = 40;  // more than are kept
  for (int d = 0; d < kDirectories; ++d) {
    const std::string name = "d" + std::to_string(d);
    mkdir(Host(name).c_str(), 0755);
    WriteFile(Host(name + "/f"), std::string(static_cast<size_t>(d + 1), 'x'));
  }
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 50; ++round) {
        for (int d = t; d < kDirectories; d += 2) {
          FILESTATUS3 status;
          const std::string path = LiteralPath("S:\\d" + std::to_string(d), "f");
          if (DosQueryPathInfo(path.c_str(), FIL_STANDARD, &status, sizeof status) != NO_ERROR ||
              status.cbFile != static_cast<ULONG>(d + 1))
            ++wrong;
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
