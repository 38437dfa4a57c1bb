// MakeDir: asks for a name with the directory-name dialog (900) and creates that directory in
// the source panel's directory, adding it to the panel in place.
#include <cstdio>
#include <cstring>

#include "dialogdrawing/dialogdrawing.h"
#include "ops/operation.h"
#include "ops/progress.h"
#include "ops/worker.h"
#include "panels/itemline.h"
#include "panels/panelmodel.h"
#include "platform/dos.h"
#include "programstate/globals.h"
#include "programstate/panel.h"
#include "programstate/mainthread.h"

namespace {

constexpr LONG kNameLimit = 256;

MRESULT InitDirectoryNameDialog(HWND dialog) {
  CentreWindow(dialog, mainFrame);
  WinSendDlgItemMsg(dialog, IDC_DIRNAME_NAME, EM_SETTEXTLIMIT, MPFROMSHORT(kNameLimit), MPVOID);
  WinSetActiveWindow(HWND_DESKTOP, dialog);
  WinSetFocus(HWND_DESKTOP, WinWindowFromID(dialog, IDC_DIRNAME_NAME));
  return MRFROMLONG(TRUE);
}

}  // namespace

MRESULT DirectoryNameDialogProc(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_INITDLG: return InitDirectoryNameDialog(dialog);
    case WM_PAINT: PaintCommonDialog(dialog, true, {}, {}); return 0;
    case WM_COMMAND:
      if (SHORT1FROMMP(mp1) == DID_OK) {
        WinQueryDlgItemText(dialog, IDC_DIRNAME_NAME, kNameLimit + 1, dialogText);
        WinDismissDlg(dialog, DID_OK);
      } else if (SHORT1FROMMP(mp1) == DID_CANCEL) {
        dialogText[0] = '\0';
        WinDismissDlg(dialog, DID_CANCEL);
      }
      return 0;
    default: return WinDefDlgProc(dialog, msg, mp1, mp2);
  }
}

// The panel is read and changed on the main thread, which owns it; the dialog runs here.
void MakeDirOperation(OperationContext& context) {
  Panel& panel = panels[context.sourceIndex];
  bool loaded = false;
  int drive = 0;
  CHAR path[CCHMAXPATH] = "";
  RunOnMainThread([&] {
    loaded = panel.loaded != 0;
    drive = panel.drive;
    std::snprintf(path, sizeof path, "%s", panel.path);
  });
  if (!loaded) return;
  dialogText[0] = '\0';
  WinDlgBox(HWND_DESKTOP, mainFrame, DirectoryNameDialogProc, NULLHANDLE, IDD_DIRECTORYNAME,
            nullptr);
  if (dialogText[0] == '\0') return;
  // The name is relative to the panel's directory and may not reach out of it.
  if (!IsValidName(dialogText)) {
    SetInfoLine("Illegal characters in directory name!");
    return;
  }
  CHAR name[kEntryNameSize + 1];
  std::snprintf(name, sizeof name, "%s", dialogText);
  APIRET rc = DosSetDefaultDisk(static_cast<ULONG>(drive));
  if (rc == NO_ERROR) rc = DosSetCurrentDir(path);
  if (rc == NO_ERROR) rc = DosCreateDir(name, nullptr);
  if (rc != NO_ERROR) {
    std::snprintf(context.text, sizeof context.text, "Unable to create directory: %s, RC = %d",
                  dialogText, static_cast<int>(rc));
    SetInfoLine(context.text);
    return;
  }
  RunOnMainThread([&] {
    AddItem(context.sourceList, name, 0);
    if (panel.widthChanged) ChangeDir(panel.path, panel.list);
    ShowInfoLine(context.sourceList);
  });
}
