#include "launch/startprogram.h"

#include <cstdio>
#include <cstring>

#include "platform/dos.h"
#include "programstate/globals.h"
#include "programstate/workerstate.h"

ULONG SessionCategory(LONG appType) {
  appType &= ~kAppType32Bit;
  if (appType & kAppTypeDosBit) return PROG_WINDOWEDVDM;
  if (appType == kAppTypeDosFullScreen) return PROG_VDM;
  if (appType == kAppTypePM) return PROG_PM;
  if (appType == kAppTypeFullScreen) return PROG_FULLSCREEN;
  return PROG_WINDOWABLEVIO;
}

int StartProgram(PCSZ program, PCSZ parameters, LONG appType, ULONG windowFlags, int wait) {
  if (appType == kAppTypeQuery && program != nullptr && *program != '\0') {
    ULONG queried = 0;
    if (DosQueryAppType(program, &queried) == NO_ERROR) appType = static_cast<LONG>(queried);
  }

  CHAR empty[1] = "";
  CHAR executable[CCHMAXPATH];
  std::snprintf(executable, sizeof executable, "%s", program ? program : "");
  PROGDETAILS details{};
  details.Length = sizeof(PROGDETAILS);
  details.progt.progc = SessionCategory(appType);
  details.progt.fbVisible = SHE_PROTECTED;
  details.pszTitle = empty;
  details.pszExecutable = executable;
  details.pszParameters = nullptr;
  details.pszStartupDir = empty;
  details.pszIcon = empty;
  details.pszEnvironment = nullptr;
  details.swpInitial.fl = windowFlags;
  details.swpInitial.hwndInsertBehind = mainFrame;

  if (wait) {
    // An end-of-wait left over from a program nobody waited for (one started without waiting
    // that has ended since) would end this wait at once, before the program has even begun.
    QMSG stale;
    while (WinPeekMsg(WinQueryAnchorBlock(objectWindow), &stale, objectWindow, WM_ENDWAIT,
                      WM_ENDWAIT, PM_REMOVE)) {}
    awaitingProgram = 1;
    WinSetPointer(HWND_DESKTOP, waitPointer);
    SetBusy(1);
  }
  const HAPP app = WinStartApp(mainClient, &details, parameters ? parameters : "", nullptr, 0);
  if (app == NULLHANDLE) {
    awaitingProgram = 0;
    SetBusy(0);
    CHAR text[CCHMAXPATH + 32];
    std::snprintf(text, sizeof text, "Error executing %s!", executable);
    ShowNotification(mainClient, text);
    return -1;
  }
  if (wait) {
    // Only the end-of-wait message is taken; everything else stays queued for later.
    QMSG qmsg;
    WinGetMsg(WinQueryAnchorBlock(objectWindow), &qmsg, objectWindow, WM_ENDWAIT, WM_ENDWAIT);
  }
  return 0;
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
