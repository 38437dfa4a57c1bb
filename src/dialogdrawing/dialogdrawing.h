// The common dialog drawing of the program: 3-D boxes, the dialogs' background and frame, the
// sunken boxes round their groups of controls, fonts and centring. The main window and every
// dialog of the program use these.
#pragma once

#include <initializer_list>

#include "pm/pm.h"

enum BoxKind { kRaised = 0, kSunken = 1 };
// A 3-D box in the window's pixels, not limited to the area being painted.
void Draw3DBox(HWND window, LONG x, LONG y, LONG cx, LONG cy, BoxKind kind);
// The common dialog painting: the pale-grey background of the invalid area, then the raised
// frame (t = 1 without a title bar, 19 or 23 with one).
void FillDialogBackground(HWND dialog);
void PaintDialogFrame(HWND dialog, bool hasTitleBar);
// The common dialog painting followed, when the 3-D boxes setting is on, by the sunken boxes
// the dialog draws round its groups of controls, in pixels for the normal or the large layout.
struct DialogBox {
  LONG x, y, cx, cy;
};
void PaintCommonDialog(HWND dialog, bool hasTitleBar, std::initializer_list<DialogBox> normalBoxes,
                       std::initializer_list<DialogBox> largeBoxes);
// Gives a window the font "points.Face[.Style]" (PP_FONTNAMESIZE).
void SetWindowFont(HWND window, PCSZ font);
// Centres window over another one (or over the desktop).
void CentreWindow(HWND window, HWND over);
