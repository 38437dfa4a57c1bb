// Starting other programs: every program the file manager runs goes through StartProgram.
#pragma once

#include "pm/pm.h"

// Application types: DosQueryAppType's encoding plus the private full-screen DOS value.
constexpr LONG kAppTypeQuery = 0;
constexpr LONG kAppTypeFullScreen = 1;
constexpr LONG kAppTypeWindowed = 2;
constexpr LONG kAppTypePM = 3;
constexpr LONG kAppTypeDosBit = 0x20;
constexpr LONG kAppTypeDosFullScreen = 3544;
constexpr LONG kAppType32Bit = 0x4000;

// Starts program (empty: the default command processor) with the parameter text; windowFlags
// is 0 or SWP_MINIMIZE. With wait set, the main client is disabled and the calling thread (the
// worker) blocks until this program has ended or the progress dialog's Cancel ends the wait;
// the main client's busy state is then what it was before. 0 started (and, with wait, ended),
// kWaitCancelled started and the wait cancelled, -1 failed (reported with "Error executing
// %s!").
constexpr int kWaitCancelled = 1;
int StartProgram(PCSZ program, PCSZ parameters, LONG appType, ULONG windowFlags, int wait);

// The session category the starter gets for an application type.
ULONG SessionCategory(LONG appType);

// The details of a visible session of the category for executable, with no parameters, title,
// start-up directory, icon or environment of its own (the texts point to empty) and no window
// placement yet.
PROGDETAILS SessionDetails(ULONG category, PSZ executable, PSZ empty);

// The standard open-file dialog: 0 and the chosen file in result (CCHMAXPATH), or 1.
int FileDialog(PCSZ title, PCSZ specification, PSZ result);
