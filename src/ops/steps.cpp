// The per-entry steps that the dispatcher's loop calls, and the few calls it makes before and
// after the loop for the archivers. The archiver and user-function work arrives with those
// operations; until then each step here
// does nothing and reports the entry as done (skipEntry stays 0, resume stays at the entry),
// so the loop around them can already be run and checked. None of them touches the disk.
#include "ops/operation.h"

#include "config/settings.h"

// Adds the entry's name to the archiver command being assembled.
void ArchiveAddStep(OperationContext&) {}

// Lists an archive into the viewer.
void ArcListStep(OperationContext&) {}

// Unpacks an archive into the target directory.
void UnarchiveStep(OperationContext&) {}

// Runs a user function; 0 goes on with the next entry.
int UserFunctionStep(OperationContext&, LONG, PCSZ) { return 0; }

// Starts the archiver command for context.archiver and context.archivePath.
void ArchiveBeginStep(OperationContext&) {}

// Runs the assembled archiver command (variant 0 for Archive, 1 for Archive (B)).
void ArchiveRunStep(OperationContext&, int) {}

bool UserFunctionNeedsNoSelection(LONG number) {
  if (number < 0 || number >= settings.userFunctionCount ||
      static_cast<size_t>(number) >= settings.userFunctions.size())
    return false;
  return settings.userFunctions[number].ReqSelection == 0;
}

// Opening a file by its extension (programs, command files, archives, user functions).
int OpenFileStep(ULONG, PCSZ) { return 0; }
