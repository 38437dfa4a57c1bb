// Key names of the automation channel and the key tables behind them.
#include <gtest/gtest.h>

#include <string>

#include "pm/backend/keys.h"
#include "pm/pmdef.h"

namespace korvane::pm {
namespace {

// Checks how key names become key strokes and whether the scan code tables agree with each other.
// Each row pairs a name with the fields ParseKeyName must fill in, and the parameterised test runs
// once per row. A second test feeds names that must fail, and the last sends printable ASCII to
// scan codes and back. The tests share no state, so their order does not matter.
struct NameCase {
  const char* name;
  unsigned vk;
  unsigned scancode;
  char32_t character;
  // Includes the Shift a character implies: "A" and "?" expect KC_SHIFT though neither name
  // mentions it.
  unsigned modifiers;
};

class KeyNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(KeyNameTest, Parses) {
  const NameCase& c = GetParam();
  KeyStroke key;
  std::string error;
  // Stops the row on failure, so the fields of an unparsed key are not compared.
  ASSERT_TRUE(ParseKeyName(c.name, &key, &error)) << c.name << ": " << error;
  EXPECT_EQ(key.vk, c.vk) << c.name;
  EXPECT_EQ(key.scancode, c.scancode) << c.name;
  EXPECT_EQ((unsigned)key.character, (unsigned)c.character) << c.name;
  EXPECT_EQ(key.modifiers, c.modifiers) << c.name;
}

// Once a modifier is named, Shift alone decides a letter's case: "Ctrl+A" gives 'a',
// "Ctrl+Shift+A" gives 'A'. In "Ctrl++" the last plus is the key itself, scan code 13 with Shift.
INSTANTIATE_TEST_SUITE_P(
    Table, KeyNameTest,
    ::testing::Values(
        NameCase{"Enter", VK_NEWLINE, 28, U'\r', 0}, NameCase{"enter", VK_NEWLINE, 28, U'\r', 0},
        NameCase{"PadEnter", VK_ENTER, 28, U'\r', 0}, NameCase{"Esc", VK_ESC, 1, 0x1B, 0},
        NameCase{"Tab", VK_TAB, 15, U'\t', 0}, NameCase{"Shift+Tab", VK_BACKTAB, 15, 0, KC_SHIFT},
        NameCase{"BackTab", VK_BACKTAB, 15, 0, 0}, NameCase{"Backspace", VK_BACKSPACE, 14, 0x08, 0},
        NameCase{"Space", VK_SPACE, 57, U' ', 0}, NameCase{"Delete", VK_DELETE, 83, 0, 0},
        NameCase{"Insert", VK_INSERT, 82, 0, 0}, NameCase{"Home", VK_HOME, 71, 0, 0},
        NameCase{"End", VK_END, 79, 0, 0}, NameCase{"PageUp", VK_PAGEUP, 73, 0, 0},
        NameCase{"PageDown", VK_PAGEDOWN, 81, 0, 0}, NameCase{"Up", VK_UP, 72, 0, 0},
        NameCase{"Down", VK_DOWN, 80, 0, 0}, NameCase{"Left", VK_LEFT, 75, 0, 0},
        NameCase{"Right", VK_RIGHT, 77, 0, 0}, NameCase{"F1", VK_F1, 59, 0, 0},
        NameCase{"F10", VK_F10, 68, 0, 0}, NameCase{"F11", VK_F11, 87, 0, 0},
        NameCase{"F12", VK_F12, 88, 0, 0}, NameCase{"a", 0, 30, U'a', 0},
        NameCase{"A", 0, 30, U'A', KC_SHIFT}, NameCase{"Shift+a", 0, 30, U'A', KC_SHIFT},
        NameCase{"q", 0, 16, U'q', 0}, NameCase{"z", 0, 44, U'z', 0}, NameCase{"m", 0, 50, U'm', 0},
        NameCase{"1", 0, 2, U'1', 0}, NameCase{"0", 0, 11, U'0', 0},
        NameCase{"Shift+1", 0, 2, U'!', KC_SHIFT}, NameCase{"?", 0, 53, U'?', KC_SHIFT},
        NameCase{"\\", 0, 43, U'\\', 0}, NameCase{"Ctrl+A", 0, 30, U'a', KC_CTRL},
        NameCase{"ctrl+a", 0, 30, U'a', KC_CTRL}, NameCase{"Control+c", 0, 46, U'c', KC_CTRL},
        NameCase{"Alt+F", 0, 33, U'f', KC_ALT},
        NameCase{"Ctrl+Shift+A", 0, 30, U'A', KC_SHIFT | KC_CTRL},
        NameCase{"Shift+Ctrl+Alt+Delete", VK_DELETE, 83, 0, KC_SHIFT | KC_CTRL | KC_ALT},
        NameCase{"Alt+F4", VK_F4, 62, 0, KC_ALT},
        NameCase{"Ctrl++", 0, 13, U'+', KC_CTRL | KC_SHIFT}, NameCase{"+", 0, 13, U'+', KC_SHIFT},
        NameCase{"-", 0, 12, U'-', 0}));

TEST(KeyName, RejectsWhatIsNoKey) {
  // Modifiers without a key, numbers outside F1 to F12, and raw blanks, which must be spelled
  // "Space" or "Tab".
  const char* bad[] = {"",   "Shift+", "Ctrl+",   "Enterr",   "F13", "F0",          "Hyper+a",
                       "ab", " ",      "Shift+ ", "\xC3\xA4", "\t",  "Ctrl+Shift+", "Space+a"};
  for (const char* name : bad) {
    KeyStroke key;
    // A nonzero marker, so a key reset to 0 would be noticed too.
    key.vk = 99;
    std::string error;
    EXPECT_FALSE(ParseKeyName(name, &key, &error)) << "'" << name << "'";
    EXPECT_FALSE(error.empty()) << "'" << name << "'";
    EXPECT_EQ(key.vk, 99u) << "a failed parse leaves the key alone";
  }
}

TEST(KeyTables, CharactersAndScanCodesAgree) {
  for (int c = 0x21; c < 0x7F; ++c) {
    bool shifted = false;
    // One key types two characters: '1' and '!' share scan code 2, so the way back needs the
    // shifted flag.
    unsigned scancode = ScanCodeOfCharacter((char)c, &shifted);
    ASSERT_NE(scancode, 0u) << "no key types '" << (char)c << "'";
    EXPECT_EQ(CharacterOfScanCode(scancode, shifted), (char)c) << (char)c;
  }
  EXPECT_EQ(ScanCodeOfCharacter('\0', nullptr), 0u);
  EXPECT_EQ(ScanCodeOfCharacter('\n', nullptr), 0u);
  EXPECT_EQ(CharacterOfScanCode(1, false), 0);   // Esc types nothing printable
  EXPECT_EQ(CharacterOfScanCode(28, false), 0);  // nor does Enter here
  // Shift leaves the space bar's character unchanged; the loop above starts after the space.
  EXPECT_EQ(CharacterOfScanCode(57, true), ' ');
}

}  // namespace
}  // namespace korvane::pm
