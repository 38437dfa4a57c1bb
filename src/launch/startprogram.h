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
// is 0 or SWP_MINIMIZE. With wait set, blocks until message 3001 reaches the object window.
// 0 started, -1 failed (reported with "Error executing %s!").
int StartProgram(PCSZ program, PCSZ parameters, LONG appType, ULONG windowFlags, int wait);

// The session category the starter gets for an application type.
ULONG SessionCategory(LONG appType);

// The standard open-file dialog: 0 and the chosen file in result (CCHMAXPATH), or 1.
int FileDialog(PCSZ title, PCSZ specification, PSZ result);
