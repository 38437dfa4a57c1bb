// Prf* as the settings file uses them: defaults, buffer sizes and cutting, integer parsing,
// byte-exact values, removal, writes that reach the file at close, shared handles, drive paths.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/dos.h"
#include "platform/profilefile.h"
#include "pm/pm.h"
#include "pm/pmprf.h"

namespace {

namespace fs = std::filesystem;
using korvane::platform::ProfileFile;

// Each test works in its own fresh temporary directory. Nothing exists at path_ until a test opens
// or writes it, and no settings carry over from one test to the next.
class ProfileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kv-prf-XXXXXX";
    // mkdtemp replaces the X's in place, so the pattern has to be a writable array. dir_ and path_
    // are built only after it has succeeded.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    path_ = dir_ + "/Korvex.ini";
  }
  void TearDown() override {
    std::error_code error;
    // The error_code overload does not throw, so a directory that cannot be removed does not break
    // the test run.
    fs::remove_all(dir_, error);
  }
  // Reads the bytes on disk past the Prf calls, in binary mode so that line ends come back
  // unchanged. A missing file also gives "", so a test that cares about existence has to check
  // that separately.
  std::string FileText() const {
    std::ifstream in(path_, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // The buffer starts full of 0x7F bytes, so an answer without its NUL shows up as trailing 0x7F
  // instead of passing unnoticed. A successful query counts the NUL and thus answers at least 1
  // even for an empty text. The default of 300 bytes holds the longest value queried here, 255
  // bytes and a NUL.
  std::string Query(HINI ini, PCSZ key, PCSZ def = "", ULONG cb = 300) const {
    std::string buffer(cb, '\x7f');
    ULONG got = PrfQueryProfileString(ini, "Korvane", key, def, buffer.data(), cb);
    EXPECT_GT(got, 0u);
    return std::string(buffer.c_str());
  }
  std::string dir_;
  std::string path_;
};

TEST_F(ProfileTest, OpeningAMissingFileCreatesItEmpty) {
  ASSERT_FALSE(fs::exists(path_));
  HINI ini = PrfOpenProfile(NULLHANDLE, path_.c_str());
  ASSERT_NE(ini, NULLHANDLE);
  EXPECT_TRUE(fs::exists(path_));
  EXPECT_EQ(FileText(), "");
  EXPECT_TRUE(PrfCloseProfile(ini));
}

TEST_F(ProfileTest, OpenFailsWhereNoFileCanBe) {
  // Opening creates the file but not the directories above it.
  EXPECT_EQ(PrfOpenProfile(NULLHANDLE, (dir_ + "/missing/Korvex.ini").c_str()), NULLHANDLE);
  EXPECT_EQ(PrfOpenProfile(NULLHANDLE, dir_.c_str()), NULLHANDLE);  // a directory
  EXPECT_EQ(PrfOpenProfile(NULLHANDLE, nullptr), NULLHANDLE);
  EXPECT_EQ(PrfOpenProfile(NULLHANDLE, ""), NULLHANDLE);
}

TEST_F(ProfileTest, MissingKeysAnswerTheDefault) {
  HINI ini = PrfOpenProfile(NULLHANDLE, path_.c_str());
  ASSERT_NE(ini, NULLHANDLE);
  char buffer[16];
  EXPECT_EQ(PrfQueryProfileString(ini, "Korvane", "TMPDIR", "c:\\", buffer, sizeof buffer), 4u);
  EXPECT_STREQ(buffer, "c:\\");
  // A null default is answered like an empty one, which leaves just the NUL to count.
  EXPECT_EQ(PrfQueryProfileString(ini, "Korvane", "TMPDIR", nullptr, buffer, sizeof buffer), 1u);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(PrfQueryProfileInt(ini, "Korvane", "UserFuncCount", 10000), 10000);
  PrfCloseProfile(ini);
}

// A text longer than its field is cut to the field: cb - 1 bytes and the NUL.
TEST_F(ProfileTest, TextsAreCutToTheBuffer) {
  HINI ini = PrfOpenProfile(NULLHANDLE, path_.c_str());
  ASSERT_TRUE(PrfWriteProfileString(ini, "Korvane", "DRV1T", "abcdefghijklmnop"));
  // Of the sixteen letters, twelve (a to l) and the NUL fit into 13 bytes. The answer is the size
  // after cutting, not the length of the stored value. The 'x' filling makes sure the NUL was put
  // there by the call.
  char buffer[13];
  std::memset(buffer, 'x', sizeof buffer);
  EXPECT_EQ(PrfQueryProfileString(ini, "Korvane", "DRV1T", "", buffer, sizeof buffer), 13u);
  EXPECT_STREQ(buffer, "abcdefghijkl");
  // A one-byte buffer has room for the NUL alone, which still counts as an answer of 1.
  char one[1] = {'x'};
  EXPECT_EQ(PrfQueryProfileString(ini, "Korvane", "DRV1T", "", one, 1), 1u);
  EXPECT_EQ(one[0], '\0');
  // With no room at all, or no buffer, nothing can be stored, not even a NUL, so the answer is 0.
  EXPECT_EQ(PrfQueryProfileString(ini, "Korvane", "DRV1T", "", buffer, 0), 0u);
  EXPECT_EQ(PrfQueryProfileString(ini, "Korvane", "DRV1T", "", nullptr, 10), 0u);
  PrfCloseProfile(ini);
}

// A stored text and the number that must be read from it. Cases without a number expect -77, which
// none of the stored texts spells, so the default cannot be mistaken for a parsed value.
struct IntCase {
  const char* stored;
  LONG expected;
};

// Building on ProfileTest gives each value its own directory and file.
class ProfileIntTest : public ProfileTest, public ::testing::WithParamInterface<IntCase> {};

// Leading blanks, a sign, then the digits up to the first other character; no digits: the
// default (here -77), as for a missing key.
TEST_P(ProfileIntTest, ParsesTheLeadingNumber) {
  HINI ini = PrfOpenProfile(NULLHANDLE, path_.c_str());
  ASSERT_TRUE(PrfWriteProfileString(ini, "Korvane", "N", GetParam().stored));
  // A failure prints the stored text in quotes, so that "" and " " can be told apart.
  EXPECT_EQ(PrfQueryProfileInt(ini, "Korvane", "N", -77), GetParam().expected)
      << '"' << GetParam().stored << '"';
  PrfCloseProfile(ini);
}

// "0800" must give 800, so a leading zero does not mean octal. In "- 3" the blank follows the sign
// before any digit was seen, which leaves no number and gives the default. Values beyond 32 bits
// stop at the nearest limit: 99999999999 becomes 2147483647. The lower limit is written as
// -2147483647 - 1 because 2147483648 by itself does not fit a 32-bit int.
INSTANTIATE_TEST_SUITE_P(
    Values, ProfileIntTest,
    ::testing::Values(IntCase{"12", 12}, IntCase{"12abc", 12}, IntCase{" 7", 7}, IntCase{"\t4", 4},
                      IntCase{"-3", -3}, IntCase{"+5", 5}, IntCase{"0800", 800}, IntCase{"7 8", 7},
                      IntCase{"  -0012x", -12}, IntCase{"abc", -77}, IntCase{"", -77},
                      IntCase{"-", -77}, IntCase{" ", -77}, IntCase{"x12", -77},
                      IntCase{"- 3", -77}, IntCase{"2147483647", 2147483647},
                      IntCase{"99999999999", 2147483647}, IntCase{"-2147483648", -2147483647 - 1},
                      IntCase{"-99999999999", -2147483647 - 1}));

// Every byte but NUL survives the file, among them the 03 04 and EA of the archiver idents.
TEST_F(ProfileTest, EveryByteValueRoundTripsThroughTheFile) {
  std::string all;
  // The counter is an int because 255 does not fit a signed char. The string ends up holding 255
  // bytes, among them the line feed, '=' and '[' that have a meaning in the file's own format.
  for (int b = 1; b <= 255; ++b) all += static_cast<char>(b);
  // An array initialised from single characters gets no terminator of its own, hence the closing
  // 0.
  const char zipIdent[] = {'P', 'K', '\x03', '\x04', 0};
  HINI ini = PrfOpenProfile(NULLHANDLE, path_.c_str());
  ASSERT_TRUE(PrfWriteProfileString(ini, "Korvane", "all", all.c_str()));
  ASSERT_TRUE(PrfWriteProfileString(ini, "Korvane", "A1_ID", zipIdent));
  ASSERT_TRUE(PrfWriteProfileString(ini, "Korvane", "arc", "\x1a\xea"));
  // The value holds a backslash followed by the characters x41, which looks like an escape. It
  // must come back as those four characters and not as an "A".
  ASSERT_TRUE(PrfWriteProfileString(ini, "Korvane", "path", "C:\\left\\x41"));
  ASSERT_TRUE(PrfCloseProfile(ini));

  // Opening again after the close makes the queries answer from what was saved, not from writes
  // still pending in the first handle.
  ini = PrfOpenProfile(NULLHANDLE, path_.c_str());
  EXPECT_EQ(Query(ini, "all"), all);
  EXPECT_EQ(Query(ini, "A1_ID"), std::string(zipIdent));
  EXPECT_EQ(Query(ini, "arc"), "\x1a\xea");
  EXPECT_EQ(Query(ini, "path"), "C:\\left\\x41");
  PrfCloseProfile(ini);
}

// The writes of a handle reach the file when it is closed, in one replacement: a program that
// dies in the middle of a save leaves the file as it was.
TEST_F(ProfileTest, WritesReachTheFileAtClose) {
  HINI ini = PrfOpenProfile(NULLHANDLE, path_.c_str());
  ASSERT_TRUE(PrfWriteProfileString(ini, "Korvane", "CX", "800"));
  ASSERT_TRUE(PrfWriteProfileString(ini, "Korvane", "CY", "600"));
  // The file was created empty by the open and stays so while the writes are pending.
  EXPECT_EQ(FileText(), "");
  EXPECT_EQ(Query(ini, "CX"), "800");  // but the handle reads its own writes at once
  ASSERT_TRUE(PrfCloseProfile(ini));
  EXPECT_EQ(FileText(), "[Korvane]\nCX=800\nCY=600\n");
}

TEST_F(ProfileTest, HandlesOnOneFileShareTheirWrites) {
  HINI first = PrfOpenProfile(NULLHANDLE, path_.c_str());
  HINI second = PrfOpenProfile(NULLHANDLE, path_.c_str());
  // Opening the same file twice gives two handles, each of which must be closed.
  ASSERT_NE(first, second);
  ASSERT_TRUE(PrfWriteProfileString(first, "Korvane", "WSF", "1"));
  // The second handle sees the first one's write before anything has been saved.
  EXPECT_EQ(PrfQueryProfileInt(second, "Korvane", "WSF", 0), 1);
  ASSERT_TRUE(PrfWriteProfileString(second, "Korvane", "WM", "0"));
  // Closing either handle saves every write made to the file so far.
  ASSERT_TRUE(PrfCloseProfile(first));
  EXPECT_EQ(FileText(), "[Korvane]\nWSF=1\nWM=0\n");
  // The other handle stays usable after the first is closed, and its later write is added behind
  // the keys already saved.
  EXPECT_EQ(PrfQueryProfileInt(second, "Korvane", "WM", 7), 0);
  ASSERT_TRUE(PrfWriteProfileString(second, "Korvane", "UD", "1"));
  ASSERT_TRUE(PrfCloseProfile(second));
  EXPECT_EQ(FileText(), "[Korvane]\nWSF=1\nWM=0\nUD=1\n");
}

// A person editing the file while the program has it open keeps the edit.
TEST_F(ProfileTest, EditsMadeMeanwhileSurviveTheClose) {
  { std::ofstream(path_) << "[Korvane]\nCX=640\n"; }
  HINI ini = PrfOpenProfile(NULLHANDLE, path_.c_str());
  // Only CY is written through the handle. The edit that follows is flushed at the end of its own
  // statement, because the temporary stream is destroyed there, so it is on disk before the close.
  ASSERT_TRUE(PrfWriteProfileString(ini, "Korvane", "CY", "480"));
  { std::ofstream(path_) << "[Korvane]\nCX=1024\n; mine\n[Other]\nk=v\n"; }
  ASSERT_TRUE(PrfCloseProfile(ini));
  // The close merges its changes into the file as it is then. CX is 1024, not the 640 seen at the
  // open, since the handle never wrote CX. CY goes behind the last key of its section, ahead of
  // the comment line, and the other section is kept.
  EXPECT_EQ(FileText(), "[Korvane]\nCX=1024\nCY=480\n; mine\n[Other]\nk=v\n");
}

TEST_F(ProfileTest, NullValueRemovesTheKeyAndNullKeyTheApplication) {
  HINI ini = PrfOpenProfile(NULLHANDLE, path_.c_str());
  PrfWriteProfileString(ini, "Korvane", "a", "1");
  PrfWriteProfileString(ini, "Korvane", "b", "2");
  PrfWriteProfileString(ini, "Other", "c", "3");
  ASSERT_TRUE(PrfCloseProfile(ini));

  // The removals below work on keys that came from the file, not on writes of the same session.
  ini = PrfOpenProfile(NULLHANDLE, path_.c_str());
  EXPECT_TRUE(PrfWriteProfileString(ini, "Korvane", "a", nullptr));
  // A removal shows through the handle at once, before the close.
  EXPECT_EQ(Query(ini, "a", "gone"), "gone");
  // A null key removes the whole application. The final text shows that its heading goes too, not
  // just its keys.
  EXPECT_TRUE(PrfWriteProfileString(ini, "Other", nullptr, nullptr));
  EXPECT_TRUE(PrfWriteProfileString(ini, "Other", "never", nullptr));  // nothing to remove
  // A null or empty application name, or an empty key with a value, is refused and leaves no trace
  // in the file.
  EXPECT_FALSE(PrfWriteProfileString(ini, nullptr, "a", "1"));
  EXPECT_FALSE(PrfWriteProfileString(ini, "", "a", "1"));
  EXPECT_FALSE(PrfWriteProfileString(ini, "Korvane", "", "1"));
  ASSERT_TRUE(PrfCloseProfile(ini));
  EXPECT_EQ(FileText(), "[Korvane]\nb=2\n");
}

TEST_F(ProfileTest, QueriesWithoutKeyOrApplicationListNames) {
  HINI ini = PrfOpenProfile(NULLHANDLE, path_.c_str());
  PrfWriteProfileString(ini, "Korvane", "POSX", "1");
  PrfWriteProfileString(ini, "Korvane", "POSY", "2");
  PrfWriteProfileString(ini, "Drives", "C.Path", "/");
  char buffer[64];
  // A null key asks for the key names, each ended by a NUL, with one more NUL after the last. POSX
  // and POSY take 5 bytes each, which with the final NUL makes 11.
  ULONG got = PrfQueryProfileString(ini, "Korvane", nullptr, "", buffer, sizeof buffer);
  // The explicit lengths are needed because a string built from the literal alone would stop at
  // its first NUL.
  EXPECT_EQ(std::string(buffer, got), std::string("POSX\0POSY\0\0", 11));
  // Without an application the application names are listed the same way, in the order they were
  // first written: 8 + 7 + 1 = 16 bytes.
  got = PrfQueryProfileString(ini, nullptr, nullptr, "", buffer, sizeof buffer);
  EXPECT_EQ(std::string(buffer, got), std::string("Korvane\0Drives\0\0", 16));
  ULONG size = 0;
  EXPECT_TRUE(PrfQueryProfileSize(ini, "Korvane", nullptr, &size));
  EXPECT_EQ(size, 11u);
  // Listing the keys of an unknown application answers 0, not the empty default with its NUL.
  EXPECT_EQ(PrfQueryProfileString(ini, "Nobody", nullptr, "", buffer, sizeof buffer), 0u);
  PrfCloseProfile(ini);
}

TEST_F(ProfileTest, DataRoundTripsAndNulIsRefused) {
  HINI ini = PrfOpenProfile(NULLHANDLE, path_.c_str());
  char data[] = {'\x01', '\x7f', '\xff', '='};
  EXPECT_TRUE(PrfWriteProfileData(ini, "App", "bin", data, sizeof data));
  char withNul[] = {'a', '\0', 'b'};
  // A NUL inside the data makes the write fail as a whole. The size query for "nul" below confirms
  // that not even the part before it was stored.
  EXPECT_FALSE(PrfWriteProfileData(ini, "App", "nul", withNul, sizeof withNul));
  ULONG size = 0;
  EXPECT_TRUE(PrfQueryProfileSize(ini, "App", "bin", &size));
  EXPECT_EQ(size, 4u);
  EXPECT_FALSE(PrfQueryProfileSize(ini, "App", "nul", &size));
  char back[8] = {};
  // cb goes in as the room in the buffer and comes back as the number of bytes copied. Data has no
  // NUL added, so four bytes count as 4.
  ULONG cb = sizeof back;
  EXPECT_TRUE(PrfQueryProfileData(ini, "App", "bin", back, &cb));
  EXPECT_EQ(cb, 4u);
  EXPECT_EQ(std::memcmp(back, data, 4), 0);
  cb = 2;
  EXPECT_FALSE(PrfQueryProfileData(ini, "App", "bin", back, &cb));  // cut: answers FALSE
  EXPECT_EQ(cb, 2u);
  // Null data removes the key, as a null string does.
  EXPECT_TRUE(PrfWriteProfileData(ini, "App", "bin", nullptr, 0));
  EXPECT_FALSE(PrfQueryProfileSize(ini, "App", "bin", &size));
  PrfCloseProfile(ini);
}

TEST_F(ProfileTest, StaleAndMadeUpHandlesFailQuietly) {
  HINI ini = PrfOpenProfile(NULLHANDLE, path_.c_str());
  ASSERT_TRUE(PrfCloseProfile(ini));
  // A handle already closed, the null handle and a number no open has answered here must all be
  // treated alike.
  for (HINI bad : {ini, static_cast<HINI>(0), static_cast<HINI>(0xDEAD)}) {
    // The buffer starts as "x", so finding it empty shows that the failed query wrote a NUL. The
    // string query answers 0 and does not hand out its default "d", while the integer query does
    // answer its default of 5.
    char buffer[8] = "x";
    EXPECT_EQ(PrfQueryProfileString(bad, "Korvane", "k", "d", buffer, sizeof buffer), 0u);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(PrfQueryProfileInt(bad, "Korvane", "k", 5), 5);
    EXPECT_FALSE(PrfWriteProfileString(bad, "Korvane", "k", "v"));
    EXPECT_FALSE(PrfCloseProfile(bad));
  }
}

// The directory vanished under the open profile: the close reports the failure and no file or
// temporary file appears anywhere.
TEST_F(ProfileTest, AFailedReplacementIsReportedByTheClose) {
  std::string sub = dir_ + "/sub";
  fs::create_directory(sub);
  std::string path = sub + "/Korvex.ini";
  HINI ini = PrfOpenProfile(NULLHANDLE, path.c_str());
  ASSERT_NE(ini, NULLHANDLE);
  // The directory goes only after the open has succeeded, so the failure can first appear at the
  // close. The write in between still succeeds because it does not touch the disk.
  fs::remove_all(sub);
  ASSERT_TRUE(PrfWriteProfileString(ini, "Korvane", "CX", "800"));
  EXPECT_FALSE(PrfCloseProfile(ini));
  // The close must not bring the directory back in order to save.
  EXPECT_FALSE(fs::exists(sub));
}

// The program names its settings file by a drive path; the last component is matched without
// regard to case, as every drive path is.
TEST_F(ProfileTest, DrivePathsGoThroughTheDriveTable) {
  std::string drives = "K=" + dir_;
  setenv("KORVANE_DRIVES", drives.c_str(), 1);
  // The table is read again after the variable has changed, so that K: leads to this test's
  // directory.
  korvane::platform::ReloadDriveTable();
  { std::ofstream(dir_ + "/korvex.ini") << "[Korvane]\nCX=1024\n"; }
  HINI ini = PrfOpenProfile(NULLHANDLE, "K:\\KORVEX.INI");
  ASSERT_NE(ini, NULLHANDLE);
  EXPECT_EQ(PrfQueryProfileInt(ini, "Korvane", "CX", 0), 1024);
  PrfWriteProfileString(ini, "Korvane", "CY", "768");
  ASSERT_TRUE(PrfCloseProfile(ini));
  // The save must go to the file that was found, korvex.ini, and not create a second one spelled
  // as in the open call.
  EXPECT_FALSE(fs::exists(dir_ + "/KORVEX.INI"));
  // FileText cannot be used here, since path_ spells the name Korvex.ini.
  std::ifstream in(dir_ + "/korvex.ini");
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "[Korvane]\nCX=1024\nCY=768\n");
  EXPECT_EQ(PrfOpenProfile(NULLHANDLE, "Q:\\Korvex.ini"), NULLHANDLE);  // not mapped
  // The mapping is taken back so that later tests in this process do not find K: pointing at a
  // removed directory.
  unsetenv("KORVANE_DRIVES");
  korvane::platform::ReloadDriveTable();
}

// A save of the whole settings record: some 750 keys through one handle, one file replacement.
TEST_F(ProfileTest, AFullSaveWritesEveryKeyInOrder) {
  HINI ini = PrfOpenProfile(NULLHANDLE, path_.c_str());
  for (int i = 0; i < 750; ++i) {
    ASSERT_TRUE(PrfWriteProfileString(ini, "Korvane", ("Key." + std::to_string(i)).c_str(),
                                      std::to_string(i * 7).c_str()));
  }
  ASSERT_TRUE(PrfCloseProfile(ini));
  // The result is read with ProfileFile directly, so the check does not depend on the Prf calls
  // that wrote it. Load answers 0 on success.
  ProfileFile file;
  ASSERT_EQ(file.Load(path_), 0);
  std::vector<std::string> keys = file.Keys("Korvane");
  ASSERT_EQ(keys.size(), 750u);
  EXPECT_EQ(keys.front(), "Key.0");
  EXPECT_EQ(keys.back(), "Key.749");
  // 749 * 7 = 5243. A missing key would read as "" and fail the comparison.
  EXPECT_EQ(file.Get("Korvane", "Key.749").value_or(""), "5243");
}

}  // namespace
