// The standard classes' installers, found by the build (see internal.h) and run once, the
// first time any thread calls WinInitialize.
#include <mutex>

#include "pm/core/core.h"

namespace korvane::pm {
#define KORVANE_INSTALLER(name) void name();
#include "core_installers.inc"
#undef KORVANE_INSTALLER
}  // namespace korvane::pm

namespace korvane::pm::core {

void RegisterInstallersOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
#define KORVANE_INSTALLER(name) ::korvane::pm::name();
#include "core_installers.inc"
#undef KORVANE_INSTALLER
  });
}

}  // namespace korvane::pm::core
