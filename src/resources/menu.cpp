// The main frame's menu (resource 1).
#include "resources/resources.h"

namespace {

using korvane::pm::MenuItem;
using korvane::pm::MenuTemplate;

// The tilde in a text marks the following letter as the mnemonic: "E~xit" is reached with x.
MenuItem Command(PCSZ text, ULONG id) { return MenuItem{text, id, MIS_TEXT, 0, {}}; }
// Has neither text nor command, so its id of 0 stands for no action.
MenuItem Separator() { return MenuItem{nullptr, 0, MIS_SEPARATOR, 0, {}}; }
// Takes the items by value and moves them into the result. As that result is itself a MenuItem,
// submenus can be nested. The submenu has an id of its own besides those of its commands.
MenuItem Submenu(PCSZ text, ULONG id, std::vector<MenuItem> items) {
  return MenuItem{text, id, MIS_TEXT | MIS_SUBMENU, 0, std::move(items)};
}

}  // namespace

const MenuTemplate& MainMenuTemplate() {
  static const MenuTemplate menu{
      ID_MAINMENU,
      {
          Submenu(
              "~Korvane", IDM_KORVANE,
              {Command("~Configure", IDM_CONFIGURE), Command("~Save window config", IDM_SAVEWINDOW),
               Separator(), Command("E~xit", IDM_EXIT)}),
          Submenu("~Cmd lines", IDM_CMDLINES,
                  {Command("~OS/2 Win", IDM_OS2WIN), Command("OS/2 Full", IDM_OS2FULL), Separator(),
                   Command("~DOS Win", IDM_DOSWIN), Command("DOS Full", IDM_DOSFULL)}),
          Submenu(
              "~Help", IDM_HELP,
              {Command("View INF ~Doc", IDM_VIEWINF), Command("View Re~vision file", IDM_VIEWREV),
               Separator(), Command("~About", IDM_ABOUT)}),
      }};
  return menu;
}
