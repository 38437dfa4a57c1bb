/*
 * Holds the progress dialog's shared handle and counters, and sets the information line's text.
 */
#include "ops/progress.h"
#include "panels/panelmodel.h"

HWND progressDialog = NULLHANDLE;
LONG progressTotal = 0;
LONG progressDone = 0;

void SetInfoLine(PCSZ text) { WinSetWindowText(infoLine, text); }
