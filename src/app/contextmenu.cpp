// The lists' context menu: the operations that apply to the source panel's selection, or to
// the row of its keyboard cursor, shown as a popup at that row. Choosing an item asks for what
// the function button or the double-click of that operation asks for.
#include "app/contextmenu.h"

#include <cstring>
#include <string>

#include "config/settings.h"
#include "launch/userfunction.h"
#include "panels/dirwindow_msgs.h"
#include "programstate/panel.h"
#include "resources/windowids.h"

namespace {

constexpr ULONG kContextMenuId = 7000;
constexpr ULONG kOpenItem = 7001;
// A function code's item: this plus the code (a user function's code is 100 + its row).
constexpr ULONG kFunctionItems = 7100;
constexpr ULONG kLastFunctionItem = 8999;

// The built-in operations the menu offers, in its order, with the keys that run them too.
struct Offer {
  LONG code;
  PCSZ text;
};
constexpr Offer kOffers[] = {
    {kFnCopy, "~Copy\tF5"},     {kFnMove, "~Move\tF6"},       {kFnRename, "~Rename\tShift+F6"},
    {kFnDelete, "~Delete\tF8"}, {kFnAttribute, "~Attribute"},
};

HWND contextMenu = NULLHANDLE;
LONG openRow = kNoRow;  // the row Open opens, in the list of openListSide
int openListSide = 0;

void AddItem(HWND menu, ULONG id, const std::string& text, USHORT style = MIS_TEXT) {
  MENUITEM item{};
  item.iPosition = MIT_END;
  item.afStyle = style;
  item.id = static_cast<USHORT>(id);
  WinSendMsg(menu, MM_INSERTITEM, MPFROMP(&item), MPFROMP(text.c_str()));
}

// A user function's name as a menu text: a "~" in it is a character, not a mnemonic.
std::string MenuText(PCSZ name) {
  std::string text;
  for (PCSZ c = name; *c != '\0'; ++c) {
    if (*c == '~') text += '~';
    text += *c;
  }
  return text;
}

bool IsDirectory(const Panel& panel, LONG row) { return panel.entries[row].name[0] == kDirMarker; }

// The extension of a file row's name (after its last dot), or nothing for a directory or a
// name without one.
std::string Extension(const Panel& panel, LONG row) {
  if (row == kNoRow || IsDirectory(panel, row)) return "";
  PCSZ dot = std::strrchr(panel.entries[row].name, '.');
  return dot != nullptr ? std::string(dot + 1) : "";
}

}  // namespace

bool ShowContextMenu(HWND client, int side, LONG cursorRow) {
  const Panel& panel = panels[side];
  const LONG count = panel.stats.dirs + panel.stats.files;
  if (cursorRow >= count) cursorRow = kNoRow;
  const LONG first =
      ROWFROMMR(WinSendMsg(panel.list, DWM_QUERYNEXTSELECTED, MPFROMROW(kNoRow), MPVOID));
  const LONG selected = panel.stats.selectedDirs + panel.stats.selectedFiles;
  if (first == kNoRow && cursorRow == kNoRow) return false;
  // The operations act on the selection, or on the cursor's row when nothing is selected; Open
  // and the user functions' extensions go by the cursor's row, else by the one selected entry.
  const LONG entry = cursorRow != kNoRow ? cursorRow : first;
  openRow = cursorRow != kNoRow || selected == 1 ? entry : kNoRow;
  openListSide = side;
  const bool files = first != kNoRow ? panel.stats.selectedFiles > 0 : !IsDirectory(panel, entry);

  if (contextMenu != NULLHANDLE) WinDestroyWindow(contextMenu);
  contextMenu = WinCreateWindow(HWND_DESKTOP, WC_MENU, nullptr, 0, 0, 0, 0, 0, client, HWND_TOP,
                                kContextMenuId, nullptr, nullptr);
  if (contextMenu == NULLHANDLE) return false;
  ULONG firstItem = kFunctionItems + kFnCopy;
  if (openRow != kNoRow) {
    AddItem(contextMenu, kOpenItem, "~Open");
    firstItem = kOpenItem;
  }
  for (const Offer& offer : kOffers)
    if (offer.code != kFnAttribute || files)
      AddItem(contextMenu, kFunctionItems + offer.code, offer.text);
  const std::string extension = Extension(panel, entry);
  bool separated = false;
  for (LONG row = 0; !extension.empty() && row < settings.userFunctionCount; ++row) {
    const ULONG id = kFunctionItems + kFnUserBase + row;
    if (id > kLastFunctionItem || !FunctionTakesExtension(row, extension.c_str())) continue;
    if (!separated) AddItem(contextMenu, 0, "", MIS_SEPARATOR);
    separated = true;
    AddItem(contextMenu, id, MenuText(settings.userFunctions[static_cast<size_t>(row)].Name));
  }

  // Below the cursor's row, or from the top of the rows when no cursor is shown.
  RECTL band{};
  WinSendMsg(panel.list, DWM_QUERYROWRECT, MPFROMROW(cursorRow), MPFROMP(&band));
  const LONG y = cursorRow != kNoRow ? band.yBottom : band.yTop;
  return WinPopupMenu(panel.list, client, contextMenu, band.xLeft + 16, y,
                      static_cast<LONG>(firstItem), PU_HANGDOWN | PU_HCONSTRAIN | PU_VCONSTRAIN);
}

ContextChoice ContextMenuChoice(ULONG id, LONG* value, int* side) {
  if (id == kOpenItem && openRow != kNoRow) {
    *value = openRow;
    *side = openListSide;
    return ContextChoice::Open;
  }
  if (id >= kFunctionItems && id <= kLastFunctionItem) {
    *value = static_cast<LONG>(id - kFunctionItems);
    *side = openListSide;
    return ContextChoice::Function;
  }
  return ContextChoice::None;
}
