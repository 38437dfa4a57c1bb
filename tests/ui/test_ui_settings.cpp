// The settings notebook in the running program, driven only through the automation channel:
// its pages in both layouts, Use, Save, Load and Cancel, each page's main paths and the edge
// cases that lose or keep settings. Every test starts a program of its own on scratch drives.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/ui/settings_harness.h"

namespace {

using namespace korvane::uitest;

// The screenshots for the note go where KORVANE_SCREENSHOT_DIR says, if it is set.
std::string ScreenshotPath(const std::string& name) {
  const char* dir = std::getenv("KORVANE_SCREENSHOT_DIR");
  return dir && *dir ? std::string(dir) + "/" + name : std::string();
}

class NotebookTest : public ::testing::Test {
 protected:
  // Starts the program with the lines of extraIni in its settings file and opens the notebook.
  void StartAndOpen(const std::string& extraIni = "", const std::string& desktop = "1024x768") {
    StartSettings s;
    s.desktop = desktop;
    s.extraIni = extraIni;
    if (desktop == "800x600") {
      s.posY = 0;
      s.cx = 800;
      s.cy = 580;
    }
    ASSERT_TRUE(w.Start(s)) << w.error << "\n" << w.program.Log();
    ASSERT_TRUE(book.Open()) << book.error;
  }
  Json Items(uint32_t hwnd) { return w.ui().Items(hwnd); }
  std::map<std::string, std::string> Ini() { return IniKeys(w.IniText()); }

  MainWindow w;
  SettingsNotebook book{w};
};

// ---------------------------------------------------------------------------------------------
// The frame: its pages and buttons.

TEST_F(NotebookTest, OpensWithSixPagesInOrderAndEscCancels) {
  StartAndOpen();
  Json items = Items(book.book().hwnd);
  EXPECT_EQ(items["tabs"], Json({"~General", "~Drive buttons", "~Archivers", "~User func's",
                                 "~Buttons", "~Fonts"}));
  EXPECT_EQ(book.TopPage(), 1);
  for (int page = 1; page <= 6; ++page) {
    ASSERT_TRUE(book.Turn(page)) << book.error;
    EXPECT_EQ(book.TopPage(), page);
    auto shown = book.Page(kPageIds[page - 1]);
    ASSERT_TRUE(shown) << "page " << page;
    EXPECT_TRUE(shown->visible);
  }
  ASSERT_TRUE(w.Press("Esc"));
  EXPECT_FALSE(book.IsOpen());
}

// Every page in both layouts with the 3-D boxes on; the notebook's page area is the size the
// pages' boxes were drawn for.
class NotebookLayoutTest : public NotebookTest, public ::testing::WithParamInterface<bool> {};

TEST_P(NotebookLayoutTest, PagesFillThePageArea) {
  const bool large = GetParam();
  StartAndOpen("3DBoxes=1\n", large ? "1024x768" : "800x600");
  for (int page = 1; page <= 6; ++page) {
    ASSERT_TRUE(book.Turn(page)) << book.error;
    auto shown = book.Page(kPageIds[page - 1]);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->cx, large ? 630 : 450);
    EXPECT_EQ(shown->cy, large ? 400 : 320);
    // Every control stands inside the sunken box that frames the page.
    const int left = large ? 6 : 4, right = large ? 630 : 450, top = large ? 389 : 311;
    for (const WindowEntry& c : w.ui().Tree()) {
      if (c.parent != shown->hwnd) continue;
      SCOPED_TRACE("page " + std::to_string(page) + ", control " + std::to_string(c.id));
      EXPECT_GT(c.x, left);
      EXPECT_GT(c.y, 1);
      EXPECT_LT(c.x + c.cx, right);
      EXPECT_LT(c.y + c.cy, top);
    }
    if (std::string shot = ScreenshotPath("notebook-page" + std::to_string(page) + "-" +
                                          (large ? "large" : "normal") + ".png");
        !shot.empty()) {
      EXPECT_TRUE(w.ui().Screenshot(shot, book.dialog().hwnd)) << w.ui().LastError();
    }
  }
  // The pages that show one record at a time, with their first record chosen.
  const std::pair<uint32_t, uint32_t> lists[] = {
      {kArchiverPage, 301}, {kUserFunctionPage, 501}, {kFontPage, 801}};
  for (const auto& [pageId, listId] : lists) {
    ASSERT_TRUE(book.TurnTo(pageId));
    ASSERT_TRUE(book.ClickRow(pageId, listId, 0));
    if (std::string shot = ScreenshotPath("notebook-" + std::to_string(pageId) + "-chosen-" +
                                          (large ? "large" : "normal") + ".png");
        !shot.empty()) {
      EXPECT_TRUE(w.ui().Screenshot(shot, book.dialog().hwnd)) << w.ui().LastError();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Layouts, NotebookLayoutTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Large" : "Normal"; });

// ---------------------------------------------------------------------------------------------
// Use, Cancel and Load.

constexpr uint32_t kMainDrive1 = 11, kMainFunction1 = 20;

std::string DriveButtonLines() {
  std::string out;
  for (int n = 1; n <= 12; ++n)
    out += "DRV" + std::to_string(n) + "T=Drv" + std::to_string(n) + "\nDRV" + std::to_string(n) +
           "P=C:\\left\n";
  return out;
}

// Use with no page touched: the main window shows drive page 1 again; nothing is written.
TEST_F(NotebookTest, UseWithoutTouchingShowsDrivePageOneAndWritesNothing) {
  StartSettings s;
  s.extraIni = DriveButtonLines();
  ASSERT_TRUE(w.Start(s)) << w.error;
  auto drive = w.Child(kMainDrive1);
  ASSERT_TRUE(drive);
  ASSERT_TRUE(
      w.ui().Mouse(w.client.hwnd, drive->x + drive->cx / 2, drive->y + drive->cy / 2, "click2"));
  ASSERT_TRUE(w.ui().WaitIdle());
  ASSERT_EQ(w.Text(kMainDrive1), "Drv5") << "button 2 turned the drive page";
  const std::string before = w.IniText();
  ASSERT_TRUE(book.Open()) << book.error;
  ASSERT_TRUE(book.Press(kUse));
  EXPECT_FALSE(book.IsOpen());
  EXPECT_EQ(w.Text(kMainDrive1), "Drv1");
  EXPECT_EQ(w.Text(kMainDrive1 + 3), "Drv4");
  EXPECT_EQ(w.Text(kMainFunction1), "Copy") << "the captions stay";
  EXPECT_EQ(w.IniText(), before);
}

// A binding changed and cancelled comes back; chosen again and stored by the next choice, it
// reaches the file with Save.
TEST_F(NotebookTest, ABindingChangedAndCancelledComesBack) {
  StartAndOpen();
  const std::string before = w.IniText();
  ASSERT_TRUE(book.Turn(5));
  EXPECT_EQ(book.Text(kButtonPage, 775), "Archive (B)");
  ASSERT_TRUE(book.Click(kButtonPage, 775));
  EXPECT_TRUE(book.Hilited(kButtonPage, 775));
  EXPECT_EQ(book.Checked(kButtonPage, 705), 1) << "an internal function";
  ASSERT_TRUE(book.Click(kButtonPage, 707));
  EXPECT_EQ(book.Text(kButtonPage, 775), "List") << "the caption follows at once";
  ASSERT_TRUE(book.StepDropDown(kButtonPage, 704, 1));
  EXPECT_EQ(book.Text(kButtonPage, 775), "Edit");
  ASSERT_TRUE(book.Click(kButtonPage, 750));  // stores bindings[25]
  ASSERT_TRUE(book.Press(kCancel));
  EXPECT_EQ(w.IniText(), before);

  ASSERT_TRUE(book.Open());
  ASSERT_TRUE(book.Turn(5));
  EXPECT_EQ(book.Text(kButtonPage, 775), "Archive (B)") << "the binding before the notebook";
  EXPECT_FALSE(book.Hilited(kButtonPage, 775));
  ASSERT_TRUE(book.Click(kButtonPage, 775));
  ASSERT_TRUE(book.Click(kButtonPage, 707));
  ASSERT_TRUE(book.StepDropDown(kButtonPage, 704, 1));
  ASSERT_TRUE(book.Click(kButtonPage, 751));
  // A binding to nothing keeps its index.
  ASSERT_TRUE(book.Click(kButtonPage, 706));
  EXPECT_EQ(book.Text(kButtonPage, 751), "");
  ASSERT_TRUE(book.Press(kSave));
  auto ini = Ini();
  EXPECT_EQ(ini["Button.25.Type"], "2");
  EXPECT_EQ(ini["Button.25.Index"], "1");
  EXPECT_EQ(ini["Button.1.Type"], "3");
  EXPECT_EQ(ini["Button.1.Index"], "1") << "Archive's row stays";
  EXPECT_EQ(w.Text(kMainFunction1 + 1), "") << "the main window shows the new captions";
}

// Load after edits shows the file's values; Cancel then returns the backed-up tables to their
// state before the notebook opened, while the General page's settings keep the loaded values.
TEST_F(NotebookTest, LoadAfterEditsThenCancel) {
  StartAndOpen("DRV5T=Five\nDRV5P=C:\\five\n");
  ASSERT_TRUE(book.Turn(2));
  ASSERT_TRUE(book.Click(kDrivePage, 214));
  EXPECT_EQ(book.Field(kDrivePage, 202), "Five");
  EXPECT_EQ(book.Field(kDrivePage, 203), "C:\\five");
  ASSERT_TRUE(book.SetField(kDrivePage, 202, "Edited"));
  ASSERT_TRUE(book.Click(kDrivePage, 218));
  EXPECT_EQ(book.Text(kDrivePage, 214), "Edited");
  ASSERT_TRUE(book.Turn(1));
  ASSERT_TRUE(book.SetField(kGeneralPage, 13, "C:\\edited"));

  std::string text = w.IniText();
  text.replace(text.find("TMPDIR=C:\\tmp"), 13, "TMPDIR=C:\\fromfile");
  text.replace(text.find("DRV5T=Five"), 10, "DRV5T=FileFive");
  WriteFile(w.program.HomeDir() + "/Korvex.ini", text);
  ASSERT_TRUE(book.Press(kLoad));
  ASSERT_TRUE(book.IsOpen()) << "Load keeps the notebook open";
  EXPECT_EQ(book.Field(kGeneralPage, 13), "C:\\fromfile");
  ASSERT_TRUE(book.Turn(2));
  EXPECT_EQ(book.Text(kDrivePage, 214), "FileFive");
  EXPECT_FALSE(book.Hilited(kDrivePage, 218)) << "no button is being edited after Load";
  ASSERT_TRUE(book.Press(kCancel));

  ASSERT_TRUE(book.Open());
  EXPECT_EQ(book.Field(kGeneralPage, 13), "C:\\fromfile");
  ASSERT_TRUE(book.Turn(2));
  EXPECT_EQ(book.Text(kDrivePage, 214), "Five");
  ASSERT_TRUE(book.Press(kCancel));
}

// A drive button edited, another one clicked, then Use: the main window's first drive page
// shows the new label and the button opens its new target.
TEST_F(NotebookTest, ADriveButtonEditedAnotherClickedThenUse) {
  StartAndOpen();
  ASSERT_TRUE(book.Turn(2));
  ASSERT_TRUE(book.Click(kDrivePage, 210));
  EXPECT_TRUE(book.Hilited(kDrivePage, 210));
  EXPECT_EQ(book.Field(kDrivePage, 202), "a:");
  ASSERT_TRUE(book.SetField(kDrivePage, 202, "Zed"));
  ASSERT_TRUE(book.SetField(kDrivePage, 203, "C:\\left\\docs"));
  ASSERT_TRUE(book.Click(kDrivePage, 211));
  EXPECT_EQ(book.Text(kDrivePage, 210), "Zed");
  EXPECT_FALSE(book.Hilited(kDrivePage, 210));
  EXPECT_TRUE(book.Hilited(kDrivePage, 211));
  EXPECT_EQ(book.Field(kDrivePage, 202), "b:");
  // A label holds ten characters as it is typed.
  ASSERT_TRUE(book.SetField(kDrivePage, 202, "0123456789abc"));
  EXPECT_EQ(book.Field(kDrivePage, 202), "0123456789");
  ASSERT_TRUE(book.Press(kUse));
  EXPECT_EQ(w.Text(kMainDrive1), "Zed");
  EXPECT_EQ(w.Text(kMainDrive1 + 1), "0123456789");
  fs::create_directories(w.c + "/left/docs");
  ASSERT_TRUE(w.ClickChild(kMainDrive1));
  EXPECT_EQ(w.Text(kLeftPath), "C:\\left\\docs");
}

// Values longer than what the fields let a person type, from a file written by hand, survive
// being shown and stored; typing stays limited.
TEST_F(NotebookTest, LongStoredValuesSurviveBeingShownAndStored) {
  const std::string temp = "C:\\a directory name of forty characters";
  const std::string ext(100, 'e');
  StartAndOpen("TMPDIR=" + temp + "\nDRV1T=ABCDEFGHIJKL\nUserFuncCount=1\nUserFunc.0.Name=Long\n" +
               "UserFunc.0.Ext=" + ext + "\n");
  EXPECT_EQ(book.Field(kGeneralPage, 13), temp);
  ASSERT_TRUE(book.Turn(2));
  ASSERT_TRUE(book.Click(kDrivePage, 210));
  EXPECT_EQ(book.Field(kDrivePage, 202), "ABCDEFGHIJKL");
  ASSERT_TRUE(book.Turn(4));
  ASSERT_TRUE(book.ClickRow(kUserFunctionPage, 501, 0));
  EXPECT_EQ(book.Field(kUserFunctionPage, 509), ext);
  ASSERT_TRUE(book.Press(kSave));
  auto ini = Ini();
  EXPECT_EQ(ini["TMPDIR"], temp);
  EXPECT_EQ(ini["DRV1T"], "ABCDEFGHIJKL");
  EXPECT_EQ(ini["UserFunc.0.Ext"], ext);

  // With a short directory stored, typing stops at the field's own limit of 32.
  ASSERT_TRUE(book.Open());
  ASSERT_TRUE(book.SetField(kGeneralPage, 13, "C:\\x"));
  ASSERT_TRUE(book.Press(kUse));
  ASSERT_TRUE(book.Open());
  ASSERT_TRUE(book.SetField(kGeneralPage, 13, std::string(40, 't')));
  EXPECT_EQ(book.Field(kGeneralPage, 13), std::string(32, 't')) << "typing stops at 32";
  ASSERT_TRUE(book.Press(kCancel));
}

// Load never unchecks a start-up box: checked by hand and loaded as off, it stays checked and
// the next Use stores it on.
TEST_F(NotebookTest, LoadLeavesACheckedStartUpBoxChecked) {
  StartSettings s;
  s.autoRead = false;
  s.extraIni = "AR1DIR=C:\\left\n";
  ASSERT_TRUE(w.Start(s)) << w.error;
  ASSERT_TRUE(book.Open());
  EXPECT_EQ(book.Checked(kGeneralPage, 16), 0);
  ASSERT_TRUE(book.Click(kGeneralPage, 16));
  ASSERT_TRUE(book.Press(kLoad));
  EXPECT_EQ(book.Checked(kGeneralPage, 16), 1);
  ASSERT_TRUE(book.Press(kSave));
  EXPECT_EQ(Ini()["AR1"], "1");
}

// ---------------------------------------------------------------------------------------------
// Archivers and user functions.

// The ident is shown as lower-case hexadecimal and read back pair by pair: a pair that is not
// two hexadecimal digits gives the byte FF, a pair 00 ends the bytes.
TEST_F(NotebookTest, AnIdentTypedByHandIsReadPairByPair) {
  StartAndOpen();
  ASSERT_TRUE(book.Turn(3));
  ASSERT_TRUE(book.ClickRow(kArchiverPage, 301, 1));
  EXPECT_EQ(book.Field(kArchiverPage, 302), "Arj");
  EXPECT_EQ(book.Field(kArchiverPage, 304), "60ea");
  struct Case {
    const char* typed;
    const char* shown;  // the ident's bytes as the page shows them again
  } const cases[] = {
      {"5G", "ff"},     {"504", "50ff"}, {"504B", "504b"},
      {"5000ab", "50"}, {"", ""},        {"0102030405060708090a", "010203040506070809"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    ASSERT_TRUE(book.ClickRow(kArchiverPage, 301, 0));
    ASSERT_EQ(book.Field(kArchiverPage, 302), "Zip");
    ASSERT_TRUE(book.SetField(kArchiverPage, 304, c.typed));
    ASSERT_TRUE(book.ClickRow(kArchiverPage, 301, 1));  // stores Zip
    ASSERT_TRUE(book.ClickRow(kArchiverPage, 301, 0));
    EXPECT_EQ(book.Field(kArchiverPage, 304), c.shown);
  }
  ASSERT_TRUE(book.SetField(kArchiverPage, 304, "504B"));
  ASSERT_TRUE(book.Spin(kArchiverPage, 313, true));
  ASSERT_TRUE(book.Press(kSave));
  auto ini = Ini();
  EXPECT_EQ(ini["A1_ID"], "PK");
  EXPECT_EQ(ini["A1_IDOFFS"], "1");
  EXPECT_EQ(ini["A2_ID"], "`\\xEA") << "the unchosen Arj keeps its bytes";
}

// Deleting a user function moves the later ones up with all their fields; buttons bound to the
// later rows now run, and show, the functions that moved into them.
TEST_F(NotebookTest, AUserFunctionDeletedWithButtonsBoundAfterIt) {
  StartAndOpen();
  EXPECT_EQ(w.Text(kMainFunction1 + 11), "Edit");
  EXPECT_EQ(w.Text(kMainFunction1 + 17), "View");
  ASSERT_TRUE(book.Turn(4));
  ASSERT_TRUE(book.ClickRow(kUserFunctionPage, 501, 1));
  EXPECT_EQ(book.Field(kUserFunctionPage, 506), "e.exe %F");
  ASSERT_TRUE(book.Click(kUserFunctionPage, 503));
  EXPECT_EQ(book.ListTexts(kUserFunctionPage, 501),
            (std::vector<std::string>{"List", "View", "INF View"}));
  EXPECT_EQ(book.Field(kUserFunctionPage, 506), "") << "no function is shown";
  // The Buttons page names the functions as they are now.
  ASSERT_TRUE(book.Turn(5));
  EXPECT_EQ(book.Text(kButtonPage, 761), "View");
  EXPECT_EQ(book.Text(kButtonPage, 767), "INF View");
  EXPECT_EQ(book.ListTexts(kButtonPage, 704),
            (std::vector<std::string>{"List", "View", "INF View"}));
  // Use straight away: the captions follow the table although no row was stored.
  ASSERT_TRUE(book.Press(kUse));
  EXPECT_EQ(w.Text(kMainFunction1 + 5), "List");
  EXPECT_EQ(w.Text(kMainFunction1 + 11), "View");
  EXPECT_EQ(w.Text(kMainFunction1 + 17), "INF View");

  ASSERT_TRUE(book.Open());
  ASSERT_TRUE(book.Turn(4));
  ASSERT_TRUE(book.ClickRow(kUserFunctionPage, 501, 1));
  EXPECT_EQ(book.Field(kUserFunctionPage, 506), "pmview.exe %F");
  EXPECT_EQ(book.Field(kUserFunctionPage, 509), "gif,bmp,jpg,lbm,pcx");
  EXPECT_EQ(book.Checked(kUserFunctionPage, 514), 1) << "View's Async moved with it";
  ASSERT_TRUE(book.Turn(5));
  EXPECT_EQ(book.Text(kButtonPage, 761), "View");
  EXPECT_EQ(book.ListTexts(kButtonPage, 704),
            (std::vector<std::string>{"List", "View", "INF View"}));
  ASSERT_TRUE(book.Press(kCancel));
}

// Add and Rename ask through the entry dialog; an empty answer changes nothing, a long name
// keeps its first twelve characters.
TEST_F(NotebookTest, UserFunctionsAddedAndRenamed) {
  StartAndOpen();
  ASSERT_TRUE(book.Turn(4));
  auto answer = [&](const std::string& text) {
    auto prompt = w.TopLevel(600);
    if (!prompt) return false;
    return (text.empty() || w.Type(text)) && w.Press("Enter");
  };
  ASSERT_TRUE(book.Click(kUserFunctionPage, 502));
  auto prompt = w.TopLevel(600);
  ASSERT_TRUE(prompt);
  EXPECT_EQ(w.ui().FindDescendant(prompt->hwnd, 101)->text, "Enter function name:");
  ASSERT_TRUE(answer("A name of twenty chr"));
  ASSERT_TRUE(book.Click(kUserFunctionPage, 502));
  ASSERT_TRUE(answer(""));
  EXPECT_EQ(book.ListTexts(kUserFunctionPage, 501),
            (std::vector<std::string>{"List", "Edit", "View", "INF View", "A name of tw"}));
  ASSERT_TRUE(book.ClickRow(kUserFunctionPage, 501, 0));
  ASSERT_TRUE(book.SetField(kUserFunctionPage, 506, "e.exe %F -r"));
  ASSERT_TRUE(book.Click(kUserFunctionPage, 504));
  prompt = w.TopLevel(600);
  ASSERT_TRUE(prompt);
  EXPECT_EQ(w.ui().FindDescendant(prompt->hwnd, 101)->text, "Rename function to:");
  ASSERT_TRUE(answer("Read"));
  EXPECT_EQ(book.ListTexts(kUserFunctionPage, 501)[0], "Read");
  EXPECT_EQ(book.ListSelection(kUserFunctionPage, 501), 0) << "the row stays chosen";
  EXPECT_EQ(book.Field(kUserFunctionPage, 506), "e.exe %F -r");
  ASSERT_TRUE(book.Turn(5));
  EXPECT_EQ(book.ListTexts(kButtonPage, 704),
            (std::vector<std::string>{"Read", "Edit", "View", "INF View", "A name of tw"}))
      << "a new function can be bound at once";
  EXPECT_EQ(book.Text(kButtonPage, 755), "Read");
  ASSERT_TRUE(book.Press(kSave));
  auto ini = Ini();
  EXPECT_EQ(ini["UserFuncCount"], "5");
  EXPECT_EQ(ini["UserFunc.0.Name"], "Read");
  EXPECT_EQ(ini["UserFunc.0.CmdLine"], "e.exe %F -r");
  EXPECT_EQ(ini["UserFunc.4.Name"], "A name of tw");
  EXPECT_EQ(w.Text(kMainFunction1 + 5), "Read");
}

// ---------------------------------------------------------------------------------------------
// Fonts and colours.

// The colour spin buttons go round the sixteen names both ways; the nameless indices 0 and 7
// show as Black and Yellow, and spinning from there stores the new position's colour.
TEST_F(NotebookTest, ColoursSpunPastBothEnds) {
  StartAndOpen("Fonts.3.Foreground=0\nFonts.4.Foreground=7\n");
  ASSERT_TRUE(book.Turn(6));
  ASSERT_TRUE(book.Spin(kFontPage, 806, true)) << "before any item: changes nothing";
  ASSERT_TRUE(book.ClickRow(kFontPage, 801, 0));
  EXPECT_EQ(book.SpinValue(kFontPage, 806), "Blue");
  EXPECT_EQ(book.SpinValue(kFontPage, 808), "Pale gray");
  EXPECT_EQ(book.Text(kFontPage, 803), "8.Helv");
  ASSERT_TRUE(book.Spin(kFontPage, 808, true));
  EXPECT_EQ(book.SpinValue(kFontPage, 808), "White");
  ASSERT_TRUE(book.Spin(kFontPage, 808, false));
  ASSERT_TRUE(book.Spin(kFontPage, 808, false));
  EXPECT_EQ(book.SpinValue(kFontPage, 808), "Brown");
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(book.Spin(kFontPage, 806, false));
  EXPECT_EQ(book.SpinValue(kFontPage, 806), "Pale gray");
  ASSERT_TRUE(book.ClickRow(kFontPage, 801, 3));
  EXPECT_EQ(book.SpinValue(kFontPage, 806), "Black");
  ASSERT_TRUE(book.Spin(kFontPage, 806, true));
  EXPECT_EQ(book.SpinValue(kFontPage, 806), "Blue");
  ASSERT_TRUE(book.ClickRow(kFontPage, 801, 4));
  EXPECT_EQ(book.SpinValue(kFontPage, 806), "Yellow");
  ASSERT_TRUE(book.Spin(kFontPage, 806, false));
  ASSERT_TRUE(book.Press(kSave));
  auto ini = Ini();
  EXPECT_EQ(ini["Fonts.0.Background"], "14");
  EXPECT_EQ(ini["Fonts.0.Foreground"], "15");
  EXPECT_EQ(ini["Fonts.1.Foreground"], "-1") << "the spin before any item changed nothing";
  EXPECT_EQ(ini["Fonts.3.Foreground"], "1");
  EXPECT_EQ(ini["Fonts.4.Foreground"], "5");
}

// "Change font" only for the first three items; a size chosen in the font dialog reaches the
// function buttons after Use, and no other group is drawn again.
TEST_F(NotebookTest, AFontChangedThroughTheFontDialogReachesTheFunctionButtonsOnly) {
  StartAndOpen();
  ASSERT_TRUE(book.Press(kCancel));
  const std::string dir = w.program.ScratchDir();
  auto shoot = [&](uint32_t id, const std::string& name) {
    return w.ui().Screenshot(dir + "/" + name, w.Hwnd(id)) && w.ui().WaitIdle();
  };
  ASSERT_TRUE(shoot(kMainFunction1, "function-before.png"));
  ASSERT_TRUE(shoot(kMainDrive1, "drive-before.png"));
  ASSERT_TRUE(shoot(kLeftPath, "path-before.png"));

  ASSERT_TRUE(book.Open());
  ASSERT_TRUE(book.Turn(6));
  ASSERT_TRUE(book.ClickRow(kFontPage, 801, 6));
  EXPECT_FALSE(book.Control(kFontPage, 804)->enabled) << "the lists' fonts are fixed";
  ASSERT_TRUE(book.ClickRow(kFontPage, 801, 1));
  EXPECT_TRUE(book.Control(kFontPage, 804)->enabled);
  ASSERT_TRUE(book.Click(kFontPage, 804));
  auto dialog = w.TopLevel(300);
  ASSERT_TRUE(dialog) << "the font dialog";
  auto sizes = w.ui().FindDescendant(dialog->hwnd, 304);
  ASSERT_TRUE(sizes);
  Json items = w.ui().Items(sizes->hwnd);
  std::vector<std::string> offered;
  for (const Json& item : items["items"]) offered.push_back(item.value("text", ""));
  EXPECT_EQ(offered, (std::vector<std::string>{"6", "8", "10", "12", "14"}));
  ASSERT_TRUE(w.ui().Mouse(sizes->hwnd, 10, sizes->cy - 8, "click1") && w.ui().WaitIdle());
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(w.Press("Down"));
  auto ok = w.ui().FindDescendant(dialog->hwnd, 1);
  ASSERT_TRUE(ok);
  ASSERT_TRUE(w.ui().ClickCentre(*ok) && w.ui().WaitIdle());
  EXPECT_FALSE(w.TopLevel(300));
  EXPECT_EQ(book.Text(kFontPage, 803), "12.Helv");
  ASSERT_TRUE(book.Press(kUse));
  ASSERT_TRUE(w.ui().WaitIdle());

  ASSERT_TRUE(shoot(kMainFunction1, "function-after.png"));
  ASSERT_TRUE(shoot(kMainDrive1, "drive-after.png"));
  ASSERT_TRUE(shoot(kLeftPath, "path-after.png"));
  EXPECT_NE(ReadFile(dir + "/function-before.png"), ReadFile(dir + "/function-after.png"));
  EXPECT_EQ(ReadFile(dir + "/drive-before.png"), ReadFile(dir + "/drive-after.png"));
  EXPECT_EQ(ReadFile(dir + "/path-before.png"), ReadFile(dir + "/path-after.png"));
}

// ---------------------------------------------------------------------------------------------
// Save, the file and a new start.

const char* const kInternalNames[] = {
    "All",     "Archive",   "Archive (B)", "Arc list",     "Attribute",  "Copy",
    "Copy as", "Clone",     "Delete",      "MakeDir",      "Move",       "Move as",
    "None",    "Parent",    "Quit",        "Relabel",      "Rename",     "ReRead",
    "Root",    "Unarchive", "Unarc (B)",   "w/c Deselect", "w/c Rename", "w/c Select"};
const std::pair<const char*, int> kColourNames[] = {
    {"White", -2},      {"Black", -1},     {"Blue", 1},      {"Red", 2},
    {"Pink", 3},        {"Green", 4},      {"Cyan", 5},      {"Yellow", 6},
    {"Dark gray", 8},   {"Dark blue", 9},  {"Dark red", 10}, {"Dark pink", 11},
    {"Dark green", 12}, {"Dark cyan", 13}, {"Brown", 14},    {"Pale gray", 15}};
const char* const kFlagKeys[] = {"ReqSelection", "CDtoTarget",  "Multi",      "StartCMD",
                                 "Async",        "AlwaysAsync", "Fullscreen", "ToFront",
                                 "ReqSource",    "ReqTarget",   "RereadSrc",  "RereadTrgt"};

std::string ColourName(const std::string& stored) {
  for (const auto& [name, index] : kColourNames)
    if (std::to_string(index) == stored) return name;
  return "<" + stored + ">";
}

// The ident text of the file (\xHH or the byte itself) as the page shows it: hexadecimal pairs.
std::string IdentAsHex(const std::string& stored) {
  std::string hex;
  char pair[3];
  for (size_t i = 0; i < stored.size(); ++i) {
    unsigned byte = static_cast<unsigned char>(stored[i]);
    if (stored[i] == '\\' && i + 3 < stored.size() && stored[i + 1] == 'x') {
      byte = static_cast<unsigned>(std::stoul(stored.substr(i + 2, 2), nullptr, 16));
      i += 3;
    }
    std::snprintf(pair, sizeof pair, "%02x", byte);
    hex += pair;
  }
  return hex;
}

class SavedFileTest : public NotebookTest {
 protected:
  // Every key of the file against what the page that edits it shows.
  void ComparePagesWithFile() {
    auto ini = Ini();
    ASSERT_TRUE(book.Turn(1));
    const std::pair<uint32_t, const char*> checks[] = {{10, "WSF"}, {11, "WSD"},     {12, "WM"},
                                                       {19, "UD"},  {20, "3DBoxes"}, {16, "AR1"},
                                                       {17, "AR2"}};
    for (const auto& [id, key] : checks)
      EXPECT_EQ(std::to_string(book.Checked(kGeneralPage, id)), ini[key]) << key;
    int denomination = -1;
    for (int k = 0; k < 3; ++k)
      if (book.Checked(kGeneralPage, 21 + k) == 1) denomination = k;
    EXPECT_EQ(std::to_string(denomination), ini["DENOM"]);
    EXPECT_EQ(book.Field(kGeneralPage, 13), ini["TMPDIR"]);
    EXPECT_EQ(book.Field(kGeneralPage, 14), ini["AR1DIR"]);
    EXPECT_EQ(book.Field(kGeneralPage, 15), ini["AR2DIR"]);

    ASSERT_TRUE(book.Turn(2));
    for (int n = 1; n <= 12; ++n) {
      const std::string key = "DRV" + std::to_string(n);
      EXPECT_EQ(book.Text(kDrivePage, 209 + n), ini[key + "T"]) << key;
      ASSERT_TRUE(book.Click(kDrivePage, 209 + n));
      EXPECT_EQ(book.Field(kDrivePage, 202), ini[key + "T"]) << key;
      EXPECT_EQ(book.Field(kDrivePage, 203), ini[key + "P"]) << key;
    }

    ASSERT_TRUE(book.Turn(3));
    ASSERT_TRUE(book.ClickRow(kArchiverPage, 301, 0));
    const std::pair<uint32_t, const char*> archiverFields[] = {
        {302, "_NAME"}, {307, "_A"}, {308, "_AS"}, {309, "_E"},
        {310, "_ES"},   {311, "_L"}, {312, "_LS"}};
    for (int k = 1; k <= 5; ++k) {
      if (k > 1) {
        ASSERT_TRUE(book.ui().Key("Down") && book.ui().WaitIdle());
      }
      const std::string key = "A" + std::to_string(k);
      for (const auto& [id, suffix] : archiverFields)
        EXPECT_EQ(book.Field(kArchiverPage, id), ini[key + suffix]) << key + suffix;
      EXPECT_EQ(book.Field(kArchiverPage, 304), IdentAsHex(ini[key + "_ID"])) << key;
      EXPECT_EQ(book.SpinValue(kArchiverPage, 313), ini[key + "_IDOFFS"]) << key;
    }

    ASSERT_TRUE(book.Turn(4));
    std::vector<std::string> names = book.ListTexts(kUserFunctionPage, 501);
    EXPECT_EQ(std::to_string(names.size()), ini["UserFuncCount"]);
    for (size_t j = 0; j < names.size(); ++j) {
      const std::string key = "UserFunc." + std::to_string(j) + ".";
      EXPECT_EQ(names[j], ini[key + "Name"]);
      ASSERT_TRUE(book.ClickRow(kUserFunctionPage, 501, static_cast<int>(j)));
      EXPECT_EQ(book.Field(kUserFunctionPage, 506), ini[key + "CmdLine"]) << key;
      EXPECT_EQ(book.Field(kUserFunctionPage, 509), ini[key + "Ext"]) << key;
      for (int k = 0; k < 12; ++k)
        EXPECT_EQ(std::to_string(book.Checked(kUserFunctionPage, 510 + k)), ini[key + kFlagKeys[k]])
            << key + kFlagKeys[k];
    }

    ASSERT_TRUE(book.Turn(5));
    for (int n = 0; n < 48; ++n) {
      const std::string key = "Button." + std::to_string(n);
      const int kind = std::stoi(ini[key + ".Type"]), index = std::stoi(ini[key + ".Index"]);
      std::string caption;
      if (kind == 1 && index >= 0 && index < 24) caption = kInternalNames[index];
      if (kind == 2 && index >= 0 && index < static_cast<int>(names.size())) caption = names[index];
      EXPECT_EQ(book.Text(kButtonPage, 750 + n), caption) << key;
    }

    ASSERT_TRUE(book.Turn(6));
    for (int i = 0; i < 7; ++i) {
      const std::string key = "Fonts." + std::to_string(i);
      ASSERT_TRUE(book.ClickRow(kFontPage, 801, i));
      EXPECT_EQ(book.Text(kFontPage, 803), ini[key + ".Size"] + "." + ini[key + ".Font"]) << key;
      EXPECT_EQ(book.SpinValue(kFontPage, 806), ColourName(ini[key + ".Foreground"])) << key;
      EXPECT_EQ(book.SpinValue(kFontPage, 808), ColourName(ini[key + ".Background"])) << key;
    }
  }
};

// Save writes what the pages show; the next start of the program shows the saved values, and
// the file agrees key by key with every page.
TEST_F(SavedFileTest, SaveThenRestartShowsTheSavedValues) {
  StartAndOpen();
  ASSERT_TRUE(book.Click(kGeneralPage, 10));
  ASSERT_TRUE(book.Click(kGeneralPage, 11));
  ASSERT_TRUE(book.Click(kGeneralPage, 23));
  ASSERT_TRUE(book.Click(kGeneralPage, 17));
  ASSERT_TRUE(book.SetField(kGeneralPage, 13, "C:\\saved\\"));
  ASSERT_TRUE(book.Turn(2));
  ASSERT_TRUE(book.Click(kDrivePage, 221));
  ASSERT_TRUE(book.SetField(kDrivePage, 202, "Home"));
  ASSERT_TRUE(book.SetField(kDrivePage, 203, "D:\\"));
  ASSERT_TRUE(book.Turn(3));
  ASSERT_TRUE(book.ClickRow(kArchiverPage, 301, 0));
  ASSERT_TRUE(book.SetField(kArchiverPage, 308, "-r -5"));
  ASSERT_TRUE(book.Turn(4));
  ASSERT_TRUE(book.ClickRow(kUserFunctionPage, 501, 0));
  ASSERT_TRUE(book.SetField(kUserFunctionPage, 506, "e.exe %F -x"));
  ASSERT_TRUE(book.Click(kUserFunctionPage, 512));
  ASSERT_TRUE(book.Turn(5));
  ASSERT_TRUE(book.Click(kButtonPage, 769));
  ASSERT_TRUE(book.Click(kButtonPage, 705));
  ASSERT_TRUE(book.StepDropDown(kButtonPage, 703, 5));
  EXPECT_EQ(book.Text(kButtonPage, 769), "Copy");
  ASSERT_TRUE(book.Turn(6));
  ASSERT_TRUE(book.ClickRow(kFontPage, 801, 2));
  ASSERT_TRUE(book.Spin(kFontPage, 808, true));
  ASSERT_TRUE(book.Press(kSave));
  EXPECT_FALSE(book.IsOpen());
  auto ini = Ini();
  EXPECT_EQ(ini["WSF"], "1");
  EXPECT_EQ(ini["WSD"], "0");
  EXPECT_EQ(ini["DENOM"], "2");
  EXPECT_EQ(ini["AR2"], "0");
  EXPECT_EQ(ini["TMPDIR"], "C:\\saved\\");
  EXPECT_EQ(ini["DRV12T"], "Home");
  EXPECT_EQ(ini["DRV12P"], "D:\\");
  EXPECT_EQ(ini["A1_AS"], "-r -5");
  EXPECT_EQ(ini["A1_ID"], "PK\\x03\\x04");
  EXPECT_EQ(ini["UserFunc.0.CmdLine"], "e.exe %F -x");
  EXPECT_EQ(ini["UserFunc.0.Multi"], "1");
  EXPECT_EQ(ini["Button.19.Type"], "1");
  EXPECT_EQ(ini["Button.19.Index"], "5");
  EXPECT_EQ(ini["Fonts.2.Background"], "-2");
  EXPECT_EQ(w.Text(kMainFunction1 + 19), "Copy");

  ASSERT_TRUE(w.Restart()) << w.error;
  EXPECT_EQ(w.Text(kMainFunction1 + 19), "Copy");
  EXPECT_EQ(w.Text(kLeftPath), "C:\\left") << "the left start-up directory stays on";
  ASSERT_TRUE(book.Open()) << book.error;
  ComparePagesWithFile();
  ASSERT_TRUE(book.Press(kCancel));
}

}  // namespace
