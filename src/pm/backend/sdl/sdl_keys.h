// SDL's keys in the window system's terms. Kept apart from the backend so that the tables can
// be tested without a display.
#pragma once

#include <SDL2/SDL_keyboard.h>
#include <SDL2/SDL_scancode.h>

namespace korvane::pm {

struct SdlKey {
  unsigned vk = 0;         // VK_* or 0
  unsigned scancode = 0;   // PC set-1, 0 for keys it has no code for
  char32_t character = 0;  // for keys whose character SDL sends no text for (Enter, Tab ...)
  bool printable = false;  // the key types a character that comes as SDL text
};

// numLock: whether the keypad types digits (else it moves, as Home, Up ...).
SdlKey MapSdlKey(SDL_Scancode code, bool numLock);

// KC_SHIFT | KC_CTRL | KC_ALT of SDL's modifier state.
unsigned SdlModifiers(Uint16 mod);

// The character a printable key makes with Ctrl or Alt held, when SDL sends no text for it:
// the layout's character for the key (lower case unless Shift is held), 0 if none.
char32_t ControlledCharacter(SDL_Keycode sym, unsigned modifiers);

// The character a key makes while no window takes text, when SDL sends no text at all: the
// layout's character for the key, in upper case with Shift or Caps Lock (not both), the US
// keyboard's shifted character standing in for the layout's; the keypad's characters. 0 for
// keys that make none.
char32_t LayoutCharacter(SDL_Keycode sym, Uint16 mod);

}  // namespace korvane::pm
