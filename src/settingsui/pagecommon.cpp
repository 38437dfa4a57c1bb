// What the notebook's pages share: their painting and small helpers for their controls.
#include <algorithm>
#include <cstring>

#include "programstate/globals.h"
#include "config/settings.h"
#include "settingsui/pages.h"

// The fill comes before the setting is looked at, so a page with the boxes switched off still gets
// its background, and the boxes are drawn over it, not under it.
void PaintPage(HWND page, std::initializer_list<PageBox> normal,
               std::initializer_list<PageBox> large) {
  FillDialogBackground(page);
  if (settings.boxes3D == 0) return;
  for (const PageBox& box : largeLayout ? large : normal)
    Draw3DBox(page, box.x, box.y, box.cx, box.cy, box.kind);
}

void SetItemFonts(HWND page, ULONG first, ULONG last, PCSZ font) {
  for (ULONG id = first; id <= last; ++id) {
    const HWND item = WinWindowFromID(page, id);
    if (item != NULLHANDLE) SetWindowFont(item, font);
  }
}

void ShowInField(HWND page, ULONG id, PCSZ text, LONG limit) {
  const LONG length = static_cast<LONG>(std::strlen(text));
  // The limit goes first because an entry field cuts a text to its limit. With a limit of 32, a
  // text of 40 characters raises it to 40.
  WinSendDlgItemMsg(page, id, EM_SETTEXTLIMIT, MPFROMSHORT(std::max(limit, length)), MPVOID);
  WinSetDlgItemText(page, id, text);
}

void QueryField(HWND page, ULONG id, PSZ buffer, LONG size) {
  // Emptied first, so that a query that writes nothing leaves an empty text. The size must be at
  // least 1.
  buffer[0] = '\0';
  WinQueryDlgItemText(page, id, size, buffer);
  buffer[size - 1] = '\0';
}

LONG IsChecked(HWND page, ULONG id) {
  return SHORT1FROMMR(WinSendDlgItemMsg(page, id, BM_QUERYCHECK, MPVOID, MPVOID));
}

void SetCheck(HWND page, ULONG id, LONG state) {
  WinSendDlgItemMsg(page, id, BM_SETCHECK, MPFROMSHORT(state), MPVOID);
}

SHORT ListSelection(HWND page, ULONG id) {
  // The cast makes an unsigned 0xFFFF, which is LIT_NONE, come out as -1, so callers can test for
  // row >= 0.
  return static_cast<SHORT>(
      SHORT1FROMMR(WinSendDlgItemMsg(page, id, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), MPVOID)));
}
