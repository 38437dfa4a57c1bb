// The standard colour palette.
#include "pm/gfx/gfx.h"
#include "pm/pmdlg.h"

namespace korvane::pm::gfx {

namespace {

// Indices 0 to 15. 0 is the default background (white) and 7 the neutral colour (black).
constexpr LONG kPalette[16] = {
    0xFFFFFF,  // CLR_BACKGROUND
    0x0000FF,  // CLR_BLUE
    0xFF0000,  // CLR_RED
    0xFF00FF,  // CLR_PINK
    0x00FF00,  // CLR_GREEN
    0x00FFFF,  // CLR_CYAN
    0xFFFF00,  // CLR_YELLOW
    0x000000,  // CLR_NEUTRAL
    0x808080,  // CLR_DARKGRAY
    0x000080,  // CLR_DARKBLUE
    0x800000,  // CLR_DARKRED
    0x800080,  // CLR_DARKPINK
    0x008000,  // CLR_DARKGREEN
    0x008080,  // CLR_DARKCYAN
    0x808000,  // CLR_BROWN
    0xCCCCCC,  // CLR_PALEGRAY
};

}  // namespace

LONG ResolveColour(LONG value, bool rgbMode) {
  if (rgbMode && value >= 0) return value <= 0xFFFFFF ? value : CLR_ERROR;
  switch (value) {
    case CLR_WHITE: return 0xFFFFFF;
    case CLR_BLACK: return 0x000000;
    case SYSCLR_WINDOW: return 0xFFFFFF;
    case SYSCLR_DIALOGBACKGROUND: return 0xCCCCCC;
    default: break;
  }
  if (value >= 0 && value < 16) return kPalette[value];
  return CLR_ERROR;
}

}  // namespace korvane::pm::gfx
