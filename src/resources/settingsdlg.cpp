// The settings notebook (dialog 2000) and its six pages (2100, 2200, 2300, 2500, 2600, 2700),
// in dialog units. The pages take the size of the notebook's page area.
#include <vector>

#include "resources/resources.h"
#include "resources/settingsids.h"

namespace {

using korvane::pm::DialogItem;
using korvane::pm::DialogTemplate;

// For labels of one line; longer help texts use kWrapped, which starts at the top and breaks
// between words.
constexpr ULONG kText = WS_VISIBLE | SS_TEXT | DT_LEFT | DT_VCENTER;
constexpr ULONG kWrapped = WS_VISIBLE | SS_TEXT | DT_LEFT | DT_TOP | DT_WORDBREAK;
// Each check box is a group of its own, so Tab and not the arrow keys leads from one to the next.
constexpr ULONG kCheck = WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTOCHECKBOX;
// Carries neither WS_TABSTOP nor WS_GROUP: the first button of a set adds both, and the set runs
// to the next item with WS_GROUP.
constexpr ULONG kRadio = WS_VISIBLE | BS_AUTORADIOBUTTON;
constexpr ULONG kEntry = WS_VISIBLE | WS_TABSTOP | WS_GROUP | ES_MARGIN | ES_AUTOSCROLL;
constexpr ULONG kPush = WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_PUSHBUTTON;
// Serves the combo boxes as well as the list boxes, which add their own style bits to it.
constexpr ULONG kList = WS_VISIBLE | WS_TABSTOP | WS_GROUP;
// Read-only, so the value can be spun but not typed.
constexpr ULONG kSpin = WS_VISIBLE | WS_TABSTOP | WS_GROUP | SPBS_READONLY | SPBS_MASTER;

// A page: no title bar, no border; the notebook sizes it.
DialogTemplate Page(ULONG id, std::vector<DialogItem> items) {
  // The items are moved into the template. Position and frame flags are 0, and 300 by 160 is the
  // area that the item coordinates of the pages are laid out for, with y counting up from the
  // bottom.
  return DialogTemplate{id, nullptr, 0, 0, 0, 0, 300, 160, nullptr, std::move(items)};
}

// The three free-space radio buttons form one set: "Show as bytes" opens it and the 3D box option,
// a group of its own, closes it. Keep them adjacent, or choosing one may no longer clear the
// others. The two autoread boxes have no text because the sentence above them explains them.
std::vector<DialogItem> GeneralItems() {
  return {
      {WC_STATIC, "Delete warning \"Are you sure?\" when deleting:", ID_GENWARNTEXT, kText, 11, 144,
       201, 8},
      {WC_BUTTON, "Single file", ID_GENWARNFILE, kCheck, 11, 134, 58, 8},
      {WC_BUTTON, "Single directory", ID_GENWARNDIR, kCheck, 11, 124, 82, 8},
      {WC_BUTTON, "Multiple files & directories", ID_GENWARNMULTI, kCheck, 100, 134, 119, 8},
      {WC_STATIC, "Temp directory:", ID_GENTEMPTEXT, kText, 11, 108, 78, 8},
      {WC_ENTRYFIELD, "", ID_GENTEMPDIR, kEntry, 12, 96, 137, 8},
      {WC_STATIC, "Freespace display options:", ID_GENFREETEXT, kText, 11, 79, 109, 8},
      {WC_BUTTON, "Use denomination", ID_GENDENOM, kCheck, 11, 70, 96, 8},
      {WC_BUTTON, "Show as bytes", ID_GENBYTES, kRadio | WS_TABSTOP | WS_GROUP, 130, 79, 87, 8},
      {WC_BUTTON, "Show as kilobytes", ID_GENKILO, kRadio, 130, 70, 87, 8},
      {WC_BUTTON, "Show as megabytes", ID_GENMEGA, kRadio, 130, 61, 93, 8},
      {WC_BUTTON, "Enable 3D border boxes", ID_GENBOXES, kCheck, 11, 47, 121, 10},
      {WC_STATIC, "Specify autoread dirs. Checkboxes turns on/off.", ID_GENAUTOTEXT, kText, 11, 31,
       212, 10},
      {WC_STATIC, "Left window:", ID_GENLEFTTEXT, kText, 11, 20, 60, 8},
      {WC_ENTRYFIELD, "", ID_GENLEFTDIR, kEntry, 76, 20, 137, 8},
      // Nine units wide, so that only the box shows, not its text.
      {WC_BUTTON, "", ID_GENLEFTAUTO, kCheck, 216, 19, 9, 10},
      {WC_STATIC, "Right window:", ID_GENRIGHTTEXT, kText, 11, 8, 60, 8},
      {WC_ENTRYFIELD, "", ID_GENRIGHTDIR, kEntry, 76, 8, 137, 8},
      {WC_BUTTON, "", ID_GENRIGHTAUTO, kCheck, 216, 7, 9, 10},
  };
}

std::vector<DialogItem> DriveItems() {
  // The help text fills the raised box it stands in: the face that stands in for Helv needs a
  // fourth line for it in the normal layout.
  std::vector<DialogItem> items = {
      {WC_STATIC,
       "Assign a label and a drive/directory to the drivebuttons. Toggle between the 3 pages of "
       "buttons in Korvane's main window by pressing the right mousebutton above any of the "
       "buttons.",
       ID_DRVHELP, kWrapped, 11, 121, 228, 31},
  };
  // Twelve drive buttons fill three columns of four, from top to bottom and then to the right; the
  // rows fall from 92 to 50 because y counts up.
  const SHORT columns[] = {21, 89, 159};
  const SHORT rows[] = {92, 78, 64, 50};
  // Button k gets the id ID_DRVBUTTON1 + k, so the twelve ids must be consecutive. For k = 5, 5 /
  // 4 = 1 picks x = 89 and 5 % 4 = 1 picks y = 78: the second button of the middle column.
  for (int k = 0; k < 12; ++k)
    items.push_back({WC_BUTTON, "", ID_DRVBUTTON1 + k, kPush, columns[k / 4], rows[k % 4], 65, 14});
  items.push_back({WC_STATIC, "Button label:", ID_DRVLABELTEXT, kText, 10, 27, 54, 8});
  items.push_back({WC_ENTRYFIELD, "", ID_DRVLABEL, kEntry, 79, 27, 156, 8});
  items.push_back({WC_STATIC, "Drive/directory:", ID_DRVTARGETTEXT, kText, 10, 14, 64, 8});
  items.push_back({WC_ENTRYFIELD, "", ID_DRVTARGET, kEntry, 79, 14, 156, 8});
  return items;
}

// The lower part repeats one pattern for archiving, extracting and listing: a command field,
// Browse and a switches field, with the rows 25 units apart (57, 32, 7). Browse lies 2 units below
// its field because it is 12 high and the field 8, which centres them on each other. The
// archiver's name is read-only, while its ident can be edited. Five labels carry plain numbers,
// 318 to 322, which must not clash with the named ids of this page.
std::vector<DialogItem> ArchiverItems() {
  return {
      {WC_STATIC,
       "Select an archiver from the list, and enter paths and switches to the archivers + misc. "
       "other configuration.",
       ID_ARCHELP, kWrapped, 11, 125, 250, 19},
      {WC_LISTBOX, "", ID_ARCLIST, kList, 7, 83, 75, 35},
      {WC_STATIC, "Name:", ID_ARCNAMETEXT, kText, 140, 102, 27, 8},
      {WC_ENTRYFIELD, "", ID_ARCNAME, kEntry | ES_READONLY, 171, 102, 81, 8},
      {WC_STATIC, "Ident:", ID_ARCIDENTTEXT, kText, 140, 89, 27, 8},
      {WC_ENTRYFIELD, "", ID_ARCIDENT, kEntry, 171, 89, 81, 8},
      {WC_SPINBUTTON, "", ID_ARCOFFSET, kSpin, 255, 87, 21, 10},
      {WC_STATIC, "Archive cmd:", ID_ARCARCHIVETEXT, kText, 8, 68, 54, 8},
      {WC_ENTRYFIELD, "", ID_ARCARCHIVE, kEntry, 9, 57, 126, 8},
      {WC_BUTTON, "Browse", ID_ARCBROWSEARCHIVE, kPush, 140, 55, 35, 12},
      {WC_STATIC, "Archive switches:", 318, kText, 177, 68, 70, 8},
      {WC_ENTRYFIELD, "", ID_ARCARCHIVESW, kEntry, 178, 57, 96, 8},
      {WC_STATIC, "Extract cmd:", 319, kText, 7, 43, 54, 8},
      {WC_ENTRYFIELD, "", ID_ARCEXTRACT, kEntry, 9, 32, 126, 8},
      {WC_BUTTON, "Browse", ID_ARCBROWSEEXTRACT, kPush, 140, 30, 35, 12},
      {WC_STATIC, "Extract switches:", 320, kText, 177, 43, 70, 8},
      {WC_ENTRYFIELD, "", ID_ARCEXTRACTSW, kEntry, 178, 32, 96, 8},
      {WC_STATIC, "List cmd:", 321, kText, 8, 18, 54, 8},
      {WC_ENTRYFIELD, "", ID_ARCLISTCMD, kEntry, 9, 7, 126, 8},
      {WC_BUTTON, "Browse", ID_ARCBROWSELIST, kPush, 140, 5, 35, 12},
      {WC_STATIC, "List switches:", 322, kText, 177, 18, 70, 8},
      {WC_ENTRYFIELD, "", ID_ARCLISTSW, kEntry, 178, 7, 96, 8},
  };
}

std::vector<DialogItem> UserFunctionItems() {
  std::vector<DialogItem> items = {
      {WC_LISTBOX, "", ID_UFLIST, kList, 13, 102, 93, 51},
      {WC_BUTTON, "Add", ID_UFADD, kPush, 109, 138, 55, 14},
      {WC_BUTTON, "Delete", ID_UFDELETE, kPush, 170, 138, 55, 14},
      {WC_BUTTON, "Rename", ID_UFRENAME, kPush, 231, 138, 55, 14},
      {WC_STATIC, "Command line:", ID_UFCMDTEXT, kText, 113, 128, 62, 8},
      {WC_ENTRYFIELD, "", ID_UFCMDLINE, kEntry, 115, 117, 132, 8},
      {WC_BUTTON, "Browse", ID_UFBROWSE, kPush, 251, 115, 35, 12},
      {WC_STATIC, "File extensions:", ID_UFEXTTEXT, kText, 113, 102, 62, 8},
      {WC_ENTRYFIELD, "", ID_UFEXT, kEntry, 179, 103, 104, 8},
  };
  // The position in this array decides the id, ID_UFFLAG1 + k, so reordering the texts would put a
  // wrong caption on an option without any compile error. New texts also need a matching loop
  // limit and grid.
  PCSZ flags[] = {"Requires selection",  "CD to target",       "Multiple files",
                  "Start CMD.EXE",       "Run async on multi", "Run async on single",
                  "Fullscreen",          "To Front",           "Requires source dir",
                  "Requires target dir", "Reread source dir",  "Reread target dir"};
  const SHORT columns[] = {12, 107, 202};
  const SHORT rows[] = {84, 74, 64, 54};
  // Fills the grid by columns, as on the drive page: k = 6, "Fullscreen", has 6 / 4 = 1 and 6 % 4
  // = 2 and lands at 107, 64. Every box is 90 wide, which leaves 5 units between columns 95 apart.
  for (int k = 0; k < 12; ++k)
    items.push_back(
        {WC_BUTTON, flags[k], ID_UFFLAG1 + k, kCheck, columns[k / 4], rows[k % 4], 90, 10});
  // The page only displays these placeholders; the code that expands them has to keep to the same
  // letters, where %f and %F differ by case alone.
  items.push_back({WC_STATIC,
                   "%f    = selected file\n%F    = selected file (full path)\n%s    = Source dir "
                   "(including trailing backslash)\n%t    = Target dir (including trailing "
                   "backslash)\n%q\"\"  = Query user arg (Question in quotes)\n%r\"\"  = "
                   "Filereq. (Path and wildcards in quotes)",
                   ID_UFHELP, kWrapped, 10, 7, 273, 39});
  return items;
}

// The 48 binding buttons come in two blocks of 24, four rows of six each: the upper block for the
// left mouse button, the lower one for the right. Between them stand the choice of function, the
// help text and the two lists.
std::vector<DialogItem> ButtonItems() {
  std::vector<DialogItem> items;
  // The columns are 46 apart but the buttons 47 wide, so neighbours overlap by one unit; the rows
  // are 12 apart and touch exactly.
  const SHORT columns[] = {11, 57, 103, 149, 195, 241};
  const SHORT upperRows[] = {142, 130, 118, 106};
  const SHORT lowerRows[] = {41, 29, 17, 5};
  for (int n = 0; n < 48; ++n) {
    // For n = 31 the block is 1, the row (31 % 24) / 6 = 1 and the column 31 % 6 = 1, which gives
    // x = 57 and y = 29. The column needs no % 24, since 24 is a multiple of 6. The ids run on
    // from ID_BTNBINDING1, so button n + 24 sits in the same place of the lower block.
    const int block = n / 24, row = (n % 24) / 6, col = n % 6;
    items.push_back({WC_BUTTON, "", ID_BTNBINDING1 + n, kPush, columns[col],
                     block == 0 ? upperRows[row] : lowerRows[row], 47, 12});
  }
  // Opens the set of three radio buttons; the next two add no group start, so only one of the
  // three can be checked.
  items.push_back({WC_BUTTON, "Internal function", ID_BTNINTERNAL, kRadio | WS_TABSTOP | WS_GROUP,
                   13, 98, 90, 8});
  items.push_back({WC_BUTTON, "No function", ID_BTNNOTHING, kRadio, 105, 98, 90, 8});
  items.push_back({WC_BUTTON, "User function", ID_BTNUSER, kRadio, 197, 98, 90, 8});
  items.push_back({WC_STATIC,
                   "Select a button by pressing it, and select either an internal, user or no "
                   "function. The buttons above are for the left mouse button, while those below "
                   "are for the right.",
                   ID_BTNHELP, kWrapped, 17, 57, 264, 24});
  // A combo box's height includes its dropped list. From 53 it reaches up to 97, so the closed
  // field lies just under its radio button at 98, and the open list covers part of the help text.
  items.push_back({WC_COMBOBOX, "", ID_BTNINTERNALLIST, kList | CBS_DROPDOWNLIST, 13, 53, 90, 44});
  items.push_back({WC_COMBOBOX, "", ID_BTNUSERLIST, kList | CBS_DROPDOWNLIST, 197, 53, 90, 44});
  return items;
}

// The two colour controls stand below their labels on the left, the sample on the right. The
// sample has a style of its own because it is centred, unlike kText, and "Change font" ends at
// 264, level with its right edge.
std::vector<DialogItem> FontItems() {
  return {
      {WC_LISTBOX, "", ID_FNTLIST, kList, 10, 90, 125, 60},
      {WC_STATIC,
       "Configure fonts and colors by selecting an item from the list and choosing fore- and "
       "background color from the spin controls. \"Change font\" loads the system's default "
       "font dialog.",
       ID_FNTHELP, kWrapped, 154, 94, 130, 48},
      {WC_STATIC, "Foreground color:", ID_FNTFORETEXT, kText, 13, 74, 75, 8},
      {WC_SPINBUTTON, "", ID_FNTFORE, kSpin, 14, 58, 70, 12},
      {WC_STATIC, "Background color:", ID_FNTBACKTEXT, kText, 13, 36, 75, 8},
      {WC_SPINBUTTON, "", ID_FNTBACK, kSpin, 13, 20, 70, 12},
      {WC_STATIC, "Current font/colors:", ID_FNTCURRENTTEXT, kText, 110, 74, 84, 8},
      {WC_STATIC, "", ID_FNTPREVIEW, WS_VISIBLE | SS_TEXT | DT_CENTER | DT_VCENTER, 110, 24, 154,
       41},
      {WC_BUTTON, "Change font", ID_FNTCHANGE, kPush, 194, 71, 70, 14},
  };
}

}  // namespace

// The notebook and its pages are separate templates, each registered under its own id; nothing
// here puts a page into the notebook.
void RegisterSettingsTemplates() {
  // Each of the four buttons is its own group through kPush, so Tab visits them one by one. They
  // step by 65 units, and Use is the default.
  static const DialogTemplate notebook{
      IDD_SETTINGS,
      "Korvane settings",
      FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER,
      0,  // the dialog manager shows it
      27,
      17,
      420,
      217,
      nullptr,
      {
          DialogItem{WC_NOTEBOOK, "Settings", ID_SETTINGSBOOK,
                     WS_VISIBLE | WS_TABSTOP | WS_GROUP | BKS_BACKPAGESBR | BKS_MAJORTABRIGHT |
                         BKS_SQUARETABS,
                     7, 18, 406, 195},
          DialogItem{WC_BUTTON, "Use", ID_USE, kPush | BS_DEFAULT, 6, 4, 62, 14},
          DialogItem{WC_BUTTON, "Save", ID_SAVE, kPush, 71, 4, 62, 14},
          DialogItem{WC_BUTTON, "Load", ID_LOAD, kPush, 136, 4, 62, 14},
          DialogItem{WC_BUTTON, "Cancel", ID_CANCEL, kPush, 201, 4, 62, 14},
      }};
  // Static, because the addresses of the elements are registered below and must stay valid after
  // this function returns. The pages are built on the first call only.
  static const DialogTemplate pages[] = {
      Page(IDD_GENERALPAGE, GeneralItems()),   Page(IDD_DRIVEPAGE, DriveItems()),
      Page(IDD_ARCHIVERPAGE, ArchiverItems()), Page(IDD_USERFUNCPAGE, UserFunctionItems()),
      Page(IDD_BUTTONPAGE, ButtonItems()),     Page(IDD_FONTPAGE, FontItems()),
  };
  korvane::pm::RegisterDialogTemplate(&notebook);
  // The loop variable has to be a reference: with a copy, the registered address would be that of
  // a local that is gone after each round.
  for (const DialogTemplate& page : pages) korvane::pm::RegisterDialogTemplate(&page);
}
