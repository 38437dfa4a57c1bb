// The name dialog (800): asks for the new name of an entry that is renamed, copied or moved
// under another name, or cloned, and for a drive's new label. The mode chooses the labels.
#include <cstdio>
#include <cstring>

#include "programstate/globals.h"
#include "dialogdrawing/dialogdrawing.h"
#include "ops/operation.h"
#include "programstate/mainthread.h"
#include "ops/progress.h"
#include "ops/worker.h"

namespace {

constexpr ULONG kOldName = IDC_NAME_OLD;
constexpr ULONG kNewName = IDC_NAME_NEW;
constexpr ULONG kWhatLabel = IDC_NAME_WHAT;
constexpr ULONG kToLabel = IDC_NAME_TO;
constexpr ULONG kOkButton = IDC_NAME_OK;
constexpr ULONG kSkipButton = IDC_NAME_SKIP;
constexpr ULONG kCancelButton = IDC_NAME_CANCEL;
constexpr LONG kNameLimit = 260;
constexpr LONG kLabelLimit = 11;

struct NameDialogLabels {
  PCSZ what;
  PCSZ to;
};

// By mode: rename (the template's own texts), copy as, clone, move as, relabel.
constexpr NameDialogLabels kLabels[] = {{nullptr, nullptr},
                                        {"Copy the file:", "as:"},
                                        {"Clone the file:", "as:"},
                                        {"Move the file:", "as:"},
                                        {"Relabel volume:", "to:"}};

// The mode the dialog was opened with; one name dialog at a time, on the worker.
SHORT openMode = kNameRename;

MRESULT InitNameDialog(HWND dialog) {
  CentreWindow(dialog, mainFrame);
  openMode = dialogMode >= kNameRename && dialogMode <= kNameRelabel ? dialogMode : kNameRename;
  const NameDialogLabels& labels = kLabels[openMode];
  if (labels.what != nullptr) WinSetDlgItemText(dialog, kWhatLabel, labels.what);
  if (labels.to != nullptr) WinSetDlgItemText(dialog, kToLabel, labels.to);
  const bool relabel = openMode == kNameRelabel;
  if (relabel) WinEnableWindow(WinWindowFromID(dialog, kCancelButton), FALSE);
  WinSendDlgItemMsg(dialog, kNewName, EM_SETTEXTLIMIT,
                    MPFROMSHORT(relabel ? kLabelLimit : kNameLimit), MPVOID);
  WinSetDlgItemText(dialog, kOldName, dialogText);
  WinSetDlgItemText(dialog, kNewName, dialogText);
  // Until an answer comes, the dialog counts as skipped: one that ends any other way (the
  // program closing) must not hand back a name nobody typed.
  dialogName[0] = '\0';
  dialogMode = 0;
  WinSetActiveWindow(HWND_DESKTOP, dialog);
  WinSetFocus(HWND_DESKTOP, WinWindowFromID(dialog, kNewName));
  return MRFROMLONG(TRUE);
}

void Accept(HWND dialog) {
  CHAR entered[CCHMAXNAME + 1] = "";
  WinQueryDlgItemText(dialog, kNewName, sizeof entered, entered);
  if (!IsValidName(entered)) {
    ShowNotification(mainClient, "Illegal charchter(s) in filename/label!");
    return;
  }
  std::snprintf(dialogName, sizeof dialogName, "%s", entered);
  dialogMode = 1;
  WinDismissDlg(dialog, kOkButton);
}

void PaintNameDialog(HWND dialog) {
  PaintCommonDialog(dialog, true, {{7, 97, 356, 21}}, {{9, 121, 481, 26}});
}

}  // namespace

MRESULT NameDialogProc(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_INITDLG: return InitNameDialog(dialog);
    case WM_PAINT: PaintNameDialog(dialog); return 0;
    case WM_COMMAND:
      switch (SHORT1FROMMP(mp1)) {
        case kOkButton: Accept(dialog); break;
        case kSkipButton:  // also Esc
          dialogName[0] = '\0';
          dialogMode = 0;
          WinDismissDlg(dialog, kSkipButton);
          break;
        case kCancelButton:
          cancelAll = 1;
          dialogMode = 0;
          WinDismissDlg(dialog, kCancelButton);
          break;
        default: break;
      }
      return 0;
    default: return WinDefDlgProc(dialog, msg, mp1, mp2);
  }
}

void ShowNameDialog(SHORT mode, PCSZ currentName) {
  HandQueuedToMainThread();
  dialogMode = mode;
  std::snprintf(dialogText, sizeof dialogText, "%s", currentName);
  WinDlgBox(HWND_DESKTOP, mainFrame, NameDialogProc, NULLHANDLE, IDD_NAME, nullptr);
}
