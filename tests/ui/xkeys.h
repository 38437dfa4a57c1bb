// Keys for characters under Xvfb. Include after the X headers.
#pragma once

#include <string>
#include <vector>

namespace korvane::uitest {

// Gives each character of a UTF-8 text that the keymap lacks a key of its own, on keycodes
// that have none, so that xdotool types it as a real keyboard would. (Otherwise xdotool binds
// such a character to a spare key only for the moment of its press, and a program that reads
// the key after the binding is gone sees nothing.)
inline void BindCharacters(Display* display, const std::string& utf8) {
  int low = 0, high = 0;
  XDisplayKeycodes(display, &low, &high);
  int perCode = 0;
  KeySym* map = XGetKeyboardMapping(display, (KeyCode)low, high - low + 1, &perCode);
  std::vector<int> free;
  for (int code = high; code >= low; --code) {
    bool empty = true;
    for (int i = 0; i < perCode; ++i) empty &= map[(code - low) * perCode + i] == NoSymbol;
    if (empty) free.push_back(code);
  }
  XFree(map);
  size_t used = 0;
  for (size_t pos = 0; pos < utf8.size();) {
    unsigned char lead = (unsigned char)utf8[pos];
    int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (int i = 1; i < length; ++i) c = (c << 6) | ((unsigned char)utf8[pos + i] & 0x3F);
    pos += (size_t)length;
    if (c < 0x80 || used >= free.size()) continue;
    KeySym symbol = c < 0x100 ? c : 0x1000000 | c;  // Latin-1 keysyms are the characters
    if (XKeysymToKeycode(display, symbol) != 0) continue;
    XChangeKeyboardMapping(display, free[used++], 1, &symbol, 1);
    XSync(display, False);
  }
}

}  // namespace korvane::uitest
