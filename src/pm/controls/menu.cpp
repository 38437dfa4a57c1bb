// WC_MENU: the menu bar (MS_ACTIONBAR), title buttons (MS_TITLEBUTTON: the system menu and the
// minimise/maximise buttons) and popup submenus.
//
// Menu mode. It starts in one menu, the root (a menu bar, a title button, or a popup shown on
// its own), and the root runs it: it takes the focus and the mouse capture, opens and closes
// the popups below it (kept in `open`, outermost first), and reports to its owner:
//   WM_INITMENU  (mp1 menu id, mp2 menu)       when menu mode starts and before a popup opens
//   WM_MENUSELECT(mp1 MPFROM2SHORT(item id, chosen), mp2 menu)  selection moved, or chosen
//   WM_MENUEND   (mp1 menu id, mp2 menu)       when a popup closes and when menu mode ends
//   WM_COMMAND   (mp1 item id, mp2 MPFROM2SHORT(CMDSRC_MENU, by mouse))  posted when chosen;
//                 WM_SYSCOMMAND instead for MIS_SYSCOMMAND items.
// The owner's answer to WM_MENUSELECT is not looked at: a chosen item always posts its command.
// After every message to the owner the root checks that it still exists.
#include <algorithm>

#include "pm/automation.h"
#include "pm/controls/ctlcommon.h"
#include "pm/controls/frame.h"
#include "pm/core/internal.h"

namespace korvane::pm {
namespace {

using namespace ctl;

constexpr LONG kBarItemPad = 7;   // left and right of a menu bar item's text
constexpr LONG kPopupLeft = 20;   // room for the check mark
constexpr LONG kPopupRight = 18;  // room for the submenu arrow
constexpr LONG kAccelGap = 24;    // between an item's text and its accelerator text
constexpr LONG kSeparatorHeight = 8;
constexpr LONG kPopupEdge = 2;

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

Menu* MenuOf(HWND hwnd) {
  if (WindowClassId(hwnd) != WC_MENU) return nullptr;
  return static_cast<Menu*>(WinQueryWindowPtr(hwnd, 0));
}

bool IsPopup(const Menu* m) { return !(m->style & (MS_ACTIONBAR | MS_TITLEBUTTON)); }

bool Selectable(const Item& item) { return !(item.style & MIS_SEPARATOR); }
bool Choosable(const Item& item) {
  return !(item.style & MIS_SEPARATOR) && !(item.attr & MIA_DISABLED);
}

// The menu above a popup, when the popup hangs from one.
Menu* ParentMenu(const Menu* m) {
  if (!IsPopup(m)) return nullptr;
  Menu* p = MenuOf(WinQueryWindow(m->hwnd, QW_OWNER));
  if (!p) return nullptr;
  for (const Item& item : p->items)
    if (item.submenu == m->hwnd) return p;
  return nullptr;
}

Menu* RootOf(Menu* m) {
  for (int guard = 0; m && guard < 32; ++guard) {
    Menu* p = ParentMenu(m);
    if (!p) return m;
    m = p;
  }
  return m;
}

HWND Target(const Menu* root) { return WinQueryWindow(root->hwnd, QW_OWNER); }

// The text without its accelerator part, and the accelerator text.
std::string MainText(const std::string& text) { return text.substr(0, text.find('\t')); }
std::string AccelText(const std::string& text) {
  size_t tab = text.find('\t');
  return tab == std::string::npos ? std::string() : text.substr(tab + 1);
}
// What the text shows: the "~" marks dropped ("~~" stays one "~").
std::string Shown(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '~') {
      if (i + 1 < text.size() && text[i + 1] == '~') out.push_back('~'), ++i;
      continue;
    }
    out.push_back(text[i]);
  }
  return out;
}

LONG ItemHeight(const gfx::Font* font) { return font->lineHeight + 5; }

// Where each item goes. Bars and title buttons lay their items out in a row, popups in a column.
void Layout(Menu* m) {
  const gfx::Font* font = PresFont(m->hwnd);
  RECTL r = ClientRect(m->hwnd);
  LONG h = r.yTop - r.yBottom;
  if (m->style & MS_TITLEBUTTON) {
    LONG x = 0;
    for (Item& item : m->items) {
      item.rect = RECTL{x, 0, x + h, h};
      x += h;
    }
  } else if (m->style & MS_ACTIONBAR) {
    LONG x = 2;
    for (Item& item : m->items) {
      LONG w = (item.style & MIS_SEPARATOR)
                   ? 0
                   : gfx::TextWidth(font, Shown(MainText(item.text))) + 2 * kBarItemPad;
      item.rect = RECTL{x, 0, x + w, h};
      x += w;
    }
  } else {
    LONG y = h - kPopupEdge;
    for (Item& item : m->items) {
      LONG ih = (item.style & MIS_SEPARATOR) ? kSeparatorHeight : ItemHeight(font);
      item.rect = RECTL{kPopupEdge, y - ih, r.xRight - kPopupEdge, y};
      y -= ih;
    }
  }
}

// The size a popup needs for its items.
SIZEL PopupSize(Menu* m) {
  const gfx::Font* font = PresFont(m->hwnd);
  LONG textW = 0, accelW = 0, height = 0;
  for (const Item& item : m->items) {
    if (item.style & MIS_SEPARATOR) {
      height += kSeparatorHeight;
      continue;
    }
    textW = std::max(textW, gfx::TextWidth(font, Shown(MainText(item.text))));
    accelW = std::max(accelW, gfx::TextWidth(font, AccelText(item.text)));
    height += ItemHeight(font);
  }
  LONG width = kPopupLeft + textW + (accelW ? kAccelGap + accelW : 0) + kPopupRight;
  return SIZEL{std::max<LONG>(width, 60) + 2 * kPopupEdge, height + 2 * kPopupEdge};
}

int ItemAt(Menu* m, LONG x, LONG y) {
  Layout(m);
  for (size_t i = 0; i < m->items.size(); ++i)
    if (Inside(m->items[i].rect, x, y) && Selectable(m->items[i])) return (int)i;
  return -1;
}

int IndexOfId(const Menu* m, USHORT id) {
  for (size_t i = 0; i < m->items.size(); ++i)
    if (m->items[i].id == id) return (int)i;
  return -1;
}

// Finds an item by id here and, when asked, in the submenus below (no deeper than menus nest
// in practice, so that a submenu hung below itself cannot loop).
Item* FindItem(Menu* m, USHORT id, bool deep, Menu** where = nullptr, int depth = 0) {
  for (Item& item : m->items) {
    if (item.id == id) {
      if (where) *where = m;
      return &item;
    }
  }
  if (!deep || depth >= 8) return nullptr;
  for (Item& item : m->items) {
    Menu* sub = item.submenu ? MenuOf(item.submenu) : nullptr;
    if (!sub || sub == m) continue;
    if (Item* found = FindItem(sub, id, true, where, depth + 1)) return found;
  }
  return nullptr;
}

void Redraw(Menu* m) { WinInvalidateRect(m->hwnd, nullptr, FALSE); }

// ---------------------------------------------------------------------------------------------
// Painting.

void DrawCheckMark(HPS hps, LONG x, LONG cy, LONG rgb) {
  for (LONG i = 0; i < 3; ++i) Fill(hps, RECTL{x + i, cy - i, x + i + 1, cy - i + 3}, rgb);
  for (LONG i = 0; i < 5; ++i) Fill(hps, RECTL{x + 3 + i, cy - 2 + i, x + 4 + i, cy + 1 + i}, rgb);
}

void PaintItem(HPS hps, Menu* m, size_t index, const gfx::Font* font) {
  const Item& item = m->items[index];
  RECTL r = item.rect;
  bool selected = (int)index == m->selected;
  if (m->style & MS_TITLEBUTTON) {
    bool pressed =
        (m->pressed == (int)index && m->pressedInside) || (selected && item.submenu && m->menuMode);
    DrawTitleButton(hps, r, static_cast<TitleGlyph>(item.hItem), pressed);
    return;
  }
  if (item.style & MIS_SEPARATOR) {
    LONG y = (r.yBottom + r.yTop) / 2;
    Fill(hps, RECTL{r.xLeft + 2, y, r.xRight - 2, y + 1}, kDarkGray);
    Fill(hps, RECTL{r.xLeft + 2, y - 1, r.xRight - 2, y}, kWhite);
    return;
  }
  LONG bg = selected ? kDarkGray : kPaleGray;
  LONG fg = (item.attr & MIA_DISABLED) ? (selected ? kPaleGray : kDarkGray)
                                       : (selected ? kWhite : kBlack);
  Fill(hps, r, bg);
  std::string main = MainText(item.text);
  if (IsPopup(m)) {
    if (item.attr & MIA_CHECKED) DrawCheckMark(hps, r.xLeft + 5, (r.yBottom + r.yTop) / 2, fg);
    RECTL tr{r.xLeft + kPopupLeft, r.yBottom, r.xRight - kPopupRight, r.yTop};
    WinDrawText(hps, -1, main.c_str(), &tr, fg, bg, DT_LEFT | DT_VCENTER | DT_MNEMONIC);
    std::string accel = AccelText(item.text);
    if (!accel.empty()) WinDrawText(hps, -1, accel.c_str(), &tr, fg, bg, DT_RIGHT | DT_VCENTER);
    if (item.style & MIS_SUBMENU) {
      RECTL ar{r.xRight - kPopupRight + 4, r.yBottom, r.xRight - 4, r.yTop};
      DrawArrow(hps, ar, Arrow::Right, fg);
    }
  } else {
    RECTL tr = r;
    WinDrawText(hps, -1, main.c_str(), &tr, fg, bg, DT_CENTER | DT_VCENTER | DT_MNEMONIC);
  }
  (void)font;
}

void Paint(Menu* m) {
  HPS hps = BeginPaint(m->hwnd, nullptr);
  if (!hps) return;
  Layout(m);
  RECTL r = ClientRect(m->hwnd);
  const gfx::Font* font = PresFont(m->hwnd);
  if (!(m->style & MS_TITLEBUTTON)) Fill(hps, r, kPaleGray);
  for (size_t i = 0; i < m->items.size(); ++i) PaintItem(hps, m, i, font);
  if (IsPopup(m)) {
    Frame(hps, r, kWhite, kBlack);
    Frame(hps, Inset(r, 1), kPaleGray, kDarkGray);
  } else if (m->style & MS_ACTIONBAR) {
    Fill(hps, RECTL{0, 0, r.xRight, 1}, kDarkGray);
  }
  WinEndPaint(hps);
}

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
  if (IsPopup(root)) WinShowWindow(self, FALSE);  // a popup shown on its own (WinPopupMenu)
  if (WinQueryCapture(HWND_DESKTOP) == self) WinSetCapture(HWND_DESKTOP, NULLHANDLE);
  HWND back = root->savedFocus;
  root->savedFocus = NULLHANDLE;
  if (WinQueryFocus(HWND_DESKTOP) == self && back && Alive(back)) WinSetFocus(HWND_DESKTOP, back);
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
      case VK_ALT: EndMenuMode(root); return;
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

// ---------------------------------------------------------------------------------------------
// Items.

// mp1 PMENUITEM, mp2 the text. Answers the new item's position, MIT_ERROR for bad input.
MRESULT InsertItem(Menu* m, const MENUITEM* mi, PCSZ text) {
  if (!mi) return MRFROMSHORT((USHORT)MIT_ERROR);
  Item item;
  item.id = mi->id;
  item.style = mi->afStyle;
  item.attr = mi->afAttribute;
  item.hItem = mi->hItem;
  if (mi->afStyle & MIS_SUBMENU) {
    // A submenu is a popup that hangs from nothing else: not this menu, not a bar, not one of
    // the menus this one hangs from.
    Menu* sub = mi->hwndSubMenu ? MenuOf(mi->hwndSubMenu) : nullptr;
    if (!sub || !IsPopup(sub) || sub == m) return MRFROMSHORT((USHORT)MIT_ERROR);
    for (Menu* up = ParentMenu(m); up; up = ParentMenu(up))
      if (up == sub) return MRFROMSHORT((USHORT)MIT_ERROR);
    item.submenu = mi->hwndSubMenu;
  }
  if (text && !(mi->afStyle & MIS_SEPARATOR)) item.text = text;
  size_t pos = (mi->iPosition < 0 || (size_t)mi->iPosition > m->items.size())
                   ? m->items.size()
                   : (size_t)mi->iPosition;
  m->items.insert(m->items.begin() + (long)pos, item);
  if (m->selected >= (int)pos) ++m->selected;
  Redraw(m);
  return MRFROMSHORT((USHORT)pos);
}

// mp1 MPFROM2SHORT(id, include submenus). Answers the number of items left in that menu.
MRESULT DeleteItem(Menu* m, USHORT id, bool deep) {
  Menu* where = nullptr;
  if (!FindItem(m, id, deep, &where)) return MRFROMSHORT((USHORT)MIT_ERROR);
  int index = IndexOfId(where, id);
  HWND sub = where->items[index].submenu;
  where->items.erase(where->items.begin() + index);
  if (where->selected == index)
    where->selected = -1;
  else if (where->selected > index)
    --where->selected;
  if (sub && sub != where->hwnd) WinDestroyWindow(sub);
  Redraw(where);
  return MRFROMSHORT((USHORT)where->items.size());
}

MRESULT QueryItemText(Menu* m, USHORT id, USHORT size, PCH buffer) {
  Item* item = FindItem(m, id, true);
  if (!item || !buffer || size == 0) return MRFROMSHORT(0);
  size_t n = std::min<size_t>(item->text.size(), (size_t)size - 1);
  std::copy_n(item->text.data(), n, buffer);
  buffer[n] = 0;
  return MRFROMSHORT((USHORT)n);
}

void FreeMenu(Menu* m) {
  // Popups are top-level windows, not children: they go with the menu they hang from.
  std::vector<HWND> subs;
  for (const Item& item : m->items)
    if (item.submenu && item.submenu != m->hwnd) subs.push_back(item.submenu);
  if (m->menuMode && WinQueryCapture(HWND_DESKTOP) == m->hwnd)
    WinSetCapture(HWND_DESKTOP, NULLHANDLE);
  WinSetWindowPtr(m->hwnd, 0, nullptr);
  delete m;
  for (HWND sub : subs) WinDestroyWindow(sub);
}

MRESULT MenuProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  Menu* m = static_cast<Menu*>(WinQueryWindowPtr(hwnd, 0));
  if (!m && msg != WM_CREATE) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  switch (msg) {
    case WM_CREATE: {  // answers FALSE: go on creating
      m = new Menu;
      m->hwnd = hwnd;
      auto* cs = static_cast<CREATESTRUCT*>(PVOIDFROMMP(mp2));
      m->style = cs ? cs->flStyle & 0xFFFF : 0;
      WinSetWindowPtr(hwnd, 0, m);
      return MRFROMLONG(FALSE);
    }
    case WM_DESTROY: FreeMenu(m); return 0;
    case WM_PAINT: Paint(m); return 0;
    case WM_SIZE: Redraw(m); return 0;
    case WM_MOUSEMOVE:  // answers TRUE: the pointer was set
      if (m->pressed >= 0)
        PressedMove(m, mp1);
      else
        MouseMove(m, mp1);
      WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE));
      return MRFROMLONG(TRUE);
    case WM_BUTTON1DOWN:
    case WM_BUTTON2DOWN: ButtonDown(m, mp1); return MRFROMLONG(TRUE);
    case WM_BUTTON1UP:
    case WM_BUTTON2UP: ButtonUp(m, mp1); return MRFROMLONG(TRUE);
    case WM_BUTTON1DBLCLK: {
      // A double click on the system menu's button closes the frame.
      int index = ItemAt(m, MouseX(mp1), MouseY(mp1));
      if ((m->style & MS_TITLEBUTTON) && index >= 0 && m->items[index].submenu) {
        HWND target = Target(m);
        if (!EndMenuMode(m)) return MRFROMLONG(TRUE);
        if (target)
          WinPostMsg(target, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), MPFROM2SHORT(CMDSRC_MENU, TRUE));
        return MRFROMLONG(TRUE);
      }
      ButtonDown(m, mp1);
      return MRFROMLONG(TRUE);
    }
    case WM_CHAR:  // in menu mode every key is the menu's
      if (m->menuMode) {
        MenuKey(m, mp1, mp2);
        return MRFROMLONG(TRUE);
      }
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_SETFOCUS:
      // Menu mode ends when the focus goes elsewhere (another window was activated).
      if (!SHORT1FROMMP(mp2) && m->menuMode) {
        HWND to = HWNDFROMMP(mp1);
        Menu* other = to ? MenuOf(to) : nullptr;
        if (!other || RootOf(other) != m) {
          m->savedFocus = NULLHANDLE;
          EndMenuMode(m);
        }
      }
      return 0;
    case WM_QUERYDLGCODE: return MRFROMLONG(DLGC_MENU);
    case MM_INSERTITEM:
      return InsertItem(m, static_cast<const MENUITEM*>(PVOIDFROMMP(mp1)),
                        static_cast<PCSZ>(PVOIDFROMMP(mp2)));
    case MM_DELETEITEM: return DeleteItem(m, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1) != 0);
    case MM_QUERYITEM: {  // TRUE when found; mp2 PMENUITEM filled
      auto* out = static_cast<MENUITEM*>(PVOIDFROMMP(mp2));
      Menu* where = nullptr;
      Item* item = FindItem(m, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1) != 0, &where);
      if (!item || !out) return MRFROMLONG(FALSE);
      out->iPosition = (SHORT)IndexOfId(where, item->id);
      out->afStyle = item->style;
      out->afAttribute = item->attr;
      out->id = item->id;
      out->hwndSubMenu = item->submenu;
      out->hItem = item->hItem;
      return MRFROMLONG(TRUE);
    }
    case MM_SETITEMATTR: {  // TRUE when found
      Menu* where = nullptr;
      Item* item = FindItem(m, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1) != 0, &where);
      if (!item) return MRFROMLONG(FALSE);
      USHORT mask = SHORT1FROMMP(mp2), data = SHORT2FROMMP(mp2);
      item->attr = (USHORT)((item->attr & ~mask) | (data & mask));
      Redraw(where);
      return MRFROMLONG(TRUE);
    }
    case MM_QUERYITEMATTR: {  // the attributes under the mask; 0 when not found
      Item* item = FindItem(m, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1) != 0);
      return MRFROMSHORT(item ? (USHORT)(item->attr & SHORT1FROMMP(mp2)) : 0);
    }
    case MM_SETITEMTEXT: {  // TRUE when found
      Menu* where = nullptr;
      Item* item = FindItem(m, SHORT1FROMMP(mp1), true, &where);
      if (!item) return MRFROMLONG(FALSE);
      PCSZ text = static_cast<PCSZ>(PVOIDFROMMP(mp2));
      item->text = text ? text : "";
      Redraw(where);
      return MRFROMLONG(TRUE);
    }
    case MM_QUERYITEMTEXT:
      return QueryItemText(m, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1),
                           static_cast<PCH>(PVOIDFROMMP(mp2)));
    case MM_QUERYITEMCOUNT: return MRFROMSHORT((USHORT)m->items.size());
    case MM_ITEMIDFROMPOSITION: {
      SHORT pos = (SHORT)SHORT1FROMMP(mp1);
      if (pos < 0 || (size_t)pos >= m->items.size()) return MRFROMSHORT((USHORT)MIT_ERROR);
      return MRFROMSHORT(m->items[pos].id);
    }
    case MM_ITEMPOSITIONFROMID: {
      int index = IndexOfId(m, SHORT1FROMMP(mp1));
      return MRFROMSHORT((USHORT)(index < 0 ? MIT_NONE : index));
    }
    case MM_QUERYITEMRECT: {  // TRUE when found; mp2 PRECTL in the coordinates of its menu
      Menu* where = nullptr;
      Item* item = FindItem(m, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1) != 0, &where);
      auto* out = static_cast<PRECTL>(PVOIDFROMMP(mp2));
      if (!item || !out) return MRFROMLONG(FALSE);
      Layout(where);
      *out = item->rect;
      return MRFROMLONG(TRUE);
    }
    case MM_QUERYSELITEMID:
      return MRFROMSHORT(m->selected >= 0 ? m->items[m->selected].id : (USHORT)MIT_NONE);
    case MM_SELECTITEM: {  // TRUE when the item is in this menu and menu mode started on it
      int index = IndexOfId(m, SHORT1FROMMP(mp1));
      if (index < 0) return MRFROMLONG(FALSE);
      if (!StartMenuMode(m, false)) return MRFROMLONG(FALSE);
      ClosePopupsAfter(m, 0);
      if (!Alive(hwnd)) return MRFROMLONG(FALSE);
      Select(m, index);
      ReportSelection(m, m, false);
      return MRFROMLONG(TRUE);
    }
    case MM_STARTMENUMODE: {  // TRUE when menu mode runs
      if (m->items.empty()) return MRFROMLONG(FALSE);
      if (!StartMenuMode(m, false)) return MRFROMLONG(FALSE);
      if (m->selected < 0) Select(m, Step(m, -1, +1));
      if (!ReportSelection(m, m, false)) return MRFROMLONG(FALSE);
      if (SHORT1FROMMP(mp1)) OpenSubmenu(m, m, true);
      return MRFROMLONG(TRUE);
    }
    case MM_ENDMENUMODE: EndMenuMode(RootOf(m)); return MRFROMLONG(TRUE);
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

void AddItems(HWND menu, const std::vector<MenuItem>& items) {
  for (const MenuItem& t : items) {
    MENUITEM mi{};
    mi.iPosition = MIT_END;
    mi.afStyle = (USHORT)t.style;
    mi.afAttribute = (USHORT)t.attributes;
    mi.id = (USHORT)t.id;
    if (!t.submenu.empty()) {
      mi.afStyle |= MIS_SUBMENU;
      mi.hwndSubMenu = CreateMenuFromItems(HWND_DESKTOP, menu, 0, t.id, t.submenu);
    }
    WinSendMsg(menu, MM_INSERTITEM, MPFROMP(&mi), MPFROMP(t.text));
  }
}

std::string MenuAutomationItems(HWND hwnd) {
  Menu* m = MenuOf(hwnd);
  if (!m) return "{\"items\":[]}";
  // Each item with its rectangle in the menu's coordinates, so that a test can click it.
  Layout(m);
  std::string out = "{\"items\":[";
  for (size_t i = 0; i < m->items.size(); ++i) {
    const Item& item = m->items[i];
    if (i) out += ",";
    out += "{\"id\":" + std::to_string(item.id) + ",\"text\":" + JsonString(item.text) +
           ",\"x\":" + std::to_string(item.rect.xLeft) +
           ",\"y\":" + std::to_string(item.rect.yBottom) +
           ",\"cx\":" + std::to_string(item.rect.xRight - item.rect.xLeft) +
           ",\"cy\":" + std::to_string(item.rect.yTop - item.rect.yBottom) +
           ",\"separator\":" + ((item.style & MIS_SEPARATOR) ? "true" : "false") +
           ",\"disabled\":" + ((item.attr & MIA_DISABLED) ? "true" : "false") +
           ",\"checked\":" + ((item.attr & MIA_CHECKED) ? "true" : "false") +
           ",\"selected\":" + ((int)i == m->selected ? "true" : "false") +
           ",\"submenu\":" + std::to_string(item.submenu) + "}";
  }
  out += "],\"menumode\":" + std::string(m->menuMode ? "true" : "false") + "}";
  return out;
}

}  // namespace

KORVANE_CLASS_INSTALLER(InstallMenuClass) {
  RegisterStandardClass(WC_MENU, MenuProc, CS_SYNCPAINT, sizeof(void*));
  RegisterAutomationItems(WC_MENU, MenuAutomationItems);
}

HWND CreateMenuFromItems(HWND parent, HWND owner, ULONG style, ULONG id,
                         const std::vector<MenuItem>& items) {
  ULONG ws = parent == HWND_DESKTOP ? 0 : WS_VISIBLE;
  HWND menu = WinCreateWindow(parent, WC_MENU, nullptr, ws | style, 0, 0, 0, 0, owner, HWND_TOP, id,
                              nullptr, nullptr);
  if (!menu) return NULLHANDLE;
  AddItems(menu, items);
  return menu;
}

LONG MenuBarHeight(HWND menu) { return PresFont(menu)->lineHeight + 7; }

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

HWND WinLoadMenu(HWND frame, HMODULE module, ULONG id) {
  (void)module;
  const korvane::pm::MenuTemplate* t = korvane::pm::FindMenuTemplate(id);
  if (!t || !frame) return NULLHANDLE;
  return korvane::pm::CreateMenuFromItems(frame, frame, MS_ACTIONBAR, FID_MENU, t->items);
}

BOOL WinPopupMenu(HWND parent, HWND owner, HWND menu, LONG x, LONG y, LONG idItem, ULONG flags) {
  (void)flags;
  korvane::pm::Menu* m = korvane::pm::MenuOf(menu);
  if (!m || !korvane::pm::IsPopup(m) || m->items.empty()) return FALSE;
  WinSetOwner(menu, owner);
  POINTL p{x, y};
  WinMapWindowPoints(parent, HWND_DESKTOP, &p, 1);
  SIZEL size = korvane::pm::PopupSize(m);
  WinSetWindowPos(menu, HWND_TOP, p.x, p.y, size.cx, size.cy,
                  SWP_MOVE | SWP_SIZE | SWP_ZORDER | SWP_SHOW);
  if (!korvane::pm::StartMenuMode(m, true)) return FALSE;
  int index = idItem >= 0 ? korvane::pm::IndexOfId(m, (USHORT)idItem) : -1;
  korvane::pm::Select(m, index);
  return TRUE;
}
