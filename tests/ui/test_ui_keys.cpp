// The lists' keys in the running program, driven through the automation channel: the keyboard
// cursor and its moves at the list's ends and across pages, selecting with Insert, Space and
// Shift, Enter, Ctrl+Enter, Backspace and Ctrl+PageUp, the function keys on the cursor's row
// (checked on disk), and quick search.
#include <gtest/gtest.h>

#include <set>

#include "tests/ui/test_ui_main_harness.h"

namespace {

using namespace korvane::uitest;

constexpr uint32_t kNone = 34;  // the function button "None" of the default bindings
constexpr int kManyFiles = 100;

// One program for the suite; each case starts from the known state of ProgramSuite with the
// scratch tree as FillTree makes it, no record of the recorder, and the cursor hidden.
class KeysUiTest : public ProgramSuite<KeysUiTest> {
 public:
  static void FillTree(const std::string& c) {
    fs::create_directories(c + "/left/alpha/inner");
    fs::create_directories(c + "/left/beta");
    WriteFile(c + "/left/Apple.txt", "apple");
    WriteFile(c + "/left/banana.txt", "banana!");
    WriteFile(c + "/left/cherry.log", "ch");
    WriteFile(c + "/right/r.txt", "r");
    for (int i = 0; i < kManyFiles; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "/many/f%03d", i);
      WriteFile(c + name, "x");
    }
  }
  static std::vector<std::string> TreeFolders() { return {"left", "right", "many"}; }
  // View and Edit run the recorder, which writes its arguments to the file "record".
  static StartSettings Settings(const std::string& scratch) {
    const std::string rec = KV_RECORDER;
    std::ostringstream ini;
    ini << "UserFuncCount=2\n";
    const std::pair<const char*, const char*> functions[] = {{"View", "view"}, {"Edit", "edit"}};
    for (int row = 0; row < 2; ++row) {
      const std::string key = "UserFunc." + std::to_string(row);
      ini << key << ".Name=" << functions[row].first << "\n"
          << key << ".CmdLine=" << rec << " " << functions[row].second << " %f\n"
          << key << ".Ext=\n"
          << key << ".ReqSelection=1\n"
          << key << ".ReqSource=1\n";
    }
    StartSettings s;
    s.extraIni = ini.str();
    s.env = {{"KV_RECORD", scratch + "/record"}};
    return s;
  }

 protected:
  void SetUp() override {
    ProgramSuite::SetUp();
    if (HasFatalFailure()) return;
    std::error_code ignored;
    fs::remove(w().program.ScratchDir() + "/record", ignored);
    // A click on a row's right end puts the cursor on the first row and hides it; a second one
    // takes the selection back.
    ASSERT_TRUE(w().ClickRow(kLeftList, 0, 100));
    ASSERT_TRUE(w().ClickRow(kLeftList, 0, 300));
    ASSERT_TRUE(w().Selected(kLeftList).empty());
  }

  bool WaitEnabled() {
    for (int i = 0; i < 200 && !ClientEnabled(); ++i) {
      if (!ui().WaitIdle()) return false;
      std::this_thread::sleep_for(Millis(20));
    }
    return ClientEnabled();
  }
  int Cursor(uint32_t list = kLeftList) { return w().Items(list).value("cursor", -2); }
  bool CursorShown(uint32_t list = kLeftList) {
    return w().Items(list).value("cursor_shown", 0) != 0;
  }
  int Top(uint32_t list = kLeftList) { return w().Items(list).value("top", -1); }
  // Moves the cursor onto the named row of the left list with Down from the first row.
  void CursorTo(const std::string& name) {
    const int row = w().RowOf(kLeftList, name);
    ASSERT_GE(row, 0) << name;
    ASSERT_TRUE(w().Press("Home"));
    for (int i = 0; i < row; ++i) ASSERT_TRUE(w().Press("Down"));
    ASSERT_EQ(Cursor(), row);
  }
};

// Each sequence starts on the first row of a freshly read list of 100 rows, 44 of them shown.
struct Moves {
  std::vector<std::string> keys;
  int cursor, top;
};

TEST_F(KeysUiTest, CursorMovesAtTheEndsAndAcrossPages) {
  auto repeat = [](const std::string& key, int n, std::vector<std::string> keys = {}) {
    for (int i = 0; i < n; ++i) keys.push_back(key);
    return keys;
  };
  const Moves cases[] = {
      {{"Up"}, 0, 0},
      {{"Down"}, 1, 0},
      {{"Home"}, 0, 0},
      {{"End"}, 99, 56},
      {{"End", "Down"}, 99, 56},
      {{"End", "Home"}, 0, 0},
      {{"PageUp"}, 0, 0},
      {{"PageDown"}, 44, 44},
      {{"PageDown", "PageDown"}, 88, 56},
      {{"PageDown", "PageDown", "PageDown"}, 99, 56},
      {{"End", "PageUp"}, 55, 12},
      {{"End", "PageUp", "PageUp", "PageUp"}, 0, 0},
      {repeat("Down", 43), 43, 0},
      {repeat("Down", 44), 44, 1},
      {repeat("Up", 44, {"End"}), 55, 55},
  };
  ASSERT_TRUE(w().EnterPath(kLeftPath, "C:\\many"));
  ASSERT_EQ(w().Items(kLeftList).value("rows_visible", 0), 44);
  for (const Moves& m : cases) {
    std::string keys;
    for (const std::string& key : m.keys) keys += key + " ";
    ASSERT_TRUE(w().EnterPath(kLeftPath, "C:\\many"));
    ASSERT_EQ(Cursor(), 0) << "a new reading puts the cursor on the first row";
    for (const std::string& key : m.keys) ASSERT_TRUE(w().Press(key));
    EXPECT_EQ(Cursor(), m.cursor) << keys;
    EXPECT_EQ(Top(), m.top) << keys;
    EXPECT_TRUE(CursorShown()) << keys;
  }
  EXPECT_TRUE(w().Selected(kLeftList).empty()) << "moving selects nothing";
}

TEST_F(KeysUiTest, InsertSpaceAndShiftSelectAsClicksDo) {
  EXPECT_FALSE(CursorShown()) << "no cursor before a key moved it";
  ASSERT_TRUE(w().Press("Insert"));  // alpha
  EXPECT_EQ(Cursor(), 1);
  EXPECT_TRUE(CursorShown());
  EXPECT_EQ(SelectedNames(), (std::set<std::string>{"alpha"}));
  EXPECT_EQ(w().InfoLine().rfind("Dirs: 001/002", 0), 0u) << w().InfoLine();
  ASSERT_TRUE(w().Press("Space"));  // beta, the cursor stays
  EXPECT_EQ(Cursor(), 1);
  EXPECT_EQ(SelectedNames(), (std::set<std::string>{"alpha", "beta"}));
  ASSERT_TRUE(w().Press("Space"));
  EXPECT_EQ(SelectedNames(), (std::set<std::string>{"alpha"}));
  ASSERT_TRUE(w().Press("Down"));  // Apple.txt
  ASSERT_TRUE(w().Press("Shift+Down"));
  ASSERT_TRUE(w().Press("Shift+Down"));
  EXPECT_EQ(Cursor(), 4);
  EXPECT_EQ(SelectedNames(),
            (std::set<std::string>{"alpha", "Apple.txt", "banana.txt", "cherry.log"}));
  EXPECT_NE(w().InfoLine().find("Files: 003/003"), std::string::npos) << w().InfoLine();
  EXPECT_NE(w().InfoLine().find("Bytes: 00000014/00000014"), std::string::npos) << w().InfoLine();
  // Going back in the same run paints, it does not restore; a new run starts from the
  // cursor's row and takes its opposite state.
  ASSERT_TRUE(w().Press("Shift+Up"));
  EXPECT_EQ(SelectedNames(),
            (std::set<std::string>{"alpha", "Apple.txt", "banana.txt", "cherry.log"}));
  ASSERT_TRUE(w().Press("Home"));
  ASSERT_TRUE(w().Press("Shift+End"));
  EXPECT_EQ(Cursor(), 4);
  EXPECT_TRUE(w().Selected(kLeftList).empty()) << "alpha was selected, so the run deselects";
  EXPECT_EQ(w().InfoLine().rfind("Dirs: 000/002", 0), 0u) << w().InfoLine();
  EXPECT_NE(w().InfoLine().find("Files: 000/003"), std::string::npos) << w().InfoLine();
  // A click counts as before and hides the cursor.
  ASSERT_TRUE(w().ClickRow(kLeftList, 2));
  EXPECT_FALSE(CursorShown());
  EXPECT_EQ(Cursor(), 2);
  EXPECT_NE(w().InfoLine().find("Files: 001/003"), std::string::npos) << w().InfoLine();
}

TEST_F(KeysUiTest, EnterOpensOnlyWhileTheCursorShows) {
  // No cursor: Enter moves the focus into the source panel's path box, as designed.
  ASSERT_TRUE(w().Press("Enter"));
  auto box = w().Child(kLeftPath);
  ASSERT_TRUE(box);
  EXPECT_TRUE(box->focus);
  ASSERT_TRUE(w().Press("Enter"));  // Enter in the path box reads it again
  EXPECT_EQ(w().Text(kLeftPath), "C:\\left");
  // With the cursor shown Enter opens its row.
  ASSERT_TRUE(w().Press("Down"));  // beta
  ASSERT_TRUE(w().Press("Enter"));
  ASSERT_TRUE(ui().WaitIdle());
  EXPECT_EQ(w().Text(kLeftPath), "C:\\left\\beta");
  // Backspace shows the parent with the cursor on the directory left.
  ASSERT_TRUE(w().Press("Backspace"));
  EXPECT_EQ(w().Text(kLeftPath), "C:\\left");
  EXPECT_EQ(Cursor(), w().RowOf(kLeftList, "beta"));
  EXPECT_TRUE(CursorShown());
  // Ctrl+Enter opens the row of a hidden cursor too: the one last clicked.
  ASSERT_TRUE(w().ClickRow(kLeftList, 0));  // alpha, selected by the click
  ASSERT_TRUE(w().Press("Ctrl+Enter"));
  ASSERT_TRUE(ui().WaitIdle());
  EXPECT_EQ(w().Text(kLeftPath), "C:\\left\\alpha");
  ASSERT_TRUE(w().Press("Ctrl+PageUp"));
  EXPECT_EQ(w().Text(kLeftPath), "C:\\left");
}

TEST_F(KeysUiTest, TabAndArrowsKeepTheirMeaningAndTakeAShownCursorAlong) {
  ASSERT_TRUE(w().Press("Tab"));
  EXPECT_EQ(w().Active(kRightList), 1);
  EXPECT_FALSE(CursorShown(kRightList));
  ASSERT_TRUE(w().Press("Left"));
  EXPECT_EQ(w().Active(kLeftList), 1);
  ASSERT_TRUE(w().Press("Down"));
  ASSERT_TRUE(w().Press("Right"));
  EXPECT_EQ(w().Active(kRightList), 1);
  EXPECT_TRUE(CursorShown(kRightList));
  EXPECT_EQ(Cursor(kRightList), 0);
}

TEST_F(KeysUiTest, FunctionKeysActOnTheCursorsRow) {
  // F5 copies the row of the cursor when nothing is selected.
  CursorTo("Apple.txt");
  ASSERT_TRUE(w().Press("F5"));
  ASSERT_TRUE(WaitEnabled());
  EXPECT_EQ(ReadFile(w().c + "/right/Apple.txt"), "apple");
  EXPECT_TRUE(SelectedNames().empty()) << "the copied entry is deselected";
  // F6 moves the cursor's row.
  CursorTo("cherry.log");
  ASSERT_TRUE(w().Press("F6"));
  ASSERT_TRUE(WaitEnabled());
  EXPECT_EQ(ReadFile(w().c + "/right/cherry.log"), "ch");
  EXPECT_FALSE(fs::exists(w().c + "/left/cherry.log"));
  // A selection goes before the cursor's row.
  ASSERT_TRUE(w().ClickRow(kLeftList, w().RowOf(kLeftList, "banana.txt")));
  CursorTo("alpha");
  ASSERT_TRUE(w().Press("F5"));
  ASSERT_TRUE(WaitEnabled());
  EXPECT_EQ(ReadFile(w().c + "/right/banana.txt"), "banana!");
  EXPECT_FALSE(fs::exists(w().c + "/right/alpha"));
  EXPECT_TRUE(SelectedNames().empty());
  // F8 deletes the cursor's directory after the warning.
  CursorTo("beta");
  ASSERT_TRUE(w().Press("F8"));
  // No keeps the directory, selected as the key selected it; Yes deletes it.
  auto warning = w().TopLevelTitled("Korvane - Delete Warning!");
  ASSERT_TRUE(warning) << "the delete warning for one directory";
  auto no = ui().FindDescendant(warning->hwnd, 7);  // MBID_NO
  ASSERT_TRUE(no);
  ASSERT_TRUE(ui().ClickCentre(*no) && ui().WaitIdle());
  ASSERT_TRUE(WaitEnabled());
  EXPECT_TRUE(fs::is_directory(w().c + "/left/beta"));
  EXPECT_EQ(SelectedNames(), (std::set<std::string>{"beta"}));
  ASSERT_TRUE(w().Press("F8"));
  ASSERT_TRUE(w().TopLevelTitled("Korvane - Delete Warning!"));
  ASSERT_TRUE(w().Press("Enter"));
  ASSERT_TRUE(WaitEnabled());
  EXPECT_FALSE(fs::exists(w().c + "/left/beta"));
  EXPECT_TRUE(fs::exists(w().c + "/left/alpha/inner"));
  // F7 asks for a directory name.
  ASSERT_TRUE(w().Press("F7"));
  ASSERT_TRUE(w().TopLevel(900)) << "the directory-name dialog";
  ASSERT_TRUE(w().Type("made"));
  ASSERT_TRUE(w().Press("Enter"));
  EXPECT_TRUE(fs::is_directory(w().c + "/left/made"));
  // Shift+F6 renames the cursor's row.
  CursorTo("banana.txt");
  ASSERT_TRUE(w().Press("Shift+F6"));
  ASSERT_TRUE(w().TopLevel(800)) << "the name dialog";
  ASSERT_TRUE(w().Press("End"));
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(ui().Key("Backspace"));
  ASSERT_TRUE(w().Type("ripe.txt"));
  ASSERT_TRUE(w().Press("Enter"));
  ASSERT_TRUE(WaitEnabled());
  EXPECT_EQ(ReadFile(w().c + "/left/ripe.txt"), "banana!");
  EXPECT_FALSE(fs::exists(w().c + "/left/banana.txt"));
}

// F3 and F4 run the user functions named View and Edit on the cursor's row.
TEST_F(KeysUiTest, ViewAndEditRunTheUserFunctionsOfTheirNames) {
  const std::string record = w().program.ScratchDir() + "/record";
  const struct {
    const char *key, *entry, *word, *name;
  } cases[] = {{"F3", "Apple.txt", "4:view", "9:Apple.txt"},
               {"F4", "banana.txt", "4:edit", "10:banana.txt"}};
  for (const auto& c : cases) {
    std::error_code ignored;
    fs::remove(record, ignored);
    CursorTo(c.entry);
    ASSERT_TRUE(w().Press(c.key));
    // The recorder runs on its own; its record is awaited with a limit.
    for (int i = 0; i < 250 && ReadFile(record).find(c.name) == std::string::npos; ++i)
      std::this_thread::sleep_for(Millis(20));
    EXPECT_NE(ReadFile(record).find(c.word), std::string::npos) << c.key << ReadFile(record);
    EXPECT_NE(ReadFile(record).find(c.name), std::string::npos) << c.key << ReadFile(record);
    ASSERT_TRUE(WaitEnabled());
  }
}

TEST_F(KeysUiTest, QuickSearchFindsTheFirstNameThatBeginsWithTheText) {
  const std::string counters = w().InfoLine();
  ASSERT_TRUE(w().Type("b"));
  EXPECT_EQ(Cursor(), w().RowOf(kLeftList, "beta")) << "directories come first in the list";
  EXPECT_EQ(w().InfoLine(), "Quick search: b");
  ASSERT_TRUE(w().Type("A"));  // case does not matter
  ASSERT_TRUE(w().Type("n"));
  EXPECT_EQ(Cursor(), w().RowOf(kLeftList, "banana.txt"));
  EXPECT_EQ(w().InfoLine(), "Quick search: bAn");
  // A letter no name goes on with is refused: the text and the cursor stay.
  ASSERT_TRUE(w().Type("z"));
  EXPECT_EQ(Cursor(), w().RowOf(kLeftList, "banana.txt"));
  EXPECT_EQ(w().InfoLine(), "Quick search: bAn");
  ASSERT_TRUE(w().Press("Backspace"));
  EXPECT_EQ(w().InfoLine(), "Quick search: bA");
  ASSERT_TRUE(w().Press("Esc"));
  EXPECT_EQ(w().InfoLine(), counters);
  EXPECT_EQ(Cursor(), w().RowOf(kLeftList, "banana.txt"));
  EXPECT_EQ(w().Text(kLeftPath), "C:\\left") << "Backspace in a search does not go up";
  // A first letter that begins no name starts no search.
  ASSERT_TRUE(w().Type("q"));
  EXPECT_EQ(w().InfoLine(), counters);
  EXPECT_EQ(Cursor(), w().RowOf(kLeftList, "banana.txt"));
  // A pause of a second ends the search.
  ASSERT_TRUE(w().Type("ap"));
  EXPECT_EQ(Cursor(), w().RowOf(kLeftList, "Apple.txt"));
  EXPECT_EQ(w().InfoLine(), "Quick search: ap");
  const auto typed = std::chrono::steady_clock::now();
  while (w().InfoLine() != counters && std::chrono::steady_clock::now() - typed < Millis(5000))
    std::this_thread::sleep_for(Millis(50));
  EXPECT_EQ(w().InfoLine(), counters);
  EXPECT_GE(std::chrono::steady_clock::now() - typed, Millis(900));
  // After the search letters start a new one.
  ASSERT_TRUE(w().Type("c"));
  EXPECT_EQ(Cursor(), w().RowOf(kLeftList, "cherry.log"));
}

}  // namespace
