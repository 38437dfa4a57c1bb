// The settings record's defaults and tables.
#include "config/settings.h"

#include <cstdio>
#include <cstring>

// Holds the program's one settings record and supplies the value each part takes when the settings
// file has no key for it. The default functions build fresh copies from constant tables, and a row
// outside its table gives a fallback entry instead of an error. LoadSettings fills the internal
// function table first, then lays stored values over these defaults. After that, a button's
// binding is turned into a function code, and the code into a caption, both read from the live
// record.
Settings settings;
InternalFunction internalFunctions[kInternalFunctions];

// The position in this table is not the colour index: "Blue" is row 2 but index 1. Indexes 0 and 7
// have no name here, so look a colour up by its index field.
const ColourName colourNames[kColourNames] = {
    {"White", -2},      {"Black", -1},     {"Blue", 1},      {"Red", 2},
    {"Pink", 3},        {"Green", 4},      {"Cyan", 5},      {"Yellow", 6},
    {"Dark gray", 8},   {"Dark blue", 9},  {"Dark red", 10}, {"Dark pink", 11},
    {"Dark green", 12}, {"Dark cyan", 13}, {"Brown", 14},    {"Pale gray", 15},
};

namespace {

// Row names, in function-code order. Stored bindings refer to rows by number, so the order
// never changes.
const PCSZ kInternalNames[kInternalFunctions] = {
    "All",     "Archive",   "Archive (B)", "Arc list",     "Attribute",  "Copy",
    "Copy as", "Clone",     "Delete",      "MakeDir",      "Move",       "Move as",
    "None",    "Parent",    "Quit",        "Relabel",      "Rename",     "ReRead",
    "Root",    "Unarchive", "Unarc (B)",   "w/c Deselect", "w/c Rename", "w/c Select",
};

constexpr ButtonBinding Internal(LONG code) { return {kBindInternal, code}; }
constexpr ButtonBinding User(LONG row) { return {kBindUser, row}; }
constexpr ButtonBinding Nothing() { return {kBindNothing, 0}; }

// Mouse button 1 and mouse button 2 of the 24 function buttons.
const ButtonBinding kDefaultBindings[kFunctionButtons][2] = {
    {Internal(kFnCopy), Internal(kFnCopyAs)},
    {Internal(kFnArchive), Internal(kFnArchiveB)},
    {Internal(kFnParent), Nothing()},
    {Internal(kFnRoot), Nothing()},
    {Internal(kFnMakeDir), Nothing()},
    {User(0), User(3)},
    {Internal(kFnMove), Internal(kFnMoveAs)},
    {Internal(kFnUnarchive), Internal(kFnUnarcB)},
    {Internal(kFnAll), Internal(kFnWcSelect)},
    {Internal(kFnReRead), Nothing()},
    {Internal(kFnAttribute), Nothing()},
    {User(1), Nothing()},
    {Internal(kFnClone), Nothing()},
    {Internal(kFnArcList), Nothing()},
    {Internal(kFnNone), Internal(kFnWcDeselect)},
    {Internal(kFnRelabel), Nothing()},
    {Internal(kFnRename), Internal(kFnWcRename)},
    {User(2), Nothing()},
    {Internal(kFnDelete), Nothing()},
    {Nothing(), Nothing()},
    {Nothing(), Nothing()},
    {Nothing(), Nothing()},
    {Nothing(), Nothing()},
    {Internal(kFnQuit), Nothing()},
};

// The table below fills this by position, with the archive command before the extract command;
// ArchiverDef has them the other way round, so the fields are copied by name.
struct ArchiverRow {
  PCSZ name, archiveCmd, archiveSwitches, extractCmd, extractSwitches, listCmd, listSwitches;
  LONG identOffset;
  PCSZ ident;
};

// Row order is part of the file format: row 0 is stored under the A1_ keys, row 4 under A5_.
const ArchiverRow kDefaultArchivers[kArchivers] = {
    {"Zip", "zip.exe", "-r -9", "unzip.exe", "", "zipinfo.exe", "", 0, "\x50\x4B\x03\x04"},
    {"Arj", "arj.exe", "a", "unarj.exe", "x", "unarj.exe", "", 0, "\x60\xEA"},
    {"Lha", "lh.exe", "a /s /e", "lh.exe", "x /s /e", "lh.exe", "", 2, "-lh"},
    {"Zoo", "zoo.exe", "-a", "zoo.exe", "-x", "zoo.exe", "-l", 0, "ZOO"},
    {"Arc", "arc.exe", "az", "arc.exe", "x", "arc.exe", "l", 0, "\x1A\x08"},
};

// The last two numbers of a row are foreground and background, as colour indexes: -1, 15 is Black
// on Pale gray.
const FontColorItem kDefaultFonts[kFontColorItems] = {
    {"Drive buttons", "Helv", 8, 1, 15},
    {"Function buttons", "Helv", 8, -1, 15},
    {"Pathboxes", "System VIO", 10, -1, 15},
    {"Listboxes - unselected dirs", "System VIO", 10, 1, 15},
    {"Listboxes - selected dirs", "System VIO", 10, -2, 11},
    {"Listboxes - unselected files", "System VIO", 10, -1, 15},
    {"Listboxes - selected files", "System VIO", 10, -2, 8},
};

template <size_t N>
void Copy(CHAR (&field)[N], PCSZ text) {
  // The text goes through "%s" because command lines contain "%F", which must be copied and not
  // read as a format. Longer texts are cut to N - 1 characters.
  std::snprintf(field, N, "%s", text);
}

}  // namespace

void BuildInternalFunctions() {
  for (int i = 0; i < kInternalFunctions; ++i) {
    Copy(internalFunctions[i].buttonLabel, kInternalNames[i]);
    Copy(internalFunctions[i].listName, kInternalNames[i]);
  }
}

// Bindings 0-23 use the first column and 24-47 the second. Binding 30 gives row 30 % 24 = 6,
// column 30 / 24 = 1: Move as.
ButtonBinding DefaultBinding(int binding) {
  if (binding < 0 || binding >= kBindings) return Nothing();
  return kDefaultBindings[binding % kFunctionButtons][binding / kFunctionButtons];
}

UserFunction EmptyUserFunction() {
  UserFunction f{};
  f.ReqSelection = 1;
  f.ToFront = 1;
  f.ReqSource = 1;
  return f;
}

// Flags not set in a case stay 0 from the value-initialisation, so Edit, unlike the other three,
// needs no selection.
UserFunction DefaultUserFunction(int row) {
  UserFunction f{};
  auto set = [&f](PCSZ name, PCSZ cmdLine, PCSZ ext) {
    Copy(f.Name, name);
    Copy(f.CmdLine, cmdLine);
    f.Ext = ext;
    // Kept in step with Ext: "gif,bmp,jpg,lbm,pcx" gives 19.
    f.extLength = static_cast<LONG>(f.Ext.size());
  };
  switch (row) {
    case 0:
      set("List", "e.exe %F", "doc,txt,me,diz,1st,lst,rev");
      f.ReqSelection = f.Async = f.ToFront = f.ReqSource = 1;
      break;
    case 1:
      set("Edit", "e.exe %F", "");
      f.ToFront = 1;
      break;
    case 2:
      set("View", "pmview.exe %F", "gif,bmp,jpg,lbm,pcx");
      f.ReqSelection = f.Async = f.ToFront = f.ReqSource = 1;
      break;
    case 3:
      set("INF View", "view.exe %F", "inf");
      f.ReqSelection = f.ToFront = f.ReqSource = 1;
      break;
    default: return EmptyUserFunction();
  }
  return f;
}

ArchiverDef DefaultArchiver(int row) {
  ArchiverDef a{};
  if (row < 0 || row >= kArchivers) return a;
  const ArchiverRow& r = kDefaultArchivers[row];
  Copy(a.name, r.name);
  Copy(a.archiveCmd, r.archiveCmd);
  Copy(a.archiveSwitches, r.archiveSwitches);
  Copy(a.extractCmd, r.extractCmd);
  Copy(a.extractSwitches, r.extractSwitches);
  Copy(a.listCmd, r.listCmd);
  Copy(a.listSwitches, r.listSwitches);
  a.identOffset = r.identOffset;
  Copy(a.ident, r.ident);
  return a;
}

// The loader also takes the caption from here, since captions are not in the file.
FontColorItem DefaultFontColor(int row) {
  if (row < 0 || row >= kFontColorItems) return FontColorItem{};
  return kDefaultFonts[row];
}

DriveButton DefaultDriveButton(int button) {
  DriveButton b{};
  // Only the first four buttons get a drive: button 2 becomes "c:" with target "c:\". The rest
  // stay blank.
  if (button >= 0 && button < 4) {
    const CHAR letter = static_cast<CHAR>('a' + button);
    std::snprintf(b.label, sizeof b.label, "%c:", letter);
    std::snprintf(b.target, sizeof b.target, "%c:\\", letter);
  }
  return b;
}

LONG BindingCode(const ButtonBinding& binding) {
  if (binding.kind == kBindInternal && binding.index >= 0 && binding.index < kInternalFunctions)
    return binding.index;
  // The count and the table size are separate values, so the row must lie below both. User row 2
  // gives 100 + 2 = 102.
  if (binding.kind == kBindUser && binding.index >= 0 &&
      binding.index < settings.userFunctionCount &&
      binding.index < static_cast<LONG>(settings.userFunctions.size()))
    return kFnUserBase + binding.index;
  return -1;
}

// The pointer leads into the live tables; it must not be kept across a reload or a change to the
// user function list, which can move or free the rows.
PCSZ BindingCaption(const ButtonBinding& binding) {
  const LONG code = BindingCode(binding);
  if (code < 0) return "";
  // Safe as an index because BindingCode returns no code between the last internal row, 23, and
  // kFnUserBase.
  if (code < kFnUserBase) return internalFunctions[code].buttonLabel;
  return settings.userFunctions[code - kFnUserBase].Name;
}
