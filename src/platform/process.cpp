// Beep, sleep and the exit list.
#include "platform/dosinternal.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

namespace {

struct ExitHandler {
  ULONG order;
  PFNEXITLIST handler;
};

// Kept alive until the very end: the handlers run from atexit, after static destructors of
// later objects may already have run.
struct ExitList {
  std::mutex mutex;
  std::vector<ExitHandler> handlers;
  bool hooked = false;
  bool running = false;
};

ExitList& List() {
  static ExitList* list = new ExitList;
  return *list;
}

void RunExitList() {
  ExitList& list = List();
  std::vector<ExitHandler> handlers;
  {
    std::lock_guard<std::mutex> lock(list.mutex);
    if (list.running) return;
    list.running = true;
    handlers = list.handlers;
  }
  std::stable_sort(handlers.begin(), handlers.end(),
                   [](const ExitHandler& a, const ExitHandler& b) { return a.order < b.order; });
  for (const ExitHandler& entry : handlers) entry.handler(TC_EXIT);
}

// exit() destroys the thread_local objects of the thread that ends the process before it runs
// the atexit functions, and a thread's message queue and windows live in one. The main thread
// that installs the list therefore also gets a thread_local guard, made after that state and so
// destroyed before it, that runs the list while the handlers can still reach their windows.
struct RunAtMainThreadEnd {
  ~RunAtMainThreadEnd() { RunExitList(); }
};

}  // namespace

APIRET DosExitList(ULONG orderCode, PFNEXITLIST handler) {
  ExitList& list = List();
  ULONG function = orderCode & 0xFF;
  std::lock_guard<std::mutex> lock(list.mutex);
  switch (function) {
    case EXLST_ADD:
      if (!handler) return ERROR_INVALID_PARAMETER;
      if (!list.hooked) {
        if (std::atexit(RunExitList) != 0) return ERROR_NOT_ENOUGH_MEMORY;
        list.hooked = true;
        // Any other thread's thread_local objects go when that thread ends, not the process.
        if (gettid() == getpid()) {
          static thread_local RunAtMainThreadEnd runAtEnd;
          (void)runAtEnd;
        }
      }
      list.handlers.push_back({(orderCode >> 8) & 0xFF, handler});
      return NO_ERROR;
    case EXLST_REMOVE: {
      auto found = std::find_if(list.handlers.begin(), list.handlers.end(),
                                [&](const ExitHandler& h) { return h.handler == handler; });
      if (found == list.handlers.end()) return ERROR_INVALID_PARAMETER;
      list.handlers.erase(found);
      return NO_ERROR;
    }
    case EXLST_EXIT:
      // A handler says it is done; returning from it serves the same.
      return NO_ERROR;
    default: return ERROR_INVALID_PARAMETER;
  }
}

APIRET DosBeep(ULONG frequency, ULONG duration) {
  if (frequency < 0x25 || frequency > 0x7FFF) return ERROR_INVALID_FREQUENCY;
  // There is no speaker to drive; a terminal's bell is the nearest thing.
  if (isatty(STDERR_FILENO)) (void)!write(STDERR_FILENO, "\a", 1);
  std::this_thread::sleep_for(std::chrono::milliseconds(std::min<ULONG>(duration, 5000)));
  return NO_ERROR;
}

APIRET DosSleep(ULONG milliseconds) {
  if (milliseconds == 0)
    std::this_thread::yield();
  else
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  return NO_ERROR;
}
