// The entry dialog (600): one line of text under a prompt. The operations ask for wildcards
// with it, the user functions for their questions, command files for their arguments.
#pragma once

#include "pm/pm.h"
#include "resources/windowids.h"

// The dialog's procedure: prompt in dialogText, answer in dialogText and cancelAll.
MRESULT EntryDialogProc(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2);
