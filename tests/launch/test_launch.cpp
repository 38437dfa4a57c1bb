// The command-line expander, the user functions' extension lists, the archive identification
// windows and the archive command file, in process on a scratch drive. Nothing is started here;
// the UI tests run the real programs.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "programstate/globals.h"
#include "config/settings.h"
#include "launch/archivers.h"
#include "launch/userfunction.h"
#include "platform/dos.h"
#include "platform/programs.h"

namespace {

namespace fs = std::filesystem;

// A scratch drive C: for the whole run; set before the drive table is first used.
std::string ScratchDrive() {
  static const std::string dir = [] {
    char pattern[] = "/tmp/korvane-launch-XXXXXX";
    std::string made = ::mkdtemp(pattern) ? pattern : "";
    ::setenv("KORVANE_DRIVES", ("C=" + made).c_str(), 1);
    return made;
  }();
  return dir;
}
const std::string kDrive = ScratchDrive();

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<std::string> notes;

class LaunchTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_FALSE(kDrive.empty()); }
  static void TearDownTestSuite() {
    std::error_code ignored;
    fs::remove_all(kDrive, ignored);
  }
  void SetUp() override {
    fs::create_directories(kDrive + "/work");
    fs::create_directories(kDrive + "/tmp");
    ASSERT_EQ(DosSetDefaultDisk(3), NO_ERROR);
    ASSERT_EQ(DosSetCurrentDir("C:\\work"), NO_ERROR);
    for (int row = 0; row < kArchivers; ++row) settings.archivers[row] = DefaultArchiver(row);
    std::snprintf(settings.tempDir, sizeof settings.tempDir, "C:\\tmp");
    notes.clear();
    notificationHook = [](HWND, PCSZ text) { notes.emplace_back(text); };
  }
  void TearDown() override {
    notificationHook = nullptr;
    std::error_code ignored;
    fs::remove_all(kDrive + "/work", ignored);
    fs::remove_all(kDrive + "/tmp", ignored);
  }
};

// The words the starter makes of a parameter text, which is what the program receives.
std::vector<std::string> Words(const std::string& parameters) {
  return korvane::platform::SplitParameters(parameters);
}

struct ExpandCase {
  const char* cmdLine;
  std::vector<std::string> entries;
  const char* source;
  const char* program;
  const char* parameters;
};

// The command lines of the user functions' documentation and the rules of each placeholder.
TEST_F(LaunchTest, FileReqExpandsEveryPlaceholder) {
  const ExpandCase cases[] = {
      {"e.exe %F", {"notes.txt"}, "C:\\DATA", "e.exe", "\"C:\\DATA\\notes.txt\""},
      {"e.exe %F", {"notes.txt"}, "C:\\", "e.exe", "\"C:\\notes.txt\""},
      {"e.exe %F", {}, "C:\\DATA", "e.exe", ""},
      {"e.exe %f", {}, "C:\\DATA", "e.exe", "\"\""},
      {"\"C:\\my tools\\x.exe\" %f", {"a.txt"}, "C:\\", "\"C:\\my tools\\x.exe\"", " \"a.txt\""},
      {"p %% %x %z %f", {"a"}, "C:\\", "p", "   \"a\""},
      {"p 100%", {}, "C:\\", "p", "100"},
      {"p %s %t", {}, "C:\\DATA", "p", "\"C:\\DATA\\\" \"D:\\OUT\\\""},
      {"p %s", {}, "C:\\", "p", "\"C:\\\""},
      {"p %qX%f", {"a"}, "C:\\", "p", "\"a\""},  // %q without a quote eats the next character
      {"p %f", {"a.txt", "b.txt", "c.txt"}, "C:\\", "p", "\"a.txt\" \"b.txt\" \"c.txt\""},
      {"p %F", {"a", "b"}, "C:\\D", "p", "\"C:\\D\\a\" \"C:\\D\\b\""},
      {"p %f", {"-rf"}, "C:\\", "p", "\"./-rf\""},
      {"p %f", {"say \"hi\""}, "C:\\", "p", "\"say \"\"hi\"\"\""},
      {"", {"a"}, "C:\\", "", ""},
      {"justprogram", {"a"}, "C:\\", "justprogram", ""},
  };
  for (const ExpandCase& c : cases) {
    SCOPED_TRACE(c.cmdLine);
    EntryText entries{c.entries};
    std::string program = "old", parameters = "old";
    ASSERT_EQ(FileReq(c.cmdLine, entries, c.source, "D:\\OUT", program, parameters), 0);
    EXPECT_EQ(program, c.program);
    EXPECT_EQ(parameters, c.parameters);
  }
}

// Whatever a name holds, the program receives it as one argument with exactly its bytes (a
// name that would pass for an option or a drive path with "./" before it); with the directory
// before it, it is the path of exactly that file (a name holding "\\" or ":" in the literal
// form, which the starter maps back to it).
TEST_F(LaunchTest, EveryNameIsOneArgumentWithItsBytes) {
  fs::create_directories(kDrive + "/left dir");
  const std::vector<std::string> names = {
      "plain",       "two words", "q\"uote", "$(touch x)", "`touch y`", "a;b",
      "a|b",         ">out",      "a&b",     "-rf",        "tab\there", "new\nline",
      "bad\xff\xfe", "c:\\x",     "trail\\", "\"",         "\"\"",      "%f",
  };
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    std::string program, parameters;
    ASSERT_EQ(FileReq("p %f %F", EntryText{{name}}, "C:\\left dir", "C:\\", program, parameters),
              0);
    WriteFile(kDrive + "/left dir/" + name, "x");
    const std::string word = korvane::platform::RelativeFileWord(name);
    const std::vector<std::string> words = Words(parameters);
    ASSERT_EQ(words.size(), 2u);
    EXPECT_EQ(words[0], word);
    if (name.find_first_of("\\:") == std::string::npos) {
      EXPECT_EQ(words[1], "C:\\left dir\\" + name);
    }
    EXPECT_EQ(korvane::platform::HostArgument(words[1]), kDrive + "/left dir/" + name);
  }
  fs::remove_all(kDrive + "/left dir");
}

TEST_F(LaunchTest, ExtensionListsAreSplitAtCommasAndComparedWhole) {
  settings.userFunctions.clear();
  for (int row = 0; row < 4; ++row) settings.userFunctions.push_back(DefaultUserFunction(row));
  UserFunction spaced = EmptyUserFunction();
  spaced.Ext = "gz, tar";
  settings.userFunctions.push_back(spaced);
  settings.userFunctionCount = static_cast<LONG>(settings.userFunctions.size());
  const std::pair<const char*, LONG> cases[] = {
      {"txt", 0},  {"TXT", 0},  {"jpg", 2}, {"inf", 3}, {"gz", 4},
      {"tar", -1}, {" tar", 4}, {"tx", -1}, {"", -1},   {"doc,txt", -1},
  };
  for (const auto& [extension, row] : cases) EXPECT_EQ(FindFunctionForExtension(extension), row);
  settings.userFunctionCount = 2;  // rows past the count do not take part
  EXPECT_EQ(FindFunctionForExtension("jpg"), -1);
}

TEST_F(LaunchTest, ArchivesAreKnownByTheirFixedWindows) {
  struct Case {
    const char* name;
    std::string bytes;
    int archiver;
  } cases[] = {
      {"real.txt", std::string("PK\x03\x04rest", 8), 1},
      {"short.zip", "PK\x03", 0},
      {"pk.zip", "PK", 0},
      {"empty.zip", "", 0},
      {"text.zip", "not an archive", 0},
      {"a.arj", std::string("\x60\xEA\x00\x00", 4), 2},
      {"a.lzh", "xx-lh5-", 3},
      {"lh-at-start", "-lh5-", 0},
      {"a.zoo", "ZOO 2.10", 4},
      // Every method a member of an arc archive can have, 1 to 9, not only the ident's 08;
      // not the end mark alone (00), nor the methods of later formats (0A and up).
      {"a.arc", std::string("\x1A\x08xx", 4), 5},
      {"stored.arc", std::string("\x1A\x02xx", 4), 5},
      {"old-stored.arc", std::string("\x1A\x01xx", 4), 5},
      {"squashed.arc", std::string("\x1A\x09xx", 4), 5},
      {"end-only.arc", std::string("\x1A\x00", 2), 0},
      {"crushed.arc", std::string("\x1A\x0Axx", 4), 0},
      {"mark-only.arc", std::string("\x1A", 1), 0},
  };
  for (const Case& c : cases) {
    WriteFile(kDrive + "/work/" + c.name, c.bytes);
    EXPECT_EQ(IdentifyArchive(c.name), c.archiver) << c.name;
  }
  EXPECT_EQ(IdentifyArchive("missing.zip"), 0);
  // A pipe is never opened: that would wait for a writer for ever.
  ASSERT_EQ(mkfifo((kDrive + "/work/pipe.zip").c_str(), 0644), 0);
  EXPECT_EQ(IdentifyArchive("pipe.zip"), 0);
  // An ident edited to one byte compares its terminating zero too; an empty one knows nothing.
  std::snprintf(settings.archivers[0].ident, sizeof settings.archivers[0].ident, "P");
  EXPECT_EQ(IdentifyArchive("real.txt"), 0);
  WriteFile(kDrive + "/work/zeros", std::string(5, '\0'));
  for (auto& archiver : settings.archivers) archiver.ident[0] = '\0';
  EXPECT_EQ(IdentifyArchive("zeros"), 0);
  // An Arc ident edited to another form is compared as it stands.
  settings.archivers[4] = DefaultArchiver(4);
  std::snprintf(settings.archivers[4].ident, sizeof settings.archivers[4].ident, "\x1A\x0A");
  EXPECT_EQ(IdentifyArchive("crushed.arc"), 5);
  EXPECT_EQ(IdentifyArchive("stored.arc"), 0);
  // When two windows match, the lower row wins: Arj before Zoo.
  settings.archivers[1] = DefaultArchiver(1);
  std::snprintf(settings.archivers[3].ident, sizeof settings.archivers[3].ident, "\x60\xEA");
  EXPECT_EQ(IdentifyArchive("a.arj"), 2);
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (;;) {
    size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    if (end == std::string::npos) return lines;
    start = end + 1;
  }
}

// Ten names of twenty characters: several lines, each a whole command below 128 characters,
// every name in exactly one of them.
TEST_F(LaunchTest, CommandFileLinesStayBelowTheLimit) {
  ASSERT_TRUE(BeginArchiveCommand("zip.exe", "-r -9", "C:\\right\\test.zip", 0));
  std::vector<std::string> names;
  for (int i = 0; i < 10; ++i) {
    names.push_back("name-of-twenty-ch-" + std::to_string(10 + i));
    ASSERT_EQ(names.back().size(), 20u);
    AddArchiveName(names.back().c_str());
  }
  DropArchiveCommand();
  const std::string text = ReadFile(kDrive + "/tmp/KXAdd.Cmd");
  ASSERT_FALSE(text.empty());
  EXPECT_NE(text.back(), '\n') << "no line feed after the last line";
  EXPECT_EQ(text.find('\r'), std::string::npos);
  const std::vector<std::string> lines = Lines(text);
  EXPECT_GT(lines.size(), 1u);
  std::vector<std::string> found;
  for (const std::string& line : lines) {
    EXPECT_LT(line.size(), kArchiveLineLimit) << line;
    const std::vector<std::string> words = Words(line);
    ASSERT_GE(words.size(), 5u) << line;
    EXPECT_EQ(std::vector<std::string>(words.begin(), words.begin() + 4),
              (std::vector<std::string>{"zip.exe", "-r", "-9", "C:\\right\\test.zip"}));
    found.insert(found.end(), words.begin() + 4, words.end());
  }
  EXPECT_EQ(found, names);
  EXPECT_TRUE(notes.empty());
}

// A name longer than a line still gets a line of its own rather than a line without names.
TEST_F(LaunchTest, ALongNameTakesALineOfItsOwn) {
  ASSERT_TRUE(BeginArchiveCommand("zip.exe", "-r -9", "C:\\t.zip", 0));
  const std::string longName(150, 'n');
  AddArchiveName(longName.c_str());
  AddArchiveName("short");
  DropArchiveCommand();
  const std::vector<std::string> lines = Lines(ReadFile(kDrive + "/tmp/KXAdd.Cmd"));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(Words(lines[0]).back(), longName);
  EXPECT_EQ(Words(lines[1]).back(), "short");
}

TEST_F(LaunchTest, PackingThatCannotRunIsRefusedBeforeAnythingIsWritten) {
  for (int row : {2, 3}) {  // Lha and Zoo: only unpackers are installed
    notes.clear();
    const ArchiverDef& a = settings.archivers[row];
    EXPECT_FALSE(BeginArchiveCommand(a.archiveCmd, a.archiveSwitches, "C:\\x", 0));
    EXPECT_EQ(notes,
              (std::vector<std::string>{std::string("Error executing ") + a.archiveCmd + "!"}));
    EXPECT_FALSE(fs::exists(kDrive + "/tmp/KXAdd.Cmd"));
  }
  notes.clear();
  std::snprintf(settings.tempDir, sizeof settings.tempDir, "C:\\no such dir");
  EXPECT_FALSE(BeginArchiveCommand("zip.exe", "-r", "C:\\x", 0));
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].rfind("RC = ", 0), 0u) << notes[0];
}

}  // namespace
