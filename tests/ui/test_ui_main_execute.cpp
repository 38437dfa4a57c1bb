// ExecuteProgram and the execute dialog, run in process on the headless desktop. The dialog is
// modal on the test's thread; a second thread answers it through the automation requests, as a
// person would with mouse and keys, and the starter is replaced so that what would be started
// can be looked at.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/mainwindow.h"
#include "config/settings.h"
#include "launch/execute.h"
#include "ops/worker.h"
#include "panels/panelmodel.h"
#include "pm/automation.h"
#include "programstate/globals.h"
#include "resources/resources.h"

namespace {

using Json = nlohmann::json;
namespace fs = std::filesystem;

// A scratch drive C: for the whole run; set before the drive table is first used, and
// removed with all it holds when the run ends.
struct ScratchDirectory {
  std::string path;
  ~ScratchDirectory() {
    if (path.rfind("/tmp/korvane-exec-", 0) == 0) {
      std::error_code ignored;
      fs::remove_all(path, ignored);
    }
  }
};
std::string ScratchDrive() {
  static ScratchDirectory scratch;
  static const std::string dir = [] {
    char pattern[] = "/tmp/korvane-exec-XXXXXX";
    if (!::mkdtemp(pattern)) {
      std::perror("mkdtemp");
      std::exit(2);  // never a real directory as the drive
    }
    std::string made = pattern;
    scratch.path = made;
    ::setenv("KORVANE_DRIVES", ("C=" + made).c_str(), 1);
    ::setenv("KORVANE_BACKEND", "headless", 1);
    // Text programs started for real run directly, not in a terminal window.
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    return made;
  }();
  return dir;
}
const std::string kDrive = ScratchDrive();

Json Ask(const std::string& request) {
  Json answer = Json::parse(korvane::pm::AnswerAutomationRequest(request), nullptr, false);
  return answer.is_object() ? answer : Json::object();
}

std::vector<Json> Windows() {
  Json tree = Ask("tree");
  std::vector<Json> out;
  if (tree.contains("windows"))
    for (const Json& w : tree["windows"]) out.push_back(w);
  return out;
}

// The execute dialog and its controls, as the tree shows them.
struct DialogView {
  Json dialog;
  std::vector<Json> controls;
  const Json* Control(unsigned id) const {
    for (const Json& c : controls)
      if (c.value("id", 0u) == id) return &c;
    return nullptr;
  }
  bool Enabled(unsigned id) const { return Control(id) && Control(id)->value("enabled", false); }
  int Checked(unsigned id) const {
    if (!Control(id)) return -1;
    return Ask("items " + std::to_string(Control(id)->value("hwnd", 0u))).value("checked", -1);
  }
  std::string Text(unsigned id) const { return Control(id) ? Control(id)->value("text", "") : ""; }
  bool Focus(unsigned id) const { return Control(id) && Control(id)->value("focus", false); }
};

std::optional<DialogView> FindDialog(
    unsigned id, std::chrono::milliseconds limit = std::chrono::milliseconds(5000)) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    for (const Json& w : Windows()) {
      if (w.value("id", 0u) != id || w.value("parent", 0u) != 1 || !w.value("visible", false))
        continue;
      DialogView view{w, {}};
      for (const Json& c : Windows())
        if (c.value("parent", 0u) == w.value("hwnd", 0u)) view.controls.push_back(c);
      Ask("idle 500");
      return view;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return std::nullopt;
}

// Waits until a visible top-level window whose text is `title` exists; false (and a failure
// of the test) when none appears within the limit.
bool WaitForWindow(const std::string& title,
                   std::chrono::milliseconds limit = std::chrono::milliseconds(5000)) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  do {
    for (const Json& w : Windows())
      if (w.value("parent", 0u) == 1 && w.value("visible", false) && w.value("text", "") == title)
        return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  } while (std::chrono::steady_clock::now() < deadline);
  ADD_FAILURE() << "no window \"" << title << "\" appeared within " << limit.count() << " ms";
  return false;
}

// A click, and unless it ends the dialog, a wait until it has been handled: keys go to the
// window that has the focus when they are injected.
void Click(const Json& w, bool wait = true) {
  Ask("mouse " + std::to_string(w.value("hwnd", 0u)) + " " + std::to_string(w.value("cx", 0) / 2) +
      " " + std::to_string(w.value("cy", 0) / 2) + " click1");
  if (wait) Ask("idle 500");
}

// What the replaced starter was given.
struct StartCall {
  ULONG category = 0, visibility = 0, placement = 0, options = 0;
  HWND behind = NULLHANDLE;
  std::string program, parameters;
};
std::vector<StartCall> starts;
ULONG refuseWith = 0;  // nonzero: the starter refuses with this error

void SetStarterError(ULONG code);

HAPP RecordingStarter(HWND, PPROGDETAILS details, PCSZ parameters, PVOID, ULONG flags) {
  StartCall call;
  call.category = details->progt.progc;
  call.visibility = details->progt.fbVisible;
  call.placement = details->swpInitial.fl;
  call.behind = details->swpInitial.hwndInsertBehind;
  call.options = flags;
  call.program = details->pszExecutable ? details->pszExecutable : "";
  call.parameters = parameters ? parameters : "";
  starts.push_back(call);
  if (refuseWith != 0) {
    // The real starter leaves its reason for WinGetLastError; a refused start of a program that
    // cannot exist does the same with the starter's own code.
    SetStarterError(refuseWith);
    return NULLHANDLE;
  }
  return static_cast<HAPP>(1);
}

std::string lastNotice;
void RecordNotice(HWND, PCSZ text) { lastNotice = text ? text : ""; }

class ExecuteTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    anchor_ = WinInitialize(0);
    queue_ = WinCreateMsgQueue(anchor_, 0);
    RegisterProgramResources();
    ULONG flags = FCF_TITLEBAR | FCF_SIZEBORDER;
    mainFrame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, nullptr, "main", 0, NULLHANDLE,
                                   0, nullptr);
    WinSetWindowPos(mainFrame, HWND_TOP, 100, 80, 640, 480, SWP_MOVE | SWP_SIZE | SWP_SHOW);
    infoLine = WinCreateWindow(HWND_DESKTOP, WC_STATIC, "", 0, 0, 0, 10, 10, NULLHANDLE, HWND_TOP,
                               209, nullptr, nullptr);
    notificationHook = RecordNotice;
    settings.boxes3D = 1;
  }
  static void TearDownTestSuite() {
    notificationHook = nullptr;
    WinDestroyWindow(infoLine);
    WinDestroyWindow(mainFrame);
    WinDestroyMsgQueue(queue_);
    WinTerminate(anchor_);
  }
  void SetUp() override {
    starts.clear();
    refuseWith = 0;
    lastNotice.clear();
    executeStartApp = RecordingStarter;
    WinSetWindowText(infoLine, "");
  }
  void TearDown() override { executeStartApp = WinStartApp; }

  // Runs ExecuteProgram on this thread while `answer` drives the dialog from another. Should
  // the answer leave the dialog open, Esc ends it, so that no case can hang the test.
  void RunWithAnswer(const std::string& path, const std::function<void()>& answer) {
    std::atomic<bool> done{false};
    std::thread driver([&] {
      answer();
      // The answer's last input may still be on its way; give it time before Esc steps in.
      for (int i = 0; i < 100 && !done; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      for (int i = 0; i < 200 && !done; ++i) {
        if (FindDialog(IDD_EXECUTE, std::chrono::milliseconds(10))) Ask("key Esc");
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    });
    ExecuteProgram(path.c_str());
    done = true;
    driver.join();
  }

  static std::string MakeScript(const std::string& name, const std::string& body) {
    const std::string path = kDrive + "/" + name;
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    ::chmod(path.c_str(), 0755);
    return path;
  }

  static HAB anchor_;
  static HMQ queue_;
};
HAB ExecuteTest::anchor_ = NULLHANDLE;
HMQ ExecuteTest::queue_ = NULLHANDLE;

}  // namespace

namespace korvane::pm::core {
void SetError(ULONG code);
}
namespace {
void SetStarterError(ULONG code) { korvane::pm::core::SetError(code); }
}  // namespace

// The preselection for every kind of program the type query can answer.
TEST(ExecutePreselection, FollowsTheProgramKind) {
  struct Case {
    ULONG appType;
    SHORT mode;
  } cases[] = {
      {0x0000, 2},  // not said: a text window
      {0x0001, 1},  // full screen
      {0x0002, 2},  // window compatible
      {0x0003, 3},  // graphical
      {0x4003, 3},  // 32-bit graphical
      {0x4002, 2},  // 32-bit text
      {0x1002, 2},  // a command file that runs in a window
      {0x0020, 7},  // DOS
      {0x0220, 7},  // Windows under DOS
      {0x1020, 7},  // a DOS batch file
  };
  for (const Case& c : cases)
    EXPECT_EQ(ExecutePreselection(c.appType), c.mode) << std::hex << c.appType;
}

TEST(ExecuteCategory, FromTheSessionButton) {
  struct Case {
    SHORT mode;
    ULONG category;
  } cases[] = {{0, PROG_PM},
               {404, PROG_FULLSCREEN},
               {405, PROG_WINDOWABLEVIO},
               {406, PROG_VDM},
               {407, PROG_WINDOWEDVDM}};
  for (const Case& c : cases) EXPECT_EQ(ExecuteCategory(c.mode), c.category) << c.mode;
}

// "To front" brings the program up active and in front; without it the program still starts
// visible, only behind the file manager and not activated. Never invisible.
TEST(ExecuteDetails, ToFrontDecidesActivationNotVisibility) {
  CHAR empty[1] = "";
  PROGDETAILS front, behind;
  FillExecuteDetails(front, 405, 1, empty);
  FillExecuteDetails(behind, 405, 0, empty);
  EXPECT_EQ(front.Length, sizeof(PROGDETAILS));
  EXPECT_EQ(front.progt.fbVisible, static_cast<ULONG>(SHE_PROTECTED));
  EXPECT_EQ(behind.progt.fbVisible, static_cast<ULONG>(SHE_PROTECTED));
  EXPECT_EQ(front.progt.fbVisible & SHE_INVISIBLE, 0u);
  EXPECT_EQ(behind.progt.fbVisible & SHE_INVISIBLE, 0u);
  EXPECT_EQ(front.swpInitial.fl, static_cast<ULONG>(SWP_SIZE | SWP_ACTIVATE));
  EXPECT_EQ(behind.swpInitial.fl & SWP_ACTIVATE, 0u);
  EXPECT_EQ(front.swpInitial.x, 10);
  EXPECT_EQ(front.swpInitial.y, 10);
  EXPECT_EQ(front.swpInitial.hwndInsertBehind, HWND_TOP);
  EXPECT_EQ(front.pszExecutable, dialogText);
  EXPECT_STREQ(front.pszTitle, "");
  EXPECT_STREQ(front.pszStartupDir, "");
  EXPECT_EQ(front.pszParameters, nullptr);
}

TEST(ExecuteErrorText, KnownCodesAndOthers) {
  EXPECT_STREQ(ExecuteErrorText(0x1208),
               "An application parameter value is invalid for its converted PM type. ");
  EXPECT_STREQ(ExecuteErrorText(0x1530),
               "Attempted to start an application whose type is not recognized by OS/2.");
  EXPECT_STREQ(ExecuteErrorText(0x1206),
               "The window specified with a Window List function is not a valid frame window.");
  EXPECT_STREQ(ExecuteErrorText(0x1532),
               "The application started a new session in the background.");
  EXPECT_STREQ(ExecuteErrorText(0x1200), "A DOS call returned an error.");
  EXPECT_EQ(ExecuteErrorText(2), nullptr);
}

// What the open dialog shows, read while it is open.
struct Shown {
  bool found = false;
  int checked[6] = {};  // 404 to 409
  bool enabled[6] = {};
  std::string file;
  bool argsFocus = false;
  int dialogX = 0, dialogY = 0, dialogCx = 0, dialogCy = 0;
};

Shown Look() {
  Shown shown;
  std::optional<DialogView> view = FindDialog(IDD_EXECUTE);
  if (!view) return shown;
  shown.found = true;
  for (int i = 0; i < 6; ++i) {
    shown.checked[i] = view->Checked(404 + i);
    shown.enabled[i] = view->Enabled(404 + i);
  }
  shown.file = view->Text(IDC_EXEC_FILE);
  shown.argsFocus = view->Focus(IDC_EXEC_ARGS);
  shown.dialogX = view->dialog.value("x", 0);
  shown.dialogY = view->dialog.value("y", 0);
  shown.dialogCx = view->dialog.value("cx", 0);
  shown.dialogCy = view->dialog.value("cy", 0);
  return shown;
}

void ClickControl(unsigned id, bool wait = true) {
  if (std::optional<DialogView> view = FindDialog(IDD_EXECUTE))
    if (const Json* control = view->Control(id)) Click(*control, wait);
}

// The session buttons the dialog offers for each preselection; "To front" always starts
// checked, "Child Application" not; the program shows in File and Args has the focus.
TEST_F(ExecuteTest, SessionButtonsFollowThePreselection) {
  struct Case {
    SHORT mode;
    int checked[4];  // 404 to 407
    bool enabled[4];
  } cases[] = {
      {3, {0, 0, 0, 0}, {false, false, false, false}},
      {7, {0, 0, 0, 1}, {false, false, true, true}},
      {2, {0, 1, 0, 0}, {true, true, false, false}},
      {1, {1, 0, 0, 0}, {true, false, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("preselection " + std::to_string(c.mode));
    std::snprintf(dialogText, sizeof dialogText, "C:\\tool.exe");
    dialogMode = c.mode;
    Shown shown;
    std::thread driver([&] {
      shown = Look();
      Ask("key Esc");
    });
    const ULONG result =
        WinDlgBox(HWND_DESKTOP, mainFrame, ExecuteDialogProc, NULLHANDLE, IDD_EXECUTE, nullptr);
    driver.join();
    ASSERT_TRUE(shown.found);
    EXPECT_EQ(result, 1u) << "Esc is Cancel";
    EXPECT_STREQ(dialogText, "") << "Cancel empties the program";
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(shown.checked[i], c.checked[i]) << "button " << 404 + i;
      EXPECT_EQ(shown.enabled[i], c.enabled[i]) << "button " << 404 + i;
    }
    EXPECT_EQ(shown.checked[4], 0) << "Child Application";
    EXPECT_EQ(shown.checked[5], 1) << "To front";
    EXPECT_EQ(shown.file, "C:\\tool.exe");
    EXPECT_TRUE(shown.argsFocus);
    // Centred over the main frame (100, 80, 640 x 480).
    EXPECT_EQ(shown.dialogX, 100 + (640 - shown.dialogCx) / 2);
    EXPECT_EQ(shown.dialogY, 80 + (480 - shown.dialogCy) / 2);
  }
}

TEST_F(ExecuteTest, AProgramThatIsNoneGetsNoDialog) {
  for (const std::string& path :
       {std::string("C:\\missing.exe"), std::string("C:\\"), std::string("")}) {
    SCOPED_TRACE(path);
    WinSetWindowText(infoLine, "");
    std::atomic<bool> dialogSeen{false};
    RunWithAnswer(path, [&] {
      dialogSeen = FindDialog(IDD_EXECUTE, std::chrono::milliseconds(300)).has_value();
    });
    EXPECT_FALSE(dialogSeen);
    EXPECT_TRUE(starts.empty());
    CHAR text[100] = "";
    WinQueryWindowText(infoLine, sizeof text, text);
    EXPECT_STREQ(text, "Unknown/unimplemented application type!");
  }
}

// Execute hands over the File field, the typed arguments, the checked session button and the
// two options; each run reads the options afresh.
TEST_F(ExecuteTest, ExecuteStartsWhatTheDialogSays) {
  MakeScript("tool.exe", "exit 0");
  MakeScript("other.exe", "exit 0");
  Shown shown;
  RunWithAnswer("C:\\tool.exe", [&] {
    shown = Look();
    Ask("text one \"two three\"");
    Ask("key Enter");  // the default button is Execute
  });
  ASSERT_TRUE(shown.found);
  EXPECT_EQ(shown.checked[1], 1) << "a script runs in a text window";
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].program, "C:\\tool.exe");
  EXPECT_EQ(starts[0].parameters, "one \"two three\"");
  EXPECT_EQ(starts[0].category, static_cast<ULONG>(PROG_WINDOWABLEVIO));
  EXPECT_EQ(starts[0].visibility, static_cast<ULONG>(SHE_PROTECTED));
  EXPECT_EQ(starts[0].placement, static_cast<ULONG>(SWP_SIZE | SWP_ACTIVATE));
  EXPECT_EQ(starts[0].options, 0u);

  // To front off, Child Application on, the other session button and an edited File field.
  RunWithAnswer("C:\\tool.exe", [&] {
    Look();
    ClickControl(IDC_EXEC_TOFRONT);
    ClickControl(IDC_EXEC_CHILD);
    ClickControl(IDC_EXEC_OS2FULL);
    if (std::optional<DialogView> view = FindDialog(IDD_EXECUTE)) {
      Click(*view->Control(IDC_EXEC_FILE));
      Ask("key End");
      for (int i = 0; i < 8; ++i) Ask("key Backspace");  // "tool.exe"
      Ask("text other.exe");
      Click(*view->Control(IDC_EXEC_OK), false);
    }
  });
  ASSERT_EQ(starts.size(), 2u);
  EXPECT_EQ(starts[1].program, "C:\\other.exe");
  EXPECT_EQ(starts[1].parameters, "");
  EXPECT_EQ(starts[1].category, static_cast<ULONG>(PROG_FULLSCREEN));
  EXPECT_EQ(starts[1].visibility, static_cast<ULONG>(SHE_PROTECTED))
      << "started visible, only behind";
  EXPECT_EQ(starts[1].placement & SWP_ACTIVATE, 0u);
  EXPECT_EQ(starts[1].options, static_cast<ULONG>(SAF_STARTCHILDAPP));

  // The next run starts with To front checked again and the child option cleared.
  RunWithAnswer("C:\\tool.exe", [&] {
    shown = Look();
    Ask("key Enter");
  });
  ASSERT_EQ(starts.size(), 3u);
  EXPECT_EQ(shown.checked[5], 1);
  EXPECT_EQ(starts[2].placement, static_cast<ULONG>(SWP_SIZE | SWP_ACTIVATE));
  EXPECT_EQ(starts[2].options, 0u);
}

TEST_F(ExecuteTest, CancelStartsNothing) {
  MakeScript("tool.exe", "exit 0");
  RunWithAnswer("C:\\tool.exe", [&] {
    Look();
    Ask("text ignored");
    ClickControl(IDC_EXEC_CANCEL, false);
  });
  EXPECT_TRUE(starts.empty());
  EXPECT_STREQ(dialogText, "");
}

// A DOS program comes preselected for a DOS window; a graphical choice (no button) is PM.
TEST_F(ExecuteTest, DosProgramIsPreselectedForADosWindow) {
  const std::string path = kDrive + "/game.com";
  std::ofstream(path) << "MZ" << std::string(62, '\0');
  ::chmod(path.c_str(), 0755);
  Shown shown;
  RunWithAnswer("C:\\game.com", [&] {
    shown = Look();
    ClickControl(IDC_EXEC_DOSFULL);
    ClickControl(IDC_EXEC_OK, false);
  });
  ASSERT_TRUE(shown.found);
  EXPECT_EQ(shown.checked[3], 1);
  EXPECT_FALSE(shown.enabled[0]);
  EXPECT_FALSE(shown.enabled[1]);
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].category, static_cast<ULONG>(PROG_VDM));
}

TEST_F(ExecuteTest, ARefusedStartIsReported) {
  MakeScript("tool.exe", "exit 0");
  struct Case {
    ULONG code;
    std::string text;
  } cases[] = {
      {0x1530, "Attempted to start an application whose type is not recognized by OS/2."},
      {0x1200, "A DOS call returned an error."},
      {2, "Error executing C:\\tool.exe!"},
  };
  for (const Case& c : cases) {
    refuseWith = c.code;
    lastNotice.clear();
    RunWithAnswer("C:\\tool.exe", [&] {
      Look();
      Ask("key Enter");
    });
    EXPECT_EQ(lastNotice, c.text) << c.code;
  }
}

// Browse appends the chosen file's full path to Args directly, with no blank between.
TEST_F(ExecuteTest, BrowseAppendsTheChosenPath) {
  MakeScript("tool.exe", "exit 0");
  std::ofstream(kDrive + "/data.txt") << "x";
  RunWithAnswer("C:\\tool.exe", [&] {
    Look();
    Ask("text -f ");
    ClickControl(IDC_EXEC_BROWSE);
    // The file dialog has the focus in its file name field, its text selected.
    if (!WaitForWindow("Select argument file..")) return;
    Ask("idle 2000");
    Ask("text C:\\data.txt");
    Ask("key Enter");
    Ask("idle 2000");
    ClickControl(IDC_EXEC_OK, false);
  });
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].parameters.substr(0, 3), "-f ");
  EXPECT_NE(starts[0].parameters.find("data.txt"), std::string::npos) << starts[0].parameters;

  // A path that would not fit behind the arguments is refused; they stay as they were.
  const std::string longArguments(250, 'a');
  RunWithAnswer("C:\\tool.exe", [&] {
    Look();
    Ask("text " + longArguments);
    ClickControl(IDC_EXEC_BROWSE);
    if (!WaitForWindow("Select argument file..")) return;
    Ask("idle 2000");
    Ask("text C:\\data.txt");
    Ask("key Enter");
    Ask("idle 2000");
    ClickControl(IDC_EXEC_OK, false);
  });
  ASSERT_EQ(starts.size(), 2u);
  EXPECT_EQ(starts[1].parameters, longArguments);
}

// With the real starter: the program runs with the arguments as its own words.
TEST_F(ExecuteTest, TheProgramRunsWithItsArguments) {
  executeStartApp = WinStartApp;
  const std::string out = kDrive + "/ran.txt";
  MakeScript("write.exe", "for a in \"$@\"; do echo \"[$a]\"; done > '" + out + "'");
  RunWithAnswer("C:\\write.exe", [&] {
    Look();
    Ask("text one \"two three\"");
    Ask("key Enter");
  });
  EXPECT_EQ(lastNotice, "");
  std::string text;
  for (int i = 0; i < 250 && text.find("three]") == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::ifstream in(out);
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  EXPECT_EQ(text, "[one]\n[two three]\n");
}

// In both layouts every control of the dialog lies inside it, below its title bar, and no two
// controls overlap. With KORVANE_SCREENSHOT_DIR set the dialog is also photographed.
TEST_F(ExecuteTest, ControlsFitInBothLayouts) {
  for (bool large : {false, true}) {
    SCOPED_TRACE(large ? "large layout" : "normal layout");
    korvane::pm::SetLargeDialogUnits(large);
    largeLayout = large ? 1 : 0;
    std::snprintf(dialogText, sizeof dialogText, "C:\\tool.exe");
    dialogMode = 2;
    std::optional<DialogView> view;
    std::thread driver([&] {
      view = FindDialog(IDD_EXECUTE);
      const char* dir = std::getenv("KORVANE_SCREENSHOT_DIR");
      if (view && dir && *dir)
        Ask(std::string("screenshot ") + dir + "/korvane-execute-" + (large ? "large" : "normal") +
            ".png " + std::to_string(view->dialog.value("hwnd", 0u)));
      Ask("key Esc");
    });
    WinDlgBox(HWND_DESKTOP, mainFrame, ExecuteDialogProc, NULLHANDLE, IDD_EXECUTE, nullptr);
    driver.join();
    ASSERT_TRUE(view.has_value());
    const int cx = view->dialog.value("cx", 0), cy = view->dialog.value("cy", 0);
    const int titleBar = large ? 23 : 19;
    std::vector<const Json*> controls;
    for (const Json& c : view->controls)
      if (c.value("id", 0u) < 0x8000) controls.push_back(&c);  // not the frame's own parts
    ASSERT_GE(controls.size(), 13u);
    for (const Json* c : controls) {
      const int x = c->value("x", 0), y = c->value("y", 0), w = c->value("cx", 0),
                h = c->value("cy", 0);
      EXPECT_GE(x, 2) << c->dump();
      EXPECT_GE(y, 2) << c->dump();
      EXPECT_LE(x + w, cx - 2) << c->dump();
      EXPECT_LE(y + h, cy - titleBar) << c->dump();
    }
    for (size_t i = 0; i < controls.size(); ++i)
      for (size_t j = i + 1; j < controls.size(); ++j) {
        const Json& a = *controls[i];
        const Json& b = *controls[j];
        const bool apart = a.value("x", 0) + a.value("cx", 0) <= b.value("x", 0) ||
                           b.value("x", 0) + b.value("cx", 0) <= a.value("x", 0) ||
                           a.value("y", 0) + a.value("cy", 0) <= b.value("y", 0) ||
                           b.value("y", 0) + b.value("cy", 0) <= a.value("y", 0);
        EXPECT_TRUE(apart) << a.value("id", 0u) << " overlaps " << b.value("id", 0u);
      }
  }
  korvane::pm::SetLargeDialogUnits(false);
  largeLayout = 0;
}
