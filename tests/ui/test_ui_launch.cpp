// Opening files, user functions and archivers in the running program, with real programs: a
// recorder of ours (it writes down its arguments and working directory) stands in for the
// viewer and the user functions' programs, and the installed archivers pack, list and unpack
// archives that the tests make.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>

#include "tests/ui/test_ui_main_harness.h"

extern char** environ;

namespace {

using namespace korvane::uitest;

// Function buttons (mouse button 1 unless said otherwise) of the settings written below.
constexpr uint32_t kArchive = 21, kUnarchive = 27, kArcList = 33, kAll = 28, kNone = 34;
constexpr uint32_t kRecButton = 39;     // button 1: Rec, button 2: Multi
constexpr uint32_t kAskButton = 40;     // button 1: Ask (%q), button 2: Pick (%r)
constexpr uint32_t kNoSelButton = 41;   // button 1: NoSel, button 2: Wait
constexpr uint32_t kTargetButton = 42;  // button 1: InTarget
constexpr uint32_t kEntryDialog = 600, kExecuteDialog = 400, kArchiveDialog = 500;
constexpr uint32_t kProgressDialog = 300, kNotification = 99, kFileDialog = 256;

// One run of the recorder: where it ran and what it received.
struct Recorded {
  std::string cwd;
  std::vector<std::string> args;
};

std::vector<Recorded> ParseRuns(const std::string& text) {
  std::vector<Recorded> runs;
  size_t at = 0;
  while (at < text.size()) {
    if (text.compare(at, 4, "cwd:") == 0) {
      size_t end = text.find('\n', at);
      runs.push_back({text.substr(at + 4, end - at - 4), {}});
      at = end + 1;
    } else if (text.compare(at, 4, "fds:") == 0) {
      at = text.find('\n', at) + 1;
    } else {
      size_t colon = text.find(':', at);
      size_t length = std::stoul(text.substr(at, colon - at));
      if (!runs.empty()) runs.back().args.push_back(text.substr(colon + 1, length));
      at = colon + 1 + length + 1;
    }
  }
  return runs;
}

// Runs a program of the test's own (an archiver making a fixture, a lister checking one) and
// returns its standard output; no shell is involved.
std::string RunTool(const std::vector<std::string>& argv, const std::string& dir,
                    int* status = nullptr) {
  int out[2];
  if (pipe(out) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  std::string text;
  char buffer[4096];
  ssize_t n;
  while (rc == 0 && (n = read(out[0], buffer, sizeof buffer)) > 0) text.append(buffer, n);
  close(out[0]);
  int wstatus = -1;
  if (rc == 0) waitpid(pid, &wstatus, 0);
  if (status) *status = rc == 0 && WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  return text;
}

bool HaveTools() {
  for (const char* tool : {"zip", "unzip", "zipinfo", "arj", "arc", "lhasa"}) {
    int status = 0;
    RunTool({"which", tool}, "/", &status);
    if (status != 0) return false;
  }
  return true;
}

// The CRC-16 of LHA and Zoo archives (polynomial 0xA001, bits taken lowest first).
unsigned Crc16(const std::string& bytes) {
  unsigned crc = 0;
  for (unsigned char b : bytes) {
    crc ^= b;
    for (int i = 0; i < 8; ++i) crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
  }
  return crc;
}

// A stored LHA archive (-lh0-, header level 0) with one member: no LHA packer is installed, so
// the tests write the format themselves.
std::string StoredLha(const std::string& name, const std::string& data) {
  auto le32 = [](uint32_t v) {
    return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
  };
  const unsigned crc = Crc16(data);
  std::string header = "-lh0-" + le32(data.size()) + le32(data.size()) + le32(0x21210000) +
                       std::string(1, '\x20') + std::string(1, '\0') + char(name.size()) + name +
                       char(crc & 0xFF) + char(crc >> 8);
  unsigned sum = 0;
  for (unsigned char b : header) sum += b;
  return std::string(1, char(header.size())) + char(sum & 0xFF) + header + data + '\0';
}

// A Zoo archive with one stored member: nothing here packs Zoo, so the tests write it.
std::string StoredZoo(const std::string& name, const std::string& data) {
  auto le = [](uint32_t v, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) out += char(v >> (8 * i));
    return out;
  };
  const uint32_t tag = 0xFDC4A7DC, start = 34, entrySize = 51;
  // A directory entry: tag, type 1, stored, next entry, data, date, time, CRC, sizes,
  // version, flags, no comment, the name in 13 bytes.
  auto entry = [&](uint32_t next, uint32_t offset, const std::string& member, unsigned crc,
                   uint32_t size) {
    std::string e = le(tag, 4) + '\x01' + '\0' + le(next, 4) + le(offset, 4) + le(0x5994, 2) +
                    le(0, 2) + le(crc, 2) + le(size, 4) + le(size, 4) + '\x01' + '\0' + '\0' +
                    '\0' + le(0, 4) + le(0, 2) + member;
    e.resize(entrySize, '\0');
    return e;
  };
  std::string header("ZOO 2.10 Archive.\x1a\0\0", 20);
  header += le(tag, 4) + le(start, 4) + le(uint32_t(-int32_t(start)), 4) + '\x02' + '\0';
  const uint32_t data0 = start + entrySize, end = data0 + uint32_t(data.size());
  return header + entry(end, data0, name, Crc16(data), uint32_t(data.size())) + data +
         entry(0, 0, "", 0, 0);
}

class LaunchUiTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    tools_ = HaveTools();
    window_ = new MainWindow;
    StartSettings s;
    s.extraIni = Ini();
    s.env = {{"KV_RECORD", "@record"},        {"VISUAL", KV_RECORDER}, {"DISPLAY", ""},
             {"WAYLAND_DISPLAY", ""},         {"TERMINAL", ""},        {"KV_SLEEP_FILE", "@sleep"},
             {"KV_STARTED_FILE", "@started"}, {"EDITOR", ""}};
    // The scratch directory is made by Start; the recorder's files lie in it.
    if (!window_->program.Prepare()) {
      startError_ = window_->program.LastError();
      return;
    }
    const std::string scratch = window_->program.ScratchDir();
    for (auto& [key, value] : s.env)
      if (!value.empty() && value[0] == '@') value = scratch + "/" + value.substr(1);
    if (!window_->Start(s, [](const std::string& c) {
          fs::create_directories(c + "/tmp");
          fs::create_directories(c + "/left/..weird");
        }))
      startError_ = window_->error + "\n" + window_->program.Log();
  }
  static void TearDownTestSuite() {
    delete window_;
    window_ = nullptr;
  }

  // Four default user functions, then the test's own, bound to buttons 39 to 42.
  static std::string Ini() {
    const std::string rec = KV_RECORDER;
    std::ostringstream ini;
    struct Function {
      std::string name, cmdLine, ext, flags;
    } const functions[] = {
        {"List", "e.exe %F", "doc,txt,me,diz,1st,lst,rev", "ReqSelection=1,Async=1,ReqSource=1"},
        {"Edit", "e.exe %F", "", "ReqSelection=0"},
        {"View", "pmview.exe %F", "gif,bmp,jpg,lbm,pcx", "ReqSelection=1,Async=1,ReqSource=1"},
        {"INF View", "view.exe %F", "inf", "ReqSelection=1,ReqSource=1"},
        {"Rec", rec + " %f %F %s %t", "kvr", "ReqSelection=1,ReqSource=1"},
        {"Multi", rec + " %f", "", "ReqSelection=1,ReqSource=1,Multi=1"},
        {"Ask", rec + " -r %q\"Archive name:\" %f", "", "ReqSelection=1,ReqSource=1"},
        {"Pick", rec + " %r\"C:\\left\\*\" %f", "", "ReqSelection=1,ReqSource=1"},
        {"NoSel", rec + " %F", "", "ReqSelection=0,ReqSource=1"},
        {"Wait", rec + " %f", "", "ReqSelection=1,ReqSource=1,AlwaysAsync=1"},
        {"InTarget", rec + " %f", "", "ReqSelection=1,StartCMD=1,CDtoTarget=1,RereadTrgt=1"},
    };
    ini << "UserFuncCount=" << std::size(functions) << "\n";
    for (size_t row = 0; row < std::size(functions); ++row) {
      const Function& f = functions[row];
      const std::string key = "UserFunc." + std::to_string(row);
      ini << key << ".Name=" << f.name << "\n"
          << key << ".CmdLine=" << f.cmdLine << "\n"
          << key << ".Ext=" << f.ext << "\n"
          << key << ".ToFront=1\n";
      std::stringstream flags(f.flags);
      std::string flag;
      while (std::getline(flags, flag, ',')) ini << key << "." << flag << "\n";
    }
    const std::pair<int, int> bindings[] = {{19, 4}, {19 + 24, 5}, {20, 6}, {20 + 24, 7},
                                            {21, 8}, {21 + 24, 9}, {22, 10}};
    for (const auto& [button, function] : bindings)
      ini << "Button." << button << ".Type=2\nButton." << button << ".Index=" << function << "\n";
    return ini.str();
  }

  void SetUp() override {
    alarm(120);
    ASSERT_TRUE(startError_.empty()) << startError_;
    ASSERT_TRUE(w().program.Running());
    std::error_code ignored;
    fs::remove(Scratch("record"), ignored);
    fs::remove(Scratch("sleep"), ignored);
    ASSERT_TRUE(w().EnterPath(kRightPath, "C:\\right"));
    ASSERT_TRUE(w().EnterPath(kLeftPath, "C:\\left"));
    ASSERT_TRUE(w().ClickChild(kNone));
  }
  void TearDown() override { alarm(0); }

  MainWindow& w() { return *window_; }
  AutomationClient& ui() { return w().ui(); }
  std::string Scratch(const std::string& name) { return w().program.ScratchDir() + "/" + name; }
  std::vector<Recorded> Runs() { return ParseRuns(ReadFile(Scratch("record"))); }
  // How many runs of the recorder have begun (a run is recorded only when it ends).
  size_t Starts() {
    const std::string text = ReadFile(Scratch("started"));
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
  }
  // Waits until the recorder has run count times in all.
  bool WaitForRuns(size_t count) {
    return ui().WaitUntil([&] { return Runs().size() >= count; }, Millis(20000)) && ui().WaitIdle();
  }
  bool ClientEnabled() { return w().ClientEnabled(); }
  // Reads the left panel's directory again and selects the names given.
  void Select(const std::vector<std::string>& names, uint32_t list = kLeftList) {
    ASSERT_TRUE(w().EnterPath(list == kLeftList ? kLeftPath : kRightPath,
                              w().Text(list == kLeftList ? kLeftPath : kRightPath)));
    for (const std::string& name : names) {
      const int row = w().RowOf(list, name);
      ASSERT_GE(row, 0) << name;
      ASSERT_TRUE(w().ClickRow(list, row));
    }
  }
  bool Open(const std::string& name) {
    const int row = w().RowOf(kLeftList, name);
    if (row < 0) return w().Fail("no row " + name);
    return w().MouseOnRow(kLeftList, row, "dbl1");
  }
  std::string Host(const std::string& drivePath) {
    std::string host = w().c;
    for (char ch : drivePath.substr(2)) host += ch == '\\' ? '/' : ch;
    return host;
  }
  // Answers the visible dialog's entry field with text and Enter.
  bool Answer(uint32_t dialogId, const std::string& text) {
    auto dialog = ui().WaitForWindow(
        [&](const WindowEntry& e) { return e.id == dialogId && e.parent == 1 && e.visible; });
    if (!dialog) return w().Fail("no dialog " + std::to_string(dialogId));
    return w().Type(text) && w().Press("Enter");
  }
  // The notification box's text, and OK to close it.
  std::string Notification() {
    auto box = ui().WaitForWindow(
        [&](const WindowEntry& e) { return e.id == kNotification && e.parent == 1 && e.visible; });
    if (!box) return "<no notification>";
    auto text = ui().FindDescendant(box->hwnd, 100);
    const std::string shown = text ? text->text : "<no text>";
    w().Press("Enter");
    return shown;
  }
  // Copies the recorder to a file of the panel, with the execute permission.
  void CopyRecorder(const std::string& to) {
    fs::copy_file(KV_RECORDER, to, fs::copy_options::overwrite_existing);
    chmod(to.c_str(), 0755);
  }

  static MainWindow* window_;
  static std::string startError_;
  static bool tools_;
};
MainWindow* LaunchUiTest::window_ = nullptr;
std::string LaunchUiTest::startError_;
bool LaunchUiTest::tools_ = false;

// A double-click on each kind of file: what is started, what is asked, what is said.
TEST_F(LaunchUiTest, DoubleClickOnEachKindOfFile) {
  const std::string left = w().c + "/left/";
  WriteFile(left + "notes.TXT", "some notes");
  WriteFile(left + "odd.xyz", "x");
  WriteFile(left + "makefile", "all:");
  WriteFile(left + "fake.zip", "not an archive");
  WriteFile(left + "pk.zip", "PK");
  WriteFile(left + "run.cmd", std::string(KV_RECORDER) + " from-cmd\n");
  WriteFile(left + "run.bat", "echo hi\n");
  WriteFile(left + "c:\\run.cmd", std::string(KV_RECORDER) + " from-odd-cmd\n");
  CopyRecorder(left + "tool");
  CopyRecorder(left + "rec.exe");
  CopyRecorder(left + "run.sh");
  // Names that a drive path would read as a path or a drive.
  WriteFile(left + "back\\slash.txt", "b");
  WriteFile(left + "c:colon.txt", "c");
  CopyRecorder(left + "c:rec.exe");
  CopyRecorder(left + "t\\ool");
  int status = -1;
  if (tools_) {
    WriteFile(left + "m.txt", "m");
    RunTool({"zip", "-q", "x:y.zip", "m.txt"}, left, &status);
    ASSERT_EQ(status, 0);
    fs::remove(left + "m.txt");
  }
  Select({});
  size_t runs = 0;

  // A file whose extension a user function lists: "List", the text viewer, on its full path.
  ASSERT_TRUE(Open("notes.TXT"));
  ASSERT_TRUE(WaitForRuns(++runs));
  EXPECT_EQ(Runs().back().args, (std::vector<std::string>{left + "notes.TXT"}));
  // "\\" and ":" in a name are neither separators nor a drive: the file itself is opened.
  for (const char* name : {"back\\slash.txt", "c:colon.txt"}) {
    ASSERT_TRUE(Open(name));
    ASSERT_TRUE(WaitForRuns(++runs)) << name << ": " << w().InfoLine();
    EXPECT_EQ(Runs().back().args, (std::vector<std::string>{left + name}));
  }
  if (tools_) {
    ASSERT_TRUE(Open("x:y.zip"));
    ASSERT_TRUE(WaitForRuns(++runs)) << w().InfoLine();
    ASSERT_EQ(Runs().back().args.size(), 1u);
    EXPECT_NE(ReadFile(Runs().back().args[0]).find("m.txt"), std::string::npos)
        << "the archive's listing";
  }

  // Unknown extensions, and .zip names that are no archive, have no use.
  for (const char* name : {"odd.xyz", "fake.zip", "pk.zip"}) {
    w().EnterPath(kRightPath, "C:\\right");  // the line shows the counts again
    ASSERT_TRUE(Open(name));
    EXPECT_EQ(w().InfoLine(), "Unknown filetype/extension..") << name;
  }
  // No extension and no execute permission: nothing happens and nothing is said.
  ASSERT_TRUE(Open("makefile"));
  EXPECT_EQ(w().InfoLine().rfind("Dirs: ", 0), 0u) << w().InfoLine();
  EXPECT_FALSE(w().TopLevel(kExecuteDialog));

  // A program: the execute dialog, then the program itself in the panel's directory. Without
  // an extension it is named by its full path, so that it is not looked for on PATH.
  for (const auto& [name, field] : {std::pair<std::string, std::string>{"rec.exe", "rec.exe"},
                                    {"tool", "C:\\left\\tool"},
                                    {"c:rec.exe", "./c:rec.exe"},
                                    {"t\\ool", "./t\\ool"}}) {
    ASSERT_TRUE(Open(name));
    auto dialog = w().TopLevel(kExecuteDialog);
    ASSERT_TRUE(dialog) << name;
    EXPECT_EQ(ui().FindDescendant(dialog->hwnd, 401)->text, field);
    ASSERT_TRUE(w().Type("one \"two words\""));
    ASSERT_TRUE(w().Press("Enter"));
    ASSERT_TRUE(WaitForRuns(++runs)) << name;
    EXPECT_EQ(Runs().back().args, (std::vector<std::string>{"one", "two words"}));
    EXPECT_EQ(Runs().back().cwd, w().c + "/left");
  }

  // Command files ask for their arguments: .cmd runs in korvane-cmd, .sh as a program.
  ASSERT_TRUE(Open("run.cmd"));
  ASSERT_TRUE(Answer(kEntryDialog, "ignored"));
  ASSERT_TRUE(WaitForRuns(++runs));
  EXPECT_EQ(Runs().back().args, (std::vector<std::string>{"from-cmd"}));
  // A command file whose name a drive path would read as a drive and a path.
  ASSERT_TRUE(Open("c:\\run.cmd"));
  ASSERT_TRUE(Answer(kEntryDialog, "ignored"));
  ASSERT_TRUE(WaitForRuns(++runs)) << w().InfoLine();
  EXPECT_EQ(Runs().back().args, (std::vector<std::string>{"from-odd-cmd"}));
  ASSERT_TRUE(Open("run.sh"));
  ASSERT_TRUE(Answer(kEntryDialog, "a b"));
  ASSERT_TRUE(WaitForRuns(++runs));
  EXPECT_EQ(Runs().back().args, (std::vector<std::string>{"a b"}));
  // Cancel starts nothing.
  ASSERT_TRUE(Open("run.sh"));
  ASSERT_TRUE(ui().WaitForWindow([](const WindowEntry& e) { return e.id == 600 && e.visible; }));
  ASSERT_TRUE(w().Press("Esc"));
  // A DOS command file needs the emulator, which is not installed.
  ASSERT_TRUE(Open("run.bat"));
  ASSERT_TRUE(Answer(kEntryDialog, ""));
  EXPECT_EQ(Notification(), "Error executing !");
  EXPECT_EQ(Runs().size(), runs) << "nothing else ran";

  // "..weird" is a directory like any other, not the parent.
  ASSERT_TRUE(Open("..weird"));
  EXPECT_EQ(w().Text(kLeftPath), "C:\\left\\..weird");
}

// Ten files of twenty characters packed into a real zip through several command-file lines;
// then names with blanks and ">" and the other hostile names of the platform, each in the
// archive exactly, nothing else run, nothing else made or changed.
TEST_F(LaunchUiTest, ArchiveThroughTheCommandFile) {
  if (!tools_) GTEST_SKIP() << "the archivers are not installed";
  const std::string dir = w().c + "/left/ten/";
  std::set<std::string> names;
  for (int i = 0; i < 10; ++i) {
    names.insert("twenty-char-name-" + std::to_string(100 + i));
    WriteFile(dir + *names.rbegin(), "file " + std::to_string(i));
  }
  ASSERT_TRUE(w().EnterPath(kLeftPath, "C:\\left\\ten"));
  ASSERT_TRUE(w().ClickChild(kAll));
  ASSERT_TRUE(w().ClickChild(kArchive));
  ASSERT_TRUE(Answer(kArchiveDialog, "ten"));  // Enter is the Zip button
  ASSERT_TRUE(ui().WaitUntil([&] { return ClientEnabled(); }, Millis(20000)));
  ASSERT_TRUE(ui().WaitIdle());
  const std::string command = ReadFile(w().c + "/tmp/KXAdd.Cmd");
  EXPECT_GE(std::count(command.begin(), command.end(), '\n'), 1) << command;
  const std::string listing = RunTool({"zipinfo", "-1", w().c + "/right/ten.zip"}, "/");
  std::set<std::string> packed;
  std::stringstream lines(listing);
  for (std::string line; std::getline(lines, line);) packed.insert(line);
  EXPECT_EQ(packed, names);
  EXPECT_GE(w().RowOf(kRightList, "ten.zip"), 0) << "the target panel was read again";

  const std::vector<std::string> hostile = {
      "with blank", ">out",   "a > b", "q\"uote",   "$(touch made)", "`touch made2`", "semi;colon",
      "pi|pe",      "amp&er", "-d",    "tab\there", "new\nline",     "bad\xff.txt",
  };
  const std::string hdir = w().c + "/left/hostile/";
  for (const std::string& name : hostile) WriteFile(hdir + name, "content of " + name);
  ASSERT_TRUE(w().EnterPath(kLeftPath, "C:\\left\\hostile"));
  ASSERT_TRUE(w().ClickChild(kAll));
  const auto disk = Snapshot(w().c);
  ASSERT_TRUE(w().ClickChild(kArchive));
  ASSERT_TRUE(Answer(kArchiveDialog, "hostile"));
  ASSERT_TRUE(ui().WaitUntil([&] { return ClientEnabled(); }, Millis(20000)));
  ASSERT_TRUE(ui().WaitIdle());
  auto after = Snapshot(w().c);
  after.erase(w().c + "/right/hostile.zip");
  after.erase(w().c + "/tmp/KXAdd.Cmd");
  auto expected = disk;
  expected.erase(w().c + "/tmp/KXAdd.Cmd");
  EXPECT_EQ(after, expected) << "only the archive was made";
  // Each name stands in the archive's directory with exactly its bytes (zip takes "./-d" for
  // "-d"), once in its local header and once in the central directory; unzip would clean
  // control characters out of the names it writes, so the archive itself is looked at.
  const std::string archive = ReadFile(w().c + "/right/hostile.zip");
  for (const std::string& name : hostile) {
    size_t count = 0;
    for (size_t at = archive.find(name); at != std::string::npos; at = archive.find(name, at + 1))
      ++count;
    EXPECT_GE(count, 2u) << name;
  }
  int status = -1;
  const std::string members =
      RunTool({"zipinfo", "-1", w().c + "/right/hostile.zip"}, "/", &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(std::count(members.begin(), members.end(), '\n'), std::ptrdiff_t(hostile.size()))
      << members;  // one member a line: the listing shows control characters escaped
}

// Archives of each format the installed archivers read, made here: Arc list shows the
// listing in the viewer, Unarchive unpacks into the target panel's directory, which is read
// again. With two archives selected the progress dialog follows them.
TEST_F(LaunchUiTest, ListAndUnpackEachFormat) {
  if (!tools_) GTEST_SKIP() << "the archivers are not installed";
  const std::string work = w().c + "/left/formats";
  fs::create_directories(work + "/src");
  // Long enough to be compressed: arc stores a small file with another method byte than the
  // one the default Arc ident names (1A 08), and would not be recognised.
  std::string member;
  for (int i = 0; i < 200; ++i) member += "member of the archive, line " + std::to_string(i) + "\n";
  WriteFile(work + "/src/member.txt", member);
  int status = -1;
  RunTool({"zip", "-q", "../made.zip", "member.txt"}, work + "/src", &status);
  ASSERT_EQ(status, 0);
  RunTool({"arj", "a", "../made.arj", "member.txt"}, work + "/src", &status);
  ASSERT_EQ(status, 0);
  RunTool({"arc", "a", "../made.arc", "member.txt"}, work + "/src", &status);
  ASSERT_EQ(status, 0);
  WriteFile(work + "/made.lzh", StoredLha("member.txt", member));
  WriteFile(work + "/made.zoo", StoredZoo("member.txt", member));
  RunTool({"lhasa", "t", "made.lzh"}, work, &status);
  ASSERT_EQ(status, 0) << "the handmade LHA archive is sound";
  ASSERT_TRUE(w().EnterPath(kLeftPath, "C:\\left\\formats"));
  size_t runs = 0;
  for (const char* archive : {"made.zip", "made.arj", "made.arc", "made.lzh", "made.zoo"}) {
    SCOPED_TRACE(archive);
    // The listing reaches the viewer (the recorder) as the list file.
    ASSERT_TRUE(w().ClickChild(kNone));
    Select({archive});
    ASSERT_TRUE(w().ClickChild(kArcList));
    ASSERT_TRUE(WaitForRuns(++runs));
    EXPECT_EQ(Runs().back().args, (std::vector<std::string>{w().c + "/tmp/Korvex.$$$"}));
    EXPECT_NE(ReadFile(w().c + "/tmp/Korvex.$$$").find("member.txt"), std::string::npos)
        << ReadFile(w().c + "/tmp/Korvex.$$$");

    const std::string target = std::string("out-") + (archive + 5);
    fs::create_directories(w().c + "/right/" + target);
    ASSERT_TRUE(w().EnterPath(kRightPath, "C:\\right\\" + target));
    ASSERT_TRUE(w().ClickRow(kLeftList, w().RowOf(kLeftList, archive)));
    ASSERT_TRUE(w().ClickChild(kUnarchive));
    ASSERT_TRUE(ui().WaitUntil([&] { return ClientEnabled(); }, Millis(20000)));
    ASSERT_TRUE(ui().WaitIdle());
    EXPECT_EQ(ReadFile(w().c + "/right/" + target + "/member.txt"), member);
    EXPECT_GE(w().RowOf(kRightList, "member.txt"), 0) << "the target panel was read again";
    EXPECT_FALSE(fs::exists(work + "/member.txt")) << "nothing lands beside the archive";
  }

  // arc stores a one-byte file (method byte 02, not the ident's 08): still an arc archive.
  WriteFile(work + "/src/s.txt", "s");
  RunTool({"arc", "a", "../stored.arc", "s.txt"}, work + "/src", &status);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(ReadFile(work + "/stored.arc").substr(0, 2), std::string("\x1A\x02", 2));
  ASSERT_TRUE(w().ClickChild(kNone));
  Select({"stored.arc"});
  ASSERT_TRUE(w().ClickChild(kArcList));
  ASSERT_TRUE(WaitForRuns(++runs));
  EXPECT_NE(ReadFile(w().c + "/tmp/Korvex.$$$").find("s.txt"), std::string::npos)
      << ReadFile(w().c + "/tmp/Korvex.$$$");

  // Two at once, and a file that is no archive passed over without a word.
  WriteFile(work + "/fake.zip", "no zip");
  fs::create_directories(w().c + "/right/out-two");
  ASSERT_TRUE(w().EnterPath(kRightPath, "C:\\right\\out-two"));
  ASSERT_TRUE(w().ClickChild(kNone));
  Select({"fake.zip", "made.arj", "made.zip"});
  ASSERT_TRUE(w().ClickChild(kUnarchive));
  ASSERT_TRUE(ui().WaitUntil([&] { return ClientEnabled(); }, Millis(20000)));
  ASSERT_TRUE(ui().WaitIdle());
  EXPECT_FALSE(w().TopLevel(kProgressDialog));
  EXPECT_EQ(ReadFile(w().c + "/right/out-two/member.txt"), member);
  EXPECT_TRUE(w().Selected(kLeftList).empty()) << "every entry handled, the fake one too";

  // A target directory removed behind the panel's back: nothing is unpacked at all, rather
  // than beside the archive.
  fs::create_directories(w().c + "/right/out-gone");
  ASSERT_TRUE(w().EnterPath(kRightPath, "C:\\right\\out-gone"));
  fs::remove(w().c + "/right/out-gone");
  Select({"made.zip"});
  const auto before = Snapshot(w().c);
  ASSERT_TRUE(w().ClickChild(kUnarchive));
  ASSERT_TRUE(ui().WaitUntil([&] { return ClientEnabled(); }, Millis(20000)));
  EXPECT_EQ(Snapshot(w().c), before);

  // The background variants: nothing waits, the main window stays enabled, the work is done
  // all the same.
  fs::create_directories(w().c + "/right/out-b");
  ASSERT_TRUE(w().EnterPath(kRightPath, "C:\\right\\out-b"));
  Select({"made.arj"});
  ASSERT_TRUE(w().ClickChild(kUnarchive, "click2"));
  EXPECT_TRUE(ClientEnabled());
  ASSERT_TRUE(ui().WaitUntil([&] { return ReadFile(w().c + "/right/out-b/member.txt") == member; },
                             Millis(20000)));
  Select({"made.zip"});
  ASSERT_TRUE(w().ClickChild(kArchive, "click2"));
  ASSERT_TRUE(Answer(kArchiveDialog, "again"));
  EXPECT_TRUE(ClientEnabled());
  ASSERT_TRUE(
      ui().WaitUntil([&] { return fs::exists(w().c + "/right/out-b/again.zip"); }, Millis(20000)));
  ASSERT_TRUE(ui().WaitUntil(
      [&] {
        return RunTool({"zipinfo", "-1", w().c + "/right/out-b/again.zip"}, "/") == "made.zip\n";
      },
      Millis(20000)));
}

// Rec: %f %F %s %t for one entry; Multi: one run for the whole selection with a parameter for
// each name; NoSel: one run without a selection; InTarget: through the command interpreter in
// the target's directory, which is read again.
TEST_F(LaunchUiTest, UserFunctionsAndTheirFlags) {
  const std::string left = w().c + "/left/uf/";
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) WriteFile(left + name, name);
  fs::create_directories(left + "dir");
  ASSERT_TRUE(w().EnterPath(kLeftPath, "C:\\left\\uf"));
  size_t runs = 0;

  Select({"a.txt"});
  ASSERT_TRUE(w().ClickChild(kRecButton));
  ASSERT_TRUE(WaitForRuns(++runs));
  EXPECT_EQ(Runs().back().args, (std::vector<std::string>{"a.txt", left + "a.txt",
                                                          w().c + "/left/uf", w().c + "/right"}));
  EXPECT_EQ(Runs().back().cwd, w().c + "/left/uf");
  EXPECT_TRUE(w().Selected(kLeftList).empty());

  Select({"a.txt", "b.txt", "dir"});
  ASSERT_TRUE(w().ClickChild(kRecButton, "click2"));
  ASSERT_TRUE(WaitForRuns(++runs));
  EXPECT_EQ(Runs().back().args, (std::vector<std::string>{"dir", "a.txt", "b.txt"}));
  EXPECT_TRUE(w().Selected(kLeftList).empty());

  ASSERT_TRUE(w().ClickChild(kNone));
  ASSERT_TRUE(w().ClickChild(kNoSelButton));
  ASSERT_TRUE(WaitForRuns(++runs));
  EXPECT_TRUE(Runs().back().args.empty()) << "%F of no entry is nothing at all";

  WriteFile(w().c + "/right/later.txt", "made behind the panel's back");
  Select({"c.txt"});
  ASSERT_TRUE(w().ClickChild(kTargetButton));
  ASSERT_TRUE(WaitForRuns(++runs));
  EXPECT_EQ(Runs().back().args, (std::vector<std::string>{"c.txt"}));
  EXPECT_EQ(Runs().back().cwd, w().c + "/right");
  EXPECT_GE(w().RowOf(kRightList, "later.txt"), 0) << "RereadTrgt";
  fs::remove(w().c + "/right/later.txt");

  // Names past 255 characters: the message, no run, the names taken stay deselected.
  std::vector<std::string> longNames;
  for (int i = 0; i < 3; ++i) {
    longNames.push_back(std::string(100, char('k' + i)));
    WriteFile(left + longNames.back(), "x");
  }
  Select(longNames);
  ASSERT_TRUE(w().ClickChild(kRecButton, "click2"));
  EXPECT_EQ(Notification(), "Argument string too long!\nToo many files selected!");
  EXPECT_EQ(Runs().size(), runs);
  EXPECT_EQ(w().Selected(kLeftList).size(), 1u) << "the two names taken are deselected";
}

// %q and %r, each answered and cancelled.
TEST_F(LaunchUiTest, QuestionsOfTheCommandLine) {
  WriteFile(w().c + "/left/q.txt", "q");
  Select({"q.txt"});
  ASSERT_TRUE(w().ClickChild(kAskButton));
  ASSERT_TRUE(Answer(kEntryDialog, "test"));
  ASSERT_TRUE(WaitForRuns(1));
  EXPECT_EQ(Runs().back().args, (std::vector<std::string>{"-r", "test", "q.txt"}));

  Select({"q.txt"});
  ASSERT_TRUE(w().ClickChild(kAskButton));
  ASSERT_TRUE(ui().WaitForWindow([](const WindowEntry& e) { return e.id == 600 && e.visible; }));
  ASSERT_TRUE(w().Press("Esc"));
  EXPECT_EQ(Runs().size(), 1u) << "nothing started after a cancelled question";

  Select({"q.txt"});

  ASSERT_TRUE(w().ClickChild(kAskButton, "click2"));
  auto dialog = ui().WaitForWindow(
      [](const WindowEntry& e) { return e.id == kFileDialog && e.parent == 1 && e.visible; });
  ASSERT_TRUE(dialog) << "the file dialog";
  EXPECT_EQ(dialog->text, "Qustom function - FileReq");
  auto field = ui().FindDescendant(dialog->hwnd, 258);
  ASSERT_TRUE(field);
  ASSERT_TRUE(ui().ClickCentre(*field) && ui().WaitIdle());
  ASSERT_TRUE(w().Press("End"));
  for (size_t i = 0; i < field->text.size(); ++i) ASSERT_TRUE(ui().Key("Backspace"));
  ASSERT_TRUE(w().Type("C:\\left\\q.txt"));
  ASSERT_TRUE(w().Press("Enter"));
  ASSERT_TRUE(WaitForRuns(2));
  EXPECT_EQ(Runs().back().args, (std::vector<std::string>{w().c + "/left/q.txt", "q.txt"}));

  Select({"q.txt"});
  ASSERT_TRUE(w().ClickChild(kAskButton, "click2"));
  ASSERT_TRUE(ui().WaitForWindow(
      [](const WindowEntry& e) { return e.id == kFileDialog && e.parent == 1 && e.visible; }));
  ASSERT_TRUE(w().Press("Esc"));
  EXPECT_EQ(Runs().size(), 2u) << "nothing started after a cancelled question";
}

// A waited program holds the main window until it ends; the progress dialog's Cancel ends a
// wait at once, before the program does.
TEST_F(LaunchUiTest, WaitsEndByTheProgramOrByCancel) {
  WriteFile(w().c + "/left/w.txt", "w");
  WriteFile(Scratch("sleep"), "2");
  Select({"w.txt"});
  ASSERT_TRUE(w().ClickChild(kNoSelButton, "click2"));  // Wait: AlwaysAsync
  EXPECT_FALSE(ClientEnabled()) << "busy while the program runs";
  ASSERT_TRUE(ui().WaitUntil([&] { return ClientEnabled(); }, Millis(20000)));
  EXPECT_EQ(Runs().size(), 1u) << "the wait ended with the program";

  // Arc list of two archives: the progress dialog, and the viewer of the first (the recorder,
  // taking its time) awaited. Rec, started just before without a wait, ends meanwhile: that
  // neither ends the wait nor gives the main window back. Cancel ends the wait before the
  // viewer ends, and the second archive is not listed.
  if (!tools_) GTEST_SKIP() << "the archivers are not installed";
  const std::string dir = w().c + "/left/twozips/";
  WriteFile(dir + "m.txt", "m");
  int status = -1;
  RunTool({"zip", "-q", "one.zip", "m.txt"}, dir, &status);
  ASSERT_EQ(status, 0);
  RunTool({"zip", "-q", "two.zip", "m.txt"}, dir, &status);
  ASSERT_EQ(status, 0);
  fs::remove(dir + "m.txt");
  ASSERT_TRUE(w().EnterPath(kLeftPath, "C:\\left\\twozips"));
  const size_t starts = Starts();
  WriteFile(Scratch("sleep"), "4");
  ASSERT_TRUE(w().ClickRow(kLeftList, w().RowOf(kLeftList, "one.zip")));
  ASSERT_TRUE(w().ClickChild(kRecButton));
  ASSERT_TRUE(ui().WaitUntil([&] { return Starts() == starts + 1; }, Millis(20000)));
  // The viewer takes long enough that a loaded machine cannot end it before Cancel is seen.
  WriteFile(Scratch("sleep"), "10");
  ASSERT_TRUE(w().ClickChild(kAll));
  ASSERT_TRUE(w().ClickChild(kArcList));
  auto progress = w().TopLevel(kProgressDialog);
  ASSERT_TRUE(progress);
  EXPECT_EQ(ui().FindDescendant(progress->hwnd, 101)->text, "Listing archives:");
  // Once the viewer has begun, the worker waits for it: the listing before it has ended.
  ASSERT_TRUE(ui().WaitUntil([&] { return Starts() == starts + 2; }, Millis(20000)));
  EXPECT_FALSE(ClientEnabled()) << "busy while the viewer runs, also after the listing ended";
  ASSERT_EQ(Runs().size(), 1u) << "Rec ended before the viewer began: the test shows nothing";
  ASSERT_TRUE(WaitForRuns(2)) << "Rec's end";
  EXPECT_FALSE(ClientEnabled()) << "the end of Rec gave the main window back";
  EXPECT_TRUE(w().TopLevel(kProgressDialog)) << "the end of Rec ended the wait";
  EXPECT_EQ(Starts(), starts + 2) << "the end of Rec ended the wait";
  // Exit while busy asks first: the question stands in front of the frame, and its No is
  // reached where it is shown.
  ASSERT_TRUE(w().MenuCommand("~Korvane", "E~xit")) << w().error;
  auto question = w().TopLevel(kNotification);
  ASSERT_TRUE(question) << "Korvane is BUSY!";
  auto no = ui().FindDescendant(question->hwnd, 7);  // MBID_NO
  ASSERT_TRUE(no);
  ASSERT_TRUE(ui().ClickCentre(*no) && ui().WaitIdle());
  EXPECT_FALSE(w().TopLevel(kNotification)) << "No was reached";
  ASSERT_TRUE(w().program.Running());
  // A click on the main frame's title bar (the frame stays enabled while busy) does not put
  // the frame above the progress dialog it owns: Cancel is still reached where it is shown.
  auto title = ui().FindDescendant(w().frame.hwnd, 0x8003);  // FID_TITLEBAR
  ASSERT_TRUE(title);
  ASSERT_TRUE(ui().Click(title->hwnd, 20, title->cy / 2) && ui().WaitIdle());
  auto cancel = ui().FindDescendant(progress->hwnd, 2);
  ASSERT_TRUE(cancel);
  ASSERT_TRUE(ui().ClickCentre(*cancel));
  EXPECT_TRUE(ui().WaitUntil([&] { return ClientEnabled() && !w().TopLevel(kProgressDialog); },
                             Millis(5000)))
      << "Cancel ended the wait and closed the progress dialog";
  EXPECT_EQ(Runs().size(), 2u) << "the viewer is still running";
  ASSERT_TRUE(WaitForRuns(3));
  EXPECT_EQ(Starts(), starts + 2) << "no other viewer was started";
  EXPECT_EQ(w().Selected(kLeftList).size(), 1u) << "the second archive was never listed";
  fs::remove(Scratch("sleep"));
}

// The hostile names through the user function's placeholders: each arrives whole and exact,
// nothing else runs, nothing else is made or changed.
TEST_F(LaunchUiTest, HostileNamesThroughThePlaceholders) {
  const std::vector<std::string> hostile = {
      "with blank", ">out",   "q\"uote", "$(touch made)", "`touch made2`", "semi;colon",
      "pi|pe",      "amp&er", "-d",      "tab\there",     "new\nline",     "bad\xff.txt",
  };
  const std::string dir = w().c + "/left/hp/";
  for (const std::string& name : hostile) WriteFile(dir + name, "x");
  ASSERT_TRUE(w().EnterPath(kLeftPath, "C:\\left\\hp"));
  const auto disk = Snapshot(w().c);
  size_t runs = 0;
  // A row shows a tab, a line feed or an invalid byte otherwise than the name holds it, so
  // each name's row is found by the part of the name before such a character.
  auto select = [&](const std::string& name) {
    const std::string prefix = name.substr(0, name.find_first_of("\t\n\xff"));
    ASSERT_TRUE(w().ClickChild(kNone));
    const std::vector<std::string> rows = w().Names(kLeftList);
    for (size_t row = 0; row < rows.size(); ++row)
      if (rows[row].rfind(prefix, 0) == 0) {
        ASSERT_TRUE(w().ClickRow(kLeftList, static_cast<int>(row)));
        return;
      }
    FAIL() << "no row for " << name;
  };
  for (const std::string& name : hostile) {
    SCOPED_TRACE(name);
    select(name);
    ASSERT_TRUE(w().ClickChild(kRecButton));
    ASSERT_TRUE(WaitForRuns(++runs));
    const std::string word = name[0] == '-' ? "./" + name : name;
    EXPECT_EQ(Runs().back().args,
              (std::vector<std::string>{word, dir + name, w().c + "/left/hp", w().c + "/right"}));
  }
  // The same names through the command interpreter (InTarget).
  for (const std::string& name : hostile) {
    SCOPED_TRACE(name);
    select(name);
    ASSERT_TRUE(w().ClickChild(kTargetButton));
    ASSERT_TRUE(WaitForRuns(++runs));
    EXPECT_EQ(Runs().back().args, (std::vector<std::string>{name[0] == '-' ? "./" + name : name}));
  }
  EXPECT_EQ(Runs().size(), runs) << "nothing else ran";
  EXPECT_EQ(Snapshot(w().c), disk) << "nothing was made or changed";
}

}  // namespace
