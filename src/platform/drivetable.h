// The drive table's sources, read into roots and the faults found on the way; internal to the
// services.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/profilefile.h"

namespace korvane::platform::internal {

constexpr int kDriveCount = 26;

struct DriveTableSource {
  std::string roots[kDriveCount];   // absolute host directories as written; empty = unmapped
  std::vector<std::string> faults;  // one text per entry that could not be used
  bool intended = false;            // the source meant to give paths (even if none was usable)
};

// KORVANE_DRIVES="C=/;D=~/data": a set variable always gives the table, even an empty one.
void ReadDrivesVariable(std::string_view text, DriveTableSource& table);

// drives.ini's [Drives] section (C.Path, C.Label), read from its profile and its text.
void ReadDrivesIni(const std::string& path, std::string_view text, const ProfileFile& ini,
                   DriveTableSource& table);

// The table in the form of KORVANE_DRIVES that ReadDrivesVariable reads back exactly.
std::string WriteDrivesVariable(const std::vector<std::pair<char, std::string>>& drives);

}  // namespace korvane::platform::internal
