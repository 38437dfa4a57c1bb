// The two directory panels: each keeps an in-memory copy of one directory as an array of
// entries sorted directories first, its counters, and its current path and drive.
#pragma once

#include <atomic>

#include "pm/pm.h"
#include "programstate/entrystore.h"

// A directory's stored name begins with this character, which sorts before every printable
// one, so one case-insensitive comparison puts all directories before all files.
constexpr CHAR kDirMarker = 0x1F;

// A host name has at most 255 bytes; with the marker in front a directory's name needs one
// byte more than a plain name buffer, so the stored name has room for both.
constexpr int kEntryNameSize = CCHMAXNAME + 1;

// The entries of a panel's store are allocated only as long as their names need (a listing of
// 100,000 entries would otherwise be mostly empty name buffers): read an entry's fields and
// copy its name, but never copy a whole stored entry, and change a stored name only through
// PanelEntryStore::Rename.
struct PanelEntry {
  LONGLONG size;     // bytes; directories report 0
  ULONG attributes;  // FILE_READONLY, FILE_HIDDEN, FILE_SYSTEM, FILE_DIRECTORY, FILE_ARCHIVED
  USHORT writeDate;  // bits 0-4 day, 5-8 month, 9-15 years since 1980
  USHORT writeTime;  // bits 0-4 seconds / 2, 5-10 minutes, 11-15 hours
  USHORT nameRoom;   // bytes the name may take in this entry, its NUL included
  CHAR name[kEntryNameSize];  // as the file system spells it; directories carry kDirMarker first
};

// Counters of one panel. Byte totals are 64-bit so that big files and drives count right.
struct PanelStats {
  LONGLONG totalBytes;
  LONGLONG selectedBytes;
  LONG files;
  LONG selectedFiles;
  LONG dirs;
  LONG selectedDirs;
};

struct Panel {
  int loaded;  // 1 after its directory was made current and read
  PanelStats stats;
  LONG capacity;                  // slots of entries; the first files + dirs are in use
  LONG nameWidth;                 // width of the name column of its lines
  std::atomic<int> widthChanged;  // a name wider than nameWidth arrived: read again
  CHAR path[CCHMAXPATH];          // "C:\" for a root, else without a trailing backslash
  int drive;                      // 1 = A:
  HWND list;                      // its DirWindow (id 203 left, 204 right)
  HWND pathBox;                   // the entry field that shows path
  PanelEntryStore entries;        // the first files + dirs are in use, in CompareItems order
};

// The panel table: index 0 is the left panel, 1 the right. Null until CreatePanelTable.
extern Panel* panels;
// The list of the source panel, recorded by the main window when the user clicks into a list
// or enters a path.
extern std::atomic<HWND> sourceList;
bool CreatePanelTable();
void ReleasePanelTable();
