// ExecuteProgram and the execute dialog (dialog 400): the user picks how an .exe or .com file
// runs (session kind, arguments, child application, to front) before it is started.
#include "launch/execute.h"

#include <cstdio>
#include <cstring>

#include "config/settings.h"
#include "dialogdrawing/dialogdrawing.h"
#include "launch/startprogram.h"
#include "platform/dos.h"
#include "programstate/globals.h"
#include "programstate/workerstate.h"

CHAR executeArguments[kExecuteTextMax + 1] = "";
LONG executeChildApplication = 0;
LONG executeToFront = 0;

HAPP (*executeStartApp)(HWND, PPROGDETAILS, PCSZ, PVOID, ULONG) = WinStartApp;

namespace {

// The session buttons in the order Execute looks for the checked one.
constexpr ULONG kSessionButtons[] = {IDC_EXEC_OS2FULL, IDC_EXEC_OS2WINDOW, IDC_EXEC_DOSFULL,
                                     IDC_EXEC_DOSWINDOW};

// The low bits of an application type say what kind of program it is; the high bits (command
// file, 32-bit, Windows) only qualify it.
constexpr ULONG kAppTypeKindMask = 0x7;

void EnableButtons(HWND dialog, std::initializer_list<ULONG> ids, BOOL enable) {
  for (ULONG id : ids) WinEnableWindow(WinWindowFromID(dialog, id), enable);
}

void CheckButton(HWND dialog, ULONG id) {
  WinSendDlgItemMsg(dialog, id, BM_SETCHECK, MPFROMSHORT(1), MPVOID);
}

bool IsChecked(HWND dialog, ULONG id) {
  return SHORT1FROMMR(WinSendDlgItemMsg(dialog, id, BM_QUERYCHECK, MPVOID, MPVOID)) != 0;
}

MRESULT InitExecuteDialog(HWND dialog) {
  CentreWindow(dialog, mainFrame);
  WinSendDlgItemMsg(dialog, IDC_EXEC_FILE, EM_SETTEXTLIMIT, MPFROMSHORT(kExecuteTextMax), MPVOID);
  // The arguments take as much as Execute reads back; the field's own default would cut a
  // longer argument text without a word.
  WinSendDlgItemMsg(dialog, IDC_EXEC_ARGS, EM_SETTEXTLIMIT, MPFROMSHORT(kExecuteTextMax), MPVOID);
  WinSetDlgItemText(dialog, IDC_EXEC_FILE, dialogText);
  switch (dialogMode) {
    case 3:  // a graphical program has no session kind to choose
      EnableButtons(dialog,
                    {IDC_EXEC_OS2FULL, IDC_EXEC_OS2WINDOW, IDC_EXEC_DOSFULL, IDC_EXEC_DOSWINDOW},
                    FALSE);
      break;
    case 7:
      CheckButton(dialog, IDC_EXEC_DOSWINDOW);
      EnableButtons(dialog, {IDC_EXEC_OS2FULL, IDC_EXEC_OS2WINDOW}, FALSE);
      break;
    case 1:
      CheckButton(dialog, IDC_EXEC_OS2FULL);
      EnableButtons(dialog, {IDC_EXEC_OS2WINDOW, IDC_EXEC_DOSFULL, IDC_EXEC_DOSWINDOW}, FALSE);
      break;
    default:  // 2: a text program that runs in a window
      CheckButton(dialog, IDC_EXEC_OS2WINDOW);
      EnableButtons(dialog, {IDC_EXEC_DOSFULL, IDC_EXEC_DOSWINDOW}, FALSE);
      break;
  }
  CheckButton(dialog, IDC_EXEC_TOFRONT);
  WinSetActiveWindow(HWND_DESKTOP, dialog);
  WinSetFocus(HWND_DESKTOP, WinWindowFromID(dialog, IDC_EXEC_ARGS));
  return MRFROMLONG(TRUE);  // the focus is set
}

// The 3-D boxes: one round the two text fields, one round the session buttons and one round
// the options. They follow the template's dialog units, so they fit either layout.
struct UnitBox {
  LONG x, y, cx, cy;
};
constexpr UnitBox kExecuteBoxes[] = {
    {5, 72, 230, 34},    // File and Args
    {5, 21, 112, 48},    // session kinds
    {121, 21, 114, 48},  // options
};

void PaintExecuteDialog(HWND dialog) {
  FillDialogBackground(dialog);
  PaintDialogFrame(dialog, true);
  if (settings.boxes3D == 0) return;
  for (const UnitBox& box : kExecuteBoxes)
    Draw3DBox(dialog, korvane::pm::DialogUnitsToPixelsX(box.x),
              korvane::pm::DialogUnitsToPixelsY(box.y), korvane::pm::DialogUnitsToPixelsX(box.cx),
              korvane::pm::DialogUnitsToPixelsY(box.cy), kSunken);
}

void Execute(HWND dialog) {
  WinQueryDlgItemText(dialog, IDC_EXEC_FILE, kExecuteTextMax + 1, dialogText);
  WinQueryDlgItemText(dialog, IDC_EXEC_ARGS, kExecuteTextMax + 1, executeArguments);
  dialogMode = 0;
  for (ULONG id : kSessionButtons) {
    if (IsChecked(dialog, id)) {
      dialogMode = static_cast<SHORT>(id);
      break;
    }
  }
  executeChildApplication = IsChecked(dialog, IDC_EXEC_CHILD) ? 1 : 0;
  executeToFront = IsChecked(dialog, IDC_EXEC_TOFRONT) ? 1 : 0;
  // Dismissing ends the dialog. No WM_CLOSE is posted as well: the default processing would
  // turn it into Cancel, which empties the program just chosen.
  WinDismissDlg(dialog, 0);
}

void Cancel(HWND dialog) {
  dialogText[0] = '\0';
  WinDismissDlg(dialog, 1);
}

void Browse(HWND dialog) {
  CHAR chosen[CCHMAXPATH] = "";
  if (FileDialog("Select argument file..", "", chosen) != 0) return;
  CHAR arguments[kExecuteTextMax + 1] = "";
  WinQueryDlgItemText(dialog, IDC_EXEC_ARGS, sizeof arguments, arguments);
  // The path goes on directly, with no blank between. A result the field cannot hold would
  // lose the end of the path, so it is refused with a beep and the arguments stay as they are.
  if (std::strlen(arguments) + std::strlen(chosen) > static_cast<size_t>(kExecuteTextMax)) {
    DosBeep(440, 100);
    return;
  }
  std::strncat(arguments, chosen, sizeof arguments - std::strlen(arguments) - 1);
  WinSetDlgItemText(dialog, IDC_EXEC_ARGS, arguments);
}

}  // namespace

SHORT ExecutePreselection(ULONG appType) {
  appType &= ~static_cast<ULONG>(kAppType32Bit);
  if (appType & kAppTypeDosBit) return 7;
  switch (appType & kAppTypeKindMask) {
    case kAppTypePM: return 3;
    case kAppTypeFullScreen: return 1;
    default: return 2;  // window-compatible, or not said
  }
}

ULONG ExecuteCategory(SHORT mode) {
  switch (mode) {
    case IDC_EXEC_OS2FULL: return PROG_FULLSCREEN;
    case IDC_EXEC_OS2WINDOW: return PROG_WINDOWABLEVIO;
    case IDC_EXEC_DOSFULL: return PROG_VDM;
    case IDC_EXEC_DOSWINDOW: return PROG_WINDOWEDVDM;
    default: return PROG_PM;
  }
}

void FillExecuteDetails(PROGDETAILS& details, SHORT mode, LONG toFront, PSZ empty) {
  // The program is always started visible. "To front" decides only whether it comes up
  // active, in front of the file manager, or behind it; starting it invisible would leave the
  // user a program that cannot be seen.
  details = SessionDetails(ExecuteCategory(mode), dialogText, empty);
  details.swpInitial.fl = toFront ? (SWP_SIZE | SWP_ACTIVATE) : SWP_SIZE;
  details.swpInitial.cx = 0;
  details.swpInitial.cy = 0;
  details.swpInitial.x = 10;
  details.swpInitial.y = 10;
  details.swpInitial.hwndInsertBehind = toFront ? HWND_TOP : mainFrame;
}

PCSZ ExecuteErrorText(ULONG errorCode) {
  switch (errorCode & 0xFFFF) {
    case 0x1208: return "An application parameter value is invalid for its converted PM type. ";
    case 0x1530: return "Attempted to start an application whose type is not recognized by OS/2.";
    case 0x1206:
      return "The window specified with a Window List function is not a valid frame window.";
    case 0x1532: return "The application started a new session in the background.";
    case 0x1200: return "A DOS call returned an error.";
    default: return nullptr;
  }
}

void ExecuteProgram(PCSZ path) {
  std::snprintf(dialogText, sizeof dialogText, "%s", path ? path : "");
  ULONG appType = 0;
  if (dialogText[0] == '\0' || DosQueryAppType(dialogText, &appType) != NO_ERROR) {
    SetInfoLine("Unknown/unimplemented application type!");
    return;
  }
  dialogMode = ExecutePreselection(appType);
  if (WinDlgBox(HWND_DESKTOP, mainFrame, ExecuteDialogProc, NULLHANDLE, IDD_EXECUTE, nullptr) != 0)
    return;  // Cancel, or the dialog could not be shown

  CHAR empty[1] = "";
  PROGDETAILS details;
  FillExecuteDetails(details, dialogMode, executeToFront, empty);
  const ULONG options = executeChildApplication ? SAF_STARTCHILDAPP : 0;
  if (executeStartApp(mainClient, &details, executeArguments, nullptr, options) != NULLHANDLE)
    return;

  const ULONG error = WinGetLastError(NULLHANDLE);  // the calling thread's
  PCSZ text = ExecuteErrorText(error);
  CHAR message[sizeof dialogText + 32];
  if (text == nullptr) {
    std::snprintf(message, sizeof message, "Error executing %s!", dialogText);
    text = message;
  }
  ShowNotification(mainClient, text);
}

MRESULT ExecuteDialogProc(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_INITDLG: return InitExecuteDialog(dialog);
    case WM_PAINT: PaintExecuteDialog(dialog); return 0;
    case WM_COMMAND:
      switch (SHORT1FROMMP(mp1)) {
        case IDC_EXEC_OK: Execute(dialog); break;
        case IDC_EXEC_CANCEL: Cancel(dialog); break;
        case IDC_EXEC_BROWSE: Browse(dialog); break;
        default: break;
      }
      return 0;
    default: return WinDefDlgProc(dialog, msg, mp1, mp2);
  }
}
