// The User functions page (dialog 2500): the user functions in a list; the one chosen shows its
// command line, extensions and twelve flags. Add, Delete and Rename change the table at once.
#include <cstdio>
#include <string>

#include "config/settings.h"
#include "launch/startprogram.h"
#include "ops/progress.h"
#include "programstate/workerstate.h"
#include "resources/settingsids.h"
#include "settingsui/notebook.h"
#include "settingsui/pages.h"

namespace {

constexpr SHORT kNone = -1;
constexpr LONG kCommandLimit = 256;
constexpr LONG kDefaultLimit = 32;  // the extension field keeps the entry field's own
constexpr LONG kExtLength = 255;    // what the settings file holds of an extension list

SHORT selectedUserFunction = kNone;

// The flag of each check box 510 + k.
LONG UserFunction::*const kFlags[] = {
    &UserFunction::ReqSelection, &UserFunction::CDtoTarget, &UserFunction::Multi,
    &UserFunction::StartCMD,     &UserFunction::Async,      &UserFunction::AlwaysAsync,
    &UserFunction::Fullscreen,   &UserFunction::ToFront,    &UserFunction::ReqSource,
    &UserFunction::ReqTarget,    &UserFunction::RereadSrc,  &UserFunction::RereadTrgt,
};

bool Valid(SHORT row) {
  return row >= 0 && row < static_cast<SHORT>(settings.userFunctions.size());
}

void ShowFunction(HWND page, const UserFunction& f) {
  ShowInField(page, ID_UFCMDLINE, f.CmdLine, kCommandLimit);
  ShowInField(page, ID_UFEXT, f.Ext.c_str(), kDefaultLimit);
  for (size_t k = 0; k < std::size(kFlags); ++k) SetCheck(page, ID_UFFLAG1 + k, f.*kFlags[k]);
}

void ClearFields(HWND page) {
  UserFunction none{};
  ShowFunction(page, none);
}

void Choose(HWND page) {
  StoreUserFunctionPage(page);
  const SHORT row = ListSelection(page, ID_UFLIST);
  selectedUserFunction = Valid(row) ? row : kNone;
  if (selectedUserFunction != kNone) ShowFunction(page, settings.userFunctions[row]);
}

// The entry dialog with a prompt; the answer, empty when the user would not give one.
std::string Ask(HWND page, PCSZ prompt) {
  std::snprintf(dialogText, sizeof dialogText, "%s", prompt);
  WinDlgBox(HWND_DESKTOP, page, EntryDialogProc, NULLHANDLE, IDD_ENTRY, nullptr);
  // The entry dialog answers the worker's way too; the worker is idle and must not see it.
  cancelAll = 0;
  return dialogText;
}

void SetName(UserFunction& f, const std::string& name) {
  std::snprintf(f.Name, sizeof f.Name, "%s", name.c_str());
}

// The table changed under the bindings, which name functions by row: the function buttons'
// captions must be shown again, or a button would show one function and run another.
void TableChanged() { bindingsChanged = 1; }

void Add(HWND page) {
  const std::string name = Ask(page, "Enter function name:");
  if (name.empty()) return;
  // A new function has only its name from the page; the rest are the values a stored row
  // without those keys gets, which the user then sets on the page.
  UserFunction f = EmptyUserFunction();
  SetName(f, name);
  settings.userFunctions.push_back(f);
  settings.userFunctionCount = static_cast<LONG>(settings.userFunctions.size());
  TableChanged();
  WinSendDlgItemMsg(page, ID_UFLIST, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(f.Name));
}

// The later functions move up one place; bindings keep their row numbers.
void Delete(HWND page) {
  if (selectedUserFunction == kNone) return;
  const SHORT row = selectedUserFunction;
  selectedUserFunction = kNone;
  settings.userFunctions.erase(settings.userFunctions.begin() + row);
  settings.userFunctionCount = static_cast<LONG>(settings.userFunctions.size());
  TableChanged();
  WinSendDlgItemMsg(page, ID_UFLIST, LM_DELETEITEM, MPFROMSHORT(row), MPVOID);
  ClearFields(page);
}

void Rename(HWND page) {
  if (selectedUserFunction == kNone) return;
  const SHORT row = selectedUserFunction;
  const std::string name = Ask(page, "Rename function to:");
  if (name.empty() || !Valid(row)) return;
  UserFunction& f = settings.userFunctions[row];
  SetName(f, name);
  TableChanged();
  // The row goes and comes back with its new name, chosen again: what the fields show is
  // stored into it and shown once more.
  WinSendDlgItemMsg(page, ID_UFLIST, LM_DELETEITEM, MPFROMSHORT(row), MPVOID);
  WinSendDlgItemMsg(page, ID_UFLIST, LM_INSERTITEM, MPFROMSHORT(row), MPFROMP(f.Name));
  WinSendDlgItemMsg(page, ID_UFLIST, LM_SELECTITEM, MPFROMSHORT(row), MPFROMSHORT(TRUE));
}

void Browse(HWND page) {
  CHAR chosen[CCHMAXPATH];
  if (FileDialog("Select program file..", "*.exe", chosen) == 0)
    ShowInField(page, ID_UFCMDLINE, chosen, kCommandLimit);
}

void FillUserFunctionPage(HWND page) {
  SetItemFonts(page, ID_UFLIST, ID_UFFLAG1 + 11, "10.Helv.Normal");
  SetItemFonts(page, ID_UFHELP, ID_UFHELP, "10.System VIO");
  selectedUserFunction = kNone;
  WinSendDlgItemMsg(page, ID_UFLIST, LM_DELETEALL, MPVOID, MPVOID);
  for (const UserFunction& f : settings.userFunctions)
    WinSendDlgItemMsg(page, ID_UFLIST, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(f.Name));
  ClearFields(page);
}

void PaintUserFunctionPage(HWND page) {
  PaintPage(page,
            {{4, 1, 446, 310, kSunken}, {11, 13, 432, 84, kRaised}, {11, 106, 432, 83, kSunken}},
            {{6, 1, 624, 388, kSunken}, {15, 16, 605, 105, kRaised}, {15, 133, 605, 104, kSunken}});
}

MRESULT Command(HWND page, MPARAM mp1, MPARAM mp2) {
  switch (SHORT1FROMMP(mp1)) {
    case ID_UFADD: Add(page); return 0;
    case ID_UFDELETE: Delete(page); return 0;
    case ID_UFRENAME: Rename(page); return 0;
    case ID_UFBROWSE: Browse(page); return 0;
    default: return WinDefDlgProc(page, WM_COMMAND, mp1, mp2);
  }
}

}  // namespace

void StoreUserFunctionPage(HWND page) {
  if (selectedUserFunction == kNone || !Valid(selectedUserFunction)) return;
  bindingsChanged = 1;
  UserFunction& f = settings.userFunctions[selectedUserFunction];
  QueryField(page, ID_UFCMDLINE, f.CmdLine, sizeof f.CmdLine);
  CHAR ext[kExtLength + 1];
  QueryField(page, ID_UFEXT, ext, sizeof ext);
  f.Ext = ext;
  f.extLength = static_cast<LONG>(f.Ext.size());
  for (size_t k = 0; k < std::size(kFlags); ++k) f.*kFlags[k] = IsChecked(page, ID_UFFLAG1 + k);
}

MRESULT UserFunctionPageProc(HWND page, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_INITDLG: FillUserFunctionPage(page); return MRFROMLONG(FALSE);
    case WM_PAINT: PaintUserFunctionPage(page); return 0;
    case WM_CONTROL:
      if (SHORT1FROMMP(mp1) == ID_UFLIST && SHORT2FROMMP(mp1) == LN_SELECT) Choose(page);
      return 0;
    case WM_COMMAND: return Command(page, mp1, mp2);
    default: return WinDefDlgProc(page, msg, mp1, mp2);
  }
}
