// Dragging the selection with mouse button 2 from one panel onto the other, in the running
// program: the pointer on the way, copies and moves checked on disk byte for byte, the drops
// that do nothing, and the button-2 double-click that still shows the parent. Then the lists'
// context menu: its items for files with and without a user function for their extension, and
// running them.
#include <gtest/gtest.h>

#include "tests/support/screenshots.h"
#include "tests/ui/test_ui_main_harness.h"

namespace {

using namespace korvane::uitest;

// Function button of the default bindings (button 1).
constexpr uint32_t kNone = 34;

// The pointer shapes the desktop reports (SPTR_ILLEGAL, SPTR_DRAGCOPY, SPTR_DRAGMOVE).
constexpr int kNoDropPointer = 18, kCopyPointer = 19, kMovePointer = 20;

// Every byte value, twice, and a line end of each kind: a copy that is not byte-exact shows.
std::string Binary(char salt) {
  std::string bytes;
  for (int round = 0; round < 2; ++round)
    for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<char>(b ^ salt));
  return bytes + "\r\n\n\r";
}

// One running program for each suite; before each test both panels are emptied, the files
// given are put into the left one and both are read again with nothing selected.
template <class Suite>
class RunningProgram : public ::testing::Test {
 protected:
  // An environment value "@name" becomes the path of name in the program's scratch directory.
  static void StartProgram(StartSettings settings) {
    window_ = new MainWindow;
    if (!window_->program.Prepare()) {
      startError_ = window_->program.LastError();
      return;
    }
    for (auto& [key, value] : settings.env)
      if (!value.empty() && value[0] == '@')
        value = window_->program.ScratchDir() + "/" + value.substr(1);
    if (!window_->Start(settings, [](const std::string&) {}))
      startError_ = window_->error + "\n" + window_->program.Log();
  }
  static void TearDownTestSuite() {
    delete window_;
    window_ = nullptr;
  }
  void TearDown() override { alarm(0); }

  // Names ending in "/" are directories.
  void FreshPanels(const std::vector<std::pair<std::string, std::string>>& files) {
    alarm(120);
    ASSERT_TRUE(startError_.empty()) << startError_;
    ASSERT_TRUE(w().program.Running());
    for (const char* panel : {"/left", "/right"}) {
      std::error_code ignored;
      fs::remove_all(w().c + panel, ignored);
      fs::create_directories(w().c + panel);
    }
    for (const auto& [name, content] : files) {
      if (name.back() == '/')
        fs::create_directories(w().c + "/left/" + name);
      else
        WriteFile(w().c + "/left/" + name, content);
    }
    ASSERT_TRUE(w().EnterPath(kRightPath, "C:\\right"));
    ASSERT_TRUE(w().EnterPath(kLeftPath, "C:\\left"));
    ASSERT_TRUE(w().ClickChild(kNone));
  }

  static MainWindow& w() { return *window_; }
  static AutomationClient& ui() { return w().ui(); }

  static inline MainWindow* window_ = nullptr;
  static inline std::string startError_;
};

class DragUiTest : public RunningProgram<DragUiTest> {
 protected:
  static void SetUpTestSuite() { StartProgram(StartSettings{}); }
  void SetUp() override {
    FreshPanels({{"a.bin", Binary('a')},
                 {"b.bin", Binary('b')},
                 {"c.bin", Binary('c')},
                 {"sub/inner.bin", Binary('i')}});
  }

  int Pointer() { return ui().Desktop().value("pointer", -1); }
  int Row(const std::string& name) { return w().RowOf(kLeftList, name); }
  void Click(const std::string& name) {
    ASSERT_GE(Row(name), 0) << name;
    ASSERT_TRUE(w().ClickRow(kLeftList, Row(name)));
  }
  std::vector<std::string> SelectedNames() {
    std::vector<std::string> out;
    const std::vector<std::string> names = w().Names(kLeftList);
    for (int row : w().Selected(kLeftList)) out.push_back(names[static_cast<size_t>(row)]);
    return out;
  }
  // Presses button 2 on a row of the left list and moves the pointer far enough to start a drag.
  bool StartDrag(const std::string& name) {
    const int row = Row(name);
    if (row < 0) return w().Fail("no row " + name);
    return w().MouseOnRow(kLeftList, row, "down2") && w().MouseOnRow(kLeftList, row, "move", 12);
  }
  // Moves the dragging pointer over the middle of a list (or sends another event there).
  bool OverList(uint32_t listId, const std::string& event = "move") {
    auto list = w().Child(listId);
    if (!list) return w().Fail("no list");
    return ui().Mouse(list->hwnd, list->cx / 2, list->cy / 2, event) && ui().WaitIdle(20000);
  }
};

// Two selected files and a directory dragged onto the right panel are copied there, byte for
// byte and with the directory's contents; the left panel keeps them and they are deselected.
// On the way the pointer tells no drop over their own panel, a copy, and a move with Shift.
TEST_F(DragUiTest, DropOnTheOtherPanelCopiesTheSelection) {
  Click("a.bin");
  Click("c.bin");
  Click("sub");
  ASSERT_TRUE(StartDrag("c.bin"));
  EXPECT_EQ(Pointer(), kNoDropPointer) << "over the panel it came from";
  ASSERT_TRUE(OverList(kRightList));
  EXPECT_EQ(Pointer(), kCopyPointer);
  ASSERT_TRUE(OverList(kRightList, "shift+move"));
  EXPECT_EQ(Pointer(), kMovePointer);
  ASSERT_TRUE(OverList(kRightList));
  EXPECT_EQ(Pointer(), kCopyPointer);
  ASSERT_TRUE(OverList(kRightList, "up2"));
  EXPECT_EQ(Pointer(), 1) << "the arrow again after the drop";
  for (const char* name : {"a.bin", "c.bin", "sub/inner.bin"})
    EXPECT_EQ(ReadFile(w().c + "/right/" + name), ReadFile(w().c + "/left/" + name)) << name;
  EXPECT_FALSE(fs::exists(w().c + "/right/b.bin"));
  EXPECT_EQ(ReadFile(w().c + "/left/c.bin"), Binary('c'));
  EXPECT_TRUE(SelectedNames().empty());
  EXPECT_GE(w().RowOf(kRightList, "a.bin"), 0);
  EXPECT_GE(w().RowOf(kRightList, "sub"), 0);
}

// An unselected row dragged with Shift held at the drop is selected by the drag and moved on
// its own: the selection it joins is what moves.
TEST_F(DragUiTest, ShiftAtTheDropMovesAnUnselectedRow) {
  ASSERT_TRUE(StartDrag("b.bin"));
  EXPECT_EQ(SelectedNames(), std::vector<std::string>{"b.bin"}) << "the drag selects its row";
  ASSERT_TRUE(OverList(kRightList));
  ASSERT_TRUE(OverList(kRightList, "shift+up2"));
  EXPECT_EQ(ReadFile(w().c + "/right/b.bin"), Binary('b'));
  EXPECT_FALSE(fs::exists(w().c + "/left/b.bin"));
  EXPECT_LT(Row("b.bin"), 0);
  EXPECT_EQ(ReadFile(w().c + "/left/a.bin"), Binary('a'));
  EXPECT_FALSE(fs::exists(w().c + "/right/a.bin"));
  EXPECT_GE(w().RowOf(kRightList, "b.bin"), 0);
}

// Drops that do nothing: on the panel the drag came from, and after Esc during the drag. Nothing
// changes on disk, the row the drag selected is unselected again and the selection made before
// stays as it was.
TEST_F(DragUiTest, OwnPanelAndEscDoNothing) {
  struct Case {
    const char* what;
    bool escape;
    uint32_t dropOn;
  } const cases[] = {{"dropped on its own panel", false, kLeftList},
                     {"Esc, then released over the other panel", true, kRightList}};
  for (const Case& c : cases) {
    ASSERT_TRUE(w().ClickChild(kNone)) << c.what;
    Click("a.bin");
    const auto left = Snapshot(w().c + "/left"), right = Snapshot(w().c + "/right");
    ASSERT_TRUE(StartDrag("b.bin")) << c.what;
    EXPECT_EQ(SelectedNames(), (std::vector<std::string>{"a.bin", "b.bin"})) << c.what;
    ASSERT_TRUE(OverList(kRightList)) << c.what;
    if (c.escape) {
      ASSERT_TRUE(w().Press("Esc")) << c.what;
      EXPECT_EQ(Pointer(), 1) << c.what << ": the arrow once the drag ended";
      ASSERT_TRUE(OverList(kRightList)) << c.what;
      EXPECT_EQ(Pointer(), 1) << c.what << ": no drag after Esc";
    }
    ASSERT_TRUE(OverList(c.dropOn)) << c.what;
    ASSERT_TRUE(OverList(c.dropOn, "up2")) << c.what;
    EXPECT_EQ(Snapshot(w().c + "/left"), left) << c.what;
    EXPECT_EQ(Snapshot(w().c + "/right"), right) << c.what;
    EXPECT_EQ(SelectedNames(), std::vector<std::string>{"a.bin"}) << c.what;
    EXPECT_FALSE(w().TopLevel(300)) << c.what << ": no progress dialog";
  }
}

// A button-2 double-click still shows the parent, and a button-2 click that moved less than a
// drag needs selects nothing and copies nothing.
TEST_F(DragUiTest, ButtonTwoDoubleClickShowsTheParent) {
  const int row = Row("a.bin");
  ASSERT_TRUE(w().MouseOnRow(kLeftList, row, "down2"));
  ASSERT_TRUE(w().MouseOnRow(kLeftList, row, "move", 3));
  ASSERT_TRUE(w().MouseOnRow(kLeftList, row, "up2", 3));
  EXPECT_TRUE(SelectedNames().empty());
  EXPECT_EQ(Pointer(), 1);
  ASSERT_TRUE(w().EnterPath(kLeftPath, "C:\\left\\sub"));
  ASSERT_GE(Row("inner.bin"), 0);
  ASSERT_TRUE(w().MouseOnRow(kLeftList, Row("inner.bin"), "dbl2"));
  EXPECT_EQ(w().Text(kLeftPath), "C:\\left");
  EXPECT_GE(Row("a.bin"), 0);
  EXPECT_TRUE(fs::is_empty(w().c + "/right"));
}

class ContextMenuUiTest : public RunningProgram<ContextMenuUiTest> {
 protected:
  static void SetUpTestSuite() {
    StartSettings s;
    // Three user functions: two for .kvr files (one of them also for .txt), one for .doc.
    const std::string rec = KV_RECORDER;
    s.extraIni =
        "UserFuncCount=3\n"
        "UserFunc.0.Name=Rec\nUserFunc.0.CmdLine=" +
        rec +
        " %f\nUserFunc.0.Ext=kvr\n"
        "UserFunc.0.ReqSelection=1\nUserFunc.0.ReqSource=1\n"
        "UserFunc.1.Name=Both~\nUserFunc.1.CmdLine=" +
        rec +
        " both %f\n"
        "UserFunc.1.Ext=doc,KVR,txt\nUserFunc.1.ReqSelection=1\n"
        "UserFunc.2.Name=Docs\nUserFunc.2.CmdLine=" +
        rec + " %f\nUserFunc.2.Ext=doc\n";
    s.env = {{"KV_RECORD", "@record"}};
    StartProgram(s);
  }
  void SetUp() override {
    std::error_code ignored;
    fs::remove(Record(), ignored);
    FreshPanels({{"a.kvr", Binary('k')},
                 {"b.txt", Binary('t')},
                 {"plain.dat", Binary('p')},
                 {"sub.kvr/", ""}});
  }

  std::string Record() { return w().program.ScratchDir() + "/record"; }
  void Select(const std::vector<std::string>& names) {
    ASSERT_TRUE(w().ClickChild(kNone));
    for (const std::string& name : names) {
      const int row = w().RowOf(kLeftList, name);
      ASSERT_GE(row, 0) << name;
      ASSERT_TRUE(w().ClickRow(kLeftList, row));
    }
  }
  std::optional<WindowEntry> Menu() {
    return ui().Find([](const WindowEntry& e) {
      return e.className == "WC_MENU" && e.id == 7000 && e.parent == 1 && e.visible;
    });
  }
  std::vector<std::string> MenuTexts(const WindowEntry& menu) {
    std::vector<std::string> out;
    Json items = ui().Items(menu.hwnd);
    if (items.contains("items"))
      for (const Json& item : items["items"])
        out.push_back(item.value("separator", false) ? "-" : item.value("text", ""));
    return out;
  }
  bool ClickItem(const WindowEntry& menu, const std::string& text) {
    Json items = ui().Items(menu.hwnd);
    if (items.contains("items"))
      for (const Json& item : items["items"])
        if (item.value("text", "") == text)
          return ui().Mouse(menu.hwnd, item.value("x", 0) + item.value("cx", 0) / 2,
                            item.value("y", 0) + item.value("cy", 0) / 2, "click1") &&
                 ui().WaitIdle(20000);
    return w().Fail("no item " + text);
  }
  bool WaitForRecord() {
    return ui().WaitUntil([&] { return fs::exists(Record()) && fs::file_size(Record()) > 0; },
                          Millis(20000)) &&
           ui().WaitIdle();
  }
};

// The items for what is selected: Open for one entry, Attribute only where files are, and the
// user functions whose extension lists name the entry's extension (in any case) after a
// separator. The menu hangs from the top of the rows, since no keyboard cursor shows; Esc
// closes it.
TEST_F(ContextMenuUiTest, ItemsFollowTheSelection) {
  const std::vector<std::string> operations = {
      "~Open", "~Copy\tF5", "~Move\tF6", "~Rename\tShift+F6", "~Delete\tF8", "~Attribute"};
  auto with = [&](std::vector<std::string> tail, bool open = true, bool attribute = true) {
    std::vector<std::string> texts;
    for (const std::string& t : operations)
      if ((open || t != "~Open") && (attribute || t != "~Attribute")) texts.push_back(t);
    if (!tail.empty()) texts.push_back("-");
    texts.insert(texts.end(), tail.begin(), tail.end());
    return texts;
  };
  struct Case {
    std::vector<std::string> selected;
    const char* key;
    std::vector<std::string> items;
  } const cases[] = {
      {{"a.kvr"}, "Shift+F10", with({"Rec", "Both~~"})},
      {{"b.txt"}, "Menu", with({"Both~~"})},
      {{"plain.dat"}, "Shift+F10", with({})},
      {{"sub.kvr"}, "Menu", with({}, true, false)},
      {{"a.kvr", "plain.dat"}, "Menu", with({"Rec", "Both~~"}, false)},
      {{"sub.kvr", "b.txt"}, "Shift+F10", with({}, false)},
  };
  auto list = w().Child(kLeftList);
  ASSERT_TRUE(list);
  const int rowTop = list->cy - (list->cy - 35) % 12 - 20;
  for (const Case& c : cases) {
    const std::string what = c.key + std::string(" with ") + c.selected[0];
    Select(c.selected);
    ASSERT_TRUE(w().Press(c.key)) << what;
    auto menu = Menu();
    ASSERT_TRUE(menu) << what;
    EXPECT_EQ(MenuTexts(*menu), c.items) << what;
    if (const std::string path = korvane::testing::ScreenshotPath("context-menu.png");
        !path.empty() && c.items.size() == 9)
      ui().Screenshot(path);
    EXPECT_EQ(menu->dy + menu->cy, list->dy + rowTop) << what << ": from the top of the rows";
    EXPECT_EQ(menu->dx, list->dx + 18) << what;
    ASSERT_TRUE(w().Press("Esc")) << what;
    EXPECT_FALSE(Menu()) << what;
  }
  // Nothing selected and no cursor: nothing to offer, no menu.
  ASSERT_TRUE(w().ClickChild(kNone));
  ASSERT_TRUE(w().Press("Shift+F10"));
  EXPECT_FALSE(Menu());
  EXPECT_TRUE(fs::is_empty(w().c + "/right")) << "no item ran";
  EXPECT_FALSE(fs::exists(Record()));
}

// Choosing items runs what their buttons run: a user function for the entry (by the mouse),
// Copy (by the keyboard from the first item, Open), and Open as a double-click opens.
TEST_F(ContextMenuUiTest, ChoosingAnItemRunsIt) {
  Select({"a.kvr"});
  ASSERT_TRUE(w().Press("Shift+F10"));
  auto menu = Menu();
  ASSERT_TRUE(menu);
  ASSERT_TRUE(ClickItem(*menu, "Rec"));
  EXPECT_FALSE(Menu());
  ASSERT_TRUE(WaitForRecord());
  EXPECT_NE(ReadFile(Record()).find("\n5:a.kvr\n"), std::string::npos) << ReadFile(Record());

  Select({"b.txt"});
  ASSERT_TRUE(w().Press("Menu"));
  ASSERT_TRUE(Menu());
  ASSERT_TRUE(w().Press("Down"));
  ASSERT_TRUE(w().Press("Enter"));
  ASSERT_TRUE(ui().WaitIdle(20000));
  EXPECT_EQ(ReadFile(w().c + "/right/b.txt"), Binary('t'));
  EXPECT_EQ(ReadFile(w().c + "/left/b.txt"), Binary('t'));

  Select({"sub.kvr"});
  ASSERT_TRUE(w().Press("Menu"));
  ASSERT_TRUE(Menu());
  ASSERT_TRUE(w().Press("Enter"));
  EXPECT_EQ(w().Text(kLeftPath), "C:\\left\\sub.kvr");
}

// With the keyboard cursor shown the menu hangs below the cursor's row and goes by that row:
// Open opens it, and with nothing selected an operation acts on it as its key does.
TEST_F(ContextMenuUiTest, AtTheKeyboardCursorsRow) {
  const int kvr = w().RowOf(kLeftList, "a.kvr");
  ASSERT_GE(kvr, 1);
  ASSERT_TRUE(w().Press("Home"));
  for (int i = 0; i < kvr; ++i) ASSERT_TRUE(w().Press("Down"));
  Json items = w().Items(kLeftList);
  ASSERT_EQ(items.value("cursor", -1), kvr);
  ASSERT_EQ(items.value("cursor_shown", 0), 1);
  ASSERT_TRUE(w().Press("Menu"));
  auto menu = Menu();
  ASSERT_TRUE(menu);
  EXPECT_EQ(MenuTexts(*menu),
            (std::vector<std::string>{"~Open", "~Copy\tF5", "~Move\tF6", "~Rename\tShift+F6",
                                      "~Delete\tF8", "~Attribute", "-", "Rec", "Both~~"}));
  auto list = w().Child(kLeftList);
  ASSERT_TRUE(list);
  const int rowTop = list->cy - (list->cy - 35) % 12 - 20;
  EXPECT_EQ(menu->dy + menu->cy, list->dy + rowTop - 12 * (kvr + 1)) << "below the cursor's row";
  // Copy: the second item; the cursor's row is copied, byte for byte.
  ASSERT_TRUE(w().Press("Down"));
  ASSERT_TRUE(w().Press("Enter"));
  ASSERT_TRUE(ui().WaitIdle(20000));
  EXPECT_EQ(ReadFile(w().c + "/right/a.kvr"), Binary('k'));
  EXPECT_FALSE(fs::exists(w().c + "/right/b.txt"));

  // A directory under the cursor, among selected files: Open goes into it.
  Select({"b.txt", "plain.dat"});
  const int dir = w().RowOf(kLeftList, "sub.kvr");
  ASSERT_TRUE(w().Press("Home"));
  for (int i = 0; i < dir; ++i) ASSERT_TRUE(w().Press("Down"));
  ASSERT_TRUE(w().Press("Shift+F10"));
  menu = Menu();
  ASSERT_TRUE(menu);
  EXPECT_EQ(MenuTexts(*menu).front(), "~Open");
  EXPECT_EQ(MenuTexts(*menu).back(), "~Attribute") << "files are selected; a directory has no "
                                                      "extension for the user functions";
  ASSERT_TRUE(ClickItem(*menu, "~Open"));
  EXPECT_EQ(w().Text(kLeftPath), "C:\\left\\sub.kvr");
}

}  // namespace
