// The main thread's receiving window for work that other threads hand it.
#include "programstate/mainthread.h"

#include <atomic>
#include <thread>

namespace {

constexpr ULONG WM_RUNWORK = 3010;  // mp1 the routine, mp2 its data; answers 1 when it ran
constexpr PCSZ kClassName = "Korvane main-thread calls";

std::atomic<HWND> receiver = NULLHANDLE;
std::atomic<std::thread::id> mainThread{};

using WorkFn = void (*)(void*);

MRESULT ReceiverProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg != WM_RUNWORK) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  reinterpret_cast<WorkFn>(PVOIDFROMMP(mp1))(PVOIDFROMMP(mp2));
  return MRFROMLONG(1);
}

}  // namespace

bool StartMainThreadCalls(HAB hab) {
  if (receiver.load() != NULLHANDLE) return true;
  if (!WinRegisterClass(hab, kClassName, ReceiverProc, 0, 0)) return false;
  const HWND window = WinCreateWindow(HWND_OBJECT, kClassName, "", 0, 0, 0, 0, 0, NULLHANDLE,
                                      HWND_TOP, 0, nullptr, nullptr);
  if (window == NULLHANDLE) return false;
  mainThread = std::this_thread::get_id();
  receiver = window;
  return true;
}

void StopMainThreadCalls() {
  const HWND window = receiver.exchange(NULLHANDLE);
  if (window != NULLHANDLE) WinDestroyWindow(window);
  mainThread = std::thread::id{};
}

bool OnMainThread() {
  return receiver.load() == NULLHANDLE || mainThread.load() == std::this_thread::get_id();
}

void RunOnMainThread(void (*work)(void* data), void* data) {
  const HWND window = receiver.load();
  if (window != NULLHANDLE && mainThread.load() != std::this_thread::get_id() &&
      LONGFROMMR(WinSendMsg(window, WM_RUNWORK, MPFROMP(reinterpret_cast<void*>(work)),
                            MPFROMP(data))) == 1)
    return;
  work(data);
}
