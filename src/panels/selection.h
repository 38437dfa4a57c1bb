// Selection by hand and by wildcard.
#pragma once

#include "pm/pm.h"

// Sets every row of the source panel's list to state with DWM_SETSELECTION; no notifications.
LONG SelectAll(HWND window, SHORT state);
// Sets to state every row of list whose entry's name matches the lower-case pattern.
void SelectWildcard(HWND list, PCSZ pattern, SHORT state);
// 1 when the lower-case name (no marker) matches the lower-case pattern.
int MatchWildcard(PCSZ name, PCSZ pattern);
// Copies source into destination (which may be the same buffer) with ASCII A-Z lowered.
int LowerCopy(PCSZ source, PSZ destination);

// The commands "All" (message 1001), run on the main thread, and "None", run on the worker.
void SelectAllCommand(HWND list, int panelIndex);
void DeselectAllCommand(HWND list, int panelIndex);
