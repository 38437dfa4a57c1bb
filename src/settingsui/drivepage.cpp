// The Drive buttons page (dialog 2200): twelve buttons that stand for the twelve drive buttons
// of the main window; the one clicked is edited in the label and target fields below.
#include "config/settings.h"
#include "resources/settingsids.h"
#include "settingsui/notebook.h"
#include "settingsui/pages.h"

namespace {

constexpr LONG kLabelLimit = 10;
constexpr LONG kTargetLimit = 260;
constexpr ULONG kNone = 0;

// The button (210 to 221) whose drive button the fields show, or kNone.
ULONG selectedDriveButton = kNone;

DriveButton& ButtonOf(ULONG id) { return settings.driveButtons[id - ID_DRVBUTTON1]; }

// The fields go into the selected drive button, which shows its stored label again.
void StoreSelected(HWND page) {
  if (selectedDriveButton == kNone) return;
  WinSendDlgItemMsg(page, selectedDriveButton, BM_SETHILITE, MPFROMSHORT(0), MPVOID);
  DriveButton& button = ButtonOf(selectedDriveButton);
  QueryField(page, ID_DRVLABEL, button.label, sizeof button.label);
  QueryField(page, ID_DRVTARGET, button.target, sizeof button.target);
  WinSetDlgItemText(page, selectedDriveButton, button.label);
}

void Select(HWND page, ULONG id) {
  StoreSelected(page);
  selectedDriveButton = id;
  WinSendDlgItemMsg(page, id, BM_SETHILITE, MPFROMSHORT(1), MPVOID);
  ShowInField(page, ID_DRVLABEL, ButtonOf(id).label, kLabelLimit);
  ShowInField(page, ID_DRVTARGET, ButtonOf(id).target, kTargetLimit);
}

void FillDrivePage(HWND page) {
  SetItemFonts(page, ID_DRVLABEL, ID_DRVBUTTON1 + kDriveButtons - 1, "10.Helv.Normal");
  WinSendDlgItemMsg(page, ID_DRVLABEL, EM_SETTEXTLIMIT, MPFROMSHORT(kLabelLimit), MPVOID);
  WinSendDlgItemMsg(page, ID_DRVTARGET, EM_SETTEXTLIMIT, MPFROMSHORT(kTargetLimit), MPVOID);
  for (int k = 0; k < kDriveButtons; ++k)
    WinSetDlgItemText(page, ID_DRVBUTTON1 + k, settings.driveButtons[k].label);
  // A Load while a button was being edited leaves no button pressed.
  if (selectedDriveButton != kNone)
    WinSendDlgItemMsg(page, selectedDriveButton, BM_SETHILITE, MPFROMSHORT(0), MPVOID);
  selectedDriveButton = kNone;
}

void PaintDrivePage(HWND page) {
  PaintPage(page,
            {{4, 1, 446, 310, kSunken},
             {11, 18, 350, 61, kSunken},
             {11, 90, 350, 131, kSunken},
             {11, 241, 350, 64, kRaised}},
            {{6, 1, 624, 388, kSunken},
             {15, 23, 490, 76, kSunken},
             {15, 113, 490, 164, kSunken},
             {15, 301, 490, 80, kRaised}});
}

}  // namespace

void StoreDrivePage(HWND page) {
  driveButtonsChanged = 1;
  StoreSelected(page);
}

MRESULT DrivePageProc(HWND page, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_INITDLG: FillDrivePage(page); return MRFROMLONG(FALSE);
    case WM_PAINT: PaintDrivePage(page); return 0;
    case WM_COMMAND: {
      const USHORT id = SHORT1FROMMP(mp1);
      if (id >= ID_DRVBUTTON1 && id < ID_DRVBUTTON1 + kDriveButtons) {
        Select(page, id);
        return 0;
      }
      return WinDefDlgProc(page, msg, mp1, mp2);
    }
    default: return WinDefDlgProc(page, msg, mp1, mp2);
  }
}
