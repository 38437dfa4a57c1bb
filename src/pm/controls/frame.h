// What the frame, its title bar, its title buttons and the menus know of each other. Private to
// src/pm/controls/.
//
// A frame's parts are ordinary children with FID_* ids: the system menu (FID_SYSMENU) and the
// minimise/maximise buttons (FID_MINMAX) are WC_MENU windows of the MS_TITLEBUTTON kind, the
// menu bar (FID_MENU) a WC_MENU of the MS_ACTIONBAR kind, the title bar (FID_TITLEBAR) a
// WC_TITLEBAR. Submenus are WC_MENU popups: children of the desktop owned by the menu they hang
// from. Every menu reports to the owner of the menu that menu mode started in.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pm/pmctl.h"
#include "pm/pmdlg.h"
#include "pm/pmwin.h"

namespace korvane::pm {

// The frame's procedure; a dialog that subclasses a frame hands it what it does not handle.
MRESULT FrameWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// Window tracking (WM_TRACKFRAME mp1): which edges follow the pointer; all four move the frame.
constexpr USHORT kTrackLeft = TF_LEFT;
constexpr USHORT kTrackRight = TF_RIGHT;
constexpr USHORT kTrackTop = TF_TOP;
constexpr USHORT kTrackBottom = TF_BOTTOM;
constexpr USHORT kTrackMove = TF_MOVE;

// ---------------------------------------------------------------------------------------------
// Menus.

// Creates a menu window with the items of a template (submenus become popups owned by it).
// A popup is made when `parent` is HWND_DESKTOP and style has neither MS_ACTIONBAR nor
// MS_TITLEBUTTON; it stays hidden until it is opened.
HWND CreateMenuFromItems(HWND parent, HWND owner, ULONG style, ULONG id,
                         const std::vector<MenuItem>& items);
// Height a menu bar needs (one row of items in its font).
LONG MenuBarHeight(HWND menu);
// A key that reached a frame with this menu bar: F10 enters menu mode, Alt+letter opens the item
// with that mnemonic. True when the menu took the key.
bool MenuTakeFrameKey(HWND menu, MPARAM mp1, MPARAM mp2);
// Whether the menu (or the menu mode it belongs to) is in menu mode now.
bool MenuInMenuMode(HWND menu);
// Opens a MS_TITLEBUTTON menu's first submenu from the keyboard (Alt+Space on the frame).
void MenuOpenFromKeyboard(HWND menu, SHORT position);

// ---------------------------------------------------------------------------------------------
// Title buttons (framebuttons.cpp).

// Glyphs of title-button items: MIS_BITMAP items carry one of these in hItem.
enum class TitleGlyph : ULONG { SystemMenu = 1, Minimize = 2, Maximize = 3, Restore = 4 };
// Draws a title button: a raised face (sunken when pressed) with its glyph.
void DrawTitleButton(HPS hps, const RECTL& rect, TitleGlyph glyph, bool pressed);
// The system menu (FID_SYSMENU) and the minimise/maximise buttons (FID_MINMAX) of a frame.
HWND CreateSystemMenu(HWND frame, ULONG createFlags);
HWND CreateMinMaxButtons(HWND frame, ULONG createFlags);
// Shows the maximise button or, for a maximised frame, the restore button in its place.
void ShowRestoreButton(HWND minmax, bool maximized);
// Enables the system menu's items for the frame's state before it opens.
void PrepareSystemMenu(HWND sysmenu, ULONG createFlags, bool minimized, bool maximized);

}  // namespace korvane::pm
