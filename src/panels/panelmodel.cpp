// Reading a directory into a panel, the panel's order, and the in-place edits.
#include "panels/panelmodel.h"

#include <cctype>
#include <cstring>
#include <vector>
#include <string>

#include "panels/dirwindow_msgs.h"
#include "panels/itemline.h"
#include "platform/dos.h"
#include "programstate/globals.h"
#include "programstate/mainthread.h"

LONG minNameWidth = 0;
std::atomic<int> updateInfoLine = 1;
int (*OpenEntryHook)(ULONG listId, PCSZ name) = OpenParentOnly;

namespace {

// Every file and directory, hidden and system ones included.
constexpr ULONG kListAll = FILE_HIDDEN | FILE_SYSTEM | FILE_DIRECTORY | FILE_ARCHIVED;

bool EqualsIgnoringAsciiCase(PCSZ a, PCSZ b) { return CompareItems(a, b) == 0; }

// The file system's own housekeeping entries, never listed.
bool IsHidden(PCSZ name) {
  return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0 ||
         EqualsIgnoringAsciiCase(name, "EA DATA. SF") ||
         EqualsIgnoringAsciiCase(name, "WP ROOT. SF");
}

PCSZ Unmarked(PCSZ name) { return name[0] == kDirMarker ? name + 1 : name; }

// The marked form of a name for a directory, the name itself for a file.
std::string StoredName(PCSZ name, bool directory) {
  std::string stored;
  if (directory) stored += kDirMarker;
  stored += name;
  return stored;
}

// Hands a stored name back in a caller's name buffer of CCHMAXNAME. A directory name of 255
// characters does not fit there with its marker; it is then handed back without the marker
// rather than cut, since a cut name would name another file.
void ReturnName(PSZ buffer, const std::string& stored) {
  PCSZ text = stored.c_str();
  if (stored.size() >= static_cast<size_t>(CCHMAXNAME)) text = Unmarked(text);
  std::strncpy(buffer, text, CCHMAXNAME - 1);
  buffer[CCHMAXNAME - 1] = '\0';
}

void SetPathBox(const Panel& panel, PCSZ text) { WinSetWindowText(panel.pathBox, text); }

void ReportOutOfMemory(PCSZ text) { ShowNotification(HWND_DESKTOP, text); }

// Looks one name of the panel's directory up on the disk. A host name may hold "*" or "?",
// which a search takes as a pattern, so the results are walked until the entry of exactly that
// name (or, failing that, of that name in another letter case) turns up.
bool LookUp(const Panel& panel, PCSZ name, FILEFINDBUF3& result) {
  std::string full = panel.path;
  if (full.empty() || full.back() != '\\') full += '\\';
  full += name;
  FILEFINDBUF3 found;
  HDIR handle = HDIR_SYSTEM;
  ULONG count = 1;
  bool have = false;
  APIRET rc =
      DosFindFirst(full.c_str(), &handle, kListAll, &found, sizeof found, &count, FIL_STANDARD);
  while (rc == NO_ERROR) {
    if (std::strcmp(found.achName, name) == 0) {
      result = found;
      have = true;
      break;
    }
    if (!have && EqualsIgnoringAsciiCase(found.achName, name)) {
      result = found;
      have = true;
    }
    count = 1;
    rc = DosFindNext(handle, &found, sizeof found, &count);
  }
  DosFindClose(HDIR_SYSTEM);
  return have;
}

// The date, time, attributes and size of a found entry; the name is the store's to set.
void StoreFound(PanelEntry& entry, const FILEFINDBUF3& found) {
  entry.writeDate = korvane::platform::DateAsUShort(found.fdateLastWrite);
  entry.writeTime = korvane::platform::TimeAsUShort(found.ftimeLastWrite);
  entry.attributes = found.attrFile;
  entry.size = static_cast<LONGLONG>(found.cbFile);
}

// The first of the first count entries that does not sort before name by CompareItems.
LONG LowerBoundByCompareItems(const PanelEntryStore& entries, LONG count, PCSZ name) {
  LONG low = 0, high = count;
  while (low < high) {
    LONG middle = low + (high - low) / 2;
    if (CompareItems(entries[middle].name, name) < 0)
      low = middle + 1;
    else
      high = middle;
  }
  return low;
}

// Where an entry now named stored belongs once it leaves position index: the others are in
// order, so the place is found among them.
LONG PlaceAfterChange(const PanelEntryStore& entries, LONG index, PCSZ stored) {
  LONG count = entries.Count();
  bool fitsBefore = index == 0 || ComparePanelNames(entries[index - 1].name, stored) < 0;
  bool fitsAfter = index + 1 >= count || ComparePanelNames(stored, entries[index + 1].name) < 0;
  if (fitsBefore && fitsAfter) return index;
  LONG place = entries.LowerBound(stored);  // the entry at index still has its old name
  return place > index ? place - 1 : place;
}

// Hands the lines of every entry to the empty list in one message, the texts moved rather than
// copied; a list that does not take rows in bulk gets them one by one.
void AppendAllLines(HWND list, const Panel& panel) {
  LONG total = panel.entries.Count();
  DirRows rows;
  try {
    rows.resize(static_cast<size_t>(total));
    for (LONG i = 0; i < total; ++i) {
      const PanelEntry& entry = panel.entries[i];
      rows[static_cast<size_t>(i)].text = korvane::panels::FormatItemLine(entry, panel.nameWidth);
      rows[static_cast<size_t>(i)].directory = (entry.attributes & FILE_DIRECTORY) != 0;
    }
  } catch (const std::bad_alloc&) {
    rows.clear();
    rows.shrink_to_fit();
  }
  if (total > 0 && !rows.empty() && WinSendMsg(list, DWM_APPENDITEMS, MPFROMP(&rows), MPVOID))
    return;
  for (LONG i = 0; i < total; ++i) MakeItemLine(list, i, 0);
}

// Takes the selection notices queued for the list's owner, in their order: the other list's
// are handled, and the list's own are handled too, or dropped when dropOwn.
void TakeQueuedSelections(HWND list, bool dropOwn) {
  if (list == NULLHANDLE || !OnMainThread()) return;
  const HWND owner = WinQueryWindow(list, QW_OWNER);
  if (owner == NULLHANDLE) return;
  const HAB hab = WinQueryAnchorBlock(list);
  const USHORT id = WinQueryWindowUShort(list, QWS_ID);
  QMSG notice;
  while (WinPeekMsg(hab, &notice, owner, DWN_SELECT, DWN_SELECT, PM_REMOVE))
    if (!dropOwn || SHORT1FROMMP(notice.mp1) != id) WinDispatchMsg(hab, &notice);
}

// The list posts the owner a notice for each row a click or a drag selects, and the owner
// counts them into the panel's counters. Those still queued when the list is cleared describe
// rows that are gone and would count against the new ones, so they are dropped; the other
// list's notices are handled at once.
void DropQueuedSelections(HWND list) { TakeQueuedSelections(list, true); }

}  // namespace

int PanelIndexOf(HWND list) { return panels != nullptr && list == panels[0].list ? 0 : 1; }

LONG FindItem(PCSZ name, const PanelEntryStore& entries, LONG count) {
  if (name == nullptr) return -1;
  if (count > entries.Count()) count = entries.Count();
  LONG first = LowerBoundByCompareItems(entries, count, name);
  // Names that differ only in case sit side by side; the one spelt exactly wins.
  for (LONG i = first; i < count && CompareItems(entries[i].name, name) == 0; ++i)
    if (std::strcmp(entries[i].name, name) == 0) return i;
  return first < count && CompareItems(entries[first].name, name) == 0 ? first : -1;
}

void LoadNoDirectoryText(PSZ buffer, LONG size) {
  if (size <= 0) return;
  // Until the program's string table is registered the text stands here as well.
  if (WinLoadString(NULLHANDLE, NULLHANDLE, 2, size, buffer) <= 0) {
    std::strncpy(buffer, "<no directory read>", size - 1);
    buffer[size - 1] = '\0';
  }
}

std::string NormaliseTypedPath(const std::string& typed) {
  const bool absolute = typed.size() >= 3 && typed[1] == ':' &&
                        std::isalpha(static_cast<unsigned char>(typed[0])) &&
                        (typed[2] == '\\' || typed[2] == '/');
  if (!absolute) return typed;
  const std::vector<std::string> parts = korvane::platform::CleanComponents(typed.substr(3), "\\/");
  std::string clean = typed.substr(0, 2) + "\\";
  for (size_t i = 0; i < parts.size(); ++i) clean += (i > 0 ? "\\" : "") + parts[i];
  return clean;
}

// The search that lists every entry of a directory given as a drive path.
std::string ListingSpecification(const std::string& directory) {
  std::string specification = directory;
  if (specification.empty() || specification.back() != '\\') specification += '\\';
  specification += "*.*";
  return specification;
}

// Work can come between a click's change of a row and the owner's handling of its notice: the
// worker's work is posted to this thread as well, and clicks go on while it waits to run. A
// notice handled after a recount or an edit of the entries would count a row that the recount
// has counted already, or the size of the entry that took its place; so it is handled first.
void HandlePostedSelections(HWND list) { TakeQueuedSelections(list, false); }

void ReadAhead(PCSZ path) {
  if (path != nullptr && *path != '\0') PrefetchSearch(ListingSpecification(path).c_str());
}

void DropReadAhead() { DropPrefetchedSearch(); }

int ChangeDir(PCSZ path, HWND list) {
  if (!OnMainThread()) {
    int answer = 0;
    RunOnMainThread([&] { answer = ChangeDir(path, list); });
    return answer;
  }
  Panel& panel = panels[PanelIndexOf(list)];
  // A copy first: the path is often the panel's own path field.
  std::string given = path != nullptr ? path : "";
  std::string specification = ListingSpecification(given);
  int drive = std::tolower(static_cast<unsigned char>(specification[0])) - 0x60;
  // Only a drive path can be made current; anything else (an empty path, a name too long for
  // the panel) fails here instead of handing the services a drive number of nothing.
  bool usable = given.size() >= 2 && given[1] == ':' && drive >= 1 && drive <= 26 &&
                given.size() < static_cast<size_t>(CCHMAXPATH);
  if (usable && DosSetDefaultDisk(static_cast<ULONG>(drive)) == NO_ERROR &&
      DosSetCurrentDir(given.c_str()) == NO_ERROR) {
    panel.loaded = 1;
    std::memcpy(panel.path, given.c_str(), given.size() + 1);
    panel.drive = drive;
    // The services keep a directory a panel shows from being removed under it.
    korvane::platform::SetShownDirectory(static_cast<ULONG>(PanelIndexOf(list)), given.c_str());
    return displaydir(list, specification.c_str());
  }
  korvane::platform::SetShownDirectory(static_cast<ULONG>(PanelIndexOf(list)), nullptr);

  DropQueuedSelections(list);
  panel.stats = PanelStats{};
  ShowInfoLine(list);
  WinSendMsg(list, DWM_CLEAR, MPVOID, MPVOID);
  panel.loaded = 0;
  CHAR text[64];
  LoadNoDirectoryText(text, sizeof text);
  WinSendMsg(list, DWM_SETHEADER, MPFROMP(text), MPFROMP(""));
  SetPathBox(panel, given.c_str());
  return 1;
}

int displaydir(HWND list, PCSZ specification) {
  if (!OnMainThread()) {
    int answer = 0;
    RunOnMainThread([&] { answer = displaydir(list, specification); });
    return answer;
  }
  int side = PanelIndexOf(list);
  Panel& panel = panels[side];
  DropQueuedSelections(list);
  WinSendMsg(list, DWM_CLEAR, MPVOID, MPVOID);
  WinSendMsg(list, DWM_SETHEADER, MPFROMP("Loading directory.."), MPFROMP(""));

  panel.nameWidth = minNameWidth;
  panel.capacity = 0;
  panel.stats.files = 0;
  panel.stats.dirs = 0;
  LONGLONG totalBytes = 0;
  panel.entries.Clear();

  if (panel.path[2] != '\\') {
    CHAR root[4] = {panel.path[0], panel.path[1], '\\', '\0'};
    SetPathBox(panel, root);
  } else {
    SetPathBox(panel, panel.path);
  }

  FILEFINDBUF3 found;
  HDIR handle = HDIR_SYSTEM;
  ULONG count = 1;
  APIRET rc =
      DosFindFirst(specification, &handle, kListAll, &found, sizeof found, &count, FIL_STANDARD);
  for (; rc == NO_ERROR; count = 1, rc = DosFindNext(handle, &found, sizeof found, &count)) {
    if (IsHidden(found.achName)) continue;
    LONG stored = panel.stats.files + panel.stats.dirs;
    if (stored == panel.capacity) panel.capacity += 64;
    bool directory = found.attrFile & FILE_DIRECTORY;
    PanelEntry* entry = panel.entries.Append(StoredName(found.achName, directory).c_str());
    if (entry == nullptr) {
      // The panel is left empty and says so: no counter describes an entry that is not there.
      DosFindClose(HDIR_SYSTEM);
      panel.entries.Clear();
      panel.capacity = 0;
      panel.stats = PanelStats{};
      ReportOutOfMemory(side == 0 ? "displaydir(). Unable to allocate memory (1)"
                                  : "displaydir(). Unable to allocate memory (2)");
      if (updateInfoLine) ShowInfoLine(list);
      return 1;
    }
    LONG width = korvane::panels::DisplayLength(found.achName);
    if (width > panel.nameWidth) panel.nameWidth = width;
    totalBytes += static_cast<LONGLONG>(found.cbFile);
    StoreFound(*entry, found);
    if (directory)
      ++panel.stats.dirs;
    else
      ++panel.stats.files;
  }
  // The search is closed at once: its list of names would otherwise stay allocated until the
  // next search of this thread.
  DosFindClose(HDIR_SYSTEM);

  panel.entries.Sort();
  AppendAllLines(list, panel);
  ShowFreeSpace(list, panel.drive);

  panel.stats.totalBytes = totalBytes;
  panel.stats.selectedDirs = 0;
  panel.stats.selectedFiles = 0;
  panel.stats.selectedBytes = 0;
  if (updateInfoLine) ShowInfoLine(list);
  return 0;
}

int ChangeSourceDir(PCSZ path) {
  if (!OnMainThread()) {
    int answer = 0;
    RunOnMainThread([&] { answer = ChangeSourceDir(path); });
    return answer;
  }
  Panel& panel = panels[PanelIndexOf(sourceList)];
  std::string given = path != nullptr ? path : "";
  if (given.size() >= 2 && given.back() == '\\' && given[given.size() - 2] != ':') given.pop_back();
  if (given.size() < static_cast<size_t>(CCHMAXPATH)) {
    std::memcpy(panel.path, given.c_str(), given.size() + 1);
    ChangeDir(panel.path, sourceList);
  } else {
    ChangeDir(given.c_str(), sourceList);  // refused as too long; the panel keeps its path
  }
  WinSendMsg(sourceList, DWM_SETACTIVE, MPFROMSHORT(1), MPVOID);
  return 0;
}

void GotoParent(int panelIndex) {
  if (!OnMainThread()) return RunOnMainThread([&] { GotoParent(panelIndex); });
  if (panelIndex < 0 || panelIndex > 1 || !panels[panelIndex].loaded) return;
  OpenEntryHook(ID_LEFTLIST + static_cast<ULONG>(panelIndex), "..");
}

LONG CursorRow(int panelIndex, bool evenHidden) {
  if (panels == nullptr || panelIndex < 0 || panelIndex > 1) return kNoRow;
  return ROWFROMMR(
      WinSendMsg(panels[panelIndex].list, DWM_QUERYCURSOR, MPFROMSHORT(evenHidden), MPVOID));
}

bool CursorShown(int panelIndex) {
  if (panels == nullptr || panelIndex < 0 || panelIndex > 1) return false;
  return LONGFROMMR(WinSendMsg(panels[panelIndex].list, DWM_QUERYCURSORSHOWN, MPVOID, MPVOID));
}

// Stands in for the entry opener until it exists: enters a directory by name, ".." its parent.
int OpenParentOnly(ULONG listId, PCSZ name) {
  int side = listId == ID_RIGHTLIST ? 1 : 0;
  Panel& panel = panels[side];
  if (name != nullptr && name[0] == kDirMarker) ++name;
  if (name == nullptr || *name == '\0') return 3;
  if (DosSetDefaultDisk(static_cast<ULONG>(panel.drive)) != NO_ERROR) {
    WinSetWindowText(infoLine, "Unable to set current disk!");
    return 4;
  }
  if (DosSetCurrentDir(panel.path) != NO_ERROR) {
    WinSetWindowText(infoLine, "Unable to set current dir!");
    return 5;
  }
  // A root has no parent, whatever the services make of ".." there.
  bool parentOfRoot = std::strcmp(name, "..") == 0 && std::strlen(panel.path) == 3;
  if (parentOfRoot || DosSetCurrentDir(name) != NO_ERROR) {
    if (std::strcmp(name, "..") == 0)
      WinSetWindowText(infoLine, "Can't do a parent in the root dir!");
    return std::strcmp(name, "..") == 0 ? 0 : 3;
  }
  if (name[0] == '.' && name[1] == '.') {
    LONG i = static_cast<LONG>(std::strlen(panel.path)) - 1;
    while (i > 2 && panel.path[i] != '\\') --i;
    if (i >= 1 && panel.path[i - 1] == ':')
      panel.path[i + 1] = '\0';
    else if (i >= 0)
      panel.path[i] = '\0';
  } else {
    size_t length = std::strlen(panel.path);
    bool root = length == 3;
    if (length + (root ? 0 : 1) + std::strlen(name) >= static_cast<size_t>(CCHMAXPATH)) {
      WinSetWindowText(infoLine, "Unable to set current dir!");
      return 5;
    }
    if (!root) std::strcat(panel.path, "\\");
    std::strcat(panel.path, name);
  }
  ChangeDir(panel.path, panel.list);
  CountSelection(panel.list, side);
  updateInfoLine = 1;
  ShowInfoLine(panel.list);
  return 0;
}

void sort(HWND list) {
  if (!OnMainThread()) return RunOnMainThread([&] { sort(list); });
  HandlePostedSelections(list);
  Panel& panel = panels[PanelIndexOf(list)];
  panel.capacity = panel.stats.dirs + panel.stats.files;
  panel.entries.Sort();
  if (panel.capacity == 0) panel.capacity = 1;
}

namespace {

// Adds or refreshes the entry asked for as bare, as found on the disk, and its row; name (or
// nullptr) gets its stored spelling.
LONG AddFound(HWND list, Panel& panel, PCSZ bare, const FILEFINDBUF3& found, int known, PSZ name) {
  if (IsHidden(found.achName)) return -1;
  LONG count = panel.stats.dirs + panel.stats.files;
  bool directory = found.attrFile & FILE_DIRECTORY;
  std::string stored = StoredName(found.achName, directory);

  LONG index = FindItem(found.achName, panel.entries, count);
  if (index < 0) index = FindItem(StoredName(found.achName, true).c_str(), panel.entries, count);
  if (index < 0 && std::strcmp(found.achName, bare) != 0) {
    index = FindItem(bare, panel.entries, count);
    if (index < 0) index = FindItem(StoredName(bare, true).c_str(), panel.entries, count);
  }

  // A caller that announces a new name makes room for it before anything is looked up, and
  // a new entry always gets a slot: the array grows by 32 when full.
  LONG capacity = panel.capacity;
  if (!known && count == capacity) capacity += 32;

  LONGLONG sizeChange = static_cast<LONGLONG>(found.cbFile);
  LONG oldRow = -1;
  bool existing = index >= 0;
  if (existing) {
    PanelEntry& entry = panel.entries[index];
    bool wasDirectory = entry.name[0] == kDirMarker;
    sizeChange -= entry.size;
    // A refresh that changes the name's place (a file that became a directory, a case twin)
    // moves the entry, so the array stays in order.
    LONG place = PlaceAfterChange(panel.entries, index, stored.c_str());
    if (panel.entries.Rename(index, stored.c_str()) == nullptr) {
      ReportOutOfMemory("AddItem(). Unable to allocate memory");
      return -1;
    }
    StoreFound(panel.entries[index], found);
    if (place != index) {
      panel.entries.Move(index, place);
      oldRow = index;
      index = place;
    }
    if (wasDirectory != directory) {
      panel.stats.dirs += directory ? 1 : -1;
      panel.stats.files += directory ? -1 : 1;
    }
  } else {
    if (count >= capacity) capacity += 32;
    index = panel.entries.LowerBound(stored.c_str());
    PanelEntry* entry = panel.entries.InsertAt(index, stored.c_str());
    if (entry == nullptr) {
      ReportOutOfMemory("AddItem(). Unable to allocate memory");
      return -1;
    }
    StoreFound(*entry, found);
    if (directory)
      ++panel.stats.dirs;
    else
      ++panel.stats.files;
  }
  if (name != nullptr) ReturnName(name, stored);
  panel.capacity = capacity;
  panel.stats.totalBytes += sizeChange;

  LONG width = korvane::panels::DisplayLength(found.achName);
  if (panel.widthChanged || width > panel.nameWidth) {
    if (width > panel.nameWidth) panel.widthChanged = 1;
    return -1;
  }
  if (!existing) return MakeItemLine(list, index, 0);
  if (oldRow < 0) return MakeItemLine(list, index, 1);
  WinSendMsg(list, DWM_DELETEITEM, MPFROMROW(oldRow), MPVOID);
  return MakeItemLine(list, index, 0);
}

// Only an entry of the panel's own directory can be added: a name with a path in it, or one
// that a reading skips ("..", the housekeeping files), would put an entry of another directory
// into this one.
bool AddableName(PCSZ bare) {
  return *bare != '\0' && std::strpbrk(bare, "\\/") == nullptr && !IsHidden(bare);
}

}  // namespace

LONG AddItem(HWND list, PSZ name, int known) {
  if (!OnMainThread()) {
    LONG answer = 0;
    RunOnMainThread([&] { answer = AddItem(list, name, known); });
    return answer;
  }
  HandlePostedSelections(list);
  if (name == nullptr || !AddableName(Unmarked(name))) return -1;
  Panel& panel = panels[PanelIndexOf(list)];
  PCSZ bare = Unmarked(name);
  // A name that is not on the disk (callers add only what they have just made) changes
  // nothing; it answers -1.
  FILEFINDBUF3 found;
  if (!LookUp(panel, bare, found)) return -1;
  return AddFound(list, panel, bare, found, known, name);
}

LONG AddItemAsFound(HWND list, const FILEFINDBUF3& found) {
  if (!OnMainThread()) {
    LONG answer = 0;
    RunOnMainThread([&] { answer = AddItemAsFound(list, found); });
    return answer;
  }
  HandlePostedSelections(list);
  if (!AddableName(found.achName)) return -1;
  return AddFound(list, panels[PanelIndexOf(list)], found.achName, found, 0, nullptr);
}

LONG RenameItem(HWND list, LONG index, PSZ newName) {
  if (!OnMainThread()) {
    LONG answer = 0;
    RunOnMainThread([&] { answer = RenameItem(list, index, newName); });
    return answer;
  }
  HandlePostedSelections(list);
  Panel& panel = panels[PanelIndexOf(list)];
  LONG count = panel.stats.dirs + panel.stats.files;
  if (count > panel.entries.Count()) count = panel.entries.Count();
  if (index < 0 || index >= count || newName == nullptr) return -1;
  PCSZ bare = Unmarked(newName);
  size_t length = std::strlen(bare);
  if (length == 0 || length >= static_cast<size_t>(CCHMAXNAME)) return -1;

  LONG width = korvane::panels::DisplayLength(bare);
  if (width > panel.nameWidth) {
    panel.nameWidth = width > minNameWidth ? width : minNameWidth;
    panel.widthChanged = 1;
  }
  PanelEntry& entry = panel.entries[index];
  std::string stored = StoredName(bare, entry.name[0] == kDirMarker);
  LONG place = PlaceAfterChange(panel.entries, index, stored.c_str());
  if (panel.entries.Rename(index, stored.c_str()) == nullptr) {
    ReportOutOfMemory("RenameItem(). Unable to allocate memory");
    return -1;
  }
  panel.entries.Move(index, place);
  if (stored[0] == kDirMarker) ReturnName(newName, stored);

  WinSendMsg(list, DWM_DELETEITEM, MPFROMROW(index), MPVOID);
  return MakeItemLine(list, place, 0);
}

void RemoveItem(HWND list, LONG index) {
  if (!OnMainThread()) return RunOnMainThread([&] { RemoveItem(list, index); });
  HandlePostedSelections(list);
  Panel& panel = panels[PanelIndexOf(list)];
  LONG count = panel.stats.dirs + panel.stats.files;
  if (count > panel.entries.Count()) count = panel.entries.Count();
  if (index < 0 || index >= count) return;
  const PanelEntry& entry = panel.entries[index];
  PanelStats& stats = panel.stats;
  // The removed entry counts as a selected one, as callers remove the entries they worked
  // on; a counter never goes below zero for one that was not.
  if (entry.name[0] == kDirMarker) {
    --stats.dirs;
    if (stats.selectedDirs > 0) --stats.selectedDirs;
  } else {
    --stats.files;
    if (stats.selectedFiles > 0) --stats.selectedFiles;
  }
  stats.totalBytes -= entry.size;
  stats.selectedBytes -= entry.size;
  if (stats.selectedBytes < 0) stats.selectedBytes = 0;
  // Taking the entry out leaves the others in the order a sort would give them, so only the
  // array's size follows the sort's rule.
  panel.entries.RemoveAt(index);
  panel.capacity = stats.dirs + stats.files > 0 ? stats.dirs + stats.files : 1;
  WinSendMsg(list, DWM_DELETEITEM, MPFROMROW(index), MPVOID);
}
