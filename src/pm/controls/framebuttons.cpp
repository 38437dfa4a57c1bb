// A frame's title buttons: the system menu button with its menu, and the minimise and
// maximise (or restore) buttons. Both are WC_MENU windows of the MS_TITLEBUTTON kind whose
// items are drawn here; their commands reach the frame as WM_SYSCOMMAND.
#include <algorithm>

#include "pm/controls/ctlcommon.h"
#include "pm/controls/frame.h"

namespace korvane::pm {
namespace {

using namespace ctl;

// The system menu's items. Move and Size track the frame with the pointer; Window list has no
// window list to show on this desktop and stays disabled.
const std::vector<MenuItem>& SystemMenuItems() {
  // Built on the first call and shared by every later one, in the order the menu shows. The
  // entries that leave out the last field start with no attributes set. PrepareSystemMenu does not
  // touch Close or Window list, so those two keep the state given here.
  static const std::vector<MenuItem> items = {
      {"~Restore\tAlt+F5", SC_RESTORE, MIS_TEXT | MIS_SYSCOMMAND},
      {"~Move\tAlt+F7", SC_MOVE, MIS_TEXT | MIS_SYSCOMMAND},
      {"~Size\tAlt+F8", SC_SIZE, MIS_TEXT | MIS_SYSCOMMAND},
      {"Mi~nimize\tAlt+F9", SC_MINIMIZE, MIS_TEXT | MIS_SYSCOMMAND},
      {"Ma~ximize\tAlt+F10", SC_MAXIMIZE, MIS_TEXT | MIS_SYSCOMMAND},
      {nullptr, 0, MIS_SEPARATOR},
      {"~Close\tAlt+F4", SC_CLOSE, MIS_TEXT | MIS_SYSCOMMAND},
      {nullptr, 0, MIS_SEPARATOR},
      {"Window ~list\tCtrl+Esc", SC_TASKMANAGER, MIS_TEXT | MIS_SYSCOMMAND, MIA_DISABLED},
  };
  return items;
}

// The id the system menu button's own item carries.
constexpr USHORT kSystemMenuItemId = 0x8010;

// WinSendMsg returns after the menu has handled the message, so the item description can live on
// the stack.
void AddGlyphItem(HWND menu, USHORT id, TitleGlyph glyph, SHORT position) {
  MENUITEM mi{};
  mi.iPosition = position;
  mi.afStyle = MIS_BITMAP | MIS_SYSCOMMAND;
  mi.id = id;
  mi.hItem = static_cast<ULONG>(glyph);
  WinSendMsg(menu, MM_INSERTITEM, MPFROMP(&mi), nullptr);
}

void EnableItem(HWND menu, USHORT id, bool enabled) {
  // TRUE makes the search go into submenus, which is needed because the commands sit in the popup
  // and not on the button itself. The second parameter is a mask and a value: just MIA_DISABLED
  // changes.
  WinSendMsg(menu, MM_SETITEMATTR, MPFROM2SHORT(id, TRUE),
             MPFROM2SHORT(MIA_DISABLED, enabled ? 0 : MIA_DISABLED));
}

}  // namespace

void DrawTitleButton(HPS hps, const RECTL& rect, TitleGlyph glyph, bool pressed) {
  Fill(hps, rect, kPaleGray);
  RECTL face = Inset(rect, 1);
  Frame(hps, rect, kPaleGray, kBlack);
  // Swapping the two edge colours turns the raised face into a sunken one.
  Frame(hps, face, pressed ? kDarkGray : kWhite, pressed ? kWhite : kDarkGray);
  LONG w = rect.xRight - rect.xLeft, h = rect.yTop - rect.yBottom;
  // A pressed glyph moves one pixel right and one down. Since y grows upwards, down means
  // subtracting from cy.
  LONG shift = pressed ? 1 : 0;
  LONG cx = rect.xLeft + w / 2 + shift, cy = rect.yBottom + h / 2 - shift;
  // Glyphs scale with the shorter side. A 20 by 24 button gives 20 / 6 = 3, so a glyph reaching
  // two units each way is 12 pixels wide; the minimum of 2 keeps it visible on tiny buttons.
  LONG unit = std::max<LONG>(2, std::min(w, h) / 6);
  switch (glyph) {
    case TitleGlyph::SystemMenu: {
      // A small window: a frame with a dark title line, as the desktop's generic program icon.
      RECTL icon{cx - 2 * unit, cy - 2 * unit + 1, cx + 2 * unit, cy + 2 * unit - 1};
      Fill(hps, icon, kWhite);
      Frame(hps, icon, kBlack, kBlack);
      Fill(hps, RECTL{icon.xLeft, icon.yTop - unit, icon.xRight, icon.yTop}, 0x000080);
      break;
    }
    case TitleGlyph::Minimize: {
      RECTL box{cx - unit / 2 - 1, cy - unit / 2 - 1, cx + unit / 2 + 1, cy + unit / 2 + 1};
      Fill(hps, box, kBlack);
      break;
    }
    case TitleGlyph::Maximize: {
      RECTL box{cx - 2 * unit, cy - 2 * unit, cx + 2 * unit, cy + 2 * unit};
      Frame(hps, box, kBlack, kBlack);
      Fill(hps, RECTL{box.xLeft, box.yTop - 2, box.xRight, box.yTop}, kBlack);
      break;
    }
    case TitleGlyph::Restore: {
      RECTL back{cx - unit, cy - unit + 1, cx + 2 * unit, cy + 2 * unit};
      RECTL front{cx - 2 * unit, cy - 2 * unit, cx + unit, cy + unit - 1};
      Frame(hps, back, kBlack, kBlack);
      // The front window is filled before it is framed, to hide the part of the back window it
      // overlaps.
      Fill(hps, front, kPaleGray);
      Frame(hps, front, kBlack, kBlack);
      break;
    }
  }
}

HWND CreateSystemMenu(HWND frame, ULONG createFlags) {
  (void)createFlags;
  HWND button = WinCreateWindow(frame, WC_MENU, nullptr, WS_VISIBLE | MS_TITLEBUTTON, 0, 0, 0, 0,
                                frame, HWND_TOP, FID_SYSMENU, nullptr, nullptr);
  if (!button) return NULLHANDLE;
  // The popup is owned by the button, so the button has to exist first.
  HWND popup = CreateMenuFromItems(HWND_DESKTOP, button, 0, kSystemMenuItemId, SystemMenuItems());
  MENUITEM mi{};
  mi.iPosition = MIT_END;
  // With MIS_SUBMENU the item opens hwndSubMenu instead of sending a command, so MIS_SYSCOMMAND is
  // not set here.
  mi.afStyle = MIS_BITMAP | MIS_SUBMENU;
  mi.id = kSystemMenuItemId;
  mi.hwndSubMenu = popup;
  mi.hItem = static_cast<ULONG>(TitleGlyph::SystemMenu);
  WinSendMsg(button, MM_INSERTITEM, MPFROMP(&mi), nullptr);
  return button;
}

HWND CreateMinMaxButtons(HWND frame, ULONG createFlags) {
  HWND menu = WinCreateWindow(frame, WC_MENU, nullptr, WS_VISIBLE | MS_TITLEBUTTON, 0, 0, 0, 0,
                              frame, HWND_TOP, FID_MINMAX, nullptr, nullptr);
  if (!menu) return NULLHANDLE;
  // Both items are appended, so minimise comes before maximise. With neither flag the menu is
  // still created, but without items.
  if (createFlags & FCF_MINBUTTON) AddGlyphItem(menu, SC_MINIMIZE, TitleGlyph::Minimize, MIT_END);
  if (createFlags & FCF_MAXBUTTON) AddGlyphItem(menu, SC_MAXIMIZE, TitleGlyph::Maximize, MIT_END);
  return menu;
}

void ShowRestoreButton(HWND minmax, bool maximized) {
  USHORT from = maximized ? SC_MAXIMIZE : SC_RESTORE;
  USHORT to = maximized ? SC_RESTORE : SC_MAXIMIZE;
  SHORT position =
      (SHORT)SHORT1FROMMR(WinSendMsg(minmax, MM_ITEMPOSITIONFROMID, MPFROM2SHORT(from, FALSE), 0));
  // The item is missing when the button already shows the wanted state or the frame has no
  // maximise button. Repeated calls therefore change nothing.
  if (position == MIT_NONE) return;
  WinSendMsg(minmax, MM_DELETEITEM, MPFROM2SHORT(from, FALSE), 0);
  // The position was read before the deletion, so the new item takes the old one's place: with
  // minimise at 0 and maximise at 1, restore goes in at 1.
  AddGlyphItem(minmax, to, maximized ? TitleGlyph::Restore : TitleGlyph::Maximize, position);
}

void PrepareSystemMenu(HWND sysmenu, ULONG createFlags, bool minimized, bool maximized) {
  bool sizeable = (createFlags & FCF_SIZEBORDER) != 0;
  // For a maximised frame with a size border and both buttons, this leaves Restore and Minimise
  // enabled and disables Move, Size and Maximise.
  EnableItem(sysmenu, SC_RESTORE, minimized || maximized);
  EnableItem(sysmenu, SC_MOVE, !maximized);
  EnableItem(sysmenu, SC_SIZE, sizeable && !minimized && !maximized);
  EnableItem(sysmenu, SC_MINIMIZE, (createFlags & FCF_MINBUTTON) && !minimized);
  EnableItem(sysmenu, SC_MAXIMIZE, (createFlags & FCF_MAXBUTTON) && !maximized);
}

}  // namespace korvane::pm
