// The commands "w/c Select" and "w/c Deselect" (message 1002): they ask for the wildcards with
// the entry dialog and select or deselect the matching rows.
#pragma once

#include "pm/pm.h"

// Runs on the main thread.
void SelectByWildcardCommand(HWND list, int select, int panelIndex);

// Runs the entry dialog (600) modally, owned by the main frame, with the prompt in dialogText;
// it leaves the typed text in dialogText (empty on Cancel). Tests put their own answer in its
// place.
extern void (*RunWildcardPrompt)();
void RunEntryDialogPrompt();
