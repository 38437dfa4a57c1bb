// Pictures that tests write for a person to look at go where KORVANE_SCREENSHOT_DIR says, and
// nowhere when it is not set.
#pragma once

#include <cstdlib>
#include <string>

namespace korvane::testing {

// KORVANE_SCREENSHOT_DIR/name, or "" when that is not set (then write no picture).
inline std::string ScreenshotPath(const std::string& name) {
  const char* dir = std::getenv("KORVANE_SCREENSHOT_DIR");
  if (!dir || !*dir) return "";
  return std::string(dir) + "/" + name;
}

}  // namespace korvane::testing
