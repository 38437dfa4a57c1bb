// The settings notebook: dialog 2000 with its six pages, run modally by the main window's
// "~Configure". Use and Save change the live settings (Save also writes the settings file),
// Load reads the file again into the open pages, Cancel puts back what the pages changed.
#pragma once

#include "pm/pm.h"

// What the main window has to refresh once the notebook has closed. configChanged: Use or
// Save ran (Cancel clears it); driveButtonsChanged: the drive buttons were stored (always by
// Use and Save); bindingsChanged: a binding or a user function was stored.
extern LONG configChanged, driveButtonsChanged, bindingsChanged;

MRESULT NotebookDialogProc(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2);

// Runs dialog 2000 modally, parent the desktop and owner the main frame.
void RunSettingsNotebook();
