// The dispatcher: one request of the worker, from taking the source panel to refreshing both
// panels. Operations without an entry loop run their own routine; the others walk the source
// list's selected rows and hand each entry to its step.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "config/settings.h"
#include "dialogdrawing/dialogdrawing.h"
#include "ops/operation.h"
#include "ops/progress.h"
#include "ops/worker.h"
#include "panels/dirwindow_msgs.h"
#include "panels/itemline.h"
#include "panels/panelmodel.h"
#include "platform/dos.h"
#include "programstate/globals.h"
#include "programstate/mainthread.h"
#include "programstate/panel.h"

namespace {

bool IsUserFunction(LONG code) { return code >= kFnUserBase; }

// The operations that keep the main window disabled while they run.
bool IsLongOperation(LONG code) {
  switch (code) {
    case kFnArcList:
    case kFnCopy:
    case kFnCopyAs:
    case kFnDelete:
    case kFnMove:
    case kFnMoveAs:
    case kFnUnarchive:
    case kFnUnarcB: return true;
    default: return false;
  }
}

// The operations that write into the target panel's directory.
bool NeedsTarget(LONG code) {
  switch (code) {
    case kFnArchive:
    case kFnArchiveB:
    case kFnCopy:
    case kFnCopyAs:
    case kFnMove:
    case kFnMoveAs:
    case kFnMoveCrossDrive:
    case kFnMoveAsCrossDrive:
    case kFnUnarchive:
    case kFnUnarcB: return true;
    default: return false;
  }
}

// The operations whose finished entries leave the source panel or change their row, so the
// loop must not deselect the row left at their index.
bool KeepsSelection(LONG code) {
  switch (code) {
    case kFnDelete:
    case kFnMove:
    case kFnMoveAs:
    case kFnMoveCrossDrive:
    case kFnMoveAsCrossDrive:
    case kFnRename: return true;
    default: return false;
  }
}

// The long operations whose steps run an archiver.
bool RunsAnotherProgram(LONG code) {
  return code == kFnArcList || code == kFnUnarchive || code == kFnUnarcB;
}

PCSZ ProgressTitleFor(LONG code) {
  switch (code) {
    case kFnCopy:
    case kFnCopyAs: return "Copying:";
    case kFnMove:
    case kFnMoveAs: return "Moving:";
    case kFnDelete: return "Deleting:";
    case kFnUnarchive:
    case kFnUnarcB: return "Unarchiving:";
    case kFnArcList: return "Listing archives:";
    default: return "";
  }
}

LONG NextSelected(HWND list, LONG after) {
  return ROWFROMMR(WinSendMsg(list, DWM_QUERYNEXTSELECTED, MPFROMROW(after), MPVOID));
}

void CloseProgressDialog() {
  WinSendMsg(progressDialog, WM_COMMAND, MPFROMSHORT(kCloseProgress), MPVOID);
}

// Keeps row in view. Consecutive entries scroll the list by a whole page when they leave it;
// an entry further down than the next page becomes the top row, so it is shown whatever the
// gaps in the selection. On the main thread.
void KeepInView(HWND list, LONG row) {
  if (visibleLines < 1) return;
  const LONG top = ROWFROMMR(WinSendMsg(list, DWM_QUERYTOPINDEX, MPVOID, MPVOID));
  if (top < 0) return;
  LONG newTop = top;
  if (top > row) {
    newTop = row;
  } else if (top + visibleLines - 1 < row) {
    newTop = top + visibleLines;
    if (newTop + visibleLines - 1 < row) newTop = row;
  }
  if (newTop != top) WinSendMsg(list, DWM_SETTOPINDEX, MPFROMROW(newTop), MPVOID);
}

// The name of the entry at row as its display line shows it, on the main thread. A name that
// ends in blanks cannot be read back from the padded line, so when the panel's own entry at
// that row is the same name with blanks after it, the entry's spelling is taken.
void EntryNameAt(const OperationContext& context, LONG row, PSZ name, size_t size) {
  CHAR line[272] = "";
  WinSendMsg(context.sourceList, DWM_QUERYITEMTEXT, MPFROMROW(row), MPFROMP(line));
  line[sizeof line - 1] = '\0';
  const Panel& panel = panels[context.sourceIndex];
  NameFromDisplayLine(line, panel.nameWidth, name, size);
  if (row < panel.stats.files + panel.stats.dirs && row < panel.entries.Count()) {
    PCSZ stored = panel.entries[row].name;
    if (stored[0] == kDirMarker) ++stored;
    const size_t length = std::strlen(name);
    if (length > 0 && std::strncmp(stored, name, length) == 0 &&
        std::strspn(stored + length, " ") == std::strlen(stored + length) &&
        std::strlen(stored) < size)
      std::strcpy(name, stored);
  }
}

// What an entry needs of the main thread before its step, on the main thread: the check that
// the operation's target panel shows a directory (false when it does not; then nothing else is
// done), the entry scrolled into view and its name taken.
bool PrepareEntry(OperationContext& context) {
  if (NeedsTarget(context.code) && panels[context.targetIndex].loaded == 0) return false;
  KeepInView(context.sourceList, context.current);
  EntryNameAt(context, context.current, context.name, sizeof context.name);
  return true;
}

// One selected entry still to do, as the main thread listed it.
struct PlannedEntry {
  LONG row;
  std::string name;
};

// While the main window is disabled nothing but the request itself changes the source list, so
// its selected rows from first on and their names can be taken in one visit of the main thread,
// on it; the rows the request removes move the later ones up. False, with nothing planned, when
// the operation needs the target panel and it shows no directory.
bool PlanEntries(const OperationContext& context, LONG first, std::vector<PlannedEntry>& plan) {
  if (NeedsTarget(context.code) && panels[context.targetIndex].loaded == 0) return false;
  CHAR name[CCHMAXPATH];
  // Each answer lies after the one before; anything else ends the plan instead of looping.
  for (LONG row = first; row != kNoRow && (plan.empty() || row > plan.back().row);
       row = NextSelected(context.sourceList, row)) {
    EntryNameAt(context, row, name, sizeof name);
    plan.push_back(PlannedEntry{row, name});
  }
  return true;
}

// Makes a planned entry the current one.
void TakePlanned(OperationContext& context, const PlannedEntry& entry) {
  context.current = entry.row - context.removedRows;
  std::snprintf(context.name, sizeof context.name, "%s", entry.name.c_str());
}

// Has the main thread deselect the row of the entry done (kNoRow: none) and bring the next
// entry's row into view (kNoRow: none), in one piece of work.
void ChangeRows(HWND list, LONG deselect, LONG next) {
  if (deselect == kNoRow && next == kNoRow) return;
  ChangePanels([list, deselect, next] {
    if (deselect != kNoRow) WinSendMsg(list, DWM_SETSELECTION, MPFROMROW(deselect), MPFROMSHORT(0));
    if (next != kNoRow) KeepInView(list, next);
  });
}

enum class EntryKind { kMissing, kFile, kDirectory };

// A file this large takes long enough to copy that the panel changes before it are handed to
// the main thread first.
constexpr ULONGLONG kLongStepBytes = 1 << 20;

// Directory or file. Hidden and system directories count too (every dot-name is hidden
// here), and a symbolic link is a file even when it points at a directory, so no step ever
// walks into the tree behind a link. One search that takes every kind of entry answers both
// questions: the name can only ever be one entry.
EntryKind Classify(PCSZ name, ULONGLONG& size) {
  FILEFINDBUF3 found{};
  size = 0;
  if (!FindEntryExactly(
          name, FILE_DIRECTORY | FILE_ARCHIVED | FILE_SYSTEM | FILE_HIDDEN | FILE_READONLY, found))
    return EntryKind::kMissing;
  if ((found.attrFile & FILE_DIRECTORY) && !found.fLink) return EntryKind::kDirectory;
  size = found.cbFile;
  return EntryKind::kFile;
}

void AskAfterMissingEntry() {
  HandQueuedToMainThread();
  const ULONG answer =
      WinMessageBox(HWND_DESKTOP, mainFrame, "File not found!\nContinue with next file?",
                    "Korvane - Error!", 99, MB_YESNO | MB_WARNING | MB_MOVEABLE);
  if (answer != MBID_YES) cancelAll = 1;
}

void RunStep(OperationContext& context, EntryKind kind) {
  const bool directory = kind == EntryKind::kDirectory;
  switch (context.code) {
    case kFnArchive:
    case kFnArchiveB: ArchiveAddStep(context); break;
    case kFnArcList:
      if (!directory) ArcListStep(context);
      break;
    case kFnAttribute:
      if (!directory) AttributeStep(context);
      break;
    case kFnCopy:
    case kFnCopyAs:
    case kFnMoveCrossDrive:
    case kFnMoveAsCrossDrive:
      if (directory)
        TreeCopyStep(context);
      else
        CopyFileStep(context);
      break;
    case kFnClone:
      if (!directory) CloneStep(context);
      break;
    case kFnMove:
    case kFnMoveAs:
      if (directory)
        MoveDirectoryStep(context);
      else
        MoveFileStep(context);
      break;
    case kFnRename: RenameStep(context); break;
    case kFnUnarchive:
    case kFnUnarcB:
      if (!directory) UnarchiveStep(context);
      break;
    default:
      if (IsUserFunction(context.code) &&
          UserFunctionStep(context, context.code - kFnUserBase, context.name) == 1)
        cancelAll = 1;
      break;
  }
  if (context.code == kFnDelete ||
      ((context.code == kFnMoveCrossDrive || context.code == kFnMoveAsCrossDrive) &&
       skipEntry == 0 && cancelAll == 0))
    DeleteStep(context);
}

// The operations that do their own work once per request, without the loop over the entries.
bool RunWithoutLoop(OperationContext& context) {
  switch (context.code) {
    case kFnAll: SelectAllOperation(context); return true;
    case kFnNone: DeselectAllOperation(context); return true;
    case kFnWcSelect: WildcardSelectOperation(context, 1); return true;
    case kFnWcDeselect: WildcardSelectOperation(context, 0); return true;
    case kFnWcRename: WildcardRenameOperation(context); return true;
    case kFnMakeDir: MakeDirOperation(context); return true;
    case kFnRelabel: RelabelOperation(context); return true;
    case kFnReRead: ReReadOperation(context); return true;
    case kFnRoot: RootOperation(context); return true;
    case kFnParent: ParentOperation(context); return true;
    case kFnQuit: QuitOperation(context); return true;
    default: return false;
  }
}

void ShowArchiveNameDialog(OperationContext& context) {
  WinDlgBox(HWND_DESKTOP, mainFrame, ArchiveNameDialogProc, NULLHANDLE, IDD_ARCHIVENAME, nullptr);
  if (dialogMode < 0 || dialogMode >= kArchiveCancelled) {
    cancelAll = 1;
    return;
  }
  context.archiver = dialogMode;
  const size_t length = std::strlen(context.targetPath);
  const bool separator = length == 0 || context.targetPath[length - 1] != '\\';
  const int written = std::snprintf(context.archivePath, sizeof context.archivePath, "%s%s%s",
                                    context.targetPath, separator ? "\\" : "", dialogText);
  if (written < 0 || written >= static_cast<int>(sizeof context.archivePath)) {
    // A cut path would name a different archive: refuse it.
    SetInfoLine("Filename length exceeds the filesystem's limit!");
    cancelAll = 1;
    return;
  }
  ArchiveBeginStep(context);
}

// Everything a request does at its end, whatever the loop did.
void Finish(OperationContext& context) {
  if (context.multi && context.progressOpened) ProgressStep(progressDialog, "");
  if ((context.code == kFnArchive || context.code == kFnArchiveB) && cancelAll == 0) {
    ArchiveRunStep(context, context.code == kFnArchive ? 0 : 1);
    if (context.code == kFnArchive)
      RunOnMainThread([&] { panels[context.targetIndex].widthChanged = 1; });
  } else if (context.code == kFnArchive || context.code == kFnArchiveB) {
    ArchiveDropStep(context);
  }
  RunOnMainThread([] {
    for (int side = 0; side < 2; ++side)
      if (panels[side].widthChanged) ChangeDir(panels[side].path, panels[side].list);
  });
  overwriteAll = 0;
  CountSelection(context.sourceList, context.sourceIndex);
  CloseProgressDialog();
  if (busy == 1) SetBusy(0);
  RunOnMainThread([&] {
    for (int side = 0; side < 2; ++side)
      if (panels[side].loaded) ShowFreeSpace(panels[side].list, panels[side].drive);
    ShowInfoLine(context.sourceList);
  });
}

// Makes the source panel's drive and directory current. Answers 0, or the error whose text
// says which of the two failed.
constexpr LONG kNoSourceDisk = 204;
constexpr LONG kNoSourceDirectory = 206;

LONG MakeSourceCurrent(const Panel& source) {
  if (DosSetDefaultDisk(static_cast<ULONG>(source.drive)) != NO_ERROR) return kNoSourceDisk;
  if (DosSetCurrentDir(source.path) != NO_ERROR) return kNoSourceDirectory;
  return 0;
}

void ReportUnreachableSource(LONG message) {
  CHAR text[160] = "";
  WinLoadMessage(WinQueryAnchorBlock(HWND_DESKTOP), NULLHANDLE, static_cast<ULONG>(message),
                 sizeof text, text);
  WinMessageBox(HWND_DESKTOP, mainFrame, text, "Korvane - Error!", 99,
                MB_OK | MB_ERROR | MB_MOVEABLE);
}

int Dispatch(OperationContext& context) {
  // The source and the target, the current directory, the counters, taken on the main thread,
  // which owns the panels.
  cancelAll = 0;
  skipEntry = 0;
  updateInfoLine = 0;
  context.sourceIndex = context.sourceId == ID_LEFTLIST ? 0 : 1;
  context.targetIndex = 1 - context.sourceIndex;
  LONG sourceUnreachable = 0;
  RunOnMainThread([&] {
    panels[0].widthChanged = 0;
    panels[1].widthChanged = 0;
    const Panel& source = panels[context.sourceIndex];
    const Panel& target = panels[context.targetIndex];
    context.sourceList = source.list;
    context.targetList = target.list;
    std::snprintf(context.targetPath, sizeof context.targetPath, "%s", target.path);
    sourceUnreachable = MakeSourceCurrent(source);
    std::snprintf(context.sourcePath, sizeof context.sourcePath, "%s", source.path);
    context.selFiles = source.stats.selectedFiles;
    context.selDirs = source.stats.selectedDirs;
  });
  context.entries = context.selFiles + context.selDirs;
  context.multi = context.entries > 1;

  // The operations without a loop over the entries end here; of them only w/c Rename names
  // entries of the source directory.
  if (context.code == kFnWcRename && sourceUnreachable) {
    ReportUnreachableSource(sourceUnreachable);
    return 0;
  }
  if (RunWithoutLoop(context)) return 0;

  // With nothing selected only a user function that needs no selection runs. Otherwise the
  // delete warning, the busy state and the progress dialog, the archive's name, and the choice
  // of a copy and delete for a move across drives come before the first entry.
  const LONG first = NextSelected(context.sourceList, kNoRow);
  // Every step names its entry relative to the source directory: when that is not the
  // current directory, the names would reach whatever directory is, so nothing runs.
  const bool runsWithoutSelection =
      IsUserFunction(context.code) && UserFunctionNeedsNoSelection(context.code - kFnUserBase);
  if (sourceUnreachable && (first != kNoRow || runsWithoutSelection)) {
    ReportUnreachableSource(sourceUnreachable);
    cancelAll = 1;
    Finish(context);
    return 0;
  }
  if (first == kNoRow) {
    if (runsWithoutSelection) UserFunctionStep(context, context.code - kFnUserBase, "");
    cancelAll = 1;
    Finish(context);
    return 0;
  }
  if (context.code == kFnDelete) DeleteWarningStep(context);
  const bool listsFixed = IsLongOperation(context.code);
  if (listsFixed) {
    SetBusy(1);
    if ((context.selDirs > 0 || context.selFiles > 1) && OperationDisplayOn()) {
      progressTotal = context.selFiles + context.selDirs;
      WinSendMsg(context.mainWindow, WM_OPENPROGRESS, MPVOID, MPVOID);
      context.progressOpened = 1;
      ProgressTitle(progressDialog, ProgressTitleFor(context.code));
    }
  }
  if (context.code == kFnArchive || context.code == kFnArchiveB) ShowArchiveNameDialog(context);
  context.code = MoveAcrossDrives(context.code, context.sourcePath, context.targetPath);
  if (cancelAll) {
    Finish(context);
    return 0;
  }

  // One step per selected entry, in the order of the list, until the last or a cancel. With
  // the main window disabled the entries are planned at the start and the worker hands the
  // panel changes over without waiting for them; otherwise the main thread is visited once
  // between two steps, to deselect the entry just done and find and prepare the next one.
  context.current = first;
  std::vector<PlannedEntry> plan;
  size_t planned = 0;
  bool prepared = false;
  RunOnMainThread(
      [&] { prepared = listsFixed ? PlanEntries(context, first, plan) : PrepareEntry(context); });
  if (listsFixed && prepared) {
    TakePlanned(context, plan[0]);
    ChangeRows(context.sourceList, kNoRow, context.current);
  }
  do {
    skipEntry = 0;
    context.resume = context.current;
    if (!prepared) {
      SetInfoLine("Availible target dir required!");
      updateInfoLine = 1;
      SetBusy(0);
      if (context.progressOpened) CloseProgressDialog();
      return 1;
    }
    ULONGLONG size = 0;
    const EntryKind kind =
        context.name[0] != '\0' ? Classify(context.name, size) : EntryKind::kMissing;
    // The panel changes of the entries before wait no longer than this one's work: a tree, a
    // large file or an archiver (with a viewer waited for) may take a while.
    if (kind == EntryKind::kDirectory || size >= kLongStepBytes || RunsAnotherProgram(context.code))
      HandQueuedToMainThread();
    if (kind == EntryKind::kMissing) {
      AskAfterMissingEntry();
    } else {
      RunStep(context, kind);
    }
    const bool deselect = !KeepsSelection(context.code) && skipEntry != 1;
    if (listsFixed) {
      const LONG done = context.current;
      if (++planned < plan.size() && cancelAll == 0)
        TakePlanned(context, plan[planned]);
      else
        context.current = kNoRow;
      ChangeRows(context.sourceList, deselect ? done : kNoRow, context.current);
      continue;
    }
    RunOnMainThread([&] {
      if (deselect && OperationDisplayOn())
        WinSendMsg(context.sourceList, DWM_SETSELECTION, MPFROMROW(context.current),
                   MPFROMSHORT(0));
      context.current = NextSelected(context.sourceList, context.resume);
      if (context.current != kNoRow && cancelAll == 0) prepared = PrepareEntry(context);
    });
  } while (context.current != kNoRow && cancelAll == 0);

  Finish(context);
  return 0;
}

}  // namespace

bool OperationDisplayOn() {
  static const bool on = [] {
    const char* setting = std::getenv("KORVANE_OPERATION_DISPLAY");
    return setting == nullptr || std::strcmp(setting, "off") != 0;
  }();
  return on;
}

void ChangePanels(std::function<void()> change) {
  if (OperationDisplayOn()) QueueForMainThread(std::move(change));
}

int RunOperation(HWND mainWindow, ULONG sourceId, LONG code) {
  if (panels == nullptr) return 0;
  OperationContext context{};
  context.mainWindow = mainWindow;
  context.code = code;
  context.sourceId = sourceId;
  const int result = Dispatch(context);
  updateInfoLine = 1;
  return result;
}

bool IsValidName(PCSZ text) { return text == nullptr || std::strpbrk(text, ":/\\\"|") == nullptr; }

void NameFromDisplayLine(PCSZ line, LONG nameWidth, PSZ name, ULONG size) {
  if (size == 0) return;
  name[0] = '\0';
  if (line == nullptr) return;
  // Characters, not bytes: a UTF-8 name takes as many columns as it has code points.
  size_t end = 0;
  for (LONG characters = 0; line[end] != '\0' && characters <= nameWidth; ++characters) {
    ++end;
    while ((static_cast<unsigned char>(line[end]) & 0xC0) == 0x80) ++end;
  }
  while (end > 0 && line[end - 1] == ' ') --end;
  if (end >= size) end = size - 1;
  std::memcpy(name, line, end);
  name[end] = '\0';
}

bool FindEntryExactly(PCSZ name, ULONG mask, FILEFINDBUF3& found) {
  // The literal form names only the entry spelt exactly so: a name with "*" or "?" in it is no
  // pattern, and when the entry is gone, one that differs in letter case alone is another
  // entry, which must not be worked on in its place.
  HDIR handle = HDIR_SYSTEM;
  FILEFINDBUF3 entry{};
  ULONG count = 1;
  const std::string literal = korvane::platform::LiteralName(name);
  const APIRET rc =
      DosFindFirst(literal.c_str(), &handle, mask, &entry, sizeof entry, &count, FIL_STANDARD);
  DosFindClose(handle);
  if (rc != NO_ERROR || count != 1 || std::strcmp(entry.achName, name) != 0) return false;
  found = entry;
  return true;
}

// A plain byte comparison of the drive letters: "c:" and "C:" count as two drives, so such a
// move runs as a copy followed by a delete, which is slower but never loses the source.
LONG MoveAcrossDrives(LONG code, PCSZ sourcePath, PCSZ targetPath) {
  if (sourcePath[0] == targetPath[0]) return code;
  if (code == kFnMove) return kFnMoveCrossDrive;
  if (code == kFnMoveAs) return kFnMoveAsCrossDrive;
  return code;
}
