/*
 * Translates between characters, PC set-1 scan codes and key names. Printable keys come from rows
 * of consecutive scan codes that are searched in both directions, and other keys from a table of
 * names. ParseKeyName strips the modifier prefixes first, then takes a single remaining character
 * through the rows and anything longer through the names. The tables are constant, so no state is
 * kept between calls.
 */
#include "pm/backend/keys.h"

#include <cctype>
#include <cstring>

#include "pm/pmdef.h"

namespace korvane::pm {

namespace {

// The printable keys of a US keyboard by set-1 scan code: rows of unshifted and shifted
// characters, each row starting at the scan code given.
struct KeyRow {
  unsigned firstScanCode;
  // The same index in plain and shifted is the same key, so both strings must have equal length.
  // The key's scan code is firstScanCode plus that index: 'e' is at index 2 of the row from 16,
  // hence 18.
  const char* plain;
  const char* shifted;
};
constexpr KeyRow kRows[] = {
    {2, "1234567890-=", "!@#$%^&*()_+"},
    {16, "qwertyuiop[]", "QWERTYUIOP{}"},
    {30, "asdfghjkl;'`", "ASDFGHJKL:\"~"},
    {43, "\\zxcvbnm,./", "|ZXCVBNM<>?"},
    {57, " ", " "},
};

struct NamedKey {
  const char* name;
  unsigned vk;
  unsigned scancode;
  char32_t character;
};
constexpr NamedKey kNamedKeys[] = {
    {"Enter", VK_NEWLINE, 28, U'\r'},
    {"Return", VK_NEWLINE, 28, U'\r'},
    {"PadEnter", VK_ENTER, 28, U'\r'},
    {"Tab", VK_TAB, 15, U'\t'},
    {"BackTab", VK_BACKTAB, 15, 0},
    {"Esc", VK_ESC, 1, 0x1B},
    {"Escape", VK_ESC, 1, 0x1B},
    {"Backspace", VK_BACKSPACE, 14, 0x08},
    {"Space", VK_SPACE, 57, U' '},
    {"Insert", VK_INSERT, 82, 0},
    {"Ins", VK_INSERT, 82, 0},
    {"Delete", VK_DELETE, 83, 0},
    {"Del", VK_DELETE, 83, 0},
    {"Home", VK_HOME, 71, 0},
    {"End", VK_END, 79, 0},
    {"PageUp", VK_PAGEUP, 73, 0},
    {"PgUp", VK_PAGEUP, 73, 0},
    {"PageDown", VK_PAGEDOWN, 81, 0},
    {"PgDn", VK_PAGEDOWN, 81, 0},
    {"Up", VK_UP, 72, 0},
    {"Down", VK_DOWN, 80, 0},
    {"Left", VK_LEFT, 75, 0},
    {"Right", VK_RIGHT, 77, 0},
    {"F1", VK_F1, 59, 0},
    {"F2", VK_F2, 60, 0},
    {"F3", VK_F3, 61, 0},
    {"F4", VK_F4, 62, 0},
    {"F5", VK_F5, 63, 0},
    {"F6", VK_F6, 64, 0},
    {"F7", VK_F7, 65, 0},
    {"F8", VK_F8, 66, 0},
    {"F9", VK_F9, 67, 0},
    {"F10", VK_F10, 68, 0},
    {"F11", VK_F11, 87, 0},
    {"F12", VK_F12, 88, 0},
    {"Menu", VK_CONTEXTMENU, 93, 0},
};

bool SameNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // The casts matter because tolower is undefined for negative values, which a plain char above
    // 127 may have.
    if (std::tolower((unsigned char)a[i]) != std::tolower((unsigned char)b[i])) return false;
  }
  return true;
}

// Takes one "Shift+", "Ctrl+", "Control+" or "Alt+" off the front. A lone "+" after the
// prefixes is the key itself ("Ctrl++").
bool TakePrefix(std::string_view& name, unsigned* modifiers) {
  struct Prefix {
    const char* text;
    unsigned flag;
  };
  static constexpr Prefix kPrefixes[] = {
      {"Shift+", KC_SHIFT}, {"Ctrl+", KC_CTRL}, {"Control+", KC_CTRL}, {"Alt+", KC_ALT}};
  for (const Prefix& prefix : kPrefixes) {
    size_t length = std::strlen(prefix.text);
    // The strict comparison leaves at least one character for the key: "Ctrl++" becomes "+", while
    // "Shift+" alone is not stripped and ends as an unknown key name.
    if (name.size() > length && SameNoCase(name.substr(0, length), prefix.text)) {
      name.remove_prefix(length);
      *modifiers |= prefix.flag;
      return true;
    }
  }
  return false;
}

}  // namespace

unsigned ScanCodeOfCharacter(char c, bool* shifted) {
  for (const KeyRow& row : kRows) {
    // strchr also finds the terminating zero, so '\0' is ruled out separately; otherwise it would
    // get a code just past the row.
    if (const char* at = std::strchr(row.plain, c); at != nullptr && c != '\0') {
      if (shifted) *shifted = false;
      return row.firstScanCode + (unsigned)(at - row.plain);
    }
    if (const char* at = std::strchr(row.shifted, c); at != nullptr && c != '\0') {
      if (shifted) *shifted = true;
      return row.firstScanCode + (unsigned)(at - row.shifted);
    }
  }
  return 0;
}

char CharacterOfScanCode(unsigned scancode, bool shift) {
  for (const KeyRow& row : kRows) {
    size_t length = std::strlen(row.plain);
    // Codes between the rows, such as 14, 15 and 28, match nothing and give 0.
    if (scancode >= row.firstScanCode && scancode < row.firstScanCode + length) {
      return (shift ? row.shifted : row.plain)[scancode - row.firstScanCode];
    }
  }
  return 0;
}

bool ParseKeyName(std::string_view name, KeyStroke* out, std::string* error) {
  KeyStroke key;
  // Prefixes may come in any order, and a repeated one only sets the same flag again.
  while (TakePrefix(name, &key.modifiers)) {}
  if (name.empty()) {
    if (error) *error = "no key named";
    return false;
  }
  if (name.size() == 1) {
    char c = name[0];
    bool shifted = false;
    unsigned scancode = ScanCodeOfCharacter(c, &shifted);
    if (scancode == 0 || c == ' ') {
      if (error) *error = "no key types this character (use Space for the space bar)";
      return false;
    }
    // "A" alone means Shift and 'A'. "Ctrl+C" and "Ctrl+c" both give scan code 46 with 'c' and no
    // Shift; only "Ctrl+Shift+C" carries Shift and 'C'. Other characters keep their Shift, so
    // "Ctrl++" is Ctrl and Shift on code 13.
    bool letter = std::isalpha((unsigned char)c) != 0;
    if (letter && (key.modifiers & (KC_CTRL | KC_ALT)) != 0)
      shifted = false;  // the key, not the case
    if (shifted) key.modifiers |= KC_SHIFT;
    key.scancode = scancode;
    // The character is looked up again from the final modifiers, so "Shift+1" gives '!' rather
    // than '1'.
    key.character = (unsigned char)CharacterOfScanCode(scancode, (key.modifiers & KC_SHIFT) != 0);
    if (out) *out = key;
    return true;
  }
  for (const NamedKey& named : kNamedKeys) {
    if (!SameNoCase(name, named.name)) continue;
    key.vk = named.vk;
    key.scancode = named.scancode;
    key.character = named.character;
    // "Shift+Tab" yields the same key code and character as "BackTab", but keeps KC_SHIFT, which
    // "BackTab" alone does not set.
    if (key.vk == VK_TAB && (key.modifiers & KC_SHIFT) != 0) {
      key.vk = VK_BACKTAB;
      key.character = 0;
    }
    if (out) *out = key;
    return true;
  }
  if (error) *error = "unknown key name";
  return false;
}

}  // namespace korvane::pm
