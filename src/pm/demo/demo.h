// What the demo's files share.
#pragma once

#include "pm/pm.h"

namespace demo {

// Menu commands.
constexpr ULONG kMessageBox = 101;
constexpr ULONG kQuestion = 102;
constexpr ULONG kOpenFile = 103;
constexpr ULONG kChooseFont = 104;
constexpr ULONG kExit = 105;
constexpr ULONG kModalDialog = 201;
constexpr ULONG kModalFromThread = 202;
constexpr ULONG kLargeLayout = 203;
constexpr ULONG kAbout = 301;

// Dialogs of the demo.
constexpr ULONG kSettingsDialog = 2000;
constexpr ULONG kPageOne = 2100;
constexpr ULONG kPageTwo = 2200;
constexpr ULONG kAboutDialog = 1001;

void RegisterDemoResources();
MRESULT SettingsDialogProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT PageProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT AboutDialogProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// The program's way of painting its dialogs: pale grey, a raised frame, sunken boxes.
void Draw3DBox(HWND hwnd, LONG x, LONG y, LONG cx, LONG cy, bool raised);
void PaintDialog(HWND hwnd, bool hasTitleBar);

extern HWND mainFrame;

}  // namespace demo
