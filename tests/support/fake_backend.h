// A backend that only notes what it is told, for the core's tests. Linking fake_backend.cpp
// into a test program installs it before the program's first WinInitialize.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "pm/backend/backend.h"

namespace korvane::testing {

// What the fake backend has been told.
struct FakeBackendLog {
  std::mutex m;
  std::vector<std::string> calls;
  int presents = 0;
  int cursor = 0;
  korvane::pm::Backend::HitTester hitTester = nullptr;
};
FakeBackendLog& BackendLog();

}  // namespace korvane::testing
