// The main client's window procedure: turns everything the user does in the main window into
// panel changes, requests to the worker and started programs.
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/contextmenu.h"
#include "app/mainwindow.h"
#include "config/settings.h"
#include "launch/startprogram.h"
#include "ops/progress.h"
#include "ops/wildcardselect.h"
#include "ops/worker.h"
#include "panels/dirwindow_msgs.h"
#include "panels/itemline.h"
#include "panels/panelmodel.h"
#include "panels/quicksearch.h"
#include "panels/selection.h"
#include "platform/dos.h"
#include "programstate/globals.h"
#include "programstate/panel.h"
#include "resources/resources.h"
#include "settingsui/notebook.h"

LONG drivePage = 0;
ULONG heldButton = 0;
LONG rightButtonInside = 0;
LONG restoreMark = 0;

namespace {

HWND OtherList(HWND list) { return list == panels[0].list ? panels[1].list : panels[0].list; }
int SourceIndex() { return sourceList == panels[0].list ? 0 : 1; }

void PostButtonRequest(int binding) {
  const LONG code = BindingCode(settings.bindings[binding]);
  if (code >= 0) WinPostMsg(objectWindow, WM_OPERATIONREQUEST, MPFROMSHORT(code), MPVOID);
}

bool PointInWindow(HWND window, LONG x, LONG y) {
  SWP swp;
  if (!WinQueryWindowPos(window, &swp)) return false;
  return x >= swp.x && x < swp.x + swp.cx && y >= swp.y && y < swp.y + swp.cy;
}

// ---------------------------------------------------------------------------------------------
// Commands.

void Configure(HWND client) {
  if (busy) return;
  WinSetFocus(HWND_DESKTOP, client);
  RunSettingsNotebook();
  if (!configChanged) return;
  SetBusy(1);
  WinSetPointer(HWND_DESKTOP, waitPointer);
  if (driveButtonsChanged) {
    drivePage = 0;
    ShowDriveLabels(client);
  }
  if (bindingsChanged) ShowFunctionLabels(client);
  WinPostMsg(objectWindow, WM_APPLYPRESENTATION, MPVOID, MPVOID);
}

void Exit(HWND client) {
  if (busy) {
    const ULONG answer = WinMessageBox(
        HWND_DESKTOP, mainFrame, "Korvane is BUSY! Are you sure you want to quit (not safe!)?",
        "Korvane - Busy Warning!", 99, MB_YESNO | MB_WARNING | MB_MOVEABLE);
    if (answer != MBID_YES) return;
  }
  WinPostMsg(client, WM_QUIT, MPVOID, MPVOID);
}

void CommandSession(LONG appType) {
  const Panel& source = panels[SourceIndex()];
  DosSetDefaultDisk(static_cast<ULONG>(source.drive));
  DosSetCurrentDir(source.path);
  StartProgram("", "", appType, 0, 0);
}

// The documentation files lie in the program's directory, or for an installed copy in its
// shared folder, named by a drive path when a drive holds it.
void ShowDocument(PCSZ program, PCSZ file) {
  CHAR parameters[CCHMAXPATH + 16];
  const std::string documents = korvane::platform::DocumentHostDir();
  if (documents == korvane::platform::ProgramHomeHostDir()) {
    std::snprintf(parameters, sizeof parameters, "%s%s", programDir, file);
  } else {
    const std::string host = documents + "/" + file;
    const std::string drivePath = korvane::platform::DrivePathFromHostPath(host);
    std::snprintf(parameters, sizeof parameters, "%s",
                  (drivePath.empty() ? host : drivePath).c_str());
  }
  StartProgram(program, parameters, kAppTypeQuery, 0, 0);
}

void CopyPanelPath(int from, int to) {
  panels[to].drive = panels[from].drive;
  std::memcpy(panels[to].path, panels[from].path, sizeof panels[to].path);
}

void RunFunctionKey(LONG code);

// An item of the lists' context menu asks for what its button, key or double-click asks for.
bool ContextMenuCommand(HWND client, ULONG id) {
  LONG value = 0;
  int side = 0;
  switch (ContextMenuChoice(id, &value, &side)) {
    case ContextChoice::Open:
      WinSendMsg(client, DWN_OPEN, MPFROMROW(value), MPFROMSHORT(ID_LEFTLIST + side));
      return true;
    case ContextChoice::Function: RunFunctionKey(value); return true;
    case ContextChoice::None: return false;
  }
  return false;
}

MRESULT Command(HWND client, ULONG id) {
  if (ContextMenuCommand(client, id)) return 0;
  if (id >= ID_DRIVE1 && id < ID_DRIVE1 + kDriveButtonsShown) {
    ChangeSourceDir(settings.driveButtons[drivePage + id - ID_DRIVE1].target);
  } else if (id >= ID_FUNCTION1 && id < ID_FUNCTION1 + kFunctionButtons) {
    PostButtonRequest(static_cast<int>(id - ID_FUNCTION1));
  } else {
    switch (id) {
      case ID_TORIGHT:
        CopyPanelPath(0, 1);
        ChangeDir(panels[1].path, panels[1].list);
        break;
      case ID_SWAP: {
        const int drive = panels[0].drive;
        CHAR path[CCHMAXPATH];
        std::memcpy(path, panels[0].path, sizeof path);
        CopyPanelPath(1, 0);
        panels[1].drive = drive;
        std::memcpy(panels[1].path, path, sizeof path);
        ChangeDir(panels[0].path, panels[0].list);
        ChangeDir(panels[1].path, panels[1].list);
        break;
      }
      case ID_TOLEFT:
        CopyPanelPath(1, 0);
        ChangeDir(panels[0].path, panels[0].list);
        break;
      case IDM_CONFIGURE: Configure(client); break;
      case IDM_EXIT: Exit(client); break;
      case IDM_SAVEWINDOW: SaveWindowPlacement(); break;
      case IDM_OS2WIN: CommandSession(kAppTypeWindowed); break;
      case IDM_OS2FULL: CommandSession(kAppTypeFullScreen); break;
      case IDM_DOSWIN: CommandSession(kAppTypeDosBit); break;
      case IDM_DOSFULL: CommandSession(kAppTypeDosFullScreen); break;
      case IDM_VIEWINF: ShowDocument("view.exe", "Korvex.Inf"); break;
      case IDM_VIEWREV: ShowDocument("e.exe", "Korvex.Rev"); break;
      case IDM_ABOUT:
        WinSetFocus(HWND_DESKTOP, client);
        ShowAboutBox();
        break;
      default: break;
    }
  }
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Mouse button 2 over the drive and function buttons. The buttons themselves answer only
// button 1; the client sees button-2 presses over them in its own coordinates.

void ShowButtonBinding(HWND client, ULONG id, int binding, bool pressed) {
  const HWND button = WinWindowFromID(client, id);
  WinSetWindowText(button, BindingCaption(settings.bindings[binding]));
  WinSendMsg(button, BM_SETHILITE, MPFROMLONG(pressed ? 1 : 0), MPVOID);
}

void Button2Down(HWND client, LONG x, LONG y) {
  if (x >= 8 && x <= driveAreaWidth && y >= 2 && y <= 95) {
    drivePage = (drivePage + kDriveButtonsShown) % kDriveButtons;  // 0, 4, 8, 0 ...
    ShowDriveLabels(client);
    return;
  }
  heldButton = 0;
  for (ULONG id = ID_FUNCTION1; id < ID_FUNCTION1 + kFunctionButtons; ++id) {
    if (PointInWindow(WinWindowFromID(client, id), x, y)) {
      heldButton = id;
      break;
    }
  }
  if (heldButton == 0) return;
  ShowButtonBinding(client, heldButton,
                    static_cast<int>(heldButton - ID_FUNCTION1) + kSecondButtonBindings, true);
  rightButtonInside = 1;
  WinSetCapture(HWND_DESKTOP, client);
}

void MouseMove(HWND client, LONG x, LONG y) {
  if (heldButton == 0) {
    if (busy) WinSetPointer(HWND_DESKTOP, waitPointer);
    return;
  }
  const bool inside = PointInWindow(WinWindowFromID(client, heldButton), x, y);
  const int binding = static_cast<int>(heldButton - ID_FUNCTION1);
  if (inside && !rightButtonInside) {
    rightButtonInside = 1;
    ShowButtonBinding(client, heldButton, binding + kSecondButtonBindings, true);
  } else if (!inside && rightButtonInside) {
    rightButtonInside = 0;
    ShowButtonBinding(client, heldButton, binding, false);
  }
}

void Button2Up(HWND client, LONG x, LONG y) {
  if (heldButton == 0) return;
  WinSetCapture(HWND_DESKTOP, NULLHANDLE);
  const int binding = static_cast<int>(heldButton - ID_FUNCTION1);
  if (rightButtonInside) ShowButtonBinding(client, heldButton, binding, false);
  if (PointInWindow(WinWindowFromID(client, heldButton), x, y))
    PostButtonRequest(binding + kSecondButtonBindings);
  heldButton = 0;
  rightButtonInside = 0;
}

// ---------------------------------------------------------------------------------------------
// Keys.

bool SourceCursorShown() { return CursorShown(SourceIndex()); }

void MoveCursor(HWND list, USHORT move, bool select, LONG row = 0) {
  WinSendMsg(list, DWM_MOVECURSOR, MPFROM2SHORT(move, select ? 1 : 0), MPFROMROW(row));
}

// A shown keyboard cursor goes along to the list that becomes the source.
void MakeSource(HWND client, HWND list) {
  const bool carryCursor = SourceCursorShown();
  WinSendMsg(list, DWM_SETACTIVE, MPFROMSHORT(1), MPVOID);
  WinPostMsg(client, DWN_ACTIVATE, MPFROMHWND(list), MPVOID);
  if (carryCursor)
    MoveCursor(list, CURSOR_TOROW, false,
               ROWFROMMR(WinSendMsg(list, DWM_QUERYCURSOR, MPFROMSHORT(1), MPVOID)));
}

void EnterInPathBox(HWND client, int side) {
  Panel& panel = panels[side];
  CHAR typed[CCHMAXPATH];
  WinQueryWindowText(panel.pathBox, sizeof typed, typed);
  std::snprintf(panel.path, sizeof panel.path, "%s", NormaliseTypedPath(typed).c_str());
  ChangeDir(panel.path, panel.list);
  WinSetFocus(HWND_DESKTOP, client);
  sourceList = panel.list;
  WinSendMsg(panel.list, DWM_SETACTIVE, MPFROMSHORT(1), MPVOID);
  WinSendMsg(panels[1 - side].list, DWM_SETACTIVE, MPFROMSHORT(0), MPVOID);
}

// Opens the cursor's row as a double-click on it does.
void OpenCursorRow(HWND client, bool evenHidden) {
  const int side = SourceIndex();
  const LONG row = CursorRow(side, evenHidden);
  if (row != kNoRow) WinSendMsg(client, DWN_OPEN, MPFROMROW(row), MPFROMSHORT(ID_LEFTLIST + side));
}

// Shows the source panel's parent as a button-2 double-click does; a shown cursor lands on the
// directory that was left.
void ShowParent() {
  const int side = SourceIndex();
  Panel& panel = panels[side];
  const bool cursorShown = SourceCursorShown();
  const char* slash = std::strrchr(panel.path, '\\');
  const std::string left = slash != nullptr ? std::string(1, kDirMarker) + (slash + 1) : "";
  GotoParent(side);
  if (!cursorShown || left.size() < 2) return;
  const LONG row = FindItem(left.c_str(), panel.entries, panel.stats.dirs + panel.stats.files);
  if (row >= 0) MoveCursor(panel.list, CURSOR_TOROW, false, row);
}

// The user function of that name, or -1.
LONG UserFunctionCode(PCSZ name) {
  const LONG count =
      std::min<LONG>(settings.userFunctionCount, static_cast<LONG>(settings.userFunctions.size()));
  for (LONG i = 0; i < count; ++i)
    if (strcasecmp(settings.userFunctions[i].Name, name) == 0) return kFnUserBase + i;
  return -1;
}

// F3 View and F4 Edit (the user functions of those names), F5 Copy, F6 Move, F7 MakeDir,
// F8 Delete, Shift+F6 Rename; -1 for any other key.
LONG FunctionKeyCode(USHORT vk, bool shift) {
  if (shift) return vk == VK_F6 ? kFnRename : -1;
  switch (vk) {
    case VK_F3: return UserFunctionCode("View");
    case VK_F4: return UserFunctionCode("Edit");
    case VK_F5: return kFnCopy;
    case VK_F6: return kFnMove;
    case VK_F7: return kFnMakeDir;
    case VK_F8: return kFnDelete;
    default: return -1;
  }
}

// A function key asks the worker as the function button does. With nothing selected, an
// operation on entries takes the row of the shown cursor, selected as Space selects it.
void RunFunctionKey(LONG code) {
  const bool nothingSelected =
      ROWFROMMR(WinSendMsg(sourceList, DWM_QUERYNEXTSELECTED, MPFROMROW(kNoRow), MPVOID)) == kNoRow;
  if (code != kFnMakeDir && nothingSelected && SourceCursorShown())
    WinSendMsg(sourceList, DWM_TOGGLECURSOR, MPFROMSHORT(0), MPVOID);
  WinPostMsg(objectWindow, WM_OPERATIONREQUEST, MPFROMSHORT(code), MPVOID);
}

// The character a key types, as UTF-8, or nothing for keys that type none or that come with
// Ctrl or Alt.
std::string TypedCharacter(USHORT flags, MPARAM mp2) {
  if (!(flags & KC_CHAR) || (flags & (KC_CTRL | KC_ALT))) return "";
  const unsigned c = CHARMSG_CHR(mp2);
  if (c < 0x20 || c == 0x7F) return "";
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

// The keys of the lists: the cursor, selecting, the parent, the function keys and quick
// search. True when the key was one of them.
bool ListKey(HWND client, USHORT flags, MPARAM mp2) {
  const bool shift = flags & KC_SHIFT, ctrl = flags & KC_CTRL, alt = flags & KC_ALT;
  const USHORT vk = (flags & KC_VIRTUALKEY) ? CHARMSG_VKEY(mp2) : 0;
  const std::string character = TypedCharacter(flags, mp2);
  if (QuickSearchActive()) {
    if (!character.empty()) {
      QuickSearchAdd(client, character);
      return true;
    }
    if (vk == VK_BACKSPACE && !shift && !ctrl && !alt) {
      QuickSearchBack(client);
      return true;
    }
    EndQuickSearch(client);
    if (vk == VK_ESC) return true;
  }
  if (alt) return false;
  USHORT move = 0;
  switch (vk) {
    case VK_UP: move = CURSOR_UP; break;
    case VK_DOWN: move = CURSOR_DOWN; break;
    case VK_PAGEUP: move = CURSOR_PAGEUP; break;
    case VK_PAGEDOWN: move = CURSOR_PAGEDOWN; break;
    case VK_HOME: move = CURSOR_HOME; break;
    case VK_END: move = CURSOR_END; break;
    default: break;
  }
  if (vk == VK_BACKSPACE || (vk == VK_PAGEUP && ctrl)) {
    ShowParent();
    return true;
  }
  if (ctrl) return false;
  if (move != 0) {
    MoveCursor(sourceList, move, shift);
    return true;
  }
  if (vk == VK_INSERT || vk == VK_SPACE) {
    WinSendMsg(sourceList, DWM_TOGGLECURSOR, MPFROMSHORT(vk == VK_INSERT), MPVOID);
    return true;
  }
  if (const LONG code = FunctionKeyCode(vk, shift); code >= 0) {
    RunFunctionKey(code);
    return true;
  }
  if (vk == 0 && !character.empty()) {
    QuickSearchAdd(client, character);
    return true;
  }
  return false;
}

// Esc ends a drag of the selection in either list without a drop; true when one ran.
bool CancelDrags() {
  bool cancelled = false;
  for (int side = 0; side < 2; ++side)
    cancelled =
        LONGFROMMR(WinSendMsg(panels[side].list, DWM_CANCELDRAG, MPVOID, MPVOID)) || cancelled;
  return cancelled;
}

// Shift+F10 and the Menu key show the source list's context menu, unless a path box has the
// focus.
bool ContextMenuKey(HWND client, USHORT flags, MPARAM mp2) {
  if (!(flags & KC_VIRTUALKEY)) return false;
  const USHORT vk = CHARMSG_VKEY(mp2);
  const bool shiftF10 = vk == VK_F10 && (flags & (KC_SHIFT | KC_CTRL | KC_ALT)) == KC_SHIFT;
  if (!shiftF10 && vk != VK_CONTEXTMENU) return false;
  const HWND focus = WinQueryFocus(HWND_DESKTOP);
  if (focus == panels[0].pathBox || focus == panels[1].pathBox) return false;
  if (QuickSearchActive()) EndQuickSearch(client);
  ShowContextMenu(client, SourceIndex(), CursorRow(SourceIndex()));
  return true;
}

// Tab, the arrows, Enter and the keys of the lists are the client's; every other key goes on
// to the frame, so that F10 and Alt+letter reach the menu. While busy every key is swallowed.
// The keys of the lists are taken only while no path box has the focus.
MRESULT Char(HWND client, MPARAM mp1, MPARAM mp2) {
  if (busy) return MRFROMLONG(TRUE);
  const USHORT flags = CHARMSG_FS(mp1);
  if (flags & KC_KEYUP) return MRFROMLONG(TRUE);
  if ((flags & KC_VIRTUALKEY) && CHARMSG_VKEY(mp2) == VK_ESC && CancelDrags())
    return MRFROMLONG(TRUE);
  if (ContextMenuKey(client, flags, mp2)) return MRFROMLONG(TRUE);
  const HWND focus = WinQueryFocus(HWND_DESKTOP);
  const bool inPathBox = focus == panels[0].pathBox || focus == panels[1].pathBox;
  const bool enter = (flags & KC_SCANCODE) && CHARMSG_SCANCODE(mp1) == SCAN_ENTER;
  if (!inPathBox && !enter && ListKey(client, flags, mp2)) return MRFROMLONG(TRUE);
  bool handled = false;
  if (flags & KC_VIRTUALKEY) {
    switch (CHARMSG_VKEY(mp2)) {
      case VK_TAB:
        MakeSource(client, OtherList(sourceList));
        handled = true;
        break;
      case VK_LEFT:
        if (sourceList != panels[0].list) MakeSource(client, panels[0].list);
        handled = true;
        break;
      case VK_RIGHT:
        if (sourceList != panels[1].list) MakeSource(client, panels[1].list);
        handled = true;
        break;
      default: break;
    }
  }
  if (enter) {
    if (QuickSearchActive()) EndQuickSearch(client);
    if (focus == panels[0].pathBox) {
      EnterInPathBox(client, 0);
    } else if (focus == panels[1].pathBox) {
      EnterInPathBox(client, 1);
    } else if ((flags & KC_CTRL) || SourceCursorShown()) {
      // While the keyboard cursor shows, and with Ctrl at any time, Enter opens its row.
      OpenCursorRow(client, true);
    } else {
      WinSetFocus(HWND_DESKTOP, panels[SourceIndex()].pathBox);
    }
    handled = true;
  }
  if (handled) return MRFROMLONG(TRUE);
  return WinDefWindowProc(client, WM_CHAR, mp1, mp2);
}

// ---------------------------------------------------------------------------------------------
// Notifications of the lists.

void ListSelect(MPARAM mp1, MPARAM mp2) {
  Panel& panel = panels[SHORT1FROMMP(mp1) == ID_LEFTLIST ? 0 : 1];
  const LONG row = ROWFROMIDMP(mp1);
  const bool directory = SHORT1FROMMP(mp2) != 0;
  const int step = SHORT2FROMMP(mp2) ? 1 : -1;
  if (directory) {
    panel.stats.selectedDirs += step;
  } else {
    panel.stats.selectedFiles += step;
    if (row >= 0 && row < panel.stats.files + panel.stats.dirs)
      panel.stats.selectedBytes += step * panel.entries[row].size;
  }
}

void ListActivate(MPARAM mp1) {
  sourceList = HWNDFROMMP(mp1);
  WinSendMsg(OtherList(sourceList), DWM_SETACTIVE, MPFROMSHORT(0), MPVOID);
  updateInfoLine = 1;
  if (!skipEntry) RefreshSourceInfo(NULLHANDLE, 1, 0);
  skipEntry = 0;
}

// A drag of a list's selection can be dropped on the other panel's list: a copy there, a move
// with Shift held. The drop goes to the worker as the Copy or Move button's request would.
// The worker takes the source list's selection, so only a drag from the source list drops.
LONG DropEffect(HWND target, MPARAM mp2) {
  if (busy || target == NULLHANDLE) return DROP_NONE;
  const int from = SHORT1FROMMP(mp2) == ID_LEFTLIST ? 0 : 1;
  const HWND other = panels[1 - from].list;
  if (sourceList != panels[from].list) return DROP_NONE;
  if (target != other && !WinIsChild(target, other)) return DROP_NONE;
  return (SHORT2FROMMP(mp2) & KC_SHIFT) ? DROP_MOVE : DROP_COPY;
}

void ListDrop(HWND target, MPARAM mp2) {
  const LONG effect = DropEffect(target, mp2);
  if (effect == DROP_NONE) return;
  const LONG code = effect == DROP_MOVE ? kFnMove : kFnCopy;
  WinPostMsg(objectWindow, WM_OPERATIONREQUEST, MPFROMSHORT(code), MPVOID);
}

void ListInfo(HWND client, MPARAM mp1, MPARAM mp2) {
  updateInfoLine = SHORT1FROMMP(mp1);
  if (!skipEntry) RefreshSourceInfo(client, SHORT2FROMMP(mp1), SHORT1FROMMP(mp2));
  skipEntry = 0;
}

// ---------------------------------------------------------------------------------------------
// Start-up's first reading of the panels: right first, then left; the left list is the source.

void FirstReading() {
  updateInfoLine = 0;
  SetInfoLine("Welcome to Korvane!");
  // The left panel's directory is read on a thread of its own while the right panel fills.
  if (settings.autoRead[0] == 1) ReadAhead(settings.autoReadDir[0]);
  for (int side = 1; side >= 0; --side) {
    Panel& panel = panels[side];
    if (settings.autoRead[side] == 1)
      std::snprintf(panel.path, sizeof panel.path, "%s", settings.autoReadDir[side]);
    else
      panel.path[0] = '\0';
    ChangeDir(panel.path, panel.list);
  }
  DropReadAhead();
  sourceList = panels[0].list;
  WinSendMsg(sourceList, DWM_SETACTIVE, MPFROMSHORT(1), MPVOID);
  updateInfoLine = 1;
}

// A started program has ended. The worker's wait is ended by the end of the program it waits
// for, and only that: it looks at the handle, and gives the client back itself. Any other end
// (a program started without waiting, during a long copy perhaps) leaves the busy state alone.
void ProgramEnded(MPARAM handle) {
  SetInfoLine("Operation complete!");
  WinPostMsg(objectWindow, WM_ENDWAIT, handle, MPVOID);
}

}  // namespace

MRESULT MainWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_CREATE: WinPostMsg(hwnd, WM_FIRSTREADING, MPVOID, MPVOID); return CreateChildren(hwnd);
    case WM_SIZE: LayoutMainWindow(hwnd); return 0;
    case WM_PAINT: PaintMainWindow(hwnd); return 0;
    case WM_COMMAND: return Command(hwnd, SHORT1FROMMP(mp1));
    case WM_CHAR: return Char(hwnd, mp1, mp2);
    case WM_BUTTON2DOWN:
      Button2Down(hwnd, static_cast<SHORT>(SHORT1FROMMP(mp1)),
                  static_cast<SHORT>(SHORT2FROMMP(mp1)));
      return MRFROMLONG(TRUE);
    case WM_BUTTON2UP:
      Button2Up(hwnd, static_cast<SHORT>(SHORT1FROMMP(mp1)), static_cast<SHORT>(SHORT2FROMMP(mp1)));
      return MRFROMLONG(TRUE);
    case WM_MOUSEMOVE:
      MouseMove(hwnd, static_cast<SHORT>(SHORT1FROMMP(mp1)), static_cast<SHORT>(SHORT2FROMMP(mp1)));
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case DWN_SELECT: ListSelect(mp1, mp2); return 0;
    case DWN_OPEN:
      openIndex = ROWFROMMP(mp1);
      openListId = SHORT1FROMMP(mp2);
      WinPostMsg(objectWindow, WM_OPENENTRY, MPVOID, MPVOID);
      return 0;
    case DWN_PARENT: GotoParent(SourceIndex()); return 0;
    case DWN_ACTIVATE: ListActivate(mp1); return 0;
    case DWN_INFO: ListInfo(hwnd, mp1, mp2); return 0;
    case DWN_DRAGOVER: return MRFROMLONG(DropEffect(HWNDFROMMP(mp1), mp2));
    case DWN_DROP: ListDrop(HWNDFROMMP(mp1), mp2); return MRFROMLONG(TRUE);
    case WM_MEASUREITEM: {
      const int side = HWNDFROMMP(mp1) == panels[0].list ? 0 : 1;
      return MRFROM2SHORT(0, panels[side].nameWidth + 32);
    }
    case WM_CONTROLPOINTER: return busy ? MRFROMLONG(waitPointer) : MRFROMLONG(LONGFROMMP(mp2));
    case WM_OPENPROGRESS:
      progressDialog = WinLoadDlg(HWND_DESKTOP, mainFrame, ProgressDialogProc, NULLHANDLE,
                                  IDD_PROGRESS, nullptr);
      return 0;
    case WM_SELECTALL:
      SelectAllCommand(HWNDFROMMP(mp1), static_cast<int>(LONGFROMMP(mp2)));
      return 0;
    case WM_SELECTWILDCARD:
      SelectByWildcardCommand(HWNDFROMMP(mp1), SHORT1FROMMP(mp2), SHORT2FROMMP(mp2));
      return 0;
    case WM_FIRSTREADING: FirstReading(); return 0;
    case WM_WORKERFAILED:
      ShowNotification(HWND_DESKTOP, "Init failed!");
      WinPostMsg(hwnd, WM_CLOSE, MPVOID, MPVOID);
      return 0;
    case WM_APPTERMINATENOTIFY: ProgramEnded(mp1); return 0;
    case WM_TIMER:
      if (LONGFROMMP(mp1) == kQuickSearchTimer) EndQuickSearch(hwnd);
      return 0;
    case WM_MINMAXFRAME: {
      const PSWP swp = static_cast<PSWP>(PVOIDFROMMP(mp1));
      if (swp != nullptr && (swp->fl & (SWP_MAXIMIZE | SWP_RESTORE)) && !busy) restoreMark = 1;
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}
