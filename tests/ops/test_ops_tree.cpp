// Delete and the tree walk against real scratch trees: the delete warning, the read-only
// question and its Retry, links that must not be followed, odd names, deep paths, Skip that
// leaves exactly the skipped entry, and the source deletion of a move that removes only what
// its copy carried over whole.
#include <grp.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "ops/tree.h"
#include "ops_test_support.h"

namespace {

using opstest::Answer;
using opstest::OpsTest;

constexpr ULONG kRetry = 1, kCancel = 2, kAllFiles = 106, kSkip = 107;

bool Exists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

void Write(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Every entry below root: "f:" and the content for a file, "l:" and the text for a link,
// "d" for a directory; links are never followed.
std::map<std::string, std::string> Tree(const std::string& root) {
  std::map<std::string, std::string> out;
  std::vector<std::string> pending{""};
  while (!pending.empty()) {
    const std::string relative = pending.back();
    pending.pop_back();
    const std::string dir = relative.empty() ? root : root + "/" + relative;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      const std::string name = entry.path().filename().string();
      const std::string path = relative.empty() ? name : relative + "/" + name;
      if (entry.is_symlink()) {
        out[path] = "l:" + std::filesystem::read_symlink(entry.path()).string();
      } else if (entry.is_directory()) {
        out[path] = "d";
        pending.push_back(path);
      } else {
        out[path] = "f:" + ReadText(entry.path().string());
      }
    }
  }
  return out;
}

// What a shown error dialog said: its first name and its error text.
struct Report {
  std::string first, error;
};

class TreeTest : public OpsTest {
 protected:
  void SetUp() override {
    OpsTest::SetUp();
    // U: is a second drive, for the moves across drives.
    mkdir(Host("u").c_str(), 0755);
    const std::string drives = "S=" + Host("") + ";T=" + Host("not-there") + ";U=" + Host("u");
    setenv("KORVANE_DRIVES", drives.c_str(), 1);
    korvane::platform::ReloadDriveTable();
    ASSERT_EQ(DosSetDefaultDisk(19), NO_ERROR);
    mkdir(Host("src").c_str(), 0755);
    mkdir(Host("dst").c_str(), 0755);
    settings.warnSingleFile = settings.warnSingleDir = settings.warnMultiple = 0;
  }

  void TearDown() override {
    // Whatever a test made read-only must not stop the clean-up.
    std::error_code ignored;
    for (auto it = std::filesystem::recursive_directory_iterator(Host(""), ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored))
      if (!it->is_symlink()) chmod(it->path().c_str(), 0755);
    OpsTest::TearDown();
  }

  // Answers the next error dialog with button, recording what it said.
  Answer Error(ULONG button) {
    return Answer{200, [this, button](HWND dialog) {
                    CHAR first[400] = "", error[200] = "";
                    WinQueryDlgItemText(dialog, 102, sizeof first, first);
                    WinQueryDlgItemText(dialog, 105, sizeof error, error);
                    reports_.push_back({first, error});
                    Press(dialog, button);
                  }};
  }
  static Answer Box(ULONG button) {
    return Answer{99, [button](HWND box) { Press(box, button); }};
  }

  // Runs the walk on a thread of its own, as the worker does; dir and target must come back
  // as they went in.
  int Walk(const std::string& dir, const std::string& target, int mode,
           std::vector<Answer> answers = {}) {
    int result = -1;
    std::string dirBuffer = dir, targetBuffer = target;
    OnWorker([&] { result = TreeOperation(dirBuffer, targetBuffer, mode); }, std::move(answers));
    EXPECT_EQ(dirBuffer, dir);
    EXPECT_EQ(targetBuffer, target);
    return result;
  }

  std::vector<Report> reports_;
};

// The warning's three settings; two directories always ask.
struct WarningCase {
  int files, dirs;
  LONG warnFile, warnDir, warnMultiple;
  bool asks;
};

class DeleteWarningTest : public TreeTest, public ::testing::WithParamInterface<WarningCase> {};

TEST_P(DeleteWarningTest, AsksAsSetAndNoDeletesNothing) {
  const WarningCase& c = GetParam();
  std::vector<std::string> names;
  for (int i = 0; i < c.files; ++i) {
    names.push_back("f" + std::to_string(i));
    Write(Host("src/" + names.back()), "x");
  }
  for (int i = 0; i < c.dirs; ++i) {
    names.push_back("d" + std::to_string(i));
    mkdir(Host("src/" + names.back()).c_str(), 0755);
  }
  Read(0, "src");
  SelectNames(0, names);
  settings.warnSingleFile = c.warnFile;
  settings.warnSingleDir = c.warnDir;
  settings.warnMultiple = c.warnMultiple;
  const auto before = Tree(Host("src"));
  std::string text;
  EXPECT_EQ(Run(kFnDelete, 0,
                {Answer{99,
                        [&](HWND box) {
                          CHAR buffer[200] = "";
                          WinQueryDlgItemText(box, 100, sizeof buffer, buffer);
                          text = buffer;
                          Press(box, MBID_NO);
                        }}}),
            0);
  EXPECT_EQ(!seen_.empty(), c.asks) << text;
  if (c.asks) {
    EXPECT_EQ(Tree(Host("src")), before) << "No deletes nothing";
    EXPECT_EQ(SelectedNames(0).size(), names.size());
    const char* expected =
        c.files + c.dirs > 1
            ? "You are about to delete file(s) and/or subdirectory(s)!\n\nAre you completely sure?"
        : c.files == 1 ? "You are about to delete a file!\n\nAre you completely sure?"
                       : "You are about to delete a directory!\n\nAre you completely sure?";
    EXPECT_EQ(text, expected);
  } else {
    EXPECT_TRUE(Tree(Host("src")).empty()) << "deleted without a question";
  }
  EXPECT_EQ(progressDialog, NULLHANDLE);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, DeleteWarningTest,
    ::testing::Values(WarningCase{1, 0, 1, 0, 0, true}, WarningCase{1, 0, 0, 1, 1, false},
                      WarningCase{0, 1, 0, 1, 0, true}, WarningCase{0, 1, 1, 0, 1, false},
                      WarningCase{3, 0, 1, 1, 0, false}, WarningCase{3, 0, 0, 0, 1, true},
                      WarningCase{1, 1, 1, 1, 1, false}, WarningCase{0, 2, 0, 0, 0, true},
                      WarningCase{2, 2, 0, 0, 0, true}));

// A tree holding a read-only file, links out of the tree and to "/", and names with a newline,
// a colon, a backslash and case twins: the read-only question comes once, Retry deletes it,
// and nothing outside the tree is touched.
TEST_F(TreeTest, DeleteTreeRemovesLinksNotWhatTheyPointTo) {
  mkdir(Host("outside").c_str(), 0755);
  Write(Host("outside/precious"), "keep");
  Write(Host("src/victim"), "next to the tree");
  mkdir(Host("src/t").c_str(), 0755);
  mkdir(Host("src/t/sub").c_str(), 0755);
  mkdir(Host("src/t/.hidden dir").c_str(), 0755);
  Write(Host("src/t/ro.txt"), "r");
  chmod(Host("src/t/ro.txt").c_str(), 0444);
  Write(Host("src/t/sub/new\nline"), "n");
  Write(Host("src/t/sub/s:victim"), "c");
  Write(Host("src/t/sub/back\\slash"), "b");
  mkdir(Host("src/t/a\\b").c_str(), 0755);
  Write(Host("src/t/a\\b/*"), "star");
  Write(Host("src/t/sub/Case"), "C");
  Write(Host("src/t/sub/case"), "c");
  Write(Host("src/t/.hidden dir/x"), "h");
  symlink(Host("outside").c_str(), Host("src/t/sub/out").c_str());
  symlink("/", Host("src/t/sub/root").c_str());
  symlink("../../../outside/precious", Host("src/t/file-link").c_str());
  Read(0, "src");
  SelectNames(0, {"t"});
  EXPECT_EQ(Run(kFnDelete, 0, {Error(kRetry)}), 0);
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_EQ(reports_[0].first, "ro.txt");
  EXPECT_EQ(reports_[0].error,
            "Access denied! The file may have the read-only attribute set.\nPress Retry to ignore "
            "the read-only attribute.");
  EXPECT_FALSE(Exists(Host("src/t")));
  EXPECT_EQ(ReadText(Host("outside/precious")), "keep");
  EXPECT_EQ(ReadText(Host("src/victim")), "next to the tree");
  EXPECT_TRUE(Exists("/bin") && Exists("/etc"));
  EXPECT_TRUE(SelectedNames(0).empty());
  EXPECT_EQ(panels[0].entries.Count(), 1) << "the tree's row is gone, victim's stays";
}

// Skip file leaves the read-only file and the directories holding it, goes on with the rest,
// and does not ask again; the entry stays selected.
TEST_F(TreeTest, SkipLeavesTheFileAndItsDirectoriesAndGoesOn) {
  mkdir(Host("src/t").c_str(), 0755);
  mkdir(Host("src/t/a").c_str(), 0755);
  mkdir(Host("src/t/a/deep").c_str(), 0755);
  mkdir(Host("src/t/b").c_str(), 0755);
  mkdir(Host("src/t/c").c_str(), 0755);
  Write(Host("src/t/a/deep/ro"), "r");
  chmod(Host("src/t/a/deep/ro").c_str(), 0444);
  Write(Host("src/t/a/gone"), "g");
  Write(Host("src/t/b/gone"), "g");
  Write(Host("src/t/c/gone"), "g");
  Write(Host("src/t/gone"), "g");
  Write(Host("src/after"), "a");
  Read(0, "src");
  SelectNames(0, {"after", "t"});
  EXPECT_EQ(Run(kFnDelete, 0, {Error(kSkip), Error(kSkip)}), 0);
  EXPECT_EQ(reports_.size(), 1u) << "asked once: Skip is not undone by the next directory";
  const std::map<std::string, std::string> left{{"a", "d"}, {"a/deep", "d"}, {"a/deep/ro", "f:r"}};
  EXPECT_EQ(Tree(Host("src/t")), left);
  EXPECT_FALSE(Exists(Host("src/after")));
  EXPECT_EQ(SelectedNames(0), (std::vector<std::string>{"t"}));
}

TEST_F(TreeTest, CancelInTheWalkStopsTheRequest) {
  mkdir(Host("src/t").c_str(), 0755);
  Write(Host("src/t/ro"), "r");
  chmod(Host("src/t/ro").c_str(), 0444);
  Write(Host("src/z"), "z");
  Read(0, "src");
  SelectNames(0, {"t", "z"});
  EXPECT_EQ(Run(kFnDelete, 0, {Error(kCancel)}), 0);
  EXPECT_TRUE(Exists(Host("src/t/ro")));
  EXPECT_TRUE(Exists(Host("src/z"))) << "nothing after Cancel";
  EXPECT_EQ(SelectedNames(0), (std::vector<std::string>{"t", "z"}));
}

// A read-only file on its own: the question, Retry deletes it; Skip file leaves it selected.
TEST_F(TreeTest, ReadOnlyFileAsksAndRetryDeletes) {
  Write(Host("src/ro1"), "1");
  Write(Host("src/ro2"), "2");
  chmod(Host("src/ro1").c_str(), 0444);
  chmod(Host("src/ro2").c_str(), 0444);
  Read(0, "src");
  SelectNames(0, {"ro1", "ro2"});
  EXPECT_EQ(Run(kFnDelete, 0, {Error(kRetry), Error(kSkip)}), 0);
  ASSERT_EQ(reports_.size(), 2u);
  EXPECT_EQ(reports_[0].first, "ro1");
  EXPECT_EQ(reports_[1].first, "ro2");
  EXPECT_FALSE(Exists(Host("src/ro1")));
  EXPECT_TRUE(Exists(Host("src/ro2")));
  EXPECT_EQ(SelectedNames(0), (std::vector<std::string>{"ro2"}));
}

// Names that a drive path would read as something else act on exactly that entry.
TEST_F(TreeTest, DeleteActsOnExactlyTheNamedEntry) {
  const std::string longName(255, 'n');
  for (const std::string& name : {std::string("s:victim"), std::string("victim"),
                                  std::string("Twin"), std::string("twin"), longName})
    Write(Host("src/" + name), name.substr(0, 8));
  Read(0, "src");
  for (const std::string& name : {std::string("s:victim"), std::string("twin"), longName}) {
    SCOPED_TRACE(name.substr(0, 10));
    const auto before = Tree(Host("src"));
    SelectNames(0, {name});
    EXPECT_EQ(Run(kFnDelete), 0);
    auto expected = before;
    expected.erase(name);
    EXPECT_EQ(Tree(Host("src")), expected);
  }
}

// A tree deeper than any fixed path buffer copies and deletes whole.
TEST_F(TreeTest, DeepTreeCopiesAndDeletesWhole) {
  std::string relative = "deep";
  mkdir(Host("src/deep").c_str(), 0755);
  while (relative.size() < 620) {
    relative += "/level-" + std::to_string(relative.size());
    ASSERT_EQ(mkdir(Host("src/" + relative).c_str(), 0755), 0);
    Write(Host("src/" + relative + "/file"), relative);
  }
  symlink("/", Host("src/" + relative + "/root").c_str());
  Write(Host("src/" + relative + "/c:\\x*"), "odd");
  const auto tree = Tree(Host("src/deep"));
  EXPECT_EQ(Walk("S:\\src\\deep", "S:\\dst\\deep", TreeCopy), kTreeDone);
  EXPECT_EQ(Tree(Host("dst/deep")), tree);
  EXPECT_EQ(Walk("S:\\dst\\deep", "", TreeDelete), kTreeDone);
  EXPECT_FALSE(Exists(Host("dst/deep")));
  EXPECT_EQ(Tree(Host("src/deep")), tree);
}

// Copy: links copied as links, an existing target asks (Yes, All files), Skip leaves the
// target as it was; the record lists what arrived whole.
TEST_F(TreeTest, CopyAsksForExistingTargetsAndRecordsWhatArrived) {
  mkdir(Host("src/t").c_str(), 0755);
  mkdir(Host("src/t/sub").c_str(), 0755);
  Write(Host("src/t/a"), "new a");
  Write(Host("src/t/b"), "new b");
  Write(Host("src/t/sub/c"), "new c");
  Write(Host("src/t/sub/d"), "new d");
  symlink("/etc", Host("src/t/sub/etc").c_str());
  mkdir(Host("dst/t").c_str(), 0755);
  mkdir(Host("dst/t/sub").c_str(), 0755);
  Write(Host("dst/t/a"), "old a");
  Write(Host("dst/t/b"), "old b");
  Write(Host("dst/t/sub/c"), "old c");
  Write(Host("dst/t/sub/d"), "old d");
  chmod(Host("dst/t/sub/d").c_str(), 0444);
  // Which file meets which answer follows the listing's order; the record tells.
  overwriteAll = 0;
  EXPECT_EQ(
      Walk("S:\\src\\t", "S:\\dst\\t", TreeCopy, {Error(kSkip), Error(kRetry), Error(kAllFiles)}),
      kTreeDone);
  EXPECT_EQ(reports_.size(), 3u) << "All files answers the rest";
  EXPECT_EQ(overwriteAll, 1);
  const TreeCopyRecord& record = LastTreeCopy();
  EXPECT_TRUE(record.incomplete);
  EXPECT_EQ(record.copied.size(), 4u) << "three overwritten, the link";
  EXPECT_TRUE(record.copied.count("sub/etc"));
  EXPECT_EQ(std::filesystem::read_symlink(Host("dst/t/sub/etc")).string(), "/etc");
  int kept = 0;
  for (const char* name : {"a", "b", "sub/c", "sub/d"}) {
    const std::string content = ReadText(Host(std::string("dst/t/") + name));
    const bool copied = record.copied.count(name) != 0;
    EXPECT_EQ(content.substr(0, 3), copied ? "new" : "old") << name;
    kept += copied ? 0 : 1;
  }
  EXPECT_EQ(kept, 1);
}

// The record of a copy answers for exactly the paths added, the last stamp of a path added
// twice, and still so after many more paths were added behind an earlier look-up.
TEST(TreeCopiedEntriesTest, FindsExactlyWhatWasAddedLastWins) {
  TreeCopiedEntries entries;
  const auto stamp = [](ULONGLONG inode) {
    korvane::platform::TreeEntryStamp made;
    made.inode = inode;
    return made;
  };
  EXPECT_EQ(entries.Find("a"), nullptr);
  EXPECT_EQ(entries.size(), 0u);
  entries.Add("a", stamp(1));
  entries.Add("a/b", stamp(2));
  entries.Add("ab", stamp(3));
  ASSERT_NE(entries.Find("a/b"), nullptr);
  EXPECT_EQ(entries.Find("a/b")->inode, 2u);
  entries.Add("a", stamp(4));  // copied again by a Retry
  for (int i = 0; i < 5000; ++i) entries.Add("dir/file" + std::to_string(i), stamp(100 + i));
  const struct {
    const char* path;
    ULONGLONG inode;  // 0: not recorded
  } cases[] = {
      {"a", 4},   {"a/b", 2},          {"ab", 3},          {"", 0},
      {"b", 0},   {"a/", 0},           {"dir/file0", 100}, {"dir/file4999", 5099},
      {"dir", 0}, {"dir/file5000", 0},
  };
  for (const auto& c : cases) {
    const korvane::platform::TreeEntryStamp* found = entries.Find(c.path);
    EXPECT_EQ(found ? found->inode : 0u, c.inode) << c.path;
    EXPECT_EQ(entries.count(c.path), c.inode ? 1u : 0u) << c.path;
  }
  EXPECT_EQ(entries.size(), 5003u) << "a path added twice counts once";
}

// The source deletion of a move removes only what its copy carried over whole: the skipped
// file, the directories holding it, a file that arrived after the copy and one changed since
// it was copied stay.
TEST_F(TreeTest, MoveDeletionKeepsWhatWasNotCopied) {
  mkdir(Host("src/t").c_str(), 0755);
  mkdir(Host("src/t/keep").c_str(), 0755);
  mkdir(Host("src/t/keep/deeper").c_str(), 0755);
  mkdir(Host("src/t/go").c_str(), 0755);
  Write(Host("src/t/keep/deeper/clash"), "source");
  Write(Host("src/t/keep/other"), "o");
  Write(Host("src/t/go/x"), "x");
  Write(Host("src/t/y"), "y");
  mkdir(Host("dst/t").c_str(), 0755);
  mkdir(Host("dst/t/keep").c_str(), 0755);
  mkdir(Host("dst/t/keep/deeper").c_str(), 0755);
  Write(Host("dst/t/keep/deeper/clash"), "target");
  EXPECT_EQ(Walk("S:\\src\\t", "S:\\dst\\t", TreeCopy, {Error(kSkip)}), kTreeDone);
  Write(Host("src/t/go/late"), "arrived after the copy");
  Write(Host("src/t/go/x"), "x, changed after the copy");
  std::string dir = "S:\\src\\t";
  int result = -1;
  OnWorker([&] { result = TreeDeleteCopied(dir, LastTreeCopy()); });
  EXPECT_EQ(result, kTreeLeftInPlace);
  const std::map<std::string, std::string> left{{"keep", "d"},
                                                {"keep/deeper", "d"},
                                                {"keep/deeper/clash", "f:source"},
                                                {"go", "d"},
                                                {"go/late", "f:arrived after the copy"},
                                                {"go/x", "f:x, changed after the copy"}};
  EXPECT_EQ(Tree(Host("src/t")), left);
  EXPECT_EQ(ReadText(Host("dst/t/keep/deeper/clash")), "target");
  EXPECT_EQ(ReadText(Host("dst/t/keep/other")), "o");
}

// A cross-drive Move whose copy failed and was skipped deletes nothing of the source, and the
// directory stays selected; one whose copy the walk has no account of deletes nothing either.
TEST_F(TreeTest, MoveWithoutAWholeCopyKeepsTheSource) {
  mkdir(Host("src/t").c_str(), 0755);
  Write(Host("src/t/x"), "x");
  Read(0, "src");
  ASSERT_EQ(ChangeDir("U:\\", lists_[1]), 0);
  Write(Host("u/t"), "a file where the directory would go");
  SelectNames(0, {"t"});
  EXPECT_EQ(Run(kFnMove, 0, {Answer{200, [](HWND dialog) { Press(dialog, 107); }}}), 0);
  EXPECT_EQ(ReadText(Host("src/t/x")), "x");
  EXPECT_EQ(SelectedNames(0), (std::vector<std::string>{"t"}));

  ForgetLastTreeCopy();
  OperationContext context{};
  context.code = kFnMoveCrossDrive;
  std::snprintf(context.sourcePath, sizeof context.sourcePath, "S:\\src");
  std::snprintf(context.name, sizeof context.name, "t");
  context.sourceList = lists_[0];
  OnWorker([&] { DeleteStep(context); });
  EXPECT_EQ(ReadText(Host("src/t/x")), "x");
}

TEST_F(TreeTest, TargetThatCannotBeMadeIsReported) {
  mkdir(Host("src/t").c_str(), 0755);
  Write(Host("src/t/x"), "x");
  Write(Host("dst/file"), "a file, not a directory");
  EXPECT_EQ(Walk("S:\\src\\t", "S:\\dst\\file", TreeCopy), kTreeTargetNotMade);
  ASSERT_EQ(paneltest::Notifications().size(), 1u);
  EXPECT_EQ(paneltest::Notifications()[0].rfind("Unable to create dir: RC = ", 0), 0u);
  // A link to a directory is not a directory to copy into.
  symlink(Host("outside").c_str(), Host("dst/link").c_str());
  mkdir(Host("outside").c_str(), 0755);
  EXPECT_EQ(Walk("S:\\src\\t", "S:\\dst\\link", TreeCopy), kTreeTargetNotMade);
  EXPECT_FALSE(Exists(Host("outside/x")));
}

// The whole walk fails only before it has copied anything of its run (a target that cannot be
// made, a source that cannot be read); failures of single entries are asked about where they
// happen. So the Retry of a failed tree copy meets no file it copied itself: it copies the
// tree without a question about existing targets.
TEST_F(TreeTest, RetryOfAFailedTreeCopyAsksNothingMore) {
  mkdir(Host("src/t").c_str(), 0755);
  mkdir(Host("src/t/sub").c_str(), 0755);
  Write(Host("src/t/a"), "a");
  Write(Host("src/t/sub/b"), "b");
  Write(Host("dst/t"), "a file where the directory would go");
  Read(0, "src");
  Read(1, "dst");
  SelectNames(0, {"t"});
  EXPECT_EQ(Run(kFnCopy, 0,
                {Answer{200,
                        [this](HWND dialog) {
                          CHAR error[200] = "";
                          WinQueryDlgItemText(dialog, 105, sizeof error, error);
                          reports_.push_back({"", error});
                          unlink(Host("dst/t").c_str());
                          Press(dialog, kRetry);
                        }}}),
            0);
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_EQ(reports_[0].error, "Target directory could not be created!");
  EXPECT_EQ(Tree(Host("dst/t")), Tree(Host("src/t")));
  EXPECT_TRUE(SelectedNames(0).empty());
}

// Drives overlap on Linux: a directory that another drive letter has as its current
// directory is deleted like any other; only a directory a panel shows is kept, and said so.
TEST_F(TreeTest, OnlyAShownDirectoryIsKeptFromDeletion) {
  mkdir(Host("src/t").c_str(), 0755);
  mkdir(Host("src/t/current").c_str(), 0755);
  mkdir(Host("src/t/shown").c_str(), 0755);
  Write(Host("src/t/current/x"), "x");
  Write(Host("src/t/shown/y"), "y");
  const std::string drives = "S=" + Host("") + ";U=" + Host("u") + ";V=" + Host("src");
  setenv("KORVANE_DRIVES", drives.c_str(), 1);
  korvane::platform::ReloadDriveTable();
  ASSERT_EQ(DosSetCurrentDir("V:\\t\\current"), NO_ERROR);
  ASSERT_EQ(DosSetDefaultDisk(19), NO_ERROR);
  Read(1, "src\\t\\shown");
  Read(0, "src");
  SelectNames(0, {"t"});
  EXPECT_EQ(Run(kFnDelete, 0, {Error(kSkip)}), 0);
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_EQ(reports_[0].first, "S:\\src\\t\\shown");
  EXPECT_EQ(reports_[0].error, "Unable to remove directory!\nSome files may still be left.");
  const std::map<std::string, std::string> left{{"shown", "d"}};
  EXPECT_EQ(Tree(Host("src/t")), left) << "V:'s current directory went, the shown one stays";
}

// Runs the rest of the test as the unprivileged user nobody, in a new run of this program
// limited to the test: a directory without write permission refuses its owner only when
// the owner is not root. Answers true in the run that is to do the work.
bool RunAsNobody() {
  if (getuid() != 0) return true;
  if (getenv("KORVANE_TEST_AS_NOBODY")) return true;
  const std::string filter = std::string("--gtest_filter=") +
                             ::testing::UnitTest::GetInstance()->current_test_suite()->name() +
                             "." + ::testing::UnitTest::GetInstance()->current_test_info()->name();
  const pid_t child = fork();
  if (child == 0) {
    setenv("KORVANE_TEST_AS_NOBODY", "1", 1);
    if (setgroups(0, nullptr) != 0 || setresgid(65534, 65534, 65534) != 0 ||
        setresuid(65534, 65534, 65534) != 0)
      _exit(3);
    execl("/proc/self/exe", "test_ops_tree", filter.c_str(), static_cast<char*>(nullptr));
    _exit(4);
  }
  int status = 0;
  EXPECT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the run as nobody failed";
  return false;
}

// A tree holding a read-only file, a directory without write permission, a link to a directory
// outside it and a name with a newline: each refusal asks the read-only question, Retry
// deletes the file, and the directory outside stays whole.
TEST_F(TreeTest, DeleteAsAnUnprivilegedUser) {
  if (!RunAsNobody()) return;
  ASSERT_NE(getuid(), 0u);
  mkdir(Host("outside").c_str(), 0755);
  Write(Host("outside/precious"), "keep");
  mkdir(Host("src/t").c_str(), 0755);
  mkdir(Host("src/t/locked").c_str(), 0755);
  Write(Host("src/t/locked/inside"), "i");
  chmod(Host("src/t/locked").c_str(), 0555);
  Write(Host("src/t/ro"), "r");
  chmod(Host("src/t/ro").c_str(), 0444);
  Write(Host("src/t/new\nline"), "n");
  symlink(Host("outside").c_str(), Host("src/t/out").c_str());
  Read(0, "src");
  SelectNames(0, {"t"});
  EXPECT_EQ(Run(kFnDelete, 0, {Error(kRetry), Error(kRetry)}), 0);
  ASSERT_EQ(reports_.size(), 2u);
  std::set<std::string> asked;
  for (const Report& report : reports_) {
    asked.insert(report.first);
    EXPECT_EQ(report.error.rfind("Access denied! The file may have the read-only", 0), 0u);
  }
  EXPECT_EQ(asked, (std::set<std::string>{"inside", "ro"}));
  EXPECT_FALSE(Exists(Host("src/t")));
  EXPECT_EQ(ReadText(Host("outside/precious")), "keep");
}

// A copy onto a small file system that fills up, with Skip on every "Disk full!": no partial
// file and no temporary one on the target, and the move's deletion leaves every file that
// did not arrive, with the directories holding it.
TEST_F(TreeTest, CopyOntoAFullDiskAndTheMovesDeletion) {
  if (getuid() != 0 || mount("korvane-test", Host("u").c_str(), "tmpfs", 0, "size=96k") != 0)
    GTEST_SKIP() << "no small file system can be mounted here";
  struct Unmount {
    std::string path;
    ~Unmount() { umount2(path.c_str(), MNT_DETACH); }
  } unmount{Host("u")};
  mkdir(Host("src/t").c_str(), 0755);
  mkdir(Host("src/t/a").c_str(), 0755);
  mkdir(Host("src/t/b").c_str(), 0755);
  for (int i = 0; i < 6; ++i) {
    Write(Host("src/t/a/" + std::to_string(i)), std::string(20000 + i, 'a' + i));
    Write(Host("src/t/b/" + std::to_string(i)), std::string(20000 + i, 'k' + i));
  }
  Write(Host("src/t/small"), "s");
  const auto source = Tree(Host("src/t"));
  std::vector<Answer> skips;
  for (int i = 0; i < 20; ++i) skips.push_back(Error(kSkip));
  EXPECT_EQ(Walk("S:\\src\\t", "U:\\t", TreeCopy, skips), kTreeDone);
  ASSERT_FALSE(reports_.empty()) << "the disk filled up";
  for (const Report& report : reports_)
    EXPECT_EQ(report.error.rfind("Disk full!", 0), 0u) << report.first;
  const auto arrived = Tree(Host("u/t"));
  for (const auto& [path, content] : arrived)
    EXPECT_EQ(source.at(path), content) << path << ": only whole files on the target";
  EXPECT_TRUE(LastTreeCopy().incomplete);
  std::string dir = "S:\\src\\t";
  int result = -1;
  OnWorker([&] { result = TreeDeleteCopied(dir, LastTreeCopy()); });
  EXPECT_EQ(result, kTreeLeftInPlace);
  const auto left = Tree(Host("src/t"));
  for (const auto& [path, content] : source) {
    if (content == "d") continue;
    const bool copied = arrived.count(path) != 0;
    EXPECT_EQ(left.count(path) != 0, !copied) << path;
    if (!copied) {
      EXPECT_EQ(left.at(path), content) << path;
    }
  }
}

}  // namespace
