/*
 * Chooses the display backend and ends the process when the display is lost. CreateBackend looks
 * at KORVANE_BACKEND first, then at the display variables, and falls back to the headless backend
 * when SDL is not chosen or does not start. AddLostDisplayCleanup fills a table of atomics that
 * EndForLostDisplay walks from the newest entry down before it exits.
 */
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "pm/backend/backend.h"
#include "pm/backend/headless/headless.h"
#include "pm/backend/sdl/sdl_backend.h"
#include "pm/pmwin.h"

namespace korvane::pm {

namespace {

bool IsSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

// The cleanups for a lost display: a fixed table filled once at start-up, read without locks.
constexpr int kMaxLostDisplayCleanups = 8;
std::atomic<void (*)()> lostDisplayCleanups[kMaxLostDisplayCleanups];
std::atomic<int> lostDisplayCleanupCount{0};
std::atomic<bool> endingForLostDisplay{false};

}  // namespace

void AddLostDisplayCleanup(void (*cleanup)()) {
  // fetch_add gives concurrent callers different slots. A ninth cleanup is not stored, but the
  // count still grows, so the reader clamps it to the table size.
  int slot = lostDisplayCleanupCount.fetch_add(1);
  if (slot < kMaxLostDisplayCleanups) lostDisplayCleanups[slot].store(cleanup);
}

void EndForLostDisplay(const char* why) {
  // A second thread that sees the loss waits for the first to finish the process.
  if (endingForLostDisplay.exchange(true)) {
    for (;;) ::pause();
  }
  std::fprintf(stderr, "korvane: the display is gone (%s); ending\n", why);
  std::fflush(stderr);
  int count = std::min(lostDisplayCleanupCount.load(), kMaxLostDisplayCleanups);
  for (int i = count - 1; i >= 0; --i) {
    // The count rises before the pointer is stored, so a slot may still be null here and is
    // skipped.
    if (void (*cleanup)() = lostDisplayCleanups[i].load()) cleanup();
  }
  std::_Exit(1);
}

std::unique_ptr<Backend> CreateBackend() {
  const char* choice = std::getenv("KORVANE_BACKEND");
  std::string why;
  if (choice != nullptr && *choice != '\0') {
    if (std::strcmp(choice, "headless") == 0) return HeadlessBackend::FromEnvironment();
    if (std::strcmp(choice, "sdl") == 0) {
      if (std::unique_ptr<Backend> sdl = CreateSdlBackend(&why)) return sdl;
      std::fprintf(stderr, "korvane: the sdl backend cannot start (%s); using headless\n",
                   why.c_str());
      return HeadlessBackend::FromEnvironment();
    }
    std::fprintf(
        stderr,
        "korvane: KORVANE_BACKEND=%s is neither headless nor sdl; choosing by the display\n",
        choice);
  }
  if (IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY")) {
    // Unlike the explicit sdl choice, a failure here leads to headless without a message.
    if (std::unique_ptr<Backend> sdl = CreateSdlBackend(&why)) return sdl;
  }
  return HeadlessBackend::FromEnvironment();
}

}  // namespace korvane::pm
