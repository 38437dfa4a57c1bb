// Delete: the warning asked once before the entries, and the deletion of each entry, which
// also removes the source of a cross-drive move once its copy is whole.
#include <cstdio>
#include <cstring>
#include <string>

#include "programstate/globals.h"
#include "config/settings.h"
#include "ops/operation.h"
#include "ops/progress.h"
#include "ops/tree.h"
#include "ops/worker.h"
#include "panels/itemline.h"
#include "programstate/panel.h"
#include "panels/panelmodel.h"
#include "platform/dos.h"
#include "programstate/mainthread.h"

namespace {

bool IsDelete(const OperationContext& context) { return context.code == kFnDelete; }

OperationKind KindOf(const OperationContext& context) {
  return IsDelete(context) ? kOpDelete : kOpMove;
}

// A real directory, not a link to one: a link is deleted as a link.
bool IsDirectory(PCSZ name) {
  FILEFINDBUF3 found{};
  return FindEntryExactly(name, MUST_HAVE_DIRECTORY | FILE_DIRECTORY | FILE_HIDDEN | FILE_SYSTEM,
                          found) &&
         !found.fLink;
}

// The entry's full path: the source directory, a "\" unless it ends in one, the name.
std::string FullSource(const OperationContext& context) {
  std::string path = context.sourcePath;
  if (path.empty() || path.back() != '\\') path += '\\';
  return path + context.name;
}

// The entry has gone from the source panel: the next selected entry has moved up into its row.
void RemoveFromSource(OperationContext& context) {
  context.resume = context.current - 1;
  const HWND list = context.sourceList;
  const LONG row = context.current;
  ChangePanels([list, row] { RemoveItem(list, row); });
  ++context.removedRows;
  if (context.multi && RedrawDue(context.spaceShown))
    ChangePanels([list, side = context.sourceIndex] { ShowFreeSpace(list, panels[side].drive); });
}

// For the source deletion of a cross-drive move: whether the file is still what its copy read.
// A file written to since stays, and the user is told; the entry stays selected.
bool SourceStillAsCopied(const OperationContext& context) {
  MovedFileRecord& moved = LastMovedFile();
  EntryStamp now;
  const bool same =
      moved.valid && moved.name == context.name &&
      QueryEntryStamp(korvane::platform::LiteralName(context.name).c_str(), now) == NO_ERROR &&
      SameEntryStamp(moved.stamp, now);
  moved.valid = false;
  if (same) return true;
  const std::string text =
      "The file changed while it was moved, so it was kept:\n" + FullSource(context);
  WinMessageBox(HWND_DESKTOP, mainFrame, text.c_str(), "Korvane - Error!", 99,
                MB_OK | MB_ERROR | MB_MOVEABLE);
  return false;
}

void DeleteFileEntry(OperationContext& context) {
  if (IsDelete(context)) {
    const std::string full = FullSource(context);
    if (context.multi) {
      ProgressStep(progressDialog, full.c_str());
    } else {
      const std::string text = "Deleting: " + full + "..";
      SetInfoLine(text.c_str());
    }
  }
  if (cancelAll) return;
  if (!IsDelete(context) && !SourceStillAsCopied(context)) {
    skipEntry = 1;
    return;
  }
  if (!DeleteWithQuestion(korvane::platform::LiteralName(context.name).c_str(), context.name,
                          KindOf(context))) {
    skipEntry = 1;
    return;
  }
  RemoveFromSource(context);
}

// Removes the tree; for a cross-drive move only what its copy carried over whole.
int DeleteTree(const OperationContext& context, std::string& full) {
  if (IsDelete(context)) {
    std::string none;
    return TreeOperationOn(korvane::platform::LiteralPath(context.sourcePath, context.name), none,
                           full, none, TreeDelete);
  }
  const TreeCopyRecord& record = LastTreeCopy();
  // Without the copy's own account of what arrived, nothing of the source may go.
  if (record.source != full || record.cancelled) return kTreeLeftInPlace;
  return TreeDeleteCopied(full, record);
}

void DeleteDirectoryEntry(OperationContext& context) {
  std::string full = FullSource(context);
  if (IsDelete(context)) ProgressStep(progressDialog, full.c_str());
  if (cancelAll) return;
  int rc;
  for (;;) {
    rc = DeleteTree(context, full);
    if (rc == kTreeDone || rc == kTreeCancelled || rc == kTreeLeftInPlace) break;
    const LONG answer = ReportOperationError(rc, full.c_str(), "", KindOf(context));
    if (answer == kAnswerCancel) cancelAll = 1;
    if (answer != kAnswerRetry) break;
  }
  if (!IsDelete(context)) ForgetLastTreeCopy();
  if (rc == kTreeCancelled) return;
  if (rc != kTreeDone) {
    skipEntry = 1;
    return;
  }
  RemoveFromSource(context);
}

}  // namespace

void DeleteWarningStep(OperationContext& context) {
  PCSZ text = nullptr;
  if (settings.warnSingleFile && context.selFiles == 1 && context.selDirs == 0)
    text = "You are about to delete a file!\n\nAre you completely sure?";
  else if (settings.warnSingleDir && context.selFiles == 0 && context.selDirs == 1)
    text = "You are about to delete a directory!\n\nAre you completely sure?";
  else if ((settings.warnMultiple && context.selFiles > 1) || context.selDirs > 1)
    text = "You are about to delete file(s) and/or subdirectory(s)!\n\nAre you completely sure?";
  if (text == nullptr) return;
  const ULONG answer = WinMessageBox(HWND_DESKTOP, mainFrame, text, "Korvane - Delete Warning!", 99,
                                     MB_YESNO | MB_WARNING | MB_MOVEABLE);
  if (answer != MBID_YES) cancelAll = 1;
}

void DeleteStep(OperationContext& context) {
  if (IsDirectory(context.name))
    DeleteDirectoryEntry(context);
  else
    DeleteFileEntry(context);
}
