// What the files of the dialog manager share: dialogs built in pixels (WinLoadDlg converts a
// template into one; the message box and the standard dialogs build theirs directly), the
// record the manager keeps for every dialog, and a few helpers. Nothing outside src/pm/dialogs
// includes this header.
#pragma once

#include <string>
#include <thread>
#include <vector>

#include "pm/pmdlg.h"
#include "pm/pmwin.h"

namespace korvane::pm::dlg {

// A control of a dialog, in pixels relative to the dialog's lower-left corner.
struct PixelItem {
  PCSZ className = nullptr;
  std::string text;
  ULONG id = 0;
  ULONG style = 0;
  LONG x = 0, y = 0, cx = 0, cy = 0;
  std::string font;  // empty: inherit
  LONG foreground = CLR_DEFAULT;
  LONG background = CLR_DEFAULT;
  PVOID ctlData = nullptr;
};

// A dialog in pixels. cy is the height below the title bar: a dialog with a title bar is made
// that much taller (see DialogTitleBarHeight), so a template's controls and the pixel boxes of
// its procedure keep their places whether or not the dialog has a title bar.
struct PixelDialog {
  ULONG id = 0;
  bool hasTitle = false;
  std::string title;
  ULONG frameFlags = 0;
  ULONG style = 0;
  LONG x = 0, y = 0, cx = 0, cy = 0;
  std::string font;  // empty: the window system's default
  std::vector<PixelItem> items;
};

// Height of a dialog's title bar: 18 pixels in the normal layout, 22 in the large one. The
// program's dialogs draw their raised frame up to one pixel below it.
LONG DialogTitleBarHeight();

// Creates the frame and its controls, sends WM_INITDLG and shows the dialog when its style
// says WS_VISIBLE. NULLHANDLE when the frame cannot be made.
HWND CreateDialogWindow(HWND parent, HWND owner, PFNWP proc, const PixelDialog& dialog,
                        PVOID createParams);

// The template converted to pixels with the current dialog units.
PixelDialog ConvertTemplate(const DialogTemplate& dialog);

// Moves window so that it is centred over `over` (the desktop when over is NULLHANDLE or
// HWND_DESKTOP), then keeps it on the screen.
void CentreOverWindow(HWND window, HWND over);

// The dialog's controls in tab order: the template's order, then any other children.
std::vector<HWND> DialogItems(HWND dialog);

// The child of `dialog` that holds `window` (window itself when it is a direct child).
HWND DialogItemOf(HWND dialog, HWND window);

// The control's class as the window system reports it ("WC_BUTTON" ...).
std::string ClassOf(HWND hwnd);
bool IsPushButton(HWND hwnd);
bool IsRadioButton(HWND hwnd);

// Whether the dialog manager made this window (WinLoadDlg, WinMessageBox ...).
bool IsDialog(HWND hwnd);

// Hands a message the dialog procedure did not handle to the frame the dialog is made of.
MRESULT CallFrameProc(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2);

// Called by WinDefDlgProc when the dialog is destroyed.
void ForgetDialog(HWND dialog);

// A dismissed dialog that no modal loop runs is destroyed once this message, posted by
// WinDismissDlg, reaches WinDefDlgProc. It lies in the system range and is never sent by
// anything else.
#define WM_DLGDESTROYDISMISSED 0x00EE
void DestroyIfDismissedModeless(HWND dialog);

// The text of a dialog item, "" when it has none.
std::string ItemText(HWND hwnd);

// A "~x" mnemonic in a text: the character after the tilde, lower-cased, or 0.
char MnemonicOf(const std::string& text);

}  // namespace korvane::pm::dlg
