// Attribute: the attributes dialog (700) for each selected file, and the small routines that
// read and write a path's status whole, so that dates and times stay as they were.
#include <cstring>

#include "programstate/globals.h"
#include "dialogdrawing/dialogdrawing.h"
#include "ops/entrynames.h"
#include "ops/operation.h"
#include "ops/progress.h"
#include "ops/worker.h"
#include "panels/panelmodel.h"
#include "platform/dos.h"
#include "programstate/mainthread.h"

namespace {

constexpr ULONG kArchiveBox = IDC_ATTR_ARCHIVE;
constexpr ULONG kSystemBox = IDC_ATTR_SYSTEM;
constexpr ULONG kReadOnlyBox = IDC_ATTR_READONLY;
constexpr ULONG kHiddenBox = IDC_ATTR_HIDDEN;
constexpr ULONG kFileName = IDC_ATTR_NAME;
constexpr ULONG kOkButton = IDC_ATTR_OK;
constexpr ULONG kSkipButton = IDC_ATTR_SKIP;
constexpr ULONG kCancelButton = IDC_ATTR_CANCEL;

struct AttributeBox {
  ULONG id;
  ULONG bit;
};
constexpr AttributeBox kBoxes[] = {{kSystemBox, FILE_SYSTEM},
                                   {kArchiveBox, FILE_ARCHIVED},
                                   {kReadOnlyBox, FILE_READONLY},
                                   {kHiddenBox, FILE_HIDDEN}};

// The status the open dialog read, written back with the new attributes. When it could not be
// read there is nothing of this file to write back: OK is disabled and only Skip and Cancel
// remain, so no date of another file can reach it.
FILESTATUS3 shownStatus{};
bool statusRead = false;

MRESULT InitAttributesDialog(HWND dialog) {
  CentreWindow(dialog, mainFrame);
  WinSetDlgItemText(dialog, kFileName, dialogText);
  statusRead = QueryPathStatus(EntryPath(dialogText).c_str(), shownStatus) == NO_ERROR;
  for (const AttributeBox& box : kBoxes)
    WinSendDlgItemMsg(dialog, box.id, BM_SETCHECK,
                      MPFROMSHORT(statusRead && (shownStatus.attrFile & box.bit) ? 1 : 0), MPVOID);
  if (!statusRead) WinEnableWindow(WinWindowFromID(dialog, kOkButton), FALSE);
  // A dialog that ends without an answer (the program closing) counts as skipped.
  dialogMode = -1;
  WinSetActiveWindow(HWND_DESKTOP, dialog);
  WinSetFocus(HWND_DESKTOP, WinWindowFromID(dialog, kFileName));
  return MRFROMLONG(TRUE);
}

void WriteAttributes(HWND dialog) {
  if (!statusRead) return;
  ULONG attributes = 0;
  for (const AttributeBox& box : kBoxes)
    if (SHORT1FROMMR(WinSendDlgItemMsg(dialog, box.id, BM_QUERYCHECK, MPVOID, MPVOID)) == 1)
      attributes |= box.bit;
  FILESTATUS3 status = shownStatus;
  status.attrFile = attributes;
  dialogMode = static_cast<SHORT>(SetPathStatus(EntryPath(dialogText).c_str(), status));
  WinDismissDlg(dialog, kOkButton);
}

void PaintAttributesDialog(HWND dialog) {
  PaintCommonDialog(dialog, true, {{12, 111, 248, 21}, {7, 41, 258, 101}},
                    {{16, 139, 335, 26}, {9, 51, 348, 126}});
}

void ShowAttributesDialog(PCSZ name) {
  std::strncpy(dialogText, name, sizeof dialogText - 1);
  dialogText[sizeof dialogText - 1] = '\0';
  WinDlgBox(HWND_DESKTOP, mainFrame, AttributesDialogProc, NULLHANDLE, IDD_ATTRIBUTES, nullptr);
}

}  // namespace

MRESULT AttributesDialogProc(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_INITDLG: return InitAttributesDialog(dialog);
    case WM_PAINT: PaintAttributesDialog(dialog); return 0;
    case WM_COMMAND:
      switch (SHORT1FROMMP(mp1)) {
        case kOkButton: WriteAttributes(dialog); break;
        case kSkipButton:  // also Esc
          dialogMode = -1;
          WinDismissDlg(dialog, kSkipButton);
          break;
        case kCancelButton:
          cancelAll = 1;
          skipEntry = 1;
          WinDismissDlg(dialog, kCancelButton);
          break;
        default: break;
      }
      return 0;
    default: return WinDefDlgProc(dialog, msg, mp1, mp2);
  }
}

APIRET QueryPathStatus(PCSZ path, FILESTATUS3& status) {
  const APIRET rc = DosQueryPathInfo(path, FIL_STANDARD, &status, sizeof status);
  if (rc != NO_ERROR) SetInfoLine("Error getting fileinfo");
  return rc;
}

APIRET SetPathStatus(PCSZ path, const FILESTATUS3& status) {
  FILESTATUS3 copy = status;
  return DosSetPathInfo(path, FIL_STANDARD, &copy, sizeof copy, 0);
}

void ClearAttributes(PCSZ path) {
  FILESTATUS3 status;
  if (QueryPathStatus(path, status) != NO_ERROR) return;
  status.attrFile &= FILE_DIRECTORY;
  SetPathStatus(path, status);
}

void AttributeStep(OperationContext& context) {
  ShowAttributesDialog(context.name);
  for (;;) {
    if (cancelAll) return;
    if (dialogMode == -1) {
      skipEntry = 1;
      return;
    }
    if (dialogMode == 0) break;
    const LONG answer = ReportOperationError(dialogMode, context.name, "", kOpAttributes);
    if (answer == kAnswerCancel) cancelAll = 1;
    if (answer != kAnswerRetry) {
      skipEntry = 1;
      return;
    }
    ShowAttributesDialog(context.name);
  }
  CHAR name[CCHMAXNAME];
  std::strncpy(name, context.name, sizeof name - 1);
  name[sizeof name - 1] = '\0';
  if (AddItem(context.sourceList, name, 1) < 0)
    RunOnMainThread([&] { panels[context.sourceIndex].widthChanged = 1; });
}
