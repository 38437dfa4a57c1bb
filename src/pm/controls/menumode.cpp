// Menu mode of WC_MENU. It starts in one menu, the root (a menu bar, a title button, or a popup
// shown on its own), and the root runs it: it takes the focus and the mouse capture, opens and
// closes the popups below it (kept in `open`, outermost first), and reports to its owner:
//   WM_INITMENU  (mp1 menu id, mp2 menu)       when menu mode starts and before a popup opens
//   WM_MENUSELECT(mp1 MPFROM2SHORT(item id, chosen), mp2 menu)  selection moved, or chosen
//   WM_MENUEND   (mp1 menu id, mp2 menu)       when a popup closes and when menu mode ends
//   WM_COMMAND   (mp1 item id, mp2 MPFROM2SHORT(CMDSRC_MENU, by mouse))  posted when chosen;
//                 WM_SYSCOMMAND instead for MIS_SYSCOMMAND items.
// The owner's answer to WM_MENUSELECT is not looked at: a chosen item always posts its command.
// After every message to the owner the root checks that it still exists.
#include <algorithm>

#include "pm/controls/frame.h"
#include "pm/controls/menu.h"
#include "pm/core/internal.h"

namespace korvane::pm::menu {

using namespace ctl;

// ---------------------------------------------------------------------------------------------
// Menu mode.

void Select(Menu* m, int index) {
  if (m->selected == index) return;
  m->selected = index;
  Redraw(m);
}

// Tells the root's owner that the selection moved; false when the root is gone afterwards.
bool ReportSelection(Menu* root, Menu* m, bool chosen) {
  HWND self = root->hwnd;
  if (m->selected < 0) return true;
  USHORT id = m->items[m->selected].id;
  HWND target = Target(root);
  if (target) WinSendMsg(target, WM_MENUSELECT, MPFROM2SHORT(id, chosen), MPFROMHWND(m->hwnd));
  return Alive(self);
}

void ClosePopupsAfter(Menu* root, size_t keep) {
  while (root->open.size() > keep) {
    HWND popup = root->open.back();
    root->open.pop_back();
    if (Menu* p = MenuOf(popup)) {
      p->selected = -1;
      WinShowWindow(popup, FALSE);
      HWND target = Target(root);
      HWND self = root->hwnd;
      if (target)
        WinSendMsg(target, WM_MENUEND, MPFROMSHORT(WinQueryWindowUShort(popup, QWS_ID)),
                   MPFROMHWND(popup));
      if (!Alive(self)) return;
    }
  }
}

bool EndMenuMode(Menu* root) {
  if (!root->menuMode) return true;
  HWND self = root->hwnd;
  ClosePopupsAfter(root, 0);
  if (!Alive(self)) return false;
  root->menuMode = false;
  root->selected = -1;
  Redraw(root);
  if (WinQueryCapture(HWND_DESKTOP) == self) WinSetCapture(HWND_DESKTOP, NULLHANDLE);
  // The focus goes back before a popup of its own (WinPopupMenu) is hidden: the popup never was
  // the active window, so hiding it with the focus would leave the focus nowhere.
  HWND back = root->savedFocus;
  root->savedFocus = NULLHANDLE;
  if (WinQueryFocus(HWND_DESKTOP) == self && back && Alive(back)) WinSetFocus(HWND_DESKTOP, back);
  if (!Alive(self)) return false;
  if (IsPopup(root)) WinShowWindow(self, FALSE);
  if (!Alive(self)) return false;
  HWND target = Target(root);
  if (target)
    WinSendMsg(target, WM_MENUEND, MPFROMSHORT(WinQueryWindowUShort(self, QWS_ID)),
               MPFROMHWND(self));
  return Alive(self);
}

bool StartMenuMode(Menu* root, bool byMouse) {
  HWND self = root->hwnd;
  root->byMouse = byMouse;
  if (root->menuMode) return true;
  root->menuMode = true;
  HWND focus = WinQueryFocus(HWND_DESKTOP);
  root->savedFocus = focus == self ? NULLHANDLE : focus;
  HWND target = Target(root);
  if (target)
    WinSendMsg(target, WM_INITMENU, MPFROMSHORT(WinQueryWindowUShort(self, QWS_ID)),
               MPFROMHWND(self));
  if (!Alive(self)) return false;
  WinSetFocus(HWND_DESKTOP, self);
  WinSetCapture(HWND_DESKTOP, self);
  return Alive(self);
}

int Step(const Menu* m, int from, int direction) {
  int n = (int)m->items.size();
  if (n == 0) return -1;
  int i = from;
  for (int tries = 0; tries < n; ++tries) {
    i = from < 0 && tries == 0 ? (direction > 0 ? 0 : n - 1) : (i + direction + n) % n;
    const Item& item = m->items[i];
    if (!(item.style & MIS_SEPARATOR)) return i;
  }
  return -1;
}

RECTL DesktopRect(HWND hwnd) {
  RECTL r = ClientRect(hwnd);
  POINTL pts[2] = {{r.xLeft, r.yBottom}, {r.xRight, r.yTop}};
  WinMapWindowPoints(hwnd, HWND_DESKTOP, pts, 2);
  return RECTL{pts[0].x, pts[0].y, pts[1].x, pts[1].y};
}

// Opens the submenu of m's selected item, placed below a bar item or beside a popup item.
bool OpenSubmenu(Menu* root, Menu* m, bool selectFirst) {
  if (m->selected < 0) return true;
  Item& item = m->items[m->selected];
  HWND popupHwnd = item.submenu;
  Menu* popup = popupHwnd ? MenuOf(popupHwnd) : nullptr;
  if (!popup || popup == m) return true;
  if (std::find(root->open.begin(), root->open.end(), popupHwnd) != root->open.end()) return true;
  HWND self = root->hwnd;
  HWND target = Target(root);
  USHORT itemId = item.id;
  if (target) WinSendMsg(target, WM_INITMENU, MPFROMSHORT(itemId), MPFROMHWND(popupHwnd));
  if (!Alive(self) || !Alive(popupHwnd)) return false;
  // The owner may have changed the menu while it heard WM_INITMENU.
  popup = MenuOf(popupHwnd);
  if (!popup || !Alive(m->hwnd) || m->selected < 0 || m->selected >= (int)m->items.size() ||
      m->items[m->selected].submenu != popupHwnd)
    return true;
  SIZEL size = PopupSize(popup);
  Layout(m);
  RECTL itemRect = m->items[m->selected].rect;
  POINTL corner[2] = {{itemRect.xLeft, itemRect.yBottom}, {itemRect.xRight, itemRect.yTop}};
  WinMapWindowPoints(m->hwnd, HWND_DESKTOP, corner, 2);
  LONG screenCx = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
  LONG screenCy = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
  LONG x, y;
  if (IsPopup(m)) {
    RECTL mr = DesktopRect(m->hwnd);
    x = mr.xRight - 3;
    y = corner[1].y + kPopupEdge - size.cy;
    if (screenCx > 0 && x + size.cx > screenCx) x = std::max<LONG>(0, mr.xLeft - size.cx + 3);
  } else {
    x = corner[0].x;
    y = corner[0].y - size.cy;
    if (y < 0) y = corner[1].y;  // no room below: open upwards
    if (screenCx > 0 && x + size.cx > screenCx) x = std::max<LONG>(0, screenCx - size.cx);
  }
  if (screenCy > 0 && y + size.cy > screenCy) y = std::max<LONG>(0, screenCy - size.cy);
  if (y < 0) y = 0;
  popup->selected = -1;
  if (selectFirst) popup->selected = Step(popup, -1, +1);
  root->open.push_back(popupHwnd);
  WinSetWindowPos(popupHwnd, HWND_TOP, x, y, size.cx, size.cy,
                  SWP_MOVE | SWP_SIZE | SWP_ZORDER | SWP_SHOW);
  Redraw(popup);
  if (!Alive(self)) return false;
  if (popup->selected >= 0) return ReportSelection(root, popup, false);
  return true;
}

// Chooses an item: menu mode ends, then the command is posted to the root's owner.
void Choose(Menu* root, Menu* m, int index, bool byMouse) {
  if (index < 0 || index >= (int)m->items.size()) return;
  Item item = m->items[index];
  if (!Choosable(item)) return;
  HWND self = root->hwnd;
  m->selected = index;
  if (!ReportSelection(root, m, true)) return;
  if (root->menuMode && !EndMenuMode(root)) return;
  if (!Alive(self)) return;
  HWND target = Target(root);
  if (!target) return;
  ULONG msg = (item.style & MIS_SYSCOMMAND) ? WM_SYSCOMMAND : WM_COMMAND;
  WinPostMsg(target, msg, MPFROMSHORT(item.id), MPFROM2SHORT(CMDSRC_MENU, byMouse ? TRUE : FALSE));
}

// The level the keyboard works on: the innermost open popup, else the root.
Menu* CurrentLevel(Menu* root) {
  if (!root->open.empty())
    if (Menu* p = MenuOf(root->open.back())) return p;
  return root;
}

// Moves along the bar (the root) and, when a popup was open, opens the new item's submenu.
void MoveOnBar(Menu* root, int direction) {
  bool wasOpen = !root->open.empty();
  ClosePopupsAfter(root, 0);
  HWND self = root->hwnd;
  if (!Alive(self)) return;
  Select(root, Step(root, root->selected, direction));
  if (!ReportSelection(root, root, false)) return;
  if (wasOpen) OpenSubmenu(root, root, true);
}

int MnemonicIndex(const Menu* m, char32_t c) {
  for (size_t i = 0; i < m->items.size(); ++i)
    if (!(m->items[i].style & MIS_SEPARATOR) && MatchesMnemonic(MainText(m->items[i].text), c))
      return (int)i;
  return -1;
}

// Letters by PC scan code, for Alt+letter that arrives without its character.
char32_t LetterOfScanCode(UCHAR scan) {
  static const char* rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  static const UCHAR firsts[] = {16, 30, 44};
  for (int r = 0; r < 3; ++r) {
    size_t len = std::char_traits<char>::length(rows[r]);
    if (scan >= firsts[r] && scan < firsts[r] + len) return (char32_t)rows[r][scan - firsts[r]];
  }
  if (scan >= 2 && scan <= 10) return (char32_t)('1' + scan - 2);
  if (scan == 11) return '0';
  return 0;
}

char32_t TypedCharacter(MPARAM mp1, MPARAM mp2) {
  USHORT fs = CHARMSG_FS(mp1);
  if (fs & KC_CHAR) {
    USHORT ch = CHARMSG_CHR(mp2);
    if (ch) return ch;
  }
  if ((fs & KC_SCANCODE) && !(fs & KC_VIRTUALKEY)) return LetterOfScanCode(CHARMSG_SCANCODE(mp1));
  if ((fs & KC_SCANCODE) && (fs & KC_ALT)) return LetterOfScanCode(CHARMSG_SCANCODE(mp1));
  return 0;
}

// Keys in menu mode, at the root (which has the focus). Answers TRUE: menu mode takes every key.
void MenuKey(Menu* root, MPARAM mp1, MPARAM mp2) {
  USHORT fs = CHARMSG_FS(mp1);
  if (fs & KC_KEYUP) return;
  HWND self = root->hwnd;
  Menu* level = CurrentLevel(root);
  bool barRoot = !IsPopup(root);
  if (fs & KC_VIRTUALKEY) {
    switch (CHARMSG_VKEY(mp2)) {
      case VK_ESC:
        if (!root->open.empty())
          ClosePopupsAfter(root, root->open.size() - 1);
        else
          EndMenuMode(root);
        return;
      case VK_F10:
      case VK_ALT:
        // Alt that is only still held (reported again when another window took the keyboard)
        // leaves menu mode alone.
        if (!(fs & KC_PREVDOWN)) EndMenuMode(root);
        return;
      case VK_LEFT:
        // Back out of a cascaded popup; from the first popup (or the bar) go to the bar item
        // on the left.
        if (root->open.size() > (barRoot ? 1u : 0u))
          ClosePopupsAfter(root, root->open.size() - 1);
        else if (barRoot)
          MoveOnBar(root, -1);
        return;
      case VK_RIGHT:
        if (level == root && barRoot) {
          MoveOnBar(root, +1);
          return;
        }
        if (level->selected >= 0 && level->items[level->selected].submenu) {
          OpenSubmenu(root, level, true);
          return;
        }
        if (barRoot) MoveOnBar(root, +1);
        return;
      case VK_UP:
      case VK_DOWN: {
        int dir = CHARMSG_VKEY(mp2) == VK_DOWN ? +1 : -1;
        if (level == root && barRoot) {
          if (root->selected < 0) Select(root, Step(root, -1, +1));
          OpenSubmenu(root, root, true);
          return;
        }
        Select(level, Step(level, level->selected, dir));
        ReportSelection(root, level, false);
        return;
      }
      case VK_NEWLINE:
      case VK_ENTER:
      case VK_SPACE:
        if (level->selected < 0) return;
        if (level->items[level->selected].submenu)
          OpenSubmenu(root, level, true);
        else
          Choose(root, level, level->selected, false);
        return;
      default: break;
    }
  }
  char32_t c = TypedCharacter(mp1, mp2);
  if (!c) return;
  int index = MnemonicIndex(level, c);
  if (index < 0 && level != root && (fs & KC_ALT) && barRoot) {
    level = root;
    index = MnemonicIndex(root, c);
    if (index >= 0) ClosePopupsAfter(root, 0);
  }
  if (index < 0 || !Alive(self)) return;
  Select(level, index);
  if (!ReportSelection(root, level, false)) return;
  if (level->items[index].submenu)
    OpenSubmenu(root, level, true);
  else
    Choose(root, level, index, false);
}

// ---------------------------------------------------------------------------------------------
// Mouse. In menu mode the root has the capture and finds the menu under the pointer itself.

struct Hit {
  Menu* menu = nullptr;
  size_t level = 0;  // 0: the root, k: root->open[k - 1]
  int item = -1;
};

Hit HitTest(Menu* root, POINTL desktop) {
  Hit hit;
  for (size_t k = root->open.size(); k > 0; --k) {
    Menu* p = MenuOf(root->open[k - 1]);
    if (!p) continue;
    RECTL r = DesktopRect(p->hwnd);
    if (Inside(r, desktop.x, desktop.y)) {
      hit.menu = p;
      hit.level = k;
      hit.item = ItemAt(p, desktop.x - r.xLeft, desktop.y - r.yBottom);
      return hit;
    }
  }
  RECTL r = DesktopRect(root->hwnd);
  if (Inside(r, desktop.x, desktop.y)) {
    hit.menu = root;
    hit.item = ItemAt(root, desktop.x - r.xLeft, desktop.y - r.yBottom);
  }
  return hit;
}

POINTL ToDesktop(HWND hwnd, MPARAM mp1) {
  POINTL p{MouseX(mp1), MouseY(mp1)};
  WinMapWindowPoints(hwnd, HWND_DESKTOP, &p, 1);
  return p;
}

void MouseMove(Menu* root, MPARAM mp1) {
  if (!root->menuMode) return;
  Hit hit = HitTest(root, ToDesktop(root->hwnd, mp1));
  if (!hit.menu) return;
  HWND self = root->hwnd;
  if (hit.menu == root) {
    // Hovering over another bar item switches the open submenu.
    if (hit.item >= 0 && hit.item != root->selected && !IsPopup(root) && !root->open.empty()) {
      ClosePopupsAfter(root, 0);
      if (!Alive(self)) return;
      Select(root, hit.item);
      if (!ReportSelection(root, root, false)) return;
      OpenSubmenu(root, root, false);
    }
    return;
  }
  if (hit.item == hit.menu->selected) return;
  ClosePopupsAfter(root, hit.level);
  if (!Alive(self)) return;
  Select(hit.menu, hit.item);
  if (!ReportSelection(root, hit.menu, false)) return;
  if (hit.item >= 0 && hit.menu->items[hit.item].submenu) OpenSubmenu(root, hit.menu, false);
}

void ButtonDown(Menu* m, MPARAM mp1) {
  HWND self = m->hwnd;
  if (m->menuMode) {
    Hit hit = HitTest(m, ToDesktop(self, mp1));
    if (!hit.menu) {
      EndMenuMode(m);
      return;
    }
    if (hit.menu == m) {
      if (hit.item < 0) return;
      if (hit.item == m->selected && !m->open.empty()) {
        EndMenuMode(m);
        return;
      }
      ClosePopupsAfter(m, 0);
      if (!Alive(self)) return;
      Select(m, hit.item);
      if (!ReportSelection(m, m, false)) return;
      OpenSubmenu(m, m, false);
      return;
    }
    if (hit.item >= 0 && hit.menu->items[hit.item].submenu) {
      ClosePopupsAfter(m, hit.level);
      if (!Alive(self)) return;
      Select(hit.menu, hit.item);
      OpenSubmenu(m, hit.menu, false);
    }
    return;
  }
  // A click on the menu of an inactive frame activates the frame first, as a click anywhere in it would.
  if (!IsPopup(m)) {
    HWND top = TopLevelOf(self);
    if (top && WinQueryActiveWindow(HWND_DESKTOP) != top) WinSetActiveWindow(HWND_DESKTOP, top);
    if (!Alive(self)) return;
  }
  int index = ItemAt(m, MouseX(mp1), MouseY(mp1));
  if (index < 0) return;
  if ((m->style & MS_TITLEBUTTON) && !m->items[index].submenu) {
    m->pressed = index;
    m->pressedInside = true;
    WinSetCapture(HWND_DESKTOP, self);
    Redraw(m);
    return;
  }
  if (!StartMenuMode(m, true)) return;
  Select(m, index);
  if (!ReportSelection(m, m, false)) return;
  if (m->items[index].submenu) OpenSubmenu(m, m, false);
}

void ButtonUp(Menu* m, MPARAM mp1) {
  HWND self = m->hwnd;
  if (m->pressed >= 0) {
    int index = m->pressed;
    bool inside = Inside(m->items[index].rect, MouseX(mp1), MouseY(mp1));
    m->pressed = -1;
    m->pressedInside = false;
    if (WinQueryCapture(HWND_DESKTOP) == self) WinSetCapture(HWND_DESKTOP, NULLHANDLE);
    Redraw(m);
    if (inside) Choose(m, m, index, true);
    return;
  }
  if (!m->menuMode) return;
  Hit hit = HitTest(m, ToDesktop(self, mp1));
  if (!hit.menu || hit.item < 0) return;
  const Item& item = hit.menu->items[hit.item];
  if (item.submenu) return;  // a submenu stays open until something in it is chosen
  Choose(m, hit.menu, hit.item, true);
}

void PressedMove(Menu* m, MPARAM mp1) {
  bool inside = Inside(m->items[m->pressed].rect, MouseX(mp1), MouseY(mp1));
  if (inside != m->pressedInside) {
    m->pressedInside = inside;
    Redraw(m);
  }
}

}  // namespace korvane::pm::menu

namespace korvane::pm {

using namespace ctl;
using namespace menu;

bool MenuInMenuMode(HWND menu) {
  Menu* m = MenuOf(menu);
  return m && RootOf(m)->menuMode;
}

bool MenuTakeFrameKey(HWND menu, MPARAM mp1, MPARAM mp2) {
  Menu* m = MenuOf(menu);
  if (!m || m->items.empty()) return false;
  USHORT fs = CHARMSG_FS(mp1);
  if (fs & KC_KEYUP) return false;
  if (m->menuMode) {
    MenuKey(m, mp1, mp2);
    return true;
  }
  if ((fs & KC_VIRTUALKEY) && CHARMSG_VKEY(mp2) == VK_F10 &&
      !(fs & (KC_SHIFT | KC_CTRL | KC_ALT))) {
    WinSendMsg(menu, MM_STARTMENUMODE, MPFROMSHORT(FALSE), 0);
    return true;
  }
  if ((fs & KC_ALT) && !(fs & KC_CTRL)) {
    char32_t c = TypedCharacter(mp1, mp2);
    int index = c ? MnemonicIndex(m, c) : -1;
    if (index < 0) return false;
    HWND self = m->hwnd;
    if (!StartMenuMode(m, false)) return true;
    Select(m, index);
    if (!ReportSelection(m, m, false) || !Alive(self)) return true;
    if (m->items[index].submenu)
      OpenSubmenu(m, m, true);
    else
      Choose(m, m, index, false);
    return true;
  }
  return false;
}

void MenuOpenFromKeyboard(HWND menu, SHORT position) {
  Menu* m = MenuOf(menu);
  if (!m || position < 0 || (size_t)position >= m->items.size()) return;
  if (!StartMenuMode(m, false)) return;
  Select(m, position);
  OpenSubmenu(m, m, true);
}

}  // namespace korvane::pm
