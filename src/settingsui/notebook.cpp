// Dialog 2000: the notebook with its six pages, Use, Save, Load and Cancel, and the copies of
// the tables the pages change while the user works, which Cancel puts back.
#include "settingsui/notebook.h"

#include <algorithm>
#include <vector>

#include "programstate/globals.h"
#include "dialogdrawing/dialogdrawing.h"
#include "config/settings.h"
#include "programstate/workerstate.h"
#include "resources/settingsids.h"
#include "settingsui/pages.h"

LONG configChanged = 0, driveButtonsChanged = 0, bindingsChanged = 0;

namespace {

enum PageIndex { kGeneral, kDrive, kArchiver, kUserFunction, kButton, kFont, kPageCount };

struct PageKind {
  PCSZ tab;
  ULONG dialogId;
  PFNWP proc;
};
const PageKind kPages[kPageCount] = {
    {"~General", IDD_GENERALPAGE, GeneralPageProc},
    {"~Drive buttons", IDD_DRIVEPAGE, DrivePageProc},
    {"~Archivers", IDD_ARCHIVERPAGE, ArchiverPageProc},
    {"~User func's", IDD_USERFUNCPAGE, UserFunctionPageProc},
    {"~Buttons", IDD_BUTTONPAGE, ButtonPageProc},
    {"~Fonts", IDD_FONTPAGE, FontPageProc},
};

// What Cancel puts back. The settings the General page edits need no copy: only its store
// routine writes them.
struct Backups {
  LONG userFunctionCount = 0;
  std::vector<UserFunction> userFunctions;
  ButtonBinding bindings[kBindings];
  DriveButton driveButtons[kDriveButtons];
  FontColorItem fontColors[kFontColorItems];
  ArchiverDef archivers[kArchivers];
};

// One notebook is open at a time: it is modal for the main window.
struct NotebookState {
  HWND dialog = NULLHANDLE;
  HWND pages[kPageCount] = {};
  ULONG pageIds[kPageCount] = {};
  Backups backups;
};
NotebookState state;

void MakeBackups() {
  Backups& b = state.backups;
  b.userFunctionCount = settings.userFunctionCount;
  b.userFunctions = settings.userFunctions;
  std::copy(std::begin(settings.bindings), std::end(settings.bindings), b.bindings);
  std::copy(std::begin(settings.driveButtons), std::end(settings.driveButtons), b.driveButtons);
  std::copy(std::begin(settings.fontColors), std::end(settings.fontColors), b.fontColors);
  std::copy(std::begin(settings.archivers), std::end(settings.archivers), b.archivers);
}

void ReleaseBackups() {
  state.backups.userFunctions.clear();
  state.backups.userFunctions.shrink_to_fit();
}

void RestoreBackups() {
  const Backups& b = state.backups;
  settings.userFunctionCount = b.userFunctionCount;
  settings.userFunctions = b.userFunctions;  // each function with its own copy of Ext
  std::copy(std::begin(b.bindings), std::end(b.bindings), settings.bindings);
  std::copy(std::begin(b.driveButtons), std::end(b.driveButtons), settings.driveButtons);
  for (int i = 0; i < kFontColorItems; ++i) {
    FontColorItem& item = settings.fontColors[i];
    const FontColorItem& saved = b.fontColors[i];
    std::copy(std::begin(saved.faceName), std::end(saved.faceName), item.faceName);
    item.pointSize = saved.pointSize;
    item.foreground = saved.foreground;
    item.background = saved.background;
  }
  // The names stay: the Archivers page cannot change them, and a Load may have.
  for (int k = 0; k < kArchivers; ++k) {
    ArchiverDef& a = settings.archivers[k];
    ArchiverDef saved = b.archivers[k];
    std::copy(std::begin(a.name), std::end(a.name), saved.name);
    a = saved;
  }
}

void InsertPages(HWND dialog) {
  const HWND book = WinWindowFromID(dialog, ID_SETTINGSBOOK);
  WinSendMsg(book, BKM_SETDIMENSIONS, MPFROM2SHORT(110, 30), MPFROMSHORT(BKA_MAJORTAB));
  WinSendMsg(book, BKM_SETNOTEBOOKCOLORS, MPFROMLONG(CLR_PALEGRAY),
             MPFROMSHORT(BKA_BACKGROUNDPAGECOLORINDEX));
  for (int i = 0; i < kPageCount; ++i) {
    const ULONG pageId = LONGFROMMR(WinSendMsg(
        book, BKM_INSERTPAGE, MPVOID, MPFROM2SHORT(BKA_MAJOR | BKA_AUTOPAGESIZE, BKA_LAST)));
    state.pageIds[i] = pageId;
    WinSendMsg(book, BKM_SETTABTEXT, MPFROMLONG(pageId), MPFROMP(kPages[i].tab));
    // A page that cannot be loaded leaves its notebook page empty; the others work.
    state.pages[i] =
        WinLoadDlg(dialog, dialog, kPages[i].proc, NULLHANDLE, kPages[i].dialogId, nullptr);
    if (state.pages[i] != NULLHANDLE)
      WinSendMsg(book, BKM_SETPAGEWINDOWHWND, MPFROMLONG(pageId), MPFROMHWND(state.pages[i]));
  }
}

MRESULT InitNotebook(HWND dialog) {
  state = NotebookState{};
  state.dialog = dialog;
  CentreWindow(dialog, mainFrame);
  driveButtonsChanged = 0;
  bindingsChanged = 0;
  applyDriveButtons = 0;
  applyFunctionButtons = 0;
  applyPathBoxes = 0;
  applyLists = 0;
  InsertPages(dialog);
  MakeBackups();
  return MRFROMLONG(FALSE);
}

// Use and Save: every page with a store routine puts its controls into the live settings.
void StorePages() {
  if (state.pages[kGeneral]) StoreGeneralPage(state.pages[kGeneral]);
  if (state.pages[kArchiver]) StoreArchiverPage(state.pages[kArchiver]);
  if (state.pages[kDrive]) StoreDrivePage(state.pages[kDrive]);
  if (state.pages[kUserFunction]) StoreUserFunctionPage(state.pages[kUserFunction]);
  if (state.pages[kButton]) StoreButtonPage(state.pages[kButton]);
}

void Close(HWND dialog) {
  ReleaseBackups();
  state = NotebookState{};
  WinDismissDlg(dialog, 1);
}

// Load: every setting from the file again, and every page shows it. The backups stay as they
// were when the notebook opened.
void Load() {
  LoadSettings();
  for (int i : {kGeneral, kUserFunction, kArchiver, kDrive, kButton, kFont})
    if (state.pages[i]) WinSendMsg(state.pages[i], WM_INITDLG, MPVOID, MPVOID);
}

MRESULT Command(HWND dialog, USHORT id) {
  switch (id) {
    case ID_USE:
    case ID_SAVE:
      StorePages();
      configChanged = 1;
      if (id == ID_SAVE) SaveSettings();
      Close(dialog);
      break;
    case ID_LOAD: Load(); break;
    case ID_CANCEL:
      configChanged = 0;
      RestoreBackups();
      Close(dialog);
      break;
    default: break;
  }
  return 0;
}

// The Buttons page lists the user functions by name; the User functions page may have added,
// deleted or renamed some since, so the list is brought up to date whenever it comes on top.
void PageTurned(MPARAM mp1, MPARAM mp2) {
  if (SHORT1FROMMP(mp1) != ID_SETTINGSBOOK || SHORT2FROMMP(mp1) != BKN_PAGESELECTED) return;
  const auto* turn = static_cast<const PAGESELECTNOTIFY*>(PVOIDFROMMP(mp2));
  if (turn != nullptr && turn->ulPageIdNew == state.pageIds[kButton] && state.pages[kButton])
    ShowUserFunctionNames(state.pages[kButton]);
}

}  // namespace

MRESULT NotebookDialogProc(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_INITDLG: return InitNotebook(dialog);
    case WM_PAINT: PaintCommonDialog(dialog, true, {}, {}); return 0;
    case WM_COMMAND: return Command(dialog, SHORT1FROMMP(mp1));
    case WM_CONTROL: PageTurned(mp1, mp2); return 0;
    default: return WinDefDlgProc(dialog, msg, mp1, mp2);
  }
}

void RunSettingsNotebook() {
  WinDlgBox(HWND_DESKTOP, mainFrame, NotebookDialogProc, NULLHANDLE, IDD_SETTINGS, nullptr);
}
