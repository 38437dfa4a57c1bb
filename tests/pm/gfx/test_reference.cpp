// The look as a whole, against committed reference pictures: 3-D frames, list rows in the cell
// font, a push button with a mnemonic and the disabled text. On a difference both pictures and
// the first differing pixel are reported; KORVANE_UPDATE_REFERENCES=1 writes new references.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "canvas.h"

using gfxtest::Canvas;
using gfxtest::Rgb;
using korvane::pm::gfx::ReadPng;
using korvane::pm::gfx::Surface;
using korvane::pm::gfx::WritePng;

namespace {

void ExpectLooksLike(const Surface& actual, const std::string& name) {
  std::string reference = std::string(KORVANE_GFX_REFERENCES) + "/" + name + ".png";
  if (const char* update = std::getenv("KORVANE_UPDATE_REFERENCES"); update && *update == '1') {
    ASSERT_TRUE(WritePng(actual, reference));
    return;
  }
  Surface expected;
  std::string actualPath = std::string(::testing::TempDir()) + name + ".actual.png";
  if (!ReadPng(reference, expected)) {
    WritePng(actual, actualPath);
    FAIL() << "no reference " << reference << "; this run drew " << actualPath;
  }
  ASSERT_EQ(expected.width, actual.width);
  ASSERT_EQ(expected.height, actual.height);
  for (LONG y = 0; y < actual.height; ++y)
    for (LONG x = 0; x < actual.width; ++x)
      if (expected.Pixel(x, y) != actual.Pixel(x, y)) {
        WritePng(actual, actualPath);
        FAIL() << name << " differs first at (" << x << "," << y << "): expected " << std::hex
               << expected.Pixel(x, y) << ", drew " << actual.Pixel(x, y) << "; reference "
               << reference << ", this run " << actualPath;
      }
}

TEST(Reference, DialogPieces) {
  Canvas canvas(240, 120, 0xCCCCCC);
  HPS hps = canvas.hps;
  // A raised frame round the whole, a sunken box inside it.
  RECTL all{0, 0, 240, 120};
  WinDrawBorder(hps, &all, 2, 2, 0, CLR_PALEGRAY, DB_RAISED | DB_INTERIOR);
  RECTL sunken{8, 40, 232, 112};
  WinDrawBorder(hps, &sunken, 1, 1, 0, CLR_PALEGRAY, DB_DEPRESSED);
  // List rows: a directory, a selected file, a file.
  GpiSetFontNameSize(hps, "10.System VIO");
  struct {
    const char* text;
    LONG fg, bg;
  } rows[] = {{"OS2          <DIR>", CLR_BLUE, CLR_PALEGRAY},
              {"CONFIG.SYS     1234", CLR_WHITE, CLR_DARKGRAY},
              {"STARTUP.CMD      56", CLR_BLACK, CLR_PALEGRAY}};
  LONG top = 108;
  for (auto& row : rows) {
    RECTL band{10, top - 12, 230, top};
    WinFillRect(hps, &band, row.bg);
    RECTL text{14, top - 12, 230, top};
    WinDrawText(hps, -1, row.text, &text, row.fg, row.bg, DT_LEFT | DT_TOP);
    top -= 12;
  }
  // A default push button: dark frame, raised face, centred text with a mnemonic.
  GpiSetFontNameSize(hps, "8.Helv");
  RECTL button{8, 8, 88, 32};
  WinDrawBorder(hps, &button, 1, 1, CLR_BLACK, CLR_PALEGRAY, 0);
  RECTL face{9, 9, 87, 31};
  WinDrawBorder(hps, &face, 2, 2, 0, CLR_PALEGRAY, DB_RAISED | DB_INTERIOR);
  WinDrawText(hps, -1, "~Cancel", &face, CLR_BLACK, CLR_PALEGRAY,
              DT_CENTER | DT_VCENTER | DT_MNEMONIC);
  // Disabled text and a line.
  RECTL disabled{96, 8, 232, 32};
  WinDrawText(hps, -1, "Disabled ~text", &disabled, CLR_BLACK, CLR_PALEGRAY,
              DT_LEFT | DT_VCENTER | DT_MNEMONIC | DT_HALFTONE);
  GpiSetColor(hps, CLR_DARKGRAY);
  POINTL from{8, 36}, to{232, 36};
  GpiMove(hps, &from);
  GpiLine(hps, &to);
  ExpectLooksLike(canvas.surface, "dialog_pieces");
}

}  // namespace
