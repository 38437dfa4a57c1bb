// Copy, Copy as, Clone, Move and Move as, for files and directories, with the question about
// an existing target. An existing target is replaced only after the user's Yes (or All files
// earlier in the request), and never destroyed before its replacement is in place.
#include <cstdio>
#include <cstring>
#include <string>

#include "programstate/globals.h"
#include "config/settings.h"
#include "ops/entrynames.h"
#include "ops/operation.h"
#include "ops/progress.h"
#include "ops/replace.h"
#include "ops/tree.h"
#include "ops/worker.h"
#include "panels/dirwindow_msgs.h"
#include "panels/itemline.h"
#include "programstate/panel.h"
#include "panels/panelmodel.h"
#include "platform/dos.h"
#include "programstate/mainthread.h"

namespace {

bool AcrossDrives(const OperationContext& context) {
  return context.code == kFnMoveCrossDrive || context.code == kFnMoveAsCrossDrive;
}

OperationKind CopyKind(const OperationContext& context) {
  return AcrossDrives(context) ? kOpMove : kOpCopy;
}

// The new name: asked for by Copy as and the two Move as, the entry's own name otherwise. False
// when the entry is not to be worked on; a skipped or cancelled entry stays selected.
bool ChooseNewName(OperationContext& context, std::string& newName) {
  newName = context.name;
  const bool copyAs = context.code == kFnCopyAs;
  if (copyAs || context.code == kFnMoveAs || context.code == kFnMoveAsCrossDrive) {
    ProgressClearTexts(progressDialog);
    ShowNameDialog(copyAs ? kNameCopyAs : kNameMoveAs, context.name);
    newName = dialogName;
    if (newName.empty()) skipEntry = 1;
  }
  if (cancelAll) skipEntry = 1;
  return skipEntry == 0;
}

// The entry's full path in the progress dialog, or with what is done to it in the information
// line when the request has only this entry.
void ShowStep(const OperationContext& context, const std::string& shown, PCSZ doing) {
  if (context.multi) {
    ProgressStep(progressDialog, shown.c_str());
    return;
  }
  const std::string text = std::string(doing) + shown + "..";
  SetInfoLine(text.c_str());
}

// Keeps the user's answers to failures of one attempt: Retry and Yes try again through retry
// (given the failed result and the answer), Skip file gives up the entry, Cancel also stops the
// request. Answers the last result; a failure left standing sets skipEntry.
template <class Retry>
APIRET AskUntilDone(APIRET rc, PCSZ first, PCSZ second, OperationKind kind, Retry retry) {
  while (rc != NO_ERROR) {
    const LONG answer = ReportOperationError(static_cast<LONG>(rc), first, second, kind);
    if (answer == kAnswerCancel) cancelAll = 1;
    if (answer != kAnswerRetry && answer != kAnswerAllFiles) break;
    rc = retry(rc, answer);
  }
  if (rc != NO_ERROR) skipEntry = 1;
  return rc;
}

// Adds what was made to a panel. A name the panel cannot take in place (its column grows, or
// the name holds a separator) has the panel read again at the end of the request.
LONG AddToPanel(HWND list, int panelIndex, const std::string& name) {
  CHAR buffer[CCHMAXNAME];
  std::snprintf(buffer, sizeof buffer, "%s", name.c_str());
  const LONG row = AddItem(list, buffer, 0);
  if (row < 0) panels[panelIndex].widthChanged = 1;
  return row;
}

// The same, handed to the main thread without waiting for it: nothing waits for the row.
void AddToPanelLater(HWND list, int panelIndex, const std::string& name) {
  ChangePanels([list, panelIndex, name] { AddToPanel(list, panelIndex, name); });
}

// A file copied into directory, as the copy says it made it, so the main thread need not look
// for it again; by its name where the copy could not say, or where the panel no longer shows
// that directory.
void AddCopyToPanelLater(HWND list, int panelIndex, PCSZ directory, const std::string& name,
                         const FILEFINDBUF3& made) {
  if (made.cchName == 0) return AddToPanelLater(list, panelIndex, name);
  ChangePanels([list, panelIndex, shown = std::string(directory), name, made] {
    if (shown != panels[panelIndex].path)
      AddToPanel(list, panelIndex, name);
    else if (AddItemAsFound(list, made) < 0)
      panels[panelIndex].widthChanged = 1;
  });
}

// After each entry of several: the free space of the panels the entry changed, at most once a
// redraw interval; the request's end shows both in any case.
void ShowSpaceAfterEntry(OperationContext& context, int firstPanel, int secondPanel = -1) {
  if (!context.multi || !RedrawDue(context.spaceShown)) return;
  ChangePanels([firstPanel, secondPanel] {
    for (int side : {firstPanel, secondPanel})
      if (side >= 0) ShowFreeSpace(panels[side].list, panels[side].drive);
  });
}

// Copies a file and answers for its existing target as the overwrite rules say; made tells
// what the copy is.
void CopyOneFile(OperationContext& context, const std::string& source, const std::string& target,
                 PCSZ shownFirst, const std::string& shownTarget, FILEFINDBUF3& made) {
  APIRET rc = CopyFileOver(source, target, overwriteAll != 0, made);
  AskUntilDone(rc, shownFirst, shownTarget.c_str(), CopyKind(context),
               [&](APIRET failed, LONG answer) {
                 if (failed == ERROR_ACCESS_DENIED) context.forceOverwrite = 1;
                 if (answer == kAnswerAllFiles) {
                   overwriteAll = 1;
                   context.forceOverwrite = 1;
                 }
                 return CopyFileOver(source, target, context.forceOverwrite != 0, made);
               });
}

// Moves the entry within a drive, asking about an existing target; Yes replaces it without
// its ever being missing, All files does so for every later entry too. On success the entry
// leaves the source panel and joins the target panel.
void MoveEntry(OperationContext& context, const std::string& source, const std::string& newName,
               const std::string& shownFirst, const std::string& shownTarget) {
  const std::string target = EntryPath(context.targetPath, newName);
  APIRET rc = context.deleteTargetFirst ? MoveOver(source, context.targetPath, newName)
                                        : DosMove(source.c_str(), target.c_str());
  AskUntilDone(rc, shownFirst.c_str(), shownTarget.c_str(), kOpMove,
               [&](APIRET failed, LONG answer) {
                 if (answer == kAnswerAllFiles) context.deleteTargetFirst = 1;
                 if (failed == ERROR_ACCESS_DENIED || context.deleteTargetFirst)
                   return MoveOver(source, context.targetPath, newName);
                 return DosMove(source.c_str(), target.c_str());
               });
  if (skipEntry) return;
  context.resume = context.current - 1;
  const HWND sourceList = context.sourceList;
  const LONG row = context.current;
  ChangePanels([sourceList, row] { RemoveItem(sourceList, row); });
  ++context.removedRows;
  AddToPanelLater(context.targetList, context.targetIndex, newName);
  ShowSpaceAfterEntry(context, 0, 1);
}

}  // namespace

MovedFileRecord& LastMovedFile() {
  static MovedFileRecord record;
  return record;
}

void CopyFileStep(OperationContext& context) {
  std::string newName;
  if (!ChooseNewName(context, newName)) return;
  const std::string shownSource = ShownPath(context.sourcePath, context.name);
  const std::string shownTarget = ShownPath(context.targetPath, newName);
  ShowStep(context, shownSource, AcrossDrives(context) ? "Moving: " : "Copying: ");
  if (AcrossDrives(context)) {
    // The source as it stands before a byte of it is read; the deletion compares with this.
    MovedFileRecord& moved = LastMovedFile();
    moved.name = context.name;
    moved.valid = QueryEntryStamp(EntryPath(context.name).c_str(), moved.stamp) == NO_ERROR;
  }
  FILEFINDBUF3 made;
  CopyOneFile(context, EntryPath(context.name), EntryPath(context.targetPath, newName),
              context.name, shownTarget, made);
  if (skipEntry) return;
  AddCopyToPanelLater(context.targetList, context.targetIndex, context.targetPath, newName, made);
  ShowSpaceAfterEntry(context, context.targetIndex);
}

void CloneStep(OperationContext& context) {
  ShowNameDialog(kNameClone, context.name);
  const std::string newName = dialogName;
  if (newName.empty() || cancelAll) {
    skipEntry = 1;
    return;
  }
  const std::string text = std::string("Cloning ") + context.name + " >> " + newName + "..";
  SetInfoLine(text.c_str());
  FILEFINDBUF3 made;
  CopyOneFile(context, EntryPath(context.name), EntryPath(newName), context.name, newName, made);
  if (skipEntry) return;
  // The clone's new line pushes the cloned entry one line down when it sorts before it.
  // The panel is read and changed on the main thread, which owns it.
  LONG row = -1;
  bool inserted = false;
  RunOnMainThread([&] {
    const Panel& panel = panels[context.sourceIndex];
    const LONG before = panel.stats.files + panel.stats.dirs;
    row = AddToPanel(context.sourceList, context.sourceIndex, newName);
    inserted = panel.stats.files + panel.stats.dirs > before;
  });
  const LONG line =
      inserted && row >= 0 && row <= context.current ? context.current + 1 : context.current;
  WinSendMsg(context.sourceList, DWM_SETSELECTION, MPFROMROW(line), MPFROMSHORT(0));
  context.resume = line;
  ShowSpaceAfterEntry(context, context.sourceIndex);
}

void MoveFileStep(OperationContext& context) {
  std::string newName;
  if (!ChooseNewName(context, newName)) return;
  const std::string shownSource = ShownPath(context.sourcePath, context.name);
  const std::string shownTarget = ShownPath(context.targetPath, newName);
  ShowStep(context, shownSource, "Moving: ");
  MoveEntry(context, EntryPath(context.name), newName, context.name, shownTarget);
}

// A directory can go neither into itself nor below itself, whatever names lead there: that is
// refused before anything is written.
bool RefusedIntoItself(const OperationContext& context, const std::string& source,
                       const std::string& target, const std::string& newName, OperationKind kind) {
  if (!LeadsIntoItself(source, target)) return false;
  const LONG answer = ReportOperationError(kIntoItself, context.name, newName.c_str(), kind);
  if (answer == kAnswerCancel) cancelAll = 1;
  skipEntry = 1;
  return true;
}

void TreeCopyStep(OperationContext& context) {
  std::string newName;
  if (!ChooseNewName(context, newName)) return;
  std::string source = ShownPath(context.sourcePath, context.name);
  std::string target = ShownPath(context.targetPath, newName);
  ProgressStep(progressDialog, source.c_str());
  // The walk names the two top directories literally and shows their plain paths.
  const std::string sourceEntry = EntryPath(context.sourcePath, context.name);
  const std::string targetEntry = EntryPath(context.targetPath, newName);
  if (RefusedIntoItself(context, sourceEntry, targetEntry, newName, CopyKind(context))) return;
  int rc;
  for (;;) {
    rc = TreeOperationOn(sourceEntry, targetEntry, source, target, TreeCopy);
    if (rc == kTreeDone || rc == kTreeCancelled) break;
    const LONG answer = ReportOperationError(rc, context.name, newName.c_str(), CopyKind(context));
    if (answer == kAnswerCancel) cancelAll = 1;
    if (answer != kAnswerRetry) break;
  }
  if (rc == kTreeCancelled) return;
  if (rc != kTreeDone) {
    skipEntry = 1;
    return;
  }
  AddToPanelLater(context.targetList, context.targetIndex, newName);
  ShowSpaceAfterEntry(context, context.targetIndex);
}

void MoveDirectoryStep(OperationContext& context) {
  std::string newName;
  if (!ChooseNewName(context, newName)) return;
  const std::string shownSource = ShownPath(context.sourcePath, context.name);
  const std::string shownTarget = ShownPath(context.targetPath, newName);
  ProgressStep(progressDialog, shownSource.c_str());
  const std::string source = EntryPath(context.sourcePath, context.name);
  if (RefusedIntoItself(context, source, EntryPath(context.targetPath, newName), newName, kOpMove))
    return;
  MoveEntry(context, source, newName, shownSource, shownTarget);
}
