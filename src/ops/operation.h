// The dispatcher's working state for one request, the per-entry steps it calls, the operations
// that run without an entry loop, the dialogs they show, and opening an entry.
#pragma once

#include <functional>
#include <string>

#include "config/settings.h"
#include "platform/dos.h"
#include "pm/pm.h"
#include "resources/windowids.h"

// The modes of the name dialog, passed in dialogMode: what its labels say.
constexpr SHORT kNameRename = 0;
constexpr SHORT kNameCopyAs = 1;
constexpr SHORT kNameClone = 2;
constexpr SHORT kNameMoveAs = 3;
constexpr SHORT kNameRelabel = 4;  // no Cancel, at most 11 characters

// The archive-name dialog's results in dialogMode: the archiver's row, or Cancel.
constexpr SHORT kArchiveCancelled = 5;

struct OperationContext {
  HWND mainWindow;  // the main client, which serves the requests made of it
  LONG code;
  ULONG sourceId;                // 203 or 204
  int sourceIndex, targetIndex;  // 0 or 1
  HWND sourceList, targetList;
  CHAR sourcePath[CCHMAXPATH];
  CHAR targetPath[CCHMAXPATH];
  LONG selFiles, selDirs;
  LONG entries;           // selFiles + selDirs at the start
  int multi;              // entries > 1
  LONG current;           // row of the entry being worked on
  LONG resume;            // the next selected row is searched after this one
  CHAR name[CCHMAXPATH];  // the entry's bare name, relative to the current directory
  CHAR text[272];
  int forceOverwrite;
  int deleteTargetFirst;
  int progressOpened;   // the progress dialog was asked for
  LONGLONG spaceShown;  // when a step last showed a panel's free space (see RedrawDue)
  // The archiver command being assembled for Archive and Archive (B).
  SHORT archiver;
  CHAR archivePath[CCHMAXPATH];
  LONG archiveCommandLength;
  // Rows of the source list the request removed so far (moved or deleted entries).
  LONG removedRows;
};

// Whether the operations show their progress and keep the panels right while they run; the
// environment variable KORVANE_OPERATION_DISPLAY=off switches both off (the progress dialog is
// not opened and the panels keep what they showed until they are read again), so that a
// benchmark can measure what they cost.
bool OperationDisplayOn();
// Hands a change of a panel that a running request made to the main thread without waiting
// for it (see PostToMainThread); nothing when the display is switched off.
void ChangePanels(std::function<void()> change);

// The source of the file a cross-drive move copied last, as it stood before its copy began:
// the move removes the source only while it is still exactly that, so a write made to it
// during or after the copy is never lost with it.
struct MovedFileRecord {
  std::string name;
  EntryStamp stamp;
  bool valid = false;
};
MovedFileRecord& LastMovedFile();

// The per-entry steps of the entry loop. Each runs with the source directory current and the
// entry in context.name, and reports through skipEntry, cancelAll and context.resume.
void CopyFileStep(OperationContext& context);
void TreeCopyStep(OperationContext& context);
void MoveFileStep(OperationContext& context);
void MoveDirectoryStep(OperationContext& context);
void CloneStep(OperationContext& context);
void DeleteStep(OperationContext& context);
void RenameStep(OperationContext& context);
void AttributeStep(OperationContext& context);
void ArchiveAddStep(OperationContext& context);
void ArcListStep(OperationContext& context);
void UnarchiveStep(OperationContext& context);
// Runs user function number for one entry (an empty name: once, without a selection).
// 1 asks the dispatcher to stop.
int UserFunctionStep(OperationContext& context, LONG number, PCSZ name);
// Before and after the loop.
void DeleteWarningStep(OperationContext& context);
void ArchiveBeginStep(OperationContext& context);
void ArchiveRunStep(OperationContext& context, int variant);
void ArchiveDropStep(OperationContext& context);
// True when user function number may run without a selected entry.
bool UserFunctionNeedsNoSelection(LONG number);

// The operations without an entry loop.
void SelectAllOperation(const OperationContext& context);
void DeselectAllOperation(const OperationContext& context);
void WildcardSelectOperation(const OperationContext& context, int select);
void WildcardRenameOperation(OperationContext& context);
void MakeDirOperation(OperationContext& context);
void RelabelOperation(OperationContext& context);
void ReReadOperation(const OperationContext& context);
void RootOperation(const OperationContext& context);
void ParentOperation(const OperationContext& context);
void QuitOperation(const OperationContext& context);

// True when text holds none of the characters that would make it more than one name
// (colon, slash, backslash, double quote, vertical bar). Wildcards and the empty text pass.
bool IsValidName(PCSZ text);

// The name dialog (800): shows currentName under the labels of mode. Afterwards dialogMode is
// 1 and dialogName holds the entered name after OK; dialogMode is 0 and dialogName empty after
// Skip; Cancel sets cancelAll. An empty name after OK means Skip to every caller.
MRESULT NameDialogProc(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2);
void ShowNameDialog(SHORT mode, PCSZ currentName);

// The attributes dialog (700) for the file named in dialogText: afterwards dialogMode is 0
// when the attributes were written, -1 after Skip, else the result of writing; Cancel sets
// cancelAll and skipEntry.
MRESULT AttributesDialogProc(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2);

// A path's status, read and written whole, so that what is not changed is written back as it
// was read. QueryPathStatus puts "Error getting fileinfo" into the information line when the
// status cannot be read.
struct FILESTATUS3;
APIRET QueryPathStatus(PCSZ path, FILESTATUS3& status);
APIRET SetPathStatus(PCSZ path, const FILESTATUS3& status);
// Clears read-only, hidden, system and archived and keeps the dates; writes nothing when the
// status cannot be read.
void ClearAttributes(PCSZ path);

// Writes a drive's volume label (at most 11 characters; on Linux the drive table's label).
APIRET SetVolumeLabel(ULONG drive, PCSZ label);
// Renames every entry of the list's panel whose name matches from (letter case ignored) by
// the edit pattern to. Never replaces an existing entry; failures are not reported.
void WildcardRename(HWND list, PCSZ from, PCSZ to);

// The archive-name dialog (500): dialogText the name, dialogMode the archiver or Cancel.
MRESULT ArchiveNameDialogProc(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2);
// The directory-name dialog (900): dialogText the name, empty after Cancel.
MRESULT DirectoryNameDialogProc(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2);

// Opens a panel's entry: a directory is entered, ".." goes to the parent. The list id is 203
// or 204; the name may carry the directory marker. 0 done, 3 not found, 4 drive or 5
// directory not made current; later kinds of files answer from OpenFileStep.
int OpenEntry(ULONG listId, PCSZ name);
// What opening a file that exists does, by its name (relative to the current directory).
int OpenFileStep(ULONG listId, PCSZ name);

// Move and Move as become their cross-drive forms when the two paths begin with different
// drive letters; every other code stays.
LONG MoveAcrossDrives(LONG code, PCSZ sourcePath, PCSZ targetPath);

// Looks name up in the current directory with the search's attribute mask. The name is
// matched exactly, so a name with "*" or "?" in it is never taken for another entry that it
// matches, nor a name for another that differs from it in letter case only.
struct FILEFINDBUF3;
bool FindEntryExactly(PCSZ name, ULONG mask, FILEFINDBUF3& found);

// The name of an entry from its display line: the first nameWidth + 1 characters (UTF-8 code
// points) without the spaces that end them.
void NameFromDisplayLine(PCSZ line, LONG nameWidth, PSZ name, ULONG size);

// The progress bar's position (0 to 100) before the step after previous of total entries.
LONG ProgressPosition(LONG previous, LONG total);
