// The error dialog (200): reports a failed step with its names and the system's error text
// and asks what to do. For an existing target it doubles as the overwrite question.
#include <cstdio>
#include <cstring>

#include "config/settings.h"
#include "dialogdrawing/dialogdrawing.h"
#include "ops/progress.h"
#include "programstate/mainthread.h"
#include "ops/worker.h"
#include "platform/dos.h"
#include "programstate/globals.h"
#include "resources/resources.h"

namespace {

constexpr LONG kMessageLength = 150;

// What the dialog shows while it opens; one dialog at a time, on the thread that asked.
ULONG headerNumber = 0;
ULONG errorNumber = 0;

ULONG HeaderFor(OperationKind kind) {
  switch (kind) {
    case kOpCopy: return IDMSG_COPYFAILED;
    case kOpMove: return IDMSG_MOVEFAILED;
    case kOpDelete: return IDMSG_DELETEFAILED;
    case kOpRename: return IDMSG_RENAMEFAILED;
    case kOpAttributes: return IDMSG_SETATTRFAILED;
    case kOpRelabel: return IDMSG_RELABELFAILED;
  }
  return IDMSG_COPYFAILED;
}

// The first failure of a rename has no system code of its own and shows a text of its own.
ULONG ErrorMessageFor(LONG code) {
  return code == -197 ? IDMSG_UNKNOWNFAILURE : static_cast<ULONG>(kErrorMessageBase + code);
}

void ShowMessage(HWND dialog, ULONG item, ULONG number) {
  CHAR text[kMessageLength + 1] = "";
  if (number > 0)
    WinLoadMessage(WinQueryAnchorBlock(dialog), NULLHANDLE, number, sizeof text, text);
  WinSetDlgItemText(dialog, item, text);
}

MRESULT InitErrorDialog(HWND dialog) {
  CentreWindow(dialog, mainFrame);
  WinSetActiveWindow(HWND_DESKTOP, dialog);
  ShowMessage(dialog, IDC_ERROR_HEADER, headerNumber);
  WinSetDlgItemText(dialog, IDC_ERROR_FIRSTNAME, dialogText);
  WinSetDlgItemText(dialog, IDC_ERROR_SECONDNAME, dialogName);
  ShowMessage(dialog, IDC_ERROR_TEXT, errorNumber);
  WinSetDlgItemText(dialog, IDC_ERROR_RETRY, "Retry");
  switch (headerNumber) {
    case IDMSG_DELETEFAILED:
    case IDMSG_GETDIRFAILED:
    case IDMSG_GETDIRFAILED2:
    case IDMSG_GETATTRFAILED:
    case IDMSG_SETATTRFAILED: WinSetDlgItemText(dialog, IDC_ERROR_TO, ""); break;
    default: break;
  }
  if (errorNumber == kErrorMessageBase + ERROR_ACCESS_DENIED) {
    WinEnableWindow(WinWindowFromID(dialog, IDC_ERROR_ALLFILES), TRUE);
    WinSetDlgItemText(dialog, IDC_ERROR_RETRY, "Yes");
  }
  // Repeating cannot help when the file or path is gone or the name is too long.
  if (errorNumber == kErrorMessageBase + ERROR_FILE_NOT_FOUND ||
      errorNumber == kErrorMessageBase + ERROR_PATH_NOT_FOUND ||
      errorNumber == kErrorMessageBase + ERROR_FILENAME_EXCED_RANGE) {
    WinEnableWindow(WinWindowFromID(dialog, IDC_ERROR_RETRY), FALSE);
    WinSetFocus(HWND_DESKTOP, WinWindowFromID(dialog, IDC_ERROR_SKIP));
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
        case IDC_ERROR_RETRY: WinDismissDlg(dialog, kAnswerRetry); break;
        case IDC_ERROR_CANCEL: WinDismissDlg(dialog, kAnswerCancel); break;
        case IDC_ERROR_ALLFILES: WinDismissDlg(dialog, kAnswerAllFiles); break;
        case IDC_ERROR_SKIP: WinDismissDlg(dialog, kAnswerSkip); break;
        default: break;
      }
      return 0;
    default: return WinDefDlgProc(dialog, msg, mp1, mp2);
  }
}

}  // namespace

ErrorAnswer ReportOperationError(LONG code, PCSZ first, PCSZ second, OperationKind kind) {
  // The panels show everything done before the question while it waits for its answer.
  HandQueuedToMainThread();
  headerNumber = HeaderFor(kind);
  std::snprintf(dialogText, sizeof dialogText, "%s", first != nullptr ? first : "");
  std::snprintf(dialogName, sizeof dialogName, "%s", second != nullptr ? second : "");
  errorNumber = ErrorMessageFor(code);
  const HWND dialog =
      WinLoadDlg(HWND_DESKTOP, mainFrame, ErrorDialogProc, NULLHANDLE, IDD_ERROR, nullptr);
  // A dialog that cannot be shown, or that ends without an answer (the program is closing),
  // stops the request: going on would act on a choice nobody made.
  if (dialog == NULLHANDLE) return kAnswerCancel;
  const ULONG answer = WinProcessDlg(dialog);
  if (WinIsWindow(WinQueryAnchorBlock(HWND_DESKTOP), dialog)) WinDestroyWindow(dialog);
  return answer <= kAnswerSkip ? static_cast<ErrorAnswer>(answer) : kAnswerCancel;
}
