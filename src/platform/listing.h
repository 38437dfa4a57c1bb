// The metadata of every entry of one directory listing, fetched in one go (listing.cpp).
#pragma once

#include <string>
#include <vector>

#include "platform/dos.h"

namespace korvane::platform::internal {

// What a search hands back of one entry: size, times and attributes as DosFindFirst reports
// them (a link shows its target's size and times, and its own attributes).
struct ListedEntry {
  ULONGLONG size = 0;
  ULONGLONG blocks = 0;  // of 512 bytes
  long long modified = 0;
  long long accessed = 0;
  ULONG attributes = 0;
  bool isLink = false;
  bool present = false;  // false: the entry vanished between reading the names and asking
};

// Fills entry as a search finds an entry named name (shorter than CCHMAXNAME) with facts.
void FillFound(const ListedEntry& facts, const std::string& name, FILEFINDBUF3& entry);

// Fills entries (one per name, same order) for the names of the open directory dirFd, whose
// host path is directory. False when the directory cannot be asked or memory ran out.
bool FetchListing(int dirFd, const std::string& directory, const std::vector<std::string>& names,
                  std::vector<ListedEntry>& entries);

}  // namespace korvane::platform::internal
