/*
 * Defines the window handles, texts and layout values that the whole program shares, and shows a
 * notification through the hook when one is set, otherwise in a message box.
 */
#include "programstate/globals.h"

CHAR programDir[CCHMAXPATH] = "";
CHAR titleText[80] = "";
CHAR appName[40] = "Korvane";
CHAR authorLines[2][80] = {"", ""};
HAB mainAnchor = NULLHANDLE;
HMQ mainQueue = NULLHANDLE;
HWND mainFrame = NULLHANDLE;
HWND mainClient = NULLHANDLE;
HPOINTER waitPointer = NULLHANDLE;
HWND infoLine = NULLHANDLE;
int largeLayout = 0;
LONG visibleLines = 0;
LONG openIndex = 0, openListId = 0;

void (*notificationHook)(HWND owner, PCSZ text) = nullptr;

void ShowNotification(HWND owner, PCSZ text) {
  // The hook replaces the box: it runs on the calling thread, and no box follows.
  if (notificationHook != nullptr) {
    notificationHook(owner, text);
    return;
  }
  WinMessageBox(HWND_DESKTOP, owner, text, "Korvane notification!", 99,
                MB_OK | MB_WARNING | MB_MOVEABLE);
}
