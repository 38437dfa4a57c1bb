// The main window of the running program, driven only through the automation channel: the
// first reading, the layout, the drive pages, button-2 tracking of the function buttons, the
// keys, the counters of the information line, the About box, saving the placement, Exit and
// the bad-input cases. One program serves each group of tests; each test puts the panels back
// where it found them.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include <signal.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <array>
#include <set>

#include "tests/ui/picture.h"
#include "tests/ui/test_ui_main_harness.h"

namespace {

using namespace korvane::uitest;

constexpr uint32_t kDrive1 = 11;
constexpr uint32_t kFunction1 = 20;

// Bindings of the first function buttons: button 1 / button 2.
//   20  All / None     21  Copy / All     22  w/c Select / w/c Deselect     23  ReRead / nothing
const char kBindings[] =
    "Button.0.Type=1\nButton.0.Index=0\nButton.24.Type=1\nButton.24.Index=12\n"
    "Button.1.Type=1\nButton.1.Index=5\nButton.25.Type=1\nButton.25.Index=0\n"
    "Button.2.Type=1\nButton.2.Index=23\nButton.26.Type=1\nButton.26.Index=21\n"
    "Button.3.Type=1\nButton.3.Index=17\nButton.27.Type=3\nButton.27.Index=0\n";

std::string DriveButtons() {
  std::string out;
  for (int n = 1; n <= 12; ++n) {
    out += "DRV" + std::to_string(n) + "T=Drv" + std::to_string(n) + "\n";
    out += "DRV" + std::to_string(n) + "P=C:\\right\\r" + std::to_string(n) + "\n";
  }
  return out;
}

// The left directory: three directories and two dozen files of known sizes; the right one a
// few of its own, and one directory per drive button.
void FillDrive(const std::string& c) {
  for (const char* dir : {"docs", "sub", "gone"}) fs::create_directories(c + "/left/" + dir);
  WriteFile(c + "/left/sub/inner.txt", "inner");
  for (int i = 1; i <= 24; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "file%02d.%s", i, i % 4 == 0 ? "log" : "txt");
    WriteFile(c + "/left/" + name, std::string(static_cast<size_t>(i * 10), 'x'));
  }
  WriteFile(c + "/left/victim.txt", "doomed");
  for (int n = 1; n <= 12; ++n) fs::create_directories(c + "/right/r" + std::to_string(n));
  for (int i = 1; i <= 8; ++i)
    WriteFile(c + "/right/right" + std::to_string(i) + ".dat", std::string(7, 'y'));
}

std::string FindProgramOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');)
    if (!dir.empty() && ::access((dir + "/" + name).c_str(), X_OK) == 0) return dir + "/" + name;
  return std::string();
}

// The screenshots for the note go where KORVANE_SCREENSHOT_DIR says, if it is set.
std::string ScreenshotPath(const std::string& name) {
  const char* dir = std::getenv("KORVANE_SCREENSHOT_DIR");
  return dir && *dir ? std::string(dir) + "/" + name : std::string();
}

class MainWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    window_ = new MainWindow;
    StartSettings settings;
    settings.extraIni = std::string(kBindings) + DriveButtons();
    if (!window_->Start(settings, FillDrive))
      startError_ = window_->error + "\n" + window_->program.Log();
  }
  static void TearDownTestSuite() {
    delete window_;
    window_ = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(startError_.empty()) << startError_;
    ASSERT_TRUE(w().program.Running()) << w().program.Log();
  }
  void TearDown() override {
    EXPECT_TRUE(w().program.Running()) << "the program ended:\n" << w().program.Log();
  }

  MainWindow& w() { return *window_; }
  AutomationClient& ui() { return w().ui(); }

  // Both panels read again (nothing selected), the left one the source, the focus in the client.
  void ResetPanels() {
    ASSERT_TRUE(w().EnterPath(kRightPath, "C:\\right")) << ui().LastError();
    ASSERT_TRUE(w().EnterPath(kLeftPath, "C:\\left")) << ui().LastError();
    ASSERT_EQ(w().Active(kLeftList), 1);
    ASSERT_EQ(w().Active(kRightList), 0);
  }

  std::string Counters(int selDirs, int dirs, int selFiles, int files, long long selBytes,
                       long long bytes) {
    char text[160];
    std::snprintf(text, sizeof text, "Dirs: %03d/%03d    Files: %03d/%03d    Bytes: %08lld/%08lld",
                  selDirs, dirs, selFiles, files, selBytes, bytes);
    return text;
  }

  // The left panel's counters, from its rows and the sizes the test wrote.
  struct Totals {
    int dirs = 0, files = 0;
    long long bytes = 0;
  };
  Totals LeftTotals() {
    Totals t;
    for (const auto& entry : fs::directory_iterator(w().c + "/left")) {
      if (entry.is_directory())
        ++t.dirs;
      else
        ++t.files, t.bytes += static_cast<long long>(entry.file_size());
    }
    return t;
  }

  static MainWindow* window_;
  static std::string startError_;
};
MainWindow* MainWindowTest::window_ = nullptr;
std::string MainWindowTest::startError_;

// Both panels are read before any input is handled, the right one first; the left one is the
// source, and the welcome text stays in the information line until the first refresh.
TEST_F(MainWindowTest, FirstReadingFillsBothPanels) {
  EXPECT_EQ(w().InfoLine(), "Welcome to Korvane!");
  EXPECT_EQ(w().Text(kLeftPath), "C:\\left");
  EXPECT_EQ(w().Text(kRightPath), "C:\\right");
  EXPECT_EQ(w().Active(kLeftList), 1);
  EXPECT_EQ(w().Active(kRightList), 0);
  // Reading a panel makes its directory current; the left panel was read last.
  std::error_code ec;
  EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(w().program.Pid()) + "/cwd", ec),
            fs::canonical(w().c + "/left"));

  Json left = w().Items(kLeftList);
  ASSERT_TRUE(left.contains("rows")) << left.dump();
  std::vector<std::string> names = w().Names(kLeftList);
  ASSERT_FALSE(names.empty());
  // Directories first, then files, each group in name order.
  std::vector<std::string> dirs, files;
  for (const Json& row : left["rows"]) {
    std::string name = row.value("text", "").substr(0, row.value("text", "").find("  "));
    (row.value("dir", 0) ? dirs : files).push_back(name);
  }
  for (const char* dir : {"docs", "gone", "sub"})
    EXPECT_NE(std::find(dirs.begin(), dirs.end(), dir), dirs.end()) << dir;
  EXPECT_EQ(files.size(), 25u);
  EXPECT_TRUE(std::is_sorted(files.begin(), files.end()));
  size_t lastDir = 0, firstFile = left["rows"].size();
  for (size_t i = 0; i < left["rows"].size(); ++i) {
    if (left["rows"][i].value("dir", 0))
      lastDir = i;
    else
      firstFile = std::min(firstFile, i);
  }
  EXPECT_LT(lastDir, firstFile) << "directories come first";
  EXPECT_EQ(w().Rows(kRightList).size(), 12u + 8u + (w().RowOf(kRightList, "..") >= 0 ? 1u : 0u));

  if (std::string shot = ScreenshotPath("korvane-main-large.png"); !shot.empty()) {
    EXPECT_TRUE(ui().Screenshot(shot)) << ui().LastError();
  }
}

// Every child's place for a client of 1016 x 702.
TEST_F(MainWindowTest, LayoutAt1016x702) {
  ASSERT_TRUE(w().Refresh());
  ASSERT_EQ(w().client.cx, 1016) << "frame " << w().frame.cx << " x " << w().frame.cy;
  ASSERT_EQ(w().client.cy, 702) << "frame " << w().frame.cx << " x " << w().frame.cy;
  struct Place {
    uint32_t id;
    int x, y, cx, cy;
  };
  std::vector<Place> expected = {
      {203, 4, 110, 501, 570}, {204, 509, 110, 501, 570}, {205, 4, 93, 471, 13},
      {206, 541, 93, 471, 13}, {212, 477, 89, 22, 21},    {211, 497, 89, 22, 21},
      {210, 517, 89, 22, 21},  {209, 7, 686, 1002, 12},
  };
  for (int i = 0; i < 4; ++i) expected.push_back({kDrive1 + i, 0, 66 - 22 * i, 147, 24});
  const int columns[] = {145, 290, 435, 580, 725, 870};
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 6; ++col)
      expected.push_back({kFunction1 + 6 * row + col, columns[col], 66 - 22 * row, 147, 24});
  for (const Place& p : expected) {
    auto child = w().Child(p.id);
    ASSERT_TRUE(child) << p.id;
    EXPECT_EQ(child->x, p.x) << "id " << p.id;
    EXPECT_EQ(child->y, p.y) << "id " << p.id;
    EXPECT_EQ(child->cx, p.cx) << "id " << p.id;
    EXPECT_EQ(child->cy, p.cy) << "id " << p.id;
    EXPECT_TRUE(child->visible) << "id " << p.id;
  }
  EXPECT_EQ(w().Text(212), "<");
  EXPECT_EQ(w().Text(211), "<>");
  EXPECT_EQ(w().Text(210), ">");
  EXPECT_EQ(w().Text(kFunction1), "All");
  EXPECT_EQ(w().Text(kFunction1 + 1), "Copy");
  EXPECT_EQ(w().Text(kFunction1 + 2), "w/c Select");
  // (570 - 35) / 12 rows fit.
  EXPECT_EQ(w().Items(kLeftList).value("rows_visible", 0), 44);
}

// Button 2 on the drive column turns the page: 4 to 7, 8 to 11, then 0 to 3 again; button 1
// on the second button of the third page opens the target of drive button 9 (from 0).
TEST_F(MainWindowTest, DrivePagesFlipWithButton2) {
  auto labels = [&] {
    std::vector<std::string> out;
    for (uint32_t id = kDrive1; id < kDrive1 + 4; ++id) out.push_back(w().Text(id));
    return out;
  };
  using Labels = std::vector<std::string>;
  EXPECT_EQ(labels(), (Labels{"Drv1", "Drv2", "Drv3", "Drv4"}));
  ASSERT_TRUE(w().ClickChild(kDrive1 + 2, "click2"));
  EXPECT_EQ(labels(), (Labels{"Drv5", "Drv6", "Drv7", "Drv8"}));
  ASSERT_TRUE(w().ClickChild(kDrive1, "click2"));
  EXPECT_EQ(labels(), (Labels{"Drv9", "Drv10", "Drv11", "Drv12"}));

  ASSERT_TRUE(w().ClickChild(kDrive1 + 1));
  EXPECT_EQ(w().Text(kLeftPath), "C:\\right\\r10");
  EXPECT_EQ(w().Active(kLeftList), 1);
  EXPECT_EQ(w().Text(kRightPath), "C:\\right") << "the target panel stays";

  ASSERT_TRUE(w().ClickChild(kDrive1 + 3, "click2"));
  EXPECT_EQ(labels(), (Labels{"Drv1", "Drv2", "Drv3", "Drv4"}));
  ResetPanels();
}

// Button 2 held on a function button shows its button-2 function; dragged off, the button-1
// name comes back; released over the button, the button-2 request runs (here "All").
TEST_F(MainWindowTest, Button2TracksAFunctionButton) {
  ResetPanels();
  const uint32_t button = kFunction1 + 1;  // Copy / All
  auto b = w().Child(button);
  ASSERT_TRUE(b);
  auto hilite = [&] { return ui().Items(b->hwnd).value("hilite", false); };

  ASSERT_TRUE(ui().Mouse(b->hwnd, b->cx / 2, b->cy / 2, "down2") && ui().WaitIdle());
  EXPECT_EQ(w().Text(button), "All");
  EXPECT_TRUE(hilite());
  ASSERT_TRUE(ui().Mouse(b->hwnd, b->cx / 2, b->cy + 40, "move") && ui().WaitIdle());
  EXPECT_EQ(w().Text(button), "Copy");
  EXPECT_FALSE(hilite());
  ASSERT_TRUE(ui().Mouse(b->hwnd, b->cx / 2, b->cy / 2, "move") && ui().WaitIdle());
  EXPECT_EQ(w().Text(button), "All");
  EXPECT_TRUE(hilite());
  EXPECT_TRUE(w().Selected(kLeftList).empty()) << "nothing runs while the button is held";
  ASSERT_TRUE(ui().Mouse(b->hwnd, b->cx / 2, b->cy / 2, "up2") && ui().WaitIdle());
  EXPECT_EQ(w().Text(button), "Copy");
  EXPECT_FALSE(hilite());
  EXPECT_EQ(w().Selected(kLeftList).size(), w().Rows(kLeftList).size()) << "All selected every row";

  // None on button 2 of the first button; then a release away from the button runs nothing.
  ASSERT_TRUE(w().ClickChild(kFunction1, "click2"));
  EXPECT_TRUE(w().Selected(kLeftList).empty());
  ASSERT_TRUE(ui().Mouse(b->hwnd, b->cx / 2, b->cy / 2, "down2") && ui().WaitIdle());
  ASSERT_TRUE(ui().Mouse(b->hwnd, b->cx / 2, b->cy + 40, "move") && ui().WaitIdle());
  ASSERT_TRUE(ui().Mouse(b->hwnd, b->cx / 2, b->cy + 40, "up2") && ui().WaitIdle());
  EXPECT_EQ(w().Text(button), "Copy");
  EXPECT_FALSE(hilite());
  EXPECT_TRUE(w().Selected(kLeftList).empty());

  // A button bound to nothing for button 2 shows an empty text while held and runs nothing.
  auto reread = w().Child(kFunction1 + 3);
  ASSERT_TRUE(reread);
  ASSERT_TRUE(ui().Mouse(reread->hwnd, 10, 10, "down2") && ui().WaitIdle());
  EXPECT_EQ(w().Text(kFunction1 + 3), "");
  ASSERT_TRUE(ui().Mouse(reread->hwnd, 10, 10, "up2") && ui().WaitIdle());
  EXPECT_EQ(w().Text(kFunction1 + 3), "ReRead");
}

TEST_F(MainWindowTest, TabAndArrowsSwitchTheSource) {
  ResetPanels();
  struct Step {
    std::string key;
    int leftActive;
  } steps[] = {
      {"Tab", 0}, {"Tab", 1}, {"Left", 1}, {"Right", 0}, {"Right", 0}, {"Left", 1},
  };
  for (const Step& s : steps) {
    ASSERT_TRUE(w().Press(s.key)) << s.key;
    EXPECT_EQ(w().Active(kLeftList), s.leftActive) << s.key;
    EXPECT_EQ(w().Active(kRightList), 1 - s.leftActive) << s.key;
  }
  // The information line shows the counters of the panel that became the source.
  ASSERT_TRUE(w().Press("Tab"));
  EXPECT_EQ(w().InfoLine(), Counters(0, 12, 0, 8, 0, 56));
  ASSERT_TRUE(w().Press("Tab"));
  const Totals left = LeftTotals();
  EXPECT_EQ(w().InfoLine(), Counters(0, left.dirs, 0, left.files, 0, left.bytes));
}

// Enter with no path box focused goes into the source panel's path box; a typed path and Enter
// read it into that panel, which becomes the source.
TEST_F(MainWindowTest, EnterInAndOutOfThePathBoxes) {
  ResetPanels();
  ASSERT_TRUE(w().Press("Enter"));
  EXPECT_TRUE(w().Child(kLeftPath)->focus);
  ASSERT_TRUE(w().Press("End"));
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(ui().Key("Backspace"));
  ASSERT_TRUE(w().Type("C:\\left\\sub"));
  ASSERT_TRUE(w().Press("Enter"));
  EXPECT_FALSE(w().Child(kLeftPath)->focus);
  EXPECT_EQ(w().Text(kLeftPath), "C:\\left\\sub");
  EXPECT_GE(w().RowOf(kLeftList, "inner.txt"), 0);
  EXPECT_EQ(w().Active(kLeftList), 1);

  ASSERT_TRUE(w().Press("Tab"));
  ASSERT_TRUE(w().Press("Enter"));
  EXPECT_TRUE(w().Child(kRightPath)->focus);
  ASSERT_TRUE(w().Press("End"));
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(ui().Key("Backspace"));
  ASSERT_TRUE(w().Type("C:\\left"));
  ASSERT_TRUE(w().Press("Enter"));
  EXPECT_GE(w().RowOf(kRightList, "file01.txt"), 0);
  EXPECT_EQ(w().Active(kRightList), 1);
  EXPECT_EQ(w().Active(kLeftList), 0);

  // A typed path is shown and kept as read: slashes, "." and ".." taken out.
  for (const auto& [typed, shown] :
       std::vector<std::pair<std::string, std::string>>{{"c:/left/sub", "c:\\left\\sub"},
                                                        {"C:\\left\\sub\\..", "C:\\left"},
                                                        {"C:\\left//./sub\\", "C:\\left\\sub"}}) {
    ASSERT_TRUE(w().EnterPath(kRightPath, typed));
    EXPECT_EQ(w().Text(kRightPath), shown) << typed;
    EXPECT_GE(w().RowOf(kRightList, shown.size() > 7 ? "inner.txt" : "file01.txt"), 0) << typed;
  }

  // A path typed into the inactive panel's box makes that panel the source.
  ASSERT_TRUE(w().EnterPath(kLeftPath, "C:\\left"));
  EXPECT_EQ(w().Active(kLeftList), 1);
  EXPECT_EQ(w().Active(kRightList), 0);
  ResetPanels();
}

// Text in several scripts, typed through the channel's text request, reaches the path box as
// it was typed (combining marks and characters beyond 16 bits included), and the program reads
// the directory it names.
TEST_F(MainWindowTest, APathTypedInEveryScriptReachesTheBoxAndIsRead) {
  const std::string name = "Жук λ 日本語 مرحبا שלום 😀 cafe\u0301";
  const fs::path dir = fs::path(w().c) / "left" / name;
  ASSERT_TRUE(fs::create_directory(dir));
  std::ofstream(dir / "inside.txt") << "x";
  ASSERT_TRUE(w().EnterPath(kLeftPath, "C:\\left\\" + name)) << ui().LastError();
  EXPECT_EQ(w().Text(kLeftPath), "C:\\left\\" + name);
  EXPECT_GE(w().RowOf(kLeftList, "inside.txt"), 0);
  if (std::string shot = ScreenshotPath("korvane-path-in-scripts.png"); !shot.empty())
    ui().Screenshot(shot, w().frame.hwnd);
  ResetPanels();
  fs::remove_all(dir);
}

// The selected counters follow clicks, drags and the wildcard commands.
TEST_F(MainWindowTest, CountersFollowClicksDragsAndWildcards) {
  ResetPanels();
  const Totals t = LeftTotals();
  const int file01 = w().RowOf(kLeftList, "file01.txt");
  const int docs = w().RowOf(kLeftList, "docs");
  ASSERT_GE(file01, 0);
  ASSERT_GE(docs, 0);

  ASSERT_TRUE(w().ClickRow(kLeftList, file01));
  EXPECT_EQ(w().InfoLine(), Counters(0, t.dirs, 1, t.files, 10, t.bytes));
  EXPECT_EQ(w().Selected(kLeftList), std::vector<int>{file01});
  ASSERT_TRUE(w().ClickRow(kLeftList, docs));
  EXPECT_EQ(w().InfoLine(), Counters(1, t.dirs, 1, t.files, 10, t.bytes));
  ASSERT_TRUE(w().ClickRow(kLeftList, file01));
  ASSERT_TRUE(w().ClickRow(kLeftList, docs));
  EXPECT_EQ(w().InfoLine(), Counters(0, t.dirs, 0, t.files, 0, t.bytes));

  // A drag from file02 down over file05 selects the four; dragging back up keeps them.
  const int file02 = w().RowOf(kLeftList, "file02.txt");
  ASSERT_TRUE(w().MouseOnRow(kLeftList, file02, "down1"));
  ASSERT_TRUE(w().MouseOnRow(kLeftList, file02 + 3, "move"));
  ASSERT_TRUE(w().MouseOnRow(kLeftList, file02 + 1, "move"));
  ASSERT_TRUE(w().MouseOnRow(kLeftList, file02 + 1, "up1"));
  EXPECT_EQ(w().Selected(kLeftList),
            (std::vector<int>{file02, file02 + 1, file02 + 2, file02 + 3}));
  EXPECT_EQ(w().InfoLine(), Counters(0, t.dirs, 4, t.files, 20 + 30 + 40 + 50, t.bytes));

  // w/c Select adds the .log files (4, 8 ... 24, and file04 was selected already).
  ASSERT_TRUE(w().ClickChild(kFunction1 + 2));
  auto prompt = w().TopLevel(600);
  ASSERT_TRUE(prompt) << "the entry dialog asks for the pattern";
  ASSERT_TRUE(w().Type("*.LOG"));
  ASSERT_TRUE(w().Press("Enter"));
  EXPECT_FALSE(w().TopLevel(600));
  std::set<std::string> selected;
  for (int row : w().Selected(kLeftList)) selected.insert(w().Names(kLeftList)[row]);
  EXPECT_EQ(selected, (std::set<std::string>{"file02.txt", "file03.txt", "file04.log", "file05.txt",
                                             "file08.log", "file12.log", "file16.log", "file20.log",
                                             "file24.log"}));
  EXPECT_EQ(w().InfoLine(), Counters(0, t.dirs, 9, t.files,
                                     20 + 30 + 40 + 50 + 80 + 120 + 160 + 200 + 240, t.bytes));

  // w/c Deselect (button 2 of the same button) takes the .txt files away again.
  ASSERT_TRUE(w().ClickChild(kFunction1 + 2, "click2"));
  ASSERT_TRUE(w().TopLevel(600));
  ASSERT_TRUE(w().Type("*.txt"));
  ASSERT_TRUE(w().Press("Enter"));
  EXPECT_EQ(w().Selected(kLeftList).size(), 6u);
  EXPECT_EQ(w().InfoLine(),
            Counters(0, t.dirs, 6, t.files, 40 + 80 + 120 + 160 + 200 + 240, t.bytes));

  // With a directory selected too, this is the picture of selected rows for the note.
  if (std::string shot = ScreenshotPath("korvane-main-large-selected.png"); !shot.empty()) {
    ASSERT_TRUE(w().ClickRow(kLeftList, docs));
    EXPECT_TRUE(ui().Screenshot(shot)) << ui().LastError();
    ASSERT_TRUE(w().ClickRow(kLeftList, docs, 40));
  }

  // A cancelled prompt changes nothing.
  ASSERT_TRUE(w().ClickChild(kFunction1 + 2));
  ASSERT_TRUE(w().TopLevel(600));
  ASSERT_TRUE(w().Press("Esc"));
  EXPECT_EQ(w().Selected(kLeftList).size(), 6u);
  ResetPanels();
}

// The three path buttons copy or swap the panels' directories.
TEST_F(MainWindowTest, PathButtonsCopyAndSwapTheDirectories) {
  ResetPanels();
  ASSERT_TRUE(w().EnterPath(kLeftPath, "C:\\left\\sub"));
  struct Step {
    uint32_t button;
    std::string left, right;
  } steps[] = {
      {211, "C:\\right", "C:\\left\\sub"},      // "<>"
      {211, "C:\\left\\sub", "C:\\right"},      // and back
      {210, "C:\\left\\sub", "C:\\left\\sub"},  // ">"
  };
  for (const Step& step : steps) {
    ASSERT_TRUE(w().ClickChild(step.button));
    EXPECT_EQ(w().Text(kLeftPath), step.left) << step.button;
    EXPECT_EQ(w().Text(kRightPath), step.right) << step.button;
  }
  EXPECT_GE(w().RowOf(kRightList, "inner.txt"), 0);
  ASSERT_TRUE(w().EnterPath(kRightPath, "C:\\right"));
  ASSERT_TRUE(w().ClickChild(212));  // "<"
  EXPECT_EQ(w().Text(kLeftPath), "C:\\right");
  EXPECT_GE(w().RowOf(kLeftList, "right1.dat"), 0);
  ResetPanels();
}

// A click into the inactive list makes it the source and shows its counters.
TEST_F(MainWindowTest, AClickIntoTheOtherListMakesItTheSource) {
  ResetPanels();
  const int row = w().RowOf(kRightList, "right1.dat");
  ASSERT_GE(row, 0);
  ASSERT_TRUE(w().ClickRow(kRightList, row));
  EXPECT_EQ(w().Active(kRightList), 1);
  EXPECT_EQ(w().Active(kLeftList), 0);
  EXPECT_EQ(w().InfoLine(), Counters(0, 12, 1, 8, 7, 56));
  ResetPanels();
}

TEST_F(MainWindowTest, AboutBoxOpensCentredAndEscCloses) {
  ASSERT_TRUE(w().MenuCommand("~Help", "~About")) << w().error;
  auto box = w().TopLevel(1001);
  ASSERT_TRUE(box) << "the About box";
  EXPECT_EQ(box->text, "Korvane general information");
  auto desktop = ui().Desktop();
  EXPECT_EQ(box->x, (desktop.value("width", 0) - box->cx) / 2);
  EXPECT_EQ(box->y, (desktop.value("height", 0) - box->cy) / 2);
  auto field = [&](uint32_t id) {
    auto f = ui().FindDescendant(box->hwnd, id);
    return f ? f->text : std::string("<none>");
  };
  EXPECT_FALSE(field(1005).empty());
  EXPECT_FALSE(field(1006).empty());
  EXPECT_EQ(field(1007), "Mar  6 1994");
  EXPECT_EQ(field(1008), "02:04:14");
  if (std::string shot = ScreenshotPath("korvane-about-large.png"); !shot.empty()) {
    EXPECT_TRUE(ui().Screenshot(shot)) << ui().LastError();
  }
  ASSERT_TRUE(w().Press("Esc"));
  EXPECT_FALSE(w().TopLevel(1001));
}

// A DOS command session needs an emulator; without one the start is refused and said so.
TEST_F(MainWindowTest, ADosSessionWithoutAnEmulatorIsRefused) {
  if (!FindProgramOnPath("dosbox").empty()) GTEST_SKIP() << "dosbox is installed";
  ASSERT_TRUE(w().MenuCommand("~Cmd lines", "~DOS Win")) << w().error;
  auto box = w().TopLevel(99);
  ASSERT_TRUE(box) << "the notification";
  EXPECT_EQ(box->text, "Korvane notification!");
  auto text = ui().FindDescendant(box->hwnd, 100);
  ASSERT_TRUE(text);
  EXPECT_EQ(text->text, "Error executing !") << "the program text is empty for a session";
  ASSERT_TRUE(w().Press("Enter"));
  EXPECT_FALSE(w().TopLevel(99));
  EXPECT_TRUE(ui().Find([&](const WindowEntry& e) { return e.hwnd == w().client.hwnd; })->enabled);
}

// "~Save window config" writes the frame's position and size and nothing else.
TEST_F(MainWindowTest, SaveWindowConfigWritesThePlacement) {
  // The placement keys are taken out of the file first, so that only a write can bring them
  // back; the program reads the file only at start-up.
  std::string before;
  {
    std::istringstream in(w().IniText());
    for (std::string line; std::getline(in, line);)
      if (line.rfind("POSX=", 0) && line.rfind("POSY=", 0) && line.rfind("CX=", 0) &&
          line.rfind("CY=", 0))
        before += line + "\n";
    WriteFile(w().program.HomeDir() + "/Korvex.ini", before);
  }
  ASSERT_TRUE(w().MenuCommand("~Korvane", "~Save window config")) << w().error;
  ASSERT_TRUE(w().Refresh());
  const std::string after = w().IniText();
  auto value = [&](const std::string& text, const std::string& key) {
    size_t at = text.find("\n" + key + "=");
    if (at == std::string::npos) return std::string("<none>");
    at += key.size() + 2;
    return text.substr(at, text.find('\n', at) - at);
  };
  EXPECT_EQ(value(after, "POSX"), std::to_string(w().frame.x));
  EXPECT_EQ(value(after, "POSY"), std::to_string(w().frame.y));
  EXPECT_EQ(value(after, "CX"), std::to_string(w().frame.cx));
  EXPECT_EQ(value(after, "CY"), std::to_string(w().frame.cy));
  // Every other line is as it was.
  auto others = [](const std::string& text) {
    std::set<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
      if (line.rfind("POSX=", 0) && line.rfind("POSY=", 0) && line.rfind("CX=", 0) &&
          line.rfind("CY=", 0))
        lines.insert(line);
    return lines;
  };
  EXPECT_EQ(others(after), others(before));
}

// A path that does not exist, a drive that is not mapped and a directory that cannot be read:
// the panel shows "<no directory read>", the typed text stays, nothing changes on disk.
TEST_F(MainWindowTest, PathsThatCannotBeRead) {
  ResetPanels();
  fs::create_directories(w().c + "/locked");
  ::chmod((w().c + "/locked").c_str(), 0);
  const auto disk = Snapshot(w().program.ScratchDir() + "/c");
  std::vector<std::string> paths = {"C:\\nosuch", "C:\\left\\file01.txt\\x", "Q:\\",
                                    "C:\\nosuch\\deeper"};
  if (::geteuid() != 0) paths.push_back("C:\\locked");
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    ASSERT_TRUE(w().EnterPath(kLeftPath, path));
    EXPECT_EQ(w().Text(kLeftPath), path);
    EXPECT_TRUE(w().Rows(kLeftList).empty());
    EXPECT_EQ(w().Items(kLeftList)["header"][0], "<no directory read>");
    EXPECT_EQ(w().Active(kLeftList), 1);
    ASSERT_TRUE(w().ClickRow(kLeftList, 0));  // a click on the empty list changes nothing
    EXPECT_TRUE(w().Selected(kLeftList).empty());
  }
  // Copy with the target unreadable: the operation ends before it touches any entry.
  ASSERT_TRUE(w().EnterPath(kRightPath, "C:\\nosuch"));
  ASSERT_TRUE(w().EnterPath(kLeftPath, "C:\\left"));
  ASSERT_TRUE(w().ClickRow(kLeftList, w().RowOf(kLeftList, "file01.txt")));
  ASSERT_TRUE(w().ClickChild(kFunction1 + 1));
  EXPECT_EQ(w().InfoLine(), "Availible target dir required!");
  EXPECT_TRUE(ui().Find([&](const WindowEntry& e) { return e.hwnd == w().client.hwnd; })->enabled)
      << "the main window is enabled again";
  EXPECT_EQ(w().Selected(kLeftList), std::vector<int>{w().RowOf(kLeftList, "file01.txt")})
      << "no entry touched";
  ::chmod((w().c + "/locked").c_str(), 0755);
  EXPECT_EQ(Snapshot(w().program.ScratchDir() + "/c"), disk);
  ResetPanels();
}

// A directory deleted behind the program's back, then clicked and opened: the row still
// shows, the click only selects it, and opening it finds nothing and says so.
TEST_F(MainWindowTest, ADirectoryDeletedWhileShown) {
  ResetPanels();
  const int row = w().RowOf(kLeftList, "gone");
  ASSERT_GE(row, 0);
  fs::remove(w().c + "/left/gone");
  const auto disk = Snapshot(w().program.ScratchDir() + "/c");
  ASSERT_TRUE(w().ClickRow(kLeftList, row));
  EXPECT_EQ(w().Selected(kLeftList), std::vector<int>{row});
  EXPECT_NE(w().InfoLine().find("Dirs: 001/"), std::string::npos) << w().InfoLine();
  ASSERT_TRUE(w().MouseOnRow(kLeftList, row, "dbl1", 40));
  ASSERT_TRUE(ui().WaitIdle());
  EXPECT_TRUE(w().program.Running());
  // The worker's answer races with the refresh that the double-click's last release asks for,
  // so the counters may stand there instead; never anything else.
  const Totals t = LeftTotals();
  const std::string info = w().InfoLine();
  EXPECT_TRUE(info == "The file does not exist on disk!" ||
              info == Counters(0, t.dirs + 1, 0, t.files, 0, t.bytes))
      << info;
  EXPECT_EQ(w().Text(kLeftPath), "C:\\left");
  EXPECT_GE(w().RowOf(kLeftList, "gone"), 0) << "the panel is not read again by itself";
  EXPECT_FALSE(w().TopLevel(99)) << "no box to answer";
  EXPECT_EQ(Snapshot(w().program.ScratchDir() + "/c"), disk);
  fs::create_directories(w().c + "/left/gone");
  ResetPanels();
}

// While a long operation runs the client is disabled: list clicks and keys change nothing.
// The "File not found!" question of a Copy whose entry was deleted holds the operation.
TEST_F(MainWindowTest, BusyWhileAnOperationAsks) {
  ResetPanels();
  const int row = w().RowOf(kLeftList, "victim.txt");
  ASSERT_GE(row, 0);
  ASSERT_TRUE(w().ClickRow(kLeftList, row));
  fs::remove(w().c + "/left/victim.txt");
  const auto disk = Snapshot(w().program.ScratchDir() + "/c");
  ASSERT_TRUE(w().ClickChild(kFunction1 + 1));  // Copy
  auto box = w().TopLevel(99);
  ASSERT_TRUE(box) << "the File not found! question";
  auto text = ui().FindDescendant(box->hwnd, 100);
  ASSERT_TRUE(text);
  EXPECT_EQ(text->text, "File not found!\nContinue with next file?");
  EXPECT_EQ(box->text, "Korvane - Error!");
  EXPECT_FALSE(ui().Find([&](const WindowEntry& e) { return e.hwnd == w().client.hwnd; })->enabled)
      << "the client is disabled while busy";
  // The question is modal to the main frame, so the frame, its menu and the client take no
  // input: a Tab goes to the question and leaves the source panel as it was.
  EXPECT_FALSE(ui().Find([&](const WindowEntry& e) { return e.hwnd == w().frame.hwnd; })->enabled);
  ASSERT_TRUE(w().Press("Tab"));
  EXPECT_EQ(w().Active(kLeftList), 1);
  EXPECT_EQ(w().Active(kRightList), 0);
  // A click into the list is ignored while busy.
  ASSERT_TRUE(w().ClickRow(kLeftList, w().RowOf(kLeftList, "file01.txt")));
  EXPECT_EQ(w().Selected(kLeftList), std::vector<int>{row});

  ASSERT_TRUE(w().Press("Esc"));  // no Cancel button: Esc does nothing
  ASSERT_TRUE(w().TopLevel(99));
  auto no = ui().FindDescendant(box->hwnd, 7);  // MBID_NO
  ASSERT_TRUE(no);
  ASSERT_TRUE(ui().ClickCentre(*no) && ui().WaitIdle());
  EXPECT_FALSE(w().TopLevel(99));
  EXPECT_TRUE(ui().Find([&](const WindowEntry& e) { return e.hwnd == w().client.hwnd; })->enabled);
  EXPECT_EQ(Snapshot(w().program.ScratchDir() + "/c"), disk);
  WriteFile(w().c + "/left/victim.txt", "doomed");
  ResetPanels();
}

constexpr std::array<int, 3> kWhite{255, 255, 255}, kPaleGray{204, 204, 204},
    kDarkGray{128, 128, 128}, kDarkPink{128, 0, 128}, kBlue{0, 0, 255}, kBlack{0, 0, 0};

// The pixels that make the main window's look: the active header white on dark pink and the
// other one black on pale grey, directory rows in their own colours, selected rows inverted,
// and the raised frame round the information line.
TEST_F(MainWindowTest, ThePixelsOfHeadersRowsAndTheInformationLine) {
  ResetPanels();
  const int docs = w().RowOf(kLeftList, "docs");
  const int file01 = w().RowOf(kLeftList, "file01.txt");
  ASSERT_TRUE(w().ClickRow(kLeftList, docs));
  ASSERT_TRUE(w().ClickRow(kLeftList, file01));
  const std::string shot = w().program.ScratchDir() + "/look.png";
  ASSERT_TRUE(ui().Screenshot(shot, w().client.hwnd)) << ui().LastError();
  Picture p;
  ASSERT_TRUE(p.Load(shot));
  ASSERT_EQ(p.width, 1016);
  ASSERT_EQ(p.height, 702);

  auto left = w().Child(kLeftList), right = w().Child(kRightList);
  ASSERT_TRUE(left && right);
  const int H = left->cy, T = H - (H - 35) % 12;
  // Header bands (T - 15 .. H) in client coordinates.
  const int headerY0 = left->y + T - 13, headerY1 = left->y + H - 2;
  EXPECT_EQ(p.At(left->x + 40, headerY0 + 2), kDarkPink) << "active header background";
  EXPECT_TRUE(p.Has(left->x + left->cx - 120, headerY0, left->x + left->cx - 4, headerY1, kWhite))
      << "its text";
  EXPECT_EQ(p.At(right->x + 40, headerY0 + 2), kPaleGray) << "inactive header background";
  EXPECT_TRUE(
      p.Has(right->x + right->cx - 120, headerY0, right->x + right->cx - 4, headerY1, kBlack));

  auto band = [&](const WindowEntry& list,
                  int row) {  // y range of a visible row, client coordinates
    const int top = list.y + T - 20 - 12 * row;
    return std::pair<int, int>{top - 11, top};
  };
  auto [dy0, dy1] = band(*left, docs);
  EXPECT_EQ(p.At(left->x + 300, dy0 + 5), kDarkPink) << "a selected directory row";
  EXPECT_TRUE(p.Has(left->x + 4, dy0, left->x + 40, dy1, kWhite));
  auto [fy0, fy1] = band(*left, file01);
  EXPECT_EQ(p.At(left->x + 300, fy0 + 5), kDarkGray) << "a selected file row";
  auto [gy0, gy1] = band(*left, w().RowOf(kLeftList, "gone"));
  EXPECT_EQ(p.At(left->x + 300, gy0 + 5), kPaleGray) << "an unselected directory row";
  EXPECT_TRUE(p.Has(left->x + 4, gy0, left->x + 40, gy1, kBlue))
      << "its text in the directories' colour";

  // The raised box at (4, 683), 1008 x 16: white left and top edges, dark grey right and bottom.
  EXPECT_EQ(p.At(4, 690), kWhite);
  EXPECT_EQ(p.At(500, 699), kWhite);
  EXPECT_EQ(p.At(1012, 690), kDarkGray);
  EXPECT_EQ(p.At(500, 683), kDarkGray);
  ResetPanels();
}

// Exit ends the program with code 0 and deletes the temporary files, and only those.
TEST(MainWindowExit, ExitEndsAndDeletesTheTemporaryFiles) {
  MainWindow w;
  ASSERT_TRUE(
      w.Start(StartSettings{},
              [](const std::string& c) {
                for (const char* name : {"KXMulti.Cmd", "KXAdd.Cmd", "Korvex.$$$", "keep.txt"})
                  WriteFile(c + "/tmp/" + name, "t");
              }))
      << w.error << w.program.Log();
  // The program may end before the menu command's last answer reaches us; then only the end
  // of the program tells.
  const bool answered = w.MenuCommand("~Korvane", "E~xit");
  ASSERT_TRUE(w.program.WaitExit(std::chrono::milliseconds(10000)))
      << "still running" << (answered ? "" : "; the menu: " + w.error);
  ASSERT_TRUE(w.program.ExitStatus().has_value());
  EXPECT_TRUE(WIFEXITED(*w.program.ExitStatus()));
  EXPECT_EQ(WEXITSTATUS(*w.program.ExitStatus()), 0);
  for (const char* name : {"KXMulti.Cmd", "KXAdd.Cmd", "Korvex.$$$"})
    EXPECT_FALSE(fs::exists(w.c + "/tmp/" + name)) << name;
  EXPECT_TRUE(fs::exists(w.c + "/tmp/keep.txt"));
}

// A frame too small for the layout is made at least 640 x 480 (500 high in the large layout,
// where a saved height below 500 is raised to 500 at start-up).
TEST(MainWindowMinimumSize, TooSmallFramesGrow) {
  struct Case {
    std::string desktop;
    int cx, cy, expectCx, expectCy;
  } cases[] = {
      {"800x600", 400, 300, 640, 480},
      {"800x600", 700, 300, 692, 480},  // a height correction takes the client's width
      {"1024x768", 800, 480, 800, 500},
      {"1024x768", 500, 450, 640, 500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.desktop + " " + std::to_string(c.cx) + " x " + std::to_string(c.cy));
    MainWindow w;
    StartSettings settings;
    settings.desktop = c.desktop;
    settings.posX = 10;
    settings.posY = 20;
    settings.cx = c.cx;
    settings.cy = c.cy;
    ASSERT_TRUE(w.Start(settings)) << w.error << w.program.Log();
    EXPECT_EQ(w.frame.cx, c.expectCx);
    EXPECT_EQ(w.frame.cy, c.expectCy);
    EXPECT_GE(w.client.cx, 632);
    EXPECT_GE(w.client.cy, 434);
  }
}

// Without autoread directories both panels start unread: "<no directory read>" in the
// headers, empty lists and path boxes, zero counters; the left panel is still the source.
TEST(MainWindowFirstReading, WithoutAutoReadBothPanelsStayUnread) {
  MainWindow w;
  StartSettings settings;
  settings.autoRead = false;
  ASSERT_TRUE(w.Start(settings)) << w.error << w.program.Log();
  for (uint32_t list : {kLeftList, kRightList}) {
    EXPECT_TRUE(w.Rows(list).empty()) << list;
    EXPECT_EQ(w.Items(list)["header"][0], "<no directory read>") << list;
  }
  EXPECT_EQ(w.Text(kLeftPath), "");
  EXPECT_EQ(w.Text(kRightPath), "");
  EXPECT_EQ(w.Active(kLeftList), 1);
  EXPECT_EQ(w.Active(kRightList), 0);
  EXPECT_EQ(w.InfoLine(), "Dirs: 000/000    Files: 000/000    Bytes: 00000000/00000000");
  // Typing a path reads it as usual.
  ASSERT_TRUE(w.EnterPath(kLeftPath, "C:\\left"));
  EXPECT_EQ(w.Text(kLeftPath), "C:\\left");
  EXPECT_TRUE(w.Rows(kLeftList).empty()) << "an empty directory";
  EXPECT_EQ(w.Items(kLeftList)["header"][0], "");
}

// The normal layout on an 800 x 600 desktop: every child where the layout puts it for the
// client's size.
TEST(MainWindowNormalLayout, ChildrenFollowTheClientSize) {
  MainWindow w;
  StartSettings settings;
  settings.desktop = "800x600";
  settings.posX = 20;
  settings.posY = 30;
  settings.cx = 760;
  settings.cy = 540;
  ASSERT_TRUE(w.Start(settings, FillDrive)) << w.error << w.program.Log();
  const int W = w.client.cx, H = w.client.cy;
  EXPECT_EQ(w.frame.cx, 760);
  EXPECT_EQ(w.frame.cy, 540);
  const int unit = W / 7, bw = unit + 2, pw = (W - 14) / 2;
  struct Place {
    uint32_t id;
    int x, y, cx, cy;
  } expected[] = {
      {203, 4, 110, pw, H - 132}, {204, pw + 8, 110, pw, H - 132},
      {205, 4, 93, pw - 30, 13},  {206, pw + 40, 93, pw - 30, 13},
      {212, pw - 24, 89, 22, 21}, {211, pw - 4, 89, 22, 21},
      {210, pw + 16, 89, 22, 21}, {209, 7, H - 16, W - 14, 12},
      {11, 0, 66, bw, 24},        {14, 0, 0, bw, 24},
      {20, unit, 66, bw, 24},     {43, unit * 6, 0, bw, 24},
  };
  for (const Place& p : expected) {
    auto child = w.Child(p.id);
    ASSERT_TRUE(child) << p.id;
    EXPECT_EQ(child->x, p.x) << "id " << p.id;
    EXPECT_EQ(child->y, p.y) << "id " << p.id;
    EXPECT_EQ(child->cx, p.cx) << "id " << p.id;
    EXPECT_EQ(child->cy, p.cy) << "id " << p.id;
  }
  if (std::string shot = ScreenshotPath("korvane-main-normal.png"); !shot.empty()) {
    EXPECT_TRUE(w.ui().Screenshot(shot)) << w.ui().LastError();
  }
}

// A home that does not exist (here a relative one, taken from the program's current
// directory) stops the start with a message, exit status 1, and nothing written anywhere.
TEST(MainWindowStart, AMissingHomeIsRefusedAndNothingIsWritten) {
  ProgramUnderTest program;
  ASSERT_TRUE(program.Prepare());
  LaunchOptions options;
  options.program = KORVANE_BINARY;
  options.env = {{"KORVANE_HOME", "missing"}};
  ASSERT_TRUE(program.Start(options)) << program.LastError();
  AutomationClient& ui = program.Client();
  std::optional<WindowEntry> box;
  ASSERT_TRUE(ui.WaitUntil([&] {
    box = ui.Find([](const WindowEntry& e) { return e.id == 99 && e.parent == 1 && e.visible; });
    return box.has_value();
  })) << program.Log();
  auto text = ui.FindDescendant(box->hwnd, 100);
  ASSERT_TRUE(text);
  EXPECT_NE(text->text.find("KORVANE_HOME=missing names " + program.ScratchDir() + "/missing"),
            std::string::npos)
      << text->text;
  EXPECT_FALSE(ui.Find([](const WindowEntry& e) { return e.id == kClientId; })) << "no main window";
  ASSERT_TRUE(ui.Key("Enter"));
  ASSERT_TRUE(program.WaitExit(std::chrono::milliseconds(10000)));
  ASSERT_TRUE(program.ExitStatus().has_value());
  EXPECT_EQ(WEXITSTATUS(*program.ExitStatus()), 1);
  EXPECT_FALSE(fs::exists(program.ScratchDir() + "/missing"));
  for (const auto& [path, size] : Snapshot(program.ScratchDir()))
    EXPECT_EQ(path.find("Korvex.ini"), std::string::npos) << path;
}

// Faults of the drive table are named in one notification once the window is up; the good
// entries still make drives.
TEST(MainWindowStart, FaultsOfTheDriveTableAreNamed) {
  MainWindow w;
  ASSERT_TRUE(w.program.Prepare());
  const std::string scratch = w.program.ScratchDir();
  StartSettings settings;
  settings.env = {{"KORVANE_DRIVES", "C=" + scratch + "/c;=x;E=relative;H=" + scratch + "/home"}};
  ASSERT_TRUE(w.Start(settings)) << w.error << w.program.Log();
  auto box = w.TopLevel(99);
  ASSERT_TRUE(box) << "the notification";
  auto text = w.ui().FindDescendant(box->hwnd, 100);
  ASSERT_TRUE(text);
  EXPECT_NE(text->text.find("The drive table has faults:"), std::string::npos) << text->text;
  EXPECT_NE(text->text.find("\"=x\" names no drive letter"), std::string::npos) << text->text;
  EXPECT_NE(text->text.find("\"E=relative\""), std::string::npos) << text->text;
  ASSERT_TRUE(w.Press("Enter"));
  EXPECT_FALSE(w.TopLevel(99));
  EXPECT_TRUE(w.program.Running());
}

// After the layout grew a frame to its minimum, the children are laid out for the client's
// final size: on an 800 x 600 desktop the start restores the frame to a size below the minimum
// before the stored 640 x 480 is applied, and a frame dragged narrower snaps back.
TEST(MainWindowMinimumSize, ChildrenFollowTheGrownClient) {
  MainWindow w;
  StartSettings settings;
  settings.desktop = "800x600";
  settings.posX = 20;
  settings.posY = 30;
  settings.cx = 640;
  settings.cy = 480;
  ASSERT_TRUE(w.Start(settings, FillDrive)) << w.error << w.program.Log();
  auto expectLaidOut = [&](const char* when) {
    SCOPED_TRACE(when);
    ASSERT_TRUE(w.Refresh());
    const int W = w.client.cx, H = w.client.cy;
    EXPECT_EQ(w.frame.cx, 640);
    EXPECT_EQ(w.frame.cy, 480);
    const int pw = (W - 14) / 2;
    struct Place {
      uint32_t id;
      int x, y, cx, cy;
    } expected[] = {
        {kLeftList, 4, 110, pw, H - 132},
        {kRightList, pw + 8, 110, pw, H - 132},
        {kInfoLine, 7, H - 16, W - 14, 12},
    };
    for (const Place& p : expected) {
      auto child = w.Child(p.id);
      ASSERT_TRUE(child) << p.id;
      EXPECT_EQ(child->x, p.x) << "id " << p.id;
      EXPECT_EQ(child->y, p.y) << "id " << p.id;
      EXPECT_EQ(child->cx, p.cx) << "id " << p.id;
      EXPECT_EQ(child->cy, p.cy) << "id " << p.id;
    }
  };
  expectLaidOut("at the start");
  // The right border dragged to 500 wide.
  const int y = w.frame.cy / 2;
  ASSERT_TRUE(w.ui().Mouse(w.frame.hwnd, w.frame.cx - 2, y, "down1"));
  ASSERT_TRUE(w.ui().Mouse(w.frame.hwnd, 560, y, "move"));
  ASSERT_TRUE(w.ui().Mouse(w.frame.hwnd, 498, y, "move"));
  ASSERT_TRUE(w.ui().Mouse(w.frame.hwnd, 498, y, "up1"));
  ASSERT_TRUE(w.ui().WaitIdle());
  expectLaidOut("after the frame was dragged to 500 wide");
}

// A stored placement the desktop cannot hold starts the program all the same: the frame lies
// wholly on the desktop, no larger than it, and the settings file keeps what it said.
TEST(MainWindowPlacement, StoredValuesBeyondTheDesktop) {
  struct Case {
    const char* name;
    int x, y, cx, cy;
  } cases[] = {
      {"the largest width", 0, 0, 2147483647, 480},
      {"a hundred thousand each way", 0, 0, 100000, 100000},
      {"forty thousand each way", 10, 10, 40000, 40000},
      {"far beyond the right and top edges", 90000, 90000, 700, 500},
      {"far beyond the left and bottom edges", -90000, -90000, 700, 500},
      {"negative sizes", 100, 100, -300, -300},
      {"near the top, grown by the layout", 100, 700, 640, 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MainWindow w;
    StartSettings settings;
    settings.desktop = "1024x768";
    settings.posX = c.x;
    settings.posY = c.y;
    settings.cx = c.cx;
    settings.cy = c.cy;
    ASSERT_TRUE(w.Start(settings)) << w.error << w.program.Log();
    const std::string stored = w.IniText();
    EXPECT_GE(w.frame.dx, 0);
    EXPECT_GE(w.frame.dy, 0);
    EXPECT_LE(w.frame.dx + w.frame.cx, 1024);
    EXPECT_LE(w.frame.dy + w.frame.cy, 768);
    EXPECT_GE(w.client.cx, 632);
    EXPECT_GE(w.client.cy, 434);
    EXPECT_TRUE(w.program.Running());
    EXPECT_EQ(w.IniText(), stored);
    EXPECT_NE(stored.find("CX=" + std::to_string(c.cx) + "\n"), std::string::npos) << stored;
  }
}

// Every way out of the program takes the automation socket with it: Exit, Quit, SIGTERM and
// SIGINT.
TEST(MainWindowExit, TheSocketIsGoneAfterEveryWayOut) {
  struct Case {
    const char* name;
    std::function<void(MainWindow&)> leave;
    int seconds;  // how long the program may take to end
  } cases[] = {
      {"Exit", [](MainWindow& w) { w.MenuCommand("~Korvane", "E~xit"); }, 10},
      {"Quit", [](MainWindow& w) { w.ClickChild(43); }, 10},
      {"SIGTERM", [](MainWindow& w) { ::kill(w.program.Pid(), SIGTERM); }, 10},
      {"SIGINT", [](MainWindow& w) { ::kill(w.program.Pid(), SIGINT); }, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MainWindow w;
    ASSERT_TRUE(w.Start(StartSettings{},
                        [](const std::string& c) { WriteFile(c + "/left/victim.txt", "v"); }))
        << w.error << w.program.Log();
    ASSERT_TRUE(fs::exists(w.program.SocketPath()));
    c.leave(w);
    ASSERT_TRUE(w.program.WaitExit(std::chrono::seconds(c.seconds))) << "still running";
    EXPECT_FALSE(fs::exists(w.program.SocketPath()));
  }
}

// Exit from the menu while busy (without waiting for quiet, which a busy program is not) and
// Yes to the question it asks.
bool ExitAndAnswerYesToTheBusyQuestion(MainWindow& w) {
  constexpr uint32_t kBusyQuestion = 99, kYes = 6;
  if (!w.MenuCommand("~Korvane", "E~xit", false)) return false;
  auto question = w.ui().WaitForWindow(
      [](const WindowEntry& e) { return e.id == kBusyQuestion && e.parent == 1 && e.visible; });
  if (!question) return w.Fail("no busy question");
  auto yes = w.ui().FindDescendant(question->hwnd, kYes);
  if (!yes) return w.Fail("no Yes in the busy question");
  return w.ui().ClickCentre(*yes);
}

// Yes to the busy question in the middle of a copy of many files ends the program after the
// file it is on, far sooner than the shutdown's 15-second limit, and the socket goes with it.
// The copy must outlast the menu's round: small files go by at thousands a second.
TEST(MainWindowExit, ExitWhileBusyEndsAfterTheCurrentFile) {
  constexpr int kFiles = 20000;
  MainWindow w;
  ASSERT_TRUE(w.Start(StartSettings{},
                      [](const std::string& c) {
                        for (int i = 0; i < kFiles; ++i)
                          WriteFile(c + "/left/f" + std::to_string(10000 + i), "some text");
                      }))
      << w.error << w.program.Log();
  constexpr uint32_t kCopy = 20, kAll = 28;
  ASSERT_TRUE(w.ClickChild(kAll));
  ASSERT_TRUE(w.ui().Mouse(w.Hwnd(kCopy), 5, 5, "click1"));
  ASSERT_TRUE(w.ui().WaitForWindow([](const WindowEntry& e) {
    return e.id == 300 && e.parent == 1 && e.visible;
  })) << "the progress dialog";
  ASSERT_TRUE(ExitAndAnswerYesToTheBusyQuestion(w)) << w.error;
  // The limit is generous for a loaded machine; a shutdown that serves the worker's sends one
  // by one with a sleep between them took the whole 15 seconds here.
  EXPECT_TRUE(w.program.WaitExit(std::chrono::seconds(8))) << "still running";
  EXPECT_FALSE(fs::exists(w.program.SocketPath()));
  size_t copied = 0;
  for (auto it = fs::directory_iterator(w.c + "/right"); it != fs::directory_iterator(); ++it) {
    EXPECT_EQ(ReadFile(it->path().string()), "some text") << it->path();
    ++copied;
  }
  EXPECT_LT(copied, static_cast<size_t>(kFiles)) << "the copy stopped before its end";
}

// Yes to the busy question while the worker waits for a program it started: the wait ends as
// Cancel would end it, and the program ends at once instead of at the shutdown's time limit.
TEST(MainWindowExit, ExitWhileWaitingForAProgram) {
  MainWindow w;
  StartSettings settings;
  settings.extraIni =
      "UserFuncCount=1\nUserFunc.0.Name=Nap\nUserFunc.0.CmdLine=sleep 60\n"
      "UserFunc.0.Ext=\nUserFunc.0.ReqSelection=0\nUserFunc.0.AlwaysAsync=1\nButton.19.Type="
      "2\nButton.19.Index=0\n";
  ASSERT_TRUE(w.Start(settings)) << w.error << w.program.Log();
  constexpr uint32_t kNap = 39;  // function button 19
  ASSERT_TRUE(w.ui().Mouse(w.Hwnd(kNap), 5, 5, "click1"));
  ASSERT_TRUE(
      w.ui().WaitUntil([&] { return !w.ClientEnabled(); }, std::chrono::milliseconds(10000)))
      << "busy while the program runs";
  ASSERT_TRUE(ExitAndAnswerYesToTheBusyQuestion(w)) << w.error;
  EXPECT_TRUE(w.program.WaitExit(std::chrono::seconds(8))) << "still running";
  EXPECT_FALSE(fs::exists(w.program.SocketPath()));
}

}  // namespace
