// Drawing helpers shared by the main window and every dialog of the program.
#include "dialogdrawing/dialogdrawing.h"

#include <cstring>

#include "config/settings.h"
#include "programstate/globals.h"

// Paints dialogs in two stages and places their windows. The background is filled first, between a
// begin and end paint that also validates the invalid area. The frame and group boxes then go
// through a separate presentation space for the whole window, so they must follow the fill or it
// would cover them.
void Draw3DBox(HWND window, LONG x, LONG y, LONG cx, LONG cy, BoxKind kind) {
  const HPS hps = WinGetPS(window);
  if (hps == nullptr) return;
  GpiSetColor(hps, kind == kRaised ? CLR_WHITE : CLR_DARKGRAY);
  POINTL point{x, y};
  GpiMove(hps, &point);
  point = {x, y + cy};
  GpiLine(hps, &point);
  point = {x + cx, y + cy};
  GpiLine(hps, &point);
  // The pen is now at the top right corner, so the right and bottom edges continue from there and
  // close the box.
  GpiSetColor(hps, kind == kRaised ? CLR_DARKGRAY : CLR_WHITE);
  point = {x + cx, y};
  GpiLine(hps, &point);
  point = {x, y};
  GpiLine(hps, &point);
  WinReleasePS(hps);
}

void FillDialogBackground(HWND dialog) {
  RECTL invalid;
  const HPS hps = WinBeginPaint(dialog, nullptr, &invalid);
  if (hps == nullptr) return;
  WinFillRect(hps, &invalid, CLR_PALEGRAY);
  WinEndPaint(hps);
}

void PaintDialogFrame(HWND dialog, bool hasTitleBar) {
  SWP swp;
  if (!WinQueryWindowPos(dialog, &swp)) return;
  // The box's far edge is inclusive: at height 200, t = 1 puts the top line on row 199, the last
  // one, and t = 19 on row 181.
  const LONG t = !hasTitleBar ? 1 : (largeLayout ? 23 : 19);
  Draw3DBox(dialog, 0, 0, swp.cx - 1, swp.cy - t, kRaised);
}

void PaintCommonDialog(HWND dialog, bool hasTitleBar, std::initializer_list<DialogBox> normalBoxes,
                       std::initializer_list<DialogBox> largeBoxes) {
  FillDialogBackground(dialog);
  PaintDialogFrame(dialog, hasTitleBar);
  if (settings.boxes3D == 0) return;
  for (const DialogBox& box : largeLayout ? largeBoxes : normalBoxes)
    Draw3DBox(dialog, box.x, box.y, box.cx, box.cy, kSunken);
}

void SetWindowFont(HWND window, PCSZ font) {
  WinSetPresParam(window, PP_FONTNAMESIZE, static_cast<ULONG>(std::strlen(font) + 1),
                  const_cast<PSZ>(font));
}

void CentreWindow(HWND window, HWND over) {
  SWP mine, theirs;
  if (!WinQueryWindowPos(window, &mine)) return;
  if (over == HWND_DESKTOP) {
    theirs = SWP{};
    theirs.cx = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
    theirs.cy = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
  } else if (!WinQueryWindowPos(over, &theirs)) {
    return;
  }
  // Divisions by 2 round down, also for negative differences.
  auto half = [](LONG v) { return v >= 0 ? v / 2 : -((-v + 1) / 2); };
  // A window 305 wide over one 300 wide at x = 100 lands at 100 - 3 = 97. With SWP_MOVE alone, the
  // zero size and HWND_TOP are ignored.
  WinSetWindowPos(window, HWND_TOP, theirs.x + half(theirs.cx - mine.cx),
                  theirs.y + half(theirs.cy - mine.cy), 0, 0, SWP_MOVE);
}
