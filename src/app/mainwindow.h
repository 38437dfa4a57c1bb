// The main window: its client procedure, its children and their layout.
#pragma once

#include "dialogdrawing/dialogdrawing.h"
#include "pm/pm.h"
#include "programstate/globals.h"
#include "resources/windowids.h"

// Layout values kept for other parts of the program.
extern LONG driveAreaWidth;  // right edge of the area where button 2 flips the drive page
extern LONG clientWidth, clientHeight;

// Main-window state.
extern LONG drivePage;    // 0, 4 or 8: the first drive button shown
extern ULONG heldButton;  // function button held with mouse button 2, or 0
extern LONG rightButtonInside;
extern LONG restoreMark;  // the frame was maximised or restored while not busy

MRESULT MainWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// The smallest main frame: 640 x 480, 640 x 500 in the large layout.
constexpr LONG kMinimumFrameWidth = 640;
inline LONG MinimumFrameHeight() { return largeLayout ? 500 : 480; }

MRESULT CreateChildren(HWND client);
void LayoutMainWindow(HWND client);
void PaintMainWindow(HWND client);
void ShowDriveLabels(HWND client);
void ShowFunctionLabels(HWND client);

// The About box.
MRESULT AboutDialogProc(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2);
void ShowAboutBox();

// The program's texts, kept scrambled in the program and unscrambled at start-up.
void UnscrambleTexts();
void UnscrambleVersion(PSZ buffer, ULONG size);
