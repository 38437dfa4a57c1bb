// Ends the whole test program with a message when a test runs longer than it may: a hang or a
// deadlock must fail the suite, not stall it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace korvane::testing {

class Watchdog {
 public:
  explicit Watchdog(int seconds, const char* what = "test") {
    thread_ = std::thread([this, seconds, what] {
      std::unique_lock<std::mutex> guard(lock_);
      if (!done_.wait_for(guard, std::chrono::seconds(seconds), [this] { return finished_; })) {
        std::fprintf(stderr, "watchdog: %s still running after %d s: hung\n", what, seconds);
        std::fflush(stderr);
        std::_Exit(3);
      }
    });
  }
  ~Watchdog() {
    {
      std::lock_guard<std::mutex> guard(lock_);
      finished_ = true;
    }
    done_.notify_all();
    thread_.join();
  }
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

 private:
  std::mutex lock_;
  std::condition_variable done_;
  bool finished_ = false;
  std::thread thread_;
};

}  // namespace korvane::testing
