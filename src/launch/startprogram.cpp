#include "launch/startprogram.h"

#include <cstdio>
#include <cstring>

#include "platform/dos.h"
#include "programstate/globals.h"
#include "programstate/workerstate.h"

namespace {

// A number of its own for each wait, never 0 (0 is "no wait"), so that a Cancel names the wait
// it ended and cannot end a later one.
LONG NextWaitNumber() {
  static ULONG last = 0;
  ++last;
  if (static_cast<LONG>(last) <= 0) last = 1;
  return static_cast<LONG>(last);
}

// Only message 3001 is taken; everything else stays queued for later. The main client posts
// one for every started program that ends, with its handle, and the progress dialog's Cancel
// one with no handle and the number of the wait it ended; the others are dropped. Whoever
// clears awaitingProgram first ends the wait: the Cancel has already given the client back
// then; at the program's own end the worker gives it back as it was before the wait, so that
// an operation that runs with the client disabled keeps it so.
int WaitForProgram(HAPP app, LONG waitNumber, LONG busyBefore) {
  const HAB hab = WinQueryAnchorBlock(objectWindow);
  QMSG qmsg;
  while (WinGetMsg(hab, &qmsg, objectWindow, WM_ENDWAIT, WM_ENDWAIT)) {
    const ULONG ended = LONGFROMMP(qmsg.mp1);
    if (ended == 0 && static_cast<LONG>(LONGFROMMP(qmsg.mp2)) == waitNumber) return kWaitCancelled;
    if (ended != app) continue;
    LONG expected = waitNumber;
    if (!awaitingProgram.compare_exchange_strong(expected, 0)) return kWaitCancelled;
    SetBusy(busyBefore);
    return 0;
  }
  return 0;
}

}  // namespace

ULONG SessionCategory(LONG appType) {
  appType &= ~kAppType32Bit;
  if (appType & kAppTypeDosBit) return PROG_WINDOWEDVDM;
  if (appType == kAppTypeDosFullScreen) return PROG_VDM;
  if (appType == kAppTypePM) return PROG_PM;
  if (appType == kAppTypeFullScreen) return PROG_FULLSCREEN;
  return PROG_WINDOWABLEVIO;
}

PROGDETAILS SessionDetails(ULONG category, PSZ executable, PSZ empty) {
  PROGDETAILS details{};
  details.Length = sizeof(PROGDETAILS);
  details.progt.progc = category;
  details.progt.fbVisible = SHE_PROTECTED;
  details.pszTitle = empty;
  details.pszExecutable = executable;
  details.pszParameters = nullptr;
  details.pszStartupDir = empty;
  details.pszIcon = empty;
  details.pszEnvironment = nullptr;
  return details;
}

int StartProgram(PCSZ program, PCSZ parameters, LONG appType, ULONG windowFlags, int wait) {
  if (appType == kAppTypeQuery && program != nullptr && *program != '\0') {
    ULONG queried = 0;
    if (DosQueryAppType(program, &queried) == NO_ERROR) appType = static_cast<LONG>(queried);
  }

  CHAR empty[1] = "";
  CHAR executable[CCHMAXPATH];
  std::snprintf(executable, sizeof executable, "%s", program ? program : "");
  PROGDETAILS details = SessionDetails(SessionCategory(appType), executable, empty);
  details.swpInitial.fl = windowFlags;
  details.swpInitial.hwndInsertBehind = mainFrame;

  LONG waitNumber = 0;
  LONG busyBefore = 0;
  if (wait) {
    // Ends of programs nobody waited for, and Cancels of earlier waits, are of no use to this
    // wait; they are dropped now rather than looked at one by one below.
    QMSG stale;
    while (WinPeekMsg(WinQueryAnchorBlock(objectWindow), &stale, objectWindow, WM_ENDWAIT,
                      WM_ENDWAIT, PM_REMOVE)) {}
    waitNumber = NextWaitNumber();
    busyBefore = busy;
    awaitingProgram = waitNumber;
    WinSetPointer(HWND_DESKTOP, waitPointer);
    SetBusy(1);
  }
  const HAPP app = WinStartApp(mainClient, &details, parameters ? parameters : "", nullptr, 0);
  if (app == NULLHANDLE) {
    if (wait) {
      awaitingProgram = 0;
      SetBusy(busyBefore);
    }
    CHAR text[CCHMAXPATH + 32];
    std::snprintf(text, sizeof text, "Error executing %s!", executable);
    ShowNotification(mainClient, text);
    return -1;
  }
  return wait ? WaitForProgram(app, waitNumber, busyBefore) : 0;
}

int FileDialog(PCSZ title, PCSZ specification, PSZ result) {
  FILEDLG dialog;
  std::memset(&dialog, 0, sizeof dialog);
  dialog.cbSize = sizeof dialog;
  dialog.fl = FDS_OPEN_DIALOG | FDS_CENTER;
  CHAR titleCopy[CCHMAXPATH];
  std::snprintf(titleCopy, sizeof titleCopy, "%s", title ? title : "");
  dialog.pszTitle = titleCopy;
  std::snprintf(dialog.szFullFile, sizeof dialog.szFullFile, "%s",
                specification ? specification : "");
  if (WinFileDlg(HWND_DESKTOP, mainClient, &dialog) == NULLHANDLE || dialog.lReturn != DID_OK)
    return 1;
  std::snprintf(result, CCHMAXPATH, "%s", dialog.szFullFile);
  return 0;
}
