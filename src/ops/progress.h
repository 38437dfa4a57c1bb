// The information line, the progress dialog (300), the error dialog (200) and the entry
// dialog (600, kept with the launcher, which asks with it too): how the file operations talk
// to the user.
#pragma once

#include "launch/entrydialog.h"
#include "pm/pm.h"
#include "programstate/globals.h"
#include "resources/windowids.h"

constexpr ULONG kCloseProgress = 1020;  // command that closes the progress dialog

extern HWND progressDialog;
extern LONG progressTotal;
extern LONG progressDone;

// The progress dialog's procedure (loaded modeless by the main window on message 1000), and
// its two steps, called from the worker.
MRESULT ProgressDialogProc(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2);
void ProgressTitle(HWND dialog, PCSZ text);
void ProgressStep(HWND dialog, PCSZ text);
// The shortest time in milliseconds between two redraws that the steps of a long operation
// cause (the progress dialog, the free space of a panel): steps in between are counted but not
// shown, so thousands of small files are not slowed by their display. 0 shows every step.
extern LONG redrawInterval;
// True when the last redraw recorded in last is at least redrawInterval ago; then last is now.
bool RedrawDue(LONGLONG& last);
// Empties the title, the counter and the current file until the next step fills them.
void ProgressClearTexts(HWND dialog);

// The error dialog: shows what failed on which names and answers what the user chose. A dialog
// that cannot be shown or ends without an answer counts as Cancel.
enum OperationKind { kOpCopy, kOpMove, kOpDelete, kOpRename, kOpAttributes, kOpRelabel };
enum ErrorAnswer : LONG {
  kAnswerRetry = 0,     // "Retry", or "Yes" to replacing an existing target
  kAnswerCancel = 1,    // "Cancel": the whole request stops
  kAnswerAllFiles = 2,  // "All files": replace this and every further existing target
  kAnswerSkip = 3,      // "Skip file": go on with the next entry
};
ErrorAnswer ReportOperationError(LONG code, PCSZ first, PCSZ second, OperationKind kind);
