// Cells of the fixed-pitch lines: how many of the 8 x 12 cells a character takes, and where a
// text may be cut or entered without splitting a character from its marks.
#include <string_view>

#include "pm/gfx/gfx.h"
#include "pm/pmtext.h"

namespace korvane::pm::gfx {

int CharCells(char32_t c) {
  if (c < 0x300) return 1;
  // Combining marks and zero-width characters.
  static constexpr char32_t kZero[][2] = {
      {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x05BF, 0x05BF},   {0x05C1, 0x05C2},
      {0x05C4, 0x05C5}, {0x05C7, 0x05C7}, {0x0610, 0x061A}, {0x064B, 0x065F},   {0x0670, 0x0670},
      {0x06D6, 0x06DC}, {0x06DF, 0x06E4}, {0x06E7, 0x06E8}, {0x06EA, 0x06ED},   {0x0E31, 0x0E31},
      {0x0E34, 0x0E3A}, {0x0E47, 0x0E4E}, {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF},   {0x200B, 0x200F},
      {0x202A, 0x202E}, {0x2060, 0x2064}, {0x20D0, 0x20FF}, {0x302A, 0x302D},   {0x3099, 0x309A},
      {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F}, {0xFEFF, 0xFEFF}, {0x1F3FB, 0x1F3FF}, {0xE0000, 0xE01EF}};
  // East Asian wide and full-width characters, and the emoji shown wide.
  static constexpr char32_t kWide[][2] = {
      {0x1100, 0x115F},   {0x231A, 0x231B},   {0x2329, 0x232A},   {0x23E9, 0x23EC},
      {0x25FD, 0x25FE},   {0x2614, 0x2615},   {0x2648, 0x2653},   {0x26AA, 0x26AB},
      {0x26BD, 0x26BE},   {0x26C4, 0x26C5},   {0x26F5, 0x26F5},   {0x26FA, 0x26FA},
      {0x26FD, 0x26FD},   {0x2705, 0x2705},   {0x270A, 0x270B},   {0x2728, 0x2728},
      {0x274C, 0x274C},   {0x2753, 0x2755},   {0x2757, 0x2757},   {0x2795, 0x2797},
      {0x2B1B, 0x2B1C},   {0x2B50, 0x2B50},   {0x2B55, 0x2B55},   {0x2E80, 0x303E},
      {0x3041, 0x33FF},   {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},
      {0xA960, 0xA97F},   {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},   {0xFE10, 0xFE19},
      {0xFE30, 0xFE6F},   {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},   {0x1F004, 0x1F004},
      {0x1F0CF, 0x1F0CF}, {0x1F18E, 0x1F18E}, {0x1F191, 0x1F19A}, {0x1F200, 0x1F2FF},
      {0x1F300, 0x1F64F}, {0x1F680, 0x1F6FF}, {0x1F7E0, 0x1F7EB}, {0x1F900, 0x1F9FF},
      {0x1FA70, 0x1FAFF}, {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD}};
  for (const auto& r : kZero)
    if (c >= r[0] && c <= r[1]) return 0;
  if (c < 0x1100) return 1;
  for (const auto& r : kWide)
    if (c >= r[0] && c <= r[1]) return 2;
  return 1;
}

size_t TextCells(std::string_view s) {
  size_t cells = 0;
  for (size_t pos = 0; pos < s.size();) {
    if ((unsigned char)s[pos] < 0x80) {
      ++pos;
      ++cells;
      continue;
    }
    cells += (size_t)CharCells(Utf8Next(s, pos));
  }
  return cells;
}

size_t SkipCells(std::string_view s, size_t cells, size_t* skipped) {
  size_t pos = 0, used = 0;
  while (pos < s.size() && used < cells) {
    used += (size_t)CharCells(Utf8Next(s, pos));
    // The marks of a character skipped go with it.
    for (size_t next = pos; next < s.size() && CharCells(Utf8Next(s, next)) == 0;) pos = next;
  }
  if (skipped) *skipped = used;
  return pos;
}

size_t CutWhole(std::string_view s, size_t bytes) {
  if (bytes >= s.size()) return s.size();
  size_t end = 0;
  for (size_t pos = 0; pos < s.size();) {
    size_t next = pos;
    Utf8Next(s, next);
    if (next > bytes) break;
    // A character ends where the next one is no mark that sits on it.
    size_t after = next;
    if (after >= s.size() || CharCells(Utf8Next(s, after)) != 0) end = next;
    pos = next;
  }
  if (end == 0) {
    // A text of marks alone is cut between them.
    for (size_t pos = 0; pos < s.size();) {
      size_t next = pos;
      Utf8Next(s, next);
      if (next > bytes) break;
      end = pos = next;
    }
  }
  return end;
}

}  // namespace korvane::pm::gfx

size_t korvane::pm::TextCells(std::string_view utf8) { return gfx::TextCells(utf8); }
size_t korvane::pm::SkipCells(std::string_view utf8, size_t cells, size_t* skipped) {
  return gfx::SkipCells(utf8, cells, skipped);
}
size_t korvane::pm::CutWhole(std::string_view utf8, size_t bytes) {
  return gfx::CutWhole(utf8, bytes);
}
