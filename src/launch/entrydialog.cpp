// The entry dialog (600): asks for one line of text under the prompt its caller put into
// dialogText. An empty answer means the user would not answer.
#include "launch/entrydialog.h"

#include "config/settings.h"
#include "dialogdrawing/dialogdrawing.h"
#include "programstate/globals.h"
#include "programstate/workerstate.h"

namespace {

constexpr LONG kAnswerLimit = 256;

MRESULT InitEntryDialog(HWND dialog) {
  CentreWindow(dialog, mainFrame);
  WinSendDlgItemMsg(dialog, IDC_ENTRY_ANSWER, EM_SETTEXTLIMIT, MPFROMSHORT(kAnswerLimit), MPVOID);
  WinSetActiveWindow(HWND_DESKTOP, dialog);
  WinSetFocus(HWND_DESKTOP, WinWindowFromID(dialog, IDC_ENTRY_ANSWER));
  WinSetDlgItemText(dialog, IDC_ENTRY_PROMPT, dialogText);
  WinSetDlgItemText(dialog, IDC_ENTRY_ANSWER, "");
  // Until OK the answer is a refusal: a dialog that ends any other way (the program closing)
  // must not hand its prompt back as if it had been typed.
  dialogText[0] = '\0';
  cancelAll = 1;
  return MRFROMLONG(TRUE);
}

void PaintEntryDialog(HWND dialog) {
  PaintCommonDialog(dialog, true, {{8, 78, 254, 20}}, {{11, 98, 343, 25}});
}

}  // namespace

MRESULT EntryDialogProc(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_INITDLG: return InitEntryDialog(dialog);
    case WM_PAINT: PaintEntryDialog(dialog); return 0;
    case WM_COMMAND:
      if (SHORT1FROMMP(mp1) == DID_OK) {
        cancelAll = 0;
        WinQueryDlgItemText(dialog, IDC_ENTRY_ANSWER, kAnswerLimit + 1, dialogText);
        WinDismissDlg(dialog, DID_OK);
      } else if (SHORT1FROMMP(mp1) == DID_CANCEL) {
        cancelAll = 1;
        dialogText[0] = '\0';
        WinDismissDlg(dialog, DID_CANCEL);
      }
      return 0;
    default: return WinDefDlgProc(dialog, msg, mp1, mp2);
  }
}
