// What the menu's two files share: the menu's data and its items (menu.cpp), and the menu
// mode (menumode.cpp). Private to src/pm/controls/.
#pragma once

#include <string>
#include <vector>

#include "pm/controls/ctlcommon.h"
#include "pm/pmwin.h"

namespace korvane::pm::menu {

constexpr LONG kPopupEdge = 2;  // a popup's frame, around its items

struct Item {
  std::string text;  // "~Exit", or "~Close\tAlt+F4": the accelerator after the tab
  USHORT id = 0;
  USHORT style = MIS_TEXT;
  USHORT attr = 0;
  HWND submenu = NULLHANDLE;
  ULONG hItem = 0;
  RECTL rect{0, 0, 0, 0};  // placed by Layout, in the menu's coordinates
};

struct Menu {
  HWND hwnd = NULLHANDLE;
  ULONG style = 0;
  std::vector<Item> items;
  int selected = -1;
  // Root only: the menu mode this menu runs.
  bool menuMode = false;
  bool byMouse = false;
  HWND savedFocus = NULLHANDLE;
  std::vector<HWND> open;
  // Title buttons without a submenu act like push buttons.
  int pressed = -1;
  bool pressedInside = false;
};

// ---------------------------------------------------------------------------------------------
// The menu and its items (menu.cpp).

// The menu behind a handle that may be any window; nullptr when it is no menu.
Menu* MenuOf(HWND hwnd);
bool IsPopup(const Menu* m);
bool Choosable(const Item& item);
// The menu above a popup, when the popup hangs from one; the root of the menu mode it is in.
Menu* ParentMenu(const Menu* m);
Menu* RootOf(Menu* m);
// The window the root reports to.
HWND Target(const Menu* root);
// The text without its accelerator part.
std::string MainText(const std::string& text);
// Places the items; the size a popup needs for its items; the selectable item at a point.
void Layout(Menu* m);
SIZEL PopupSize(Menu* m);
int ItemAt(Menu* m, LONG x, LONG y);
int IndexOfId(const Menu* m, USHORT id);
void Redraw(Menu* m);

// ---------------------------------------------------------------------------------------------
// Menu mode (menumode.cpp). Every function that reports to the owner answers false, or
// returns early, when the root was destroyed meanwhile.

void Select(Menu* m, int index);
// The next selectable item from `from` in a direction (wrapping); -1 when there is none.
int Step(const Menu* m, int from, int direction);
bool ReportSelection(Menu* root, Menu* m, bool chosen);
void ClosePopupsAfter(Menu* root, size_t keep);
bool StartMenuMode(Menu* root, bool byMouse);
bool EndMenuMode(Menu* root);
bool OpenSubmenu(Menu* root, Menu* m, bool selectFirst);
void Choose(Menu* root, Menu* m, int index, bool byMouse);
// Keys in menu mode, at the root (which has the focus).
void MenuKey(Menu* root, MPARAM mp1, MPARAM mp2);
// The mouse: in menu mode the root has the capture and finds the menu under the pointer
// itself; a title button without a submenu is pressed like a push button.
void MouseMove(Menu* root, MPARAM mp1);
void PressedMove(Menu* m, MPARAM mp1);
void ButtonDown(Menu* m, MPARAM mp1);
void ButtonUp(Menu* m, MPARAM mp1);

}  // namespace korvane::pm::menu
