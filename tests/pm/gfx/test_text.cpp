// Fonts and text: the 8 x 12 cells of System VIO, baselines, WinDrawText's placement, word
// breaking and mnemonics, all checked on the pixels drawn.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "canvas.h"

using gfxtest::Canvas;
using gfxtest::Rgb;
using gfxtest::Show;
using korvane::pm::gfx::FindFont;
using korvane::pm::gfx::Font;
using korvane::pm::gfx::TextWidth;

namespace {

constexpr Rgb kWhite = 0xFFFFFF;
constexpr Rgb kBlack = 0x000000;

TEST(SystemVio, CellsAreEightByTwelve) {
  const Font* vio = FindFont("10.System VIO");
  ASSERT_NE(vio, nullptr);
  EXPECT_EQ(vio->cellWidth, 8);
  EXPECT_EQ(vio->lineHeight, 12);
  EXPECT_EQ(vio->ascender + vio->descender, 12);
  EXPECT_TRUE(vio->fixedPitch);
  EXPECT_EQ(TextWidth(vio, std::string(80, 'W')), 640);
  EXPECT_EQ(TextWidth(vio, std::string(80, 'i')), 640);
  // Columns count characters, not bytes: 40 two-byte umlauts and 40 letters.
  std::string mixed;
  for (int i = 0; i < 40; ++i) mixed += "\xC3\xA4x";
  EXPECT_EQ(TextWidth(vio, mixed), 640);
}

TEST(SystemVio, OtherSizesKeepWholeCellsOfTheirOwn) {
  struct {
    const char* name;
    LONG width, height;
  } sizes[] = {{"8.System VIO", 6, 10}, {"12.System VIO", 10, 14}, {"11.System VIO", 9, 13}};
  for (auto& size : sizes) {
    const Font* font = FindFont(size.name);
    EXPECT_EQ(font->cellWidth, size.width) << size.name;
    EXPECT_EQ(font->lineHeight, size.height) << size.name;
    EXPECT_EQ(TextWidth(font, "abc"), 3 * size.width) << size.name;
  }
  // Loading the others changed nothing for the list font: an M still fits its 8 x 12 cell.
  const Font* vio = FindFont("10.System VIO");
  Canvas canvas(24, 36, kWhite);
  korvane::pm::gfx::DrawText(canvas.hps, vio, 8, 12 + vio->descender, "M", kBlack);
  RECTL ink = canvas.InkBox(kWhite);
  EXPECT_GE(ink.xLeft, 8);
  EXPECT_LE(ink.xRight, 16);
  EXPECT_GE(ink.yBottom, 12);
  EXPECT_LE(ink.yTop, 24);
}

TEST(SystemVio, FontMetricsOfASpace) {
  Canvas canvas(10, 10, kWhite, 0, 0, 0, 0, "10.System VIO");
  FONTMETRICS fm{};
  ASSERT_TRUE(GpiQueryFontMetrics(canvas.hps, sizeof fm, &fm));
  EXPECT_EQ(fm.lMaxBaselineExt, 12);
  EXPECT_EQ(fm.lAveCharWidth, 8);
  EXPECT_EQ(fm.lMaxCharInc, 8);
  EXPECT_EQ(fm.lMaxAscender + fm.lMaxDescender, 12);
  EXPECT_EQ(fm.sNominalPointSize, 100);
  EXPECT_TRUE(fm.fsType & FM_TYPE_FIXED);
  EXPECT_STREQ(fm.szFamilyname, "System VIO");
  POINTL box[TXTBOX_COUNT];
  ASSERT_TRUE(GpiQueryTextBox(canvas.hps, 5, "Files", TXTBOX_COUNT, box));
  EXPECT_EQ(box[TXTBOX_CONCAT].x, 40);
  EXPECT_EQ(box[TXTBOX_TOPRIGHT].y - box[TXTBOX_BOTTOMRIGHT].y, 12);
  // A short buffer gets only what fits.
  LONG head[3] = {-1, -1, -1};
  ASSERT_TRUE(GpiQueryFontMetrics(canvas.hps, 8, reinterpret_cast<PFONTMETRICS>(head)));
  EXPECT_EQ(head[2], -1);
}

// Every printable character stays inside its own cell and is drawn in pure colours only: the
// list font must be crisp, and a glyph that spilled over would smear the next row or column.
TEST(SystemVio, GlyphsStayInTheirCellsAndAreCrisp) {
  const Font* vio = FindFont("10.System VIO");
  std::vector<std::string> characters;
  for (char c = 0x21; c < 0x7F; ++c) characters.push_back(std::string(1, c));
  for (const char* s : {"\xC3\xA4", "\xC3\x9F", "\xC3\x89", "\xE2\x94\x80", "\xE2\x94\x82",
                        "\xE2\x94\x8C", "\xE2\x96\x88"})
    characters.push_back(s);
  for (const std::string& c : characters) {
    Canvas canvas(24, 36, kWhite);
    LONG baseline = 12 + vio->descender;
    korvane::pm::gfx::DrawText(canvas.hps, vio, 8, baseline, c, kBlack);
    RECTL ink = canvas.InkBox(kWhite);
    EXPECT_FALSE(korvane::pm::gfx::RectIsEmpty(ink)) << "nothing drawn for " << c;
    EXPECT_GE(ink.xLeft, 8) << c;
    EXPECT_LE(ink.xRight, 16) << c;
    EXPECT_GE(ink.yBottom, 12) << c;
    EXPECT_LE(ink.yTop, 24) << c;
    for (Rgb p : canvas.surface.pixels)
      ASSERT_TRUE(p == kWhite || p == kBlack) << "grey pixel in " << c;
  }
}

// A capital with an accent that the face draws above the cell is fitted into the cell whole: it
// stands on the baseline as its plain letter does, and its accent stays apart from it.
TEST(SystemVio, AccentedCapitalsKeepTheirAccentsInTheCell) {
  const Font* vio = FindFont("10.System VIO");
  struct Pair {
    const char *plain, *accented;
  };
  const Pair pairs[] = {{"U", "\xC3\x9C"}, {"O", "\xC3\x96"}, {"A", "\xC3\x84"}, {"E", "\xC3\x89"}};
  auto inkRows = [&](const char* c) {
    Canvas canvas(8, 12, kWhite);
    korvane::pm::gfx::DrawText(canvas.hps, vio, 0, vio->descender, c, kBlack);
    std::vector<bool> rows(12);
    for (LONG y = 0; y < 12; ++y) rows[(size_t)y] = canvas.Inked(RECTL{0, y, 8, y + 1}, kWhite) > 0;
    return rows;
  };
  for (const Pair& pair : pairs) {
    std::vector<bool> plain = inkRows(pair.plain), accented = inkRows(pair.accented);
    auto lowest = [](const std::vector<bool>& rows) {
      return std::find(rows.begin(), rows.end(), true) - rows.begin();
    };
    EXPECT_EQ(lowest(accented), lowest(plain)) << pair.accented << " left the baseline";
    long top = 11;
    while (top > 0 && !accented[(size_t)top]) --top;
    long gap = top;
    while (gap > 0 && accented[(size_t)gap]) --gap;
    EXPECT_GT(gap, lowest(accented)) << pair.accented << ": the accent runs into the letter";
    long plainTop = 11;
    while (plainTop > 0 && !plain[(size_t)plainTop]) --plainTop;
    EXPECT_GT(top, plainTop) << pair.accented << ": no accent above the letter";
  }
}

TEST(SystemVio, ARowOfEightyCharactersFillsSixHundredFortyPixels) {
  const Font* vio = FindFont("10.System VIO");
  Canvas canvas(700, 12, kWhite);
  std::string row(80, 'M');
  EXPECT_EQ(korvane::pm::gfx::DrawText(canvas.hps, vio, 0, vio->descender, row, kBlack), 640);
  RECTL ink = canvas.InkBox(kWhite);
  EXPECT_LT(ink.xLeft, 8);
  EXPECT_GT(ink.xRight, 632);
  EXPECT_LE(ink.xRight, 640);
  // Each cell holds the same picture, shifted by 8.
  for (LONG cell = 1; cell < 80; ++cell)
    for (LONG y = 0; y < 12; ++y)
      for (LONG x = 0; x < 8; ++x) ASSERT_EQ(canvas.At(x, y), canvas.At(cell * 8 + x, y)) << cell;
}

// Characters the list font lacks come from a face that has them, inside their cells: two
// for a wide character, none for a combining mark (it sits on the letter before it). A
// character no installed face has shows the replacement mark, never an empty cell.
struct CellCase {
  const char* name;
  const char* text;
  LONG cells;
};

class ForeignText : public ::testing::TestWithParam<CellCase> {};

TEST_P(ForeignText, EveryCharacterIsInkedInsideItsCells) {
  const CellCase& c = GetParam();
  const Font* vio = FindFont("10.System VIO");
  EXPECT_EQ(TextWidth(vio, c.text), c.cells * 8) << c.name;
  EXPECT_EQ(korvane::pm::gfx::TextCells(c.text), (size_t)c.cells) << c.name;
  Canvas canvas(8 + c.cells * 8 + 8, 36, kWhite);
  LONG baseline = 12 + vio->descender;
  korvane::pm::gfx::DrawText(canvas.hps, vio, 8, baseline, c.text, kBlack);
  RECTL ink = canvas.InkBox(kWhite);
  ASSERT_FALSE(korvane::pm::gfx::RectIsEmpty(ink)) << "nothing drawn for " << c.name;
  EXPECT_GE(ink.xLeft, 8) << c.name;
  EXPECT_LE(ink.xRight, 8 + c.cells * 8) << c.name;
  EXPECT_GE(ink.yBottom, 12) << c.name;
  EXPECT_LE(ink.yTop, 24) << c.name;
  // Each cell of a wide character, and of every character in a row, holds ink.
  for (LONG cell = 0; cell < c.cells; ++cell) {
    bool inked = false;
    for (LONG y = 12; y < 24; ++y)
      for (LONG x = 8 + cell * 8; x < 16 + cell * 8; ++x)
        inked = inked || canvas.At(x, y) != kWhite;
    EXPECT_TRUE(inked) << c.name << ": cell " << cell << " is empty";
  }
}

INSTANTIATE_TEST_SUITE_P(
    SystemVio, ForeignText,
    ::testing::Values(
        CellCase{"cjk", "\xE6\x97\xA5\xE6\x9C\xAC", 4}, CellCase{"hangul", "\xED\x95\x9C", 2},
        CellCase{"emoji", "\xF0\x9F\x98\x80", 2}, CellCase{"combining", "e\xCC\x81u\xCC\x88", 2},
        CellCase{"hebrew", "\xD7\xA9\xD7\x9C", 2}, CellCase{"arabic", "\xD9\x85\xD8\xB1", 2},
        CellCase{"greek", "\xCE\xA9\xCE\xB2", 2}, CellCase{"unassigned", "\xF4\x8F\xBF\xBD", 1},
        CellCase{"unknown_right_to_left", "\xD7\xA9\xE0\xA1\xA0", 2}),
    [](const auto& i) { return std::string(i.param.name); });

TEST(Text, ProportionalTextDrawsForeignCharactersToo) {
  const Font* helv = FindFont("8.Helv");
  for (const char* text : {"\xE6\x97\xA5", "\xF0\x9F\x98\x80", "\xF4\x8F\xBF\xBD"}) {
    Canvas canvas(60, 30, kWhite);
    LONG width = korvane::pm::gfx::DrawText(canvas.hps, helv, 4, 10, text, kBlack);
    EXPECT_GT(width, 0) << text;
    EXPECT_FALSE(korvane::pm::gfx::RectIsEmpty(canvas.InkBox(kWhite))) << text;
  }
}

// Right-to-left text reads from the right: drawn as it is stored, it shows what its letters
// reversed show when forced left to right (U+202D ... U+202C, drawn as nothing).
TEST(Bidi, RightToLeftLettersShowInReadingOrder) {
  const Font* helv = FindFont("24.Helv");
  const std::string alefBetGimel = "\xD7\x90\xD7\x91\xD7\x92";
  const std::string forcedGimelBetAlef = "\xE2\x80\xAD\xD7\x92\xD7\x91\xD7\x90\xE2\x80\xAC";
  Canvas stored(120, 40, kWhite), forced(120, 40, kWhite);
  korvane::pm::gfx::DrawText(stored.hps, helv, 4, 10, "ab " + alefBetGimel + " cd", kBlack);
  korvane::pm::gfx::DrawText(forced.hps, helv, 4, 10, "ab " + forcedGimelBetAlef + " cd", kBlack);
  EXPECT_FALSE(korvane::pm::gfx::RectIsEmpty(stored.InkBox(kWhite)));
  EXPECT_TRUE(stored.surface.pixels == forced.surface.pixels) << stored.Picture(kBlack) << "\n"
                                                              << forced.Picture(kBlack);
  EXPECT_EQ(TextWidth(helv, "ab " + alefBetGimel + " cd"),
            TextWidth(helv, "ab " + forcedGimelBetAlef + " cd"));
}

// Arabic letters join: four behs drawn as one word are narrower than the four apart (U+200C
// keeps them apart) and their ink runs without a gap.
TEST(Bidi, ArabicLettersJoin) {
  const Font* helv = FindFont("24.Helv");
  const std::string joined = "\xD8\xA8\xD8\xA8\xD8\xA8\xD8\xA8";
  const std::string apart = "\xD8\xA8\xE2\x80\x8C\xD8\xA8\xE2\x80\x8C\xD8\xA8\xE2\x80\x8C\xD8\xA8";
  EXPECT_LT(TextWidth(helv, joined), TextWidth(helv, apart));
  auto gaps = [&](const std::string& text) {
    Canvas canvas(160, 50, kWhite);
    korvane::pm::gfx::DrawText(canvas.hps, helv, 4, 20, text, kBlack);
    RECTL ink = canvas.InkBox(kWhite);
    int blank = 0;
    for (LONG x = ink.xLeft; x < ink.xRight; ++x) {
      bool inked = false;
      for (LONG y = ink.yBottom; y < ink.yTop && !inked; ++y) inked = canvas.At(x, y) != kWhite;
      blank += inked ? 0 : 1;
    }
    return blank;
  };
  EXPECT_EQ(gaps(joined), 0);
  EXPECT_GT(gaps(apart), 0);
}

// In the list font a right-to-left name keeps the cells of its characters: what follows it
// stands where it stands after as many blanks, and nothing of it leaves its cells.
TEST(Bidi, RightToLeftRunsKeepTheirCells) {
  const Font* vio = FindFont("10.System VIO");
  for (const std::string rtl : {"\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7",     // Arabic, 5
                                "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D\xD7\xA9"}) {  // Hebrew, 5
    EXPECT_EQ(TextWidth(vio, "ab" + rtl + ".txt"), 11 * 8);
    Canvas named(12 * 8, 24, kWhite), blank(12 * 8, 24, kWhite);
    LONG baseline = 6 + vio->descender;
    korvane::pm::gfx::DrawText(named.hps, vio, 0, baseline, "ab" + rtl + ".txt", kBlack);
    korvane::pm::gfx::DrawText(blank.hps, vio, 0, baseline, "ab     .txt", kBlack);
    bool inside = false;
    for (LONG y = 0; y < 24; ++y)
      for (LONG x = 0; x < 12 * 8; ++x) {
        bool run = x >= 16 && x < 56;
        if (!run) {
          ASSERT_EQ(named.At(x, y), blank.At(x, y)) << rtl << " at " << x << "," << y;
        }
        if (y < 6 || y >= 18) {
          ASSERT_EQ(named.At(x, y), kWhite) << "outside the row";
        }
        inside = inside || (run && named.At(x, y) != kWhite);
      }
    EXPECT_TRUE(inside) << rtl;
  }
}

TEST(Text, BaselineIsThePointGiven) {
  // The bottom of an H sits on the baseline row; nothing of it is below.
  for (const char* name : {"10.System VIO", "8.Helv", "10.Helv.Bold", "10.Tms Rmn"}) {
    Canvas canvas(40, 40, kWhite, 0, 0, 0, 0, name);
    POINTL at{5, 10};
    ASSERT_EQ(GpiCharStringAt(canvas.hps, &at, 1, "H"), GPI_OK);
    RECTL ink = canvas.InkBox(kWhite);
    EXPECT_EQ(ink.yBottom, 10) << name;
    EXPECT_GE(ink.xLeft, 5) << name;
    POINTL now;
    GpiQueryCurrentPosition(canvas.hps, &now);
    EXPECT_EQ(now.x, 5 + TextWidth(FindFont(name), "H")) << name;
    EXPECT_EQ(now.y, 10);
  }
}

TEST(Text, OverpaintFillsTheTextCellWithTheBackColour) {
  Canvas canvas(60, 30, kWhite, 0, 0, 0, 0, "10.System VIO");
  GpiSetColor(canvas.hps, CLR_BLACK);
  GpiSetBackColor(canvas.hps, CLR_YELLOW);
  POINTL at{10, 10};
  GpiCharStringAt(canvas.hps, &at, 2, "ab");  // transparent by default
  for (Rgb p : canvas.surface.pixels)
    ASSERT_NE(p, 0xFFFF00u) << "nothing behind the text without overpaint";
  GpiSetBackMix(canvas.hps, BM_OVERPAINT);
  GpiCharStringAt(canvas.hps, &at, 2, "  ");
  const Font* vio = FindFont("10.System VIO");
  EXPECT_EQ(Show(canvas.InkBox(kWhite)),
            Show(RECTL{10, 10 - vio->descender, 26, 10 + vio->ascender}));
}

struct PlaceCase {
  const char* name;
  ULONG flags;
  LONG x, y;  // expected lower-left of the extent in the 100 x 40 rectangle at (10, 20)
};

// "Ab" in System VIO is 16 x 12.
const PlaceCase kPlaces[] = {
    {"left top", DT_LEFT | DT_TOP, 10, 48},
    {"centre top", DT_CENTER | DT_TOP, 52, 48},
    {"right top", DT_RIGHT | DT_TOP, 94, 48},
    {"left vcentre", DT_LEFT | DT_VCENTER, 10, 34},
    {"centre vcentre", DT_CENTER | DT_VCENTER, 52, 34},
    {"right bottom", DT_RIGHT | DT_BOTTOM, 94, 20},
    {"left bottom", DT_LEFT | DT_BOTTOM, 10, 20},
};

class Placement : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(Placement, ExtentAndInkAgree) {
  const PlaceCase& c = GetParam();
  Canvas canvas(130, 80, kWhite, 0, 0, 0, 0, "10.System VIO");
  RECTL query{10, 20, 110, 60};
  EXPECT_EQ(
      WinDrawText(canvas.hps, -1, "Ab", &query, CLR_BLACK, CLR_WHITE, c.flags | DT_QUERYEXTENT), 2);
  EXPECT_EQ(Show(query), Show(RECTL{c.x, c.y, c.x + 16, c.y + 12})) << c.name;
  EXPECT_EQ(canvas.Inked(RECTL{0, 0, 130, 80}, kWhite), 0) << "a query draws nothing";
  RECTL rect{10, 20, 110, 60};
  EXPECT_EQ(WinDrawText(canvas.hps, -1, "Ab", &rect, CLR_BLACK, CLR_WHITE, c.flags), 2);
  RECTL ink = canvas.InkBox(kWhite);
  EXPECT_GE(ink.xLeft, c.x) << c.name;
  EXPECT_LE(ink.xRight, c.x + 16) << c.name;
  EXPECT_GE(ink.yBottom, c.y) << c.name;
  EXPECT_LE(ink.yTop, c.y + 12) << c.name;
  EXPECT_GT(ink.xRight - ink.xLeft, 10) << c.name;
}

INSTANTIATE_TEST_SUITE_P(WinDrawText, Placement, ::testing::ValuesIn(kPlaces));

struct BreakCase {
  const char* name;
  const char* text;
  LONG columns;                    // rectangle width in System VIO cells
  std::vector<std::string> lines;  // what each call draws
  std::vector<LONG> used;          // what each call answers
};

const BreakCase kBreaks[] = {
    {"words", "The quick brown fox", 10, {"The quick", "brown fox"}, {10, 9}},
    {"exact fit", "abc defgh", 9, {"abc defgh"}, {9}},
    {"several blanks", "one   two", 5, {"one", "two"}, {6, 3}},
    {"word longer than the line", "abcdefghijkl xy", 5, {"abcde", "fghij", "kl xy"}, {5, 5, 5}},
    {"line ends", "one\ntwo\r\nthree", 20, {"one", "two", "three"}, {4, 5, 5}},
    {"blank line", "a\n\nb", 20, {"a", "", "b"}, {2, 1, 1}},
};

class WordBreak : public ::testing::TestWithParam<BreakCase> {};

// The caller's loop: draw, move on by what was used, until nothing is left.
TEST_P(WordBreak, ACallerCanLoopOverTheLines) {
  const BreakCase& c = GetParam();
  Canvas canvas(200, 20, kWhite, 0, 0, 0, 0, "10.System VIO");
  std::string text = c.text;
  size_t at = 0;
  std::vector<std::string> lines;
  std::vector<LONG> used;
  while (at < text.size() && used.size() < 10) {
    RECTL rect{0, 0, c.columns * 8, 12};
    LONG n = WinDrawText(canvas.hps, (LONG)(text.size() - at), text.c_str() + at, &rect, CLR_BLACK,
                         CLR_WHITE, DT_WORDBREAK | DT_QUERYEXTENT);
    ASSERT_GT(n, 0) << c.name;
    lines.push_back(std::string(1, '?'));
    used.push_back(n);
    LONG chars = (rect.xRight - rect.xLeft) / 8;
    std::string drawn = text.substr(at, (size_t)chars);
    lines.back() = drawn;
    at += (size_t)n;
  }
  EXPECT_EQ(lines, c.lines) << c.name;
  EXPECT_EQ(used, c.used) << c.name;
}

INSTANTIATE_TEST_SUITE_P(WinDrawText, WordBreak, ::testing::ValuesIn(kBreaks));

TEST(WinDrawText, WordBreakDrawsOnlyTheFirstLine) {
  Canvas canvas(200, 40, kWhite, 0, 0, 0, 0, "10.System VIO");
  RECTL rect{0, 0, 80, 40};
  EXPECT_EQ(
      WinDrawText(canvas.hps, -1, "The quick brown fox", &rect, CLR_BLACK, CLR_WHITE, DT_WORDBREAK),
      10);
  RECTL ink = canvas.InkBox(kWhite);
  EXPECT_LE(ink.xRight, 72) << "\"The quick\" is 9 cells";
  EXPECT_GE(ink.yBottom, 28) << "one line at the top";
}

TEST(WinDrawText, WithoutWordBreakTheLineIsClippedToTheRectangle) {
  Canvas canvas(200, 20, kWhite, 0, 0, 0, 0, "10.System VIO");
  RECTL rect{10, 0, 50, 12};
  EXPECT_EQ(WinDrawText(canvas.hps, -1, "a long line of text", &rect, CLR_BLACK, CLR_WHITE, 0), 19);
  RECTL ink = canvas.InkBox(kWhite);
  EXPECT_GE(ink.xLeft, 10);
  EXPECT_LE(ink.xRight, 50);
}

TEST(WinDrawText, MnemonicUnderlinesItsLetterAndDropsTheTilde) {
  Canvas canvas(100, 20, kWhite, 0, 0, 0, 0, "10.System VIO");
  RECTL query{0, 0, 100, 12};
  WinDrawText(canvas.hps, -1, "E~xit", &query, CLR_BLACK, CLR_WHITE, DT_MNEMONIC | DT_QUERYEXTENT);
  EXPECT_EQ(query.xRight - query.xLeft, 32) << "four characters";
  RECTL rect{0, 0, 100, 12};
  EXPECT_EQ(WinDrawText(canvas.hps, -1, "E~xit", &rect, CLR_BLACK, CLR_WHITE, DT_MNEMONIC), 5);
  // The underline is a row below the baseline that is inked exactly under the x (cell 1).
  const Font* vio = FindFont("10.System VIO");
  LONG baseline = 12 - vio->ascender;
  bool found = false;
  for (LONG y = 0; y < baseline; ++y) {
    if (canvas.Inked(RECTL{8, y, 16, y + 1}, kWhite) == 8) {
      found = true;
      EXPECT_EQ(canvas.Inked(RECTL{0, y, 8, y + 1}, kWhite), 0);
      EXPECT_EQ(canvas.Inked(RECTL{16, y, 100, y + 1}, kWhite), 0);
    }
  }
  EXPECT_TRUE(found) << canvas.Picture(kBlack);
  // Without DT_MNEMONIC the tilde is an ordinary character.
  RECTL plain{0, 0, 100, 12};
  WinDrawText(canvas.hps, -1, "E~xit", &plain, CLR_BLACK, CLR_WHITE, DT_QUERYEXTENT);
  EXPECT_EQ(plain.xRight - plain.xLeft, 40);
  RECTL doubled{0, 0, 100, 12};
  WinDrawText(canvas.hps, -1, "a~~b", &doubled, CLR_BLACK, CLR_WHITE, DT_MNEMONIC | DT_QUERYEXTENT);
  EXPECT_EQ(doubled.xRight - doubled.xLeft, 24) << "\"~~\" is one tilde";
}

TEST(WinDrawText, EraseRectHalftoneAndCounts) {
  Canvas canvas(100, 20, kWhite, 0, 0, 0, 0, "10.System VIO");
  RECTL rect{0, 0, 100, 20};
  WinDrawText(canvas.hps, -1, "", &rect, CLR_BLACK, CLR_PALEGRAY, DT_ERASERECT);
  EXPECT_EQ(canvas.Inked(RECTL{0, 0, 100, 20}, 0xCCCCCC), 0);
  WinDrawText(canvas.hps, -1, "HHHH", &rect, CLR_BLACK, CLR_PALEGRAY, DT_ERASERECT);
  int full = canvas.Inked(RECTL{0, 0, 100, 20}, 0xCCCCCC);
  WinDrawText(canvas.hps, -1, "HHHH", &rect, CLR_BLACK, CLR_PALEGRAY, DT_ERASERECT | DT_HALFTONE);
  int half = canvas.Inked(RECTL{0, 0, 100, 20}, 0xCCCCCC);
  EXPECT_EQ(half, full) << "the disabled look keeps every pixel of the letters";
  for (Rgb p : canvas.surface.pixels)
    EXPECT_TRUE(p == 0xCCCCCC || p == 0x666666)
        << std::hex << p << ": half way from pale grey to black";
  // A count stops the text; so does a NUL inside the count.
  RECTL a{0, 0, 100, 20}, b{0, 0, 100, 20};
  EXPECT_EQ(WinDrawText(canvas.hps, 2, "Hello", &a, CLR_BLACK, CLR_WHITE, DT_QUERYEXTENT), 2);
  EXPECT_EQ(a.xRight - a.xLeft, 16);
  EXPECT_EQ(WinDrawText(canvas.hps, 10, "Hi\0there", &b, CLR_BLACK, CLR_WHITE, DT_QUERYEXTENT), 2);
  EXPECT_EQ(WinDrawText(canvas.hps, -2, "Hi", &b, CLR_BLACK, CLR_WHITE, 0), 0);
}

TEST(WinDrawText, TextAttrsUseTheSpacesColours) {
  Canvas canvas(40, 12, kWhite, 0, 0, 0, 0, "10.System VIO");
  GpiSetColor(canvas.hps, CLR_RED);
  RECTL rect{0, 0, 40, 12};
  WinDrawText(canvas.hps, -1, "HH", &rect, CLR_BLUE, CLR_WHITE, DT_TEXTATTRS);
  int red = 0, blue = 0;
  for (Rgb p : canvas.surface.pixels) red += p == 0xFF0000, blue += p == 0x0000FF;
  EXPECT_GT(red, 0);
  EXPECT_EQ(blue, 0);
}

struct NameCase {
  const char* spec;
  const char* name;  // the font it resolves to
  bool bold;
};

// Malformed names fall back to the default "8.Helv" rather than failing.
const NameCase kNames[] = {
    {"10.System VIO", "10.System VIO", false},
    {"8.Helv", "8.Helv", false},
    {"10.Helv.Normal", "10.Helv", false},
    {"8.Helv.Bold", "8.Helv.Bold", true},
    {" 9.WarpSans ", "9.WarpSans", false},
    {"", "8.Helv", false},
    {"Helv", "8.Helv", false},
    {"0.Helv", "8.Helv", false},
    {"x.Helv", "8.Helv", false},
    {"12.", "8.Helv", false},
    {"99999.Helv", "8.Helv", false},
};

class FontNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(FontNames, ResolveAsExpected) {
  const NameCase& c = GetParam();
  const Font* font = FindFont(c.spec);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->name, c.name) << c.spec;
  EXPECT_EQ(font->bold, c.bold) << c.spec;
  EXPECT_GT(font->lineHeight, 0);
}

INSTANTIATE_TEST_SUITE_P(Fonts, FontNames, ::testing::ValuesIn(kNames));

TEST(Fonts, FacesAndSizesDiffer) {
  const Font* helv8 = FindFont("8.Helv");
  const Font* helv10 = FindFont("10.Helv");
  const Font* courier = FindFont("10.Courier");
  EXPECT_LT(helv8->lineHeight, helv10->lineHeight);
  EXPECT_FALSE(helv8->fixedPitch);
  EXPECT_TRUE(courier->fixedPitch);
  EXPECT_EQ(TextWidth(courier, "iiii"), TextWidth(courier, "WWWW"));
  EXPECT_LT(TextWidth(helv10, "iiii"), TextWidth(helv10, "WWWW"));
  EXPECT_EQ(FindFont("10.Helv.Normal"), helv10) << "the same font, not a copy";
  EXPECT_NE(FindFont("10.Helv.Bold"), helv10);
  // An italic is slanted even where the system has no italic file: the top of an I sits
  // further right than its foot.
  const Font* italic = FindFont("12.Helv.Italic");
  EXPECT_TRUE(italic->italic);
  Canvas slanted(30, 30);
  korvane::pm::gfx::DrawText(slanted.hps, italic, 8, 8, "I", 0x000000);
  LONG top = 29, bottom = 0;
  while (top > 0 && slanted.Inked(RECTL{0, top, 30, top + 1}, 0xFFFFFF) == 0) --top;
  while (bottom < 29 && slanted.Inked(RECTL{0, bottom, 30, bottom + 1}, 0xFFFFFF) == 0) ++bottom;
  auto leftmost = [&](LONG y) {
    for (LONG x = 0; x < 30; ++x)
      if (slanted.At(x, y) != 0xFFFFFF) return x;
    return (LONG)-1;
  };
  EXPECT_GT(leftmost(top), leftmost(bottom));
  const Font* unknown = FindFont("10.No Such Face Anywhere");
  EXPECT_GT(TextWidth(unknown, "abc"), 0);
}

TEST(Fonts, SetFontNameSizeChangesTheSpaceOnlyForGoodNames) {
  Canvas canvas(10, 10);
  FONTMETRICS fm{};
  ASSERT_TRUE(GpiQueryFontMetrics(canvas.hps, sizeof fm, &fm));
  EXPECT_STREQ(fm.szFamilyname, "Helv") << "a space without a font has \"8.Helv\"";
  EXPECT_EQ(fm.sNominalPointSize, 80);
  EXPECT_EQ(korvane::pm::gfx::FontOf(canvas.hps), korvane::pm::gfx::DefaultFont());
  EXPECT_TRUE(GpiSetFontNameSize(canvas.hps, "10.System VIO"));
  EXPECT_EQ(korvane::pm::gfx::FontOf(canvas.hps), FindFont("10.System VIO"));
  EXPECT_EQ(korvane::pm::gfx::FontOf(NULLHANDLE), nullptr);
  EXPECT_FALSE(GpiSetFontNameSize(canvas.hps, "System VIO"));
  EXPECT_FALSE(GpiSetFontNameSize(canvas.hps, nullptr));
  ASSERT_TRUE(GpiQueryFontMetrics(canvas.hps, sizeof fm, &fm));
  EXPECT_EQ(fm.lMaxBaselineExt, 12);
}

TEST(Fonts, FitTextStopsOnCharacterBoundaries) {
  const Font* vio = FindFont("10.System VIO");
  EXPECT_EQ(korvane::pm::gfx::FitText(vio, "abcdef", 24), 3u);
  EXPECT_EQ(korvane::pm::gfx::FitText(vio, "\xC3\xA4\xC3\xB6\xC3\xBC", 17), 4u);
  EXPECT_EQ(korvane::pm::gfx::FitText(vio, "abc", 0), 0u);
}

struct Utf8Case {
  const char* text;
  size_t characters;
};

const Utf8Case kUtf8[] = {
    {"", 0},
    {"abc", 3},
    {"\xC3\xA4", 1},
    {"\xE2\x82\xAC", 1},
    {"\xF0\x9F\x98\x80", 1},
    {"\xC3", 1},          // cut short
    {"\xC0\xAF", 2},      // overlong
    {"\xED\xA0\x80", 3},  // a surrogate
    {"\x80\x80", 2},      // stray continuation bytes
    {"a\xE2\x82", 3},     // cut short after a letter
};

class Utf8 : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8, CharactersAreCounted) {
  EXPECT_EQ(korvane::pm::gfx::Utf8Length(GetParam().text), GetParam().characters)
      << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(Text, Utf8, ::testing::ValuesIn(kUtf8));

}  // namespace

namespace {

// The main thread and a worker running a modal dialog draw at the same time with the same
// fonts; the glyph cache is shared between them. Both must see the same pixels as one alone.
TEST(Fonts, TwoThreadsDrawWithTheSameFontsAtOnce) {
  auto draw = [](Canvas& canvas) {
    for (int round = 0; round < 20; ++round) {
      for (const char* name : {"10.System VIO", "9.Helv", "11.Helv.Bold"}) {
        GpiSetFontNameSize(canvas.hps, name);
        RECTL rect{0, 0, 300, 20};
        std::string text =
            "Round " + std::to_string(round) + " \xC3\xA4\xC3\xB6\xC3\xBC \xE2\x82\xAC \xCE\xA9";
        WinDrawText(canvas.hps, -1, text.c_str(), &rect, CLR_BLACK, CLR_WHITE,
                    DT_ERASERECT | DT_VCENTER);
      }
    }
  };
  Canvas a(300, 20), b(300, 20), alone(300, 20);
  std::thread worker([&] { draw(b); });
  draw(a);
  worker.join();
  draw(alone);
  EXPECT_EQ(a.surface.pixels, alone.surface.pixels);
  EXPECT_EQ(b.surface.pixels, alone.surface.pixels);
}

}  // namespace

namespace {

// Underscore runs below the baseline and strikeout through the letters, each exactly as wide
// as the text.
TEST(WinDrawText, UnderscoreAndStrikeoutSpanTheText) {
  const Font* vio = FindFont("10.System VIO");
  for (ULONG flag : {(ULONG)DT_UNDERSCORE, (ULONG)DT_STRIKEOUT}) {
    Canvas canvas(100, 12, kWhite, 0, 0, 0, 0, "10.System VIO");
    RECTL rect{10, 0, 100, 12};
    WinDrawText(canvas.hps, -1, "abcd", &rect, CLR_BLACK, CLR_WHITE, flag);
    LONG baseline = 12 - vio->ascender;
    bool found = false;
    for (LONG y = 0; y < 12; ++y) {
      if (canvas.Inked(RECTL{10, y, 42, y + 1}, kWhite) != 32) continue;
      found = true;
      EXPECT_EQ(canvas.Inked(RECTL{42, y, 100, y + 1}, kWhite), 0);
      EXPECT_EQ(canvas.Inked(RECTL{0, y, 10, y + 1}, kWhite), 0);
      if (flag == DT_UNDERSCORE)
        EXPECT_LT(y, baseline);
      else
        EXPECT_GE(y, baseline);
    }
    EXPECT_TRUE(found) << canvas.Picture(kBlack);
  }
}

TEST(Text, CharStringContinuesAtTheCurrentPosition) {
  Canvas one(80, 20, kWhite, 0, 0, 0, 0, "8.Helv"), two(80, 20, kWhite, 0, 0, 0, 0, "8.Helv");
  POINTL at{3, 5};
  GpiCharStringAt(one.hps, &at, 6, "Helvet");
  GpiCharStringAt(two.hps, &at, 3, "Hel");
  EXPECT_EQ(GpiCharString(two.hps, 3, "vet"), GPI_OK);
  EXPECT_EQ(one.surface.pixels, two.surface.pixels);
  EXPECT_EQ(GpiCharString(two.hps, -1, "x"), GPI_ERROR);
  EXPECT_EQ(GpiCharString(two.hps, 0, nullptr), GPI_OK) << "nothing to draw is no error";
  POINTL box[2];
  EXPECT_TRUE(GpiQueryTextBox(two.hps, 3, "abc", 2, box)) << "fewer points than the whole box";
  EXPECT_FALSE(GpiQueryTextBox(two.hps, 3, "abc", 2, nullptr));
}

// A thread's last drawing can come after its thread_local objects are gone, as when the exit
// handlers destroy the windows: the drawing still works and ends as the first one did.
struct DrawsWhenTheThreadEnds {
  Canvas* canvas = nullptr;
  LONG* drawn = nullptr;
  ~DrawsWhenTheThreadEnds() {
    RECTL r{0, 0, 80, 20};
    *drawn = WinDrawText(canvas->hps, -1, "~The last line this thread draws", &r, CLR_BLACK,
                         CLR_WHITE, DT_LEFT | DT_TOP | DT_MNEMONIC);
  }
};

TEST(Text, DrawingOnceTheThreadsOwnStateIsGone) {
  Canvas first(80, 20, kWhite), last(80, 20, kWhite);
  LONG firstDrawn = 0, lastDrawn = 0;
  std::thread([&] {
    // Made before the first drawing, so destroyed after whatever that drawing kept.
    thread_local DrawsWhenTheThreadEnds atEnd;
    atEnd.canvas = &last;
    atEnd.drawn = &lastDrawn;
    RECTL r{0, 0, 80, 20};
    firstDrawn = WinDrawText(first.hps, -1, "~The last line this thread draws", &r, CLR_BLACK,
                             CLR_WHITE, DT_LEFT | DT_TOP | DT_MNEMONIC);
  }).join();
  EXPECT_GT(firstDrawn, 0);
  EXPECT_EQ(lastDrawn, firstDrawn);
  EXPECT_EQ(first.surface.pixels, last.surface.pixels);
}

}  // namespace
