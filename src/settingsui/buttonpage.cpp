// The Buttons page (dialog 2600): 48 buttons that stand for the 24 function buttons, for mouse
// button 1 above and mouse button 2 below; the one chosen is bound with the three radio
// buttons and the two drop-down lists, and shows its new caption at once.
#include "config/settings.h"
#include "resources/settingsids.h"
#include "settingsui/notebook.h"
#include "settingsui/pages.h"

namespace {

// Keeps one of the 48 bindings in edit and shows it in the radio buttons and lists. A click on a
// binding button stores the previous edit, then loads the clicked binding into the controls; until
// the next store, changes there alter just the button's caption. The rows of both lists match the
// indices of their function tables, which is what a binding saves. Filling the page drops the
// edit, and ShowUserFunctionNames brings the list and captions up to date when the user functions
// have changed.
constexpr LONG kNone = -1;

// The binding (0 to 47) being edited, or kNone.
LONG selectedBinding = kNone;

// Binding 0 has id 750 and binding 47 has id 797, so the button ids must stay consecutive and in
// binding order.
ULONG ButtonOf(LONG binding) { return ID_BTNBINDING1 + static_cast<ULONG>(binding); }

void SetCaption(HWND page, PCSZ caption) {
  if (selectedBinding != kNone) WinSetDlgItemText(page, ButtonOf(selectedBinding), caption);
}

// A row outside the table, such as the negative one for no selection, gives an empty caption
// instead of an access out of bounds. UserName does the same for the user functions, whose number
// varies.
PCSZ InternalName(SHORT row) {
  return row >= 0 && row < kInternalFunctions ? internalFunctions[row].buttonLabel : "";
}

PCSZ UserName(SHORT row) {
  return row >= 0 && row < static_cast<SHORT>(settings.userFunctions.size())
             ? settings.userFunctions[row].Name
             : "";
}

void Choose(HWND page, LONG binding) {
  // Must run before selectedBinding changes, since it saves the controls into the binding that
  // selectedBinding names. It also means that a second click on the same button stores the edit
  // first and then shows what was stored.
  StoreButtonPage(page);
  selectedBinding = binding;
  WinSendDlgItemMsg(page, ButtonOf(binding), BM_SETHILITE, MPFROMSHORT(1), MPVOID);
  const ButtonBinding& b = settings.bindings[binding];
  if (b.kind == kBindInternal) {
    SetCheck(page, ID_BTNINTERNAL, 1);
    WinSendDlgItemMsg(page, ID_BTNINTERNALLIST, LM_SELECTITEM, MPFROMSHORT(b.index),
                      MPFROMSHORT(TRUE));
  } else if (b.kind == kBindUser) {
    SetCheck(page, ID_BTNUSER, 1);
    WinSendDlgItemMsg(page, ID_BTNUSERLIST, LM_SELECTITEM, MPFROMSHORT(b.index), MPFROMSHORT(TRUE));
  } else {
    SetCheck(page, ID_BTNNOTHING, 1);
  }
}

// The chosen button's caption follows the radio buttons and the lists; the binding itself
// follows at the next store.
void Control(HWND page, USHORT id, USHORT code) {
  if (selectedBinding == kNone) return;
  switch (id) {
    case ID_BTNINTERNAL:
      // The radio button takes up whatever row its list already has selected, so switching the
      // kind shows a caption without a new pick.
      if (code == BN_CLICKED)
        SetCaption(page, InternalName(ListSelection(page, ID_BTNINTERNALLIST)));
      break;
    case ID_BTNUSER:
      if (code == BN_CLICKED) SetCaption(page, UserName(ListSelection(page, ID_BTNUSERLIST)));
      break;
    case ID_BTNNOTHING:
      if (code == BN_CLICKED) SetCaption(page, "");
      break;
    case ID_BTNINTERNALLIST:
      // A pick in a list counts just while that list's radio button is checked; otherwise it would
      // caption the button with a function of a kind that is not chosen.
      if (code == CBN_LBSELECT && IsChecked(page, ID_BTNINTERNAL))
        SetCaption(page, InternalName(ListSelection(page, id)));
      break;
    case ID_BTNUSERLIST:
      if (code == CBN_LBSELECT && IsChecked(page, ID_BTNUSER))
        SetCaption(page, UserName(ListSelection(page, id)));
      break;
    default: break;
  }
}

void InsertUserFunctionNames(HWND page) {
  for (const UserFunction& f : settings.userFunctions)
    WinSendDlgItemMsg(page, ID_BTNUSERLIST, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(f.Name));
}

void FillButtonPage(HWND page) {
  // Releases the button left highlighted by an unfinished edit and drops that edit without storing
  // it, so the settings being shown are not overwritten from the old controls.
  if (selectedBinding != kNone)
    WinSendDlgItemMsg(page, ButtonOf(selectedBinding), BM_SETHILITE, MPFROMSHORT(0), MPVOID);
  selectedBinding = kNone;
  for (ULONG list : {ID_BTNINTERNALLIST, ID_BTNUSERLIST})
    WinSendDlgItemMsg(page, list, LM_DELETEALL, MPVOID, MPVOID);
  for (const InternalFunction& f : internalFunctions)
    WinSendDlgItemMsg(page, ID_BTNINTERNALLIST, LM_INSERTITEM, MPFROMSHORT(LIT_END),
                      MPFROMP(f.listName));
  InsertUserFunctionNames(page);
  // Starts both lists on their first row, so that checking a radio button finds a function to bind
  // where the list has one.
  for (ULONG list : {ID_BTNINTERNALLIST, ID_BTNUSERLIST})
    WinSendDlgItemMsg(page, list, LM_SELECTITEM, MPFROMSHORT(0), MPFROMSHORT(TRUE));
  SetItemFonts(page, ID_BTNINTERNALLIST, ID_BTNHELP, "10.Helv.Normal");
  SetItemFonts(page, ID_BTNBINDING1, ButtonOf(kBindings - 1), "8.Helv.Normal");
  for (LONG n = 0; n < kBindings; ++n)
    WinSetDlgItemText(page, ButtonOf(n), BindingCaption(settings.bindings[n]));
}

void PaintButtonPage(HWND page) {
  PaintPage(page, {{4, 1, 446, 310, kSunken}, {20, 110, 412, 55, kRaised}},
            {{6, 1, 624, 388, kSunken}, {28, 138, 557, 69, kRaised}});
}

}  // namespace

// Rebuilds the list and keeps the selection by row number, not by name. If row 4 was selected and
// four functions remain, 4 is out of range and row 0 is selected instead.
void ShowUserFunctionNames(HWND page) {
  const SHORT chosen = ListSelection(page, ID_BTNUSERLIST);
  WinSendDlgItemMsg(page, ID_BTNUSERLIST, LM_DELETEALL, MPVOID, MPVOID);
  InsertUserFunctionNames(page);
  const SHORT count = static_cast<SHORT>(settings.userFunctions.size());
  if (count > 0)
    WinSendDlgItemMsg(page, ID_BTNUSERLIST, LM_SELECTITEM,
                      MPFROMSHORT(chosen >= 0 && chosen < count ? chosen : 0), MPFROMSHORT(TRUE));
  // Captions of user-function bindings name their rows' functions as they are now.
  for (LONG n = 0; n < kBindings; ++n)
    if (n != selectedBinding && settings.bindings[n].kind == kBindUser)
      WinSetDlgItemText(page, ButtonOf(n), BindingCaption(settings.bindings[n]));
}

void StoreButtonPage(HWND page) {
  if (selectedBinding == kNone) return;
  // Set whenever a binding was in edit, even if its values come out the same.
  bindingsChanged = 1;
  // The highlight goes off but selectedBinding stays, so a further store writes the controls to
  // the same binding again.
  WinSendDlgItemMsg(page, ButtonOf(selectedBinding), BM_SETHILITE, MPFROMSHORT(0), MPVOID);
  ButtonBinding& b = settings.bindings[selectedBinding];
  if (IsChecked(page, ID_BTNINTERNAL)) {
    b.kind = kBindInternal;
    b.index = ListSelection(page, ID_BTNINTERNALLIST);
  } else if (IsChecked(page, ID_BTNUSER)) {
    b.kind = kBindUser;
    b.index = ListSelection(page, ID_BTNUSERLIST);
  } else {
    b.kind = kBindNothing;  // the index stays as it was
  }
}

MRESULT ButtonPageProc(HWND page, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_INITDLG: FillButtonPage(page); return MRFROMLONG(FALSE);
    case WM_PAINT: PaintButtonPage(page); return 0;
    case WM_CONTROL: Control(page, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1)); return 0;
    case WM_COMMAND: {
      const USHORT id = SHORT1FROMMP(mp1);
      // Maps the 48 button ids back to bindings: 773 becomes 773 - 750 = 23. The upper bound,
      // ButtonOf(kBindings), is one past the last button; other commands go to the default
      // procedure.
      if (id >= ID_BTNBINDING1 && id < ButtonOf(kBindings)) {
        Choose(page, id - ID_BTNBINDING1);
        return 0;
      }
      return WinDefDlgProc(page, msg, mp1, mp2);
    }
    default: return WinDefDlgProc(page, msg, mp1, mp2);
  }
}
