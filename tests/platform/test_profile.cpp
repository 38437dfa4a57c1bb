/*
 * Checks a text store of applications, keys and values, first in memory and then on disk. The
 * in-memory tests push data through Set, Serialize, Parse and Get, and pin down the escapes, the
 * order of entries and the stray lines that must survive a rewrite. The disk tests give each case
 * its own directory and run Save and Load against missing files, odd file types, permissions,
 * links and interrupted writes. Cases that need lower privileges, a resource limit or a sudden
 * death run in a forked child, which reports through its exit status where it has a result to
 * give.
 */
#include "platform/profilefile.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using korvane::platform::ProfileFile;
using namespace std::string_literals;

namespace {

// Starts at 1 because Set refuses a zero byte; the result is 255 bytes long.
std::string AllByteValues() {
  std::string all;
  for (int b = 1; b <= 255; ++b) all += static_cast<char>(b);
  return all;
}

// A file that cannot be opened reads as an empty string, so a comparison with the expected text
// fails rather than the helper.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// A scratch directory of its own for each test, removed with everything in it.
class ProfileDisk : public ::testing::Test {
 protected:
  // mkdtemp writes the chosen name over the X characters, so the pattern has to be a writable
  // array and not a pointer to a literal.
  void SetUp() override {
    char pattern[] = "/tmp/korvane-profile-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    path = dir + "/drives.ini";
  }
  void TearDown() override {
    // A directory without write permission would refuse the unlinks, so the mode is put back
    // first. The names are collected before anything is deleted, so that the directory does not
    // change while it is being read. unlink does not remove directories; a test that makes one
    // here has to remove it itself.
    chmod(dir.c_str(), 0755);
    std::vector<std::string> names = Names();
    for (const auto& n : names) unlink((dir + "/" + n).c_str());
    rmdir(dir.c_str());
  }
  // The names come in the order readdir gives them, which is not sorted, so compare only empty or
  // one-element lists directly.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
      while (dirent* e = readdir(d)) {
        std::string n = e->d_name;
        if (n != "." && n != "..") names.push_back(n);
      }
      closedir(d);
    }
    return names;
  }
  // IsSaveTemporary is asked about drives.ini, so a temporary that belongs to another profile in
  // the same directory is not counted.
  std::vector<std::string> Temporaries() const {
    std::vector<std::string> found;
    for (const auto& n : Names()) {
      if (ProfileFile::IsSaveTemporary("drives.ini", n)) found.push_back(n);
    }
    return found;
  }
  std::string dir;
  std::string path;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// The text form

TEST(ProfileText, EveryByteValueRoundTripsInValuesKeysAndApplications) {
  // The same bytes go through all three places because the rules differ: an equals sign may stand
  // in a value but would cut a key short. The last check shows that writing what was read gives
  // the same text again.
  const std::string all = AllByteValues();
  ProfileFile p;
  ASSERT_TRUE(p.Set("Korvex", "ident", all));
  ASSERT_TRUE(p.Set("Korvex", all, "key"));
  ASSERT_TRUE(p.Set(all, "k", "application"));
  const std::string text = p.Serialize();
  ProfileFile back = ProfileFile::Parse(text);
  EXPECT_EQ(back.Get("Korvex", "ident"), all);
  EXPECT_EQ(back.Get("Korvex", all), "key");
  EXPECT_EQ(back.Get(all, "k"), "application");
  EXPECT_EQ(back.Serialize(), text);
}

// A byte from 128 to 255 standing alone is never valid UTF-8, so each of those has to make the
// trip as an escape.
TEST(ProfileText, EachSingleByteRoundTripsAlone) {
  for (int b = 1; b <= 255; ++b) {
    std::string value(1, static_cast<char>(b));
    ProfileFile p;
    ASSERT_TRUE(p.Set("A", "k", value));
    EXPECT_EQ(ProfileFile::Parse(p.Serialize()).Get("A", "k"), value) << "byte " << b;
  }
}

// raw is the value in memory and written its form in the file. name becomes part of the test's
// name, so it may hold only letters, digits and underscores.
struct EscapeCase {
  const char* name;
  std::string raw;
  std::string written;
};

class ProfileValueEscape : public ::testing::TestWithParam<EscapeCase> {};

// Both directions are checked against fixed text, since a round trip alone would also pass if
// writer and reader shared the same mistake.
TEST_P(ProfileValueEscape, WritesAndReadsBack) {
  const EscapeCase& c = GetParam();
  EXPECT_EQ(ProfileFile::EscapeValue(c.raw), c.written);
  EXPECT_EQ(ProfileFile::Unescape(c.written), c.raw);
}

// An escape is a backslash, x and two hex digits in braces. Control bytes, delete and bytes that
// are not valid UTF-8 are escaped; overlong forms, surrogates and cut-off sequences count as
// invalid, byte by byte. A backslash is escaped only where the text would otherwise read as an
// escape: \x{0A} becomes \x{5C}x{0A}. \x{41} stays as it is, because the letter A is never written
// as an escape and so is not decoded either. This keeps paths such as C:\x86 readable.
INSTANTIATE_TEST_SUITE_P(
    Values, ProfileValueEscape,
    ::testing::Values(
        EscapeCase{"DrivePathStaysReadable", "C:\\left", "C:\\left"},
        EscapeCase{"HandTypedPathsStayAsTyped", "C:\\xbase\\ D:\\x41\\tmp C:\\x86\\ D:\\x86",
                   "C:\\xbase\\ D:\\x41\\tmp C:\\x86\\ D:\\x86"},
        EscapeCase{"BackslashBeforeOtherText", "a\\x{4} \\x{G1} \\x{41} \\",
                   "a\\x{4} \\x{G1} \\x{41} \\"},
        EscapeCase{"TextThatReadsAsEscape", "\\x{0A}", "\\x{5C}x{0A}"},
        EscapeCase{"ZipIdent", std::string("PK\x03\x04", 4), "PK\\x{03}\\x{04}"},
        EscapeCase{"ArjIdentLoneByte", std::string("\x60\xEA", 2), "`\\x{EA}"},
        EscapeCase{"ValidUtf8Kept", "r\xC3\xA9sum\xC3\xA9 \xE2\x82\xAC",
                   "r\xC3\xA9sum\xC3\xA9 \xE2\x82\xAC"},
        EscapeCase{"OverlongUtf8Escaped", "\xC0\xAF", "\\x{C0}\\x{AF}"},
        EscapeCase{"SurrogateEscaped", "\xED\xA0\x80", "\\x{ED}\\x{A0}\\x{80}"},
        EscapeCase{"TruncatedSequence", "\xE2\x82", "\\x{E2}\\x{82}"},
        EscapeCase{"ControlsAndDelete", "a\tb\r\n\x7F", "a\\x{09}b\\x{0D}\\x{0A}\\x{7F}"},
        EscapeCase{"BlanksAndEqualsKept", " x = y ", " x = y "},
        EscapeCase{"SemicolonAndBracketKept", ";[a]", ";[a]"}),
    [](const auto& info) { return std::string(info.param.name); });

// An equals sign is escaped anywhere in a key, since the first one on a line ends the key. A
// semicolon or an opening bracket matters only at the start, where it would make the line a
// comment or a header, so mid;dle[ is left alone.
TEST(ProfileText, KeysThatWouldBeMisreadAreEscaped) {
  struct Case {
    std::string key;
    std::string written;
  } cases[] = {
      {"a=b", "a\\x{3D}b"},     {";comment", "\\x{3B}comment"},
      {"[app]", "\\x{5B}app]"}, {"line\nbreak", "line\\x{0A}break"},
      {"mid;dle[", "mid;dle["},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ProfileFile::EscapeKey(c.key), c.written);
    ProfileFile p;
    ASSERT_TRUE(p.Set("A", c.key, "v=w"));
    ProfileFile back = ProfileFile::Parse(p.Serialize());
    EXPECT_EQ(back.Keys("A"), std::vector<std::string>{c.key});
    EXPECT_EQ(back.Get("A", c.key), "v=w");
  }
}

TEST(ProfileText, ReadsHandWrittenFiles) {
  // Parse reports no errors; it passes over what it cannot use. A line that starts with a bracket
  // but has no closing one is a damaged header, and the keys after it are dropped rather than
  // added to the application before. A header ends at its last bracket, so [a]b] names a]b. The
  // case with a raw zero byte needs the s suffix, or the string would stop at that byte.
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::pair<std::string, std::string>> expected;  // "app/key" and value
  } cases[] = {
      {"CRLF line ends", "[A]\r\nk=v\r\nl=\r\n", {{"A/k", "v"}, {"A/l", ""}}},
      {"last line without line end", "[A]\nk=v", {{"A/k", "v"}}},
      {"key line before any application", "k=lost\n[A]\nk=v\n", {{"A/k", "v"}}},
      {"comments and blank lines", "; note\n\n[A]\n;k=x\n\nk=v\n", {{"A/k", "v"}}},
      {"garbage lines", "[A]\njunk\n=nokey\nk=v\n\x01\x02\n", {{"A/k", "v"}}},
      {"value holds equals signs", "[A]\nk==a=b=\n", {{"A/k", "=a=b="}}},
      {"key holds a bracket", "[A]\nk]=v\n[x=y\n", {{"A/k]", "v"}}},
      {"blanks kept around key and value", "[A]\n k = v \n", {{"A/ k ", " v "}}},
      {"last of duplicate keys wins", "[A]\nk=1\nj=2\nk=3\n", {{"A/k", "3"}, {"A/j", "2"}}},
      {"repeated header continues",
       "[A]\nk=1\n[B]\nk=2\n[A]\nm=3\n",
       {{"A/k", "1"}, {"A/m", "3"}, {"B/k", "2"}}},
      {"bracket inside a header", "[a]b]\nk=v\n", {{"a]b/k", "v"}}},
      {"blank after a header", "[A] \t\nk=v\n", {{"A/k", "v"}}},
      {"damaged header drops its keys", "[A]\nk=1\n[B\nk=2\n", {{"A/k", "1"}}},
      {"empty header drops its keys", "[]\nk=1\n", {}},
      {"lower-case escapes", "[A]\nk=\\x{ea}\\x{0a}\n", {{"A/k", "\xEA\n"}}},
      {"escaped NUL kept as text", "[A]\nk=a\\x{00}b\n", {{"A/k", "a\\x{00}b"}}},
      {"hand-typed paths as typed",
       "[A]\nt=C:\\xbase\\\nd=D:\\x41\\tmp\nz=PK\\x03\\x04\n",
       {{"A/t", "C:\\xbase\\"}, {"A/d", "D:\\x41\\tmp"}, {"A/z", "PK\\x03\\x04"}}},
      {"raw NUL line skipped", "[A]\nk=a\0b\nj=v\n"s, {{"A/j", "v"}}},
      {"byte-order mark of an editor", "\xEF\xBB\xBF[A]\nk=v\n", {{"A/k", "v"}}},
      {"escaped header", "[\\x{5B}odd\\x{0A}]\nk=v\n", {{"[odd\n/k", "v"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ProfileFile p = ProfileFile::Parse(c.text);
    size_t count = 0;
    // Counting all keys catches entries that should not be there, which the lookups below would
    // miss.
    for (const auto& app : p.Apps()) count += p.Keys(app).size();
    EXPECT_EQ(count, c.expected.size());
    for (const auto& [where, value] : c.expected) {
      // The split is at the last slash, so an application name may hold one but a key in this
      // table may not.
      size_t slash = where.rfind('/');
      EXPECT_EQ(p.Get(where.substr(0, slash), where.substr(slash + 1)), value) << where;
    }
  }
}

TEST(ProfileText, KeepsOrderOfFirstWrite) {
  ProfileFile p;
  p.Set("Zeta", "b", "1");
  p.Set("Alpha", "z", "1");
  p.Set("Zeta", "a", "2");
  p.Set("Zeta", "b", "3");  // rewriting keeps the key's place
  EXPECT_EQ(p.Apps(), (std::vector<std::string>{"Zeta", "Alpha"}));
  EXPECT_EQ(p.Keys("Zeta"), (std::vector<std::string>{"b", "a"}));
  // One blank line separates applications, with none after the last. b stays ahead of a although
  // it was written again later.
  EXPECT_EQ(p.Serialize(), "[Zeta]\nb=3\na=2\n\n[Alpha]\nz=1\n");
  ProfileFile back = ProfileFile::Parse(p.Serialize());
  EXPECT_EQ(back.Apps(), p.Apps());
  EXPECT_EQ(back.Keys("Zeta"), p.Keys("Zeta"));
}

// The last check shows that application names are case-sensitive too.
TEST(ProfileText, KeysAreCaseSensitive) {
  ProfileFile p;
  p.Set("Korvex", "Path", "1");
  p.Set("Korvex", "PATH", "2");
  EXPECT_EQ(p.Get("Korvex", "Path"), "1");
  EXPECT_EQ(p.Get("Korvex", "PATH"), "2");
  EXPECT_FALSE(p.Get("korvex", "Path").has_value());
}

TEST(ProfileText, RefusesWhatTheFileCannotHold) {
  ProfileFile p;
  EXPECT_FALSE(p.Set("", "k", "v"));
  EXPECT_FALSE(p.Set("A", "", "v"));
  // The explicit length of 3 carries the zero byte into the string; a plain literal would end at
  // a. A refused Set must leave no trace, not even an empty application, which the Empty check
  // below confirms.
  EXPECT_FALSE(p.Set("A", "k", std::string("a\0b", 3)));
  EXPECT_FALSE(p.Set(std::string("A\0", 2), "k", "v"));
  EXPECT_TRUE(p.Empty());
  EXPECT_TRUE(p.Set("A", "k", ""));  // an empty value is a value
  EXPECT_EQ(ProfileFile::Parse(p.Serialize()).Get("A", "k"), "");
}

TEST(ProfileText, RemovingTheLastKeyRemovesTheApplication) {
  ProfileFile p;
  p.Set("A", "k", "1");
  p.Set("A", "j", "2");
  p.Set("B", "k", "3");
  EXPECT_TRUE(p.Remove("A", "k"));
  EXPECT_FALSE(p.Remove("A", "k"));
  EXPECT_EQ(p.Apps(), (std::vector<std::string>{"A", "B"}));
  EXPECT_TRUE(p.Remove("A", "j"));
  EXPECT_EQ(p.Apps(), std::vector<std::string>{"B"});
  // A went away together with its last key j, so there is nothing left to remove and the call
  // returns false.
  EXPECT_FALSE(p.RemoveApp("A"));
  EXPECT_TRUE(p.RemoveApp("B"));
  EXPECT_TRUE(p.Empty());
  EXPECT_EQ(p.Serialize(), "");
}

// ---------------------------------------------------------------------------------------------
// The file on disk

TEST_F(ProfileDisk, MissingFileIsAnEmptyProfile) {
  ProfileFile p;
  p.Set("A", "k", "old");
  EXPECT_EQ(p.Load(path), 0);
  EXPECT_TRUE(p.Empty());
  EXPECT_TRUE(Names().empty());
}

// Load may replace the held contents only once the new ones have been read, so every error below
// has to leave the old value in place.
TEST_F(ProfileDisk, FailedLoadKeepsWhatWasHeld) {
  ProfileFile p;
  p.Set("A", "k", "old");
  EXPECT_EQ(p.Load(dir), EISDIR);
  EXPECT_EQ(p.Get("A", "k"), "old");
  // Neither a FIFO nor an endless device is read: one would hang, the other never end.
  const std::string fifo = dir + "/fifo.ini";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  EXPECT_EQ(p.Load(fifo), EINVAL);
  EXPECT_EQ(p.Load("/dev/zero"), EINVAL);
  EXPECT_EQ(p.Get("A", "k"), "old");
  unlink(fifo.c_str());

  // A file the reader may not open; the check runs as an unprivileged user, since the
  // owner of everything would read it anyway.
  WriteFile(path, "[A]\nk=secret\n");
  chmod(path.c_str(), 0600);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  // An assertion that failed in the child would be recorded only in its own copy of the test, so
  // the result goes back as the exit status: 0 for the expected outcome, 1 for a wrong one, 3 if
  // root could not be given up. _exit also keeps the child from running the parent's clean-up.
  if (child == 0) {
    if (getuid() == 0 && setuid(65534) != 0) _exit(3);
    ProfileFile q;
    q.Set("A", "k", "old");
    int rc = q.Load(path);
    _exit(rc == EACCES && q.Get("A", "k") == "old" ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(ProfileDisk, SaveAndLoadKeepEveryByte) {
  ProfileFile p;
  p.Set("Korvex", "ident", AllByteValues());
  p.Set("Korvex", "A1_NAME", "C:\\left");
  ASSERT_EQ(p.Save(path), 0);
  const std::string text = ReadFile(path);
  EXPECT_NE(text.find("A1_NAME=C:\\left\n"), std::string::npos);
  ProfileFile back;
  ASSERT_EQ(back.Load(path), 0);
  EXPECT_EQ(back.Get("Korvex", "ident"), AllByteValues());
  EXPECT_EQ(back.Get("Korvex", "A1_NAME"), "C:\\left");
  EXPECT_TRUE(Temporaries().empty());
}

TEST_F(ProfileDisk, LargeValueRoundTrips) {
  std::string big(10 * 1024 * 1024, 'x');
  // Every 4099th byte becomes a value from 1 to 255, never zero. At 0 it is 1, at 4099 it is 20, a
  // control byte that has to be escaped. 4099 and 255 share no factor, so over 10 MiB every value
  // turns up.
  for (size_t i = 0; i < big.size(); i += 4099) big[i] = static_cast<char>(1 + i % 255);
  ProfileFile p;
  p.Set("A", "big", big);
  p.Set("A", "after", "tail");
  ASSERT_EQ(p.Save(path), 0);
  ProfileFile back;
  ASSERT_EQ(back.Load(path), 0);
  // A plain comparison keeps a failure from printing both 10 MiB strings.
  EXPECT_TRUE(back.Get("A", "big") == big);
  EXPECT_EQ(back.Get("A", "after"), "tail");
}

TEST_F(ProfileDisk, SaveKeepsPermissionsAndLinks) {
  WriteFile(path, "[A]\nk=1\n");
  chmod(path.c_str(), 0600);
  ProfileFile p;
  p.Set("A", "k", "2");
  ASSERT_EQ(p.Save(path), 0);
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  // The saved file takes over the mode of the one it replaces; otherwise a private profile could
  // become readable to others after a save.
  EXPECT_EQ(st.st_mode & 07777, 0600u);

  // Saving through a link must update the file it points to and leave the link in place. The
  // target is relative, so it has to be resolved from the link's own directory. lstat below looks
  // at the link itself, where stat would follow it.
  const std::string link = dir + "/link.ini";
  ASSERT_EQ(symlink("drives.ini", link.c_str()), 0);
  p.Set("A", "k", "3");
  ASSERT_EQ(p.Save(link), 0);
  ASSERT_EQ(lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(ReadFile(path), "[A]\nk=3\n");
  unlink(link.c_str());
}

TEST_F(ProfileDisk, NewFileFollowsTheUmask) {
  mode_t old = umask(027);
  ProfileFile p;
  p.Set("A", "k", "v");
  int rc = p.Save(path);
  // The umask belongs to the whole process, so it is put back before an assertion can leave the
  // test early. The expected mode is 0666 without the bits of 027, which is 0640.
  umask(old);
  ASSERT_EQ(rc, 0);
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(ProfileDisk, SaveIntoMissingDirectoryFailsCleanly) {
  ProfileFile p;
  p.Set("A", "k", "v");
  EXPECT_EQ(p.Save(dir + "/nowhere/drives.ini"), ENOENT);
  EXPECT_EQ(p.Save(dir), EISDIR);
  // Names lists every file, so this also shows that no temporary was left in the directory.
  EXPECT_TRUE(Names().empty());
}

// A write that runs out of room (here: the file-size limit, which fails writes the way a full
// disk does) leaves the old file whole and no temporary behind.
TEST_F(ProfileDisk, FailedWriteLeavesOldFile) {
  const std::string old = "[A]\nk=old\n";
  WriteFile(path, old);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Going over the limit raises SIGXFSZ, which by default ends the process. With the signal
    // ignored the write returns EFBIG instead, and Save can clean up and report it. The limit of
    // 4096 bytes is set in the child alone, well below the 100000 characters it tries to write.
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    ProfileFile p;
    p.Set("A", "k", std::string(100000, 'n'));
    int rc = p.Save(path);
    _exit(rc == EFBIG ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(ReadFile(path), old);
  EXPECT_TRUE(Temporaries().empty());
}

// Without the right to write the directory, the save fails with the reason and changes nothing;
// the check runs as an unprivileged user, whom the directory's permissions bind.
TEST_F(ProfileDisk, SaveWithoutRightToWriteFailsCleanly) {
  const std::string old = "[A]\nk=old\n";
  WriteFile(path, old);
  // mkdtemp makes the directory with mode 0700. 0755 lets another user enter it but not create
  // files there. The file itself is open to all, so the failure also shows that Save does not fall
  // back to writing over it in place.
  chmod(dir.c_str(), 0755);
  chmod(path.c_str(), 0666);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (getuid() == 0 && setuid(65534) != 0) _exit(3);
    ProfileFile p;
    p.Set("A", "k", "new");
    _exit(p.Save(path) == EACCES ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(ReadFile(path), old);
  EXPECT_TRUE(Temporaries().empty());
}

// A writer killed at any moment leaves the old file or the new one, never a mixture; the
// temporary a killed writer leaves is hidden, and the next save removes it.
TEST_F(ProfileDisk, WriterKilledAtRandomMomentsNeverLeavesMixedFile) {
  // Both profiles have the same keys and values of the same length, differing only in the letter,
  // so their texts are equally long and only a comparison of the contents can reveal a mixture.
  ProfileFile first, second;
  for (int i = 0; i < 400; ++i) {
    first.Set("Korvex", "key" + std::to_string(i), std::string(200, 'a'));
    second.Set("Korvex", "key" + std::to_string(i), std::string(200, 'b'));
  }
  const std::string textFirst = first.Serialize();
  const std::string textSecond = second.Serialize();
  ASSERT_EQ(first.Save(path), 0);

  // The fixed seed gives the same series of delays, 0 to 3999 microseconds, on each run; where in
  // a save the kill lands still depends on timing.
  std::mt19937 random(12345);
  for (int round = 0; round < 40; ++round) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The loop has no end, so only the SIGKILL from the parent stops the child. It begins with
      // second, because the file holds first at the start of the test.
      for (int i = 0;; ++i) (i % 2 ? first : second).Save(path);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 4000));
    kill(child, SIGKILL);
    // Once the child has been waited for it can write nothing more, so the file read next is in
    // its final state for this round.
    waitpid(child, nullptr, 0);
    const std::string now = ReadFile(path);
    ASSERT_TRUE(now == textFirst || now == textSecond) << "round " << round;
    for (const auto& t : Temporaries()) {
      struct stat st;
      ASSERT_EQ(stat((dir + "/" + t).c_str(), &st), 0);
    }
    ProfileFile loaded;
    ASSERT_EQ(loaded.Load(path), 0);
  }
  ASSERT_EQ(first.Save(path), 0);
  EXPECT_TRUE(Temporaries().empty());
  EXPECT_EQ(ReadFile(path), textFirst);
}

TEST_F(ProfileDisk, TemporaryOfALiveWriterIsLeftAlone) {
  // A temporary is named after its target and the process that writes it: a dot, the file name,
  // the process id, a number and .kvtmp. This one carries the id of the running test, so it must
  // count as in use.
  const std::string mine =
      "." + std::string("drives.ini") + "." + std::to_string(getpid()) + "-1.kvtmp";
  // A child that exits at once and is waited for supplies the id of a process that no longer
  // exists, so its temporary is the one the save may delete.
  pid_t gone = fork();
  if (gone == 0) _exit(0);
  waitpid(gone, nullptr, 0);
  const std::string stale = ".drives.ini." + std::to_string(gone) + "-1.kvtmp";
  WriteFile(dir + "/" + mine, "partial");
  WriteFile(dir + "/" + stale, "partial");
  WriteFile(dir + "/.other.ini.1-1.kvtmp", "not ours");
  ProfileFile p;
  p.Set("A", "k", "v");
  ASSERT_EQ(p.Save(path), 0);
  EXPECT_EQ(Temporaries(), std::vector<std::string>{mine});
  EXPECT_EQ(ReadFile(dir + "/.other.ini.1-1.kvtmp"), "not ours");
}

// ---------------------------------------------------------------------------------------------
// Lines a person wrote that are not keys are written back as they stood, in their place.

TEST(ProfileText, SavingKeepsEveryLineItDoesNotOwn) {
  // Lines that are not keys hold their place among the entries around them. A new key goes before
  // a comment that leads to the next header, and a new application goes before the closing comment
  // of the file. Lines of keys and headers are written afresh with a bare line feed, while kept
  // lines retain their carriage return. After a damaged section the repeated [A] has to be written
  // again, or m=3 would fall under the damaged header and be lost on the next read.
  struct Case {
    const char* what;
    std::string text;
    std::function<void(ProfileFile&)> change;
    std::string expected;
  } cases[] = {
      {"comments, blank and stray lines around a changed key",
       "; my settings\n\n[A]\n; width\nk=1\nno equals here\n\nj=2\n; end\n",
       [](ProfileFile& p) { p.Set("A", "k", "9"); },
       "; my settings\n\n[A]\n; width\nk=9\nno equals here\n\nj=2\n; end\n"},
      {"a new key goes after the application's last key", "[A]\nk=1\n; about B\n[B]\nx=1\n",
       [](ProfileFile& p) { p.Set("A", "new", "2"); }, "[A]\nk=1\nnew=2\n; about B\n[B]\nx=1\n"},
      {"a new application goes at the end", "[A]\nk=1\n; last words\n",
       [](ProfileFile& p) { p.Set("B", "x", "1"); }, "[A]\nk=1\n\n[B]\nx=1\n; last words\n"},
      {"a damaged header keeps its whole section", "[A]\nk=1\n[B\nx=1\ny=2\n[A]\nm=3\n",
       [](ProfileFile& p) { p.Set("A", "k", "5"); }, "[A]\nk=5\n[B\nx=1\ny=2\n[A]\nm=3\n"},
      {"keys before any header stay where they are", "orphan=1\n=nokey\n[A]\nk=1\n",
       [](ProfileFile& p) { p.Set("A", "k", "2"); }, "orphan=1\n=nokey\n[A]\nk=2\n"},
      {"an empty header and a NUL line are kept", "[]\nq=1\n[A]\nk=a\0b\nk=1\n"s,
       [](ProfileFile& p) { p.Set("A", "k", "2"); }, "[]\nq=1\n[A]\nk=a\0b\nk=2\n"s},
      {"a removed key leaves its comment to the next key", "[A]\n; about k\nk=1\nj=2\n",
       [](ProfileFile& p) { p.Remove("A", "k"); }, "[A]\n; about k\nj=2\n"},
      {"a removed application leaves its comments", "; a\n[A]\n; k\nk=1\n[B]\nx=1\n",
       [](ProfileFile& p) { p.RemoveApp("A"); }, "; a\n; k\n[B]\nx=1\n"},
      {"CRLF lines that are not keys keep their line ends", "[A]\r\n; note\r\nk=1\r\n",
       [](ProfileFile& p) { p.Set("A", "k", "2"); }, "[A]\n; note\r\nk=2\n"},
      {"a byte-order mark stays", "\xEF\xBB\xBF; top\n[A]\nk=1\n",
       [](ProfileFile& p) { p.Set("A", "k", "2"); }, "\xEF\xBB\xBF; top\n[A]\nk=2\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ProfileFile p = ProfileFile::Parse(c.text);
    c.change(p);
    EXPECT_EQ(p.Serialize(), c.expected);
    // Reading the result back shows that the kept lines do not change which applications and keys
    // are found.
    ProfileFile back = ProfileFile::Parse(p.Serialize());
    EXPECT_EQ(back.Apps(), p.Apps());
    for (const auto& app : p.Apps()) EXPECT_EQ(back.Keys(app), p.Keys(app)) << app;
  }
}

// The text mixes comments, a stray line and a damaged section, and with no change made it must
// come back byte for byte.
TEST(ProfileText, UnchangedFileIsWrittenBackAsItStood) {
  const std::string text =
      "; Korvex settings, edited by hand\n\n[Korvex]\nPOSX=10\n; the size\nCX=800\n"
      "stray line\n\n[Old\nbroken=1\n\n[Drives]\nC.Path=/tmp\n; trailing\n";
  EXPECT_EQ(ProfileFile::Parse(text).Serialize(), text);
}

// Many keys parse and look up in linear time; the figure itself is in bench/.
TEST(ProfileText, ManyKeysKeepTheirValues) {
  std::string text = "[A]\n";
  for (int i = 0; i < 20000; ++i) text += "k" + std::to_string(i) + "=" + std::to_string(i) + "\n";
  ProfileFile p = ProfileFile::Parse(text);
  EXPECT_EQ(p.Keys("A").size(), 20000u);
  EXPECT_EQ(p.Get("A", "k19999"), "19999");
  // Removing the first key moves every later one up a place, so the lookup of k1 would fail if it
  // still used the old positions.
  EXPECT_TRUE(p.Remove("A", "k0"));
  EXPECT_EQ(p.Get("A", "k1"), "1");
  EXPECT_EQ(p.Keys("A").front(), "k1");
}
