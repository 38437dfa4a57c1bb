// WC_MENU: the menu bar (MS_ACTIONBAR), title buttons (MS_TITLEBUTTON: the system menu and the
// minimise/maximise buttons) and popup submenus: their items, layout, painting and procedure.
// The menu mode they run is in menumode.cpp.
#include <algorithm>

#include "pm/automation.h"
#include "pm/controls/ctlcommon.h"
#include "pm/controls/frame.h"
#include "pm/controls/menu.h"
#include "pm/core/internal.h"

namespace korvane::pm::menu {

using namespace ctl;

namespace {

constexpr LONG kBarItemPad = 7;   // left and right of a menu bar item's text
constexpr LONG kPopupLeft = 20;   // room for the check mark
constexpr LONG kPopupRight = 18;  // room for the submenu arrow
constexpr LONG kAccelGap = 24;    // between an item's text and its accelerator text
constexpr LONG kSeparatorHeight = 8;

}  // namespace

// Handles reach this from items, owners and callers, so the class is tested before the window's
// data is taken for a Menu.
Menu* MenuOf(HWND hwnd) { return WindowDataOfClass<Menu>(hwnd, WC_MENU); }

// With neither style bit set a menu is a popup, so the style 0 that AddItems passes for a submenu
// makes one.
bool IsPopup(const Menu* m) { return !(m->style & (MS_ACTIONBAR | MS_TITLEBUTTON)); }

// Looser than Choosable: a disabled item can be highlighted and found under the pointer, but
// Choose refuses it and posts no command.
bool Selectable(const Item& item) { return !(item.style & MIS_SEPARATOR); }
bool Choosable(const Item& item) {
  return !(item.style & MIS_SEPARATOR) && !(item.attr & MIA_DISABLED);
}

// The menu above a popup, when the popup hangs from one.
Menu* ParentMenu(const Menu* m) {
  // A bar or title button is owned by the window it reports to, so the search for a parent stops
  // here.
  if (!IsPopup(m)) return nullptr;
  Menu* p = MenuOf(WinQueryWindow(m->hwnd, QW_OWNER));
  if (!p) return nullptr;
  // An owner that is a menu is not enough, because WinPopupMenu can give a popup any owner. One of
  // the owner's items must really hold this popup as its submenu.
  for (const Item& item : p->items)
    if (item.submenu == m->hwnd) return p;
  return nullptr;
}

Menu* RootOf(Menu* m) {
  // The count bounds the walk, so owners that form a ring cannot hang it; after 32 steps the menu
  // reached so far is the answer.
  for (int guard = 0; m && guard < 32; ++guard) {
    Menu* p = ParentMenu(m);
    if (!p) return m;
    m = p;
  }
  return m;
}

// May be NULLHANDLE, so callers test it before they send or post.
HWND Target(const Menu* root) { return WinQueryWindow(root->hwnd, QW_OWNER); }

// The text without its accelerator part, and the accelerator text.
std::string MainText(const std::string& text) { return text.substr(0, text.find('\t')); }
// Everything after the first tab: "~Close\tAlt+F4" gives "Alt+F4", and a text without a tab gives
// an empty string.
std::string AccelText(const std::string& text) {
  size_t tab = text.find('\t');
  return tab == std::string::npos ? std::string() : text.substr(tab + 1);
}
// What the text shows: the "~" marks dropped ("~~" stays one "~").
std::string Shown(const std::string& text) {
  // Used for measuring. The text is drawn with DT_MNEMONIC, so the marks must not count towards
  // the width. "~Save ~~ all" becomes "Save ~ all", and a lone "~" at the end is dropped.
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
  // Rectangles are worked out afresh from the current font, client size and items. Code that reads
  // item.rect calls Layout first, since inserting an item or resizing the window does not update
  // them.
  const gfx::Font* font = PresFont(m->hwnd);
  RECTL r = ClientRect(m->hwnd);
  LONG h = r.yTop - r.yBottom;
  // Each button is a square as high as the window: with a height of 20 they take x 0 to 20, 20 to
  // 40 and so on.
  if (m->style & MS_TITLEBUTTON) {
    LONG x = 0;
    for (Item& item : m->items) {
      item.rect = RECTL{x, 0, x + h, h};
      x += h;
    }
  } else if (m->style & MS_ACTIONBAR) {
    // A text 30 wide in the first item gives 30 + 2 * 7 = 44, so it covers x 2 to 46 and the next
    // item starts at 46. A separator takes no width in a bar.
    LONG x = 2;
    for (Item& item : m->items) {
      LONG w = (item.style & MIS_SEPARATOR)
                   ? 0
                   : gfx::TextWidth(font, Shown(MainText(item.text))) + 2 * kBarItemPad;
      item.rect = RECTL{x, 0, x + w, h};
      x += w;
    }
  } else {
    // The origin is at the bottom left, so the first item gets the highest y. With items 21 high,
    // text, separator and text in a window 54 high cover y 31 to 52, 23 to 31 and 2 to 23, which
    // leaves kPopupEdge free at both ends.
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
  // The heights added here must follow the same rules as the popup branch of Layout, or the last
  // items would not fit the window.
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
  // The widest text and the widest accelerator may belong to different items, so that each forms
  // its own column. Widths of 50 and 40 give 20 + 50 + 24 + 40 + 18 = 152, and 156 with the edges;
  // with no accelerator in the menu the gap is left out too.
  LONG width = kPopupLeft + textW + (accelW ? kAccelGap + accelW : 0) + kPopupRight;
  return SIZEL{std::max<LONG>(width, 60) + 2 * kPopupEdge, height + 2 * kPopupEdge};
}

// The point is in the menu's own coordinates. A separator or empty space answers -1, while a
// disabled item is answered like any other.
int ItemAt(Menu* m, LONG x, LONG y) {
  Layout(m);
  for (size_t i = 0; i < m->items.size(); ++i)
    if (Inside(m->items[i].rect, x, y) && Selectable(m->items[i])) return (int)i;
  return -1;
}

// Looks in this menu alone, and the first of several items with the same id wins.
int IndexOfId(const Menu* m, USHORT id) {
  for (size_t i = 0; i < m->items.size(); ++i)
    if (m->items[i].id == id) return (int)i;
  return -1;
}

// Finds an item by id here and, when asked, in the submenus below (no deeper than menus nest
// in practice, so that a submenu hung below itself cannot loop).
Item* FindItem(Menu* m, USHORT id, bool deep, Menu** where = nullptr, int depth = 0) {
  // All items of this menu are compared before any submenu is entered, so an id found here hides
  // the same id further down.
  for (Item& item : m->items) {
    if (item.id == id) {
      if (where) *where = m;
      return &item;
    }
  }
  // The starting menu is depth 0, so at most eight levels below it are searched.
  if (!deep || depth >= 8) return nullptr;
  for (Item& item : m->items) {
    Menu* sub = item.submenu ? MenuOf(item.submenu) : nullptr;
    if (!sub || sub == m) continue;
    // The call that finds the item has already set `where` to the menu that holds it, which
    // callers need for redrawing and for positions.
    if (Item* found = FindItem(sub, id, true, where, depth + 1)) return found;
  }
  return nullptr;
}

void Redraw(Menu* m) { WinInvalidateRect(m->hwnd, nullptr, FALSE); }

// ---------------------------------------------------------------------------------------------
// Painting.

void DrawCheckMark(HPS hps, LONG x, LONG cy, LONG rgb) {
  // Two strokes of columns one wide and three high: the first three columns step down from cy, the
  // next five climb again, so the mark is 8 wide.
  for (LONG i = 0; i < 3; ++i) Fill(hps, RECTL{x + i, cy - i, x + i + 1, cy - i + 3}, rgb);
  for (LONG i = 0; i < 5; ++i) Fill(hps, RECTL{x + 3 + i, cy - 2 + i, x + 4 + i, cy + 1 + i}, rgb);
}

void PaintItem(HPS hps, Menu* m, size_t index, const gfx::Font* font) {
  const Item& item = m->items[index];
  RECTL r = item.rect;
  bool selected = (int)index == m->selected;
  if (m->style & MS_TITLEBUTTON) {
    // Two cases look pressed: a push button held with the pointer still on it, and a button whose
    // submenu belongs to the running menu mode.
    bool pressed =
        (m->pressed == (int)index && m->pressedInside) || (selected && item.submenu && m->menuMode);
    // For title buttons the item's hItem carries the glyph to draw, not a handle.
    DrawTitleButton(hps, r, static_cast<TitleGlyph>(item.hItem), pressed);
    return;
  }
  if (item.style & MIS_SEPARATOR) {
    // A groove of two rows, dark above white: for an item from y 23 to 31 the dark row is 27 and
    // the white row 26.
    LONG y = (r.yBottom + r.yTop) / 2;
    Fill(hps, RECTL{r.xLeft + 2, y, r.xRight - 2, y + 1}, kDarkGray);
    Fill(hps, RECTL{r.xLeft + 2, y - 1, r.xRight - 2, y}, kWhite);
    return;
  }
  LONG bg = selected ? kDarkGray : kPaleGray;
  // A disabled item is normally dark gray, which would vanish on the dark gray of the selection,
  // so it turns pale there.
  LONG fg = (item.attr & MIA_DISABLED) ? (selected ? kPaleGray : kDarkGray)
                                       : (selected ? kWhite : kBlack);
  Fill(hps, r, bg);
  std::string main = MainText(item.text);
  if (IsPopup(m)) {
    if (item.attr & MIA_CHECKED) DrawCheckMark(hps, r.xLeft + 5, (r.yBottom + r.yTop) / 2, fg);
    // Text and accelerator share this rectangle, one aligned left and the other right. In a popup
    // 156 wide the item spans x 2 to 154 and this spans 22 to 136, exactly the 50 + 24 + 40 that
    // PopupSize allowed.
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
  // PaintItem reads the items' rectangles, so they must be placed before the loop.
  Layout(m);
  RECTL r = ClientRect(m->hwnd);
  const gfx::Font* font = PresFont(m->hwnd);
  if (!(m->style & MS_TITLEBUTTON)) Fill(hps, r, kPaleGray);
  for (size_t i = 0; i < m->items.size(); ++i) PaintItem(hps, m, i, font);
  if (IsPopup(m)) {
    // The two nested frames fill the kPopupEdge of 2 that Layout keeps clear of items.
    Frame(hps, r, kWhite, kBlack);
    Frame(hps, Inset(r, 1), kPaleGray, kDarkGray);
  } else if (m->style & MS_ACTIONBAR) {
    // Drawn after the items, because their rectangles start at y 0 and their backgrounds would
    // cover this line.
    Fill(hps, RECTL{0, 0, r.xRight, 1}, kDarkGray);
  }
  WinEndPaint(hps);
}

}  // namespace korvane::pm::menu

namespace korvane::pm {
namespace {

using namespace ctl;
using namespace menu;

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
    // Refusing every menu above this one keeps a submenu from containing itself through a longer
    // chain.
    for (Menu* up = ParentMenu(m); up; up = ParentMenu(up))
      if (up == sub) return MRFROMSHORT((USHORT)MIT_ERROR);
    item.submenu = mi->hwndSubMenu;
  }
  if (text && !(mi->afStyle & MIS_SEPARATOR)) item.text = text;
  // A negative position, or one past the end, appends: with three items both -1 and 7 give
  // position 3, while 1 inserts before the second item.
  size_t pos = (mi->iPosition < 0 || (size_t)mi->iPosition > m->items.size())
                   ? m->items.size()
                   : (size_t)mi->iPosition;
  m->items.insert(m->items.begin() + (long)pos, item);
  // Keeps the same item selected: with item 2 selected, an insert at 1 moves the selection to 3.
  // No selection (-1) is below every position and stays.
  if (m->selected >= (int)pos) ++m->selected;
  Redraw(m);
  return MRFROMSHORT((USHORT)pos);
}

// mp1 MPFROM2SHORT(id, include submenus). Answers the number of items left in that menu.
MRESULT DeleteItem(Menu* m, USHORT id, bool deep) {
  Menu* where = nullptr;
  if (!FindItem(m, id, deep, &where)) return MRFROMSHORT((USHORT)MIT_ERROR);
  // `where` can be a submenu, so the index is looked up there. It is the item FindItem met, as
  // both take the first match.
  int index = IndexOfId(where, id);
  // Copied now, since the erase below destroys the item that holds it.
  HWND sub = where->items[index].submenu;
  where->items.erase(where->items.begin() + index);
  // Deleting the selected item clears the selection; deleting one before it shifts the index, so 3
  // becomes 2 and still means the same item.
  if (where->selected == index)
    where->selected = -1;
  else if (where->selected > index)
    --where->selected;
  // The popup is destroyed after its item has left the list, so no item here refers to it while it
  // goes.
  if (sub && sub != where->hwnd) WinDestroyWindow(sub);
  Redraw(where);
  return MRFROMSHORT((USHORT)where->items.size());
}

// Here the high half of mp1 is the buffer size, which leaves no room for the submenu flag, so
// submenus are searched regardless.
MRESULT QueryItemText(Menu* m, USHORT id, USHORT size, PCH buffer) {
  Item* item = FindItem(m, id, true);
  if (!item || !buffer || size == 0) return MRFROMSHORT(0);
  // One byte is kept for the terminator: a text of 10 bytes and a size of 5 copy 4 bytes and
  // answer 4. Size 0 was turned away above, because size - 1 would wrap to a huge number.
  size_t n = std::min<size_t>(item->text.size(), (size_t)size - 1);
  std::copy_n(item->text.data(), n, buffer);
  buffer[n] = 0;
  return MRFROMSHORT((USHORT)n);
}

void FreeMenu(Menu* m) {
  // Popups are top-level windows, not children: they go with the menu they hang from.
  std::vector<HWND> subs;
  // The handles are copied out first, because the Menu and its items are released before the
  // popups are destroyed. Each popup then frees its own submenus the same way.
  for (const Item& item : m->items)
    if (item.submenu && item.submenu != m->hwnd) subs.push_back(item.submenu);
  if (m->menuMode && WinQueryCapture(HWND_DESKTOP) == m->hwnd)
    WinSetCapture(HWND_DESKTOP, NULLHANDLE);
  FreeWindowData<Menu>(m->hwnd);
  for (HWND sub : subs) WinDestroyWindow(sub);
}

// Answers FALSE: go on creating.
MRESULT Create(HWND hwnd, MPARAM mp2) {
  auto* m = new Menu;
  m->hwnd = hwnd;
  auto* cs = static_cast<CREATESTRUCT*>(PVOIDFROMMP(mp2));
  // The low 16 bits are the class's own styles (MS_ values); the WS_ window styles lie above them.
  m->style = cs ? cs->flStyle & 0xFFFF : 0;
  AttachWindowData(hwnd, m);
  return MRFROMLONG(FALSE);
}

// Answers TRUE: the pointer was set.
MRESULT MouseMoveMessage(Menu* m, MPARAM mp1) {
  // A held push button takes the moves itself; it has the capture without menu mode running.
  if (m->pressed >= 0)
    PressedMove(m, mp1);
  else
    MouseMove(m, mp1);
  WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE));
  return MRFROMLONG(TRUE);
}

// A double click on the system menu's button closes the frame; elsewhere it is a click.
MRESULT DoubleClick(Menu* m, MPARAM mp1) {
  int index = ItemAt(m, MouseX(mp1), MouseY(mp1));
  if ((m->style & MS_TITLEBUTTON) && index >= 0 && m->items[index].submenu) {
    // Fetched before EndMenuMode, whose messages to the owner may destroy this menu; after a false
    // answer m must not be touched.
    HWND target = Target(m);
    if (!EndMenuMode(m)) return MRFROMLONG(TRUE);
    if (target)
      WinPostMsg(target, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), MPFROM2SHORT(CMDSRC_MENU, TRUE));
    return MRFROMLONG(TRUE);
  }
  // The second press of a quick pair counts as a press of its own, so fast clicks on an item are
  // not lost.
  ButtonDown(m, mp1);
  return MRFROMLONG(TRUE);
}

// In menu mode every key is the menu's.
MRESULT Char(Menu* m, MPARAM mp1, MPARAM mp2) {
  if (!m->menuMode) return WinDefWindowProc(m->hwnd, WM_CHAR, mp1, mp2);
  MenuKey(m, mp1, mp2);
  return MRFROMLONG(TRUE);
}

// Menu mode ends when the focus goes elsewhere (another window was activated).
MRESULT SetFocus(Menu* m, HWND to, bool gaining) {
  if (gaining || !m->menuMode) return 0;
  Menu* other = to ? MenuOf(to) : nullptr;
  // Focus moving to a popup of this root keeps the mode running. Otherwise savedFocus is cleared
  // first, so that EndMenuMode does not pull the focus back from the window that just got it.
  if (!other || RootOf(other) != m) {
    m->savedFocus = NULLHANDLE;
    EndMenuMode(m);
  }
  return 0;
}

// mp1 MPFROM2SHORT(id, include submenus), mp2 PMENUITEM filled; TRUE when found.
MRESULT QueryItem(Menu* m, USHORT id, bool deep, MENUITEM* out) {
  Menu* where = nullptr;
  Item* item = FindItem(m, id, deep, &where);
  if (!item || !out) return MRFROMLONG(FALSE);
  // The position counts within the menu that holds the item, which may be a submenu of m.
  out->iPosition = (SHORT)IndexOfId(where, item->id);
  out->afStyle = item->style;
  out->afAttribute = item->attr;
  out->id = item->id;
  out->hwndSubMenu = item->submenu;
  out->hItem = item->hItem;
  return MRFROMLONG(TRUE);
}

// mp1 MPFROM2SHORT(id, include submenus), mp2 MPFROM2SHORT(mask, data); TRUE when found.
MRESULT SetItemAttr(Menu* m, USHORT id, bool deep, USHORT mask, USHORT data) {
  Menu* where = nullptr;
  Item* item = FindItem(m, id, deep, &where);
  if (!item) return MRFROMLONG(FALSE);
  // Bits outside the mask keep their value: attributes 0110 with mask 0011 and data 0001 become
  // 0101. Passing a flag as mask with data 0 clears it.
  item->attr = (USHORT)((item->attr & ~mask) | (data & mask));
  Redraw(where);
  return MRFROMLONG(TRUE);
}

// The attributes under the mask; 0 when not found.
MRESULT QueryItemAttr(Menu* m, USHORT id, bool deep, USHORT mask) {
  Item* item = FindItem(m, id, deep);
  // A 0 can mean either that the item was not found or that none of the asked bits is set.
  return MRFROMSHORT(item ? (USHORT)(item->attr & mask) : 0);
}

// mp1 the id (submenus included), mp2 the text; TRUE when found.
MRESULT SetItemText(Menu* m, USHORT id, PCSZ text) {
  Menu* where = nullptr;
  Item* item = FindItem(m, id, true, &where);
  if (!item) return MRFROMLONG(FALSE);
  item->text = text ? text : "";
  Redraw(where);
  return MRFROMLONG(TRUE);
}

MRESULT ItemIdFromPosition(Menu* m, SHORT pos) {
  if (pos < 0 || (size_t)pos >= m->items.size()) return MRFROMSHORT((USHORT)MIT_ERROR);
  return MRFROMSHORT(m->items[pos].id);
}

MRESULT ItemPositionFromId(Menu* m, USHORT id) {
  int index = IndexOfId(m, id);
  return MRFROMSHORT((USHORT)(index < 0 ? MIT_NONE : index));
}

// TRUE when found; mp2 PRECTL in the coordinates of its menu.
MRESULT QueryItemRect(Menu* m, USHORT id, bool deep, PRECTL out) {
  Menu* where = nullptr;
  Item* item = FindItem(m, id, deep, &where);
  if (!item || !out) return MRFROMLONG(FALSE);
  // Laid out in the menu that holds the item, not in m. The item pointer stays good, since Layout
  // writes rectangles and never moves items.
  Layout(where);
  *out = item->rect;
  return MRFROMLONG(TRUE);
}

MRESULT QuerySelectedItemId(Menu* m) {
  return MRFROMSHORT(m->selected >= 0 ? m->items[m->selected].id : (USHORT)MIT_NONE);
}

// TRUE when the item is in this menu and menu mode started on it.
MRESULT SelectItem(Menu* m, USHORT id) {
  HWND hwnd = m->hwnd;
  // Looked up before menu mode starts, so an unknown id has no effect on the screen or the focus.
  int index = IndexOfId(m, id);
  if (index < 0) return MRFROMLONG(FALSE);
  if (!StartMenuMode(m, false)) return MRFROMLONG(FALSE);
  // Popups still open hang from the old selection and must close before it moves. Closing sends
  // WM_MENUEND to the owner, which is why the handle was copied for the Alive test.
  ClosePopupsAfter(m, 0);
  if (!Alive(hwnd)) return MRFROMLONG(FALSE);
  Select(m, index);
  ReportSelection(m, m, false);
  return MRFROMLONG(TRUE);
}

// mp1 TRUE opens the first item's submenu; TRUE when menu mode runs.
MRESULT StartMenuModeMessage(Menu* m, bool openSubmenu) {
  if (m->items.empty()) return MRFROMLONG(FALSE);
  if (!StartMenuMode(m, false)) return MRFROMLONG(FALSE);
  // A selection that menu mode already has is kept; otherwise Step from -1 finds the first item
  // that is no separator.
  if (m->selected < 0) Select(m, Step(m, -1, +1));
  if (!ReportSelection(m, m, false)) return MRFROMLONG(FALSE);
  if (openSubmenu) OpenSubmenu(m, m, true);
  return MRFROMLONG(TRUE);
}

MRESULT MenuProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  // Handled before the lookup below, because Create is what attaches the Menu to the window.
  if (msg == WM_CREATE) return Create(hwnd, mp2);
  Menu* m = WindowData<Menu>(hwnd);
  if (!m) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  // Split once for the MM_ messages that carry an item id and a submenu flag in mp1; other
  // messages decode their parameters themselves.
  USHORT id = SHORT1FROMMP(mp1);
  bool deep = SHORT2FROMMP(mp1) != 0;
  switch (msg) {
    case WM_DESTROY: FreeMenu(m); return 0;
    case WM_PAINT: Paint(m); return 0;
    // Painting lays the items out again, so a new size needs nothing more than a redraw.
    case WM_SIZE: Redraw(m); return 0;
    case WM_MOUSEMOVE: return MouseMoveMessage(m, mp1);
    case WM_BUTTON1DOWN:
    case WM_BUTTON2DOWN: ButtonDown(m, mp1); return MRFROMLONG(TRUE);
    case WM_BUTTON1UP:
    case WM_BUTTON2UP: ButtonUp(m, mp1); return MRFROMLONG(TRUE);
    case WM_BUTTON1DBLCLK: return DoubleClick(m, mp1);
    case WM_CHAR: return Char(m, mp1, mp2);
    case WM_SETFOCUS: return SetFocus(m, HWNDFROMMP(mp1), SHORT1FROMMP(mp2) != 0);
    case WM_QUERYDLGCODE: return MRFROMLONG(DLGC_MENU);
    case MM_INSERTITEM:
      return InsertItem(m, static_cast<const MENUITEM*>(PVOIDFROMMP(mp1)),
                        static_cast<PCSZ>(PVOIDFROMMP(mp2)));
    case MM_DELETEITEM: return DeleteItem(m, id, deep);
    case MM_QUERYITEM: return QueryItem(m, id, deep, static_cast<MENUITEM*>(PVOIDFROMMP(mp2)));
    case MM_SETITEMATTR: return SetItemAttr(m, id, deep, SHORT1FROMMP(mp2), SHORT2FROMMP(mp2));
    case MM_QUERYITEMATTR: return QueryItemAttr(m, id, deep, SHORT1FROMMP(mp2));
    case MM_SETITEMTEXT: return SetItemText(m, id, static_cast<PCSZ>(PVOIDFROMMP(mp2)));
    case MM_QUERYITEMTEXT:
      return QueryItemText(m, id, SHORT2FROMMP(mp1), static_cast<PCH>(PVOIDFROMMP(mp2)));
    case MM_QUERYITEMCOUNT: return MRFROMSHORT((USHORT)m->items.size());
    case MM_ITEMIDFROMPOSITION: return ItemIdFromPosition(m, (SHORT)SHORT1FROMMP(mp1));
    case MM_ITEMPOSITIONFROMID: return ItemPositionFromId(m, id);
    case MM_QUERYITEMRECT: return QueryItemRect(m, id, deep, static_cast<PRECTL>(PVOIDFROMMP(mp2)));
    case MM_QUERYSELITEMID: return QuerySelectedItemId(m);
    case MM_SELECTITEM: return SelectItem(m, id);
    case MM_STARTMENUMODE: return StartMenuModeMessage(m, SHORT1FROMMP(mp1) != 0);
    // The mode's state lives in the root, so the message works when sent to an open popup too.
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
      // The new popup is owned by this menu, which is how ParentMenu finds its way up, and it gets
      // the item's id as its window id, which WM_MENUEND later reports.
      mi.hwndSubMenu = CreateMenuFromItems(HWND_DESKTOP, menu, 0, t.id, t.submenu);
    }
    // Must be sent, not posted: mi is a local and its address is valid only until this pass of the
    // loop ends.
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
    // x and y are the bottom left corner, and the text is the raw one, with its "~" marks and
    // accelerator part.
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
  // This is the menu's own flag, which is set on a root: a popup open below a bar answers false
  // while the bar answers true.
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
  // Menus on the desktop are popups and start hidden until they are placed and shown; a menu
  // inside another window is visible at once.
  ULONG ws = parent == HWND_DESKTOP ? 0 : WS_VISIBLE;
  HWND menu = WinCreateWindow(parent, WC_MENU, nullptr, ws | style, 0, 0, 0, 0, owner, HWND_TOP, id,
                              nullptr, nullptr);
  if (!menu) return NULLHANDLE;
  AddItems(menu, items);
  return menu;
}

LONG MenuBarHeight(HWND menu) { return PresFont(menu)->lineHeight + 7; }

}  // namespace korvane::pm

HWND WinLoadMenu(HWND frame, HMODULE module, ULONG id) {
  (void)module;
  const korvane::pm::MenuTemplate* t = korvane::pm::FindMenuTemplate(id);
  if (!t || !frame) return NULLHANDLE;
  // The frame is both parent and owner, so the bar is a visible child of it and Target sends the
  // menu's messages there.
  return korvane::pm::CreateMenuFromItems(frame, frame, MS_ACTIONBAR, FID_MENU, t->items);
}

BOOL WinPopupMenu(HWND parent, HWND owner, HWND menu, LONG x, LONG y, LONG idItem, ULONG flags) {
  korvane::pm::menu::Menu* m = korvane::pm::menu::MenuOf(menu);
  if (!m || !korvane::pm::menu::IsPopup(m) || m->items.empty()) return FALSE;
  // The owner is what Target answers, so this decides who gets the messages and the chosen
  // command.
  WinSetOwner(menu, owner);
  POINTL p{x, y};
  // The caller's point is relative to `parent`, but the popup is placed on the desktop.
  WinMapWindowPoints(parent, HWND_DESKTOP, &p, 1);
  SIZEL size = korvane::pm::menu::PopupSize(m);
  // The point is the popup's bottom left corner; with this flag it becomes the top left, so y 300
  // and a height of 54 give 246.
  if (flags & PU_HANGDOWN) p.y -= size.cy;
  // On a screen 1024 wide a popup 156 wide asked for at x 950 moves to 868. The limit at 0 is
  // applied last, so a popup wider than the screen keeps its left edge visible.
  if (flags & PU_HCONSTRAIN)
    p.x = std::max<LONG>(
        0, std::min<LONG>(p.x, WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN) - size.cx));
  if (flags & PU_VCONSTRAIN)
    p.y = std::max<LONG>(
        0, std::min<LONG>(p.y, WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN) - size.cy));
  WinSetWindowPos(menu, HWND_TOP, p.x, p.y, size.cx, size.cy,
                  SWP_MOVE | SWP_SIZE | SWP_ZORDER | SWP_SHOW);
  if (!korvane::pm::menu::StartMenuMode(m, true)) return FALSE;
  // A negative idItem, or an id that is not directly in this popup, gives -1 and the popup opens
  // with nothing selected.
  int index = idItem >= 0 ? korvane::pm::menu::IndexOfId(m, (USHORT)idItem) : -1;
  korvane::pm::menu::Select(m, index);
  return TRUE;
}
