// The information line, the progress dialog (300), the error dialog (200) and the entry
// dialog (600): how the file operations talk to the user.
#pragma once

#include "pm/pm.h"
#include "programstate/globals.h"

constexpr ULONG IDD_ERROR = 200;
constexpr ULONG IDD_PROGRESS = 300;
constexpr ULONG IDD_ENTRY = 600;
constexpr ULONG kCloseProgress = 1020;  // command that closes the progress dialog

extern HWND progressDialog;
extern LONG progressTotal;
extern LONG progressDone;

// The progress dialog's procedure (loaded modeless by the main window on message 1000), and
// its two steps, called from the worker.
MRESULT ProgressDialogProc(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2);
void ProgressTitle(HWND dialog, PCSZ text);
void ProgressStep(HWND dialog, PCSZ text);

// The error dialog: 0 retry or yes, 1 cancel, 2 all files, 3 skip file.
enum OperationKind { kOpCopy, kOpMove, kOpDelete, kOpRename, kOpAttributes, kOpRelabel };
LONG ReportOperationError(LONG code, PCSZ first, PCSZ second, OperationKind kind);

// The entry dialog's procedure: prompt in dialogText, answer in dialogText and cancelAll.
MRESULT EntryDialogProc(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2);
