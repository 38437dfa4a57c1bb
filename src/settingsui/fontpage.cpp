// The Fonts page (dialog 2700): the seven screen elements in a list; the one chosen shows its
// font and colours in the preview, and its colours spin through the sixteen colour names. The
// page changes the settings at once and tells the worker which groups to apply.
#include <atomic>
#include <cstdio>
#include <cstring>

#include "config/settings.h"
#include "programstate/workerstate.h"
#include "resources/settingsids.h"
#include "settingsui/pages.h"

namespace {

constexpr SHORT kNone = -1;

SHORT selectedFontItem = kNone;
// The spin positions of the item's colours in the table of colour names.
SHORT foregroundPosition = 0, backgroundPosition = 0;

// A colour index's place among the colour names: white and black first, the indices 1 to 6
// after them, the rest at their own number. The indices 0 and 7 have no name and land on
// black and yellow.
SHORT PositionOf(LONG colour) {
  if (colour == CLR_WHITE) return 0;
  if (colour == CLR_BLACK) return 1;
  if (colour >= 0 && colour <= 6) return static_cast<SHORT>(colour + 1);
  if (colour > 6 && colour < kColourNames) return static_cast<SHORT>(colour);
  return 0;
}

// The group of windows ApplyPresentation updates for an item.
std::atomic<LONG>& SelectorOf(SHORT item) {
  switch (item) {
    case 0: return applyDriveButtons;
    case 1: return applyFunctionButtons;
    case 2: return applyPathBoxes;
    default: return applyLists;
  }
}

void ShowPreviewFont(HWND page, const FontColorItem& item) {
  CHAR font[48];
  std::snprintf(font, sizeof font, "%d.%s", static_cast<int>(item.pointSize), item.faceName);
  const HWND preview = WinWindowFromID(page, ID_FNTPREVIEW);
  WinSetWindowText(preview, font);
  SetWindowFont(preview, font);
}

void ShowPreviewColours(HWND page, const FontColorItem& item) {
  const HWND preview = WinWindowFromID(page, ID_FNTPREVIEW);
  LONG foreground = item.foreground, background = item.background;
  WinSetPresParam(preview, PP_FOREGROUNDCOLORINDEX, sizeof foreground, &foreground);
  WinSetPresParam(preview, PP_BACKGROUNDCOLORINDEX, sizeof background, &background);
}

void Choose(HWND page) {
  const SHORT row = ListSelection(page, ID_FNTLIST);
  if (row < 0 || row >= kFontColorItems) return;
  selectedFontItem = row;
  // The lists' fonts are fixed: their cells are what the lists are built on.
  WinEnableWindow(WinWindowFromID(page, ID_FNTCHANGE), row <= 2);
  const FontColorItem& item = settings.fontColors[row];
  ShowPreviewFont(page, item);
  foregroundPosition = PositionOf(item.foreground);
  backgroundPosition = PositionOf(item.background);
  WinSendDlgItemMsg(page, ID_FNTFORE, SPBM_SETCURRENTVALUE, MPFROMLONG(foregroundPosition), MPVOID);
  WinSendDlgItemMsg(page, ID_FNTBACK, SPBM_SETCURRENTVALUE, MPFROMLONG(backgroundPosition), MPVOID);
  ShowPreviewColours(page, item);
}

// An arrow of a colour spin button: the position moves one place round the sixteen names (the
// spin button itself moves the same way) and the item takes that colour.
void Spin(HWND page, USHORT id, USHORT code) {
  if (selectedFontItem == kNone || (code != SPBN_UPARROW && code != SPBN_DOWNARROW)) return;
  SelectorOf(selectedFontItem) = 1;
  SHORT& position = id == ID_FNTFORE ? foregroundPosition : backgroundPosition;
  position =
      static_cast<SHORT>((position + (code == SPBN_UPARROW ? 1 : kColourNames - 1)) % kColourNames);
  FontColorItem& item = settings.fontColors[selectedFontItem];
  (id == ID_FNTFORE ? item.foreground : item.background) = colourNames[position].index;
  ShowPreviewColours(page, item);
}

void ChangeFont(HWND page) {
  if (selectedFontItem == kNone || selectedFontItem > 2) return;
  FontColorItem& item = settings.fontColors[selectedFontItem];
  CHAR family[32];
  std::snprintf(family, sizeof family, "%s", item.faceName);
  CHAR preview[] = "Korvane";
  CHAR sizes[] = "6 8 10 12 14";
  FONTDLG dialog;
  std::memset(&dialog, 0, sizeof dialog);
  dialog.cbSize = sizeof dialog;
  dialog.pszPreview = preview;
  dialog.pszPtSizeList = sizes;
  dialog.pszFamilyname = family;
  dialog.usFamilyBufLen = sizeof family;
  dialog.fxPointSize = MAKEFIXED(item.pointSize, 0);
  dialog.fl = FNTS_CENTER | FNTS_RESETBUTTON;
  dialog.clrFore = CLR_BLACK;
  dialog.clrBack = SYSCLR_WINDOW;
  if (WinFontDlg(HWND_DESKTOP, WinQueryWindow(page, QW_OWNER), &dialog) == NULLHANDLE ||
      dialog.lReturn != DID_OK)
    return;
  SelectorOf(selectedFontItem) = 1;
  std::snprintf(item.faceName, sizeof item.faceName, "%s", dialog.fAttrs.szFacename);
  item.pointSize = dialog.fxPointSize / 65536;
  ShowPreviewFont(page, item);
}

void FillFontPage(HWND page) {
  SetItemFonts(page, ID_FNTLIST, ID_FNTHELP, "10.Helv.Normal");
  selectedFontItem = kNone;
  WinSendDlgItemMsg(page, ID_FNTLIST, LM_DELETEALL, MPVOID, MPVOID);
  for (const FontColorItem& item : settings.fontColors)
    WinSendDlgItemMsg(page, ID_FNTLIST, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(item.caption));
  static PCSZ names[kColourNames];
  for (int i = 0; i < kColourNames; ++i) names[i] = colourNames[i].name;
  for (ULONG spin : {ID_FNTFORE, ID_FNTBACK})
    WinSendDlgItemMsg(page, spin, SPBM_SETARRAY, MPFROMP(names), MPFROMLONG(kColourNames));
}

void PaintFontPage(HWND page) {
  PaintPage(page,
            {{4, 1, 446, 310, kSunken},
             {16, 33, 120, 58, kSunken},
             {16, 109, 120, 58, kSunken},
             {165, 46, 234, 85, kRaised},
             {227, 179, 206, 115, kRaised}},
            {{6, 1, 624, 388, kSunken},
             {22, 41, 168, 73, kSunken},
             {22, 136, 168, 73, kSunken},
             {300, 224, 288, 144, kRaised}});
}

}  // namespace

MRESULT FontPageProc(HWND page, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_INITDLG: FillFontPage(page); return MRFROMLONG(FALSE);
    case WM_PAINT: PaintFontPage(page); return 0;
    case WM_CONTROL: {
      const USHORT id = SHORT1FROMMP(mp1), code = SHORT2FROMMP(mp1);
      if (id == ID_FNTLIST && code == LN_SELECT) Choose(page);
      if (id == ID_FNTFORE || id == ID_FNTBACK) Spin(page, id, code);
      return 0;
    }
    case WM_COMMAND:
      if (SHORT1FROMMP(mp1) == ID_FNTCHANGE) {
        ChangeFont(page);
        return 0;
      }
      return WinDefDlgProc(page, msg, mp1, mp2);
    default: return WinDefDlgProc(page, msg, mp1, mp2);
  }
}
