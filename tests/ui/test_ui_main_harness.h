// The running program for the main window's UI tests: a scratch program directory with a
// Korvex.ini written for the test, two scratch drives, and helpers that find the main window's
// children and drive them through the automation channel. Header-only.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/ui/automation_client.h"

namespace korvane::uitest {

namespace fs = std::filesystem;

constexpr uint32_t kClientId = 0x8008;  // FID_CLIENT
constexpr uint32_t kMenuId = 0x8005;    // FID_MENU
constexpr uint32_t kLeftList = 203, kRightList = 204, kLeftPath = 205, kRightPath = 206;
constexpr uint32_t kInfoLine = 209;

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void WriteFile(const std::string& path, const std::string& text) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// Every path below root with its size (-1 for a directory), to see that nothing changed.
inline std::map<std::string, long long> Snapshot(const std::string& root) {
  std::map<std::string, long long> out;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(
           root, fs::directory_options::skip_permission_denied, ec);
       it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const bool dir = it->is_directory(ec);
    out[it->path().string()] = dir ? -1 : static_cast<long long>(it->file_size(ec));
  }
  return out;
}

struct StartSettings {
  std::string desktop = "1024x768";
  // Frame position and size; with the defaults the client is 1016 x 702 in the large layout.
  int posX = 0, posY = 14, cx = 1024, cy = 750;
  std::string extraIni;  // more "KEY=value" lines
  bool autoRead = true;  // both panels read C:\left and C:\right at start-up
  std::string backend = "headless";
  std::vector<std::pair<std::string, std::string>> env;
  // An installed copy: this executable, no KORVANE_HOME and no Korvex.ini written beforehand.
  std::string installedProgram;
};

class MainWindow {
 public:
  // Makes C:\left and C:\right (filled by the caller's `fill` before the start) and starts.
  bool Start(const StartSettings& s,
             const std::function<void(const std::string& c)>& fill = nullptr) {
    if (!program.Prepare()) return Fail(program.LastError());
    c = program.ScratchDir() + "/c";
    d = program.ScratchDir() + "/d";
    fs::create_directories(c + "/left");
    fs::create_directories(c + "/right");
    if (fill) fill(c);
    std::ostringstream ini;
    ini << "[Korvane]\n"
        << (s.autoRead ? "AR1=1\nAR1DIR=C:\\left\nAR2=1\nAR2DIR=C:\\right\n" : "AR1=0\nAR2=0\n")
        << "POSX=" << s.posX << "\nPOSY=" << s.posY << "\nCX=" << s.cx << "\nCY=" << s.cy << "\n"
        << "TMPDIR=C:\\tmp\n"
        << s.extraIni;
    LaunchOptions options;
    options.program = KORVANE_BINARY;
    if (s.installedProgram.empty()) {
      WriteFile(program.HomeDir() + "/Korvex.ini", ini.str());
    } else {
      options.program = s.installedProgram;
      options.ownHome = false;
    }
    options.desktop = s.desktop;
    options.backend = s.backend;
    // The program's home must lie on a drive: its directory is a drive path.
    options.drives =
        "C=" + c + ";D=" + d + (s.installedProgram.empty() ? ";H=" + program.HomeDir() : "");
    options.env = s.env;
    options_ = options;
    if (!program.Start(options)) return Fail(program.LastError());
    if (!ui().WaitIdle(10000)) return Fail("not idle after start: " + ui().LastError());
    return Refresh();
  }

  // Ends the program and starts it again as before, with the settings file it left.
  bool Restart() {
    program.Stop();
    if (!program.Start(options_)) return Fail(program.LastError());
    if (!ui().WaitIdle(10000)) return Fail("not idle after start: " + ui().LastError());
    return Refresh();
  }

  // Finds the main frame and client again (after a change of the tree).
  bool Refresh() {
    auto clientWindow = ui().Find([](const WindowEntry& w) {
      return w.id == kClientId && w.className.rfind("Korvane", 0) == 0;
    });
    if (!clientWindow) return Fail("no main client in the tree");
    client = *clientWindow;
    auto frameWindow = ui().Find([&](const WindowEntry& w) { return w.hwnd == client.parent; });
    if (!frameWindow) return Fail("no main frame");
    frame = *frameWindow;
    return true;
  }

  AutomationClient& ui() { return program.Client(); }

  std::optional<WindowEntry> Child(uint32_t id) { return ui().FindById(id, client.hwnd); }
  uint32_t Hwnd(uint32_t id) {
    auto w = Child(id);
    return w ? w->hwnd : 0;
  }
  std::string Text(uint32_t id) {
    auto w = Child(id);
    return w ? w->text : "<no window " + std::to_string(id) + ">";
  }
  std::string InfoLine() { return Text(kInfoLine); }
  Json Items(uint32_t listId) { return ui().Items(Hwnd(listId)); }
  std::vector<std::string> Rows(uint32_t listId) {
    std::vector<std::string> out;
    Json items = Items(listId);
    if (items.contains("rows"))
      for (const Json& r : items["rows"]) out.push_back(r.value("text", ""));
    return out;
  }
  // The names of the rows (the text up to the first run of two blanks).
  std::vector<std::string> Names(uint32_t listId) {
    std::vector<std::string> out;
    for (const std::string& row : Rows(listId)) {
      size_t end = row.find("  ");
      out.push_back(row.substr(0, end));
    }
    return out;
  }
  std::vector<int> Selected(uint32_t listId) {
    std::vector<int> out;
    Json items = Items(listId);
    if (items.contains("rows"))
      for (size_t i = 0; i < items["rows"].size(); ++i)
        if (items["rows"][i].value("selected", 0) != 0) out.push_back(static_cast<int>(i));
    return out;
  }
  int Active(uint32_t listId) { return Items(listId).value("active", -1); }
  int RowOf(uint32_t listId, const std::string& name) {
    std::vector<std::string> names = Names(listId);
    for (size_t i = 0; i < names.size(); ++i)
      if (names[i] == name) return static_cast<int>(i);
    return -1;
  }

  // The point of visible row k of a list, in the list's coordinates: rows hang from the top,
  // 12 pixels each, below a header; the leftover pixels go to the header.
  static std::pair<int, int> RowPoint(const WindowEntry& list, int k) {
    const int H = list.cy;
    const int T = H - (H - 35) % 12;
    return {20, T - 27 - 12 * k};
  }
  // xOffset moves the point along the row: two clicks at one place in quick succession would
  // make a double-click.
  bool MouseOnRow(uint32_t listId, int row, const std::string& event, int xOffset = 0) {
    auto list = Child(listId);
    if (!list) return Fail("no list");
    const int top = Items(listId).value("top", 0);
    auto [x, y] = RowPoint(*list, row - top);
    return ui().Mouse(list->hwnd, x + xOffset, y, event) && ui().WaitIdle();
  }
  bool ClickRow(uint32_t listId, int row, int xOffset = 0) {
    return MouseOnRow(listId, row, "click1", xOffset);
  }

  bool Press(const std::string& key) { return ui().Key(key) && ui().WaitIdle(); }
  bool Type(const std::string& text) { return ui().Text(text) && ui().WaitIdle(); }
  bool ClickChild(uint32_t id, const std::string& event = "click1") {
    auto w = Child(id);
    if (!w) return Fail("no child " + std::to_string(id));
    return ui().ClickCentre(*w, event) && ui().WaitIdle();
  }

  // Types a path into a path box and presses Enter there.
  bool EnterPath(uint32_t pathBox, const std::string& path) {
    // Two clicks at one place in quick succession would make a double-click; every other
    // click lands elsewhere in the box.
    auto box = Child(pathBox);
    if (!box) return Fail("no path box");
    clickSide_ = !clickSide_;
    if (!ui().Mouse(box->hwnd, clickSide_ ? box->cx / 4 : box->cx * 3 / 4, box->cy / 2, "click1") ||
        !ui().WaitIdle())
      return false;
    if (!Press("End")) return false;
    for (size_t i = 0, n = Text(pathBox).size(); i < n; ++i)
      if (!ui().Key("Backspace")) return false;
    return Type(path) && Press("Enter");
  }

  // Picks a menu command: the bar item with barText, then the item with itemText.
  // With waitIdle false the clicks do not wait for the window system to be quiet, which it is
  // not while an operation shows its progress.
  bool MenuCommand(const std::string& barText, const std::string& itemText, bool waitIdle = true) {
    auto bar = ui().FindById(kMenuId, frame.hwnd);
    if (!bar) return Fail("no menu bar");
    if (!ClickMenuItem(bar->hwnd, barText, waitIdle)) return false;
    auto popup = ui().WaitForWindow([&](const WindowEntry& w) {
      return w.className == "WC_MENU" && w.visible && w.hwnd != bar->hwnd &&
             HasItem(w.hwnd, itemText);
    });
    if (!popup) return Fail("no open submenu holding " + itemText);
    return ClickMenuItem(popup->hwnd, itemText, waitIdle);
  }

  // Whether the main client takes input (it is disabled while the program is busy).
  bool ClientEnabled() {
    auto found = ui().Find([&](const WindowEntry& e) { return e.hwnd == client.hwnd; });
    return found && found->enabled;
  }

  // A visible top-level window with this id (a dialog, a message box).
  std::optional<WindowEntry> TopLevel(uint32_t id) {
    return ui().Find(
        [&](const WindowEntry& w) { return w.id == id && w.parent == 1 && w.visible; });
  }
  std::optional<WindowEntry> TopLevelTitled(const std::string& title) {
    return ui().Find(
        [&](const WindowEntry& w) { return w.parent == 1 && w.visible && w.text == title; });
  }

  std::string IniText() { return ReadFile(program.HomeDir() + "/Korvex.ini"); }

  bool Fail(const std::string& reason) {
    error = reason;
    return false;
  }

  ProgramUnderTest program;
  WindowEntry frame, client;
  std::string c, d, error;

 private:
  LaunchOptions options_;
  bool clickSide_ = false;
  bool HasItem(uint32_t menu, const std::string& text) {
    Json items = ui().Items(menu);
    if (!items.contains("items")) return false;
    for (const Json& item : items["items"])
      if (item.value("text", "") == text) return true;
    return false;
  }
  bool ClickMenuItem(uint32_t menu, const std::string& text, bool waitIdle = true) {
    Json items = ui().Items(menu);
    if (items.contains("items"))
      for (const Json& item : items["items"])
        if (item.value("text", "") == text)
          return ui().Mouse(menu, item.value("x", 0) + item.value("cx", 0) / 2,
                            item.value("y", 0) + item.value("cy", 0) / 2, "click1") &&
                 (!waitIdle || ui().WaitIdle());
    return Fail("no menu item " + text + " in " + items.dump());
  }
};

// A suite of cases that share one running program. Each case starts from the same state,
// whatever the case before it left behind: the program running with no window open but its
// main frame (one that has ended, or keeps a window that Esc does not close, is started again),
// the suite's folders of C: made again and filled, both panels read again at C:\left and
// C:\right, the left one the source, nothing selected; and each case has a time limit of its
// own, so that a hung program fails the case instead of stalling the run.
//
// Suite derives from ProgramSuite<Suite> and may hide these to say how it starts and what its
// tree holds:
//   static StartSettings Settings(const std::string& scratch);  // the program's scratch folder
//   static std::vector<std::string> TreeFolders();              // below C:, made again per case
//   static void FillTree(const std::string& c);                 // C:'s folder
//   static constexpr unsigned kTimeLimit = seconds;
template <class Suite>
class ProgramSuite : public ::testing::Test {
 protected:
  static constexpr uint32_t kNoneButton = 34;  // the function button "None" of the defaults
  static constexpr unsigned kTimeLimit = 120;
  static StartSettings Settings(const std::string&) { return StartSettings{}; }
  static std::vector<std::string> TreeFolders() { return {"left", "right"}; }
  static void FillTree(const std::string&) {}

  static void StartProgram() {
    delete window_;
    window_ = new MainWindow;
    startError_.clear();
    if (!window_->program.Prepare()) {
      startError_ = window_->program.LastError();
      return;
    }
    if (!window_->Start(Suite::Settings(window_->program.ScratchDir()), Suite::FillTree))
      startError_ = window_->error + "\n" + window_->program.Log();
  }
  static void SetUpTestSuite() { StartProgram(); }
  static void TearDownTestSuite() {
    delete window_;
    window_ = nullptr;
  }
  void SetUp() override {
    alarm(Suite::kTimeLimit);
    if (!startError_.empty() || !w().program.Running() || !CloseWhatIsOpen()) StartProgram();
    ASSERT_TRUE(startError_.empty()) << startError_;
    ASSERT_TRUE(w().program.Running());
    ResetTree();
    ASSERT_TRUE(w().EnterPath(kRightPath, "C:\\right"));
    ASSERT_TRUE(w().EnterPath(kLeftPath, "C:\\left"));
    ASSERT_TRUE(w().ClickChild(kNoneButton));
  }
  void TearDown() override { alarm(0); }

  // Esc closes what a failed case left open (a question, a dialog, a menu); false when
  // something is still open after a few.
  bool CloseWhatIsOpen() {
    for (int i = 0; i < 4; ++i) {
      auto open = ui().Find([&](const WindowEntry& e) {
        return e.parent == 1 && e.visible && e.hwnd != w().frame.hwnd;
      });
      if (!open && ClientEnabled()) return true;
      if (!w().Press("Esc")) return false;
    }
    return false;
  }
  // The suite's folders of C: removed, made again empty and filled as FillTree fills them.
  void ResetTree() {
    const std::string c = w().c;
    ASSERT_EQ(c, w().program.ScratchDir() + "/c");
    for (const std::string& folder : Suite::TreeFolders()) {
      std::error_code ignored;
      fs::remove_all(c + "/" + folder, ignored);
      fs::create_directories(c + "/" + folder);
    }
    Suite::FillTree(c);
  }

  MainWindow& w() { return *window_; }
  AutomationClient& ui() { return w().ui(); }
  bool ClientEnabled() {
    auto client = ui().Find([&](const WindowEntry& e) { return e.hwnd == w().client.hwnd; });
    return client && client->enabled;
  }
  // Clicks the named row of the left list.
  void Click(const std::string& name) {
    const int row = w().RowOf(kLeftList, name);
    ASSERT_GE(row, 0) << name;
    ASSERT_TRUE(w().ClickRow(kLeftList, row));
  }
  std::set<std::string> SelectedNames(uint32_t list = kLeftList) {
    std::set<std::string> names;
    const std::vector<std::string> all = w().Names(list);
    for (int row : w().Selected(list)) names.insert(all[static_cast<size_t>(row)]);
    return names;
  }
  // The text of a dialog's item, or a text that says it is missing.
  std::string ItemText(const WindowEntry& dialog, uint32_t id) {
    auto item = ui().FindDescendant(dialog.hwnd, id);
    return item ? item->text : "<no item " + std::to_string(id) + ">";
  }

  inline static MainWindow* window_ = nullptr;
  inline static std::string startError_;
};

}  // namespace korvane::uitest
