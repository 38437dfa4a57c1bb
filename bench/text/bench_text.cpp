// Full repaints of a DirWindow of 55 rows on the headless window system: names in many scripts
// (combining marks, Greek, Cyrillic, CJK, Hangul, Arabic, Hebrew, emoji), which take fallback
// faces, wide cells and shaped right-to-left runs, against the same list of plain ASCII names.
// Rounds alternate between the two lists; the figures are medians of the rounds. The first
// filling of the mixed list, which looks up the fallback faces, is reported on its own.
//
//   bench_text [ROUNDS] [REPAINTS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/common/bench_common.h"
#include "panels/dirwindow.h"

namespace {

using namespace korvane::bench;

MRESULT OwnerProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_MEASUREITEM) return MRFROM2SHORT(0, 80);
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

const char* const kMixed[] = {
    "U\xCC\x88ni\xCC\x88"
    "co\xCC\x88"
    "de\xCC\x81.txt",
    "\xCE\x95\xCE\xBB\xCE\xBB\xCE\xAC\xCE\xB4\xCE\xB1.txt",
    "\xD0\x9A\xD0\xB8\xD1\x80\xD0\xB8\xD0\xBB\xD0\xBB\xD0\xB8\xD1\x86\xD0\xB0.txt",
    "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4"
    "\xE3\x83\xAB.txt",
    "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 \xD8\xA8\xD8\xA7\xD9\x84\xD8\xB9\xD8\xA7\xD9\x84"
    "\xD9\x85.txt",
    "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D 2026.txt",
    "emoji\xF0\x9F\x98\x80\xF0\x9F\x8E\x89.txt",
    "\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4.txt",
    "plain-name.txt",
};

// A panel line: the name padded to 30 cells, then size, attributes, time and date.
std::string Line(const std::string& name, size_t cells, long i) {
  std::string line = name;
  if (cells < 30) line.append(30 - cells, ' ');
  char rest[64];
  std::snprintf(rest, sizeof rest, " %10ld  -A--  12:34  03-Dec-26", i * 7919);
  return line + rest;
}

size_t Cells(const std::string& s) {
  size_t cells = 0;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = (unsigned char)s[i];
    size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    // Close enough for padding: marks none, the three- and four-byte characters here wide.
    cells += c == 0xCC ? 0 : n >= 3 ? 2 : 1;
    i += n;
  }
  return cells;
}

void Fill(HWND list, bool mixed) {
  WinSendMsg(list, DWM_CLEAR, MPVOID, MPVOID);
  const size_t kinds = sizeof kMixed / sizeof kMixed[0];
  for (long i = 0; i < 55; ++i) {
    std::string name = mixed ? kMixed[i % kinds] : "plain-ascii-name-" + std::to_string(i) + ".txt";
    std::string line = Line(name, mixed ? Cells(name) : name.size(), i);
    WinSendMsg(list, DWM_INSERTITEM, MPFROMROW(i), MPFROMP(line.c_str()));
  }
}

double Repaints(HWND list, long count) {
  double start = Now();
  for (long i = 0; i < count; ++i) {
    WinInvalidateRect(list, nullptr, FALSE);
    WinUpdateWindow(list);
  }
  return (Now() - start) / double(count);
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = std::max(5, argc > 1 ? std::atoi(argv[1]) : 7);
  const long repaints = std::max(1L, argc > 2 ? std::atol(argv[2]) : 200);
  setenv("KORVANE_BACKEND", "headless", 0);
  HAB hab = WinInitialize(0);
  WinCreateMsgQueue(hab, 0);
  RegisterDirWindowClass(hab);
  WinRegisterClass(hab, "BenchOwner", OwnerProc, 0, 0);
  HWND top = WinCreateWindow(HWND_DESKTOP, "BenchOwner", "", WS_VISIBLE | WS_CLIPCHILDREN, 0, 0,
                             1016, 760, NULLHANDLE, HWND_TOP, 1, nullptr, nullptr);
  // Rows hang below a header of 35 pixels: 55 rows of 12 pixels need 695.
  HWND lists[2];
  const char font[] = "10.System VIO";
  for (int side = 0; side < 2; ++side) {
    lists[side] = WinCreateWindow(top, "DirWindow", nullptr, WS_VISIBLE, 4 + 505 * side, 40, 501,
                                  55 * 12 + 35, top, HWND_TOP, 203 + side, nullptr, nullptr);
    WinSetPresParam(lists[side], PP_FONTNAMESIZE, sizeof font, const_cast<char*>(font));
  }
  // The first filling of each list draws its rows as they come; for the mixed one that looks
  // up the fallback faces and renders their glyphs.
  double start = Now();
  Fill(lists[0], true);
  WinUpdateWindow(lists[0]);
  const double firstMixed = Now() - start;
  start = Now();
  Fill(lists[1], false);
  WinUpdateWindow(lists[1]);
  const double firstAscii = Now() - start;
  std::vector<double> mixed, ascii;
  for (int round = 0; round < rounds; ++round) {
    mixed.push_back(Repaints(lists[0], repaints));
    ascii.push_back(Repaints(lists[1], repaints));
  }
  const LONG visible = SHORT1FROMMR(WinSendMsg(lists[0], DWM_QUERYROWS, MPVOID, MPVOID));
  const double m = Median(mixed), a = Median(ascii);
  std::printf("text: full repaints of a list of %d rows, median of %d rounds of %ld\n",
              int(visible), rounds, repaints);
  std::printf("  mixed scripts: %7.3f ms a repaint\n", m * 1e3);
  std::printf("  plain ASCII:   %7.3f ms a repaint\n", a * 1e3);
  std::printf("  mixed / ASCII: %7.2f\n", m / a);
  std::printf("  first filling: %7.3f ms mixed (faces looked up), %.3f ms ASCII\n",
              firstMixed * 1e3, firstAscii * 1e3);
  WinDestroyWindow(top);
  return 0;
}
