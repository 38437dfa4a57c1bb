// Dialogs: building a frame and its controls from a template, the modal loop, dismissal and the
// item helpers.
//
// A dialog is a frame window whose window procedure is the dialog procedure; what that
// procedure does not handle it passes to WinDefDlgProc, which passes what it does not handle to
// the frame's own procedure. The manager keeps a record per dialog: that frame procedure, the
// controls in template order (the tab order), the result of WinDismissDlg and the state of the
// modal loop.
#include "pm/dialogs/dialog.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "pm/core/internal.h"
#include "pm/pmctl.h"
#include "pm/pmgpi.h"

namespace korvane::pm::dlg {
namespace {

struct DialogRecord {
  PFNWP frameProc = nullptr;
  std::vector<HWND> items;          // in template order
  std::thread::id thread;           // the thread that made it; its loop runs there
  HWND proposedFocus = NULLHANDLE;  // WM_INITDLG's mp1
  ULONG result = DID_ERROR;
  bool dismissed = false;
  bool loading = true;  // inside CreateDialogWindow
  int loops = 0;        // modal loops running on it
};

std::mutex recordsLock;
std::map<HWND, DialogRecord>& Records() {
  static std::map<HWND, DialogRecord> records;
  return records;
}

// Owners disabled by modal loops. Two loops may share an owner (the worker's error dialog and a
// box of the main thread, both owned by the main frame): the owner is enabled again when the
// last of them ends, and only if it was enabled before the first began.
struct DisabledOwner {
  int loops = 0;
  bool enableAfter = false;
};
std::map<HWND, DisabledOwner>& DisabledOwners() {
  static std::map<HWND, DisabledOwner> owners;
  return owners;
}

void DisableOwner(HWND owner) {
  bool disable = false;
  {
    std::lock_guard<std::mutex> guard(recordsLock);
    DisabledOwner& entry = DisabledOwners()[owner];
    if (entry.loops++ == 0) {
      entry.enableAfter = WinIsWindowEnabled(owner) != FALSE;
      disable = entry.enableAfter;
    }
  }
  if (disable) WinEnableWindow(owner, FALSE);
}

void ReleaseOwner(HWND owner) {
  bool enable = false;
  {
    std::lock_guard<std::mutex> guard(recordsLock);
    auto found = DisabledOwners().find(owner);
    if (found == DisabledOwners().end()) return;
    if (--found->second.loops == 0) {
      enable = found->second.enableAfter;
      DisabledOwners().erase(found);
    }
  }
  if (enable) WinEnableWindow(owner, TRUE);
}

// Windows are gone when their handles go stale; a dialog whose procedure never passed
// WM_DESTROY on leaves its record behind, and this sweeps such records away.
void SweepStaleRecords() {
  std::vector<HWND> stale;
  {
    std::lock_guard<std::mutex> guard(recordsLock);
    for (auto& [hwnd, record] : Records()) {
      if (!WinIsWindow(NULLHANDLE, hwnd)) stale.push_back(hwnd);
    }
    for (HWND hwnd : stale) Records().erase(hwnd);
  }
}

bool IsFrameControlId(ULONG id) { return id >= 0x8000 && id <= 0x800F; }

ULONG StyleOf(HWND hwnd) { return WinQueryWindowULong(hwnd, QWL_STYLE); }

// Creates the frame itself: a title bar only when the dialog has a title; no menu, icon or
// accelerators, which would need resources of their own. The frame starts hidden; its size is
// set once the title bar's height is known.
HWND CreateFrame(HWND parent, HWND owner, const PixelDialog& dialog) {
  ULONG flags = dialog.frameFlags & ~(FCF_MENU | FCF_ICON | FCF_ACCELTABLE | FCF_SHELLPOSITION |
                                      FCF_TASKLIST | FCF_VERTSCROLL | FCF_HORZSCROLL);
  if (dialog.hasTitle)
    flags |= FCF_TITLEBAR;
  else
    flags &= ~(FCF_TITLEBAR | FCF_SYSMENU | FCF_MINMAX);
  if ((flags & (FCF_DLGBORDER | FCF_BORDER | FCF_SIZEBORDER)) == 0 && dialog.hasTitle)
    flags |= FCF_DLGBORDER;
  ULONG frameStyle = dialog.style & ~(WS_VISIBLE | FS_NOTITLEBAR);
  if (!dialog.hasTitle) frameStyle |= FS_NOTITLEBAR;
  FRAMECDATA frameData{};
  frameData.cb = sizeof frameData;
  frameData.flCreateFlags = flags;
  return WinCreateWindow(parent, WC_FRAME, dialog.hasTitle ? dialog.title.c_str() : "", frameStyle,
                         dialog.x, dialog.y, dialog.cx, dialog.cy, owner, HWND_TOP, dialog.id,
                         &frameData, nullptr);
}

void SetFont(HWND hwnd, const std::string& font) {
  if (font.empty()) return;
  WinSetPresParam(hwnd, PP_FONTNAMESIZE, static_cast<ULONG>(font.size() + 1),
                  const_cast<char*>(font.c_str()));
}

void SetColour(HWND hwnd, ULONG id, LONG colour) {
  if (colour == CLR_DEFAULT) return;
  WinSetPresParam(hwnd, id, sizeof(colour), &colour);
}

HWND FirstTabItem(const std::vector<HWND>& items) {
  for (HWND item : items) {
    ULONG style = StyleOf(item);
    if ((style & WS_TABSTOP) && (style & WS_VISIBLE) && !(style & WS_DISABLED)) return item;
  }
  return NULLHANDLE;
}

bool OnThisThread(const DialogRecord& record) {
  return record.thread == std::this_thread::get_id();
}

}  // namespace

LONG DialogTitleBarHeight() { return FrameTitleBarHeight(); }

PixelDialog ConvertTemplate(const DialogTemplate& dialog) {
  PixelDialog pixels;
  pixels.id = dialog.id;
  pixels.hasTitle = dialog.title != nullptr;
  pixels.title = dialog.title ? dialog.title : "";
  pixels.frameFlags = dialog.frameFlags;
  pixels.style = dialog.style;
  pixels.x = DialogUnitsToPixelsX(dialog.x);
  pixels.y = DialogUnitsToPixelsY(dialog.y);
  pixels.cx = DialogUnitsToPixelsX(dialog.cx);
  pixels.cy = DialogUnitsToPixelsY(dialog.cy);
  pixels.font = dialog.font ? dialog.font : "";
  for (const DialogItem& item : dialog.items) {
    PixelItem converted;
    converted.className = item.className;
    converted.text = item.text ? item.text : "";
    converted.id = item.id;
    converted.style = item.style;
    converted.x = DialogUnitsToPixelsX(item.x);
    converted.y = DialogUnitsToPixelsY(item.y);
    converted.cx = DialogUnitsToPixelsX(item.cx);
    converted.cy = DialogUnitsToPixelsY(item.cy);
    converted.font = item.font ? item.font : "";
    converted.foreground = item.foreground;
    converted.background = item.background;
    converted.ctlData = item.ctlData;
    pixels.items.push_back(converted);
  }
  return pixels;
}

HWND CreateDialogWindow(HWND parent, HWND owner, PFNWP proc, const PixelDialog& dialog,
                        PVOID createParams) {
  SweepStaleRecords();
  if (parent == NULLHANDLE) parent = HWND_DESKTOP;
  if (owner == HWND_DESKTOP) owner = NULLHANDLE;
  HWND frame = CreateFrame(parent, owner, dialog);
  if (frame == NULLHANDLE) return NULLHANDLE;

  LONG titleHeight = dialog.hasTitle ? DialogTitleBarHeight() : 0;
  WinSetWindowPos(frame, HWND_TOP, dialog.x, dialog.y, dialog.cx, dialog.cy + titleHeight,
                  SWP_MOVE | SWP_SIZE);
  SetFont(frame, dialog.font);

  std::vector<HWND> items;
  for (const PixelItem& item : dialog.items) {
    HWND control =
        WinCreateWindow(frame, item.className, item.text.c_str(), item.style, item.x, item.y,
                        item.cx, item.cy, frame, HWND_BOTTOM, item.id, item.ctlData, nullptr);
    if (control == NULLHANDLE) continue;  // a control that cannot be made is left out
    SetFont(control, item.font);
    SetColour(control, PP_FOREGROUNDCOLORINDEX, item.foreground);
    SetColour(control, PP_BACKGROUNDCOLORINDEX, item.background);
    items.push_back(control);
  }

  HWND proposed = FirstTabItem(items);
  {
    std::lock_guard<std::mutex> guard(recordsLock);
    DialogRecord& record = Records()[frame];
    record = DialogRecord{};
    record.items = items;
    record.thread = std::this_thread::get_id();
    record.proposedFocus = proposed;
  }
  PFNWP frameProc = proc ? WinSubclassWindow(frame, proc) : nullptr;
  {
    std::lock_guard<std::mutex> guard(recordsLock);
    Records()[frame].frameProc = frameProc;
  }

  // TRUE from WM_INITDLG means the procedure has set the focus itself. A dialog made hidden
  // inside another window (a notebook page) takes no focus now: the window it would get lies
  // out of sight, and the keys typed meanwhile would go nowhere.
  MRESULT focusSet = WinSendMsg(frame, WM_INITDLG, MPFROMHWND(proposed), createParams);
  if (!WinIsWindow(NULLHANDLE, frame)) return NULLHANDLE;  // destroyed by its own procedure
  bool hiddenChild = parent != HWND_DESKTOP && !(dialog.style & WS_VISIBLE);
  if (!focusSet && !hiddenChild && proposed != NULLHANDLE && WinIsWindow(NULLHANDLE, proposed)) {
    WinSetFocus(HWND_DESKTOP, proposed);
  }
  bool dismissed = false;
  {
    std::lock_guard<std::mutex> guard(recordsLock);
    DialogRecord& record = Records()[frame];
    record.loading = false;
    dismissed = record.dismissed;
  }
  if ((dialog.style & WS_VISIBLE) && !dismissed) {
    WinSetWindowPos(frame, HWND_TOP, 0, 0, 0, 0, SWP_SHOW | SWP_ZORDER | SWP_ACTIVATE);
  }
  return frame;
}

void CentreOverWindow(HWND window, HWND over) {
  SWP me{};
  if (!WinQueryWindowPos(window, &me)) return;
  LONG ox = 0, oy = 0;
  LONG ocx = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
  LONG ocy = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
  if (over != NULLHANDLE && over != HWND_DESKTOP) {
    HWND top = TopLevelOf(over);
    SWP other{};
    POINTL origin{};
    if (top != NULLHANDLE && WinQueryWindowPos(top, &other) && WindowDesktopOrigin(top, &origin)) {
      ox = origin.x;
      oy = origin.y;
      ocx = other.cx;
      ocy = other.cy;
    }
  }
  LONG x = ox + (ocx - me.cx) / 2;
  LONG y = oy + (ocy - me.cy) / 2;
  LONG screenX = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
  LONG screenY = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
  if (screenX > 0 && screenY > 0) {
    x = std::max<LONG>(0, std::min<LONG>(x, screenX - me.cx));
    y = std::max<LONG>(0, std::min<LONG>(y, screenY - me.cy));
  }
  WinSetWindowPos(window, NULLHANDLE, x, y, 0, 0, SWP_MOVE);
}

std::vector<HWND> DialogItems(HWND dialog) {
  std::vector<HWND> items;
  {
    std::lock_guard<std::mutex> guard(recordsLock);
    auto found = Records().find(dialog);
    if (found != Records().end()) items = found->second.items;
  }
  items.erase(std::remove_if(items.begin(), items.end(),
                             [&](HWND item) {
                               return !WinIsWindow(NULLHANDLE, item) ||
                                      WinQueryWindow(item, QW_PARENT) != dialog;
                             }),
              items.end());
  // Children made after the template (by the procedure) follow in z-order.
  for (HWND child = WinQueryWindow(dialog, QW_TOP); child != NULLHANDLE;
       child = WinQueryWindow(child, QW_NEXT)) {
    if (IsFrameControlId(WinQueryWindowUShort(child, QWS_ID))) continue;
    if (std::find(items.begin(), items.end(), child) == items.end()) items.push_back(child);
  }
  return items;
}

HWND DialogItemOf(HWND dialog, HWND window) {
  while (window != NULLHANDLE && window != HWND_DESKTOP) {
    HWND parent = WinQueryWindow(window, QW_PARENT);
    if (parent == dialog) return window;
    window = parent;
  }
  return NULLHANDLE;
}

std::string ClassOf(HWND hwnd) { return WindowClassName(hwnd); }

bool IsPushButton(HWND hwnd) {
  return ClassOf(hwnd) == "WC_BUTTON" && (StyleOf(hwnd) & BS_PRIMARYSTYLES) == BS_PUSHBUTTON;
}

bool IsRadioButton(HWND hwnd) {
  ULONG kind = StyleOf(hwnd) & BS_PRIMARYSTYLES;
  return ClassOf(hwnd) == "WC_BUTTON" && (kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON);
}

bool IsDialog(HWND hwnd) {
  std::lock_guard<std::mutex> guard(recordsLock);
  return Records().count(hwnd) != 0;
}

MRESULT CallFrameProc(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2) {
  PFNWP frameProc = nullptr;
  {
    std::lock_guard<std::mutex> guard(recordsLock);
    auto found = Records().find(dialog);
    if (found != Records().end()) frameProc = found->second.frameProc;
  }
  if (frameProc != nullptr) return frameProc(dialog, msg, mp1, mp2);
  return WinDefWindowProc(dialog, msg, mp1, mp2);
}

void ForgetDialog(HWND dialog) {
  std::lock_guard<std::mutex> guard(recordsLock);
  Records().erase(dialog);
}

void DestroyIfDismissedModeless(HWND dialog) {
  bool destroy = false;
  {
    std::lock_guard<std::mutex> guard(recordsLock);
    auto found = Records().find(dialog);
    destroy = found != Records().end() && found->second.dismissed && found->second.loops == 0 &&
              !found->second.loading && OnThisThread(found->second);
  }
  if (destroy) WinDestroyWindow(dialog);
}

std::string ItemText(HWND hwnd) {
  LONG length = WinQueryWindowTextLength(hwnd);
  if (length <= 0) return "";
  std::string text(static_cast<size_t>(length) + 1, '\0');
  LONG got = WinQueryWindowText(hwnd, length + 1, text.data());
  text.resize(got > 0 ? static_cast<size_t>(got) : 0);
  return text;
}

char MnemonicOf(const std::string& text) {
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '~') continue;
    if (text[i + 1] == '~') {
      ++i;
      continue;
    }  // "~~" is a tilde of its own
    unsigned char c = static_cast<unsigned char>(text[i + 1]);
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c);
  }
  return 0;
}

// The modal loop. It runs on the dialog's own thread, takes that thread's messages (sent ones
// first, as WinGetMsg does) and ends when the dialog is dismissed or destroyed.
ULONG RunModalLoop(HWND dialog) {
  HWND owner = NULLHANDLE;
  {
    std::lock_guard<std::mutex> guard(recordsLock);
    auto found = Records().find(dialog);
    if (found == Records().end() || !OnThisThread(found->second)) return DID_ERROR;
    DialogRecord& record = found->second;
    if (record.dismissed) {  // dismissed while it was being made
      record.dismissed = false;
      return record.result;
    }
    ++record.loops;
  }
  HWND ownerWindow = WinQueryWindow(dialog, QW_OWNER);
  if (ownerWindow != NULLHANDLE && ownerWindow != HWND_DESKTOP) owner = TopLevelOf(ownerWindow);
  if (owner == dialog || owner == HWND_DESKTOP) owner = NULLHANDLE;
  if (owner != NULLHANDLE) DisableOwner(owner);

  // The focus goes back where it was when the dialog ends, as a person expects.
  HWND previousFocus = WinQueryFocus(HWND_DESKTOP);
  if (previousFocus == dialog || DialogItemOf(dialog, previousFocus) != NULLHANDLE)
    previousFocus = NULLHANDLE;
  if (!WinIsWindowVisible(dialog)) {
    WinSetWindowPos(dialog, HWND_TOP, 0, 0, 0, 0, SWP_SHOW | SWP_ZORDER | SWP_ACTIVATE);
  } else {
    WinSetActiveWindow(HWND_DESKTOP, dialog);
  }
  if (DialogItemOf(dialog, WinQueryFocus(HWND_DESKTOP)) == NULLHANDLE &&
      WinQueryFocus(HWND_DESKTOP) != dialog) {
    HWND focus = NULLHANDLE;
    {
      std::lock_guard<std::mutex> guard(recordsLock);
      focus = Records()[dialog].proposedFocus;
    }
    if (focus == NULLHANDLE || !WinIsWindow(NULLHANDLE, focus) || !WinIsWindowEnabled(focus)) {
      focus = FirstTabItem(DialogItems(dialog));
    }
    WinSetFocus(HWND_DESKTOP, focus != NULLHANDLE ? focus : dialog);
  }

  HAB hab = WinQueryAnchorBlock(dialog);
  QMSG qmsg{};
  ULONG result = DID_ERROR;
  for (;;) {
    {
      std::lock_guard<std::mutex> guard(recordsLock);
      auto found = Records().find(dialog);
      if (found == Records().end()) break;  // destroyed
      if (found->second.dismissed) {
        result = found->second.result;
        found->second.dismissed = false;
        break;
      }
    }
    if (!WinIsWindow(hab, dialog)) break;
    if (!WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0)) {
      // WM_QUIT ends this loop and must still end the thread's own loop after it.
      HMQ queue = static_cast<HMQ>(WinQueryWindowULong(dialog, QWL_HMQ));
      if (queue != NULLHANDLE) WinPostQueueMsg(queue, WM_QUIT, qmsg.mp1, qmsg.mp2);
      break;
    }
    WinDispatchMsg(hab, &qmsg);
  }

  {
    std::lock_guard<std::mutex> guard(recordsLock);
    auto found = Records().find(dialog);
    if (found != Records().end()) --found->second.loops;
  }
  bool wasActive = WinIsWindow(hab, dialog) && WinQueryActiveWindow(HWND_DESKTOP) == dialog;
  if (WinIsWindow(hab, dialog)) WinShowWindow(dialog, FALSE);
  if (owner != NULLHANDLE) ReleaseOwner(owner);
  if (owner != NULLHANDLE && (wasActive || WinQueryActiveWindow(HWND_DESKTOP) == NULLHANDLE)) {
    WinSetActiveWindow(HWND_DESKTOP, owner);
  }
  if (previousFocus != NULLHANDLE && WinIsWindow(NULLHANDLE, previousFocus) &&
      WinIsWindowVisible(previousFocus) && WinIsWindowEnabled(previousFocus)) {
    HWND focusNow = WinQueryFocus(HWND_DESKTOP);
    if (focusNow == NULLHANDLE || focusNow == dialog ||
        TopLevelOf(focusNow) == TopLevelOf(previousFocus) || !WinIsWindow(NULLHANDLE, focusNow) ||
        !WinIsWindowVisible(focusNow)) {
      WinSetFocus(HWND_DESKTOP, previousFocus);
    }
  }
  return result;
}

// Marks the dialog dismissed and wakes its loop; a dialog that no loop runs is destroyed once
// its procedure has returned (it was shown modeless and has nobody to destroy it).
BOOL Dismiss(HWND dialog, ULONG result) {
  bool modeless = false;
  {
    std::lock_guard<std::mutex> guard(recordsLock);
    auto found = Records().find(dialog);
    if (found == Records().end()) {
      if (!WinIsWindow(NULLHANDLE, dialog)) return FALSE;
    } else {
      DialogRecord& record = found->second;
      record.dismissed = true;
      record.result = result;
      modeless = record.loops == 0 && !record.loading;
    }
  }
  WinShowWindow(dialog, FALSE);
  // The loop may be waiting inside WinGetMsg, which serves sent messages without returning (a
  // dismissal from a sent message, or from another thread): a posted message wakes it.
  if (modeless)
    WinPostMsg(dialog, WM_DLGDESTROYDISMISSED, MPVOID, MPVOID);
  else
    WinPostMsg(dialog, WM_NULL, MPVOID, MPVOID);
  return TRUE;
}

}  // namespace korvane::pm::dlg

using namespace korvane::pm;

HWND WinLoadDlg(HWND parent, HWND owner, PFNWP proc, HMODULE module, ULONG dialogId,
                PVOID createParams) {
  if (module != NULLHANDLE) return NULLHANDLE;
  const DialogTemplate* found = FindDialogTemplate(dialogId);
  if (found == nullptr) return NULLHANDLE;
  return dlg::CreateDialogWindow(parent, owner, proc, dlg::ConvertTemplate(*found), createParams);
}

ULONG WinProcessDlg(HWND dialog) { return dlg::RunModalLoop(dialog); }

ULONG WinDlgBox(HWND parent, HWND owner, PFNWP proc, HMODULE module, ULONG dialogId,
                PVOID createParams) {
  HWND dialog = WinLoadDlg(parent, owner, proc, module, dialogId, createParams);
  if (dialog == NULLHANDLE) return DID_ERROR;
  ULONG result = WinProcessDlg(dialog);
  WinDestroyWindow(dialog);
  return result;
}

BOOL WinDismissDlg(HWND dialog, ULONG result) { return dlg::Dismiss(dialog, result); }

MRESULT WinSendDlgItemMsg(HWND dialog, ULONG id, ULONG msg, MPARAM mp1, MPARAM mp2) {
  HWND item = WinWindowFromID(dialog, id);
  if (item == NULLHANDLE) return 0;
  return WinSendMsg(item, msg, mp1, mp2);
}

BOOL WinSetDlgItemText(HWND dialog, ULONG id, PCSZ text) {
  HWND item = WinWindowFromID(dialog, id);
  if (item == NULLHANDLE) return FALSE;
  return WinSetWindowText(item, text ? text : "");
}

ULONG WinQueryDlgItemText(HWND dialog, ULONG id, LONG cchBuffer, PSZ buffer) {
  if (buffer == nullptr || cchBuffer <= 0) return 0;
  buffer[0] = '\0';
  HWND item = WinWindowFromID(dialog, id);
  if (item == NULLHANDLE) return 0;
  LONG length = WinQueryWindowText(item, cchBuffer, buffer);
  return length > 0 ? static_cast<ULONG>(length) : 0;
}

BOOL WinSetDlgItemShort(HWND dialog, ULONG id, USHORT value, BOOL isSigned) {
  char text[16];
  if (isSigned)
    std::snprintf(text, sizeof text, "%d", static_cast<int>(static_cast<SHORT>(value)));
  else
    std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(value));
  return WinSetDlgItemText(dialog, id, text);
}

// The whole text must be a number in range, blanks around it allowed; otherwise FALSE and the
// result is left alone.
BOOL WinQueryDlgItemShort(HWND dialog, ULONG id, PSHORT result, BOOL isSigned) {
  if (result == nullptr) return FALSE;
  char text[64];
  if (WinWindowFromID(dialog, id) == NULLHANDLE) return FALSE;
  WinQueryDlgItemText(dialog, id, sizeof text, text);
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  bool negative = false;
  if (*p == '-' || *p == '+') {
    if (*p == '-' && !isSigned) return FALSE;
    negative = *p == '-';
    ++p;
  }
  if (*p < '0' || *p > '9') return FALSE;
  long value = 0;
  while (*p >= '0' && *p <= '9') {
    value = value * 10 + (*p++ - '0');
    if (value > 70000) return FALSE;
  }
  while (*p == ' ' || *p == '\t') ++p;
  if (*p != '\0') return FALSE;
  if (negative) value = -value;
  if (isSigned ? (value < -32768 || value > 32767) : (value > 65535)) return FALSE;
  *result = static_cast<SHORT>(static_cast<USHORT>(value));
  return TRUE;
}
