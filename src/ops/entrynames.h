// How the file operations name an entry to the services and to the user. The services get a
// form that names exactly the entry the panel lists, whatever bytes its name holds; the user
// sees the plain path.
#pragma once

#include <string>

#include "platform/dos.h"

// A bare entry of the current directory, for the services.
inline std::string EntryPath(const std::string& name) {
  return korvane::platform::LiteralName(name);
}

// The entry name of the directory (a drive path), for the services.
inline std::string EntryPath(const std::string& directory, const std::string& name) {
  return korvane::platform::LiteralPath(directory, name);
}

// directory, a "\" unless it ends in one, and name: what the user is shown.
inline std::string ShownPath(const std::string& directory, const std::string& name) {
  return directory + (directory.empty() || directory.back() != '\\' ? "\\" : "") + name;
}
