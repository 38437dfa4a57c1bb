// The main thread's receiving window for work that other threads hand it.
#include "programstate/mainthread.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr ULONG WM_RUNWORK = 3010;    // mp1 the Call; answers 1 when it ran
constexpr ULONG WM_RUNHANDED = 3011;  // runs the work handed over by PostToMainThread
constexpr PCSZ kClassName = "Korvane main-thread calls";

std::atomic<HWND> receiver = NULLHANDLE;
std::atomic<std::thread::id> mainThread{};

// One piece of work handed over, and its end.
struct Call {
  void (*work)(void*);
  void* data;
  std::mutex lock;
  std::condition_variable ended;
  bool done = false;
};

// Work handed over without waiting, and whether a WM_RUNHANDED for it is on its way: pieces
// handed over meanwhile join the list instead of posting again.
// Work queued by QueueForMainThread waits in the same list without a WM_RUNHANDED until it is
// handed over; queuedSince is when the oldest such piece came.
std::mutex handedLock;
std::vector<std::function<void()>> handed;
bool handedPosted = false;
bool queuedWaiting = false;
std::chrono::steady_clock::time_point queuedSince;
// The window system presents at most every 50 ms while other threads hand it work; waking
// the main thread more often for small changes costs the thread handing them over and shows
// nothing sooner.
constexpr std::chrono::milliseconds kQueuedLatency{50};

void RunHanded() {
  std::vector<std::function<void()>> work;
  {
    std::lock_guard<std::mutex> guard(handedLock);
    work.swap(handed);
    // The next run of pieces is likely as long as this one: room for it is made here, not
    // piece by piece on the thread that hands them over.
    handed.reserve(work.size());
    handedPosted = false;
    queuedWaiting = false;
  }
  for (const std::function<void()>& piece : work) piece();
}

// Adds work to the list (under handedLock); answers whether a WM_RUNHANDED must be posted for
// it now: at once, or for queued work once its oldest piece has waited long enough.
bool AddHandedLocked(std::function<void()> work, bool queued) {
  handed.push_back(std::move(work));
  if (handedPosted) return false;
  const auto now = std::chrono::steady_clock::now();
  if (queued && !queuedWaiting) {
    queuedWaiting = true;
    queuedSince = now;
  }
  if (queued && now - queuedSince < kQueuedLatency) return false;
  handedPosted = true;
  queuedWaiting = false;
  return true;
}

void Hand(std::function<void()> work, bool queued) {
  const HWND window = receiver.load();
  if (window == NULLHANDLE || mainThread.load() == std::this_thread::get_id()) {
    work();
    return;
  }
  bool post = false;
  {
    std::lock_guard<std::mutex> guard(handedLock);
    post = AddHandedLocked(std::move(work), queued);
  }
  if (post && !WinPostMsg(window, WM_RUNHANDED, MPVOID, MPVOID)) RunHanded();
}

MRESULT ReceiverProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_RUNHANDED) {
    RunHanded();
    return MRFROMLONG(1);
  }
  if (msg != WM_RUNWORK) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  // Everything handed over before this call runs before it.
  RunHanded();
  Call* call = static_cast<Call*>(PVOIDFROMMP(mp1));
  call->work(call->data);
  // Told under the lock: once the waiter sees done it destroys the call, so nothing here may
  // touch the call after letting go of the lock.
  std::lock_guard<std::mutex> guard(call->lock);
  call->done = true;
  call->ended.notify_all();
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

// The work is posted, not sent: it then runs after the messages already waiting for the main
// thread (a list's notifications about rows it changed), never before them. While it waits,
// this thread keeps serving what is sent to its own windows.
void RunOnMainThread(void (*work)(void* data), void* data) {
  const HWND window = receiver.load();
  if (window == NULLHANDLE || mainThread.load() == std::this_thread::get_id()) {
    work(data);
    return;
  }
  Call call{work, data};
  if (!WinPostMsg(window, WM_RUNWORK, MPFROMP(&call), MPVOID)) {
    RunHanded();
    work(data);
    return;
  }
  std::unique_lock<std::mutex> guard(call.lock);
  while (!call.ended.wait_for(guard, std::chrono::milliseconds(2), [&] { return call.done; })) {
    guard.unlock();
    QMSG qmsg;
    WinPeekMsg(NULLHANDLE, &qmsg, NULLHANDLE, 0, 0, PM_NOREMOVE);
    guard.lock();
  }
}

void PostToMainThread(std::function<void()> work) { Hand(std::move(work), false); }

void QueueForMainThread(std::function<void()> work) { Hand(std::move(work), true); }

void HandQueuedToMainThread() {
  const HWND window = receiver.load();
  if (window == NULLHANDLE) return;
  bool post = false;
  {
    std::lock_guard<std::mutex> guard(handedLock);
    post = queuedWaiting && !handedPosted;
    if (post) {
      handedPosted = true;
      queuedWaiting = false;
    }
  }
  if (post && !WinPostMsg(window, WM_RUNHANDED, MPVOID, MPVOID)) RunHanded();
}
