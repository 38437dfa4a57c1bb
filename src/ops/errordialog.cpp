// The error dialog (200): reports a failed step with its names and the system's error text
// and asks what to do. For an existing target it doubles as the overwrite question.
#include <cstdio>
#include <cstring>

#include "config/settings.h"
#include "dialogdrawing/dialogdrawing.h"
#include "ops/progress.h"
#include "ops/worker.h"
#include "programstate/globals.h"

namespace {

constexpr ULONG kHeaderText = 101;
constexpr ULONG kFirstName = 102;
constexpr ULONG kToText = 103;
constexpr ULONG kSecondName = 104;
constexpr ULONG kErrorText = 105;
constexpr ULONG kRetryButton = 1;
constexpr ULONG kAllFilesButton = 106;
constexpr ULONG kSkipButton = 107;
constexpr LONG kMessageLength = 150;

// What the dialog shows while it opens; one dialog at a time, on the thread that asked.
ULONG headerNumber = 0;
ULONG errorNumber = 0;

ULONG HeaderFor(OperationKind kind) {
  switch (kind) {
    case kOpCopy: return 103;
    case kOpMove: return 104;
    case kOpDelete: return 105;
    case kOpRename: return 106;
    case kOpAttributes: return 110;
    case kOpRelabel: return 111;
  }
  return 103;
}

// The first failure of a rename has no system code of its own and shows message 3.
ULONG ErrorMessageFor(LONG code) { return code == -197 ? 3 : static_cast<ULONG>(200 + code); }

void ShowMessage(HWND dialog, ULONG item, ULONG number) {
  CHAR text[kMessageLength + 1] = "";
  if (number > 0)
    WinLoadMessage(WinQueryAnchorBlock(dialog), NULLHANDLE, number, sizeof text, text);
  WinSetDlgItemText(dialog, item, text);
}

MRESULT InitErrorDialog(HWND dialog) {
  CentreWindow(dialog, mainFrame);
  WinSetActiveWindow(HWND_DESKTOP, dialog);
  ShowMessage(dialog, kHeaderText, headerNumber);
  WinSetDlgItemText(dialog, kFirstName, dialogText);
  WinSetDlgItemText(dialog, kSecondName, dialogName);
  ShowMessage(dialog, kErrorText, errorNumber);
  WinSetDlgItemText(dialog, kRetryButton, "Retry");
  switch (headerNumber) {
    case 105:
    case 107:
    case 108:
    case 109:
    case 110: WinSetDlgItemText(dialog, kToText, ""); break;
    default: break;
  }
  if (errorNumber == 205) {
    WinEnableWindow(WinWindowFromID(dialog, kAllFilesButton), TRUE);
    WinSetDlgItemText(dialog, kRetryButton, "Yes");
  }
  // Repeating cannot help when the file or path is gone or the name is too long.
  if (errorNumber == 202 || errorNumber == 203 || errorNumber == 406) {
    WinEnableWindow(WinWindowFromID(dialog, kRetryButton), FALSE);
    WinSetFocus(HWND_DESKTOP, WinWindowFromID(dialog, kSkipButton));
    return MRFROMLONG(TRUE);
  }
  return 0;
}

void PaintErrorDialog(HWND dialog) {
  PaintCommonDialog(dialog, true, {{7, 164, 423, 21}, {7, 97, 423, 57}, {7, 48, 423, 37}},
                    {{9, 205, 571, 26}, {9, 121, 571, 71}, {9, 60, 571, 46}});
}

MRESULT ErrorDialogProc(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_INITDLG: return InitErrorDialog(dialog);
    case WM_PAINT: PaintErrorDialog(dialog); return 0;
    case WM_COMMAND:
      switch (SHORT1FROMMP(mp1)) {
        case kRetryButton: WinDismissDlg(dialog, 0); break;
        case DID_CANCEL: WinDismissDlg(dialog, 1); break;
        case kAllFilesButton: WinDismissDlg(dialog, 2); break;
        case kSkipButton: WinDismissDlg(dialog, 3); break;
        default: break;
      }
      return 0;
    default: return WinDefDlgProc(dialog, msg, mp1, mp2);
  }
}

}  // namespace

LONG ReportOperationError(LONG code, PCSZ first, PCSZ second, OperationKind kind) {
  headerNumber = HeaderFor(kind);
  std::snprintf(dialogText, sizeof dialogText, "%s", first != nullptr ? first : "");
  std::snprintf(dialogName, sizeof dialogName, "%s", second != nullptr ? second : "");
  errorNumber = ErrorMessageFor(code);
  const HWND dialog =
      WinLoadDlg(HWND_DESKTOP, mainFrame, ErrorDialogProc, NULLHANDLE, IDD_ERROR, nullptr);
  // A dialog that cannot be shown, or that ends without an answer (the program is closing),
  // stops the request: going on would act on a choice nobody made.
  if (dialog == NULLHANDLE) return 1;
  const ULONG answer = WinProcessDlg(dialog);
  if (WinIsWindow(WinQueryAnchorBlock(HWND_DESKTOP), dialog)) WinDestroyWindow(dialog);
  return answer <= 3 ? static_cast<LONG>(answer) : 1;
}
