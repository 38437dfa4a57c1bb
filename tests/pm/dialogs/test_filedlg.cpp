// The standard file dialog on a scratch drive: the starting specification, the lists, patterns,
// entering directories, the answer as a drive path, a missing file, Cancel.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "support/pm_fixture.h"
#include "platform/dos.h"

namespace {

namespace fs = std::filesystem;
using namespace korvane::testing;

class FileDialogTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    char pattern[] = "/tmp/kv-fdlg-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    for (const char* name : {"a.exe", "b.EXE", "c.txt", ".hidden.exe"})
      std::ofstream(root_ + "/" + name) << "x";
    fs::create_directory(root_ + "/sub");
    fs::create_directory(root_ + "/Another");
    std::ofstream(root_ + "/sub/d.exe") << "x";
    // C: is a second scratch drive of its own, with a directory to list.
    fs::create_directories(root_ + "-c/onc");
    setenv("KORVANE_DRIVES", ("C=" + root_ + "-c;K=" + root_).c_str(), 1);
    korvane::platform::ReloadDriveTable();
  }
  void TearDown() override {
    unsetenv("KORVANE_DRIVES");
    korvane::platform::ReloadDriveTable();
    std::error_code error;
    fs::remove_all(root_, error);
    fs::remove_all(root_ + "-c", error);
    DialogTest::TearDown();
  }
  // Runs the dialog from `spec` while `act` drives it; answers the structure afterwards.
  FILEDLG Run(const char* spec, std::function<void(HWND)> act,
              ULONG flags = FDS_OPEN_DIALOG | FDS_CENTER) {
    FILEDLG fileDlg{};
    fileDlg.cbSize = sizeof fileDlg;
    fileDlg.fl = flags;
    fileDlg.pszTitle = const_cast<PSZ>("Select argument file..");
    std::snprintf(fileDlg.szFullFile, sizeof fileDlg.szFullFile, "%s", spec);
    std::thread driver = DriveWindow(DID_FILE_DIALOG, act);
    shown_ = WinFileDlg(HWND_DESKTOP, HWND_DESKTOP, &fileDlg);
    driver.join();
    return fileDlg;
  }
  std::string root_;
  HWND shown_ = NULLHANDLE;
};

std::vector<std::string> Files(HWND dialog) {
  return ListItems(WinWindowFromID(dialog, DID_FILES_LB));
}
std::vector<std::string> Directories(HWND dialog) {
  return ListItems(WinWindowFromID(dialog, DID_DIRECTORY_LB));
}

std::string Text(HWND dialog, ULONG id) {
  char text[CCHMAXPATH] = "";
  WinQueryWindowText(WinWindowFromID(dialog, id), sizeof text, text);
  return text;
}

void Type(HWND dialog, const char* text) {
  WinSetWindowText(WinWindowFromID(dialog, DID_FILENAME_ED), text);
}
void Ok(HWND dialog) {
  WinSendMsg(WinWindowFromID(dialog, DID_OK), BM_CLICK, MPFROMSHORT(TRUE), MPVOID);
}
void Cancel(HWND dialog) {
  WinSendMsg(WinWindowFromID(dialog, DID_CANCEL), BM_CLICK, MPFROMSHORT(TRUE), MPVOID);
}

// The posted command of a click has been handled once a send to the dialog comes back after it.
void Settle(HWND dialog) { WinSendMsg(dialog, WM_NULL, MPVOID, MPVOID); }

TEST_F(FileDialogTest, StartsFromAPatternAndAnswersADrivePath) {
  std::vector<std::string> files, directories, drives;
  std::string title, current, entry;
  FILEDLG result = Run("K:\\*.exe", [&](HWND dialog) {
    files = Files(dialog);
    directories = Directories(dialog);
    drives = ListItems(WinWindowFromID(dialog, DID_DRIVE_CB));
    title = Text(dialog, FID_TITLEBAR);
    current = Text(dialog, DID_CURRENTDIR_TXT);
    entry = Text(dialog, DID_FILENAME_ED);
    Type(dialog, "a.exe");
    Ok(dialog);
  });
  EXPECT_NE(shown_, NULLHANDLE);
  EXPECT_EQ(files, (std::vector<std::string>{"a.exe",
                                             "b.EXE"}));  // letters match in either case; no hidden
  EXPECT_EQ(directories, (std::vector<std::string>{"Another", "sub"}));  // the root has no ".."
  ASSERT_EQ(drives.size(), 2u);
  EXPECT_EQ(drives[0].substr(0, 2), "C:");
  EXPECT_EQ(drives[1].substr(0, 2), "K:");
  EXPECT_EQ(title, "Select argument file..");
  EXPECT_EQ(current, "K:\\*.exe");
  EXPECT_EQ(entry, "*.exe");
  EXPECT_EQ(result.lReturn, DID_OK);
  EXPECT_STREQ(result.szFullFile, "K:\\a.exe");
}

TEST_F(FileDialogTest, EntersDirectoriesAndPicksFromTheList) {
  std::vector<std::string> filesInSub, directoriesInSub;
  FILEDLG result = Run("K:\\*", [&](HWND dialog) {
    HWND directories = WinWindowFromID(dialog, DID_DIRECTORY_LB);
    WinSendMsg(directories, LM_SELECTITEM, MPFROMSHORT(1), MPFROMSHORT(TRUE));  // "sub"
    WinSetFocus(HWND_DESKTOP, directories);
    WinSendMsg(directories, WM_CHAR, MPFROMSH2CH(KC_VIRTUALKEY, 1, 28),
               MPFROM2SHORT(0, VK_NEWLINE));
    filesInSub = Files(dialog);
    directoriesInSub = Directories(dialog);
    WinSendMsg(WinWindowFromID(dialog, DID_FILES_LB), LM_SELECTITEM, MPFROMSHORT(0),
               MPFROMSHORT(TRUE));
    Settle(dialog);
    Ok(dialog);
  });
  EXPECT_EQ(filesInSub, (std::vector<std::string>{"d.exe"}));
  EXPECT_EQ(directoriesInSub, (std::vector<std::string>{".."}));
  EXPECT_EQ(result.lReturn, DID_OK);
  EXPECT_STREQ(result.szFullFile, "K:\\sub\\d.exe");
}

// A typed pattern filters, a typed directory is entered, ".." goes up; none of them ends it.
TEST_F(FileDialogTest, TypedPatternsAndDirectoriesKeepItOpen) {
  std::vector<std::string> txt, sub, up;
  char before[] = "unchanged";
  FILEDLG result = Run("K:\\*.exe", [&](HWND dialog) {
    Type(dialog, "*.txt");
    Ok(dialog);
    Settle(dialog);
    txt = Files(dialog);
    Type(dialog, "sub");
    Ok(dialog);
    Settle(dialog);
    sub = Files(dialog);
    Type(dialog, "..");
    Ok(dialog);
    Settle(dialog);
    up = Directories(dialog);
    Cancel(dialog);
  });
  (void)before;
  EXPECT_EQ(txt, (std::vector<std::string>{"c.txt"}));
  EXPECT_EQ(sub, (std::vector<std::string>{}));  // the pattern stays *.txt
  EXPECT_EQ(up, (std::vector<std::string>{"Another", "sub"}));
  EXPECT_EQ(result.lReturn, DID_CANCEL);
  EXPECT_STREQ(result.szFullFile, "K:\\*.exe");  // Cancel leaves it alone
}

// An open dialog asks for a file that exists: a message says so and the dialog stays.
TEST_F(FileDialogTest, AMissingFileIsRefusedByAnOpenDialog) {
  bool stayed = false;
  FILEDLG result = Run("K:\\*", [&](HWND dialog) {
    Type(dialog, "nothere.exe");
    WinPostMsg(WinWindowFromID(dialog, DID_OK), BM_CLICK, MPFROMSHORT(TRUE), MPVOID);
    HWND box = NULLHANDLE;
    for (int i = 0; i < 5000 && box == NULLHANDLE; ++i) {
      HWND active = WinQueryActiveWindow(HWND_DESKTOP);
      if (active != NULLHANDLE && active != dialog && WinQueryWindow(active, QW_OWNER) == dialog)
        box = active;
      else
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_NE(box, NULLHANDLE);
    WinPostMsg(box, WM_CLOSE, MPVOID, MPVOID);
    while (WinIsWindow(NULLHANDLE, box)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    stayed = WinIsWindowVisible(dialog);
    Cancel(dialog);
  });
  EXPECT_TRUE(stayed);
  EXPECT_EQ(result.lReturn, DID_CANCEL);
}

// Choosing another drive in the drop-down lists that drive's current directory.
TEST_F(FileDialogTest, AnotherDriveFromTheDropDown) {
  std::string onC, backOnK;
  std::vector<std::string> directoriesOnC;
  FILEDLG result = Run("K:\\*", [&](HWND dialog) {
    HWND drives = WinWindowFromID(dialog, DID_DRIVE_CB);
    WinSendMsg(drives, LM_SELECTITEM, MPFROMSHORT(0), MPFROMSHORT(TRUE));  // C:
    Settle(dialog);
    onC = Text(dialog, DID_CURRENTDIR_TXT);
    directoriesOnC = Directories(dialog);
    WinSendMsg(drives, LM_SELECTITEM, MPFROMSHORT(1), MPFROMSHORT(TRUE));  // K: again
    Settle(dialog);
    backOnK = Text(dialog, DID_CURRENTDIR_TXT);
    Cancel(dialog);
  });
  EXPECT_EQ(onC.substr(0, 3), "C:\\");
  EXPECT_FALSE(directoriesOnC.empty());
  EXPECT_EQ(backOnK, "K:\\*");
  EXPECT_EQ(result.lReturn, DID_CANCEL);
}

// A save-as dialog takes a new name.
TEST_F(FileDialogTest, ASaveAsDialogTakesANewName) {
  FILEDLG result = Run(
      "K:\\sub\\d.exe",
      [&](HWND dialog) {
        EXPECT_EQ(Text(dialog, DID_FILENAME_ED), "d.exe");  // a file name starts in its directory
        Type(dialog, "new.txt");
        Ok(dialog);
      },
      FDS_SAVEAS_DIALOG | FDS_CENTER);
  EXPECT_EQ(result.lReturn, DID_OK);
  EXPECT_STREQ(result.szFullFile, "K:\\sub\\new.txt");
}

// A starting place that does not exist falls back to the current directory; nothing breaks.
TEST_F(FileDialogTest, ABadStartIsNoProblem) {
  for (const char* spec : {"Q:\\nowhere\\*.exe", "K:\\missing\\deeper\\x", "", "::::", "\\\\\\"}) {
    FILEDLG result = Run(spec, [&](HWND dialog) { Cancel(dialog); });
    EXPECT_EQ(result.lReturn, DID_CANCEL) << spec;
  }
  EXPECT_EQ(WinFileDlg(HWND_DESKTOP, HWND_DESKTOP, nullptr), NULLHANDLE);
}

}  // namespace
