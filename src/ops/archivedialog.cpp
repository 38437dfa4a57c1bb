// The archive-name dialog (500): the name of the archive to make in the target directory and,
// by the button pressed, the archiver that makes it.
#include <cstring>

#include "dialogdrawing/dialogdrawing.h"
#include "ops/operation.h"
#include "ops/worker.h"
#include "programstate/globals.h"

namespace {

constexpr LONG kNameLimit = 255;

// The buttons in the order of the archiver table: Zip, Arj, Lha, Zoo, Arc.
constexpr ULONG kArchiverButtons[] = {IDC_ARCHIVE_ZIP, IDC_ARCHIVE_ARJ, IDC_ARCHIVE_LHA,
                                      IDC_ARCHIVE_ZOO, IDC_ARCHIVE_ARC};

MRESULT InitArchiveNameDialog(HWND dialog) {
  CentreWindow(dialog, mainFrame);
  WinSetDlgItemText(dialog, IDC_ARCHIVE_NAME, "");
  WinSendDlgItemMsg(dialog, IDC_ARCHIVE_NAME, EM_SETTEXTLIMIT, MPFROMSHORT(kNameLimit), MPVOID);
  WinSetFocus(HWND_DESKTOP, WinWindowFromID(dialog, IDC_ARCHIVE_NAME));
  return MRFROMLONG(TRUE);
}

void ChooseArchiver(HWND dialog, SHORT archiver) {
  WinQueryDlgItemText(dialog, IDC_ARCHIVE_NAME, kNameLimit + 1, dialogText);
  if (!IsValidName(dialogText)) {
    // The dialog stays open for another name.
    ShowNotification(mainClient, "Illegal charchter(s) in filename!");
    return;
  }
  dialogMode = archiver;
  WinDismissDlg(dialog, DID_OK);
}

MRESULT Command(HWND dialog, ULONG id) {
  for (SHORT archiver = 0; archiver < 5; ++archiver) {
    if (kArchiverButtons[archiver] == id) {
      ChooseArchiver(dialog, archiver);
      return 0;
    }
  }
  if (id == DID_CANCEL) {
    dialogMode = kArchiveCancelled;
    WinDismissDlg(dialog, DID_CANCEL);
  }
  return 0;
}

}  // namespace

MRESULT ArchiveNameDialogProc(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_INITDLG:
      // A dialog closed by anything but its buttons counts as Cancel.
      dialogMode = kArchiveCancelled;
      return InitArchiveNameDialog(dialog);
    case WM_PAINT: PaintCommonDialog(dialog, true, {}, {}); return 0;
    case WM_COMMAND: return Command(dialog, SHORT1FROMMP(mp1));
    default: return WinDefDlgProc(dialog, msg, mp1, mp2);
  }
}
