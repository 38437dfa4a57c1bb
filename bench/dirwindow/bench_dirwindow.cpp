// The DirWindow control with a big list, on the headless window system: appending 100,000
// rows as a directory reading does, inserting 10,000 rows into the middle of that list (which
// must not move the whole list each time), one page and one line of scrolling (pixels moved,
// only the new rows drawn), the keyboard cursor moved one row (within the view, and at its
// bottom edge where the list scrolls a row) against one line of scrolling in the same rounds,
// and the resident memory of two such lists. The list draws its rows when it is painted, so
// every step that is timed one by one includes the paint that follows it.
//
//   bench_dirwindow [ROWS] [PAGES]
#include <unistd.h>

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

double ResidentMegabytes() { return double(ResidentKiB()) / 1024.0; }

MRESULT OwnerProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_MEASUREITEM) return MRFROM2SHORT(0, 80);
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// A line as long as the panel's lines of a normal layout.
std::string Line(long i) {
  char line[96];
  std::snprintf(line, sizeof line, "file%07ld.txt                    %10ld  -A--  12:34  03-Dec-26",
                i, i * 7);
  return line;
}

// Handles what is queued, the paints the changes asked for included.
void Drain(HAB hab) {
  QMSG q;
  while (WinPeekMsg(hab, &q, NULLHANDLE, 0, 0, PM_REMOVE)) WinDispatchMsg(hab, &q);
}

// The seconds one step takes with its paint, over `steps` steps: step(i) sends the i-th one.
template <typename Step>
double PerStep(HAB hab, long steps, Step step) {
  const double start = Now();
  for (long i = 0; i < steps; ++i) {
    step(i);
    Drain(hab);
  }
  return (Now() - start) / double(steps);
}

void ScrollLineDown(HWND list) {
  WinSendMsg(list, WM_VSCROLL, MPFROMSHORT(222), MPFROM2SHORT(0, SB_LINEDOWN));
}

// One round of `moves` cursor moves, each taking the cursor one row; the seconds a move takes
// and the most rows one move drew, its paint included. Within the view the cursor goes down and up again over the
// middle rows; at the edge it goes down from the last visible row, so every move scrolls.
struct CursorRound {
  double perMove = 0;
  unsigned long mostDrawn = 0;
};
CursorRound MoveCursorRound(HAB hab, HWND list, long moves, bool atEdge) {
  const LONG visible = SHORT1FROMMR(WinSendMsg(list, DWM_QUERYROWS, MPVOID, MPVOID));
  const LONG middle = 50000;
  WinSendMsg(list, DWM_SETTOPINDEX, MPFROMROW(middle), MPVOID);
  WinSendMsg(list, DWM_MOVECURSOR, MPFROM2SHORT(CURSOR_TOROW, 0),
             MPFROMROW(atEdge ? middle + visible - 1 : middle + 2));
  Drain(hab);
  CursorRound round;
  const double start = Now();
  for (long i = 0; i < moves; ++i) {
    const unsigned long before = DirWindowRowsDrawn(list);
    const USHORT move = atEdge || (i / 8) % 2 == 0 ? CURSOR_DOWN : CURSOR_UP;
    WinSendMsg(list, DWM_MOVECURSOR, MPFROM2SHORT(move, 0), MPVOID);
    Drain(hab);
    round.mostDrawn = std::max(round.mostDrawn, DirWindowRowsDrawn(list) - before);
  }
  round.perMove = (Now() - start) / double(moves);
  return round;
}

}  // namespace

int main(int argc, char** argv) {
  const long rows = argc > 1 ? std::atol(argv[1]) : 100000;
  const long pages = argc > 2 ? std::atol(argv[2]) : 200;
  setenv("KORVANE_BACKEND", "headless", 0);
  HAB hab = WinInitialize(0);
  WinCreateMsgQueue(hab, 0);
  RegisterDirWindowClass(hab);
  WinRegisterClass(hab, "BenchOwner", OwnerProc, 0, 0);
  HWND top = WinCreateWindow(HWND_DESKTOP, "BenchOwner", "", WS_VISIBLE | WS_CLIPCHILDREN, 0, 0,
                             1016, 702, NULLHANDLE, HWND_TOP, 1, nullptr, nullptr);
  HWND lists[2];
  const char font[] = "10.System VIO";
  for (int side = 0; side < 2; ++side) {
    lists[side] = WinCreateWindow(top, "DirWindow", nullptr, WS_VISIBLE, 4 + 505 * side, 110, 501,
                                  570, top, HWND_TOP, 203 + side, nullptr, nullptr);
    WinSetPresParam(lists[side], PP_FONTNAMESIZE, sizeof font, const_cast<char*>(font));
  }
  Drain(hab);
  const double before = ResidentMegabytes();

  double start = Now();
  for (long i = 0; i < rows; ++i)
    WinSendMsg(lists[0], DWM_INSERTITEM, MPFROMROW(i), MPFROMP(Line(i).c_str()));
  Drain(hab);
  const double append = Now() - start;
  const double oneList = ResidentMegabytes();
  for (long i = 0; i < rows; ++i)
    WinSendMsg(lists[1], DWM_INSERTITEM, MPFROMROW(i), MPFROMP(Line(i).c_str()));
  Drain(hab);
  const double twoLists = ResidentMegabytes();

  const long middle = 10000;
  start = Now();
  for (long i = 0; i < middle; ++i)
    WinSendMsg(lists[0], DWM_INSERTITEM, MPFROMROW(rows / 2 + i), MPFROMP(Line(i).c_str()));
  Drain(hab);
  const double insertMiddle = Now() - start;

  WinSendMsg(lists[0], DWM_SETTOPINDEX, MPFROMROW(0), MPVOID);
  Drain(hab);
  const double page = PerStep(hab, pages, [&](long) {
    WinSendMsg(lists[0], WM_VSCROLL, MPFROMSHORT(222), MPFROM2SHORT(0, SB_PAGEDOWN));
  });
  const double line = PerStep(hab, pages, [&](long) { ScrollLineDown(lists[0]); });
  const double jump = PerStep(hab, pages, [&](long i) {
    WinSendMsg(lists[0], DWM_SETTOPINDEX, MPFROMROW((i * 7919) % rows), MPVOID);
  });

  // The cursor against one line of scrolling, alternating, in rounds of the same size.
  constexpr int kRounds = 7;
  WinSendMsg(lists[0], DWM_SETACTIVE, MPFROMSHORT(1), MPVOID);
  std::vector<double> inView, atEdge, scrollLine;
  unsigned long mostDrawn = 0;
  for (int round = 0; round < kRounds; ++round) {
    WinSendMsg(lists[0], DWM_SETTOPINDEX, MPFROMROW(1000), MPVOID);
    Drain(hab);
    scrollLine.push_back(PerStep(hab, pages, [&](long) { ScrollLineDown(lists[0]); }));
    CursorRound r = MoveCursorRound(hab, lists[0], pages, false);
    inView.push_back(r.perMove);
    mostDrawn = std::max(mostDrawn, r.mostDrawn);
    r = MoveCursorRound(hab, lists[0], pages, true);
    atEdge.push_back(r.perMove);
    mostDrawn = std::max(mostDrawn, r.mostDrawn);
  }
  Drain(hab);

  const LONG visible = SHORT1FROMMR(WinSendMsg(lists[0], DWM_QUERYROWS, MPVOID, MPVOID));
  std::printf("dirwindow: %ld rows, %d rows visible\n", rows, int(visible));
  std::printf("  append %ld rows:              %8.1f ms (%.2f us a row)\n", rows, append * 1e3,
              append * 1e6 / double(rows));
  std::printf("  insert %ld rows in the middle: %8.1f ms (%.2f us a row)\n", middle,
              insertMiddle * 1e3, insertMiddle * 1e6 / double(middle));
  std::printf("  one page down:                 %8.3f ms\n", page * 1e3);
  std::printf("  one line down:                 %8.3f ms\n", line * 1e3);
  std::printf("  jump and repaint (SETTOPINDEX): %7.3f ms\n", jump * 1e3);
  std::printf(
      "  cursor one row, median of %d rounds of %ld moves: %.4f ms in the view, %.4f ms at its "
      "edge (scrolling); one line of scrolling %.4f ms; ratios %.2f and %.2f; at most %lu rows "
      "drawn by one move\n",
      kRounds, pages, Median(inView) * 1e3, Median(atEdge) * 1e3, Median(scrollLine) * 1e3,
      Median(inView) / Median(scrollLine), Median(atEdge) / Median(scrollLine), mostDrawn);
  std::printf(
      "  resident: %.1f MB before, +%.1f MB for one list, +%.1f MB for two lists of %ld rows\n",
      before, oneList - before, twoLists - before, rows);
  WinDestroyWindow(top);
  return 0;
}
