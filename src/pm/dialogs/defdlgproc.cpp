// The default dialog procedure: the dialog keyboard (Esc, Enter, Tab, arrows within a group,
// mnemonics), the standard commands, closing, and the pale-grey background. Keys reach it
// because a control passes the WM_CHAR it does not use to its owner, the dialog.
#include <algorithm>

#include "pm/core/internal.h"
#include "pm/dialogs/dialog.h"
#include "pm/pmctl.h"
#include "pm/pmgpi.h"

namespace korvane::pm::dlg {
namespace {

ULONG StyleOf(HWND hwnd) { return WinQueryWindowULong(hwnd, QWL_STYLE); }

bool CanTakeFocus(HWND hwnd) {
  ULONG style = StyleOf(hwnd);
  return (style & WS_VISIBLE) && !(style & WS_DISABLED);
}

// The group holding items[index]: from the nearest item at or before it with WS_GROUP to the
// item before the next WS_GROUP.
void GroupBounds(const std::vector<HWND>& items, size_t index, size_t& first, size_t& last) {
  first = index;
  while (first > 0 && !(StyleOf(items[first]) & WS_GROUP)) --first;
  last = index;
  while (last + 1 < items.size() && !(StyleOf(items[last + 1]) & WS_GROUP)) ++last;
}

size_t IndexOf(const std::vector<HWND>& items, HWND item) {
  auto found = std::find(items.begin(), items.end(), item);
  return found == items.end() ? items.size() : static_cast<size_t>(found - items.begin());
}

// The next (or previous) tab stop after `from`, going round; the first (or last) one when
// `from` is not an item.
HWND NextTabItem(const std::vector<HWND>& items, HWND from, bool forward) {
  size_t count = items.size();
  if (count == 0) return NULLHANDLE;
  size_t start = IndexOf(items, from);
  for (size_t step = 1; step <= count; ++step) {
    size_t index;
    if (start == count)
      index = forward ? step - 1 : count - step;
    else
      index = forward ? (start + step) % count : (start + count - step) % count;
    HWND item = items[index];
    if ((StyleOf(item) & WS_TABSTOP) && CanTakeFocus(item)) return item;
  }
  return NULLHANDLE;
}

HWND NextGroupItem(const std::vector<HWND>& items, HWND from, bool forward) {
  size_t index = IndexOf(items, from);
  if (index == items.size()) return NULLHANDLE;
  size_t first, last;
  GroupBounds(items, index, first, last);
  size_t size = last - first + 1;
  for (size_t step = 1; step < size; ++step) {
    size_t offset = forward ? (index - first + step) % size : (index - first + size - step) % size;
    HWND item = items[first + offset];
    if (CanTakeFocus(item) && ClassOf(item) != "WC_STATIC") return item;
  }
  return NULLHANDLE;
}

// Tabbing into a group of radio buttons lands on the checked one.
HWND CheckedRadioOfGroup(const std::vector<HWND>& items, HWND item) {
  if (!IsRadioButton(item)) return item;
  size_t first, last;
  GroupBounds(items, IndexOf(items, item), first, last);
  for (size_t i = first; i <= last; ++i) {
    if (IsRadioButton(items[i]) && CanTakeFocus(items[i]) &&
        SHORT1FROMMR(WinSendMsg(items[i], BM_QUERYCHECK, MPVOID, MPVOID)) != 0) {
      return items[i];
    }
  }
  return item;
}

void FocusItem(HWND item) {
  WinSetFocus(HWND_DESKTOP, item);
  if (ClassOf(item) == "WC_ENTRYFIELD")
    WinSendMsg(item, EM_SETSEL, MPFROM2SHORT(0, 0x7FFF), MPVOID);
}

void SendCommand(HWND dialog, USHORT command) {
  WinSendMsg(dialog, WM_COMMAND, MPFROMSHORT(command), MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE));
}

// Enter: the push button with the focus, else the default push button, else DID_OK.
void PressDefault(HWND dialog, HWND focusItem, const std::vector<HWND>& items) {
  if (focusItem != NULLHANDLE && IsPushButton(focusItem) && CanTakeFocus(focusItem)) {
    WinSendMsg(focusItem, BM_CLICK, MPFROMSHORT(TRUE), MPVOID);
    return;
  }
  for (HWND item : items) {
    if (IsPushButton(item) && (StyleOf(item) & BS_DEFAULT)) {
      // A disabled default button cannot be pressed, by Enter either.
      if (CanTakeFocus(item)) WinSendMsg(item, BM_CLICK, MPFROMSHORT(TRUE), MPVOID);
      return;
    }
  }
  SendCommand(dialog, DID_OK);
}

void MoveInGroup(HWND focusItem, const std::vector<HWND>& items, bool forward) {
  HWND target = NextGroupItem(items, focusItem, forward);
  if (target == NULLHANDLE) return;
  WinSetFocus(HWND_DESKTOP, target);
  if (IsRadioButton(target) && !(StyleOf(target) & BS_NOCURSORSELECT)) {
    WinSendMsg(target, BM_CLICK, MPFROMSHORT(TRUE), MPVOID);
  }
}

// Activates the control whose text carries "~c": a button is pressed, a static text hands the
// focus to the tab stop after it. Answers whether one matched.
bool MatchMnemonic(HWND focusItem, const std::vector<HWND>& items, char c) {
  if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  size_t count = items.size();
  size_t start = IndexOf(items, focusItem);
  for (size_t step = 1; step <= count; ++step) {
    size_t index = start == count ? step - 1 : (start + step) % count;
    HWND item = items[index];
    if (!CanTakeFocus(item) || MnemonicOf(ItemText(item)) != c) continue;
    std::string cls = ClassOf(item);
    if (cls == "WC_STATIC") {
      HWND next = NextTabItem(items, item, true);
      if (next != NULLHANDLE) FocusItem(CheckedRadioOfGroup(items, next));
      return true;
    }
    if (cls == "WC_BUTTON") {
      WinSetFocus(HWND_DESKTOP, item);
      WinSendMsg(item, BM_CLICK, MPFROMSHORT(TRUE), MPVOID);
      return true;
    }
  }
  return false;
}

// A notebook page: a dialog that a notebook shows as one of its pages.
HWND NotebookOfPage(HWND dialog) {
  HWND parent = WinQueryWindow(dialog, QW_PARENT);
  return parent != NULLHANDLE && ClassOf(parent) == "WC_NOTEBOOK" ? parent : NULLHANDLE;
}

bool HasDefaultPushButton(const std::vector<HWND>& items) {
  for (HWND item : items) {
    if (IsPushButton(item) && (StyleOf(item) & BS_DEFAULT)) return true;
  }
  return false;
}

// Whether Tab from `from` to `target` went round past the end (or the start) of the dialog.
bool TabWentRound(const std::vector<HWND>& items, HWND from, HWND target, bool forward) {
  size_t at = IndexOf(items, from), to = IndexOf(items, target);
  if (at == items.size() || to == items.size()) return false;
  return forward ? to <= at : to >= at;
}

// A page's keys that belong to the dialog around the notebook (Esc, Enter, Tab past the last
// control, keys the page does not use) go on to the notebook, which hands what it does not
// use to its owner. Without this Esc would end the page itself and leave the notebook empty.
MRESULT PassToNotebook(HWND notebook, MPARAM mp1, MPARAM mp2) {
  return WinSendMsg(notebook, WM_CHAR, mp1, mp2);
}

// WM_CHAR: TRUE when the key was used. Keys nobody uses stop here, so that a key pressed in a
// dialog never reaches the dialog's owner (the main window); a notebook page passes them on.
MRESULT OnChar(HWND dialog, MPARAM mp1, MPARAM mp2) {
  USHORT flags = CHARMSG_FS(mp1);
  if (flags & KC_KEYUP) return MRFROMSHORT(FALSE);
  USHORT vk = (flags & KC_VIRTUALKEY) ? CHARMSG_VKEY(mp2) : 0;
  USHORT ch = (flags & KC_CHAR) ? CHARMSG_CHR(mp2) : 0;
  HWND notebook = NotebookOfPage(dialog);
  // The frame's own keys come first: Alt+F4 closes, Alt+Space opens the system menu, and while
  // the dialog is moved or sized from its system menu the arrows, Enter and Esc do that.
  if (notebook == NULLHANDLE && WinWindowFromID(dialog, FID_SYSMENU) != NULLHANDLE) {
    QMSG key{};
    key.hwnd = dialog;
    key.msg = WM_CHAR;
    key.mp1 = mp1;
    key.mp2 = mp2;
    if (CallFrameProc(dialog, WM_TRANSLATEACCEL, MPFROMP(&key), MPVOID)) return MRFROMSHORT(TRUE);
  }
  std::vector<HWND> items = DialogItems(dialog);
  HWND focusItem = DialogItemOf(dialog, WinQueryFocus(HWND_DESKTOP));

  switch (vk) {
    case VK_ESC:
      if (notebook != NULLHANDLE) return PassToNotebook(notebook, mp1, mp2);
      SendCommand(dialog, DID_CANCEL);
      return MRFROMSHORT(TRUE);
    case VK_NEWLINE:
    case VK_ENTER:
      if (notebook != NULLHANDLE && !(focusItem != NULLHANDLE && IsPushButton(focusItem)) &&
          !HasDefaultPushButton(items)) {
        return PassToNotebook(notebook, mp1, mp2);
      }
      PressDefault(dialog, focusItem, items);
      return MRFROMSHORT(TRUE);
    case VK_TAB:
    case VK_BACKTAB: {
      bool forward = vk == VK_TAB && !(flags & KC_SHIFT);
      HWND target = NextTabItem(items, focusItem, forward);
      if (notebook != NULLHANDLE &&
          (target == NULLHANDLE || TabWentRound(items, focusItem, target, forward))) {
        // Out of the page: Shift+Tab to the notebook's tab, Tab on to the dialog around it.
        if (!forward) {
          WinSetFocus(HWND_DESKTOP, notebook);
          return MRFROMSHORT(TRUE);
        }
        if (PassToNotebook(notebook, mp1, mp2)) return MRFROMSHORT(TRUE);
      }
      if (target != NULLHANDLE) FocusItem(CheckedRadioOfGroup(items, target));
      return MRFROMSHORT(TRUE);
    }
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
      if (focusItem != NULLHANDLE && ClassOf(focusItem) == "WC_BUTTON") {
        MoveInGroup(focusItem, items, vk == VK_RIGHT || vk == VK_DOWN);
        return MRFROMSHORT(TRUE);
      }
      break;
    default: break;
  }
  if (ch > ' ' && ch < 0x80 && !(flags & KC_CTRL)) {
    bool onButton = focusItem != NULLHANDLE && ClassOf(focusItem) == "WC_BUTTON";
    if ((flags & KC_ALT) || onButton) {
      if (MatchMnemonic(focusItem, items, static_cast<char>(ch))) return MRFROMSHORT(TRUE);
    }
  }
  if (notebook != NULLHANDLE) return PassToNotebook(notebook, mp1, mp2);
  return MRFROMSHORT(FALSE);
}

// The pale-grey background; a dialog with a border also gets the raised 3-D edge.
MRESULT OnPaint(HWND dialog) {
  RECTL invalid{};
  HPS hps = WinBeginPaint(dialog, NULLHANDLE, &invalid);
  if (hps == NULLHANDLE) return 0;
  WinFillRect(hps, &invalid, CLR_PALEGRAY);
  SWP swp{};
  if (WinQueryWindowPos(dialog, &swp) && !(StyleOf(dialog) & FS_NOTITLEBAR)) {
    LONG top = swp.cy - 1;
    if (WinWindowFromID(dialog, FID_TITLEBAR) != NULLHANDLE)
      top = swp.cy - 1 - DialogTitleBarHeight();
    POINTL p{0, 0};
    GpiSetColor(hps, CLR_WHITE);
    GpiMove(hps, &p);
    p = {0, top};
    GpiLine(hps, &p);
    p = {swp.cx - 1, top};
    GpiLine(hps, &p);
    GpiSetColor(hps, CLR_DARKGRAY);
    p = {swp.cx - 1, 0};
    GpiLine(hps, &p);
    p = {0, 0};
    GpiLine(hps, &p);
  }
  WinEndPaint(hps);
  return 0;
}

}  // namespace
}  // namespace korvane::pm::dlg

using namespace korvane::pm;

MRESULT WinDefDlgProc(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (!WinIsWindow(NULLHANDLE, dialog)) return 0;
  switch (msg) {
    case WM_INITDLG:  // FALSE: the dialog manager gives the focus to mp1
      return MRFROMSHORT(FALSE);
    case WM_CHAR:  // TRUE when the key was used
      return dlg::OnChar(dialog, mp1, mp2);
    case WM_COMMAND:  // DID_OK and DID_CANCEL end the dialog with their own number
      if (SHORT1FROMMP(mp1) == DID_OK || SHORT1FROMMP(mp1) == DID_CANCEL) {
        WinDismissDlg(dialog, SHORT1FROMMP(mp1));
      }
      return 0;
    case WM_CLOSE:  // closing is cancelling
      WinSendMsg(dialog, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
      return 0;
    case WM_SYSCOMMAND:
      if (SHORT1FROMMP(mp1) == SC_CLOSE) {
        WinPostMsg(dialog, WM_CLOSE, MPVOID, MPVOID);
        return 0;
      }
      return dlg::CallFrameProc(dialog, msg, mp1, mp2);
    case WM_PAINT: return dlg::OnPaint(dialog);
    case WM_ERASEBACKGROUND:  // the paint covers it
      return MRFROMSHORT(FALSE);
    case WM_DLGDESTROYDISMISSED: dlg::DestroyIfDismissedModeless(dialog); return 0;
    case WM_DESTROY: {
      MRESULT result = dlg::CallFrameProc(dialog, msg, mp1, mp2);
      dlg::ForgetDialog(dialog);
      return result;
    }
    default: return dlg::CallFrameProc(dialog, msg, mp1, mp2);
  }
}

HWND WinEnumDlgItem(HWND dialog, HWND item, ULONG code) {
  std::vector<HWND> items = dlg::DialogItems(dialog);
  if (items.empty()) return NULLHANDLE;
  HWND current = item != NULLHANDLE ? dlg::DialogItemOf(dialog, item) : NULLHANDLE;
  switch (code) {
    case EDI_FIRSTTABITEM: return dlg::NextTabItem(items, NULLHANDLE, true);
    case EDI_LASTTABITEM: return dlg::NextTabItem(items, NULLHANDLE, false);
    case EDI_NEXTTABITEM: return dlg::NextTabItem(items, current, true);
    case EDI_PREVTABITEM: return dlg::NextTabItem(items, current, false);
    case EDI_FIRSTGROUPITEM:
    case EDI_LASTGROUPITEM: {
      size_t index = dlg::IndexOf(items, current);
      if (index == items.size()) return NULLHANDLE;
      size_t first, last;
      dlg::GroupBounds(items, index, first, last);
      return items[code == EDI_FIRSTGROUPITEM ? first : last];
    }
    case EDI_NEXTGROUPITEM: return dlg::NextGroupItem(items, current, true);
    case EDI_PREVGROUPITEM: return dlg::NextGroupItem(items, current, false);
    default: return NULLHANDLE;
  }
}
