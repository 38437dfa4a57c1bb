// The automation channel end to end: the probe program (automation_probe.cpp) is started with
// the headless backend and driven only through its socket, as the program's UI tests will be.
#include <gtest/gtest.h>
#include <fstream>
#include <set>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "pm/gfx/gfx.h"
#include "pm/pmdef.h"
#include "tests/ui/automation_client.h"
#include "tests/ui/xvfb.h"

namespace korvane::pm {
namespace {

using uitest::Json;
using uitest::Millis;
using uitest::WindowEntry;

// Drives a freshly started probe process through its socket. GoogleTest builds a new fixture for
// each test, so the probe's event history starts empty and a test may compare the whole of it. The
// four window entries are snapshots taken in SetUp: handles and geometry are used from them, but
// anything that changes later, such as a window's text, has to be fetched again.
class AutomationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    uitest::LaunchOptions options;
    options.program = KORVANE_PROBE;
    ASSERT_TRUE(program_.Start(options)) << program_.LastError();
    // The probe opens the channel after creating its windows. Waiting for idle here lets start-up
    // messages drain before the tree is copied.
    ASSERT_TRUE(ui().WaitIdle()) << ui().LastError();
    std::vector<WindowEntry> tree = ui().Tree();
    for (const WindowEntry& w : tree) {
      // The standard controls share the tree with the probe's own windows, so the class is checked
      // before the id.
      if (w.className != "KvProbe") continue;
      if (w.id == 1) top_ = w;
      if (w.id == 2) child_ = w;
      if (w.id == 3) disabled_ = w;
      if (w.id == 5) worker_ = w;
    }
    // An entry that the loop never filled shows up here as handle 0. A fatal failure in SetUp
    // keeps the test body from running with such a handle.
    ASSERT_NE(top_.hwnd, 0u);
    ASSERT_NE(child_.hwnd, 0u);
    ASSERT_NE(disabled_.hwnd, 0u);
    ASSERT_NE(worker_.hwnd, 0u);
  }

  uitest::AutomationClient& ui() { return program_.Client(); }

  // Returns everything the window has recorded since the probe started, oldest first. Asking for
  // the items does not clear the list. An answer without "events" gives an empty list.
  std::vector<std::string> Events(uint32_t hwnd) {
    std::vector<std::string> list;
    Json items = ui().Items(hwnd);
    if (items.contains("events"))
      for (const Json& e : items["events"]) list.push_back(e.get<std::string>());
    return list;
  }
  // Sends a request, waits for the program to settle, answers the window's events since then.
  std::vector<std::string> After(const std::string& request, uint32_t hwnd) {
    // The probe only appends to a window's list, so its length before the request marks where the
    // new events begin.
    size_t before = Events(hwnd).size();
    Json answer = ui().Request(request);
    // EXPECT rather than ASSERT, because the fatal macros need a function that returns void.
    EXPECT_TRUE(answer.value("ok", false)) << request << " -> " << answer.dump();
    // The answer to a request does not show that the window has handled the input yet, so the
    // second reading has to wait for idle.
    EXPECT_TRUE(ui().WaitIdle()) << ui().LastError();
    std::vector<std::string> all = Events(hwnd);
    // The min keeps the start iterator inside the list. If three events were known before and the
    // second reading came back empty, min(3, 0) gives 0 and the result is empty instead of an
    // iterator past the end.
    return std::vector<std::string>(all.begin() + (long)std::min(before, all.size()), all.end());
  }

  uitest::ProgramUnderTest program_;
  WindowEntry top_, child_, disabled_, worker_;
};

using Strings = std::vector<std::string>;

TEST_F(AutomationTest, TreeReportsEveryWindowParentsFirst) {
  Json answer = ui().Request("tree");
  ASSERT_TRUE(answer.contains("windows")) << answer.dump();
  const Json& windows = answer["windows"];
  std::vector<uint32_t> seen;
  for (const Json& w : windows) {
    for (const char* field : {"hwnd", "parent", "owner", "class", "id", "text", "x", "y", "cx",
                              "cy", "dx", "dy", "visible", "enabled", "focus", "active"})
      ASSERT_TRUE(w.contains(field)) << field << " missing in " << w.dump();
    // The desktop and object handles are the roots and need no earlier entry. Any other parent
    // must already be in seen, which lets a client build the tree in one pass.
    uint32_t parent = w["parent"];
    if (parent != HWND_DESKTOP && parent != HWND_OBJECT) {
      EXPECT_NE(std::find(seen.begin(), seen.end(), parent), seen.end())
          << "parent after child: " << w.dump();
    }
    // Added after the parent check, so a window that named itself as its parent would fail.
    seen.push_back(w["hwnd"]);
  }
  EXPECT_EQ(top_.parent, (uint32_t)HWND_DESKTOP);
  EXPECT_EQ(top_.text, "KvProbe");
  EXPECT_EQ(top_.x, 100);
  EXPECT_EQ(top_.y, 200);
  EXPECT_EQ(top_.cx, 300);
  EXPECT_EQ(top_.cy, 150);
  EXPECT_EQ(child_.parent, top_.hwnd);
  EXPECT_EQ(child_.x, 20);
  EXPECT_EQ(child_.y, 20);
  // x and y are relative to the parent, dx and dy to the desktop: 100 + 20 = 120 across and 200 +
  // 20 = 220 up.
  EXPECT_EQ(child_.dx, 120) << "desktop position of a child";
  EXPECT_EQ(child_.dy, 220);
  EXPECT_TRUE(child_.visible);
  EXPECT_TRUE(child_.enabled);
  EXPECT_TRUE(child_.focus);
  EXPECT_FALSE(top_.focus);
  EXPECT_FALSE(disabled_.enabled);
  EXPECT_EQ(worker_.parent, (uint32_t)HWND_DESKTOP);
  // The parent is the desktop, so the desktop position equals the position the worker thread
  // created it with.
  EXPECT_EQ(worker_.dx, 500);
}

TEST_F(AutomationTest, DesktopIsTheHeadlessScreen) {
  // The fallback values in the checks below differ from the expected ones, so a missing field
  // fails like a wrong one.
  Json desktop = ui().Desktop();
  EXPECT_EQ(desktop.value("backend", ""), "headless");
  EXPECT_EQ(desktop.value("width", 0), 1024);
  EXPECT_EQ(desktop.value("height", 0), 768);
}

// The second click names the top-level window at (60, 30). The child's origin is (20, 20) within
// it, so the child records (40, 10). The extra 0 after down2 is the modifier word, which the probe
// writes for that message but not for up2.
TEST_F(AutomationTest, ClicksArriveInWindowCoordinates) {
  EXPECT_EQ(After("mouse " + std::to_string(child_.hwnd) + " 10 20 click1", child_.hwnd),
            (Strings{"down1 10 20", "up1 10 20"}));
  // Coordinates of another window that lie over the child reach the child, in its own terms:
  // the input is hit-tested from the desktop point.
  EXPECT_EQ(After("mouse " + std::to_string(top_.hwnd) + " 60 30 click2", child_.hwnd),
            (Strings{"down2 40 10 0", "up2 40 10"}));
  ASSERT_TRUE(ui().WaitIdle());
  // Looked up again because child_ still holds the text from SetUp. The probe sets its window text
  // to the latest event it recorded.
  std::optional<WindowEntry> child = ui().FindById(2, top_.hwnd);
  ASSERT_TRUE(child);
  EXPECT_EQ(child->text, "up2 40 10") << "the tree shows the text the window set";
}

TEST_F(AutomationTest, ModifiersTravelWithTheMouse) {
  // Button 2 is used because its press is the mouse message for which the probe records modifiers.
  // The action is a press without a release, hence a single event.
  Strings got = After("mouse " + std::to_string(child_.hwnd) + " 5 5 Ctrl+down2", child_.hwnd);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], "down2 5 5 " + std::to_string(KC_CTRL));
}

TEST_F(AutomationTest, DoubleClickIsADoubleClick) {
  // The second press arrives as a double-click message in place of a second down, and each press
  // still has its own up. For button 2 the modifier number follows down2 but not dbl2, since the
  // probe does not record it there.
  EXPECT_EQ(After("mouse " + std::to_string(child_.hwnd) + " 30 30 dbl1", child_.hwnd),
            (Strings{"down1 30 30", "up1 30 30", "dbl1 30 30", "up1 30 30"}));
  EXPECT_EQ(After("mouse " + std::to_string(child_.hwnd) + " 30 30 dbl2", child_.hwnd),
            (Strings{"down2 30 30 0", "up2 30 30", "dbl2 30 30", "up2 30 30"}));
}

TEST_F(AutomationTest, DisabledWindowsGetNoInput) {
  EXPECT_EQ(After("mouse " + std::to_string(disabled_.hwnd) + " 10 10 click1", disabled_.hwnd),
            Strings{});
  // Reads the parent's whole history, not just what followed the click, so the parent must have
  // had no recorded input since the start.
  EXPECT_EQ(Events(top_.hwnd), Strings{}) << "nor does the window under it";
}

TEST_F(AutomationTest, CaptureKeepsTheMouseWhereItWentDown) {
  std::string child = std::to_string(child_.hwnd), disabled = std::to_string(disabled_.hwnd);
  // The probe takes the capture on button 1 down and gives it back on button 1 up. It records
  // moves only while it holds the capture, so the next step also shows that the capture is in
  // force. In that step x is 150 + 0 - 20 = 130 and y is 20 + 5 - 20 = 5.
  EXPECT_EQ(After("mouse " + child + " 50 25 down1", child_.hwnd), (Strings{"down1 50 25"}));
  // Over the disabled window, 130 pixels to the right of the child's origin: still the child's.
  EXPECT_EQ(After("mouse " + disabled + " 0 5 move", child_.hwnd), (Strings{"move 130 5"}));
  EXPECT_EQ(After("mouse " + disabled + " 0 5 up1", child_.hwnd), (Strings{"up1 130 5"}));
  EXPECT_EQ(Events(disabled_.hwnd), Strings{});
}

TEST_F(AutomationTest, KeysGoToTheFocusWindow) {
  // The probe writes a key as flags, scan code, character and virtual key, in that order. Enter
  // has both a character (13) and a virtual key, so both flags are set.
  const std::string keyDown = std::to_string(KC_VIRTUALKEY | KC_SCANCODE | KC_CHAR);
  const std::string keyUp = std::to_string(KC_VIRTUALKEY | KC_SCANCODE | KC_CHAR | KC_KEYUP);
  EXPECT_EQ(After("key Enter", child_.hwnd),
            (Strings{"char " + keyDown + " 28 13 " + std::to_string(VK_NEWLINE),
                     "char " + keyUp + " 28 13 " + std::to_string(VK_NEWLINE)}));
  const std::string ctrlA = std::to_string(KC_SCANCODE | KC_CHAR | KC_CTRL);
  // The letter matters: the probe acts on b, c and d (it sleeps, sets the clipboard or destroys
  // the label), while a is merely recorded.
  Strings got = After("key Ctrl+a", child_.hwnd);
  // One press and one release: the modifier shows up in the flags and gives no event of its own.
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], "char " + ctrlA + " 30 97 0");
  // Shift+Tab carries no character, so KC_CHAR is absent and the character field is 0. The virtual
  // key is VK_BACKTAB, not the plain tab.
  const std::string shiftTab = std::to_string(KC_VIRTUALKEY | KC_SCANCODE | KC_SHIFT);
  got = After("key Shift+Tab", child_.hwnd);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], "char " + shiftTab + " 15 0 " + std::to_string(VK_BACKTAB));
  EXPECT_EQ(Events(top_.hwnd), Strings{});
}

TEST_F(AutomationTest, TextIsTypedAsCharacters) {
  const std::string flags = std::to_string(KC_CHAR);
  // The two bytes C3 A9 are the UTF-8 form of one character, U+00E9, and so give one event with
  // 233. Typed text has no scan code, no virtual key and no release event.
  EXPECT_EQ(After("text a \xC3\xA9", child_.hwnd),
            (Strings{"char " + flags + " 0 97 0", "char " + flags + " 0 32 0",
                     "char " + flags + " 0 233 0"}));
  // A bare "text" is a valid request that types nothing; After also checks that it is answered
  // with ok.
  EXPECT_EQ(After("text", child_.hwnd), Strings{});
}

// Clicks and keys sent one after another without waiting are handled in that order: every key
// reaches the entry field clicked just before it, never the one that had the focus before the
// click was handled.
TEST_F(AutomationTest, KeysRightAfterAClickGoToTheClickedField) {
  std::optional<WindowEntry> left = ui().FindById(9, top_.hwnd);
  std::optional<WindowEntry> right = ui().FindById(10, top_.hwnd);
  ASSERT_TRUE(left && right);
  std::string expectLeft, expectRight;
  // The rounds alternate, so each field is clicked 50 times and gets two characters each time.
  // That makes 100 characters, well below the limit of 1000 the probe sets.
  for (int round = 0; round < 100; ++round) {
    bool toLeft = round % 2 == 0;
    const WindowEntry& field = toLeft ? *left : *right;
    // There must be no wait for idle inside the loop. With one, each click would be finished
    // before its keys were sent, and the order under load would go untested.
    ASSERT_TRUE(
        ui().Request("mouse " + std::to_string(field.hwnd) + " 5 5 click1").value("ok", false));
    // One key by name, one character by text, in the same burst.
    ASSERT_TRUE(ui().Request(toLeft ? "key l" : "key r").value("ok", false));
    ASSERT_TRUE(ui().Request(toLeft ? "text L" : "text R").value("ok", false));
    (toLeft ? expectLeft : expectRight) += toLeft ? "lL" : "rR";
  }
  ASSERT_TRUE(ui().WaitIdle()) << ui().LastError();
  // Each click puts the cursor where it points, so the characters are compared as a set.
  auto sorted = [](std::string text) {
    std::sort(text.begin(), text.end());
    return text;
  };
  // The letters differ by field, l and L on the left, r and R on the right, so a lost key or one
  // sent to the wrong field changes the sorted text. The "?" makes a missing text field fail.
  EXPECT_EQ(sorted(ui().Items(left->hwnd).value("text", "?")), sorted(expectLeft));
  EXPECT_EQ(sorted(ui().Items(right->hwnd).value("text", "?")), sorted(expectRight));
  EXPECT_EQ(Events(child_.hwnd), Strings{}) << "the window that had the focus got no key";
}

TEST_F(AutomationTest, ItemsRunOnTheWindowsOwnThread) {
  Json main = ui().Items(child_.hwnd);
  EXPECT_EQ(main.value("onOwnThread", false), true) << main.dump();
  // The probe compares the thread that runs its items function with the one that created the
  // window. This window belongs to the second thread, so an answer produced on the main thread
  // would say false.
  Json worker = ui().Items(worker_.hwnd);
  EXPECT_EQ(worker.value("onOwnThread", false), true) << worker.dump();
  EXPECT_TRUE(worker["events"].empty());
}

TEST_F(AutomationTest, StandardControlsAnswerWithTheirOwnForm) {
  std::optional<WindowEntry> list = ui().FindById(6, top_.hwnd);
  std::optional<WindowEntry> check = ui().FindById(7, top_.hwnd);
  ASSERT_TRUE(list && check) << ui().LastError();
  EXPECT_EQ(list->className, "WC_LISTBOX");
  EXPECT_EQ(check->className, "WC_BUTTON");
  EXPECT_EQ(check->text, "Check");
  Json rows = ui().Items(list->hwnd);
  ASSERT_TRUE(rows.contains("items")) << rows.dump();
  ASSERT_EQ(rows["items"].size(), 2u) << rows.dump();
  EXPECT_EQ(rows["items"][0].value("text", ""), "alpha");
  // Each fallback is the opposite of what is expected, here true for a row that must not be
  // selected, so a row without the field cannot pass.
  EXPECT_EQ(rows["items"][0].value("selected", true), false);
  EXPECT_EQ(rows["items"][1].value("text", ""), "beta");
  EXPECT_EQ(rows["items"][1].value("selected", false), true);
  Json button = ui().Items(check->hwnd);
  EXPECT_EQ(button.value("checked", -1), 1) << button.dump();
  EXPECT_EQ(ui().Items(top_.hwnd).contains("events"), true)
      << "a class of the program answers its own form";
  std::optional<WindowEntry> label = ui().FindById(8, top_.hwnd);
  ASSERT_TRUE(label);
  Json text = ui().Items(label->hwnd);
  // The whole object is compared, so an additional field would fail as well as a wrong text.
  EXPECT_EQ(text, Json({{"text", "Label"}})) << "a class without its own form answers its text";
}

TEST_F(AutomationTest, ScreenshotsOfTheDesktopAndOfAWindow) {
  // The space in the name checks that a path containing one reaches the program whole, although a
  // window handle may follow the path in a request.
  std::string desktopPath = program_.ScratchDir() + "/desktop shot.png";
  std::string windowPath = program_.ScratchDir() + "/window.png";
  ASSERT_TRUE(ui().Screenshot(desktopPath)) << ui().LastError();
  ASSERT_TRUE(ui().Screenshot(windowPath, top_.hwnd)) << ui().LastError();
  gfx::Surface desktop, window;
  ASSERT_TRUE(gfx::ReadPng(desktopPath, desktop));
  ASSERT_TRUE(gfx::ReadPng(windowPath, window));
  EXPECT_EQ(desktop.width, 1024);
  EXPECT_EQ(desktop.height, 768);
  ASSERT_EQ(window.width, 300);
  ASSERT_EQ(window.height, 150);
  // The child at (20, 20) painted itself blue, the disabled one at (150, 20) red, the rest grey.
  EXPECT_EQ(window.Pixel(25, 25), 0x0000FFu);
  EXPECT_EQ(window.Pixel(160, 25), 0xFF0000u);
  // x = 5 is left of the list box and the entry field, which start at x = 20, so this point shows
  // the top-level window's own background.
  EXPECT_EQ(window.Pixel(5, 140), 0xCCCCCCu);
  // The same point of the child as above, moved by the window's desktop position: 100 + 25 and 200
  // + 25.
  EXPECT_EQ(desktop.Pixel(125, 225), 0x0000FFu) << "the desktop shows the window where it is";
}

// A screenshot takes only a regular file or a new name, replaces a file whole through a temporary
// beside it, and never holds up the channel: a FIFO at the path is refused without being opened.
TEST_F(AutomationTest, ScreenshotsNeverBlockAndReplaceFilesWhole) {
  // A directory of its own lets the listing at the end name exactly what may be left there.
  const std::string dir = program_.ScratchDir() + "/shots";
  ASSERT_TRUE(std::filesystem::create_directories(dir));
  const std::string fifo = dir + "/fifo.png", folder = dir + "/folder.png",
                    link = dir + "/link.png", old = dir + "/old.png";
  // Nothing reads from this FIFO, so a plain blocking open for writing would hang. That makes it
  // the case that would stall the channel.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_TRUE(std::filesystem::create_directory(folder));
  { std::ofstream(old, std::ios::binary) << "the old file"; }
  // Set explicitly, so the result does not depend on the umask and the later permission check has
  // a definite value to compare with.
  ASSERT_EQ(chmod(old.c_str(), 0640), 0);
  // The target is a regular file, so the link is refused only if the path itself is examined and
  // not what it points to.
  ASSERT_EQ(symlink(old.c_str(), link.c_str()), 0);
  struct stat before {};
  ASSERT_EQ(stat(old.c_str(), &before), 0);
  struct Case {
    std::string path;
    std::string error;  // empty: the picture is written
  } cases[] = {
      {fifo, "not a regular file"},
      {folder, "not a regular file"},
      {link, "not a regular file"},
      {"/dev/null", "not a regular file"},
      {dir + "/missing/x.png", "No such file or directory"},
      {old, ""},
      {dir + "/new.png", ""},
  };
  for (const auto& c : cases) {
    // Dumping the path as JSON sends it as a quoted string.
    Json answer = ui().Request("screenshot " + Json(c.path).dump());
    if (c.error.empty()) {
      EXPECT_TRUE(answer.value("ok", false)) << c.path << " -> " << answer.dump();
      gfx::Surface picture;
      EXPECT_TRUE(gfx::ReadPng(c.path, picture)) << c.path;
    } else {
      EXPECT_NE(answer.value("error", std::string()).find(c.error), std::string::npos)
          << c.path << " -> " << answer.dump();
    }
    // Another client is served at once after each.
    uitest::AutomationClient another;
    // A second connection is used because a request stuck on the path would keep the channel from
    // answering it.
    ASSERT_TRUE(another.Connect(program_.SocketPath(), Millis(5000)));
    EXPECT_TRUE(another.Request("desktop").contains("width")) << c.path;
  }
  struct stat after {};
  ASSERT_EQ(stat(old.c_str(), &after), 0);
  // A temporary exists beside the old file until it takes its place, so the two cannot share an
  // inode number. An unchanged number would mean the old file was written in place.
  EXPECT_NE(after.st_ino, before.st_ino) << "the old file is replaced, not rewritten in place";
  EXPECT_EQ(after.st_mode & 07777, 0640u) << "and keeps its permissions";
  struct stat fifoStatus {};
  ASSERT_EQ(lstat(fifo.c_str(), &fifoStatus), 0);
  EXPECT_TRUE(S_ISFIFO(fifoStatus.st_mode));
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    names.insert(entry.path().filename().string());
  // The three refused entries, the replaced file and the new one. The missing directory must not
  // have been created either.
  EXPECT_EQ(names,
            (std::set<std::string>{"fifo.png", "folder.png", "link.png", "old.png", "new.png"}))
      << "no temporary file is left";
}

TEST_F(AutomationTest, IdleWaitsForBusyWindows) {
  ASSERT_TRUE(ui().Ok("key b"));  // the window procedure now sleeps 400 ms
  // The window sleeps for 400 ms, so a 50 ms wait runs out and answers false, while the 5000 ms
  // wait that follows outlasts the sleep.
  EXPECT_EQ(ui().Request("idle 50").value("idle", true), false);
  EXPECT_EQ(ui().Request("idle 5000").value("idle", false), true);
  EXPECT_EQ(ui().Request("idle 0").value("idle", true), false) << "no time to see it quiet";
}

TEST_F(AutomationTest, BadRequestsGetAnErrorAndTheChannelStaysUp) {
  // Stands for a handle that no window has; the test relies on the probe not having handed it out.
  uint32_t nowhere = 0x7FFFFFF0;
  const std::vector<std::string> bad = {
      "",
      "hello",
      "tree please",
      "items",
      "items abc",
      "items " + std::to_string(nowhere),
      "mouse " + std::to_string(nowhere) + " 1 1 click1",
      "mouse " + std::to_string(child_.hwnd) + " 1 1 tap",
      "mouse " + std::to_string(child_.hwnd) + " x 1 move",
      "key Hyper",
      "key",
      "idle later",
      "screenshot",
      "screenshot /nonexistent/dir/shot.png",
      "screenshot " + program_.ScratchDir() + "/x.png " + std::to_string(nowhere),
      std::string("text \xFF"),
  };
  for (const std::string& request : bad) {
    Json answer = ui().Request(request);
    EXPECT_TRUE(answer.contains("error")) << "'" << request << "' -> " << answer.dump();
    // rfind with position 0 tests for a prefix. An error that begins with "channel:" does not
    // count as the program's refusal of the request.
    EXPECT_FALSE(answer.value("error", std::string()).rfind("channel:", 0) == 0) << answer.dump();
  }
  // That request had a usable path and an unknown window, so the window must be rejected before a
  // file is created.
  EXPECT_FALSE(std::filesystem::exists(program_.ScratchDir() + "/x.png"));
  EXPECT_TRUE(ui().WaitIdle()) << "still answering";
  EXPECT_EQ(Events(child_.hwnd), Strings{}) << "no bad request had an effect";
}

TEST_F(AutomationTest, StaleHandlesAreErrors) {
  // The worker's window goes away when the program ends; before that, its handle works.
  EXPECT_TRUE(ui().Items(worker_.hwnd).contains("events"));
  uint32_t made_up = worker_.hwnd + 1000;
  EXPECT_TRUE(ui().Items(made_up).contains("error"));
}

TEST_F(AutomationTest, DestroyedWindowsAreStale) {
  std::optional<WindowEntry> label = ui().FindById(8, top_.hwnd);
  ASSERT_TRUE(label);
  ASSERT_TRUE(ui().Key("d"));  // the probe destroys the label
  // The key is answered before the probe has necessarily handled it, so the tree is polled until
  // the label is gone. The copy in label keeps the old handle for the requests below.
  EXPECT_TRUE(ui().WaitUntil([&] { return !ui().FindById(8, top_.hwnd); }, Millis(5000)))
      << "gone from the tree";
  const std::string hwnd = std::to_string(label->hwnd);
  for (const std::string& request : {"items " + hwnd, "mouse " + hwnd + " 1 1 click1",
                                     "screenshot " + program_.ScratchDir() + "/gone.png " + hwnd}) {
    Json answer = ui().Request(request);
    EXPECT_EQ(answer.value("error", ""), "no such window") << request << " -> " << answer.dump();
  }
}

TEST_F(AutomationTest, ClientsOneAfterAnother) {
  for (int i = 0; i < 3; ++i) {
    // Declared inside the loop, so each client is gone before the next connects, while the
    // fixture's own client stays connected throughout.
    uitest::AutomationClient another;
    ASSERT_TRUE(another.Connect(program_.SocketPath(), Millis(5000)));
    EXPECT_TRUE(another.Request("tree").contains("windows"));
  }
  EXPECT_TRUE(ui().Request("tree").contains("windows")) << "the first client is still served";
}

TEST_F(AutomationTest, SocketIsPrivateAndGoneAfterANormalExit) {
  struct stat info;
  ASSERT_EQ(lstat(program_.SocketPath().c_str(), &info), 0);
  EXPECT_TRUE(S_ISSOCK(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  // Esc makes the probe post WM_QUIT to its own queue. Its main function then stops the worker
  // thread, joins it and returns 0, which is the status checked below.
  ASSERT_TRUE(ui().Ok("key Esc"));  // the probe ends its message loop and returns from main
  ASSERT_TRUE(program_.WaitExit(Millis(10000))) << program_.Log();
  ASSERT_TRUE(program_.ExitStatus());
  EXPECT_TRUE(WIFEXITED(*program_.ExitStatus()) && WEXITSTATUS(*program_.ExitStatus()) == 0)
      << program_.Log();
  EXPECT_NE(lstat(program_.SocketPath().c_str(), &info), 0) << "the socket is removed at exit";
}

// The same probe with the SDL backend on a private X server, clicked and typed at with real X
// input from xdotool at the screen positions the tree gives. Skipped without Xvfb or xdotool.
TEST(AutomationUnderX, RealClicksAndKeysReachTheWindowsTheTreeShows) {
  if (uitest::FindProgram("Xvfb").empty() || uitest::FindProgram("xdotool").empty())
    GTEST_SKIP() << "needs Xvfb and xdotool";
  uitest::Xvfb x;
  ASSERT_TRUE(x.Start(1024, 768)) << x.LastError();
  uitest::ProgramUnderTest program;
  uitest::LaunchOptions options;
  options.program = KORVANE_PROBE;
  options.backend = "sdl";
  // The empty WAYLAND_DISPLAY keeps SDL off a Wayland session on the machine running the test. The
  // scale of 1 fits the position arithmetic below, which applies no factor.
  options.env = {{"DISPLAY", x.Display()}, {"WAYLAND_DISPLAY", ""}, {"KORVANE_SCALE", "1"}};
  ASSERT_TRUE(program.Start(options)) << program.LastError();
  uitest::AutomationClient& ui = program.Client();
  ASSERT_TRUE(ui.WaitIdle()) << ui.LastError();
  Json desktop = ui.Desktop();
  ASSERT_EQ(desktop.value("backend", ""), "sdl") << desktop.dump() << program.Log();
  const int screenHeight = desktop.value("height", 0);
  ASSERT_EQ(screenHeight, 768);

  std::optional<WindowEntry> child = ui.WaitForWindow(
      [](const WindowEntry& w) { return w.className == "KvProbe" && w.id == 2 && w.visible; });
  ASSERT_TRUE(child);
  // Window point (10, 20), y up, is desktop (dx + 10, dy + 20); the X screen counts rows from
  // the top: row = height - 1 - desktop y.
  const int screenX = child->dx + 10, screenY = screenHeight - 1 - (child->dy + 20);
  auto xdo = [&](std::vector<std::string> args) {
    args.insert(args.begin(), "xdotool");
    return uitest::RunTool(args, x.Display());
  };
  // The native window may need a moment to be mapped after the first idle.
  std::vector<std::string> events;
  // Up to 50 clicks, 100 ms apart, until one is recorded. The items hold the full history, but
  // another round runs only while events is still empty, so nothing is collected twice.
  for (int attempt = 0; attempt < 50 && events.empty(); ++attempt) {
    ASSERT_EQ(
        xdo({"mousemove", std::to_string(screenX), std::to_string(screenY), "click", "1"}).exitCode,
        0);
    ASSERT_TRUE(ui.WaitIdle());
    Json items = ui.Items(child->hwnd);  // kept: a loop over a part of a temporary would dangle
    for (const Json& e : items["events"]) {
      std::string event = e.get<std::string>();
      if (event.rfind("down1", 0) == 0 || event.rfind("up1", 0) == 0) events.push_back(event);
    }
    if (events.empty()) std::this_thread::sleep_for(Millis(100));
  }
  ASSERT_GE(events.size(), 2u) << program.Log();
  EXPECT_EQ(events[0], "down1 10 20");
  EXPECT_EQ(events[1], "up1 10 20");

  // A key typed on the X keyboard reaches the focus window with its scan code.
  uitest::ToolResult under = xdo({"getmouselocation", "--shell"});
  size_t at = under.output.find("WINDOW=");
  ASSERT_NE(at, std::string::npos) << under.output;
  // The value starts 7 characters on, the length of "WINDOW=", and ends at the line break. The
  // pointer still rests where it clicked, so this is the native window under it.
  std::string window = under.output.substr(at + 7, under.output.find('\n', at) - at - 7);
  // X delivers typed keys to the window with the X focus, so it is set first; --sync waits until
  // the change has happened.
  ASSERT_EQ(xdo({"windowfocus", "--sync", window}).exitCode, 0);
  ASSERT_EQ(xdo({"key", "Return"}).exitCode, 0);
  ASSERT_TRUE(ui.WaitIdle());
  const std::string enterDown = "char " + std::to_string(KC_VIRTUALKEY | KC_SCANCODE | KC_CHAR) +
                                " 28 13 " + std::to_string(VK_NEWLINE);
  std::vector<std::string> all;
  for (int attempt = 0; attempt < 50; ++attempt) {
    // Each answer repeats the whole history, so the list is rebuilt instead of extended. The loop
    // gives the key up to 50 × 50 ms to arrive.
    all.clear();
    Json items = ui.Items(child->hwnd);
    for (const Json& e : items["events"]) all.push_back(e.get<std::string>());
    if (std::find(all.begin(), all.end(), enterDown) != all.end()) break;
    std::this_thread::sleep_for(Millis(50));
  }
  EXPECT_NE(std::find(all.begin(), all.end(), enterDown), all.end())
      << ::testing::PrintToString(all);

  // A screenshot under SDL is drawn by the same rasteriser.
  std::string shot = program.ScratchDir() + "/sdl.png";
  ASSERT_TRUE(ui.Screenshot(shot, child->hwnd)) << ui.LastError();
  gfx::Surface picture;
  ASSERT_TRUE(gfx::ReadPng(shot, picture));
  // The picture is of the child alone, so (5, 5) counts from the child's own corner and shows its
  // blue.
  EXPECT_EQ(picture.Pixel(5, 5), 0x0000FFu);
}

}  // namespace
}  // namespace korvane::pm
