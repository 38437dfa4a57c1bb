// Services for walking a directory tree entry by entry: an open directory, its listing, and
// the work on one of its entries named exactly, byte for byte, relative to it. A walk asks
// no path to be resolved again for every file, so trees of any depth and names holding any
// byte ("s:x", "a\b", "*", a newline) are reached; links are never followed.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"

namespace korvane::platform {

// An open directory; kNoDirectory when none.
typedef int HTREEDIR;
constexpr HTREEDIR kNoDirectory = -1;

struct TreeEntry {
  std::string name;
  bool directory = false;  // a directory itself; a link to one is not
  bool link = false;
  bool file = false;  // a plain file
};

// What an entry was when it was copied: a later deletion can tell that it changed since.
struct TreeEntryStamp {
  ULONGLONG device = 0, inode = 0, size = 0;
  LONGLONG modified = 0;  // nanoseconds since 1970
};

// Opens the directory a drive path (or a literal form) names; a link is not opened as a
// directory. Answers 0, 3 when it is no directory (or a link), 15, 21 for the drive, or the
// code of the failure.
APIRET OpenTreeDirectory(PCSZ drivePath, HTREEDIR& directory);
// Opens the subdirectory name of parent, never through a link.
APIRET OpenTreeSubdirectory(HTREEDIR parent, const std::string& name, HTREEDIR& directory);
void CloseTreeDirectory(HTREEDIR directory);

// Every entry but "." and "..", in the order the file system keeps them.
APIRET ListTreeDirectory(HTREEDIR directory, std::vector<TreeEntry>& entries);

// Copies the file, link (as a link) or special file name of from to newName in to. The copy
// appears under its name only when it is whole. 5 when newName exists and DCPY_EXISTING is
// not given (or it is a directory, or read-only), 112 when the disk is full, 206 when the
// name is too long for the target's file system. listedAsFile: the listing showed a plain
// file, which is then opened without looking first. copied, when given, receives the stamp of
// the source entry that was copied.
APIRET CopyTreeEntry(HTREEDIR from, const std::string& name, HTREEDIR to,
                     const std::string& newName, ULONG options, bool listedAsFile = false,
                     TreeEntryStamp* copied = nullptr);
// Deletes a file or link; a read-only file is refused with 5, and so is a directory. With
// expected, an entry that is no longer what was copied (another inode, size or modification
// time) is left and answers 32.
APIRET DeleteTreeEntry(HTREEDIR directory, const std::string& name,
                       const TreeEntryStamp* expected = nullptr);
// Makes the subdirectory name; 5 when something of that name exists.
APIRET MakeTreeSubdirectory(HTREEDIR directory, const std::string& name);
// Removes the empty subdirectory name; 16 for a directory the program shows, 145 when it is
// not empty.
APIRET RemoveTreeSubdirectory(HTREEDIR directory, const std::string& name);
// Clears the read-only, hidden, system and archived attributes of name; its dates stay.
APIRET ClearTreeEntryAttributes(HTREEDIR directory, const std::string& name);
// Gives the owner leave to change the open directory's entries when it is read-only (the
// owner cannot write it), so that a tree being deleted can be emptied.
APIRET ClearTreeDirectoryReadOnly(HTREEDIR directory);

}  // namespace korvane::platform
