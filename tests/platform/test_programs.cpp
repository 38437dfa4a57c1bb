/*
 * Checks how start requests are turned into Linux processes: splitting OS/2-style parameter
 * strings, mapping drive paths, choosing the program that stands in for a name, and running it.
 * Planning tests fill a StartRequest, call PlanStart and compare the resulting argument vector,
 * environment and terminal choice without running a program. Tests with real children go through
 * StartProgramProcess, whose callback fills a shared EndReport while the test waits, and then read
 * back what the recorder wrote. The fixture must set up its directories, PATH and drive list
 * before ReloadDriveTable, because mappings come from the loaded table and not from the current
 * environment.
 */
#include "platform/programs.h"

#include "platform/dos.h"

#include "test_programs_support.h"

#include <condition_variable>
#include <memory>
#include <mutex>

using namespace korvane::platform;
using namespace testsupport;

namespace {

// Both paths come in as macros. kKorvaneCmd is also the value KorvaneCmdPath is expected to fall
// back to when KORVANE_CMD is unset.
const std::string kRecorder = KV_RECORDER;
const std::string kKorvaneCmd = KV_KORVANE_CMD;

// What the end-of-program callback reported, waited for with a time limit.
struct EndReport {
  // Guards the fields below, which the callback writes and the waiting test reads.
  std::mutex mutex;
  std::condition_variable changed;
  int calls = 0;
  // Starts at a value that is neither zero nor a positive exit status, so a report that was never
  // filled in cannot pass for a normal end.
  int status = -2;
  ULONG handle = 0;

  // Returns false when the limit passes without a report. The predicate tests calls and not just
  // the wake-up, so a program that ended before the wait began is still noticed, and a spurious
  // wake-up does not count as an end.
  bool WaitForEnd(std::chrono::seconds limit = std::chrono::seconds(20)) {
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, limit, [&] { return calls > 0; });
  }
};

ProgramEnded ReportTo(const std::shared_ptr<EndReport>& report) {
  // The lambda holds its own shared_ptr, so the report stays alive for a callback that arrives
  // after the test has timed out and dropped its copy. Capturing a reference here would leave such
  // a late callback writing to freed memory.
  return [report](ULONG handle, int status) {
    std::lock_guard<std::mutex> lock(report->mutex);
    ++report->calls;
    report->status = status;
    report->handle = handle;
    report->changed.notify_all();
  };
}

// A scratch directory with a private PATH of stand-in programs, each the argument recorder
// under another name, and an environment without display, terminal or editor settings.
class ProgramsTest : public ::testing::Test {
 protected:
  // Fatal assertions here stop the test before its body runs, so the bodies may rely on the
  // directories and links being there.
  void SetUp() override {
    ASSERT_FALSE(scratch.path().empty());
    bin = scratch / "bin";
    work = scratch / "work";
    record = scratch / "record";
    croot = scratch / "c";
    mkdir(bin.c_str(), 0755);
    mkdir(work.c_str(), 0755);
    mkdir(croot.c_str(), 0755);
    // Every tool links to the same recorder, so a plan can name a real file under bin, and a
    // started "xterm" merely records its arguments instead of opening a window.
    for (const char* tool : {"xdg-open", "xterm", "dosbox", "zip", "unzip", "vi", "myterm"}) {
      ASSERT_EQ(symlink(kRecorder.c_str(), (bin + "/" + tool).c_str()), 0);
    }
    path = std::make_unique<ScopedEnv>("PATH", bin.c_str());
    recordEnv = std::make_unique<ScopedEnv>("KV_RECORD", record.c_str());
    // Q: is listed with an empty directory on purpose: it is the drive that exists but is not
    // ready. X: covers the whole scratch directory, so X:\bin and X:\tmp reach the fixture's own
    // files.
    drives = std::make_unique<ScopedEnv>("KORVANE_DRIVES",
                                         ("C=" + croot + ";X=" + scratch.path() + ";Q=").c_str());
    // C: is a scratch directory of its own for the mapping of program paths; the current drive
    // is the scratch one.
    ASSERT_EQ(chdir(scratch.path().c_str()), 0);
    // The table is kept once read, so setting KORVANE_DRIVES has no effect on mappings until this
    // call. It has to come after the variable is set.
    ReloadDriveTable();
  }

  // Starts a request and waits for its end; the records the recorder wrote come back.
  std::vector<Record> StartAndWait(StartRequest request, int* status = nullptr) {
    auto report = std::make_shared<EndReport>();
    ULONG handle = 0;
    ULONG rc = StartProgramProcess(request, ReportTo(report), &handle);
    EXPECT_EQ(rc, StartOk) << request.program << " " << request.parameters;
    // A refused start never reports an end, so waiting would only use up the full time limit.
    if (rc != StartOk) return {};
    EXPECT_NE(handle, 0u);
    EXPECT_TRUE(report->WaitForEnd()) << "the program did not end in time";
    EXPECT_EQ(report->calls, 1);
    EXPECT_EQ(report->handle, handle);
    if (status) *status = report->status;
    return ReadRecords(record);
  }

  // Declared first and so destroyed last, after the environment settings that name paths inside
  // it.
  ScratchDir scratch;
  std::string bin, work, record, croot;
  std::unique_ptr<ScopedEnv> path, recordEnv, drives;
  // The null values leave these variables unset, so a developer's own desktop session cannot
  // change the plans. Tests that need one of them set it again in a narrower scope.
  ScopedEnv noDisplay{"DISPLAY", nullptr};
  ScopedEnv noWayland{"WAYLAND_DISPLAY", nullptr};
  ScopedEnv noTerminal{"TERMINAL", nullptr};
  ScopedEnv noVisual{"VISUAL", nullptr};
  ScopedEnv noEditor{"EDITOR", nullptr};
  ScopedEnv cmd{"KORVANE_CMD", kKorvaneCmd.c_str()};
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Parameter strings

TEST(ProgramParameters, SplitByTheOriginalRule) {
  // The backslash is no escape character, so in "C:\DATA\" the last quote closes the word and the
  // backslash stays. Inside quotes a doubled quote stands for one quote, so "a""b" gives a"b,
  // while outside them it opens and closes an empty stretch, so x""y gives xy. A lone "" is still
  // a word, an empty one. Signs such as > ; | and $ mean nothing to this splitter.
  struct Case {
    std::string line;
    std::vector<std::string> words;
  } cases[] = {
      {"", {}},
      {"   \t ", {}},
      {"a b", {"a", "b"}},
      {"  a\t\tb  ", {"a", "b"}},
      {"\"my file.zip\" x", {"my file.zip", "x"}},
      {"/K /C name \"\"", {"/K", "/C", "name", ""}},
      {"\"C:\\DATA\\\" \"D:\\OUT\\\"", {"C:\\DATA\\", "D:\\OUT\\"}},
      {"-r test \"a.txt\"", {"-r", "test", "a.txt"}},
      {"\"a.txt b.txt c.txt \"", {"a.txt b.txt c.txt "}},
      {"pre\"in side\"post", {"prein sidepost"}},
      {"\"a\"\"b\"", {"a\"b"}},
      {"\"\"\"\"", {"\""}},
      {"x\"\"y", {"xy"}},
      {"\"open to the end", {"open to the end"}},
      {"a>b >c >>d", {"a>b", ">c", ">>d"}},
      {"$(x) `y` %PATH% * ; | &", {"$(x)", "`y`", "%PATH%", "*", ";", "|", "&"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SplitParameters(c.line), c.words) << "[" << c.line << "]";
  }
}

TEST(ProgramParameters, RedirectionsOnlyOutsideQuotes) {
  // With redirections on, an unquoted > ends the word before it even without a blank, so a>f gives
  // the word a and the target f. Blanks between the sign and its target are skipped, a sign at the
  // end of the line gives an empty target, and a quoted > is plain text.
  struct Case {
    std::string line;
    std::vector<std::pair<CommandWord::Kind, std::string>> words;
  } cases[] = {
      {"unzip -l a.zip >x:\\tmp\\Korvex.$$$",
       {{CommandWord::Text, "unzip"},
        {CommandWord::Text, "-l"},
        {CommandWord::Text, "a.zip"},
        {CommandWord::RedirectOut, "x:\\tmp\\Korvex.$$$"}}},
      {"echo a>f",
       {{CommandWord::Text, "echo"}, {CommandWord::Text, "a"}, {CommandWord::RedirectOut, "f"}}},
      {"echo >>  \"log file\"",
       {{CommandWord::Text, "echo"}, {CommandWord::RedirectAppend, "log file"}}},
      {"echo \">\" \"a>b\"",
       {{CommandWord::Text, "echo"}, {CommandWord::Text, ">"}, {CommandWord::Text, "a>b"}}},
      {"echo >", {{CommandWord::Text, "echo"}, {CommandWord::RedirectOut, ""}}},
      {">a>b", {{CommandWord::RedirectOut, "a"}, {CommandWord::RedirectOut, "b"}}},
  };
  for (const auto& c : cases) {
    auto words = SplitCommandLine(c.line, true);
    // Must stop the test on a mismatch, since the loop below indexes both lists by the same
    // position.
    ASSERT_EQ(words.size(), c.words.size()) << c.line;
    for (size_t i = 0; i < words.size(); ++i) {
      EXPECT_EQ(words[i].kind, c.words[i].first) << c.line << " word " << i;
      EXPECT_EQ(words[i].text, c.words[i].second) << c.line << " word " << i;
    }
  }
}

TEST(ProgramParameters, QuotingReadsBackAsOneWord) {
  std::vector<std::string> words = HostileNames();
  words.push_back("");
  // Puts each byte value except zero at the start of a word, which covers quotes, blanks, > and
  // bytes that are not valid UTF-8 on their own. Zero is left out because a parameter string
  // holding it is refused by PlanStart.
  for (int b = 1; b <= 255; ++b) words.push_back(std::string(1, static_cast<char>(b)) + "x");
  for (const auto& w : words) {
    EXPECT_EQ(SplitParameters(QuoteParameter(w)), std::vector<std::string>{w}) << w;
    // Two copies behind another word show that the quoting also ends where it should: a quote left
    // open would swallow the blank and join the words.
    EXPECT_EQ(SplitParameters("prog " + QuoteParameter(w) + " " + QuoteParameter(w)),
              (std::vector<std::string>{"prog", w, w}));
    // Read with redirections on as well, because a name such as >x must come back as text and not
    // turn into an output target.
    auto redirected = SplitCommandLine(QuoteParameter(w), true);
    ASSERT_EQ(redirected.size(), 1u);
    EXPECT_EQ(redirected[0].kind, CommandWord::Text);
  }
}

TEST(ProgramParameters, SessionKindsByCategory) {
  // The kinds 1 to 4 and 7 are told apart here. The other listed numbers, 3544 among them, fall
  // back to Default instead of being refused.
  struct Case {
    ULONG category;
    SessionKind kind;
  } cases[] = {
      {0, SessionKind::Default},   {1, SessionKind::TextFullScreen}, {2, SessionKind::TextWindow},
      {3, SessionKind::Graphical}, {4, SessionKind::DosFullScreen},  {7, SessionKind::DosWindow},
      {10, SessionKind::Default},  {14, SessionKind::Default},       {3544, SessionKind::Default},
  };
  for (const auto& c : cases) EXPECT_EQ(SessionKindFromCategory(c.category), c.kind) << c.category;
}

TEST_F(ProgramsTest, DrivePathsBecomeHostPaths) {
  // A path maps only when it starts with a drive letter, a colon and a slash of either kind. The
  // letter's case does not matter, but the case of the rest is kept: c:/etc becomes etc under the
  // C: root. C:relative and a colon further inside give no value, just as a drive without a
  // directory does.
  struct Case {
    std::string drivePath;
    std::optional<std::string> host;
  } cases[] = {
      {"C:\\OS2\\CMD.EXE", croot + "/OS2/CMD.EXE"},
      {"c:/etc", croot + "/etc"},
      {"C:\\", croot},
      {"x:\\tmp\\Korvex.$$$", scratch.path() + "/tmp/Korvex.$$$"},
      {"X:\\", scratch.path()},
      {"Q:\\x", std::nullopt},  // listed without a directory: not ready
      {"M:\\x", std::nullopt},  // not mapped at all
      {"C:relative", std::nullopt},
      {"left\\C:", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(HostPathOfDrivePath(c.drivePath), c.host) << c.drivePath;
  // HostArgument never fails: what it cannot map comes back unchanged, backslashes included,
  // because a parameter need not be a path at all.
  EXPECT_EQ(HostArgument("C:\\left"), croot + "/left");
  EXPECT_EQ(HostArgument("sub\\file"), "sub\\file");
  EXPECT_EQ(HostArgument("M:\\unmapped"), "M:\\unmapped");
}

// ---------------------------------------------------------------------------------------------
// Roles and plans

TEST_F(ProgramsTest, ProgramTextsTakeTheirRoles) {
  // The explicit length keeps the zero byte, at which a plain literal would be cut off.
  WriteFile(work + "/prog.exe", std::string("MZ\x90\x00", 4));
  WriteFile(work + "/setup.cmd", "echo hi\n");
  WriteFile(work + "/notes.txt", "text\n");
  // Executable, yet the bare name tool must still not be found: only PATH counts for a name
  // without an extension or a path.
  WriteFile(work + "/tool", "#!/bin/sh\n", 0755);
  // A real host executable that happens to be called own.exe. It has to run directly and not be
  // taken for a DOS program because of its name.
  ASSERT_EQ(symlink(kRecorder.c_str(), (work + "/own.exe").c_str()), 0);
  // Programs behind a DOS header: one for Windows, one of the original desktop itself.
  for (auto [name, signature] :
       {std::pair<std::string, std::string>{"win.exe", std::string("PE\0\0", 4)},
        {"native.exe", "LX"}}) {
    // A DOS header is 64 bytes long, and its field at 0x3C gives the offset of the newer header.
    // Storing 64 there points right behind the zero-filled block, where the signature is appended.
    std::string image(64, '\0');
    image[0] = 'M';
    image[1] = 'Z';
    image[0x3C] = 64;
    WriteFile(work + "/" + name, image + signature + std::string(16, '\0'));
  }
  // The interpreter gets its parameters as one untouched argument, since it splits the line
  // itself, while other programs get separate words with drive paths mapped. The viewers keep just
  // the file, so in "Korvex.Inf topic" the topic is dropped. An empty program means the
  // interpreter for category 2, but the emulator for the DOS categories 4 and 7. A bare notes.txt
  // is not found, whereas ./notes.txt names an existing file and is denied.
  struct Case {
    const char* what;
    std::string program, parameters;
    ULONG category;
    ULONG rc;
    std::vector<std::string> argv;
  } cases[] = {
      {"interpreter gets the line whole",
       "c:\\os2\\CMD.EXE",
       "/S /C x:\\tmp\\KXAdd.Cmd",
       0,
       StartOk,
       {kKorvaneCmd, "/S /C x:\\tmp\\KXAdd.Cmd"}},
      {"interpreter in any case",
       "C:\\OS2\\cmd.exe",
       "/C zip -r \"a b\"",
       2,
       StartOk,
       {kKorvaneCmd, "/C zip -r \"a b\""}},
      {"empty program is the command processor", "", "", 2, StartOk, {kKorvaneCmd}},
      {"command file runs in the interpreter",
       "setup.cmd",
       "one",
       0,
       StartOk,
       {kKorvaneCmd, "/C \"" + work + "/setup.cmd\" one"}},
      {"name.exe found on PATH as name",
       "unzip.exe",
       "\"C:\\DATA\\a.zip\"",
       0,
       StartOk,
       {bin + "/unzip", croot + "/DATA/a.zip"}},
      {"bare name on PATH",
       "zip",
       "-r X:\\out.zip a",
       0,
       StartOk,
       {bin + "/zip", "-r", scratch.path() + "/out.zip", "a"}},
      {"quoted program path", "\"X:\\bin\\zip\"", "", 0, StartOk, {bin + "/zip"}},
      {"name.exe found as written", "own.exe", "", 0, StartOk, {work + "/own.exe"}},
      {"document viewer",
       "view.exe",
       "C:\\korvane\\Korvex.Inf topic",
       0,
       StartOk,
       {bin + "/xdg-open", croot + "/korvane/Korvex.Inf"}},
      {"image viewer", "PMVIEW.EXE", "\"D x.png\"", 0, StartOk, {bin + "/xdg-open", "D x.png"}},
      {"text viewer without editor",
       "e.exe",
       "X:\\tmp\\Korvex.$$$",
       0,
       StartOk,
       {bin + "/xdg-open", scratch.path() + "/tmp/Korvex.$$$"}},
      {"DOS program to the emulator",
       "prog.exe",
       "",
       0,
       StartOk,
       {bin + "/dosbox", work + "/prog.exe"}},
      {"DOS command processor runs the file",
       "",
       "/C run.bat \"\"",
       7,
       StartOk,
       {bin + "/dosbox", "run.bat"}},
      {"DOS session without command", "", "", 4, StartOk, {bin + "/dosbox"}},
      {"file named like an option to the opener",
       "view.exe",
       "\"-rf\"",
       0,
       StartOk,
       {bin + "/xdg-open", "./-rf"}},
      {"file named like an option to the emulator",
       "",
       "/C -conf.bat",
       7,
       StartOk,
       {bin + "/dosbox", "./-conf.bat"}},
      {"Windows program is not sent to the DOS emulator", "win.exe", "", 0, StartNoEmulator, {}},
      {"program of the original desktop", "native.exe", "", 0, StartNoEmulator, {}},
      {"bare name never from the current directory", "tool", "", 0, StartFileNotFound, {}},
      {"missing program", "nosuch.exe", "", 0, StartFileNotFound, {}},
      {"missing path", "X:\\nowhere\\x", "", 0, StartFileNotFound, {}},
      {"a file that is no program", "notes.txt", "", 0, StartFileNotFound, {}},
      {"a path to a file that is no program", "./notes.txt", "", 0, StartAccessDenied, {}},
      {"a directory", "X:\\bin", "", 0, StartAccessDenied, {}},
      {"drive not ready", "Q:\\x.exe", "", 0, StartFileNotFound, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    StartRequest request;
    request.program = c.program;
    request.parameters = c.parameters;
    request.category = c.category;
    // Programs such as own.exe are looked up relative to this directory, not to the directory the
    // test process is in.
    request.workingDir = work;
    StartPlan plan;
    EXPECT_EQ(PlanStart(request, &plan), c.rc);
    if (c.rc == StartOk) {
      EXPECT_EQ(plan.argv, c.argv);
      // The fixture leaves DISPLAY and WAYLAND_DISPLAY unset, so even the text programs in the
      // table stay out of a terminal.
      EXPECT_FALSE(plan.inTerminal);
      EXPECT_EQ(plan.workingDir, work);
    }
  }
}

TEST_F(ProgramsTest, DosProgramsNeedAnEmulator) {
  unlink((bin + "/dosbox").c_str());
  WriteFile(work + "/prog.exe", "MZ");
  // The empty program needs the emulator because of its category, prog.exe with category 0 because
  // of its file header. Both ways must end in the same refusal.
  for (auto [program, category] :
       {std::pair<std::string, ULONG>{"", 7}, {"", 4}, {"prog.exe", 0}, {"prog.exe", 7}}) {
    StartRequest request{program, "/C x.bat", work, category};
    StartPlan plan;
    EXPECT_EQ(PlanStart(request, &plan), StartNoEmulator) << program << " " << category;
    // Starts at a nonzero value, so the zero checked below proves that a refused start clears the
    // handle.
    ULONG handle = 1;
    EXPECT_EQ(StartProgramProcess(request, nullptr, &handle), StartNoEmulator);
    EXPECT_EQ(handle, 0u);
  }
}

TEST_F(ProgramsTest, TextProgramsGoIntoATerminal) {
  StartRequest request{"C:\\OS2\\CMD.EXE", "/C zip -l \"a b.zip\"", work, 2};
  StartPlan plan;

  // Without a display, a text program runs as it is.
  ASSERT_EQ(PlanStart(request, &plan), StartOk);
  EXPECT_FALSE(plan.inTerminal);

  // Only plans are made in this test, so no display has to answer under this name.
  ScopedEnv display("DISPLAY", ":99");
  ASSERT_EQ(PlanStart(request, &plan), StartOk);
  EXPECT_TRUE(plan.inTerminal);
  EXPECT_EQ(plan.argv,
            (std::vector<std::string>{bin + "/xterm", "-e", kKorvaneCmd, "/C zip -l \"a b.zip\""}));

  // The option for a minimized window has to stand before -e, because xterm takes everything after
  // -e as the command to run.
  request.minimized = true;
  ASSERT_EQ(PlanStart(request, &plan), StartOk);
  EXPECT_EQ(plan.argv, (std::vector<std::string>{bin + "/xterm", "-iconic", "-e", kKorvaneCmd,
                                                 "/C zip -l \"a b.zip\""}));
  request.minimized = false;

  {
    // TERMINAL takes precedence over xterm. The setting ends with the block, and the plans after
    // it name xterm again.
    ScopedEnv terminal("TERMINAL", "myterm");
    ASSERT_EQ(PlanStart(request, &plan), StartOk);
    EXPECT_EQ(plan.argv[0], bin + "/myterm");
    EXPECT_EQ(plan.argv[1], "-e");
  }

  // The text viewer is the editor in a terminal; graphical programs get none.
  {
    // The setting is split into words: vi is looked up on PATH, and -R stays an argument of its
    // own ahead of the file.
    ScopedEnv visual("VISUAL", "vi -R");
    StartRequest view{"e.exe", "\"X:\\my notes.txt\"", work, 0};
    ASSERT_EQ(PlanStart(view, &plan), StartOk);
    EXPECT_EQ(plan.argv, (std::vector<std::string>{bin + "/xterm", "-e", bin + "/vi", "-R",
                                                   scratch.path() + "/my notes.txt"}));
  }
  {
    // An editor would take "-c..." for a command to run; the file must stay a file.
    ScopedEnv visual("VISUAL", "vi");
    StartRequest view{"e.exe", QuoteParameter("-c:!touch PWNED"), work, 0};
    ASSERT_EQ(PlanStart(view, &plan), StartOk);
    EXPECT_EQ(plan.argv,
              (std::vector<std::string>{bin + "/xterm", "-e", bin + "/vi", "./-c:!touch PWNED"}));
  }
  {
    // Editors and pagers take "+..." for a command or a place to go to as well.
    ScopedEnv visual("VISUAL", "vi");
    StartRequest view{"e.exe", QuoteParameter("+:!touch PWNED"), work, 0};
    ASSERT_EQ(PlanStart(view, &plan), StartOk);
    EXPECT_EQ(plan.argv,
              (std::vector<std::string>{bin + "/xterm", "-e", bin + "/vi", "./+:!touch PWNED"}));
  }
  {
    ScopedEnv editor("EDITOR", "vi");
    StartRequest view{"e.exe", "a.txt", work, 0};
    ASSERT_EQ(PlanStart(view, &plan), StartOk);
    EXPECT_EQ(plan.argv, (std::vector<std::string>{bin + "/xterm", "-e", bin + "/vi", "a.txt"}));
  }
  // Of host programs, those that link a display library draw their own windows.
  if (access("/usr/bin/xdotool", X_OK) == 0) {
    StartRequest own{"/usr/bin/xdotool", "", work, 0};
    ASSERT_EQ(PlanStart(own, &plan), StartOk);
    EXPECT_EQ(plan.argv, std::vector<std::string>{"/usr/bin/xdotool"});
  }
  // Category 0 leaves the choice to the program found, and zip goes into a terminal. With category
  // 3 below, the same program counts as graphical and gets none.
  StartRequest textProgram{"zip", "", work, 0};
  ASSERT_EQ(PlanStart(textProgram, &plan), StartOk);
  EXPECT_TRUE(plan.inTerminal);

  StartRequest graphical{"view.exe", "a.inf", work, 0};
  ASSERT_EQ(PlanStart(graphical, &plan), StartOk);
  EXPECT_FALSE(plan.inTerminal);
  StartRequest asGraphical{"zip", "", work, 3};
  ASSERT_EQ(PlanStart(asGraphical, &plan), StartOk);
  EXPECT_FALSE(plan.inTerminal);

  // Never outranks both the display and category 2, which put this same request into a terminal at
  // the start of the test.
  request.terminal = TerminalUse::Never;
  ASSERT_EQ(PlanStart(request, &plan), StartOk);
  EXPECT_FALSE(plan.inTerminal);
}

TEST_F(ProgramsTest, BadRequestsAreRefused) {
  StartPlan plan;
  StartRequest missingDir{"zip", "", scratch / "gone", 0};
  EXPECT_EQ(PlanStart(missingDir, &plan), StartPathNotFound);
  // Built with its length so that the zero byte stays in the string. As a C string argument it
  // would end at "a", so the request is refused instead of being started with a shortened
  // parameter.
  StartRequest nul{"zip", std::string("a\0b", 3), work, 0};
  EXPECT_EQ(PlanStart(nul, &plan), StartBadParameter);
  // A handle left over from an earlier start must not survive a refusal, hence the nonzero start
  // value.
  ULONG handle = 7;
  EXPECT_EQ(StartProgramProcess(missingDir, nullptr, &handle), StartPathNotFound);
  EXPECT_EQ(handle, 0u);
}

TEST(ProgramRoles, ApplicationTypesOfTheRoleNames) {
  ScopedEnv noVisual("VISUAL", nullptr);
  ScopedEnv noEditor("EDITOR", nullptr);
  // Roles go by the whole file name without regard to case, after quotes and directories are taken
  // off: "C:\OS2\cmd.exe" has one, but xcmd.exe, which merely ends the same way, has none.
  struct Case {
    const char* program;
    bool role;
    ULONG flags;
  } cases[] = {
      {"c:\\os2\\CMD.EXE", true, FAPPTYP_WINDOWCOMPAT},
      {"\"C:\\OS2\\cmd.exe\"", true, FAPPTYP_WINDOWCOMPAT},
      {"e.exe", true, FAPPTYP_WINDOWAPI},
      {"view.exe", true, FAPPTYP_WINDOWAPI},
      {"D:\\x\\PMVIEW.EXE", true, FAPPTYP_WINDOWAPI},
      {"xcmd.exe", false, 0},
      {"zip", false, 0},
      {"", false, 0},
  };
  for (const auto& c : cases) {
    ULONG flags = 0;
    EXPECT_EQ(AppTypeOfRole(c.program, &flags), c.role) << c.program;
    if (c.role) {
      EXPECT_EQ(flags, c.flags) << c.program;
    }
  }
  // The type of e.exe follows the environment. Without an editor the file goes to a desktop
  // viewer, which is a window program; with one it becomes a text program.
  ScopedEnv editor("EDITOR", "vi");
  ULONG flags = 0;
  ASSERT_TRUE(AppTypeOfRole("e.exe", &flags));
  EXPECT_EQ(flags, ULONG(FAPPTYP_WINDOWCOMPAT));
}

TEST(ProgramLocation, KorvaneCmdFromTheEnvironmentFirst) {
  {
    ScopedEnv cmd("KORVANE_CMD", "/opt/k/korvane-cmd");
    EXPECT_EQ(KorvaneCmdPath(), "/opt/k/korvane-cmd");
  }
  // With the variable unset, the path has to be the one the tests were given for the interpreter.
  ScopedEnv cmd("KORVANE_CMD", nullptr);
  EXPECT_EQ(KorvaneCmdPath(), kKorvaneCmd);
}

// ---------------------------------------------------------------------------------------------
// Real children

TEST_F(ProgramsTest, HostileNamesArriveAsOneArgumentAndRunNothing) {
  for (const auto& name : HostileNames()) {
    SCOPED_TRACE("name [" + name + "]");
    // Each name starts with an empty record, so the count of three below belongs to this name
    // alone.
    unlink(record.c_str());
    // Straight to the program, and through the command interpreter.
    StartRequest direct{kRecorder, QuoteParameter(name), work, 0};
    direct.terminal = TerminalUse::Never;
    // Here the name is quoted once for the interpreter's line and has to survive that second
    // splitting as well.
    StartRequest viaCmd{"c:\\os2\\CMD.EXE",
                        "/C " + QuoteParameter(kRecorder) + " " + QuoteParameter(name), work, 0};
    viaCmd.terminal = TerminalUse::Never;
    StartAndWait(direct);
    StartAndWait(viaCmd);
    // In a terminal window the name travels in the terminal's own argument vector; the
    // stand-in terminal records what a real one would run.
    StartRequest inTerminal = direct;
    inTerminal.terminal = TerminalUse::Always;
    StartAndWait(inTerminal);
    std::vector<Record> records = ReadRecords(record);
    ASSERT_EQ(records.size(), 3u);
    // The first two records come from the recorder run as the program itself, so both ways must
    // deliver the name as a single argument. The third was written under the terminal's name and
    // therefore also shows -e and the program.
    for (size_t i = 0; i < 2; ++i) {
      EXPECT_EQ(records[i].args, std::vector<std::string>{name});
      EXPECT_EQ(records[i].cwd, work);
    }
    EXPECT_EQ(records[2].args, (std::vector<std::string>{"-e", kRecorder, name}));
    // Some names carry commands that would create this file if anything interpreted them. The
    // directory listing then catches files made under other names, such as one from a redirection.
    EXPECT_FALSE(Exists(work + "/PWNED"));
    EXPECT_EQ(ListDir(work), std::vector<std::string>{});
  }
}

TEST_F(ProgramsTest, ProgramEndIsReportedWithItsStatus) {
  // Tells the recorder which exit status to end with. It reaches the child through the inherited
  // environment.
  ScopedEnv status("KV_STATUS", "42");
  StartRequest request{kRecorder, "one \"two three\"", work, 0};
  request.terminal = TerminalUse::Never;
  int code = 0;
  std::vector<Record> records = StartAndWait(request, &code);
  EXPECT_EQ(code, 42);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].args, (std::vector<std::string>{"one", "two three"}));
}

TEST_F(ProgramsTest, StartedProgramsGetOnlyTheStandardDescriptors) {
  // Such a descriptor would pass through exec into the child, so the starting code has to close it
  // there. It must be at least 3, or it would be one of the standard ones that the child is meant
  // to have.
  int leaked = open(record.c_str(), O_WRONLY | O_CREAT, 0644);  // no close-on-exec
  ASSERT_GE(leaked, 3);
  StartRequest request{kRecorder, "", work, 0};
  request.terminal = TerminalUse::Never;
  std::vector<Record> records = StartAndWait(request);
  close(leaked);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].fds, "0,1,2");
}

TEST_F(ProgramsTest, TerminateEndsARunningProgramOnly) {
  // Longer than the 20 seconds WaitForEnd allows, so a report in time can only come from the
  // termination and not from the program finishing by itself.
  ScopedEnv pause("KV_SLEEP", "30");
  auto report = std::make_shared<EndReport>();
  ULONG handle = 0;
  StartRequest request{kRecorder, "", work, 0};
  request.terminal = TerminalUse::Never;
  ASSERT_EQ(StartProgramProcess(request, ReportTo(report), &handle), StartOk);
  EXPECT_TRUE(TerminateProgramProcess(handle));
  ASSERT_TRUE(report->WaitForEnd());
  // An end by signal is reported the way shells do it, as 128 plus the signal number: SIGTERM is
  // 15, so 143.
  EXPECT_EQ(report->status, 128 + SIGTERM);
  // Once the end has been reported, the handle no longer stands for a running program, and zero
  // never does.
  EXPECT_FALSE(TerminateProgramProcess(handle));
  EXPECT_FALSE(TerminateProgramProcess(0));
}

TEST_F(ProgramsTest, SeveralProgramsEndIndependently) {
  std::vector<std::shared_ptr<EndReport>> reports;
  std::vector<ULONG> handles;
  // All eight are started before the first wait, so they may overlap and end in any order. Each
  // has its own report, which would show a callback delivered to the wrong request.
  for (int i = 0; i < 8; ++i) {
    auto report = std::make_shared<EndReport>();
    ULONG handle = 0;
    StartRequest request{kRecorder, std::to_string(i), work, 0};
    request.terminal = TerminalUse::Never;
    ASSERT_EQ(StartProgramProcess(request, ReportTo(report), &handle), StartOk);
    reports.push_back(report);
    handles.push_back(handle);
  }
  for (size_t i = 0; i < reports.size(); ++i) {
    ASSERT_TRUE(reports[i]->WaitForEnd());
    EXPECT_EQ(reports[i]->calls, 1);
    // Matches each report with the handle its own start returned, whatever the order of the ends.
    EXPECT_EQ(reports[i]->handle, handles[i]);
    EXPECT_EQ(reports[i]->status, 0);
  }
  EXPECT_EQ(ReadRecords(record).size(), 8u);
}

// korvane-cmd maps drive paths with the file manager's drive table, not with whatever its own
// environment or home would give it.
TEST_F(ProgramsTest, InterpreterInheritsTheDriveTable) {
  StartPlan plan;
  StartRequest request{"CMD.EXE", "/C echo hi >X:\\fromchild.txt", work, 0};
  request.terminal = TerminalUse::Never;
  ASSERT_EQ(PlanStart(request, &plan), StartOk);
  // Q: is missing from what is handed on, because a drive without a directory has nothing to map
  // to.
  EXPECT_EQ(plan.environment,
            std::vector<std::string>{"KORVANE_DRIVES=C=" + croot + ";X=" + scratch.path()});

  // The variable changes without a reload, so the table in memory and the environment now disagree
  // about X:. The file can only land in the scratch directory if the child gets the table's value
  // in place of the inherited one.
  ScopedEnv other("KORVANE_DRIVES", ("C=" + croot + ";X=/nonexistent-drive-root").c_str());
  StartAndWait(request);
  EXPECT_EQ(ReadFile(scratch / "fromchild.txt"), "hi\n");
}

// Started programs get the same drives: a root holding ";" is handed on escaped, and an empty
// table stays empty instead of becoming the default C: = "/" and D: = home in the child.
TEST_F(ProgramsTest, ChildrenGetTheWholeDriveTable) {
  const std::string semi = scratch / "semi;colon";
  const std::string home = scratch / "home";
  mkdir(semi.c_str(), 0755);
  mkdir(home.c_str(), 0755);
  // With HOME inside the scratch directory, a child that fell back to its default drives would
  // write D:\f to home/f, where the check at the end of the loop finds it.
  ScopedEnv homeEnv("HOME", home.c_str());
  ScopedEnv programHome("KORVANE_HOME", work.c_str());
  // In the first case the backslash before the semicolon keeps the root from being split into two
  // entries; it is no part of the directory name, so the file lands in "semi;colon". The operator
  // / binds more tightly than +, so the path is joined before "X=" is put in front.
  struct Case {
    const char* what;
    std::string table;
    std::string handedOn;
    std::string line;
    std::string lands;  // empty: the command fails, nothing is written
  } cases[] = {
      {"a root with a semicolon", "X=" + scratch / "semi\\;colon", "X=" + scratch / "semi\\;colon",
       "/C echo hi >X:\\f", semi + "/f"},
      {"an empty table", "", "", "/C echo hi >D:\\f", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedEnv drives("KORVANE_DRIVES", c.table.c_str());
    // Needed for each case, since the plan hands on the loaded table and would otherwise still
    // carry the previous one.
    ReloadDriveTable();
    StartRequest request{"CMD.EXE", c.line, work, 0};
    request.terminal = TerminalUse::Never;
    StartPlan plan;
    ASSERT_EQ(PlanStart(request, &plan), StartOk);
    EXPECT_EQ(plan.environment, std::vector<std::string>{"KORVANE_DRIVES=" + c.handedOn});
    // Only the failing case looks at this value; the other is judged by the file it wrote.
    int status = -1;
    StartAndWait(request, &status);
    if (c.lands.empty()) {
      EXPECT_NE(status, 0);
    } else {
      EXPECT_EQ(ReadFile(c.lands), "hi\n");
    }
    EXPECT_FALSE(Exists(home + "/f"));
  }
  // Loads the table anew once the last case's setting has gone out of scope, so the empty table
  // does not stay behind.
  ReloadDriveTable();
}

// The archivers of the default settings in their Linux roles: what each configured command
// runs, by the program's own name and the arguments after it; packing a format that only an
// unpacker here knows is refused.
TEST(ProgramRoles, ArchiversOfTheDefaultSettings) {
  ScratchDir scratch;
  ScopedEnv drives("KORVANE_DRIVES", ("C=" + scratch.path()).c_str());
  ReloadDriveTable();
  ScopedEnv noDisplay("DISPLAY", nullptr);
  ScopedEnv noWayland("WAYLAND_DISPLAY", nullptr);
  // A single missing program skips the whole test, as its rows would otherwise fail with
  // StartFileNotFound for a reason that has nothing to do with the roles.
  for (const char* program : {"zip", "unzip", "zipinfo", "arj", "arc", "lhasa", "lsar", "unar"})
    if (!FindOnPath(program)) GTEST_SKIP() << program << " is not installed";
  const std::string a = scratch.path() + "/a";
  // Some commands are rewritten and not just renamed. A lone word after unarj.exe or lh.exe gets l
  // put in front, so " x" lists an archive called x, whereas x with a file behind it extracts. For
  // arc.exe az becomes a but xo stays, lh.exe loses its /s and /e, and zoo.exe turns into lsar or
  // unar depending on its first word.
  struct Case {
    const char* program;
    const char* parameters;
    ULONG rc;
    std::vector<std::string> argv;  // the program's base name, then its arguments
  } cases[] = {
      {"zip.exe", "-r -9 \"C:\\a\" \"x y\"", StartOk, {"zip", "-r", "-9", a, "x y"}},
      {"unzip.exe", " \"C:\\a\"", StartOk, {"unzip", a}},
      {"zipinfo.exe", " \"./-x.zip\"", StartOk, {"zipinfo", "./-x.zip"}},
      {"arj.exe", "a \"C:\\a\" n", StartOk, {"arj", "a", a, "n"}},
      {"unarj.exe", "x \"C:\\a\"", StartOk, {"arj", "x", a}},
      {"unarj.exe", " \"C:\\a\"", StartOk, {"arj", "l", a}},
      {"UNARJ.EXE", " x", StartOk, {"arj", "l", "x"}},  // a lone archive named x is listed
      {"arc.exe", "az \"C:\\a\" n", StartOk, {"arc", "a", a, "n"}},
      {"arc.exe", "xo \"C:\\a\"", StartOk, {"arc", "xo", a}},
      {"arc.exe", "l \"C:\\a\"", StartOk, {"arc", "l", a}},
      {"lh.exe", "x /s /e \"C:\\a\"", StartOk, {"lhasa", "x", a}},
      {"lh.exe", " \"C:\\a\"", StartOk, {"lhasa", "l", a}},
      {"lh.exe", "a /s /e \"C:\\a\" n", StartFileNotFound, {}},
      {"zoo.exe", "-l \"C:\\a\"", StartOk, {"lsar", a}},
      {"zoo.exe", "-x \"C:\\a\"", StartOk, {"unar", "-D", a}},
      {"zoo.exe", "-a \"C:\\a\" n", StartFileNotFound, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + c.parameters);
    StartRequest request;
    request.program = c.program;
    request.parameters = c.parameters;
    request.terminal = TerminalUse::Never;
    StartPlan plan;
    ASSERT_EQ(PlanStart(request, &plan), c.rc);
    // The check made without starting anything has to give the same answer as the plan, refusals
    // included.
    EXPECT_EQ(CheckStart(c.program, c.parameters), c.rc);
    if (c.rc != StartOk) continue;
    ASSERT_FALSE(plan.argv.empty());
    std::vector<std::string> got = plan.argv;
    // The directory depends on where the host installs its programs, so only the base name is
    // compared.
    got[0] = got[0].substr(got[0].rfind('/') + 1);
    EXPECT_EQ(got, c.argv);
    // The type asked for before a start is that of what the start runs.
    ULONG flags = 0;
    EXPECT_EQ(QueryProgramType(c.program, &flags), ULONG(NO_ERROR));
    // Only the low three bits hold the application type; other flags may be set beside it.
    EXPECT_EQ(flags & 7, ULONG(FAPPTYP_WINDOWCOMPAT));
  }
}

TEST(ProgramRoles, RelativeFileWordsNameTheFileExactly) {
  // A leading dash would be read as an option, and a letter with a colon as a drive path, so both
  // get ./ in front. Blanks, $(x) and ..weird stay as they are: no shell reads the word, and two
  // dots followed by other letters are an ordinary name, not the parent directory.
  const std::pair<const char*, const char*> cases[] = {
      {"plain.txt", "plain.txt"}, {"-rf", "./-rf"}, {"c:\\x", "./c:\\x"},   {"a b", "a b"},
      {"+cmd", "+cmd"},           {"x:", "./x:"},   {"..weird", "..weird"}, {"$(x)", "$(x)"},
  };
  for (const auto& [name, word] : cases) EXPECT_EQ(RelativeFileWord(name), word) << name;
}
