// The About box (dialog 1001): name, version, author line, release date and compile time.
#include <cstdio>
#include <cstring>

#include "app/mainwindow.h"
#include "config/settings.h"
#include "programstate/globals.h"
#include "resources/resources.h"

namespace {

void InitAbout(HWND dialog) {
  CentreWindow(dialog, HWND_DESKTOP);
  WinSetActiveWindow(HWND_DESKTOP, dialog);
  for (ULONG id :
       {IDC_ABOUT_CAPTIONS, IDC_ABOUT_VERSION, IDC_ABOUT_AUTHORS, IDC_ABOUT_DATE, IDC_ABOUT_TIME})
    SetWindowFont(WinWindowFromID(dialog, id), "10.Helv");
  // The presentation parameter is passed by address, hence a variable. The captions are left out
  // of the loop below and keep their own colour.
  LONG black = CLR_BLACK;
  for (ULONG id : {IDC_ABOUT_VERSION, IDC_ABOUT_AUTHORS, IDC_ABOUT_DATE, IDC_ABOUT_TIME})
    WinSetPresParam(WinWindowFromID(dialog, id), PP_FOREGROUNDCOLORINDEX, sizeof black, &black);
  CHAR title[80];
  std::snprintf(title, sizeof title, "%s general information", appName);
  WinSetWindowText(dialog, title);
  CHAR version[40];
  UnscrambleVersion(version, sizeof version);
  WinSetDlgItemText(dialog, IDC_ABOUT_VERSION, version);
  // Both author lines share the one field.
  CHAR authors[2 * sizeof authorLines[0]];
  // Text too long for the field's buffer is cut off, not written past its end.
  std::snprintf(authors, sizeof authors, "%s %s", authorLines[0], authorLines[1]);
  WinSetDlgItemText(dialog, IDC_ABOUT_AUTHORS, authors);
  // Date and time are fixed text, so a rebuild leaves them as they are.
  WinSetDlgItemText(dialog, IDC_ABOUT_DATE, "Mar  6 1994");
  WinSetDlgItemText(dialog, IDC_ABOUT_TIME, "02:04:14");
}

void PaintAbout(HWND dialog) {
  PaintCommonDialog(dialog, true, {{10, 85, 354, 70}}, {{13, 106, 471, 88}});
}

}  // namespace

// Initialising and painting are answered here in full; messages without a case get the default
// dialog handling.
MRESULT AboutDialogProc(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_INITDLG: InitAbout(dialog); return 0;
    case WM_PAINT: PaintAbout(dialog); return 0;
    case WM_COMMAND:
      // Ok and Esc close the box.
      if (SHORT1FROMMP(mp1) == IDC_ABOUT_OK || SHORT1FROMMP(mp1) == DID_CANCEL)
        WinDismissDlg(dialog, 1);
      // Other commands end here too, because the default dialog procedure would dismiss the box on
      // any command.
      return 0;
    default: return WinDefDlgProc(dialog, msg, mp1, mp2);
  }
}

// WinDlgBox runs the dialog modally and returns only once it is dismissed; the result is not used.
void ShowAboutBox() {
  WinDlgBox(HWND_DESKTOP, mainFrame, AboutDialogProc, NULLHANDLE, IDD_ABOUT, nullptr);
}
