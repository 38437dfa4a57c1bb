// The per-entry steps that the dispatcher's loop calls, and the few calls it makes before and
// after the loop for the archivers. Each hands its entry to the launcher with the request's
// directories and flags.
#include "ops/operation.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "config/settings.h"
#include "launch/archivers.h"
#include "launch/openfile.h"
#include "launch/userfunction.h"
#include "ops/progress.h"
#include "ops/worker.h"
#include "programstate/panel.h"

// Adds the entry's name to the archiver command being assembled.
void ArchiveAddStep(OperationContext& context) { AddArchiveName(context.name); }

namespace {

// The entry's full path for the progress dialog or the information line: the progress dialog
// shows it when the request has several entries, else the line shows it after what.
void ShowArchiveEntry(OperationContext& context, bool rootSeparator, PCSZ what) {
  std::string path = context.sourcePath;
  if (rootSeparator ? path.empty() || path.back() != '\\' : path.size() > 3) path += '\\';
  path += context.name;
  if (context.multi)
    ProgressStep(progressDialog, path.c_str());
  else
    SetInfoLine((what + path + "..").c_str());
}

}  // namespace

// Lists an archive into the viewer; with several entries each viewer is waited for.
void ArcListStep(OperationContext& context) {
  ShowArchiveEntry(context, true, "Listing archive: ");
  const int k = IdentifyArchive(context.name);
  if (k != 0) ListArchive(context.name, k, context.multi);
}

// Unpacks an archive into the target directory, which is read again at the end.
void UnarchiveStep(OperationContext& context) {
  ShowArchiveEntry(context, false, "Unarchiving: ");
  if (ExtractArchive(context.name, context.sourcePath, context.targetPath, context.code))
    panels[context.targetIndex].widthChanged = 1;
}

// Runs a user function; 0 goes on with the next entry, 1 stops the request.
int UserFunctionStep(OperationContext& context, LONG number, PCSZ name) {
  return RunUserFunction(context.sourceId, name, context.sourcePath, context.targetPath, number,
                         &cancelAll, &skipEntry, context.multi);
}

// Starts the archiver command for context.archiver and context.archivePath; a command that
// cannot be started or written stops the request.
void ArchiveBeginStep(OperationContext& context) {
  const ArchiverDef& archiver = settings.archivers[context.archiver];
  if (!BeginArchiveCommand(archiver.archiveCmd, archiver.archiveSwitches, context.archivePath, 0))
    cancelAll = 1;
}

// Runs the assembled archiver command (variant 0 for Archive, 1 for Archive (B)).
void ArchiveRunStep(OperationContext&, int variant) { RunArchiveCommand(variant); }

// Closes the command of a cancelled Archive request without running it.
void ArchiveDropStep(OperationContext&) { DropArchiveCommand(); }

bool UserFunctionNeedsNoSelection(LONG number) {
  if (number < 0 || number >= settings.userFunctionCount ||
      static_cast<size_t>(number) >= settings.userFunctions.size())
    return false;
  return settings.userFunctions[number].ReqSelection == 0;
}

// Opening a file by its extension (programs, command files, archives, user functions).
int OpenFileStep(ULONG listId, PCSZ name) { return OpenFile(listId, name); }
