// Helpers shared by the standard controls.
#include "pm/controls/ctlcommon.h"

#include <utf8proc.h>

#include <algorithm>

#include "pm/core/internal.h"
#include "pm/pmdlg.h"

namespace korvane::pm::ctl {

// Gives the controls their colours, fonts, drawing primitives, owner messages and UTF-8
// arithmetic, keeping no state between calls. Painting starts with BeginPaint or GetPS, which both
// pass through Prepare to switch the presentation space to RGB and select the window's font. The
// RGB answers of PresColour can then go straight to Fill, which Frame, Bevel and DrawArrow all end
// in. The text helpers meet in FirstBytes: ClusterStops yields character positions, and ByteOfChar
// turns them into byte offsets.
LONG PresColour(HWND hwnd, ULONG rgbId, ULONG indexId, LONG fallback) {
  // Asked without QPF_ID2COLORINDEX, so that an index comes back as the index and is resolved
  // here with the standard palette.
  LONG value = 0;
  ULONG found = 0;
  ULONG got = WinQueryPresParam(hwnd, rgbId, indexId, &found, sizeof value, &value, 0);
  if (got < sizeof value || found == 0) return fallback;
  if (found == indexId) {
    LONG rgb = gfx::ResolveColour(value, false);
    return rgb == CLR_ERROR ? fallback : rgb;
  }
  return value & 0xFFFFFF;
}

std::string PresFontName(HWND hwnd) {
  char buffer[128] = {};
  ULONG found = 0;
  ULONG got = WinQueryPresParam(hwnd, PP_FONTNAMESIZE, 0, &found, sizeof buffer - 1, buffer, 0);
  if (got == 0 || found != PP_FONTNAMESIZE) return {};
  // The query was offered one byte less than the buffer holds, so the terminator has room even
  // when `got` reaches the limit.
  buffer[std::min<ULONG>(got, sizeof buffer - 1)] = 0;
  return std::string(buffer);
}

const gfx::Font* PresFont(HWND hwnd) {
  std::string name = PresFontName(hwnd);
  return name.empty() ? gfx::DefaultFont() : gfx::FindFont(name);
}

namespace {

HPS Prepare(HWND hwnd, HPS hps) {
  // A null presentation space is handed back untouched, so callers of BeginPaint and GetPS must
  // test for it.
  if (!hps) return hps;
  GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
  std::string font = PresFontName(hwnd);
  if (!font.empty()) GpiSetFontNameSize(hps, font.c_str());
  return hps;
}

}  // namespace

HPS BeginPaint(HWND hwnd, PRECTL invalid) {
  return Prepare(hwnd, WinBeginPaint(hwnd, NULLHANDLE, invalid));
}
HPS GetPS(HWND hwnd) { return Prepare(hwnd, WinGetPS(hwnd)); }

void Fill(HPS hps, const RECTL& rect, LONG rgb) {
  if (rect.xLeft >= rect.xRight || rect.yBottom >= rect.yTop) return;
  WinFillRect(hps, &rect, rgb);
}

void Frame(HPS hps, const RECTL& r, LONG topLeft, LONG bottomRight) {
  if (r.xLeft >= r.xRight || r.yBottom >= r.yTop) return;
  // Rectangles exclude their right and top edges. The bottom and right strips run full length and
  // own the bottom-left and top-right corners; the other two stop short of them. For 0,0,10,10 the
  // top strip covers x 0 to 8 and the left one y 1 to 9.
  Fill(hps, RECTL{r.xLeft, r.yBottom, r.xRight, r.yBottom + 1}, bottomRight);
  Fill(hps, RECTL{r.xRight - 1, r.yBottom, r.xRight, r.yTop}, bottomRight);
  Fill(hps, RECTL{r.xLeft, r.yTop - 1, r.xRight - 1, r.yTop}, topLeft);
  Fill(hps, RECTL{r.xLeft, r.yBottom + 1, r.xLeft + 1, r.yTop}, topLeft);
}

void Bevel(HPS hps, const RECTL& rect, LONG width, bool raised) {
  LONG light = raised ? kWhite : kDarkGray, dark = raised ? kDarkGray : kWhite;
  // Each pass moves one pixel inwards; once the inset rectangle is empty, Frame draws nothing, so
  // a large width does no harm.
  for (LONG i = 0; i < width; ++i) Frame(hps, Inset(rect, i), light, dark);
}

void DrawArrow(HPS hps, const RECTL& r, Arrow direction, LONG rgb) {
  LONG w = r.xRight - r.xLeft, h = r.yTop - r.yBottom;
  bool vertical = direction == Arrow::Up || direction == Arrow::Down;
  // Half the base of the triangle; its height is half + 1 rows.
  LONG half = std::max<LONG>(1, (vertical ? w : h) / 4);
  // Limits the triangle along its pointing direction. Pointing up in 16 by 16, half is min(4, 7) =
  // 4: five rows, the base 9 pixels wide. In 16 by 8 it drops to 3.
  half = std::min(half, std::max<LONG>(1, (vertical ? h : w) / 2 - 1));
  LONG cx = r.xLeft + w / 2, cy = r.yBottom + h / 2;
  for (LONG i = 0; i <= half; ++i) {
    // Row i counts from the tip: it is 2 * i + 1 pixels wide.
    switch (direction) {
      case Arrow::Up:
        // y grows upwards, so the tip of an up arrow has the highest y and later rows go down.
        Fill(hps, RECTL{cx - i, cy + half / 2 - i, cx + i + 1, cy + half / 2 - i + 1}, rgb);
        break;
      case Arrow::Down:
        Fill(hps, RECTL{cx - i, cy - half / 2 + i, cx + i + 1, cy - half / 2 + i + 1}, rgb);
        break;
      case Arrow::Left:
        Fill(hps, RECTL{cx - half / 2 + i, cy - i, cx - half / 2 + i + 1, cy + i + 1}, rgb);
        break;
      case Arrow::Right:
        Fill(hps, RECTL{cx + half / 2 - i, cy - i, cx + half / 2 - i + 1, cy + i + 1}, rgb);
        break;
    }
  }
}

LONG LinePitch(const gfx::Font* font) {
  if (font->fixedPitch) return font->lineHeight;
  // Adding 2 before dividing by 5 rounds to the nearest pixel: 10 points give 82 / 5 = 16, 8
  // points give 66 / 5 = 13.
  const LONG pitch = LargeDialogUnits() ? font->points * 2 : (font->points * 8 + 2) / 5;
  // A face taller than its computed pitch keeps its line height, so that lines don't overlap.
  return std::max(font->lineHeight, pitch);
}

RECTL ClientRect(HWND hwnd) {
  RECTL r{0, 0, 0, 0};
  WinQueryWindowRect(hwnd, &r);
  return r;
}

bool ClassIs(HWND hwnd, PCSZ windowClass) { return WindowClassId(hwnd) == windowClass; }

bool Alive(HWND hwnd) { return hwnd && WinIsWindow(WinQueryAnchorBlock(hwnd), hwnd); }

USHORT WindowId(HWND hwnd) { return WinQueryWindowUShort(hwnd, QWS_ID); }
HWND Owner(HWND hwnd) { return WinQueryWindow(hwnd, QW_OWNER); }

MRESULT AskOwnerForPointer(HWND hwnd, MPARAM proposed) {
  HWND owner = Owner(hwnd);
  if (!owner) return MRFROMP(proposed);
  return WinSendMsg(owner, WM_CONTROLPOINTER, MPFROMSHORT(WindowId(hwnd)), proposed);
}

bool Notify(HWND hwnd, USHORT code, MPARAM mp2) {
  HWND owner = Owner(hwnd);
  if (owner) WinSendMsg(owner, WM_CONTROL, MPFROM2SHORT(WindowId(hwnd), code), mp2);
  // Checked after the send, because the owner's handler may destroy the control; callers must not
  // touch its data after false.
  return Alive(hwnd);
}

char32_t FoldCase(char32_t c) {
  if (c >= 'A' && c <= 'Z') return c - 'A' + 'a';
  // Latin-1 capitals lie 0x20 below their small letters; 0xD7 is the multiplication sign and has
  // no case.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
  return c;
}

char32_t MnemonicOf(std::string_view text) {
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '~') continue;
    // A doubled tilde is skipped as a pair, so "A~~B~C" answers 'c'.
    if (text[i + 1] == '~') {
      ++i;
      continue;
    }
    size_t pos = i + 1;
    return FoldCase(gfx::Utf8Next(text, pos));
  }
  return 0;
}

bool MatchesMnemonic(std::string_view text, char32_t typed) {
  char32_t m = MnemonicOf(text);
  // Without the zero test, a typed 0 would match a text that has no mnemonic.
  return m != 0 && m == FoldCase(typed);
}

size_t ByteOfChar(std::string_view text, size_t index) {
  size_t pos = 0;
  for (size_t i = 0; i < index && pos < text.size(); ++i) gfx::Utf8Next(text, pos);
  return pos;
}

std::string Utf8Of(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out.push_back((char)c);
  } else if (c < 0x800) {
    out.push_back((char)(0xC0 | (c >> 6)));
    out.push_back((char)(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    // U+20AC, for example, becomes E2 82 AC.
    out.push_back((char)(0xE0 | (c >> 12)));
    out.push_back((char)(0x80 | ((c >> 6) & 0x3F)));
    out.push_back((char)(0x80 | (c & 0x3F)));
  } else {
    out.push_back((char)(0xF0 | (c >> 18)));
    out.push_back((char)(0x80 | ((c >> 12) & 0x3F)));
    out.push_back((char)(0x80 | ((c >> 6) & 0x3F)));
    out.push_back((char)(0x80 | (c & 0x3F)));
  }
  return out;
}

std::vector<size_t> ClusterStops(std::string_view text) {
  std::vector<size_t> stops;
  utf8proc_int32_t state = 0;
  char32_t previous = 0;
  bool previousValid = false;
  size_t index = 0;
  for (size_t pos = 0; pos < text.size(); ++index) {
    size_t start = pos;
    char32_t c = gfx::Utf8Next(text, pos);
    // A real U+FFFD takes three bytes in UTF-8, so one that consumed a single byte marks a
    // decoding failure.
    bool valid = !(c == 0xFFFD && pos - start == 1);
    if (index == 0 || !valid || !previousValid) {
      stops.push_back(index);
      state = 0;  // the rules start afresh after a break
    } else if (utf8proc_grapheme_break_stateful((utf8proc_int32_t)previous, (utf8proc_int32_t)c,
                                                &state)) {
      stops.push_back(index);
    }
    previous = c;
    previousValid = valid;
  }
  // The closing stop makes the last element the character count, and an empty text yields {0}.
  // "e", U+0301, "x" yields 0, 2, 3.
  stops.push_back(index);
  return stops;
}

std::string FirstBytes(std::string_view text, size_t bytes) {
  if (text.size() <= bytes) return std::string(text);
  size_t fit = 0;
  for (size_t stop : ClusterStops(text)) {
    size_t at = ByteOfChar(text, stop);
    // Stops ascend, so the first one past the limit ends the search. With "a", "e", U+0301 and 3
    // bytes, the stops lie at bytes 0, 1 and 4, and only "a" is kept.
    if (at > bytes) break;
    fit = at;
  }
  return std::string(text.substr(0, fit));
}

std::string TextOf(HWND hwnd) { return StoredWindowText(hwnd); }

}  // namespace korvane::pm::ctl
