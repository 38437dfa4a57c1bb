// Rename, w/c Rename, Attribute and Relabel on real scratch directories. A rename never
// replaces an existing entry; the attributes dialog writes back the dates it read.
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "disk_text.h"
#include "ops_test_support.h"

namespace {

using opstest::Answer;
using opstest::Contents;
using opstest::ItemText;
using opstest::Listing;
using opstest::OpsTest;
using opstest::Write;

class RenameTest : public OpsTest {
 protected:
  // KORVANE_HOME has to be set before the drive table is reloaded, so that the table belongs to
  // the scratch home and Relabel writes its drives.ini there. Drive 19 is S:, counting from A: as
  // 1, and it has to exist before the panels are read.
  void SetUp() override {
    OpsTest::SetUp();
    mkdir(Host("src").c_str(), 0755);
    mkdir(Host("home").c_str(), 0755);
    setenv("KORVANE_HOME", Host("home").c_str(), 1);
    korvane::platform::ReloadDriveTable();
    ASSERT_EQ(DosSetDefaultDisk(19), NO_ERROR);
    Write(Host("src/notes.txt"), "notes");
    Write(Host("src/taken.txt"), "taken");
    Read(0, "src");
    Read(1, "");
  }
  // The variable stays set until the base fixture has finished, and is removed then so that later
  // tests do not inherit the scratch home.
  void TearDown() override {
    OpsTest::TearDown();
    unsetenv("KORVANE_HOME");
  }
  // Dialog 800 serves Rename and Relabel alike, with the entry field 805. Button 1 confirms.
  static Answer NameAnswer(const std::string& text, ULONG button = 1) {
    return Answer{800, [text, button](HWND dialog) { TypeAndPress(dialog, 805, text, button); }};
  }
  // The wildcard rename opens this dialog twice, first for the names to look for and then for the
  // new ones, so a full run takes two of these answers.
  static Answer EntryAnswer(const std::string& text) {
    return Answer{600, [text](HWND dialog) { TypeAndPress(dialog, 102, text, DID_OK); }};
  }
  std::vector<std::string> Names(int side) {
    std::vector<std::string> names;
    // The rows are counted by the statistics and not by the size of the list. A rename that left
    // the two out of step would show up as a wrong set of names.
    for (LONG i = 0; i < panels[side].stats.files + panels[side].stats.dirs; ++i) {
      std::string name = panels[side].entries[i].name;
      if (name[0] == kDirMarker) name.erase(0, 1);
      names.push_back(name);
    }
    return names;
  }
};

TEST_F(RenameTest, RenameByNameAndByPattern) {
  SelectNames(0, {"notes.txt"});
  // The star takes over the part before the dot, so "*.bak" turns notes.txt into notes.bak.
  EXPECT_EQ(Run(kFnRename, 0, {NameAnswer("*.bak")}), 0);
  EXPECT_EQ(Listing(Host("src")), (std::vector<std::string>{"notes.bak", "taken.txt"}));
  EXPECT_EQ(Names(0), (std::vector<std::string>{"notes.bak", "taken.txt"}));
  EXPECT_TRUE(SelectedNames(0).empty());
  EXPECT_EQ(Contents(Host("src/notes.bak")), "notes");
}

// A name that exists already: the error dialog, and both files stay as they were.
TEST_F(RenameTest, RenameOntoAnExistingNameKeepsBoth) {
  SelectNames(0, {"notes.txt"});
  std::string error;
  int reports = 0;
  // Two answers are needed for one file. Retry runs into the same existing name and brings the
  // error dialog up again, and button 107 then leaves it.
  EXPECT_EQ(Run(kFnRename, 0,
                {NameAnswer("taken.txt"),
                 Answer{200,
                        [&](HWND dialog) {
                          error = ItemText(dialog, 105);
                          ++reports;
                          Press(dialog, 1);  // Retry
                        }},
                 Answer{200,
                        [&](HWND dialog) {
                          ++reports;
                          Press(dialog, 107);
                        }}}),
            0);
  EXPECT_EQ(error, "Something (got no idea what) went wrong!");
  EXPECT_EQ(reports, 2) << "Retry tried once more";
  EXPECT_EQ(Contents(Host("src/notes.txt")), "notes");
  EXPECT_EQ(Contents(Host("src/taken.txt")), "taken");
  // An entry that was not renamed stays selected, while a successful rename deselects it.
  EXPECT_EQ(SelectedNames(0), (std::vector<std::string>{"notes.txt"}));
}

// Only the case changes: the file passes through a free name and ends under the new spelling;
// nothing is left under the free name. A twin that already has that spelling is never replaced.
TEST_F(RenameTest, CaseOnlyRename) {
  // The host file system tells upper from lower case, so NOTES2.TXT and notes2.txt are two names
  // and the listing shows which one is left.
  Write(Host("src/NOTES2.TXT"), "upper");
  Read(0, "src");
  SelectNames(0, {"NOTES2.TXT"});
  EXPECT_EQ(Run(kFnRename, 0, {NameAnswer("notes2.txt")}), 0);
  EXPECT_EQ(Listing(Host("src")),
            (std::vector<std::string>{"notes.txt", "notes2.txt", "taken.txt"}));
  EXPECT_EQ(Names(0), (std::vector<std::string>{"notes.txt", "notes2.txt", "taken.txt"}));
  EXPECT_TRUE(SelectedNames(0).empty());

  // Notes.txt now stands beside the notes.txt of SetUp. By its letters this is a change of case
  // only, yet the new spelling belongs to another file, so it must end in the error dialog.
  Write(Host("src/Notes.txt"), "twin");
  Read(0, "src");
  SelectNames(0, {"Notes.txt"});
  EXPECT_EQ(
      Run(kFnRename, 0, {NameAnswer("notes.txt"), Answer{200, [](HWND d) { Press(d, 107); }}}), 0);
  EXPECT_EQ(Contents(Host("src/Notes.txt")), "twin");
  EXPECT_EQ(Contents(Host("src/notes.txt")), "notes");
  // The four are Notes.txt, notes.txt, notes2.txt and taken.txt. A file left behind under a free
  // name would make five.
  EXPECT_EQ(Listing(Host("src")).size(), 4u) << "nothing left under a free name";
}

TEST_F(RenameTest, WildcardRename) {
  // Each file contains its own first name, so it can still be recognised after it has been
  // renamed.
  for (const char* name : {"A.TXT", "b.txt", "c.Txt"})
    Write(Host(std::string("src/") + name), name);
  Read(0, "src");
  // The pattern is matched without regard to case: "*.TXT" takes A.TXT, b.txt and c.Txt as well as
  // the two files of SetUp. The part before the dot keeps its spelling, so A.TXT becomes A.doc.
  EXPECT_EQ(Run(kFnWcRename, 0, {EntryAnswer("*.TXT"), EntryAnswer("*.doc")}), 0);
  EXPECT_EQ(Listing(Host("src")),
            (std::vector<std::string>{"A.doc", "b.doc", "c.doc", "notes.doc", "taken.doc"}));
  EXPECT_EQ(Names(0).size(), 5u) << "the panel was read again";

  // Many names onto one: the first takes it, every other keeps its own.
  EXPECT_EQ(Run(kFnWcRename, 0, {EntryAnswer("*.doc"), EntryAnswer("x.txt")}), 0);
  const auto after = Listing(Host("src"));
  EXPECT_EQ(after.size(), 5u);
  // Which of the five gets the name is left open; what counts is that exactly one does.
  EXPECT_EQ(std::count(after.begin(), after.end(), "x.txt"), 1);
  // All contents are joined into one text, and each of the five must turn up in it. A file that
  // was overwritten would be missing although the number of names could still look right.
  std::string all;
  for (const std::string& name : after) all += Contents(Host("src/" + name));
  EXPECT_NE(all.find("A.TXT"), std::string::npos);
  EXPECT_NE(all.find("b.txt"), std::string::npos);
  EXPECT_NE(all.find("c.Txt"), std::string::npos);
  EXPECT_NE(all.find("notes"), std::string::npos);
  EXPECT_NE(all.find("taken"), std::string::npos);
}

TEST_F(RenameTest, WildcardRenameWithoutAnAnswerDoesNothing) {
  // One answer is enough: an empty pattern ends the request before the second dialog is opened.
  EXPECT_EQ(Run(kFnWcRename, 0, {EntryAnswer("")}), 0);
  EXPECT_EQ(Listing(Host("src")), (std::vector<std::string>{"notes.txt", "taken.txt"}));
}

// Attribute: read-only and hidden are written and the dates stay to the nanosecond.
TEST_F(RenameTest, AttributesKeepTheDates) {
  // The first pair is the access time, the second the time of the last change. The classic date
  // format counts in steps of two seconds, so dates passed through it would lose the 987654321
  // nanoseconds checked below.
  struct timespec times[2] = {{1000000000, 123456789}, {1100000000, 987654321}};
  ASSERT_EQ(utimensat(AT_FDCWD, Host("src/notes.txt").c_str(), times, 0), 0);
  SelectNames(0, {"notes.txt"});
  std::string name;
  EXPECT_EQ(Run(kFnAttribute, 0,
                {Answer{700,
                        [&](HWND dialog) {
                          name = ItemText(dialog, 706);
                          WinSendDlgItemMsg(dialog, 703, BM_SETCHECK, MPFROMSHORT(1), MPVOID);
                          WinSendDlgItemMsg(dialog, 704, BM_SETCHECK, MPFROMSHORT(1), MPVOID);
                          Press(dialog, 1);
                        }}}),
            0);
  EXPECT_EQ(name, "notes.txt");
  struct stat info;
  ASSERT_EQ(stat(Host("src/notes.txt").c_str(), &info), 0);
  // The write permission has to be gone for owner, group and others.
  EXPECT_EQ(info.st_mode & 0222, 0u) << "read-only";
  EXPECT_EQ(info.st_mtim.tv_sec, 1100000000);
  EXPECT_EQ(info.st_mtim.tv_nsec, 987654321);
  FILESTATUS3 status;
  // Unix permissions have no bit for hidden, so this attribute is asked for through the platform
  // call and not read from stat.
  ASSERT_EQ(DosQueryPathInfo("S:\\src\\notes.txt", FIL_STANDARD, &status, sizeof status), 0u);
  EXPECT_EQ(status.attrFile & (FILE_READONLY | FILE_HIDDEN), ULONG(FILE_READONLY | FILE_HIDDEN))
      << "hidden needs user extended attributes on this file system";
  EXPECT_TRUE(SelectedNames(0).empty());

  // The dialog shows what it read; clearing both gives the file back its write permission.
  SelectNames(0, {"notes.txt"});
  // Neither 0 nor 1, so a callback that did not run cannot pass for an answer.
  int ticked = -1;
  EXPECT_EQ(Run(kFnAttribute, 0,
                {Answer{700,
                        [&](HWND dialog) {
                          ticked = SHORT1FROMMR(
                              WinSendDlgItemMsg(dialog, 703, BM_QUERYCHECK, MPVOID, MPVOID));
                          WinSendDlgItemMsg(dialog, 703, BM_SETCHECK, MPFROMSHORT(0), MPVOID);
                          WinSendDlgItemMsg(dialog, 704, BM_SETCHECK, MPFROMSHORT(0), MPVOID);
                          Press(dialog, 1);
                        }}}),
            0);
  EXPECT_EQ(ticked, 1);
  ASSERT_EQ(stat(Host("src/notes.txt").c_str(), &info), 0);
  // Only the write permission of the owner is required to come back; what group and others get is
  // left open.
  EXPECT_NE(info.st_mode & 0200, 0u);
  EXPECT_EQ(info.st_mtim.tv_nsec, 987654321);
}

// Skip for the first file leaves it selected and the dialog is shown for the next; Cancel
// stops the request with the entry still selected.
TEST_F(RenameTest, AttributeSkipAndCancel) {
  SelectNames(0, {"notes.txt", "taken.txt"});
  std::vector<std::string> names;
  // Button 2 skips the file and button 3 cancels the request. The names are collected by
  // reference, so the vector has to live until Run has returned.
  auto skip = [&](ULONG button) {
    return Answer{700, [&names, button](HWND dialog) {
                    names.push_back(ItemText(dialog, 706));
                    Press(dialog, button);
                  }};
  };
  EXPECT_EQ(Run(kFnAttribute, 0, {skip(2), skip(3)}), 0);
  EXPECT_EQ(names, (std::vector<std::string>{"notes.txt", "taken.txt"}));
  EXPECT_EQ(SelectedNames(0), (std::vector<std::string>{"notes.txt", "taken.txt"}));
}

TEST_F(RenameTest, RelabelWritesTheDriveTableAndTheHeader) {
  std::string shown;
  EXPECT_EQ(Run(kFnRelabel, 0,
                {Answer{800,
                        [&](HWND dialog) {
                          shown = ItemText(dialog, 806) + " " + ItemText(dialog, 807);
                          // Button 3 is disabled when the dialog is used for a label. It has to be
                          // checked before the press, since that closes the dialog.
                          EXPECT_FALSE(WinIsWindowEnabled(WinWindowFromID(dialog, 3)));
                          TypeAndPress(dialog, 805, "SCRATCH", 1);
                        }}}),
            0);
  EXPECT_EQ(shown, "Relabel volume: to:");
  FSINFO volume{};
  ASSERT_EQ(DosQueryFSInfo(19, FSIL_VOLSER, &volume, sizeof volume), 0u);
  EXPECT_STREQ(volume.vol.szVolLabel, "SCRATCH");
  EXPECT_EQ(State(0).headerLeft, "SCRATCH");
  // The right panel was read on the root of S:, so the new label has to reach its header too,
  // although the request came from the left one.
  EXPECT_EQ(State(1).headerLeft, "SCRATCH") << "the other panel shows the same drive";
  EXPECT_NE(Contents(Host("home/drives.ini")).find("S.Label=SCRATCH"), std::string::npos);
}

}  // namespace
