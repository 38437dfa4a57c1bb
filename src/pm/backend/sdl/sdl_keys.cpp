/*
 * Translates SDL key codes and modifier bits into the window system's virtual keys, PC set-1 scan
 * codes and KC_ flags. MapSdlKey describes the key itself, using three small builders for named,
 * typing and keypad keys, and marks as printable those whose character is left to SDL's text.
 * ControlledCharacter and LayoutCharacter work out a character from the layout's keycode when no
 * such text comes, the second leaning on the first for ASCII characters other than letters. The
 * functions keep no state between calls, so their results rest on their arguments and on the US
 * keyboard table behind ScanCodeOfCharacter and CharacterOfScanCode.
 */
#include "pm/backend/sdl/sdl_keys.h"

#include <utf8proc.h>

#include "pm/backend/keys.h"
#include "pm/pmdef.h"

namespace korvane::pm {

namespace {

// The key has an identity of its own, so printable stays false; a caller that also expects SDL
// text, as for Space, sets it afterwards.
SdlKey Named(unsigned vk, unsigned scancode, char32_t character = 0) {
  SdlKey key;
  key.vk = vk;
  key.scancode = scancode;
  key.character = character;
  return key;
}

// A key of the typing block: its code is that of the character it types on a US keyboard.
SdlKey Typing(char usCharacter) {
  // vk and character stay 0: the key only has a position, and what it types depends on the user's
  // layout, which SDL's text reflects.
  SdlKey key;
  key.scancode = ScanCodeOfCharacter(usCharacter, nullptr);
  key.printable = true;
  return key;
}

// Keypad keys: digits with Num Lock on, movement keys with it off. The codes are set 1's.
SdlKey Keypad(bool numLock, unsigned scancode, unsigned movementVk) {
  // The scan code is the same in both states. Only one of printable and vk is set, so a press is
  // either typing or movement, not both.
  SdlKey key;
  key.scancode = scancode;
  if (numLock)
    key.printable = true;
  else
    key.vk = movementVk;
  return key;
}

}  // namespace

// Keys are found by position (SDL scancode), not by what the layout prints on them. The contiguous
// ranges are computed and the rest listed one by one.
SdlKey MapSdlKey(SDL_Scancode code, bool numLock) {
  if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z)
    return Typing((char)('a' + (code - SDL_SCANCODE_A)));
  // SDL numbers the digit row 1 to 9 and then 0, so 0 can't join this range and has its own case
  // below.
  if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9)
    return Typing((char)('1' + (code - SDL_SCANCODE_1)));
  // Set 1 numbers F1 to F10 without a gap from 59, so F5 gives 59 + 4 = 63. F11 and F12 are 87 and
  // 88, outside the run, and are listed below.
  if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F10)
    return Named(VK_F1 + (code - SDL_SCANCODE_F1), 59 + (code - SDL_SCANCODE_F1));
  switch (code) {
    case SDL_SCANCODE_0: return Typing('0');
    case SDL_SCANCODE_MINUS: return Typing('-');
    case SDL_SCANCODE_EQUALS: return Typing('=');
    case SDL_SCANCODE_LEFTBRACKET: return Typing('[');
    case SDL_SCANCODE_RIGHTBRACKET: return Typing(']');
    case SDL_SCANCODE_BACKSLASH: return Typing('\\');
    case SDL_SCANCODE_NONUSHASH: return Typing('\\');
    case SDL_SCANCODE_SEMICOLON: return Typing(';');
    case SDL_SCANCODE_APOSTROPHE: return Typing('\'');
    case SDL_SCANCODE_GRAVE: return Typing('`');
    case SDL_SCANCODE_COMMA: return Typing(',');
    case SDL_SCANCODE_PERIOD: return Typing('.');
    case SDL_SCANCODE_SLASH: return Typing('/');
    // The extra key of ISO keyboards has no US character to look up, so its code is written out.
    case SDL_SCANCODE_NONUSBACKSLASH: {
      SdlKey key;
      key.scancode = 86;
      key.printable = true;
      return key;
    }
    // Space is both a virtual key and a typing key, so it carries vk, character and printable
    // together.
    case SDL_SCANCODE_SPACE: {
      SdlKey key = Named(VK_SPACE, 57, U' ');
      key.printable = true;
      return key;
    }
    case SDL_SCANCODE_RETURN: return Named(VK_NEWLINE, 28, U'\r');
    // Shares scan code 28 with the main Enter key; only the vk tells the two apart.
    case SDL_SCANCODE_KP_ENTER: return Named(VK_ENTER, 28, U'\r');
    case SDL_SCANCODE_ESCAPE: return Named(VK_ESC, 1, 0x1B);
    case SDL_SCANCODE_BACKSPACE: return Named(VK_BACKSPACE, 14, 0x08);
    case SDL_SCANCODE_TAB: return Named(VK_TAB, 15, U'\t');
    case SDL_SCANCODE_CAPSLOCK: return Named(VK_CAPSLOCK, 58);
    case SDL_SCANCODE_F11: return Named(VK_F11, 87);
    case SDL_SCANCODE_F12: return Named(VK_F12, 88);
    case SDL_SCANCODE_APPLICATION: return Named(VK_CONTEXTMENU, 93);
    case SDL_SCANCODE_PRINTSCREEN: return Named(VK_PRINTSCRN, 55);
    case SDL_SCANCODE_SYSREQ: return Named(VK_SYSRQ, 84);
    case SDL_SCANCODE_SCROLLLOCK: return Named(VK_SCRLLOCK, 70);
    // Pause and Num Lock both report 69, so code that must distinguish them has to look at vk.
    case SDL_SCANCODE_PAUSE: return Named(VK_PAUSE, 69);
    case SDL_SCANCODE_NUMLOCKCLEAR: return Named(VK_NUMLOCK, 69);
    case SDL_SCANCODE_INSERT: return Named(VK_INSERT, 82);
    case SDL_SCANCODE_DELETE: return Named(VK_DELETE, 83);
    case SDL_SCANCODE_HOME: return Named(VK_HOME, 71);
    case SDL_SCANCODE_END: return Named(VK_END, 79);
    case SDL_SCANCODE_PAGEUP: return Named(VK_PAGEUP, 73);
    case SDL_SCANCODE_PAGEDOWN: return Named(VK_PAGEDOWN, 81);
    case SDL_SCANCODE_UP: return Named(VK_UP, 72);
    case SDL_SCANCODE_DOWN: return Named(VK_DOWN, 80);
    case SDL_SCANCODE_LEFT: return Named(VK_LEFT, 75);
    case SDL_SCANCODE_RIGHT: return Named(VK_RIGHT, 77);
    case SDL_SCANCODE_LSHIFT: return Named(VK_SHIFT, 42);
    case SDL_SCANCODE_RSHIFT: return Named(VK_SHIFT, 54);
    case SDL_SCANCODE_LCTRL: return Named(VK_CTRL, 29);
    // Both Ctrl keys give the same vk and code, unlike the Shift keys, whose codes differ (42 and
    // 54).
    case SDL_SCANCODE_RCTRL: return Named(VK_CTRL, 29);
    case SDL_SCANCODE_LALT: return Named(VK_ALT, 56);
    case SDL_SCANCODE_RALT: return Named(VK_ALTGRAF, 56);
    case SDL_SCANCODE_KP_7: return Keypad(numLock, 71, VK_HOME);
    case SDL_SCANCODE_KP_8: return Keypad(numLock, 72, VK_UP);
    case SDL_SCANCODE_KP_9: return Keypad(numLock, 73, VK_PAGEUP);
    case SDL_SCANCODE_KP_4: return Keypad(numLock, 75, VK_LEFT);
    // With Num Lock off the middle key has no movement, so it yields a bare scan code with vk 0.
    case SDL_SCANCODE_KP_5: return Keypad(numLock, 76, 0);
    case SDL_SCANCODE_KP_6: return Keypad(numLock, 77, VK_RIGHT);
    case SDL_SCANCODE_KP_1: return Keypad(numLock, 79, VK_END);
    case SDL_SCANCODE_KP_2: return Keypad(numLock, 80, VK_DOWN);
    case SDL_SCANCODE_KP_3: return Keypad(numLock, 81, VK_PAGEDOWN);
    case SDL_SCANCODE_KP_0: return Keypad(numLock, 82, VK_INSERT);
    case SDL_SCANCODE_KP_PERIOD: return Keypad(numLock, 83, VK_DELETE);
    // The four operator keys type their character whatever Num Lock says, so they bypass Keypad.
    case SDL_SCANCODE_KP_MINUS: {
      SdlKey k;
      k.scancode = 74;
      k.printable = true;
      return k;
    }
    case SDL_SCANCODE_KP_PLUS: {
      SdlKey k;
      k.scancode = 78;
      k.printable = true;
      return k;
    }
    case SDL_SCANCODE_KP_MULTIPLY: {
      SdlKey k;
      k.scancode = 55;
      k.printable = true;
      return k;
    }
    case SDL_SCANCODE_KP_DIVIDE: {
      SdlKey k;
      k.scancode = 53;
      k.printable = true;
      return k;
    }
    // An unknown key comes back with all fields zero and printable false.
    default: return SdlKey{};
  }
}

// Left and right keys fold into one flag, since each KMOD_ mask covers both sides. Caps Lock and
// Num Lock are dropped.
unsigned SdlModifiers(Uint16 mod) {
  unsigned modifiers = 0;
  if (mod & KMOD_SHIFT) modifiers |= KC_SHIFT;
  if (mod & KMOD_CTRL) modifiers |= KC_CTRL;
  if (mod & KMOD_ALT) modifiers |= KC_ALT;
  return modifiers;
}

char32_t ControlledCharacter(SDL_Keycode sym, unsigned modifiers) {
  // Only visible ASCII passes; space, control codes and non-ASCII layout characters give 0.
  if (sym < 0x21 || sym > 0x7E) return 0;
  bool shift = (modifiers & KC_SHIFT) != 0;
  if (sym >= 'a' && sym <= 'z') return shift ? (char32_t)(sym - 'a' + 'A') : (char32_t)sym;
  if (shift) {
    // The layout's shifted character is not known here; the US one stands in for it.
    bool ignored;
    // Goes from the character to its US key and back with Shift: '1' finds the key that gives '!'.
    // If either lookup fails, the unshifted character is returned.
    unsigned scancode = ScanCodeOfCharacter((char)sym, &ignored);
    char shifted = scancode != 0 ? CharacterOfScanCode(scancode, true) : 0;
    return shifted != 0 ? (char32_t)shifted : (char32_t)sym;
  }
  return (char32_t)sym;
}

char32_t LayoutCharacter(SDL_Keycode sym, Uint16 mod) {
  // Keypad keycodes carry SDLK_SCANCODE_MASK, so they must be handled before the test below that
  // rejects that bit.
  switch (sym) {
    case SDLK_KP_DIVIDE: return U'/';
    case SDLK_KP_MULTIPLY: return U'*';
    case SDLK_KP_MINUS: return U'-';
    case SDLK_KP_PLUS: return U'+';
    case SDLK_KP_PERIOD: return U'.';
    case SDLK_KP_0: return U'0';
    default: break;
  }
  if (sym >= SDLK_KP_1 && sym <= SDLK_KP_9) return (char32_t)(U'1' + (sym - SDLK_KP_1));
  if (sym < 0x20 || sym == 0x7F || (sym & SDLK_SCANCODE_MASK) != 0 || sym > 0x10FFFF) return 0;
  bool shift = (mod & KMOD_SHIFT) != 0;
  // Shift and Caps Lock cancel each other: upper is true when exactly one of them is on.
  bool upper = shift != ((mod & KMOD_CAPS) != 0);
  // ControlledCharacter answers 0 for a space, so it is returned before the ASCII branch.
  if (sym == ' ') return U' ';
  // Digits and punctuation follow Shift alone, so Caps Lock with '1' still gives '1'. Letters,
  // ASCII or not, go on to the case mapping: with Shift, U+00E9 becomes U+00C9.
  if (sym < 0x80 && !(sym >= 'a' && sym <= 'z'))
    return ControlledCharacter(sym, shift ? KC_SHIFT : 0);
  return upper ? (char32_t)utf8proc_toupper((utf8proc_int32_t)sym) : (char32_t)sym;
}

}  // namespace korvane::pm
