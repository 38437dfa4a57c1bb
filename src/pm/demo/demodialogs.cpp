// The demo's dialogs, written as templates the way the program writes its own, and their
// procedures, which paint as the program's dialogs do.
#include <cstdio>
#include <cstring>

#include "demo.h"

namespace demo {
namespace {

// Lays out the demo's dialogs as static templates and supplies the procedures that fill and paint
// them. RegisterDemoResources hands the templates to the window system and runs before a dialog is
// loaded by its number. The procedures fill their controls on WM_INITDLG, paint a grey ground with
// 3-D lines on WM_PAINT, and leave messages they do not treat to WinDefDlgProc. They address
// controls by the literal numbers used in the templates, so a number changed in one place must be
// changed in the other.
constexpr ULONG kFrame = FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER;
constexpr ULONG kStop = WS_VISIBLE | WS_TABSTOP;
// WS_GROUP begins a new group. In kSettings the first radio button, 104, carries it while 105 and
// 106 do not, so the three exclude one another; the check box 107 then starts the next group.
constexpr ULONG kGroupStop = WS_VISIBLE | WS_TABSTOP | WS_GROUP;

using korvane::pm::DialogTemplate;

// A modal dialog: a name, a kind and an option, OK and Cancel.
const DialogTemplate kSettings = {
    kSettingsDialog,
    "Demo dialog",
    kFrame,
    0,
    40,
    40,
    220,
    120,
    nullptr,
    {
        {WC_STATIC, "~Name:", 101, WS_VISIBLE | WS_GROUP | SS_TEXT | DT_MNEMONIC, 10, 100, 40, 8},
        {WC_ENTRYFIELD, "", 102, kGroupStop | ES_MARGIN | ES_AUTOSCROLL, 54, 100, 154, 8},
        {WC_STATIC, "Kind", 103, WS_VISIBLE | SS_TEXT, 10, 84, 60, 8},
        {WC_BUTTON, "~Text window", 104, kGroupStop | BS_AUTORADIOBUTTON, 14, 72, 90, 10},
        {WC_BUTTON, "~Graphical", 105, WS_VISIBLE | BS_AUTORADIOBUTTON, 14, 62, 90, 10},
        {WC_BUTTON, "~DOS window", 106, WS_VISIBLE | BS_AUTORADIOBUTTON, 14, 52, 90, 10},
        {WC_BUTTON, "To ~front", 107, kGroupStop | BS_AUTOCHECKBOX, 120, 72, 90, 10},
        {WC_BUTTON, "C~hild application", 108, kGroupStop | BS_AUTOCHECKBOX, 120, 62, 90, 10},
        {WC_BUTTON, "OK", DID_OK, kGroupStop | BS_PUSHBUTTON | BS_DEFAULT, 10, 6, 60, 14},
        {WC_BUTTON, "Cancel", DID_CANCEL, kStop | BS_PUSHBUTTON, 76, 6, 60, 14},
    }};

// The notebook's pages, sized by the notebook; their boxes are drawn for its page area, which
// is 221 pixels wide in the demo's window: the controls end short of the box's right edge.
const DialogTemplate kPage1 = {
    kPageOne,
    nullptr,
    0,
    0,
    0,
    0,
    200,
    100,
    nullptr,
    {
        {WC_BUTTON, "~Warn before deleting", 201, kGroupStop | BS_AUTOCHECKBOX, 8, 80, 130, 10},
        {WC_BUTTON, "Show ~3-D boxes", 202, kGroupStop | BS_AUTOCHECKBOX, 8, 68, 130, 10},
        {WC_STATIC, "Temporary ~directory:", 203, WS_VISIBLE | WS_GROUP | SS_TEXT | DT_MNEMONIC, 8,
         52, 100, 8},
        {WC_ENTRYFIELD, "c:\\", 204, kGroupStop | ES_MARGIN | ES_AUTOSCROLL, 10, 40, 128, 8},
    }};

// Its control numbers start at 301 while those of kPage1 start at 201, because PageProc serves
// both pages and tells their controls apart by number alone.
const DialogTemplate kPage2 = {
    kPageTwo,
    nullptr,
    0,
    0,
    0,
    0,
    200,
    100,
    nullptr,
    {
        {WC_LISTBOX, "", 301, kGroupStop, 8, 10, 70, 80},
        {WC_STATIC, "Label:", 302, WS_VISIBLE | WS_GROUP | SS_TEXT | DT_MNEMONIC, 82, 80, 40, 8},
        {WC_ENTRYFIELD, "", 303, kGroupStop | ES_MARGIN, 84, 68, 56, 8},
    }};

// The About box of the program, with its pixel box around the value fields.
const DialogTemplate kAboutBox = {
    kAboutDialog,
    "",
    kFrame,
    0,
    71,
    119,
    250,
    85,
    nullptr,
    {
        {WC_BUTTON, "Ok", 1, kGroupStop | BS_PUSHBUTTON | BS_DEFAULT, 65, 2, 120, 14},
        {WC_STATIC, "Version:\nCopyright:\nRelease date:\nCompile time:", 1003,
         WS_VISIBLE | SS_TEXT | DT_LEFT | DT_TOP | DT_WORDBREAK, 11, 43, 60, 33},
        {WC_STATIC, "", 1005, WS_VISIBLE | SS_TEXT, 74, 68, 70, 8},
        {WC_STATIC, "", 1006, WS_VISIBLE | SS_TEXT, 74, 60, 165, 8},
        {WC_STATIC, "", 1007, WS_VISIBLE | SS_TEXT, 74, 52, 70, 8},
        {WC_STATIC, "", 1008, WS_VISIBLE | SS_TEXT, 74, 44, 70, 8},
    }};

// The length passed on includes the terminator: "10.Helv" has 7 characters and is handed over as 8
// bytes.
void SetFont(HWND hwnd, PCSZ font) {
  WinSetPresParam(hwnd, PP_FONTNAMESIZE, static_cast<ULONG>(std::strlen(font) + 1),
                  const_cast<char*>(font));
}

// Puts the middle of one window over the middle of another. Positions are relative to the parent,
// so both windows need the same one. A frame at x 40, 800 wide, and a dialog 300 wide give 40 +
// 250 = 290. If a position cannot be read, the window stays where it is.
void Centre(HWND hwnd, HWND over) {
  SWP me{}, other{};
  if (!WinQueryWindowPos(hwnd, &me)) return;
  if (over == HWND_DESKTOP) {
    // Only the size is filled in for the desktop; its origin keeps the zeros of the initializer.
    other.cx = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
    other.cy = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
  } else if (!WinQueryWindowPos(over, &other)) {
    return;
  }
  WinSetWindowPos(hwnd, NULLHANDLE, other.x + (other.cx - me.cx) / 2,
                  other.y + (other.cy - me.cy) / 2, 0, 0, SWP_MOVE);
}

}  // namespace

// The templates have static storage, so the pointers handed over stay good until the program ends.
void RegisterDemoResources() {
  korvane::pm::RegisterDialogTemplate(&kSettings);
  korvane::pm::RegisterDialogTemplate(&kPage1);
  korvane::pm::RegisterDialogTemplate(&kPage2);
  korvane::pm::RegisterDialogTemplate(&kAboutBox);
}

// Draws one closed path from the lower left corner: up and right in the first colour, down and
// back in the second. GpiLine moves the current position, so each line starts where the last one
// ended. The origin is at the bottom, which makes y + cy the top edge. The corners lie at x and x
// + cx, so the box covers cx + 1 pixels; that is why PaintDialog passes the width less one.
void Draw3DBox(HWND hwnd, LONG x, LONG y, LONG cx, LONG cy, bool raised) {
  HPS hps = WinGetPS(hwnd);
  if (hps == NULLHANDLE) return;
  POINTL p{x, y};
  GpiSetColor(hps, raised ? CLR_WHITE : CLR_DARKGRAY);
  GpiMove(hps, &p);
  p = {x, y + cy};
  GpiLine(hps, &p);
  p = {x + cx, y + cy};
  GpiLine(hps, &p);
  GpiSetColor(hps, raised ? CLR_DARKGRAY : CLR_WHITE);
  p = {x + cx, y};
  GpiLine(hps, &p);
  p = {x, y};
  GpiLine(hps, &p);
  WinReleasePS(hps);
}

// The grey fill covers just the invalid rectangle. The frame is drawn after WinEndPaint through a
// presentation space of its own, so it is drawn whole, and on top of the fill.
void PaintDialog(HWND hwnd, bool hasTitleBar) {
  RECTL invalid{};
  HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &invalid);
  WinFillRect(hps, &invalid, CLR_PALEGRAY);
  WinEndPaint(hps);
  SWP swp{};
  if (!WinQueryWindowPos(hwnd, &swp)) return;
  // The window's height includes the title bar, so the frame must stop below it. A window 200
  // pixels high with a title bar gets a box height of 181 with small dialog units and 177 with
  // large ones.
  LONG allowance = !hasTitleBar ? 1 : korvane::pm::LargeDialogUnits() ? 23 : 19;
  Draw3DBox(hwnd, 0, 0, swp.cx - 1, swp.cy - allowance, true);
}

MRESULT SettingsDialogProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_INITDLG: {
      Centre(hwnd, mainFrame);
      WinSendDlgItemMsg(hwnd, 102, EM_SETTEXTLIMIT, MPFROMSHORT(256), MPVOID);
      // mp2 carries the last argument of WinDlgBox: null when the menu opens the dialog, a text
      // when the second thread does. With null the field keeps the template's empty text.
      if (mp2) WinSetDlgItemText(hwnd, 102, static_cast<PCSZ>(PVOIDFROMMP(mp2)));
      WinSendDlgItemMsg(hwnd, 104, BM_SETCHECK, MPFROMSHORT(1), MPVOID);
      WinSendDlgItemMsg(hwnd, 107, BM_SETCHECK, MPFROMSHORT(1), MPVOID);
      // FALSE says that the focus was not moved here, so the dialog gives it to a control itself.
      return MRFROMSHORT(FALSE);
    }
    case WM_PAINT: {
      PaintDialog(hwnd, true);
      bool large = korvane::pm::LargeDialogUnits();
      // The template is measured in dialog units but this box in pixels, so each unit size needs
      // its own rectangle; moving the radio buttons means changing both.
      if (large)
        Draw3DBox(hwnd, 16, 126, 200, 108, false);  // around the kind
      else
        Draw3DBox(hwnd, 12, 100, 152, 88, false);
      return 0;
    }
    // OK and Cancel arrive here as WM_COMMAND; the default procedure ends the dialog with the
    // button's number, which WinDlgBox returns.
    default: return WinDefDlgProc(hwnd, msg, mp1, mp2);
  }
}

// Both notebook pages run through this procedure, and each gets the full WM_INITDLG set-up. The
// list box 301 is on the second page, the check boxes 201 and 202 on the first; messages for a
// number that the page lacks find no control.
MRESULT PageProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_INITDLG:
      for (PCSZ name : {"a:", "b:", "c:", "d:", "e:", "f:", "g:", "h:", "i:", "j:", "k:", "l:"}) {
        WinSendDlgItemMsg(hwnd, 301, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(name));
      }
      WinSendDlgItemMsg(hwnd, 201, BM_SETCHECK, MPFROMSHORT(1), MPVOID);
      WinSendDlgItemMsg(hwnd, 202, BM_SETCHECK, MPFROMSHORT(1), MPVOID);
      return MRFROMSHORT(FALSE);
    case WM_PAINT: {
      RECTL invalid{};
      HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &invalid);
      WinFillRect(hps, &invalid, CLR_PALEGRAY);
      WinEndPaint(hps);
      SWP swp{};
      // Follows the page's current size. On a page 221 pixels wide the box runs from x 4 to 4 +
      // 213 = 217.
      if (WinQueryWindowPos(hwnd, &swp)) Draw3DBox(hwnd, 4, 1, swp.cx - 8, swp.cy - 4, false);
      return 0;
    }
    default: return WinDefDlgProc(hwnd, msg, mp1, mp2);
  }
}

MRESULT AboutDialogProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_INITDLG: {
      Centre(hwnd, HWND_DESKTOP);
      WinSetActiveWindow(HWND_DESKTOP, hwnd);
      for (ULONG id : {1003u, 1005u, 1006u, 1007u, 1008u})
        SetFont(WinWindowFromID(hwnd, id), "10.Helv");
      LONG black = CLR_BLACK;
      // The captions in 1003 are left out: they share the font of the values but not the explicit
      // black.
      for (ULONG id : {1005u, 1006u, 1007u, 1008u}) {
        WinSetPresParam(WinWindowFromID(hwnd, id), PP_FOREGROUNDCOLORINDEX, sizeof black, &black);
      }
      // The template's title is empty, so the title bar gets its text here.
      WinSetWindowText(hwnd, "Korvane general information");
      WinSetDlgItemText(hwnd, 1005, "1.0 (demo)");  // the field holds a version number
      WinSetDlgItemText(hwnd, 1006, "The Korvane developers");
      WinSetDlgItemText(hwnd, 1007, "Mar  6 1994");
      WinSetDlgItemText(hwnd, 1008, "02:04:14");
      return MRFROMSHORT(FALSE);
    }
    case WM_PAINT:
      PaintDialog(hwnd, true);
      if (korvane::pm::LargeDialogUnits())
        Draw3DBox(hwnd, 13, 106, 471, 88, false);
      else
        Draw3DBox(hwnd, 10, 85, 354, 70, false);
      return 0;
    // The command is not looked at: the Ok button and the Escape key both end the dialog with 1.
    case WM_COMMAND: WinDismissDlg(hwnd, 1); return 0;
    default: return WinDefDlgProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace demo
