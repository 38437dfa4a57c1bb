// WC_COMBOBOX.
#include "pm/controls/combobox.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "pm/automation.h"
#include "pm/controls/ctlcommon.h"
#include "pm/controls/entryfield.h"
#include "pm/controls/listbox.h"
#include "pm/core/internal.h"

namespace korvane::pm {

namespace {

using namespace ctl;

// Runs a box made of two child controls, an entry field and a list, and keeps them in step.
// Messages enter through ComboBoxWindowProc, which hands list and field messages straight to the
// parts. The parts report back as WM_CONTROL to Control, which copies the selected item into the
// field and tells the owner. ComboData, attached in Create and freed in Destroy, is shared by the
// box and the two subclass procedures, which find it through the parent or owner. Sending a
// message or notification can destroy the box, so Alive is checked before the data is touched
// again.
constexpr LONG kMinDropRows = 3;
// Posted to itself when the field loses the focus: the list closes unless the focus went to it.
constexpr ULONG kCheckFocus = CBM_ISLISTSHOWING + 1;

struct ComboData {
  // The list is a child of the box only with CBS_SIMPLE. Otherwise its parent is the desktop, and
  // Destroy has to remove it.
  HWND field = NULLHANDLE;
  HWND list = NULLHANDLE;
  LONG dropHeight = 0;  // the dropped list's height
  // Switches DropListProc between its own mouse and focus handling and the plain list box
  // procedure. It stays false for CBS_SIMPLE.
  bool dropped = false;
  bool tracking = false;     // button 1 is down in the dropped list
  // While set, AdjustWindowPos leaves the change alone, so a strip-sized move by the box is not
  // read as a new rectangle from the program.
  bool adjusting = false;    // the box moves itself
  bool showingItem = false;  // the field shows the selected item (no CBN_EFCHANGE)
};

ComboData* DataOf(HWND hwnd) { return WindowData<ComboData>(hwnd); }
ULONG StyleOf(HWND hwnd) { return WinQueryWindowULong(hwnd, QWL_STYLE); }
// A box with neither this style bit nor CBS_DROPDOWNLIST is handled as a drop-down with an
// editable field.
bool Simple(HWND hwnd) { return StyleOf(hwnd) & CBS_SIMPLE; }
bool ListOnly(HWND hwnd) { return StyleOf(hwnd) & CBS_DROPDOWNLIST; }

// The field's strip: one line of the font inside the field's edge.
LONG StripHeight(HWND hwnd) { return std::max<LONG>(12, PresFont(hwnd)->lineHeight + 4); }
LONG ButtonWidth(HWND hwnd) { return Simple(hwnd) ? 0 : std::max<LONG>(12, StripHeight(hwnd)); }

// y grows upwards, so the strip hangs from yTop. For CBS_SIMPLE the width is 0 and the rectangle
// is empty.
RECTL ButtonRect(HWND hwnd) {
  RECTL r = ClientRect(hwnd);
  return RECTL{r.xRight - ButtonWidth(hwnd), r.yTop - StripHeight(hwnd), r.xRight, r.yTop};
}

void Layout(HWND hwnd, ComboData* d) {
  RECTL r = ClientRect(hwnd);
  LONG strip = StripHeight(hwnd);
  // The field ends where the button begins. The max keeps its width from going negative in a box
  // narrower than the button.
  WinSetWindowPos(d->field, NULLHANDLE, 0, r.yTop - strip,
                  std::max<LONG>(0, r.xRight - ButtonWidth(hwnd)), strip, SWP_MOVE | SWP_SIZE);
  if (Simple(hwnd))
    WinSetWindowPos(d->list, NULLHANDLE, 0, 0, r.xRight, std::max<LONG>(0, r.yTop - strip),
                    SWP_MOVE | SWP_SIZE);
}

// Keeps the strip at the top of the rectangle the box was given and the rest for the list.
void FitToStrip(HWND hwnd, ComboData* d) {
  if (Simple(hwnd)) return;
  SWP swp;
  if (!WinQueryWindowPos(hwnd, &swp)) return;
  LONG strip = StripHeight(hwnd);
  if (swp.cy == strip) return;
  // With a strip of 20 and rows of 16, a box at y 10 with height 100 gets a drop height of max(80,
  // 52) = 80 and moves to y 90, its top edge still at 110. A box lower than the strip only grows
  // and keeps the old drop height.
  if (swp.cy > strip)
    d->dropHeight = std::max(swp.cy - strip, kMinDropRows * PresFont(d->list)->lineHeight + 4);
  d->adjusting = true;
  WinSetWindowPos(hwnd, NULLHANDLE, swp.x, swp.y + swp.cy - strip, swp.cx, strip,
                  SWP_MOVE | SWP_SIZE);
  d->adjusting = false;
}

// Rewrites the requested rectangle before it is applied. A height equal to the strip passes
// unchanged, so setting the box to its present size does not lose the drop height.
void AdjustWindowPos(HWND hwnd, ComboData* d, PSWP swp) {
  if (!swp || d->adjusting || Simple(hwnd) || !(swp->fl & SWP_SIZE)) return;
  LONG strip = StripHeight(hwnd);
  if (swp->cy == strip) return;
  LONG rowHeight = PresFont(d->list)->lineHeight;
  d->dropHeight = std::max(swp->cy - strip, kMinDropRows * rowHeight + 4);
  // A size without a move keeps the present top edge. For a box at y 90 with height 20, a new
  // height of 120 gives y = 110 - 120 = -10; adding 120 - 20 brings it back to 90, with 100 left
  // for the list.
  if (!(swp->fl & SWP_MOVE)) {
    SWP now;
    WinQueryWindowPos(hwnd, &now);
    swp->y = now.y + now.cy - swp->cy;
    swp->fl |= SWP_MOVE;
  }
  swp->y += swp->cy - strip;
  swp->cy = strip;
}

// ---------------------------------------------------------------------------------------------
// The list.

// The dropped list has no parent to inherit from: it gets the box's font and colours.
void CopyPresParams(HWND hwnd, ComboData* d) {
  if (Simple(hwnd)) return;
  ULONG ids[] = {PP_FONTNAMESIZE,
                 PP_FOREGROUNDCOLOR,
                 PP_FOREGROUNDCOLORINDEX,
                 PP_BACKGROUNDCOLOR,
                 PP_BACKGROUNDCOLORINDEX,
                 PP_HILITEFOREGROUNDCOLOR,
                 PP_HILITEFOREGROUNDCOLORINDEX,
                 PP_HILITEBACKGROUNDCOLOR,
                 PP_HILITEBACKGROUNDCOLORINDEX};
  for (ULONG id : ids) {
    char value[128];
    char old[128];
    ULONG found = 0, oldFound = 0;
    // Asked with inheritance, so a value the box gets from its own parents reaches the list too.
    ULONG got = WinQueryPresParam(hwnd, id, 0, &found, sizeof value, value, 0);
    if (!got || found != id) continue;
    // QPF_NOINHERIT compares against what the list itself was given; a value already there is not
    // set again.
    ULONG had = WinQueryPresParam(d->list, id, 0, &oldFound, sizeof old, old, QPF_NOINHERIT);
    if (had == got && memcmp(old, value, got) == 0) continue;
    WinSetPresParam(d->list, id, got, value);
  }
}

// Does nothing when the list is not down, so callers need not check first. The flag is cleared
// before the capture and the window change, so messages these cause reach the plain list box
// procedure.
void CloseList(HWND hwnd, ComboData* d) {
  if (!d->dropped) return;
  d->dropped = false;
  d->tracking = false;
  // The scroll bar or another window may hold the capture by now; only the list's own is released.
  if (WinQueryCapture(HWND_DESKTOP) == d->list) WinSetCapture(HWND_DESKTOP, NULLHANDLE);
  WinShowWindow(d->list, FALSE);
  WinInvalidateRect(hwnd, nullptr, FALSE);
}

void DropList(HWND hwnd, ComboData* d) {
  if (d->dropped || Simple(hwnd)) return;
  POINTL origin{0, 0};
  WindowDesktopOrigin(hwnd, &origin);
  SWP swp;
  WinQueryWindowPos(hwnd, &swp);
  LONG height =
      d->dropHeight > 0 ? d->dropHeight : kMinDropRows * PresFont(d->list)->lineHeight + 4;
  // With a height of 80, a box at desktop y 300 puts the list at 220. At y 50 the result is -30,
  // so the list goes to 50 plus the box height.
  LONG y = origin.y - height;
  if (y < 0) y = origin.y + swp.cy;  // no room below: above the box
  // Set before the list is shown, so that DropListProc already handles a focus message caused by
  // showing it.
  d->dropped = true;
  CopyPresParams(hwnd, d);
  WinSetWindowPos(d->list, HWND_TOP, origin.x, y, swp.cx, height,
                  SWP_MOVE | SWP_SIZE | SWP_ZORDER | SWP_SHOW);
  // The cast to SHORT keeps the sign: 0xFFFF for no selection becomes -1 and is skipped below.
  LONG selected =
      (SHORT)SHORT1FROMMR(WinSendMsg(d->list, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), MPVOID));
  if (selected >= 0) WinSendMsg(d->list, LM_SETTOPINDEX, MPFROMSHORT(selected), MPVOID);
  // With the capture, presses outside the list also arrive at DropListProc, which is how it knows
  // to close.
  WinSetCapture(HWND_DESKTOP, d->list);
  WinInvalidateRect(hwnd, nullptr, FALSE);
  Notify(hwnd, CBN_SHOWLIST, MPFROMHWND(hwnd));
}

void ToggleList(HWND hwnd, ComboData* d) {
  if (d->dropped)
    CloseList(hwnd, d);
  else
    DropList(hwnd, d);
}

// The dropped list takes button 1 itself: it never takes the focus (the box's field keeps it),
// a press outside closes it, a release over an item chooses that item and closes it.
MRESULT DropListProc(HWND list, ULONG msg, MPARAM mp1, MPARAM mp2) {
  HWND combo = WinQueryWindow(list, QW_OWNER);
  ComboData* d = combo ? DataOf(combo) : nullptr;
  // Once Destroy has detached the data, or while the list is not down, the list behaves as a plain
  // list box.
  if (!d || d->list != list || !d->dropped) return ListBoxWindowProc(list, msg, mp1, mp2);
  LONG x = MouseX(mp1), y = MouseY(mp1);
  switch (msg) {
    case WM_SETFOCUS:
      // The field keeps the keys while the list is down.
      if (SHORT1FROMMP(mp2)) WinSetFocus(HWND_DESKTOP, d->field);
      return 0;
    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK: {
      // The press is used up here and is not passed to the window under the pointer.
      if (!Inside(ClientRect(list), x, y)) {
        CloseList(combo, d);
        return MRFROMLONG(TRUE);
      }
      HWND bar = WinWindowFromID(list, FID_VERTSCROLL);
      SWP swp;
      // The capture brings the bar's presses to the list, so the hit is tested by hand and the
      // point changed to the bar's coordinates: x 105 with the bar at 100 becomes 5.
      if (bar && WinQueryWindowPos(bar, &swp) && x >= swp.x && x < swp.x + swp.cx && y >= swp.y &&
          y < swp.y + swp.cy) {
        // The scroll bar works as usual; the list takes the pointer back when it is over it again.
        WinSetCapture(HWND_DESKTOP, NULLHANDLE);
        return WinSendMsg(bar, msg, MPFROM2SHORT(x - swp.x, y - swp.y), mp2);
      }
      LONG index = (SHORT)SHORT1FROMMR(WinSendMsg(list, LMX_ITEMFROMPOINT, mp1, MPVOID));
      if (index >= 0) WinSendMsg(list, LM_SELECTITEM, MPFROMSHORT(index), MPFROMSHORT(TRUE));
      // Selecting an item notifies the owner through Control, and the owner may destroy the box; d
      // is gone then.
      if (Alive(combo) && msg == WM_BUTTON1DBLCLK) {
        CloseList(combo, d);
        Notify(combo, CBN_ENTER, MPFROMHWND(combo));
        return MRFROMLONG(TRUE);
      }
      if (Alive(combo)) d->tracking = true;
      return MRFROMLONG(TRUE);
    }
    case WM_MOUSEMOVE:
      // Takes the pointer back only when nobody holds it, so a scroll bar drag in progress is not
      // cut short.
      if (WinQueryCapture(HWND_DESKTOP) == NULLHANDLE) WinSetCapture(HWND_DESKTOP, list);
      if (d->tracking) {
        LONG index = (SHORT)SHORT1FROMMR(WinSendMsg(list, LMX_ITEMFROMPOINT, mp1, MPVOID));
        if (index >= 0) WinSendMsg(list, LM_SELECTITEM, MPFROMSHORT(index), MPFROMSHORT(TRUE));
      }
      return WinDefWindowProc(list, msg, mp1, mp2);
    // Does not ask for tracking: a press on the box's button can be dragged into the list and
    // released over an item to choose it. A release over no item leaves the list down.
    case WM_BUTTON1UP: {
      LONG index = (SHORT)SHORT1FROMMR(WinSendMsg(list, LMX_ITEMFROMPOINT, mp1, MPVOID));
      d->tracking = false;
      if (index >= 0) {
        WinSendMsg(list, LM_SELECTITEM, MPFROMSHORT(index), MPFROMSHORT(TRUE));
        if (Alive(combo)) CloseList(combo, d);
      }
      return MRFROMLONG(TRUE);
    }
    default: return ListBoxWindowProc(list, msg, mp1, mp2);
  }
}

// A drop-down list's field with the focus shows its whole text highlighted, never a cursor
// in it: there is nothing to edit.
void HighlightWholeText(HWND field) {
  if (Alive(field) && WinQueryFocus(HWND_DESKTOP) == field)
    WinSendMsg(field, EM_SETSEL, MPFROM2SHORT(0, 0x7FFF), MPVOID);
}

// The field of a drop-down list: a click drops the list, a typed character picks an item.
MRESULT ListOnlyFieldProc(HWND field, ULONG msg, MPARAM mp1, MPARAM mp2) {
  HWND combo = WinQueryWindow(field, QW_PARENT);
  ComboData* d = combo ? DataOf(combo) : nullptr;
  if (!d) return EntryFieldWindowProc(field, msg, mp1, mp2);
  switch (msg) {
    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK:
      // A double-click gets the same default handling as a single press, and the entry field's
      // procedure is bypassed.
      WinDefWindowProc(field, WM_BUTTON1DOWN, mp1, mp2);
      WinSetFocus(HWND_DESKTOP, field);
      if (Alive(combo)) ToggleList(combo, d);
      return MRFROMLONG(TRUE);
    case WM_CHAR: {
      USHORT fs = CHARMSG_FS(mp1);
      // Characters above the space go to the list, so "b" picks an item there. Space, Tab, Enter
      // and combinations with Ctrl or Alt go to the field's procedure.
      if ((fs & KC_CHAR) && !(fs & (KC_CTRL | KC_ALT | KC_KEYUP)) && CHARMSG_CHR(mp2) > ' ' &&
          !((fs & KC_VIRTUALKEY) && CHARMSG_VKEY(mp2) != VK_SPACE))
        return WinSendMsg(d->list, WM_CHAR, mp1, mp2);
      MRESULT used = EntryFieldWindowProc(field, msg, mp1, mp2);
      HighlightWholeText(field);
      return used;
    }
    case WM_SETFOCUS:
    // New text or a gained focus may change the selection in the field, so the highlight is set
    // again afterwards.
    case WM_SETWINDOWPARAMS: {
      MRESULT result = EntryFieldWindowProc(field, msg, mp1, mp2);
      HighlightWholeText(field);
      return result;
    }
    default: return EntryFieldWindowProc(field, msg, mp1, mp2);
  }
}

// ---------------------------------------------------------------------------------------------
// Notifications from the parts.

void ShowSelectedItem(HWND hwnd, ComboData* d) {
  LONG index =
      (SHORT)SHORT1FROMMR(WinSendMsg(d->list, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), MPVOID));
  // Without a selection the field keeps its text.
  if (index < 0) return;
  char text[CCHMAXPATH + 1] = {};
  WinSendMsg(d->list, LM_QUERYITEMTEXT, MPFROM2SHORT(index, sizeof text), MPFROMP(text));
  // Setting the text makes the field report EN_CHANGE. The flag lets Control store the new text
  // but hold back CBN_EFCHANGE, since CBN_LBSELECT follows.
  d->showingItem = true;
  WinSetWindowText(d->field, text);
  if (Alive(hwnd)) d->showingItem = false;
}

MRESULT Control(HWND hwnd, ComboData* d, MPARAM mp1) {
  USHORT id = SHORT1FROMMP(mp1), code = SHORT2FROMMP(mp1);
  if (id == CBID_EDIT) {
    if (code == EN_CHANGE) {
      // Keeps the box's own stored text equal to the field's, whether it was typed or set.
      StoreWindowText(hwnd, StoredWindowText(d->field));
      if (!d->showingItem) Notify(hwnd, CBN_EFCHANGE, MPFROMHWND(hwnd));
    } else if (code == EN_KILLFOCUS && d->dropped) {
      // A window manager may hand the focus to the dropped list for a moment; look once the
      // change has settled.
      WinPostMsg(hwnd, kCheckFocus, MPVOID, MPVOID);
    }
  } else if (id == CBID_LIST) {
    if (code == LN_SELECT) {
      ShowSelectedItem(hwnd, d);
      if (Alive(hwnd)) Notify(hwnd, CBN_LBSELECT, MPFROMHWND(hwnd));
    } else if (code == LN_ENTER) {
      CloseList(hwnd, d);
      Notify(hwnd, CBN_ENTER, MPFROMHWND(hwnd));
    }
  }
  return 0;
}

void MoveSelection(HWND hwnd, ComboData* d, LONG step) {
  LONG count = (SHORT)SHORT1FROMMR(WinSendMsg(d->list, LM_QUERYITEMCOUNT, MPVOID, MPVOID));
  if (count <= 0) return;
  LONG index =
      (SHORT)SHORT1FROMMR(WinSendMsg(d->list, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), MPVOID));
  // With no selection either key picks item 0. With 5 items, Down on item 4 clamps to 4, and since
  // nothing changed no select message is sent.
  LONG next = index < 0 ? 0 : std::clamp<LONG>(index + step, 0, count - 1);
  if (next != index) WinSendMsg(d->list, LM_SELECTITEM, MPFROMSHORT(next), MPFROMSHORT(TRUE));
  (void)hwnd;
}

// Keys the field passes on.
MRESULT Char(HWND hwnd, ComboData* d, MPARAM mp1, MPARAM mp2) {
  USHORT fs = CHARMSG_FS(mp1);
  USHORT vk = (fs & KC_VIRTUALKEY) ? CHARMSG_VKEY(mp2) : 0;
  if (fs & KC_KEYUP) return WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);
  bool alt = fs & KC_ALT;
  if ((vk == VK_DOWN && alt) || (vk == VK_F4 && !alt)) {
    ToggleList(hwnd, d);
    return MRFROMLONG(TRUE);
  }
  if ((vk == VK_DOWN || vk == VK_UP) && !alt && !(fs & KC_CTRL)) {
    MoveSelection(hwnd, d, vk == VK_DOWN ? 1 : -1);
    return MRFROMLONG(TRUE);
  }
  // With the list closed, Esc goes on to default processing.
  if (vk == VK_ESC && d->dropped) {
    CloseList(hwnd, d);
    return MRFROMLONG(TRUE);
  }
  if ((vk == VK_NEWLINE || vk == VK_ENTER) && !alt) {
    // Read before CloseList clears it. An Enter that closes a dropped list is used up; otherwise
    // it goes on to default processing when Notify answers nonzero.
    bool wasDropped = d->dropped;
    CloseList(hwnd, d);
    if (!Notify(hwnd, CBN_ENTER, MPFROMHWND(hwnd)) || wasDropped) return MRFROMLONG(TRUE);
  }
  return WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);
}

// ---------------------------------------------------------------------------------------------
// The box itself.

MRESULT Paint(HWND hwnd) {
  HPS hps = BeginPaint(hwnd, nullptr);
  if (!hps) return 0;
  // Only the drop button is drawn here, as the field and list paint themselves. The bevel depends
  // on dropped, which is why DropList and CloseList invalidate the box.
  if (!Simple(hwnd)) {
    ComboData* d = DataOf(hwnd);
    RECTL r = ButtonRect(hwnd);
    Fill(hps, r, kPaleGray);
    Frame(hps, r, kPaleGray, kBlack);
    Bevel(hps, RECTL{r.xLeft, r.yBottom + 1, r.xRight - 1, r.yTop}, 1, !d->dropped);
    DrawArrow(hps, r, ctl::Arrow::Down, WinIsWindowEnabled(hwnd) ? kBlack : kDarkGray);
  }
  WinEndPaint(hps);
  return 0;
}

MRESULT ButtonDown(HWND hwnd, ComboData* d, MPARAM mp1, MPARAM mp2) {
  WinDefWindowProc(hwnd, WM_BUTTON1DOWN, mp1, mp2);
  // The default handling of a press may run other code that destroys the box.
  if (!Alive(hwnd)) return MRFROMLONG(TRUE);
  if (!Inside(ButtonRect(hwnd), MouseX(mp1), MouseY(mp1))) return MRFROMLONG(TRUE);
  WinSetFocus(HWND_DESKTOP, d->field);
  if (Alive(hwnd)) ToggleList(hwnd, d);
  return MRFROMLONG(TRUE);
}

MRESULT Create(HWND hwnd, MPARAM mp2) {
  auto* d = new ComboData;
  // Attached before the parts are created, because messages they send to the box look the data up.
  AttachWindowData(hwnd, d);
  auto* cs = static_cast<CREATESTRUCT*>(PVOIDFROMMP(mp2));
  LONG cx = cs ? cs->cx : 0, cy = cs ? cs->cy : 0;
  ULONG fieldStyle = WS_VISIBLE | ES_MARGIN | ES_AUTOSCROLL | (ListOnly(hwnd) ? ES_READONLY : 0);
  d->field = WinCreateWindow(hwnd, WC_ENTRYFIELD, cs && cs->pszText ? cs->pszText : "", fieldStyle,
                             0, 0, cx, cy, hwnd, HWND_TOP, CBID_EDIT, nullptr, nullptr);
  if (ListOnly(hwnd)) WinSubclassWindow(d->field, ListOnlyFieldProc);
  if (Simple(hwnd)) {
    d->list = WinCreateWindow(hwnd, WC_LISTBOX, "", WS_VISIBLE, 0, 0, cx, cy, hwnd, HWND_TOP,
                              CBID_LIST, nullptr, nullptr);
  } else {
    d->list = WinCreateWindow(HWND_DESKTOP, WC_LISTBOX, "", 0, 0, 0, cx, cy, hwnd, HWND_TOP,
                              CBID_LIST, nullptr, nullptr);
    WinSubclassWindow(d->list, DropListProc);
    d->dropHeight = cy;  // until the box has been fitted to its strip
  }
  return MRFROMLONG(FALSE);
}

MRESULT Destroy(HWND hwnd) {
  ComboData* d = DataOf(hwnd);
  // Detached first, so that DropListProc finds no data while the list is being destroyed and does
  // not touch what is about to be deleted.
  DetachWindowData(hwnd);
  if (d && !Simple(hwnd)) WinDestroyWindow(d->list);
  delete d;
  return 0;
}

// Fits the strip to a changed font with the top edge fixed. FitToStrip would not do here: going
// from a strip of 20 to 16, it would take the spare 4 as the list's room and overwrite the drop
// height.
void PresParamChanged(HWND hwnd, ComboData* d) {
  CopyPresParams(hwnd, d);
  if (!Simple(hwnd)) {
    SWP swp;
    WinQueryWindowPos(hwnd, &swp);
    LONG strip = StripHeight(hwnd);
    d->adjusting = true;
    WinSetWindowPos(hwnd, NULLHANDLE, swp.x, swp.y + swp.cy - strip, swp.cx, strip,
                    SWP_MOVE | SWP_SIZE);
    d->adjusting = false;
  }
  Layout(hwnd, d);
  WinInvalidateRect(hwnd, nullptr, TRUE);
}

std::string AutomationItems(HWND hwnd) {
  ComboData* d = DataOf(hwnd);
  if (!d) return "{}";
  // The list's JSON has to arrive with its object still open, since the text member and the
  // closing brace are added here.
  return ListBoxItemsJson(d->list, true) + ",\"text\":" + JsonString(StoredWindowText(d->field)) +
         "}";
}

}  // namespace

MRESULT ComboBoxWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_CREATE) return Create(hwnd, mp2);
  ComboData* d = DataOf(hwnd);
  if (!d) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  // These two ranges are forwarded before the switch, so a case for a message inside them would
  // not be reached.
  if (msg >= LM_QUERYITEMCOUNT && msg <= LM_DELETEALL) return WinSendMsg(d->list, msg, mp1, mp2);
  if (msg >= EM_QUERYCHANGED && msg <= EM_SETINSERTMODE) return WinSendMsg(d->field, msg, mp1, mp2);
  switch (msg) {
    case WM_DESTROY: return Destroy(hwnd);
    case WM_PAINT: return Paint(hwnd);
    case WM_SIZE:
      // Catches a height that AdjustWindowPos did not trim. The resize can bring a nested WM_SIZE,
      // which finds the height right and stops there.
      FitToStrip(hwnd, d);
      Layout(hwnd, d);
      return 0;
    case WM_ADJUSTWINDOWPOS:
      AdjustWindowPos(hwnd, d, static_cast<PSWP>(PVOIDFROMMP(mp1)));
      return 0;
    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK: return ButtonDown(hwnd, d, mp1, mp2);
    case WM_CHAR: return Char(hwnd, d, mp1, mp2);
    case WM_CONTROL: return Control(hwnd, d, mp1);
    case WM_CONTROLPOINTER: return AskOwnerForPointer(hwnd, mp2);
    case WM_SETFOCUS:
      if (SHORT1FROMMP(mp2)) WinSetFocus(HWND_DESKTOP, d->field);
      return 0;
    case WM_SETWINDOWPARAMS: {  // the text is the field's
      auto* params = static_cast<WNDPARAMS*>(PVOIDFROMMP(mp1));
      // The text may lack a terminator within cchText, so its length is bounded before copying.
      // The field's EN_CHANGE then updates the box's stored text.
      if (params && (params->fsStatus & WPM_TEXT))
        WinSetWindowText(
            d->field,
            params->pszText
                ? std::string(params->pszText, strnlen(params->pszText, params->cchText)).c_str()
                : "");
      return MRFROMLONG(TRUE);
    }
    case WM_ENABLE:
      if (!SHORT1FROMMP(mp1)) CloseList(hwnd, d);
      WinInvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_PRESPARAMCHANGED: PresParamChanged(hwnd, d); return 0;
    case WM_QUERYDLGCODE: return MRFROMLONG(DLGC_ENTRYFIELD);
    case CBM_SHOWLIST:  // mp1 TRUE drops the list, FALSE closes it; TRUE
      if (SHORT1FROMMP(mp1))
        DropList(hwnd, d);
      else
        CloseList(hwnd, d);
      return MRFROMLONG(TRUE);
    case kCheckFocus: {
      HWND focus = WinQueryFocus(HWND_DESKTOP);
      // This was posted, so the list may have closed in the meantime; CloseList then does nothing.
      if (focus != d->field && focus != d->list) CloseList(hwnd, d);
      return 0;
    }
    case CBM_ISLISTSHOWING: return MRFROMLONG(Simple(hwnd) || d->dropped);
    case CBM_HILITE:  // mp1 TRUE selects the field's text; answers the old state (FALSE)
      WinSendMsg(d->field, EM_SETSEL, MPFROM2SHORT(0, SHORT1FROMMP(mp1) ? 0x7FFF : 0), MPVOID);
      return MRFROMLONG(FALSE);
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

// The window's extra bytes hold one pointer, the ComboData. CS_SIZEREDRAW repaints the button,
// which follows the right edge, and CS_CLIPCHILDREN keeps that painting off the field.
KORVANE_CLASS_INSTALLER(InstallComboBoxClass) {
  RegisterStandardClass(WC_COMBOBOX, ComboBoxWindowProc, CS_SIZEREDRAW | CS_CLIPCHILDREN,
                        sizeof(void*));
  RegisterAutomationItems(WC_COMBOBOX, AutomationItems);
}

}  // namespace korvane::pm
