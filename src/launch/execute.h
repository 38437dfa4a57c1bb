// Running an .exe or .com file after the user has chosen its session kind, its arguments and
// its options in the execute dialog (dialog 400).
#pragma once

#include "pm/pm.h"
#include "pm/pmstart.h"
#include "resources/windowids.h"

// The longest program path and argument text the dialog hands back.
constexpr int kExecuteTextMax = 256;

// What the dialog leaves behind when it ends with Execute: the program in dialogText, the
// session button in dialogMode (0 or 404 to 407), and these.
extern CHAR executeArguments[kExecuteTextMax + 1];
extern LONG executeChildApplication;
extern LONG executeToFront;

// Asks the user how to run the program at path, then starts it without waiting. Runs on the
// worker (opening an entry) or any thread with a queue; the dialog is modal on that thread.
void ExecuteProgram(PCSZ path);

// The dialog procedure of dialog 400.
MRESULT ExecuteDialogProc(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2);

// The session button preselected for an application type (1, 2, 3 or 7).
SHORT ExecutePreselection(ULONG appType);
// The starter's session category for the button the dialog ended with.
ULONG ExecuteCategory(SHORT mode);
// The program details for the dialog's choices; executable points into dialogText and the
// empty texts into a buffer of the caller's.
void FillExecuteDetails(PROGDETAILS& details, SHORT mode, LONG toFront, PSZ empty);
// The text shown when the starter refused with this error code.
PCSZ ExecuteErrorText(ULONG errorCode);

// The starter ExecuteProgram calls; tests put their own here to see what would be started.
extern HAPP (*executeStartApp)(HWND notify, PPROGDETAILS details, PCSZ parameters, PVOID reserved,
                               ULONG flags);
