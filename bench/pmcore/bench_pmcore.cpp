// How fast the core moves messages and repaints windows. The repaint scene is the program's
// main window at 1024 x 768: a frame-like top-level window holding two list windows of 55 rows
// of "10.System VIO" text and 30 push-button-like windows, each painting itself in WM_PAINT
// through WinBeginPaint as the controls do. The goal for the full repaint is under 4 ms.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <future>
#include <string>
#include <thread>

#include "pm/pm.h"

namespace {

// Sets both the rows painted and the height of the list windows: 55 * 12 + 6 = 666.
constexpr LONG kRows = 55;

HAB g_hab = 0;

// The library may call a benchmark function several times while it settles the iteration count, so
// the guard keeps the main thread at one anchor block and one queue.
void Setup() {
  static bool done = false;
  if (done) return;
  done = true;
  g_hab = WinInitialize(0);
  WinCreateMsgQueue(g_hab, 0);
}

// WM_USER answers its first parameter plus one, so a send of 1 returns 2; the handler costs next
// to nothing and the timing is mostly message passing.
MRESULT Plain(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_USER) return MRFROMLONG(LONGFROMMP(mp1) + 1);
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

MRESULT ListProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg != WM_PAINT) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  RECTL all;
  HPS hps = WinBeginPaint(hwnd, NULLHANDLE, nullptr);
  WinQueryWindowRect(hwnd, &all);
  WinFillRect(hps, &all, CLR_WHITE);
  GpiSetColor(hps, CLR_BLACK);
  for (LONG i = 0; i < kRows; ++i) {
    char line[96];
    snprintf(line, sizeof line, "file_%03ld.txt          %10ld  A---  12:%02ld  01-02-26", (long)i,
             (long)i * 4711, (long)(i % 60));
    // The origin is at the bottom left, so rows count down from yTop. In a window 666 high, row 0
    // has its baseline at 654 and row 54 at 6.
    POINTL at{3, all.yTop - 3 - 12 * (i + 1) + 3};
    GpiCharStringAt(hps, &at, -1, line);
  }
  WinEndPaint(hps);
  return nullptr;
}

MRESULT ButtonProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg != WM_PAINT) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  RECTL all;
  HPS hps = WinBeginPaint(hwnd, NULLHANDLE, nullptr);
  WinQueryWindowRect(hwnd, &all);
  WinFillRect(hps, &all, CLR_PALEGRAY);
  WinDrawBorder(hps, &all, 2, 2, CLR_WHITE, CLR_DARKGRAY, 0);
  WinDrawText(hps, -1, "~Copy", &all, CLR_BLACK, CLR_PALEGRAY,
              DT_CENTER | DT_VCENTER | DT_MNEMONIC);
  WinEndPaint(hps);
  return nullptr;
}

// Only the background is filled. The class is registered with CS_CLIPCHILDREN, which keeps this
// fill off the lists and buttons.
MRESULT FrameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg != WM_PAINT) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  RECTL all;
  HPS hps = WinBeginPaint(hwnd, NULLHANDLE, nullptr);
  WinQueryWindowRect(hwnd, &all);
  WinFillRect(hps, &all, CLR_PALEGRAY);
  WinEndPaint(hps);
  return nullptr;
}

void BM_SendSameThread(benchmark::State& state) {
  Setup();
  WinRegisterClass(g_hab, "BenchPlain", Plain, 0, 0);
  HWND w = WinCreateWindow(HWND_OBJECT, "BenchPlain", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 1, nullptr,
                           nullptr);
  for (auto _ : state) benchmark::DoNotOptimize(WinSendMsg(w, WM_USER, MPFROMLONG(1), 0));
  WinDestroyWindow(w);
}
BENCHMARK(BM_SendSameThread);

void BM_PostGetDispatch(benchmark::State& state) {
  Setup();
  WinRegisterClass(g_hab, "BenchPlain", Plain, 0, 0);
  HWND w = WinCreateWindow(HWND_OBJECT, "BenchPlain", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 1, nullptr,
                           nullptr);
  QMSG q;
  for (auto _ : state) {
    // One message goes in and one comes out per iteration, so the queue does not grow and
    // WinGetMsg has something to return.
    WinPostMsg(w, WM_USER, 0, 0);
    WinGetMsg(g_hab, &q, 0, 0, 0);
    WinDispatchMsg(g_hab, &q);
  }
  WinDestroyWindow(w);
}
BENCHMARK(BM_PostGetDispatch);

// A synchronous send to a window of another thread and its answer.
void BM_SendAcrossThreads(benchmark::State& state) {
  Setup();
  // A window belongs to the thread that creates it, so the other thread must create it and hand it
  // back with its queue. The main thread waits on the future until both exist.
  std::promise<std::pair<HWND, HMQ>> made;
  std::thread other([&] {
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    WinRegisterClass(hab, "BenchPlain", Plain, 0, 0);
    made.set_value({WinCreateWindow(HWND_OBJECT, "BenchPlain", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 1,
                                    nullptr, nullptr),
                    hmq});
    QMSG q;
    while (WinGetMsg(hab, &q, 0, 0, 0)) WinDispatchMsg(hab, &q);
    WinDestroyMsgQueue(hmq);
  });
  auto [w, hmq] = made.get_future().get();
  for (auto _ : state) benchmark::DoNotOptimize(WinSendMsg(w, WM_USER, MPFROMLONG(1), 0));
  // WM_QUIT makes WinGetMsg return false and ends the other thread's loop; it must be posted
  // before join, which would otherwise wait forever.
  WinPostQueueMsg(hmq, WM_QUIT, 0, 0);
  other.join();
}
// Part of each round trip is spent in the other thread, which the main thread's CPU time would
// miss, so wall time is used.
BENCHMARK(BM_SendAcrossThreads)->UseRealTime();

// The main window's full repaint: invalidate everything and paint it now.
void BM_FullRepaint(benchmark::State& state) {
  Setup();
  WinRegisterClass(g_hab, "BenchFrame", FrameProc, CS_CLIPCHILDREN, 0);
  WinRegisterClass(g_hab, "BenchList", ListProc, 0, 0);
  WinRegisterClass(g_hab, "BenchButton", ButtonProc, 0, 0);
  HWND top = WinCreateWindow(HWND_DESKTOP, "BenchFrame", "Korvane", WS_VISIBLE | WS_CLIPCHILDREN, 0,
                             0, 1024, 768, 0, HWND_TOP, 1, nullptr, nullptr);
  const char font[] = "10.System VIO";
  for (int i = 0; i < 2; ++i) {
    HWND list = WinCreateWindow(top, "BenchList", "", WS_VISIBLE, 4 + i * 510, 96, 505,
                                kRows * 12 + 6, top, HWND_TOP, 10 + i, nullptr, nullptr);
    // The size includes the terminating zero, 14 bytes here.
    WinSetPresParam(list, PP_FONTNAMESIZE, sizeof font, (PVOID)font);
  }
  // Two rows of fifteen: the last button starts at x 956 and y 48 and ends at y 88, just below the
  // lists at 96.
  for (int i = 0; i < 30; ++i)
    WinCreateWindow(top, "BenchButton", "", WS_VISIBLE, 4 + (i % 15) * 68, 4 + (i / 15) * 44, 64,
                    40, top, HWND_TOP, 100 + i, nullptr, nullptr);
  // Painting once before the loop keeps the first paint out of the timing.
  WinUpdateWindow(top);
  for (auto _ : state) {
    // TRUE includes the clipped children; without it the lists and buttons would not be repainted
    // along with the frame.
    WinInvalidateRect(top, nullptr, TRUE);
    WinUpdateWindow(top);
  }
  WinDestroyWindow(top);
}
BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
