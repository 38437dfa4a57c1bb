#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "pm/backend/backend.h"
#include "pm/backend/headless/headless.h"
#include "pm/backend/sdl/sdl_backend.h"

namespace korvane::pm {

namespace {

bool IsSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

}  // namespace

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
    if (std::unique_ptr<Backend> sdl = CreateSdlBackend(&why)) return sdl;
  }
  return HeadlessBackend::FromEnvironment();
}

}  // namespace korvane::pm
