// The flags and buffers the main thread and the worker share.
#include "programstate/workerstate.h"

#include "programstate/globals.h"

HWND objectWindow = NULLHANDLE;

std::atomic<LONG> cancelAll = 0;
std::atomic<LONG> skipEntry = 0;
std::atomic<LONG> overwriteAll = 0;
std::atomic<LONG> busy = 0;
SHORT dialogMode = 0;
CHAR dialogText[312] = "";
CHAR dialogName[256] = "";

std::atomic<LONG> applyDriveButtons = 0;
std::atomic<LONG> applyFunctionButtons = 0;
std::atomic<LONG> applyPathBoxes = 0;
std::atomic<LONG> applyLists = 0;

std::atomic<LONG> awaitingProgram = 0;

void SetBusy(LONG flag) {
  // Stored first, so a handler that runs during WinEnableWindow already reads the new value.
  busy = flag;
  // Calls do not nest: after SetBusy(1) twice, a single SetBusy(0) enables the client window
  // again.
  WinEnableWindow(mainClient, flag == 0);
}
