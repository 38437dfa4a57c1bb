// Opening a panel's entry: a double-click on a row (message 3002 to the worker) or the parent
// command. A directory is read into its panel; a file is looked up and handed on.
#include <cstdio>
#include <cstring>
#include <string>

#include "dialogdrawing/dialogdrawing.h"
#include "ops/operation.h"
#include "ops/progress.h"
#include "ops/worker.h"
#include "panels/itemline.h"
#include "panels/panelmodel.h"
#include "platform/dos.h"
#include "programstate/mainthread.h"
#include "programstate/panel.h"

namespace {

bool IsRoot(PCSZ path) { return std::strlen(path) == 3 && path[1] == ':' && path[2] == '\\'; }

// The parent of a panel path: "C:\DATA\SUB" gives "C:\DATA", "C:\DATA" gives "C:\".
void CutToParent(PSZ path) {
  LONG i = static_cast<LONG>(std::strlen(path)) - 1;
  while (i > 2 && path[i] != '\\') --i;
  if (i >= 1 && path[i - 1] == ':')
    path[i + 1] = '\0';
  else if (i >= 0)
    path[i] = '\0';
}

// A failure is marked in skipEntry before its text is shown: the main thread may refresh the
// information line the moment the text is there, and the mark is what makes it keep the text.
// Entering a directory changes the panel, so this part runs on the main thread; a file found
// there is opened by the caller. name comes back without the directory marker.
int EnterEntry(ULONG listId, PCSZ& name, bool& openFile) {
  skipEntry = 0;
  if (panels == nullptr || name == nullptr) return 3;
  const int side = listId == ID_RIGHTLIST ? 1 : 0;
  Panel& panel = panels[side];
  if (name[0] == kDirMarker) ++name;
  if (DosSetDefaultDisk(static_cast<ULONG>(panel.drive)) != NO_ERROR) {
    skipEntry = 1;
    SetInfoLine("Unable to set current disk!");
    return 4;
  }
  if (DosSetCurrentDir(panel.path) != NO_ERROR) {
    skipEntry = 1;
    SetInfoLine("Unable to set current dir!");
    return 5;
  }
  const bool parent = std::strcmp(name, "..") == 0;
  // The name is the panel's, byte for byte: "\" and ":" in it are no separator and no drive,
  // so that a file named "c:left" is not taken for a directory of drive C:.
  const std::string entry = korvane::platform::LiteralName(name);
  // A root has no parent, whatever the services make of ".." there.
  if (!(parent && IsRoot(panel.path)) && name[0] != '\0' &&
      DosSetCurrentDir(entry.c_str()) == NO_ERROR) {
    if (std::strchr(name, '\\') != nullptr) {
      // A panel's path is a drive path, in which this name would read as two.
      DosSetCurrentDir(panel.path);
      skipEntry = 1;
      SetInfoLine("Unable to set current dir!");
      return 5;
    }
    // Only ".." itself is the parent; "..weird" is a directory like any other.
    if (parent) {
      CutToParent(panel.path);
    } else {
      CHAR path[CCHMAXPATH];
      const int written = std::snprintf(path, sizeof path, "%s%s%s", panel.path,
                                        IsRoot(panel.path) ? "" : "\\", name);
      if (written < 0 || written >= static_cast<int>(sizeof path)) {
        // The panel cannot hold a longer path; a cut one would show another directory.
        DosSetCurrentDir(panel.path);
        skipEntry = 1;
        SetInfoLine("Unable to set current dir!");
        return 5;
      }
      std::memcpy(panel.path, path, static_cast<size_t>(written) + 1);
    }
    ChangeDir(panel.path, panel.list);
    CountSelection(panel.list, side);
    updateInfoLine = 1;
    ShowInfoLine(panel.list);
    return 0;
  }
  if (parent) {
    skipEntry = 1;
    SetInfoLine("Can't do a parent in the root dir!");
    return 0;
  }
  FILEFINDBUF3 found{};
  if (name[0] == '\0' ||
      !FindEntryExactly(name, FILE_ARCHIVED | FILE_SYSTEM | FILE_HIDDEN, found)) {
    skipEntry = 1;
    SetInfoLine("The file does not exist on disk!");
    return 3;
  }
  openFile = true;
  return 0;
}

}  // namespace

int OpenEntry(ULONG listId, PCSZ name) {
  int result = 0;
  bool openFile = false;
  RunOnMainThread([&] { result = EnterEntry(listId, name, openFile); });
  return openFile ? OpenFileStep(listId, name) : result;
}

void OpenRequestedEntry() {
  if (panels == nullptr) return;
  // Both values are read now, so two opens in quick succession both use the second click.
  const ULONG listId = openListId == static_cast<LONG>(ID_RIGHTLIST) ? ID_RIGHTLIST : ID_LEFTLIST;
  const LONG index = openIndex;
  // A copy, taken on the main thread that owns the panel: entering the directory reads the
  // panel again and overwrites its entries.
  CHAR name[kEntryNameSize] = "";
  bool found = false;
  RunOnMainThread([&] {
    const Panel& panel = panels[listId == ID_RIGHTLIST ? 1 : 0];
    if (!panel.loaded || index < 0 || index >= panel.stats.files + panel.stats.dirs ||
        index >= panel.entries.Count())
      return;
    std::snprintf(name, sizeof name, "%s", panel.entries[index].name);
    found = true;
  });
  if (found) OpenEntry(listId, name);
}
