// The drive table, drive paths and host paths, case-insensitive resolution, current drive and
// directories.
#include "dos_test_support.h"

#include "platform/profilefile.h"

#include <limits.h>

#include <thread>

using dostest::Exists;
using dostest::ScratchDrive;
using dostest::WriteFile;
using korvane::platform::DrivePathFromHostPath;
using korvane::platform::HostPathFromDrivePath;
using korvane::platform::ReloadDriveTable;

namespace {

// Drive 0 means the current drive. Failure gives a text of its own, because an empty result
// already means the root.
std::string CurrentDir(ULONG drive = 0) {
  BYTE buffer[CCHMAXPATH];
  ULONG length = sizeof buffer;
  if (DosQueryCurrentDir(drive, buffer, &length) != NO_ERROR) return "<error>";
  return reinterpret_cast<char*>(buffer);
}

// The directory the host process is really in, to compare with what the services report.
std::string Cwd() {
  char buffer[PATH_MAX];
  return getcwd(buffer, sizeof buffer) ? buffer : "";
}

// Adds nothing to the scratch drive; it gives the table tests a suite name of their own.
class DriveTable : public ScratchDrive {};

TEST_F(DriveTable, DefaultIsRootAndHome) {
  unsetenv("KORVANE_DRIVES");
  std::string home = root + "/me";
  mkdir(home.c_str(), 0755);
  setenv("HOME", home.c_str(), 1);
  ReloadDriveTable();
  // Drives count from A as 1, so 3 is C: and 4 is D:.
  EXPECT_EQ(korvane::platform::QueryDrive(3).root, "/");
  EXPECT_EQ(korvane::platform::QueryDrive(4).root, home);
  EXPECT_TRUE(korvane::platform::QueryDrive(4).ready);
  // A letter that is not mapped shows as an empty root.
  EXPECT_TRUE(korvane::platform::QueryDrive(5).root.empty());
  // This path lies under both "/" and the home directory, and the longer root gives the letter.
  EXPECT_EQ(DrivePathFromHostPath(home + "/korvane/korvane"), "D:\\korvane\\korvane");
  EXPECT_EQ(DrivePathFromHostPath("/usr/bin"), "C:\\usr\\bin");
  ULONG current = 0, map = 0;
  EXPECT_EQ(DosQueryCurrentDisk(&current, &map), NO_ERROR);
  // Bit 0 stands for A:, so C: and D: are bits 2 and 3.
  EXPECT_EQ(map, (1u << 2) | (1u << 3));
}

TEST_F(DriveTable, EnvironmentOverridesAndLongestRootWins) {
  mkdir(Host("inner").c_str(), 0755);
  mkdir(Host("c").c_str(), 0755);
  // The entries also try the loose forms: a space after the semicolon, a lower-case letter, a
  // slash at the end of a root, and a directory that does not exist.
  setenv("KORVANE_DRIVES",
         ("C=" + Host("c") + "; s=" + root + ";T=" + root + "/inner/;Q=/no/such/dir").c_str(), 1);
  ReloadDriveTable();
  EXPECT_EQ(korvane::platform::QueryDrive(20).root, root + "/inner");
  EXPECT_EQ(DrivePathFromHostPath(root + "/inner/x/y"), "T:\\x\\y");
  EXPECT_EQ(DrivePathFromHostPath(root + "/inner"), "T:\\");
  // A root matches only at the end of a whole name, so innerx is not taken as part of T:.
  EXPECT_EQ(DrivePathFromHostPath(root + "/innerx"), "S:\\innerx");
  // There is no directory a, so the dots have to be worked out in the text and not by asking the
  // disk.
  EXPECT_EQ(DrivePathFromHostPath(root + "/a/../inner/./z"), "T:\\z");
  // A drive whose directory is missing is mapped but not ready.
  EXPECT_FALSE(korvane::platform::QueryDrive(17).ready);
  EXPECT_EQ(DosSetDefaultDisk(17), ERROR_NOT_READY);
  EXPECT_EQ(DosSetDefaultDisk(1), ERROR_NOT_READY);  // A: is not mapped at all
  // One past Z:, which is no drive at all, unlike a letter that is merely not mapped.
  EXPECT_EQ(DosSetDefaultDisk(27), ERROR_INVALID_DRIVE);
  std::string host;
  EXPECT_EQ(HostPathFromDrivePath("Q:\\x", host), ERROR_NOT_READY);
}

TEST_F(DriveTable, DrivesIniThroughTheProfile) {
  unsetenv("KORVANE_DRIVES");
  mkdir(Host("data").c_str(), 0755);
  korvane::platform::ProfileFile ini;
  ini.Set("Drives", "E.Path", root + "/data");
  ini.Set("Drives", "E.Label", "DATA");
  // Written by the same class that knows the file format; Save returns 0 when it succeeds.
  ASSERT_EQ(ini.Save(root + "/.home/drives.ini"), 0);
  ReloadDriveTable();
  EXPECT_EQ(korvane::platform::QueryDrive(5).root, root + "/data");
  EXPECT_EQ(korvane::platform::QueryDrive(5).label, "DATA");
  // Only the drives the file names exist: no default C: beside them.
  EXPECT_TRUE(korvane::platform::QueryDrive(3).root.empty());
  // With KORVANE_DRIVES the paths come from there, the labels still from the file.
  setenv("KORVANE_DRIVES", ("E=" + root).c_str(), 1);
  ReloadDriveTable();
  EXPECT_EQ(korvane::platform::QueryDrive(5).root, root);
  EXPECT_EQ(korvane::platform::QueryDrive(5).label, "DATA");
}

TEST_F(DriveTable, LabelsOnlyFileKeepsTheDefaultPaths) {
  unsetenv("KORVANE_DRIVES");
  korvane::platform::ProfileFile ini;
  // A label alone maps nothing, so it must not count as a table that leaves out every path.
  ini.Set("Drives", "C.Label", "SYSTEM");
  ASSERT_EQ(ini.Save(root + "/.home/drives.ini"), 0);
  ReloadDriveTable();
  EXPECT_EQ(korvane::platform::QueryDrive(3).root, "/");
  EXPECT_EQ(korvane::platform::QueryDrive(3).label, "SYSTEM");
}

// A table source with faults: each fault is named, with the entry it is in, the good entries
// still map, and a table left empty by its faults never becomes the default C: = "/".
TEST_F(DriveTable, FaultsOfTheTableAreNamedAndNeverFallBack) {
  const std::string data = root + "/data";
  mkdir(data.c_str(), 0755);
  struct Case {
    const char* what;
    const char* variable;  // KORVANE_DRIVES, or nullptr: unset, drives.ini holds ini
    std::string ini;
    std::vector<std::string> faults;                 // a piece of each expected fault, in order
    std::vector<std::pair<int, std::string>> roots;  // drive number -> root
  } cases[] = {
      {"empty directory", "C=", "", {"\"C=\"", "No drive is mapped"}, {}},
      {"no letter", "=x", "", {"\"=x\" names no drive letter", "No drive is mapped"}, {}},
      {"relative directory",
       "C=relative",
       "",
       {"\"C=relative\": the directory of C: must be an absolute", "No drive"},
       {}},
      {"two empty entries", "C=;D=", "", {"\"C=\"", "\"D=\"", "No drive is mapped"}, {}},
      {"no equals sign", "junk", "", {"\"junk\" has no \"=\"", "No drive"}, {}},
      {"two letters", "CD=/tmp", "", {"\"CD\" is not a drive letter", "No drive"}, {}},
      {"good entry beside bad ones",
       "=x;E=DATA;F=relative",
       "",
       {"\"=x\"", "\"F=relative\""},
       {{5, data}}},
      {"set but empty: no drives, said so", "", "", {"No drive is mapped"}, {}},
      {"empty entries are no fault", ";E=DATA;;", "", {}, {{5, data}}},
      {"escaped semicolon", "E=DATA\\;x", "", {}, {{5, data + ";x"}}},
      {"file without its header",
       nullptr,
       "C.Path=/\nE.Path=DATA\n",
       {"\"C.Path=/\" stands outside the [Drives] section", "\"E.Path=DATA\" stands outside",
        "No drive is mapped"},
       {}},
      {"lower-case keys",
       nullptr,
       "[Drives]\nc.path=/\nE.path=DATA\n",
       {"\"c.path\" is not read (it is written C.Path)", "\"E.path\" is not read", "No drive"},
       {}},
      {"header in the wrong case",
       nullptr,
       "[drives]\nE.Path=DATA\n",
       {"\"[drives]\" is written [Drives]", "outside the [Drives] section", "No drive"},
       {}},
      {"damaged header",
       nullptr,
       "[Drives\nE.Path=DATA\n",
       {"no closing \"]\"", "outside", "No drive"},
       {}},
      {"unknown key and stray line",
       nullptr,
       "[Drives]\nE.Path=DATA\nE.Size=3\nstray\n",
       {"\"E.Size\" is not read", "\"stray\" is not a key=value line"},
       {{5, data}}},
      {"empty and relative paths",
       nullptr,
       "[Drives]\nC.Path=\nD.Path=rel\nE.Path=DATA\n",
       {"C.Path is empty", "D.Path=rel is not an absolute path"},
       {{5, data}}},
      {"a good file says nothing",
       nullptr,
       "; mine\n[Drives]\nE.Path=DATA\nE.Label=X\n",
       {},
       {{5, data}}},
  };
  // Puts the real directory in place of DATA. Each search starts from the beginning again, so the
  // loop ends only as long as the directory's own path does not contain DATA.
  const auto withData = [&](std::string text) {
    for (size_t at; (at = text.find("DATA")) != std::string::npos;) text.replace(at, 4, data);
    return text;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Takes away the file of the round before, so that each case sees only its own source.
    unlink((root + "/.home/drives.ini").c_str());
    // Tests the pointer, not the text: "" still sets the variable, which means no drives, while
    // nullptr leaves it unset and uses the file.
    if (c.variable) {
      setenv("KORVANE_DRIVES", withData(c.variable).c_str(), 1);
    } else {
      unsetenv("KORVANE_DRIVES");
      WriteFile(root + "/.home/drives.ini", withData(c.ini));
    }
    ReloadDriveTable();
    std::vector<std::string> faults = korvane::platform::DriveTableFaults();
    std::string all;
    for (const std::string& fault : faults) all += fault + "\n";
    // Must stop here on a mismatch, because the loop below walks both lists with one index; the
    // same goes for the mapped drives.
    ASSERT_EQ(faults.size(), c.faults.size()) << all;
    for (size_t i = 0; i < faults.size(); ++i)
      EXPECT_NE(faults[i].find(withData(c.faults[i])), std::string::npos) << faults[i];
    std::vector<korvane::platform::DriveInfo> mapped = korvane::platform::MappedDrives();
    ASSERT_EQ(mapped.size(), c.roots.size()) << all;
    for (size_t i = 0; i < mapped.size(); ++i) {
      // From number to letter: drive 5 gives 'A' + 5 - 1, which is 'E'.
      EXPECT_EQ(mapped[i].letter, 'A' + c.roots[i].first - 1);
      EXPECT_EQ(mapped[i].root, c.roots[i].second);
    }
  }
  unlink((root + "/.home/drives.ini").c_str());
}

TEST_F(DriveTable, ProgramHomeFromTheEnvironment) {
  EXPECT_EQ(korvane::platform::ProgramHomeHostDir(), root + "/.home");
  EXPECT_EQ(korvane::platform::ProgramPathAsDrivePath(), "S:\\.home\\korvane");
  unsetenv("KORVANE_HOME");
  char exe[PATH_MAX];
  // readlink does not end the text with a zero, so one byte is held back and the zero is set by
  // hand.
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  ASSERT_GT(n, 0);
  exe[n] = 0;
  std::string self = exe;
  // Without the variable, the home is the directory that holds the running executable.
  EXPECT_EQ(korvane::platform::ProgramHomeHostDir(), self.substr(0, self.rfind('/')));
}

struct ResolveCase {
  const char* drivePath;
  const char* host;  // below the scratch root; "" for the root itself
  // When this is an error, the host path is not compared.
  APIRET rc;
};

class Resolution : public ScratchDrive, public ::testing::WithParamInterface<ResolveCase> {
 protected:
  void SetUp() override {
    // The base comes first, because it provides the scratch root that the files below are made in.
    ScratchDrive::SetUp();
    mkdir(Host("Dir").c_str(), 0755);
    mkdir(Host("Dir/Sub").c_str(), 0755);
    WriteFile(Host("Dir/Sub/File.TXT"), "x");
    // Two names that differ only in case: the smaller in byte order is chosen.
    WriteFile(Host("Dir/Twin"), "1");
    // T comes before t in byte order, so Twin wins over tWIN. For the next pair an exact spelling
    // wins first, and Exact, which matches neither, gets EXACT.
    WriteFile(Host("Dir/tWIN"), "2");
    WriteFile(Host("Dir/exact"), "3");
    WriteFile(Host("Dir/EXACT"), "4");
    WriteFile(Host("plain"), "5");
    // Gives the relative cases their start: sub means Dir/Sub, and ..\plain leads back to the
    // root.
    ASSERT_EQ(DosSetCurrentDir("S:\\Dir"), NO_ERROR);
  }
};

TEST_P(Resolution, FindsNamesAsTheProgramWritesThem) {
  const ResolveCase& c = GetParam();
  std::string host;
  APIRET rc = HostPathFromDrivePath(c.drivePath, host);
  EXPECT_EQ(rc, c.rc) << c.drivePath;
  if (rc == NO_ERROR) {
    std::string expected = *c.host ? root + "/" + c.host : root;
    EXPECT_EQ(host, expected) << c.drivePath;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, Resolution,
    ::testing::Values(
        ResolveCase{"S:\\Dir\\Sub\\File.TXT", "Dir/Sub/File.TXT", NO_ERROR},
        ResolveCase{"s:\\dir\\sub\\file.txt", "Dir/Sub/File.TXT", NO_ERROR},
        ResolveCase{"S:/DIR/SUB/FILE.txt", "Dir/Sub/File.TXT", NO_ERROR},
        ResolveCase{"sub\\file.txt", "Dir/Sub/File.TXT", NO_ERROR},
        ResolveCase{"\\dir\\sub", "Dir/Sub", NO_ERROR}, ResolveCase{"S:sub", "Dir/Sub", NO_ERROR},
        ResolveCase{".\\SUB\\.\\file.txt", "Dir/Sub/File.TXT", NO_ERROR},
        ResolveCase{"..\\plain", "plain", NO_ERROR},
        ResolveCase{"..\\..\\..\\..\\plain", "plain", NO_ERROR},  // ".." stops at the root
        ResolveCase{"\\..\\Dir", "Dir", NO_ERROR}, ResolveCase{"..", "", NO_ERROR},
        ResolveCase{"S:\\", "", NO_ERROR}, ResolveCase{"twin", "Dir/Twin", NO_ERROR},
        ResolveCase{"TWIN", "Dir/Twin", NO_ERROR}, ResolveCase{"exact", "Dir/exact", NO_ERROR},
        ResolveCase{"EXACT", "Dir/EXACT", NO_ERROR}, ResolveCase{"Exact", "Dir/EXACT", NO_ERROR},
        // A missing last component is kept as written; a missing directory is an error.
        ResolveCase{"sub\\New.File", "Dir/Sub/New.File", NO_ERROR},
        ResolveCase{"nodir\\file", "", ERROR_PATH_NOT_FOUND},
        ResolveCase{"sub\\file.txt\\below", "", ERROR_PATH_NOT_FOUND},
        ResolveCase{"1:\\x", "", ERROR_INVALID_DRIVE}, ResolveCase{"", "", ERROR_PATH_NOT_FOUND}));

TEST_F(ScratchDrive, NameTooLongIsRange) {
  std::string host;
  EXPECT_EQ(HostPathFromDrivePath("S:\\" + std::string(300, 'n'), host),
            ERROR_FILENAME_EXCED_RANGE);
  std::string deep = "S:";
  // Each name of 200 characters is allowed, but the whole path has 8042. The error is then about
  // the path, where the single name of 300 above gives the range error.
  for (int i = 0; i < 40; ++i) deep += "\\" + std::string(200, 'd');
  EXPECT_EQ(HostPathFromDrivePath(deep, host), ERROR_PATH_NOT_FOUND);
}

TEST_F(ScratchDrive, CurrentDirectoryPerDriveMirroredIntoTheProcess) {
  mkdir(Host("one").c_str(), 0755);
  mkdir(Host("one/two").c_str(), 0755);
  ASSERT_EQ(DosSetCurrentDir("ONE\\Two"), NO_ERROR);
  // Reported with the names on disk, not as they were typed.
  EXPECT_EQ(CurrentDir(), "one\\two");
  EXPECT_EQ(CurrentDir(19), "one\\two");
  EXPECT_EQ(Cwd(), root + "/one/two");
  // Another drive's directory changes without moving the process.
  mkdir(Host("t").c_str(), 0755);
  mkdir(Host("t/tmp").c_str(), 0755);
  setenv("KORVANE_DRIVES", ("S=" + root + ";T=" + Host("t")).c_str(), 1);
  ReloadDriveTable();
  // Set again after the table was reloaded, so that the steps below do not depend on what a reload
  // keeps.
  ASSERT_EQ(DosSetCurrentDir("S:\\ONE\\Two"), NO_ERROR);
  // S: is still the current drive, so this changes only what T: remembers; selecting T: below is
  // what moves the process.
  ASSERT_EQ(DosSetCurrentDir("T:\\tmp"), NO_ERROR);
  EXPECT_EQ(CurrentDir(20), "tmp");
  EXPECT_EQ(Cwd(), root + "/one/two");
  ASSERT_EQ(DosSetDefaultDisk(20), NO_ERROR);
  EXPECT_EQ(Cwd(), Host("t/tmp"));
  ASSERT_EQ(DosSetDefaultDisk(19), NO_ERROR);
  EXPECT_EQ(Cwd(), root + "/one/two");
  // The root reports an empty text; a short buffer is told the size it needs.
  ASSERT_EQ(DosSetCurrentDir("\\"), NO_ERROR);
  EXPECT_EQ(CurrentDir(), "");
  ASSERT_EQ(DosSetCurrentDir("one\\two"), NO_ERROR);
  BYTE small[4];
  ULONG length = sizeof small;
  EXPECT_EQ(DosQueryCurrentDir(0, small, &length), ERROR_BUFFER_OVERFLOW);
  // The text one\two has seven characters, and the ending zero makes eight.
  EXPECT_EQ(length, 8u);
  // Failures leave everything as it was.
  EXPECT_EQ(DosSetCurrentDir("missing"), ERROR_PATH_NOT_FOUND);
  WriteFile(Host("one/two/file"), "");
  // The name exists but is a file, which fails in the same way as a missing directory.
  EXPECT_EQ(DosSetCurrentDir("file"), ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(CurrentDir(), "one\\two");
}

TEST_F(ScratchDrive, HostPathBackToDrivePath) {
  EXPECT_EQ(DrivePathFromHostPath(root), "S:\\");
  EXPECT_EQ(DrivePathFromHostPath(root + "/a/b"), "S:\\a\\b");
  mkdir(Host("t").c_str(), 0755);
  setenv("KORVANE_DRIVES", ("S=" + root + ";T=" + Host("t")).c_str(), 1);
  ReloadDriveTable();
  // The longest root wins.
  EXPECT_EQ(DrivePathFromHostPath(Host("t/etc")), "T:\\etc");
  setenv("KORVANE_DRIVES", ("S=" + Host("t")).c_str(), 1);
  ReloadDriveTable();
  // Only S: is mapped now, and its root does not hold this path, so there is no drive path to
  // give.
  EXPECT_EQ(DrivePathFromHostPath(Host("elsewhere")), "");
}

TEST_F(ScratchDrive, TwoThreadsShareTheCurrentDirectorySafely) {
  mkdir(Host("a").c_str(), 0755);
  mkdir(Host("b").c_str(), 0755);
  // Each thread sets its own directory and resolves a relative name while the other does the same.
  // The name may resolve under either directory, so only the return code is checked.
  auto flip = [](const char* path) {
    for (int i = 0; i < 2000; ++i) {
      EXPECT_EQ(DosSetCurrentDir(path), NO_ERROR);
      std::string host;
      EXPECT_EQ(HostPathFromDrivePath("x", host), NO_ERROR);
    }
  };
  std::thread first(flip, "S:\\a");
  std::thread second(flip, "S:\\b");
  first.join();
  second.join();
  std::string now = CurrentDir();
  // Either thread may have been last, but the result must be one of the two whole names.
  EXPECT_TRUE(now == "a" || now == "b") << now;
}

}  // namespace

namespace {

TEST_F(ScratchDrive, CaseMatchingFollowsChangesMadeBehindTheProgramsBack) {
  mkdir(Host("big").c_str(), 0755);
  WriteFile(Host("source"), "s");
  // Many new names in one directory: each is looked for without regard to case first.
  for (int i = 0; i < 3000; ++i) {
    std::string target = "big\\File" + std::to_string(i);
    ASSERT_EQ(DosCopy("source", target.c_str(), DCPY_FAILEAS), NO_ERROR) << i;
  }
  std::string host;
  ASSERT_EQ(HostPathFromDrivePath("BIG\\FILE2999", host), NO_ERROR);
  EXPECT_EQ(host, root + "/big/File2999");
  // Another program adds and removes names; the next look sees its changes.
  WriteFile(Host("big/Foreign"), "f");
  ASSERT_EQ(HostPathFromDrivePath("big\\FOREIGN", host), NO_ERROR);
  EXPECT_EQ(host, root + "/big/Foreign");
  unlink(Host("big/Foreign").c_str());
  WriteFile(Host("big/FOREIGN.new"), "f");
  // Foreign is gone and FOREIGN.new only begins alike, so nothing matches and the name comes back
  // as written. A remembered entry would have given Foreign.
  ASSERT_EQ(HostPathFromDrivePath("big\\foreign", host), NO_ERROR);
  EXPECT_EQ(host, root + "/big/foreign");
  ASSERT_EQ(HostPathFromDrivePath("big\\foreign.NEW", host), NO_ERROR);
  EXPECT_EQ(host, root + "/big/FOREIGN.new");
  // Names the services removed themselves are forgotten too.
  ASSERT_EQ(DosDelete("big\\file0"), NO_ERROR);
  WriteFile(Host("big/FILE0"), "again");
  // File0 was removed by the service and FILE0 made by the host, so an old spelling kept in memory
  // would show here.
  ASSERT_EQ(HostPathFromDrivePath("big\\file0", host), NO_ERROR);
  EXPECT_EQ(host, root + "/big/FILE0");
}

}  // namespace

// A relative KORVANE_HOME is taken from the current directory, not from "/"; preparing the home
// makes it absolute for the rest of the run, and a home that does not exist is refused with a
// clear text before anything is written.
TEST_F(DriveTable, RelativeAndMissingProgramHomes) {
  mkdir(Host("work").c_str(), 0755);
  mkdir(Host("work/home").c_str(), 0755);
  // Changes the host process directly, since a relative home is taken from the process's own
  // directory.
  ASSERT_EQ(chdir(Host("work").c_str()), 0);
  struct Case {
    const char* given;
    std::string home;
    bool exists;
  } cases[] = {
      {".", root + "/work", true},
      {"..", root, true},
      {"home", root + "/work/home", true},
      {"./home/../home/", root + "/work/home", true},
      {"missing", root + "/work/missing", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    setenv("KORVANE_HOME", c.given, 1);
    EXPECT_EQ(korvane::platform::ProgramHomeHostDir(), c.home);
    const std::string problem = korvane::platform::PrepareProgramHome();
    // Preparing writes the absolute path back into the variable, even when the home is then
    // refused.
    EXPECT_EQ(std::string(getenv("KORVANE_HOME")), c.home) << "held as an absolute path";
    if (c.exists) {
      EXPECT_EQ(problem, "");
    } else {
      // The text quotes the value as it was given, then the path it stands for. The word missing
      // is fixed here because one case in the table does not exist.
      EXPECT_NE(problem.find("KORVANE_HOME=missing names " + c.home), std::string::npos) << problem;
      EXPECT_NE(problem.find("not an existing directory"), std::string::npos) << problem;
      struct stat status;
      EXPECT_NE(stat(c.home.c_str(), &status), 0) << "nothing is made";
    }
  }
  // The same relative value now gives another result, so the lookup uses the directory at the time
  // of the call and remembers nothing from before.
  ASSERT_EQ(chdir("/"), 0);
  setenv("KORVANE_HOME", "home", 1);
  EXPECT_EQ(korvane::platform::ProgramHomeHostDir(), "/home") << "read from the new directory";
  // Puts an absolute home back, so that nothing after this depends on the current directory.
  setenv("KORVANE_HOME", (root + "/.home").c_str(), 1);
}
