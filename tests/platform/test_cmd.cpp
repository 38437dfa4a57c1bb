// korvane-cmd, run as the file manager runs it: one child process per command line, the line as
// its single argument, no shell anywhere.
#include "test_programs_support.h"

#include <algorithm>
#include <memory>

using namespace testsupport;

namespace {

const std::string kRecorder = KV_RECORDER;
const std::string kKorvaneCmd = KV_KORVANE_CMD;

// A scratch directory that is drive X:, a record file for the argument recorder, and a PATH
// that finds the recorder as "arcx" before the system's programs.
class CmdTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(scratch.path().empty());
    bin = scratch / "bin";
    record = scratch / "record";
    mkdir(bin.c_str(), 0755);
    ASSERT_EQ(symlink(kRecorder.c_str(), (bin + "/arcx").c_str()), 0);
    std::string path = bin + ":" + (getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin");
    pathEnv = std::make_unique<ScopedEnv>("PATH", path.c_str());
    recordEnv = std::make_unique<ScopedEnv>("KV_RECORD", record.c_str());
    drives = std::make_unique<ScopedEnv>("KORVANE_DRIVES", ("X=" + scratch.path()).c_str());
  }

  ChildResult Cmd(const std::string& line, const std::string& input = "") {
    return RunChild({kKorvaneCmd, line}, scratch.path(), input);
  }

  ScratchDir scratch;
  std::string bin, record;
  std::unique_ptr<ScopedEnv> pathEnv, recordEnv, drives;
};

}  // namespace

TEST_F(CmdTest, CommandLinesRunWithNothingExpanded) {
  struct Case {
    std::string line;
    std::string out;
    int status;
  } cases[] = {
      {"/C echo hello \"a  b\"", "hello a  b\n", 0},
      {"/C echo $HOME %PATH% * ? `id` $(id) ; | & && ~", "$HOME %PATH% * ? `id` $(id) ; | & && ~\n",
       0},
      {"/S /C echo \">\" \">>\" \"a>b\"", "> >> a>b\n", 0},
      {"/c ECHO mixed case", "mixed case\n", 0},
      {"/Q /S /C echo switches", "switches\n", 0},
      {"echo without switches", "without switches\n", 0},
      {"/C exit 3", "", 3},
      {"/C exit", "", 0},
      {"/C", "", 0},
      {"/C echo off", "", 0},
      {"/C rem echo >nothing", "", 0},
      {"/C REM>nothing", "", 0},
      {"/C @echo at", "at\n", 0},
      {"/C arcx.exe", "", 0},  // name.exe found on PATH as name; its record goes to the file
  };
  for (const auto& c : cases) {
    ChildResult r = Cmd(c.line);
    ASSERT_TRUE(r.finished) << c.line;
    EXPECT_EQ(r.out, c.out) << c.line;
    EXPECT_EQ(r.status, c.status) << c.line << " " << r.err;
  }
  EXPECT_FALSE(Exists(scratch / "nothing"));
}

TEST_F(CmdTest, ProgramsThatCannotRunAreReported) {
  struct Case {
    std::string line;
    int status;
    std::string message;
  } cases[] = {
      {"/C no-such-program-anywhere", 127, "no-such-program-anywhere: not found"},
      {"/C no-such.exe x", 127, "no-such.exe: not found"},
      {"/C X:\\record-not-a-program", 127, "not found"},
      {"/C cd X:\\nowhere", 1, "cannot change to X:\\nowhere"},
      {"/C M:", 1, "drive M: is not ready"},
  };
  WriteFile(scratch / "plain.txt", "x");
  for (const auto& c : cases) {
    ChildResult r = Cmd(c.line);
    ASSERT_TRUE(r.finished) << c.line;
    EXPECT_EQ(r.status, c.status) << c.line;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.line << ": " << r.err;
  }
  ChildResult r = Cmd("/C X:\\plain.txt");
  EXPECT_EQ(r.status, 126);
}

TEST_F(CmdTest, ExitStatusOfTheCommandIsTheInterpreters) {
  for (const char* status : {"0", "1", "42", "255"}) {
    ScopedEnv code("KV_STATUS", status);
    ChildResult r = Cmd("/C arcx");
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.status, atoi(status));
  }
}

TEST_F(CmdTest, RedirectionWritesTheOutputToAFile) {
  mkdir((scratch / "sub").c_str(), 0755);
  struct Case {
    std::string line;
    std::string file;
    std::string content;
  } cases[] = {
      {"/C echo one >out.txt", "out.txt", "one\n"},
      {"/C echo two>tight.txt", "tight.txt", "two\n"},
      {"/C echo drive >X:\\sub\\Korvex.$$$", "sub/Korvex.$$$", "drive\n"},
      {"/C echo spaced > \"a b.txt\"", "a b.txt", "spaced\n"},
      {"/C echo last >first.txt >second.txt", "second.txt", "last\n"},
      {"/C echo >empty.txt", "empty.txt", "\n"},
      {"/C >made.txt", "made.txt", ""},
  };
  for (const auto& c : cases) {
    ChildResult r = Cmd(c.line);
    ASSERT_TRUE(r.finished) << c.line;
    EXPECT_EQ(r.status, 0) << c.line << " " << r.err;
    EXPECT_EQ(r.out, "") << c.line;
    EXPECT_EQ(ReadFile(scratch / c.file), c.content) << c.line;
  }
  EXPECT_EQ(ReadFile(scratch / "first.txt"), "");

  ASSERT_EQ(Cmd("/C echo again >>out.txt").status, 0);
  EXPECT_EQ(ReadFile(scratch / "out.txt"), "one\nagain\n");
  ASSERT_EQ(Cmd("/C echo gone >nul").status, 0);
  EXPECT_FALSE(Exists(scratch / "nul"));

  // A program's own output goes there too.
  ScopedEnv toStdout("KV_RECORD", nullptr);
  ASSERT_EQ(Cmd("/C arcx \"a b\" c >rec.txt").status, 0);
  std::vector<Record> records = ReadRecords(scratch / "rec.txt");
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].args, (std::vector<std::string>{"a b", "c"}));
}

TEST_F(CmdTest, RedirectionFailuresAreReported) {
  ChildResult missing = Cmd("/C echo x >");
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("no file named"), std::string::npos) << missing.err;
  ChildResult badDir = Cmd("/C echo x >X:\\nowhere\\out.txt");
  EXPECT_EQ(badDir.status, 1);
  EXPECT_NE(badDir.err.find("cannot write"), std::string::npos) << badDir.err;
  EXPECT_EQ(badDir.out, "");

  // A drive that is not ready is an error, never a file of that name in the current directory.
  for (const std::string line : {"/C echo x >M:\\out.txt", "/C M:\\run.cmd", "/C cd M:\\"}) {
    ChildResult r = Cmd(line);
    EXPECT_EQ(r.status, 1) << line;
    EXPECT_NE(r.err.find("drive M: is not ready"), std::string::npos) << line << ": " << r.err;
  }
  std::vector<std::string> left = ListDir(scratch.path());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"bin"}));
}

TEST_F(CmdTest, CommandFileRunsLineByLine) {
  // The archive command file as the file manager writes it: line feeds, none after the last
  // line; around it the lines a person puts into command files.
  WriteFile(scratch / "KXAdd.Cmd",
            "@echo off\n"
            "rem a remark with >redirect.txt in it\n"
            "@rem another\n"
            ":: and another\n"
            ":label\n"
            "\n"
            "   \n"
            "arcx first \"two words\"\r\n"
            "@arcx second %1 *\n"
            "  arcx   third");
  ChildResult r = Cmd("/S /C x:\\KXAdd.Cmd ignored-argument");
  ASSERT_TRUE(r.finished);
  EXPECT_EQ(r.status, 0) << r.err;
  std::vector<Record> records = ReadRecords(record);
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].args, (std::vector<std::string>{"first", "two words"}));
  EXPECT_EQ(records[1].args, (std::vector<std::string>{"second", "%1", "*"}));
  EXPECT_EQ(records[2].args, (std::vector<std::string>{"third"}));
  EXPECT_FALSE(Exists(scratch / "redirect.txt"));
}

TEST_F(CmdTest, CommandFileStatusAndExit) {
  WriteFile(scratch / "fail.bat", "arcx one\nexit 5\narcx never\n");
  ChildResult r = Cmd("/C fail.bat");
  EXPECT_EQ(r.status, 5);
  EXPECT_EQ(ReadRecords(record).size(), 1u);

  unlink(record.c_str());
  WriteFile(scratch / "last.btm", "no-such-program-anywhere\narcx after\n");
  ScopedEnv code("KV_STATUS", "9");
  r = Cmd("/C last.btm");
  EXPECT_EQ(r.status, 9);  // the status of the last command, the failure before it notwithstanding
  EXPECT_EQ(ReadRecords(record).size(), 1u);
}

TEST_F(CmdTest, CommandFileCanChangeDirectoryAndRedirect) {
  mkdir((scratch / "sub").c_str(), 0755);
  WriteFile(scratch / "go.cmd", "cd X:\\sub\narcx here\necho done >done.txt\n");
  ChildResult r = Cmd("/C go.cmd");
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<Record> records = ReadRecords(record);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].cwd, scratch / "sub");
  EXPECT_EQ(ReadFile(scratch / "sub/done.txt"), "done\n");

  // Output of the whole command file to one file.
  WriteFile(scratch / "two.cmd", "echo one\necho two\n");
  ASSERT_EQ(Cmd("/C two.cmd >both.txt").status, 0);
  EXPECT_EQ(ReadFile(scratch / "both.txt"), "one\ntwo\n");
}

TEST_F(CmdTest, CommandFileCallingItselfEnds) {
  WriteFile(scratch / "loop.cmd", "echo round\nloop.cmd\n");
  ChildResult r = Cmd("/C loop.cmd");
  ASSERT_TRUE(r.finished);
  EXPECT_NE(r.err.find("nested too deeply"), std::string::npos) << r.err;
  EXPECT_EQ(r.status, 1);
}

TEST_F(CmdTest, KeepModeReadsCommandsUntilExit) {
  ChildResult r = Cmd("/K echo first", "echo second\nexit 4\necho never\n");
  ASSERT_TRUE(r.finished);
  EXPECT_EQ(r.status, 4);
  EXPECT_NE(r.out.find("first\n"), std::string::npos);
  EXPECT_NE(r.out.find("second\n"), std::string::npos);
  EXPECT_EQ(r.out.find("never"), std::string::npos);

  // The end of input ends the session too; /K with /C is the command file prompt of the
  // file manager: the file runs, then the prompt.
  WriteFile(scratch / "setup.cmd", "echo from file\n");
  r = Cmd("/K /C setup.cmd \"answer\"", "echo typed\n");
  ASSERT_TRUE(r.finished);
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("from file\n"), std::string::npos);
  EXPECT_NE(r.out.find("typed\n"), std::string::npos);

  r = Cmd("", "echo bare session\n");
  ASSERT_TRUE(r.finished);
  EXPECT_NE(r.out.find("bare session\n"), std::string::npos);

  // A program started from the prompt reads the input that follows its command line.
  if (access("/usr/bin/head", X_OK) == 0) {
    r = Cmd("/K", "head -c 4\nabcdecho after\n");
    ASSERT_TRUE(r.finished);
    EXPECT_NE(r.out.find("abcd"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("after\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "");
  }

  // The prompt shows the directory as a drive path.
  r = Cmd("/K", "exit\n");
  EXPECT_EQ(r.out, "X:\\>");
}

TEST_F(CmdTest, HostileNamesStayOneArgumentInLinesAndFiles) {
  for (const auto& name : HostileNames()) {
    SCOPED_TRACE("name [" + name + "]");
    unlink(record.c_str());
    std::string quoted = "\"";
    for (char c : name) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    quoted += "\"";
    ChildResult r = Cmd("/S /C arcx " + quoted);
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.status, 0) << r.err;
    size_t runs = 1;
    if (name.find('\n') == std::string::npos) {
      WriteFile(scratch / "names.cmd", "arcx " + quoted + "\n");
      EXPECT_EQ(Cmd("/C names.cmd").status, 0);
      runs = 2;
    }
    std::vector<Record> records = ReadRecords(record);
    ASSERT_EQ(records.size(), runs);
    for (const auto& rec : records) EXPECT_EQ(rec.args, std::vector<std::string>{name});
    EXPECT_FALSE(Exists(scratch / "PWNED"));
  }
}

// The archiver round trip of the file manager: pack through the command file, list through
// "/S /C" with the output redirected into the list file.
TEST_F(CmdTest, ArchiveCommandFileAndListingWithRealZip) {
  if (!Exists("/usr/bin/zip") || !Exists("/usr/bin/unzip")) GTEST_SKIP() << "zip not installed";
  mkdir((scratch / "src").c_str(), 0755);
  mkdir((scratch / "tmp").c_str(), 0755);
  WriteFile(scratch / "src/a b.txt", "alpha\n");
  WriteFile(scratch / "src/c.txt", "gamma\n");
  WriteFile(
      scratch / "tmp/KXAdd.Cmd",
      "cd X:\\src\nzip.exe -q X:\\my\" \"arc.zip \"a b.txt\"\nzip.exe -q X:\\my\" \"arc.zip c.txt");
  ChildResult pack = Cmd("/S /C x:\\tmp\\KXAdd.Cmd");
  ASSERT_EQ(pack.status, 0) << pack.err;
  ASSERT_TRUE(Exists(scratch / "my arc.zip"));

  ChildResult list = Cmd("/S /C unzip -l \"X:\\my arc.zip\" >x:\\tmp\\Korvex.$$$");
  ASSERT_EQ(list.status, 0) << list.err;
  std::string listing = ReadFile(scratch / "tmp/Korvex.$$$");
  EXPECT_NE(listing.find("a b.txt"), std::string::npos) << listing;
  EXPECT_NE(listing.find("c.txt"), std::string::npos) << listing;
}

// A drive path never leaves its drive: ".." stops at the drive's root for redirections and for
// program arguments, whether the path exists yet or not. X: is a folder of the scratch
// directory, so that the place beside its root is still scratch space.
TEST_F(CmdTest, DrivePathsNeverLeaveTheirDrive) {
  const std::string x = scratch / "x";
  mkdir(x.c_str(), 0755);
  mkdir((scratch / "outside").c_str(), 0755);
  ScopedEnv table("KORVANE_DRIVES", ("X=" + x).c_str());
  struct Case {
    std::string line;
    std::string inside;   // where the output lands (empty: nowhere, the directory is missing)
    std::string outside;  // what must not appear beside the drive
  } cases[] = {
      {"/C echo a >X:\\..\\outside\\f", "", "outside/f"},
      {"/C echo b >X:/../../outside/g", "", "outside/g"},
      {"/C echo c >X:\\..\\..\\top", "x/top", "top"},
      {"/C echo d >X:\\.\\..\\.\\x2", "x/x2", "x2"},
  };
  for (const auto& c : cases) {
    ChildResult r = Cmd(c.line);
    ASSERT_TRUE(r.finished) << c.line;
    EXPECT_FALSE(Exists(scratch / c.outside)) << c.line;
    if (c.inside.empty()) {
      EXPECT_NE(r.status, 0) << c.line;
    } else {
      EXPECT_TRUE(Exists(scratch / c.inside)) << c.line << ": " << r.err;
    }
  }
  // Program arguments: the host path handed on stays below X:'s root.
  ChildResult r = Cmd("/C arcx X:\\..\\outside\\new X:\\a\\..\\..\\b");
  ASSERT_TRUE(r.finished);
  const std::string recorded = ReadFile(record);
  EXPECT_NE(recorded.find(":" + x + "/outside/new\n"), std::string::npos) << recorded;
  EXPECT_NE(recorded.find(":" + x + "/b\n"), std::string::npos) << recorded;
  EXPECT_EQ(recorded.find(scratch / "outside"), std::string::npos) << recorded;
}
