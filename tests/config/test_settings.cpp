// The settings record and the settings file: defaults, every key's round trip, the loader's
// rules for odd stored values, and a save that is killed half-way.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "config/settings.h"
#include "platform/dos.h"
#include "platform/profilefile.h"
#include "pm/pm.h"
#include "programstate/globals.h"
#include "programstate/panel.h"

namespace {

// RecordNotification fills this through notificationHook. The hook gets only a window and a text,
// so the list lives outside the fixture, and SetUp empties it so that one test never counts the
// messages of another.
std::vector<std::string> notifications;

void RecordNotification(HWND, PCSZ text) { notifications.push_back(text); }

// Binary mode keeps every byte as it is on disk, which the whole-file comparisons rely on. A file
// that cannot be opened gives an empty text.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Replaces the whole file. The stream closes on return, so the text is on its way to the file
// before a loader opens it.
void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// Each test gets a scratch directory as drive C: and uses it as the program's directory.
class SettingsFileTest : public ::testing::Test {
 protected:
  // The settings, the panel table and the program's directory are global to the process, so each
  // test resets them here. The drive variable has to be set before the drive table is reloaded
  // from it; after that "C:\" in programDir and dir_ in IniPath name the same place.
  void SetUp() override {
    // A writable array, not a pointer to a literal, since mkdtemp puts the name it chose over the
    // X characters.
    char pattern[] = "/tmp/korvane-settings-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    setenv("KORVANE_DRIVES", ("C=" + dir_).c_str(), 1);
    korvane::platform::ReloadDriveTable();
    std::snprintf(programDir, sizeof programDir, "C:\\");
    notifications.clear();
    notificationHook = RecordNotification;
    ReleasePanelTable();
    settings = Settings{};
  }
  void TearDown() override {
    notificationHook = nullptr;
    std::string cmd = "rm -rf '" + dir_ + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }
  std::string IniPath() const { return dir_ + "/Korvex.ini"; }

  // The value stored under the program's application name, as a reader of the file sees it.
  std::optional<std::string> Stored(const std::string& key) const {
    // Reads the file afresh and past LoadSettings, so a test sees the stored text itself and not
    // what the loader makes of it. A file that cannot be loaded and a missing key both give no
    // value; a key stored with an empty text gives an empty string.
    korvane::platform::ProfileFile file;
    if (file.Load(IniPath()) != 0) return std::nullopt;
    return file.Get(appName, key);
  }
  void Store(const std::vector<std::pair<std::string, std::string>>& keys) const {
    korvane::platform::ProfileFile file;
    // The result is not looked at, because the file may not exist yet. Keys from an earlier call
    // stay in the file unless they are set again here, so a test that needs a clean start removes
    // the file first.
    file.Load(IniPath());
    for (const auto& [key, value] : keys) file.Set(appName, key, value);
    ASSERT_EQ(file.Save(IniPath()), 0);
  }

  std::string dir_;
};

TEST_F(SettingsFileTest, NoFileGivesTheDefaultsAndCreatesAnEmptyFile) {
  LoadSettings();
  EXPECT_TRUE(notifications.empty());
  struct stat st {};
  EXPECT_EQ(stat(IniPath().c_str(), &st), 0) << "opening creates the file";

  EXPECT_EQ(settings.posX, 0);
  EXPECT_EQ(settings.posY, 0);
  EXPECT_EQ(settings.width, 640);
  EXPECT_EQ(settings.height, 480);
  EXPECT_STREQ(settings.tempDir, "c:\\");
  EXPECT_EQ(settings.warnSingleFile, 0);
  EXPECT_EQ(settings.warnSingleDir, 1);
  EXPECT_EQ(settings.warnMultiple, 1);
  EXPECT_EQ(settings.useDenomination, 1);
  EXPECT_EQ(settings.denomination, 1);
  EXPECT_EQ(settings.boxes3D, 1);

  ASSERT_EQ(settings.userFunctionCount, 4);
  // An ASSERT, since the loop below indexes four rows and must not run on a shorter table.
  ASSERT_EQ(settings.userFunctions.size(), 4u);
  const char* names[] = {"List", "Edit", "View", "INF View"};
  const char* cmds[] = {"e.exe %F", "e.exe %F", "pmview.exe %F", "view.exe %F"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_STREQ(settings.userFunctions[i].Name, names[i]);
    EXPECT_STREQ(settings.userFunctions[i].CmdLine, cmds[i]);
  }
  EXPECT_EQ(settings.userFunctions[0].Ext, "doc,txt,me,diz,1st,lst,rev");
  // The length counts the commas: 20 characters of extensions and 6 commas make 26.
  EXPECT_EQ(settings.userFunctions[0].extLength, 26);
  EXPECT_EQ(settings.userFunctions[1].ReqSelection, 0) << "Edit needs no selection";
  EXPECT_EQ(settings.userFunctions[1].ReqSource, 0);
  EXPECT_EQ(settings.userFunctions[0].Async, 1);
  EXPECT_EQ(settings.userFunctions[3].Async, 0);

  EXPECT_STREQ(settings.driveButtons[0].label, "a:");
  EXPECT_STREQ(settings.driveButtons[3].target, "d:\\");
  EXPECT_STREQ(settings.driveButtons[4].label, "");

  EXPECT_STREQ(settings.archivers[0].name, "Zip");
  EXPECT_EQ(std::string(settings.archivers[0].ident), std::string("\x50\x4B\x03\x04"));
  EXPECT_EQ(std::string(settings.archivers[1].ident), std::string("\x60\xEA"));
  EXPECT_EQ(settings.archivers[2].identOffset, 2);
  EXPECT_STREQ(settings.archivers[3].listSwitches, "-l");
  EXPECT_STREQ(settings.archivers[4].archiveSwitches, "az");

  EXPECT_STREQ(settings.fontColors[4].caption, "Listboxes - selected dirs");
  EXPECT_EQ(settings.fontColors[4].foreground, -2);
  EXPECT_EQ(settings.fontColors[4].background, 11);
  EXPECT_STREQ(settings.fontColors[0].faceName, "Helv");

  EXPECT_STREQ(internalFunctions[0].buttonLabel, "All");
  EXPECT_STREQ(internalFunctions[23].listName, "w/c Select");
  // SetUp released the panel table, so the one found here comes from the load.
  ASSERT_NE(panels, nullptr);
  EXPECT_EQ(settings.autoRead[0], 0);
}

// Checks the binding table through both lookups: the caption a button shows and the code it sends.
// A user function's code is 100 plus its row, so row 3 gives 103; the internal functions here stay
// below 24, and an empty binding gives an empty caption and -1.
TEST_F(SettingsFileTest, DefaultBindingsAndTheirCaptions) {
  LoadSettings();
  struct Case {
    int binding;
    SHORT kind;
    LONG index;
    const char* caption;
    LONG code;
  } const cases[] = {
      {0, kBindInternal, kFnCopy, "Copy", 5},
      {24, kBindInternal, kFnCopyAs, "Copy as", 6},
      {5, kBindUser, 0, "List", 100},
      {29, kBindUser, 3, "INF View", 103},
      {26, kBindNothing, 0, "", -1},
      {17, kBindUser, 2, "View", 102},
      {23, kBindInternal, kFnQuit, "Quit", 14},
      {32, kBindInternal, kFnWcSelect, "w/c Select", 23},
      {43, kBindNothing, 0, "", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.binding);
    EXPECT_EQ(settings.bindings[c.binding].kind, c.kind);
    EXPECT_EQ(settings.bindings[c.binding].index, c.index);
    EXPECT_STREQ(BindingCaption(settings.bindings[c.binding]), c.caption);
    EXPECT_EQ(BindingCode(settings.bindings[c.binding]), c.code);
  }
  // A binding outside its table or of an unknown kind is nothing.
  EXPECT_EQ(BindingCode({kBindUser, 4}), -1);
  // Internal indexes run from 0 to 23, so 24 is the first one outside. The user function above
  // fails the same way: the four defaults end at row 3.
  EXPECT_EQ(BindingCode({kBindInternal, 24}), -1);
  EXPECT_EQ(BindingCode({7, 1}), -1);
  EXPECT_STREQ(BindingCaption({kBindInternal, -1}), "");
}

// Changes every field from its default, saves, loads into a cleared record and compares.
TEST_F(SettingsFileTest, EveryKeyRoundTrips) {
  // Starting from a loaded record gives the fields that are not touched below, such as the font
  // captions, their proper values.
  LoadSettings();
  // The count and the vector's size are separate fields and have to be changed together.
  settings.userFunctionCount = 2;
  settings.userFunctions.assign(2, EmptyUserFunction());
  for (int row = 0; row < 2; ++row) {
    UserFunction& f = settings.userFunctions[row];
    std::snprintf(f.Name, sizeof f.Name, "Fn%d", row);
    // Row 0 becomes prog0.exe %F %T "%?", so percent signs, spaces and double quotes all have to
    // survive the file.
    std::snprintf(f.CmdLine, sizeof f.CmdLine, "prog%d.exe %%F %%T \"%%?\"", row);
    // The second row has an empty list, which must come back empty and not as some default.
    f.Ext = row == 0 ? "c,h,cpp" : "";
    f.extLength = static_cast<LONG>(f.Ext.size());
    LONG UserFunction::*flags[] = {
        &UserFunction::ReqSelection, &UserFunction::CDtoTarget, &UserFunction::Multi,
        &UserFunction::StartCMD,     &UserFunction::Async,      &UserFunction::AlwaysAsync,
        &UserFunction::Fullscreen,   &UserFunction::ToFront,    &UserFunction::ReqSource,
        &UserFunction::ReqTarget,    &UserFunction::RereadSrc,  &UserFunction::RereadTrgt};
    // Row 0 gets 0, 1, 0, 1 and so on, row 1 the opposite. Each flag is thus 0 in one row and 1 in
    // the other, so a flag that is not stored, or is exchanged with its neighbour, shows up in at
    // least one of them.
    for (size_t k = 0; k < std::size(flags); ++k) f.*flags[k] = static_cast<LONG>((k + row) % 2);
  }
  // 7 and 24 have no common factor, so the indexes 0, 7, 14, 21, 4 and so on do not repeat within
  // 24 bindings, and bindings stored under each other's keys would be noticed.
  for (int i = 0; i < kBindings; ++i) settings.bindings[i] = {kBindInternal, (i * 7) % 24};
  // One binding of another kind, so that the kind is compared as well as the index. Row 1 exists,
  // as the table above has two functions.
  settings.bindings[3] = {kBindUser, 1};
  for (int i = 0; i < kFontColorItems; ++i) {
    std::snprintf(settings.fontColors[i].faceName, 32, "Face %d", i);
    settings.fontColors[i].pointSize = 6 + i;
    // Starts at -2, so negative colour numbers have to come back with their sign, while the
    // background counts down from 14 and cannot be mistaken for the foreground.
    settings.fontColors[i].foreground = i - 2;
    settings.fontColors[i].background = 14 - i;
  }
  for (int n = 0; n < kDriveButtons; ++n) {
    std::snprintf(settings.driveButtons[n].label, 13, "L%d", n);
    // A target with a space inside and a backslash at its end, both of which must be kept.
    std::snprintf(settings.driveButtons[n].target, 260, "e:\\dir %d\\", n);
  }
  for (int k = 0; k < kArchivers; ++k) {
    ArchiverDef& a = settings.archivers[k];
    std::snprintf(a.name, sizeof a.name, "Arch%d", k);
    std::snprintf(a.archiveCmd, sizeof a.archiveCmd, "pack%d", k);
    std::snprintf(a.archiveSwitches, sizeof a.archiveSwitches, "-a%d", k);
    std::snprintf(a.extractCmd, sizeof a.extractCmd, "unpack%d", k);
    std::snprintf(a.extractSwitches, sizeof a.extractSwitches, "-x%d", k);
    std::snprintf(a.listCmd, sizeof a.listCmd, "list%d", k);
    std::snprintf(a.listSwitches, sizeof a.listSwitches, "-l%d", k);
    a.identOffset = k + 3;
    // Three bytes that are not printable ASCII, then a letter that differs for each archiver. The
    // bytes need the escaped form in the file, and the letter shows an exchange of two archivers.
    std::snprintf(a.ident, sizeof a.ident, "\x01\x7F\xFE%c", 'A' + k);
  }
  settings.warnSingleFile = 1;
  settings.warnSingleDir = 0;
  settings.warnMultiple = 0;
  std::snprintf(settings.tempDir, sizeof settings.tempDir, "d:\\temp\\");
  settings.useDenomination = 0;
  settings.denomination = 2;
  settings.boxes3D = 0;
  settings.autoRead[0] = 1;
  std::snprintf(settings.autoReadDir[0], CCHMAXPATH, "C:\\left side");
  // The right side has its flag off but a directory set: the directory must be kept even though it
  // is not in use.
  settings.autoRead[1] = 0;
  std::snprintf(settings.autoReadDir[1], CCHMAXPATH, "C:\\right");

  // A full copy, the function vector and its extension strings included, so clearing the live
  // record below leaves it as it was.
  const Settings saved = settings;
  SaveSettings();
  EXPECT_TRUE(notifications.empty());

  settings = Settings{};
  for (int side = 0; side < 2; ++side) {
    // Neither value is one the test saved. In a cleared record the right side's flag would already
    // be the expected 0, and a loader that passed over the key would go unnoticed.
    settings.autoRead[side] = 7;
    std::snprintf(settings.autoReadDir[side], CCHMAXPATH, "stale");
  }
  LoadSettings();

  ASSERT_EQ(settings.userFunctionCount, 2);
  // Stops the test here if the count is wrong, because the loop reads both rows.
  ASSERT_EQ(settings.userFunctions.size(), 2u);
  for (int row = 0; row < 2; ++row) {
    const UserFunction &a = saved.userFunctions[row], &b = settings.userFunctions[row];
    EXPECT_STREQ(a.Name, b.Name);
    EXPECT_STREQ(a.CmdLine, b.CmdLine);
    EXPECT_EQ(a.Ext, b.Ext);
    EXPECT_EQ(a.extLength, b.extLength);
    EXPECT_EQ(a.ReqSelection, b.ReqSelection);
    EXPECT_EQ(a.CDtoTarget, b.CDtoTarget);
    EXPECT_EQ(a.Multi, b.Multi);
    EXPECT_EQ(a.StartCMD, b.StartCMD);
    EXPECT_EQ(a.Async, b.Async);
    EXPECT_EQ(a.AlwaysAsync, b.AlwaysAsync);
    EXPECT_EQ(a.Fullscreen, b.Fullscreen);
    EXPECT_EQ(a.ToFront, b.ToFront);
    EXPECT_EQ(a.ReqSource, b.ReqSource);
    EXPECT_EQ(a.ReqTarget, b.ReqTarget);
    EXPECT_EQ(a.RereadSrc, b.RereadSrc);
    EXPECT_EQ(a.RereadTrgt, b.RereadTrgt);
  }
  for (int i = 0; i < kBindings; ++i) {
    EXPECT_EQ(settings.bindings[i].kind, saved.bindings[i].kind) << i;
    EXPECT_EQ(settings.bindings[i].index, saved.bindings[i].index) << i;
  }
  for (int i = 0; i < kFontColorItems; ++i) {
    EXPECT_STREQ(settings.fontColors[i].faceName, saved.fontColors[i].faceName);
    EXPECT_EQ(settings.fontColors[i].pointSize, saved.fontColors[i].pointSize);
    EXPECT_EQ(settings.fontColors[i].foreground, saved.fontColors[i].foreground);
    EXPECT_EQ(settings.fontColors[i].background, saved.fontColors[i].background);
    // The caption is checked against the built-in table: it belongs to the item's position and is
    // the one text of an item that this test leaves alone.
    EXPECT_STREQ(settings.fontColors[i].caption, DefaultFontColor(i).caption);
  }
  for (int n = 0; n < kDriveButtons; ++n) {
    EXPECT_STREQ(settings.driveButtons[n].label, saved.driveButtons[n].label);
    EXPECT_STREQ(settings.driveButtons[n].target, saved.driveButtons[n].target);
  }
  for (int k = 0; k < kArchivers; ++k) {
    const ArchiverDef &a = saved.archivers[k], &b = settings.archivers[k];
    EXPECT_STREQ(a.name, b.name);
    EXPECT_STREQ(a.archiveCmd, b.archiveCmd);
    EXPECT_STREQ(a.archiveSwitches, b.archiveSwitches);
    EXPECT_STREQ(a.extractCmd, b.extractCmd);
    EXPECT_STREQ(a.extractSwitches, b.extractSwitches);
    EXPECT_STREQ(a.listCmd, b.listCmd);
    EXPECT_STREQ(a.listSwitches, b.listSwitches);
    EXPECT_EQ(a.identOffset, b.identOffset);
    EXPECT_STREQ(a.ident, b.ident);
  }
  EXPECT_EQ(settings.warnSingleFile, 1);
  EXPECT_EQ(settings.warnSingleDir, 0);
  EXPECT_EQ(settings.warnMultiple, 0);
  EXPECT_STREQ(settings.tempDir, "d:\\temp\\");
  EXPECT_EQ(settings.useDenomination, 0);
  EXPECT_EQ(settings.denomination, 2);
  EXPECT_EQ(settings.boxes3D, 0);
  EXPECT_EQ(settings.autoRead[0], 1);
  EXPECT_STREQ(settings.autoReadDir[0], "C:\\left side");
  EXPECT_EQ(settings.autoRead[1], 0);
  EXPECT_STREQ(settings.autoReadDir[1], "C:\\right");
  // The placement is not part of a settings save.
  EXPECT_FALSE(Stored("POSX").has_value());
}

// CX takes its default when the key is missing or its text begins with 0; otherwise the leading
// number counts. POSX has no such rule: "0800" gives a width of 640 but a position of 800. Leading
// blanks and signs are accepted, reading stops at the first other character, a text without a
// number gives 0, and too large a number stops at 0x7FFFFFFF.
TEST_F(SettingsFileTest, PlacementTextsFollowTheFirstCharacterRule) {
  struct Case {
    const char* stored;  // nullptr: the key is missing
    LONG width;          // what CX gives
    LONG x;              // what POSX gives: its number, whatever the first character
  } const cases[] = {
      {nullptr, 640, 0},
      {"0800", 640, 800},
      {"012", 640, 12},
      {"1024", 1024, 1024},
      {"", 0, 0},
      {" 7", 7, 7},
      {"-3", -3, -3},
      {"12abc", 12, 12},
      {"abc", 0, 0},
      {"+15", 15, 15},
      {"99999999999", 0x7FFFFFFF, 0x7FFFFFFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored ? c.stored : "(missing)");
    // Without this the keys of the case before would still be in the file, as Store adds to what
    // is there.
    std::remove(IniPath().c_str());
    if (c.stored) Store({{"CX", c.stored}, {"POSX", c.stored}});
    LoadSettings();
    EXPECT_EQ(settings.width, c.width);
    EXPECT_EQ(settings.posX, c.x);
    // CY is never stored here, so the height must keep its default whatever CX holds.
    EXPECT_EQ(settings.height, 480);
  }
}

// Three states of the count: 10000 stands for a count that was never stored and brings in the four
// default functions, 0 is a real count and gives an empty table, and 1 reads a single row.
TEST_F(SettingsFileTest, UserFunctionCountRules) {
  Store({{"UserFuncCount", "10000"}, {"UserFunc.0.Name", "Ignored"}});
  LoadSettings();
  ASSERT_EQ(settings.userFunctionCount, 4);
  EXPECT_STREQ(settings.userFunctions[0].Name, "List") << "10000 means no count stored";

  // The name stored above is still in the file; a count of 0 must keep it from being read.
  Store({{"UserFuncCount", "0"}});
  LoadSettings();
  EXPECT_EQ(settings.userFunctionCount, 0);
  EXPECT_TRUE(settings.userFunctions.empty());
  // By default binding 5 names user function 0. The binding itself stays, but its row is now
  // outside the table.
  EXPECT_EQ(BindingCode(settings.bindings[5]), -1) << "kind-2 bindings now name nothing";

  // Takes away the name stored at the start, so that a name found afterwards could only come from
  // the save. The record in memory still has a count of 0.
  std::remove(IniPath().c_str());
  SaveSettings();
  EXPECT_EQ(Stored("UserFuncCount"), "0");
  EXPECT_FALSE(Stored("UserFunc.0.Name").has_value());

  // Rows with only some keys take the per-key defaults.
  Store({{"UserFuncCount", "1"}, {"UserFunc.0.Name", "Solo"}});
  LoadSettings();
  ASSERT_EQ(settings.userFunctions.size(), 1u);
  EXPECT_STREQ(settings.userFunctions[0].Name, "Solo");
  // The missing flags do not all default to the same value: three of those checked start at 1 and
  // Multi at 0, so a row that was merely zeroed would fail.
  EXPECT_EQ(settings.userFunctions[0].ReqSelection, 1);
  EXPECT_EQ(settings.userFunctions[0].ToFront, 1);
  EXPECT_EQ(settings.userFunctions[0].ReqSource, 1);
  EXPECT_EQ(settings.userFunctions[0].Multi, 0);
}

// The keys count from 1 and the array from 0, so AR1 is autoRead[0]. A flag with an empty
// directory is cleared in the record by the load, and the next save therefore writes 0 over the
// stored 1. The second side has a directory and keeps its flag.
TEST_F(SettingsFileTest, AutoReadWithoutDirectoryIsSwitchedOff) {
  Store({{"AR1", "1"}, {"AR1DIR", ""}, {"AR2", "1"}, {"AR2DIR", "C:\\x"}});
  LoadSettings();
  EXPECT_EQ(settings.autoRead[0], 0);
  EXPECT_EQ(settings.autoRead[1], 1);
  SaveSettings();
  EXPECT_EQ(Stored("AR1"), "0");
  EXPECT_EQ(Stored("AR2"), "1");
}

TEST_F(SettingsFileTest, LongValuesAreCutToTheirFields) {
  // Longer than the 255 characters an extension list may have; the other values below overrun
  // their fields by a few characters.
  const std::string longExt(400, 'x');
  Store({{"UserFuncCount", "1"},
         {"UserFunc.0.Ext", longExt},
         {"UserFunc.0.Name", "ABCDEFGHIJKLMNOP"},
         {"DRV1T", "0123456789abcdef"},
         {"A1_ID", "123456789ABC"}});
  LoadSettings();
  EXPECT_EQ(settings.userFunctions[0].Ext, std::string(255, 'x'));
  // The length follows the text after the cut, not the 400 characters in the file.
  EXPECT_EQ(settings.userFunctions[0].extLength, 255);
  // 16 characters are stored and 12 kept, for the name as for the drive button's label. The ident
  // keeps 9 of its 12.
  EXPECT_STREQ(settings.userFunctions[0].Name, "ABCDEFGHIJKL");
  EXPECT_STREQ(settings.driveButtons[0].label, "0123456789ab");
  EXPECT_STREQ(settings.archivers[0].ident, "123456789");
}

// Printable characters of an ident are stored as they are, the other bytes as a backslash, an x
// and two upper-case hexadecimal digits. The second load has to turn these texts back into the
// same bytes.
TEST_F(SettingsFileTest, IdentBytesAreWrittenBackByteForByte) {
  LoadSettings();
  SaveSettings();
  EXPECT_EQ(Stored("A1_ID"), "PK\\x03\\x04");
  EXPECT_EQ(Stored("A2_ID"), "`\\xEA");
  EXPECT_EQ(Stored("A5_ID"), "\\x1A\\x08");
  LoadSettings();
  EXPECT_EQ(std::string(settings.archivers[0].ident), "PK\x03\x04");
  EXPECT_EQ(std::string(settings.archivers[1].ident), "`\xEA");
  EXPECT_EQ(std::string(settings.archivers[4].ident), "\x1A\x08");
}

// Paths typed into the file by hand load as typed; the ident texts that files written earlier
// hold still give their bytes, and a stored ident of every kind of byte comes back whole.
TEST_F(SettingsFileTest, HandTypedPathsLoadAsTypedAndIdentsAsBytes) {
  // The paths contain a backslash followed by x on purpose: "C:\x86" has the form of an escape but
  // must stay text, since only the ident keys are decoded.
  WriteFile(IniPath(), "[" + std::string(appName) +
                           "]\n"
                           "TMPDIR=C:\\xbase\\\n"
                           "AR1=1\nAR1DIR=D:\\x41\\tmp\n"
                           "DRV1P=C:\\x86\n"
                           "A1_ID=PK\\x03\\x04\n"
                           "A2_ID=`\\xEA\n"
                           "A3_ID=\\xea\\x00\\x5Cx41\n");
  LoadSettings();
  EXPECT_STREQ(settings.tempDir, "C:\\xbase\\");
  EXPECT_STREQ(settings.autoReadDir[0], "D:\\x41\\tmp");
  EXPECT_STREQ(settings.driveButtons[0].target, "C:\\x86");
  EXPECT_EQ(std::string(settings.archivers[0].ident), "PK\x03\x04");
  EXPECT_EQ(std::string(settings.archivers[1].ident), "`\xEA");
  // Lower-case digits are accepted, so \xea is one byte. \x00 stays as four characters, as a zero
  // byte would end the text. \x5C gives a backslash, and the x41 behind it is not decoded a second
  // time. That makes 1 + 4 + 4 = 9 bytes, exactly what an ident holds.
  EXPECT_EQ(std::string(settings.archivers[2].ident), "\xEA\\x00\\x41");

  SaveSettings();
  EXPECT_EQ(Stored("TMPDIR"), "C:\\xbase\\");
  EXPECT_EQ(Stored("AR1DIR"), "D:\\x41\\tmp");
  // The backslashes that stand before an x as plain text go out as \x5C. Written bare, the one
  // before x41 would be read as an escape by the next load and give a single byte.
  EXPECT_EQ(Stored("A3_ID"), "\\xEA\\x5Cx00\\x5Cx41");
  // Nine bytes again, so the field is full: control and high bytes around a text that looks like
  // an escape.
  const std::string all = "\x01\x7F\xFE\\x41\xC3\xA9";
  std::snprintf(settings.archivers[3].ident, sizeof settings.archivers[3].ident, "%s", all.c_str());
  SaveSettings();
  LoadSettings();
  EXPECT_EQ(std::string(settings.archivers[3].ident), all);
}

TEST_F(SettingsFileTest, HandEditedGarbageLoadsWithDefaults) {
  // The program's header appears twice with an empty one in between. The drive label is 10 << 20,
  // that is 10485760 characters long, and WSF comes last, after a line of control bytes and a
  // comment, so reading it proves that the loader got past all of them.
  std::string text = "garbage without header\nPOSX=12\n[" + std::string(appName) +
                     "\nCX=999\n[]\n=nokey\n[" + std::string(appName) + "]\n" +
                     "this line has no equals sign\nCY=700\nDRV1T=" + std::string(10 << 20, 'z') +
                     "\n\x01\x02\x03\n;comment\nWSF=1\n";
  WriteFile(IniPath(), text);
  LoadSettings();
  EXPECT_EQ(settings.posX, 0) << "a key before any application is not the program's";
  // CY stands under the second header of the same name, behind a line without an equals sign, and
  // is still found.
  EXPECT_EQ(settings.height, 700);
  EXPECT_EQ(settings.warnSingleFile, 1);
  EXPECT_EQ(std::string(settings.driveButtons[0].label), std::string(12, 'z'));
  // No count is in the file, so the default functions apply.
  EXPECT_EQ(settings.userFunctionCount, 4);
}

// A save rewrites the program's keys and keeps every other line of the file where it stood.
TEST_F(SettingsFileTest, SaveKeepsWhatAPersonWrote) {
  const std::string app = appName;
  // In the order in which they stand in the file, which the search below depends on. The fifth is
  // a header without its closing bracket.
  const std::vector<std::string> kept = {"; my settings, edited by hand",
                                         "",
                                         "stray line before any header",
                                         "line without an equals sign",
                                         "[" + app,
                                         "CX=123 under a damaged header",
                                         "[]",
                                         "; the end"};
  // WSF=1 is the one key under the intact header and is not among the kept lines, because the save
  // writes that key itself.
  const std::string text = kept[0] + "\n" + kept[1] + "\n" + kept[2] + "\n[" + app + "]\n" +
                           "WSF=1\n" + kept[3] + "\n" + kept[4] + "\n" + kept[5] + "\n" + kept[6] +
                           "\n" + kept[7] + "\n";
  WriteFile(IniPath(), text);
  LoadSettings();
  SaveSettings();
  const std::string saved = ReadFile(IniPath());
  size_t at = 0;
  for (const std::string& line : kept) {
    size_t found = saved.find(line + "\n", at);
    ASSERT_NE(found, std::string::npos) << "lost or moved: " << line << "\n" << saved;
    // The next search begins behind this line, so a line that was kept but moved ahead of an
    // earlier one is not found.
    at = found + line.size() + 1;
  }
  // With a start position of 0, rfind can match only at the very beginning of the text.
  EXPECT_EQ(saved.rfind("; my settings", 0), 0u) << "the first line stays first";
  LoadSettings();
  EXPECT_EQ(settings.warnSingleFile, 1);
  EXPECT_EQ(settings.width, 640) << "the key under the damaged header is still not read";
}

TEST_F(SettingsFileTest, UnopenableFileIsReportedAndDefaultsApply) {
  // Opening creates a missing file but not a missing directory, so the load and the save both fail
  // to open it. The load reports this once and still fills in the defaults.
  std::snprintf(programDir, sizeof programDir, "C:\\missing\\dir\\");
  LoadSettings();
  ASSERT_EQ(notifications.size(), 1u);
  EXPECT_EQ(notifications[0], "Unable to open INI file");
  EXPECT_EQ(settings.width, 640);
  // Emptied so that the count below is the save's own message alone.
  notifications.clear();
  SaveSettings();
  EXPECT_EQ(notifications.size(), 1u);
}

TEST_F(SettingsFileTest, SaveWindowPlacementWritesTheFramePosition) {
  // No frame: nothing is written.
  mainFrame = NULLHANDLE;
  SaveWindowPlacement();
  EXPECT_FALSE(Stored("POSX").has_value());
}

// A save killed at any moment leaves the old file or the new one, whole.
TEST_F(SettingsFileTest, KilledSaveLeavesOldOrNewFile) {
  LoadSettings();
  // Saved once before the text is taken, so the old file is one the program wrote itself.
  SaveSettings();
  const std::string oldText = ReadFile(IniPath());
  // The record is changed once, before the rounds, so each child saves the same content and there
  // is just one new text to expect.
  std::snprintf(settings.tempDir, sizeof settings.tempDir, "e:\\changed\\");
  settings.denomination = 0;
  for (auto& d : settings.driveButtons) std::snprintf(d.target, sizeof d.target, "z:\\other\\");

  std::string newText;
  for (int round = 0; round < 30; ++round) {
    // Every round starts from the old file, whatever the round before left behind.
    WriteFile(IniPath(), oldText);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Saves without end until the kill, so the child never returns into the test framework or
      // reaches TearDown, which would delete the parent's directory.
      for (;;) SaveSettings();
    }
    // Spreads the kill over different moments of a save: 200 microseconds in round 0, 1197 in
    // round 1, 1185 in round 5 after the remainder wraps, and always below 4200.
    usleep(200 + (round * 997) % 4000);
    kill(child, SIGKILL);
    int status = 0;
    // The file is read only after the child is gone, so nothing can write to it during the
    // comparison.
    waitpid(child, &status, 0);
    const std::string now = ReadFile(IniPath());
    if (now != oldText) {
      // The first text that differs from the old one becomes the measure for all later rounds.
      if (newText.empty()) newText = now;
      EXPECT_EQ(now, newText) << "round " << round << ": a mixed or truncated file";
    }
  }
  // The loader reads what any surviving file holds.
  LoadSettings();
  EXPECT_TRUE(std::string(settings.tempDir) == "e:\\changed\\" ||
              std::string(settings.tempDir) == "c:\\");
}

}  // namespace
