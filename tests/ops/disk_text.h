// Reading and writing whole files, listing a directory and reading a dialog item's text: what
// the operation tests check on disk and in the dialogs. Header-only.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pm/pm.h"

namespace opstest {

// A file's bytes; empty when it cannot be read.
inline std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void Write(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// The names in a directory, sorted.
inline std::vector<std::string> Listing(const std::string& path) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

inline std::string ItemText(HWND dialog, ULONG id) {
  CHAR text[400] = "";
  WinQueryDlgItemText(dialog, id, sizeof text, text);
  return text;
}

}  // namespace opstest
