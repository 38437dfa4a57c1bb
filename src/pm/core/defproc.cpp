// WinDefWindowProc: what a window does with a message its own procedure does not handle.
#include <algorithm>
#include <cstring>

#include "pm/core/core.h"
#include "pm/pmgpi.h"

namespace korvane::pm::core {

namespace {

HWND OwnerOf(HWND hwnd) { return WinQueryWindow(hwnd, QW_OWNER); }

// WM_CLOSE: ends the message loop of the window's thread (WM_QUIT to its queue). Answers 0.
MRESULT OnClose(HWND hwnd) {
  Lock lk(Core().lock);
  if (Window* w = FindRealLocked(hwnd)) PostLocked(w->queue, NULLHANDLE, WM_QUIT, nullptr, nullptr);
  return nullptr;
}

// WM_CHAR: an unhandled key travels to the owner, which may use it (a list passes the keys it
// does not know to the main window). Answers what the owner answers; FALSE without an owner.
// A chain of owners that loops back is cut after a few steps. A disabled owner (a frame
// under a modal dialog) takes no keys, as it takes none from the keyboard itself.
MRESULT OnChar(HWND hwnd, MPARAM mp1, MPARAM mp2) {
  static thread_local int depth = 0;
  HWND owner = OwnerOf(hwnd);
  if (!owner || owner == hwnd || depth >= 32) return MRFROMLONG(FALSE);
  {
    Lock lk(Core().lock);
    Window* o = FindRealLocked(owner);
    if (!o || !IsEnabledLocked(o)) return MRFROMLONG(FALSE);
  }
  ++depth;
  MRESULT r = WinSendMsg(owner, WM_CHAR, mp1, mp2);
  --depth;
  return r;
}

// A button going down activates the top-level window it is in. Answers FALSE.
MRESULT OnButtonDown(HWND hwnd) {
  HWND top = TopLevelOf(hwnd);
  if (top && WinQueryActiveWindow(HWND_DESKTOP) != top) WinSetActiveWindow(HWND_DESKTOP, top);
  return MRFROMLONG(FALSE);
}

// WM_MOUSEMOVE: shows the arrow, unless the owner names another pointer in answer to
// WM_CONTROLPOINTER (which is how the program shows the wait pointer over its controls while
// it is busy). Answers TRUE: the pointer is set.
MRESULT OnMouseMove(HWND hwnd) {
  HPOINTER pointer = WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE);
  HWND owner = OwnerOf(hwnd);
  if (owner) {
    USHORT id = WinQueryWindowUShort(hwnd, QWS_ID);
    pointer = (HPOINTER)LONGFROMMR(
        WinSendMsg(owner, WM_CONTROLPOINTER, MPFROMSHORT(id), (MPARAM)(uintptr_t)pointer));
  }
  WinSetPointer(HWND_DESKTOP, pointer);
  return MRFROMLONG(TRUE);
}

// WM_MOUSEWHEEL: a window that does not scroll hands the notch to its parent (a scroll bar to
// the list it belongs to), the point taken along. Answers what the parent answers; FALSE at a
// top-level window.
MRESULT OnMouseWheel(HWND hwnd, MPARAM mp1, MPARAM mp2) {
  HWND parent = WinQueryWindow(hwnd, QW_PARENT);
  if (parent == NULLHANDLE || parent == HWND_DESKTOP) return MRFROMLONG(FALSE);
  POINTL point{(SHORT)SHORT1FROMMP(mp1), (SHORT)SHORT2FROMMP(mp1)};
  WinMapWindowPoints(hwnd, parent, &point, 1);
  return WinSendMsg(parent, WM_MOUSEWHEEL, MPFROM2SHORT(point.x, point.y), mp2);
}

// WM_PAINT: validates what was invalid without drawing. Answers 0.
MRESULT OnPaint(HWND hwnd) {
  HPS hps = WinBeginPaint(hwnd, NULLHANDLE, nullptr);
  WinEndPaint(hps);
  return nullptr;
}

// WM_SETWINDOWPARAMS: keeps the text (the other parts are the class's business). Answers TRUE
// when the text was taken.
MRESULT OnSetWindowParams(HWND hwnd, PWNDPARAMS wp) {
  if (!wp || !(wp->fsStatus & WPM_TEXT)) return MRFROMLONG(FALSE);
  std::string text = wp->pszText ? std::string(wp->pszText, strnlen(wp->pszText, wp->cchText)) : "";
  StoreWindowText(hwnd, text);
  WinInvalidateRect(hwnd, nullptr, FALSE);
  return MRFROMLONG(TRUE);
}

// Where a text cut to at most `bytes` bytes ends: before a UTF-8 sequence that the cut would
// split, so that a buffer too small for the text never ends in half a character.
size_t CutBetweenCharacters(const std::string& text, size_t bytes) {
  if (bytes >= text.size()) return text.size();
  size_t lead = bytes;
  while (lead > 0 && bytes - lead < 3 && ((unsigned char)text[lead] & 0xC0) == 0x80) --lead;
  size_t after = lead;
  gfx::Utf8Next(text, after);
  return after > bytes ? lead : bytes;
}

// WM_QUERYWINDOWPARAMS: answers the kept text's length (WPM_CCHTEXT) and the text itself
// (WPM_TEXT: at most cchText bytes with the NUL, never half a character; cchText becomes the
// length copied). TRUE.
MRESULT OnQueryWindowParams(HWND hwnd, PWNDPARAMS wp) {
  if (!wp) return MRFROMLONG(FALSE);
  std::string text = StoredWindowText(hwnd);
  if (wp->fsStatus & WPM_TEXT) {
    if (!wp->pszText || wp->cchText == 0) {
      wp->cchText = 0;
    } else {
      size_t n = CutBetweenCharacters(text, wp->cchText - 1);
      memcpy(wp->pszText, text.data(), n);
      wp->pszText[n] = 0;
      wp->cchText = (ULONG)n;
    }
  } else if (wp->fsStatus & WPM_CCHTEXT) {
    wp->cchText = (ULONG)text.size();
  }
  if (wp->fsStatus & WPM_CBCTLDATA) wp->cbCtlData = 0;
  if (wp->fsStatus & WPM_CBPRESPARAMS) wp->cbPresParams = 0;
  return MRFROMLONG(TRUE);
}

// WM_SYSCOMMAND: SC_CLOSE becomes WM_CLOSE (the native close button and the system menu come
// here); the frame class handles the others. Answers 0.
MRESULT OnSysCommand(HWND hwnd, MPARAM mp1) {
  if (SHORT1FROMMP(mp1) == SC_CLOSE) WinPostMsg(hwnd, WM_CLOSE, nullptr, nullptr);
  return nullptr;
}

}  // namespace

}  // namespace korvane::pm::core

using namespace korvane::pm;
using namespace korvane::pm::core;

MRESULT WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_CLOSE: return OnClose(hwnd);
    case WM_CHAR: return OnChar(hwnd, mp1, mp2);
    case WM_BUTTON1DOWN:
    case WM_BUTTON2DOWN:
    case WM_BUTTON3DOWN: return OnButtonDown(hwnd);
    case WM_MOUSEMOVE: return OnMouseMove(hwnd);
    case WM_MOUSEWHEEL: return OnMouseWheel(hwnd, mp1, mp2);
    case WM_CONTROLPOINTER: return (MRESULT)mp2;  // the proposed pointer stands
    case WM_PAINT: return OnPaint(hwnd);
    case WM_ERASEBACKGROUND: return MRFROMLONG(FALSE);  // FALSE: the caller need not erase
    case WM_HITTEST: return MRFROMSHORT(HT_NORMAL);
    case WM_SETWINDOWPARAMS: return OnSetWindowParams(hwnd, (PWNDPARAMS)mp1);
    case WM_QUERYWINDOWPARAMS: return OnQueryWindowParams(hwnd, (PWNDPARAMS)mp1);
    case WM_SYSCOMMAND: return OnSysCommand(hwnd, mp1);
    case WM_PRESPARAMCHANGED:
      // A new font or colour shows at the next paint.
      WinInvalidateRect(hwnd, nullptr, TRUE);
      return nullptr;
    case WM_QUERYDLGCODE: return nullptr;  // 0: no special keys wanted
    case WM_MATCHMNEMONIC: return MRFROMLONG(FALSE);
    case WM_TRANSLATEACCEL: return MRFROMLONG(FALSE);
    case WM_DRAWITEM: return MRFROMLONG(FALSE);  // FALSE: not drawn, the control draws it
    default: return nullptr;                     // everything else: nothing to do, 0
  }
}
