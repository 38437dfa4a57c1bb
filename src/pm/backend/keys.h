// Keys as the window system receives them: a VK_* code, a PC set-1 scan code and the character
// a key makes. Both backends and the automation channel speak through these tables, so that a
// key typed on a real keyboard and a key named in an automation request reach a window alike.
#pragma once

#include <string>
#include <string_view>

namespace korvane::pm {

// One press of a key, with the shift state held while it goes down.
struct KeyStroke {
  unsigned vk = 0;         // VK_* or 0
  unsigned scancode = 0;   // PC set-1, without the 0xE0 prefix of the grey keys
  char32_t character = 0;  // what the key types, 0 if nothing
  unsigned modifiers = 0;  // KC_SHIFT | KC_CTRL | KC_ALT
};

// The scan code of the key that types an ASCII character on a US keyboard, and whether that
// takes Shift. 0 for a character no key types.
unsigned ScanCodeOfCharacter(char c, bool* shifted);
// The character a printable key makes: what ScanCodeOfCharacter maps to it, with or without
// Shift. 0 for keys that type nothing.
char CharacterOfScanCode(unsigned scancode, bool shift);

// Reads a key name of the automation channel:
//   [Shift+][Ctrl+][Alt+]NAME   (prefixes in any order, any case; "Control+" = "Ctrl+")
// NAME is a named key, in any case: Enter (Return), PadEnter, Tab, BackTab, Esc (Escape),
// Backspace, Space, Insert (Ins), Delete (Del), Home, End, PageUp (PgUp), PageDown (PgDn), Up,
// Down, Left, Right, F1 ... F12; or a single printable ASCII character, which types itself:
// "a" types a, "A" is Shift+a, "?" is Shift+/. With Ctrl or Alt held a letter names the key,
// whatever its case ("Alt+F" and "Alt+f" are the same), and Shift is only what the prefix says.
// Shift+Tab is BackTab. False with the reason in *error when the name is none of these.
bool ParseKeyName(std::string_view name, KeyStroke* out, std::string* error);

}  // namespace korvane::pm
