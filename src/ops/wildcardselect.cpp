// The wildcard selection commands: the prompt through the entry dialog, then the selection
// by the panels' wildcard matcher.
#include "ops/wildcardselect.h"

#include <cstdio>

#include "ops/progress.h"
#include "panels/itemline.h"
#include "panels/panelmodel.h"
#include "panels/selection.h"
#include "programstate/globals.h"
#include "programstate/workerstate.h"

// Passes question and answer through one shared buffer, dialogText: the command writes the prompt
// there, calls the replaceable prompt function, and reads the wildcards back from the same place.
void RunEntryDialogPrompt() {
  WinDlgBox(HWND_DESKTOP, mainFrame, EntryDialogProc, NULLHANDLE, IDD_ENTRY, nullptr);
}

void (*RunWildcardPrompt)() = RunEntryDialogPrompt;

void SelectByWildcardCommand(HWND list, int select, int panelIndex) {
  std::snprintf(dialogText, sizeof dialogText, "%s",
                select ? "Enter selection wildcards:" : "Enter deselection wildcards:");
  RunWildcardPrompt();
  // Whatever the prompt function left, the text now ends inside the buffer.
  dialogText[sizeof dialogText - 1] = '\0';
  if (dialogText[0] == '\0') {
    updateInfoLine = 1;
    return;
  }
  // Lowered in place, so "*.TXT" reaches the matcher as "*.txt".
  LowerCopy(dialogText, dialogText);
  SetInfoLine(select ? "Selecting all files/dirs matching wildcards.."
                     : "Deselecting all files/dirs matching wildcards..");
  // Stays 0 through selecting and counting; it is 1 again before ShowInfoLine runs.
  updateInfoLine = 0;
  SelectWildcard(list, dialogText, select ? 1 : 0);
  CountSelection(list, panelIndex);
  updateInfoLine = 1;
  ShowInfoLine(list);
}
