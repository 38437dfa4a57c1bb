// The standard file dialog: a drive drop-down, the directories and the files (filtered by the
// pattern) of the current directory, and a file-name field. It browses the drives of the drive
// table through the Dos* services and answers drive paths ("D:\dir\name").
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "pm/dialogs/dialog.h"
#include "pm/pmctl.h"
#include "pm/pmgpi.h"

namespace korvane::pm::dlg {
namespace {

// Runs a modal dialog for choosing a path and reports the result in the caller's FILEDLG.
// WinFileDlg keeps a FileDialogState on its stack and hands it over with WM_INITDLG;
// FileDialogProc stores the pointer in the window, and every later message works on that state.
// StartFrom sets the first directory and pattern; after that OnControl and OnOk change the
// directory through ChangeDirectory, which calls Refresh to read the disk again. The file-name
// field is what counts in the end: OnOk reads it, and a file picked in the list is first copied
// there. Only Finish stores a path and DID_OK.
constexpr ULONG kTabGroup = WS_VISIBLE | WS_TABSTOP | WS_GROUP;

// Positions and sizes are dialog units: 262 by 172 becomes 393 by 344 pixels in the normal layout
// and 524 by 430 in the large one. The drive drop-down reaches from y 62 to 126, across the tops
// of both lists at 103, because the height of a drop-down includes its open list. WinFileDlg may
// replace the title, and FileDialogProc the first label and the OK text.
const DialogTemplate kFileDialog = {
    DID_FILE_DIALOG,
    "Open",
    FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER,
    0,
    0,
    0,
    262,
    172,
    "10.Helv",
    {
        {WC_STATIC, "Open ~filename:", DID_FILENAME_TXT,
         WS_VISIBLE | WS_GROUP | SS_TEXT | DT_MNEMONIC, 8, 158, 200, 8},
        {WC_ENTRYFIELD, "", DID_FILENAME_ED, kTabGroup | ES_MARGIN | ES_AUTOSCROLL, 10, 146, 242,
         8},
        {WC_STATIC, "", DID_CURRENTDIR_TXT, WS_VISIBLE | SS_TEXT, 8, 132, 246, 8},
        {WC_STATIC, "Dri~ve:", DID_DRIVE_TXT, WS_VISIBLE | WS_GROUP | SS_TEXT | DT_MNEMONIC, 8, 118,
         40, 8},
        {WC_COMBOBOX, "", DID_DRIVE_CB, kTabGroup | CBS_DROPDOWNLIST, 50, 62, 110, 64},
        {WC_STATIC, "~Directory:", DID_DIRECTORY_TXT, WS_VISIBLE | WS_GROUP | SS_TEXT | DT_MNEMONIC,
         8, 104, 100, 8},
        {WC_LISTBOX, "", DID_DIRECTORY_LB, kTabGroup, 8, 28, 118, 75},
        {WC_STATIC, "F~ile:", DID_FILES_TXT, WS_VISIBLE | WS_GROUP | SS_TEXT | DT_MNEMONIC, 134,
         104, 100, 8},
        {WC_LISTBOX, "", DID_FILES_LB, kTabGroup, 134, 28, 120, 75},
        {WC_BUTTON, "OK", DID_OK, kTabGroup | BS_PUSHBUTTON | BS_DEFAULT, 8, 6, 56, 14},
        {WC_BUTTON, "Cancel", DID_CANCEL, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 70, 6, 56, 14},
    }};

constexpr PCSZ kParent = "..";

// Between messages three things hold: drive is the number of the letter in directory, directory
// ends in a backslash only for a root, and drives has one entry for each row of the drop-down, in
// the same order. StartFrom and ChangeDirectory set up directory and drive together.
struct FileDialogState {
  PFILEDLG request = nullptr;
  HWND owner = NULLHANDLE;
  ULONG drive = 0;        // 1 = A:
  std::string directory;  // "D:\dir" or "D:\" for the root
  std::string pattern = "*";
  std::vector<ULONG> drives;  // the drive of each row of the drop-down
  bool filling = false;       // the lists are being refilled: their notifications mean nothing
};

bool HasWildcards(const std::string& text) { return text.find_first_of("*?") != std::string::npos; }

char DriveLetter(ULONG drive) { return static_cast<char>('A' + drive - 1); }

// Adds a backslash only where one is needed: "D:\" and "x" give "D:\x", "D:\dir" and "x" give
// "D:\dir\x".
std::string Join(const std::string& directory, const std::string& name) {
  if (!directory.empty() && (directory.back() == '\\' || directory.back() == ':'))
    return directory + name;
  return directory + "\\" + name;
}

// A failed query counts as "not a directory", so a drive that is not ready is refused in the same
// way as a path that does not exist.
bool IsDirectory(const std::string& path) {
  FILESTATUS3 status{};
  return DosQueryPathInfo(path.c_str(), FIL_STANDARD, &status, sizeof status) == NO_ERROR &&
         (status.attrFile & FILE_DIRECTORY);
}

// True for directories too; OnOk has already dealt with those when it asks.
bool Exists(const std::string& path) {
  FILESTATUS3 status{};
  return DosQueryPathInfo(path.c_str(), FIL_STANDARD, &status, sizeof status) == NO_ERROR;
}

// The current directory of a drive as a drive path, "D:\" for its root.
std::string CurrentDirectoryOf(ULONG drive) {
  char buffer[CCHMAXPATH] = "";
  ULONG length = sizeof buffer;
  std::string root = std::string(1, DriveLetter(drive)) + ":\\";
  // The service returns the path without drive and leading backslash, "dir\sub", which is why root
  // goes in front. On an error the answer is the root, so callers learn that a drive cannot be
  // read only from IsDirectory.
  if (DosQueryCurrentDir(drive, reinterpret_cast<PBYTE>(buffer), &length) != NO_ERROR) return root;
  return root + buffer;
}

// "D:\dir\sub" -> "D:\dir"; the root stays.
std::string ParentOf(const std::string& directory) {
  size_t cut = directory.rfind('\\');
  // In "D:\dir" the last backslash is at index 2, and cutting there would leave "D:", which means
  // the drive's current directory and not its root. So the root is built explicitly.
  if (cut == std::string::npos || cut <= 2) return directory.substr(0, 2) + "\\";
  return directory.substr(0, cut);
}

// A name typed or given relative to the dialog's directory, made a full drive path.
std::string FullPathOf(const FileDialogState& state, std::string name) {
  std::replace(name.begin(), name.end(), '/', '\\');
  // Three forms carry a drive: "D:" becomes the root "D:\", "D:x" is joined to the current
  // directory of drive 4, and "D:\x" is returned as it stands, without resolving any ".." in it.
  if (name.size() >= 2 && name[1] == ':') {
    if (name.size() == 2) return name + "\\";
    if (name[2] != '\\')
      return Join(CurrentDirectoryOf(static_cast<ULONG>(toupper(name[0]) - 'A' + 1)),
                  name.substr(2));
    return name;
  }
  // A leading backslash means the root of the dialog's drive: "\x" with "D:\dir" shown gives
  // "D:\x".
  if (!name.empty() && name[0] == '\\') return state.directory.substr(0, 2) + name;
  std::string path = state.directory;
  size_t start = 0;
  // Walks the parts between backslashes. From "D:\dir\sub", "..\x" first goes to "D:\dir" and then
  // to "D:\dir\x". Empty parts and "." are skipped, ".." at the root stays there, and an empty
  // name gives the directory itself.
  while (start <= name.size()) {  // "..\x" steps up
    size_t end = name.find('\\', start);
    std::string part =
        name.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (part == "..")
      path = ParentOf(path);
    else if (!part.empty() && part != ".")
      path = Join(path, part);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return path;
}

// Lists the names that match spec, either directories or files, sorted without regard to case. An
// error from the first search simply gives an empty list.
std::vector<std::string> Search(const std::string& spec, ULONG mask, bool directories) {
  std::vector<std::string> names;
  // HDIR_CREATE asks for a new search handle. If it is still there after the loop, no search was
  // opened and there is nothing to close.
  HDIR handle = HDIR_CREATE;
  FILEFINDBUF3 found{};
  ULONG count = 1;
  APIRET rc = DosFindFirst(spec.c_str(), &handle, mask, &found, sizeof found, &count, FIL_STANDARD);
  while (rc == NO_ERROR && count == 1) {
    std::string name = found.achName;
    bool isDirectory = (found.attrFile & FILE_DIRECTORY) != 0;
    if (isDirectory == directories && name != "." && name != "..") names.push_back(name);
    // count is both input and output: the room in entries going in, the number found coming out.
    // It has to be 1 again before each call because found holds a single entry.
    count = 1;
    rc = DosFindNext(handle, &found, sizeof found, &count);
  }
  if (handle != HDIR_CREATE) DosFindClose(handle);
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return strcasecmp(a.c_str(), b.c_str()) < 0;
  });
  return names;
}

void FillList(HWND dialog, ULONG id, const std::vector<std::string>& names) {
  WinSendDlgItemMsg(dialog, id, LM_DELETEALL, MPVOID, MPVOID);
  for (const std::string& name : names) {
    WinSendDlgItemMsg(dialog, id, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(name.c_str()));
  }
}

// Expects state.drive to be set, since that row gets selected. A row looks like "D:  [label]", and
// drives that are not ready are listed as well. If the current drive is not in the table, selected
// stays -1 and no row is chosen.
void FillDrives(HWND dialog, FileDialogState& state) {
  state.drives.clear();
  WinSendDlgItemMsg(dialog, DID_DRIVE_CB, LM_DELETEALL, MPVOID, MPVOID);
  LONG selected = -1;
  for (const platform::DriveInfo& info : platform::MappedDrives()) {
    std::string row = std::string(1, info.letter) + ":";
    if (!info.label.empty()) row += "  [" + info.label + "]";
    if (!info.ready) row += "  (not ready)";
    WinSendDlgItemMsg(dialog, DID_DRIVE_CB, LM_INSERTITEM, MPFROMSHORT(LIT_END),
                      MPFROMP(row.c_str()));
    ULONG drive = static_cast<ULONG>(info.letter - 'A' + 1);
    if (drive == state.drive) selected = static_cast<LONG>(state.drives.size());
    // Pushed once for each inserted row, so that OnControl can use a row number as an index into
    // drives.
    state.drives.push_back(drive);
  }
  if (selected >= 0)
    WinSendDlgItemMsg(dialog, DID_DRIVE_CB, LM_SELECTITEM, MPFROMSHORT(selected),
                      MPFROMSHORT(TRUE));
}

// Reads the dialog's directory into the two lists.
void Refresh(HWND dialog, FileDialogState& state) {
  state.filling = true;
  std::vector<std::string> directories =
      Search(Join(state.directory, "*"), FILE_DIRECTORY | MUST_HAVE_DIRECTORY, true);
  // "D:\" is three characters long, so a longer directory is below the root and gets a ".." row.
  // Search drops the real "..", which leaves this one as the only such row, always on top.
  if (state.directory.size() > 3) directories.insert(directories.begin(), kParent);
  FillList(dialog, DID_DIRECTORY_LB, directories);
  // Only the files are filtered by the pattern; the directories above are read with "*", so a
  // pattern like "*.exe" does not hide the way down.
  FillList(dialog, DID_FILES_LB,
           Search(Join(state.directory, state.pattern), FILE_READONLY | FILE_ARCHIVED, false));
  WinSetDlgItemText(dialog, DID_CURRENTDIR_TXT, Join(state.directory, state.pattern).c_str());
  state.filling = false;
}

// Makes `directory` the dialog's directory; false (and nothing changes) when it is not one.
bool ChangeDirectory(HWND dialog, FileDialogState& state, const std::string& directory) {
  if (!IsDirectory(directory)) return false;
  ULONG drive = static_cast<ULONG>(toupper(directory[0]) - 'A' + 1);
  // Takes off a trailing backslash except at a root, so that ParentOf finds the right cut: with
  // "D:\dir\" it would return "D:\dir" and not go up.
  state.directory = directory.size() > 3 && directory.back() == '\\'
                        ? directory.substr(0, directory.size() - 1)
                        : directory;
  if (drive != state.drive) {
    // Set before FillDrives, which selects the row of state.drive.
    state.drive = drive;
    FillDrives(dialog, state);
  }
  Refresh(dialog, state);
  return true;
}

// The starting specification: a directory and a pattern, "D:\dir\*.exe", a file name, a
// directory, or nothing (the current directory, every file).
void StartFrom(HWND dialog, FileDialogState& state, const std::string& spec) {
  ULONG current = 0, mapped = 0;
  DosQueryCurrentDisk(&current, &mapped);
  // Falls back to drive 3, C:, when no current disk was reported. Drive and directory must be
  // known before FullPathOf below, which resolves relative names against them.
  state.drive = current ? current : 3;
  state.directory = CurrentDirectoryOf(state.drive);
  std::string name;
  if (!spec.empty()) {
    std::string full = FullPathOf(state, spec);
    size_t cut = full.rfind('\\');
    std::string last = cut == std::string::npos ? "" : full.substr(cut + 1);
    // For "D:\x.txt" the cut is at 2, and 3 characters are kept so that the root keeps its
    // backslash. "D:\dir\*.exe" is cut at 6 into "D:\dir" and "*.exe".
    std::string before = cut == std::string::npos ? full : full.substr(0, cut == 2 ? 3 : cut);
    if (HasWildcards(last)) {
      state.pattern = last;
      if (IsDirectory(before)) state.directory = before;
    } else if (IsDirectory(full)) {
      state.directory = full;
    } else {
      name = last;
      // When the directory part does not exist, the dialog stays in the current directory but
      // still offers the file name.
      if (IsDirectory(before)) state.directory = before;
    }
  }
  // The specification may have named another drive, so the number is taken again from the letter
  // before FillDrives uses it.
  state.drive = static_cast<ULONG>(toupper(state.directory[0]) - 'A' + 1);
  if (state.directory.size() > 3 && state.directory.back() == '\\') state.directory.pop_back();
  FillDrives(dialog, state);
  Refresh(dialog, state);
  WinSetDlgItemText(dialog, DID_FILENAME_ED, (name.empty() ? state.pattern : name).c_str());
}

std::string ItemTextOf(HWND dialog, ULONG list, LONG index) {
  char buffer[CCHMAXNAME] = "";
  WinSendDlgItemMsg(dialog, list, LM_QUERYITEMTEXT, MPFROM2SHORT(index, sizeof buffer),
                    MPFROMP(buffer));
  return buffer;
}

LONG SelectionOf(HWND dialog, ULONG list) {
  // The reply is 16 bits wide, and "nothing selected" is 0xFFFF. The cast to SHORT turns that into
  // -1; without it the callers' tests for row < 0 would see 65535.
  return static_cast<SHORT>(SHORT1FROMMR(
      WinSendDlgItemMsg(dialog, list, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), MPVOID)));
}

// The one way to a DID_OK result. The request is filled in before the dismissal, which ends the
// loop in WinProcessDlg; a path longer than szFullFile is cut to fit.
void Finish(HWND dialog, FileDialogState& state, const std::string& path) {
  std::snprintf(state.request->szFullFile, sizeof state.request->szFullFile, "%s", path.c_str());
  state.request->lReturn = DID_OK;
  WinDismissDlg(dialog, DID_OK);
}

// OK: a pattern filters, a directory is entered, a file ends the dialog. An open dialog asks
// for a file that exists.
void OnOk(HWND dialog, FileDialogState& state) {
  char buffer[CCHMAXPATH] = "";
  WinQueryDlgItemText(dialog, DID_FILENAME_ED, sizeof buffer, buffer);
  std::string text = buffer;
  while (!text.empty() && text.back() == ' ') text.pop_back();
  while (!text.empty() && text.front() == ' ') text.erase(0, 1);
  // Blank input leaves the dialog open, with nothing changed.
  if (text.empty()) return;
  std::string full = FullPathOf(state, text);
  if (HasWildcards(full)) {
    size_t cut = full.rfind('\\');
    std::string directory = full.substr(0, cut == 2 ? 3 : cut);
    // Set before ChangeDirectory, because its Refresh already lists with the new pattern. If the
    // directory is refused, the explicit Refresh applies the pattern to the directory still shown.
    // Typing "*.txt" in "D:\dir" takes the first way, with "D:\dir" as the directory.
    state.pattern = full.substr(cut + 1);
    if (!ChangeDirectory(dialog, state, directory)) Refresh(dialog, state);
    WinSetDlgItemText(dialog, DID_FILENAME_ED, state.pattern.c_str());
    return;
  }
  if (IsDirectory(full)) {
    ChangeDirectory(dialog, state, full);
    WinSetDlgItemText(dialog, DID_FILENAME_ED, state.pattern.c_str());
    return;
  }
  // Without FDS_OPEN_DIALOG a name that does not exist yet is accepted, as saving a new file
  // needs.
  if ((state.request->fl & FDS_OPEN_DIALOG) && !Exists(full)) {
    std::string message = full + "\nThe file was not found.";
    WinMessageBox(HWND_DESKTOP, dialog, message.c_str(), "Open", 0,
                  MB_OK | MB_WARNING | MB_MOVEABLE);
    return;
  }
  Finish(dialog, state, full);
}

void OnControl(HWND dialog, FileDialogState& state, USHORT id, USHORT code) {
  if (state.filling) return;
  if (id == DID_DRIVE_CB && code == CBN_LBSELECT) {
    LONG row = SelectionOf(dialog, DID_DRIVE_CB);
    if (row < 0 || row >= static_cast<LONG>(state.drives.size())) return;
    ULONG drive = state.drives[static_cast<size_t>(row)];
    // FillDrives selects the current drive itself, and a notification from that must not act. It
    // would move the dialog to the drive's current directory, which need not be the one shown.
    if (drive == state.drive) return;
    if (!ChangeDirectory(dialog, state, CurrentDirectoryOf(drive))) {
      WinAlarm(HWND_DESKTOP, 0);  // not ready: stay where we are
      // A refused change left state.drive alone, so refilling puts the selection back on the drive
      // that is still shown.
      FillDrives(dialog, state);
    }
  } else if (id == DID_DIRECTORY_LB && code == LN_ENTER) {
    // Only LN_ENTER moves; merely selecting a directory does nothing, so the user can step through
    // the list.
    LONG row = SelectionOf(dialog, DID_DIRECTORY_LB);
    if (row < 0) return;
    std::string name = ItemTextOf(dialog, DID_DIRECTORY_LB, row);
    ChangeDirectory(dialog, state,
                    name == kParent ? ParentOf(state.directory) : Join(state.directory, name));
  } else if (id == DID_FILES_LB && (code == LN_SELECT || code == LN_ENTER)) {
    LONG row = SelectionOf(dialog, DID_FILES_LB);
    if (row < 0) return;
    // Done for LN_ENTER too, because OnOk takes its input from this field and not from the list.
    WinSetDlgItemText(dialog, DID_FILENAME_ED, ItemTextOf(dialog, DID_FILES_LB, row).c_str());
    if (code == LN_ENTER) OnOk(dialog, state);
  }
}

FileDialogState* StateOf(HWND dialog) {
  return static_cast<FileDialogState*>(WinQueryWindowPtr(dialog, QWL_USER));
}

MRESULT FileDialogProc(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_INITDLG) {
    auto* state = static_cast<FileDialogState*>(PVOIDFROMMP(mp2));
    // From here on StateOf finds the state. Messages that arrive before WM_INITDLG get a null
    // pointer there and go to WinDefDlgProc.
    WinSetWindowPtr(dialog, QWL_USER, state);
    // One less than CCHMAXPATH, so that the text and its terminating null fit the buffer in OnOk.
    WinSendDlgItemMsg(dialog, DID_FILENAME_ED, EM_SETTEXTLIMIT, MPFROMSHORT(CCHMAXPATH - 1),
                      MPVOID);
    if (state->request->pszOKButton) WinSetDlgItemText(dialog, DID_OK, state->request->pszOKButton);
    if (state->request->fl & FDS_SAVEAS_DIALOG)
      WinSetDlgItemText(dialog, DID_FILENAME_TXT, "Save as ~filename:");
    StartFrom(dialog, *state, state->request->szFullFile);
    if (state->request->fl & FDS_CENTER) CentreOverWindow(dialog, state->owner);
    WinSetFocus(HWND_DESKTOP, WinWindowFromID(dialog, DID_FILENAME_ED));
    // Selects the whole text, so that the first key typed replaces the suggested name or pattern.
    WinSendDlgItemMsg(dialog, DID_FILENAME_ED, EM_SETSEL, MPFROM2SHORT(0, 0x7FFF), MPVOID);
    return MRFROMSHORT(TRUE);
  }
  FileDialogState* state = StateOf(dialog);
  if (state == nullptr) return WinDefDlgProc(dialog, msg, mp1, mp2);
  switch (msg) {
    case WM_COMMAND:
      if (SHORT1FROMMP(mp1) == DID_OK) {
        OnOk(dialog, *state);
        return 0;
      }
      if (SHORT1FROMMP(mp1) == DID_CANCEL) {
        state->request->lReturn = DID_CANCEL;
        WinDismissDlg(dialog, DID_CANCEL);
      }
      // Commands end here and are not passed to WinDefDlgProc, so the dialog stays open when OnOk
      // returns without finishing.
      return 0;
    case WM_CONTROL: OnControl(dialog, *state, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1)); return 0;
    default: return WinDefDlgProc(dialog, msg, mp1, mp2);
  }
}

}  // namespace
}  // namespace korvane::pm::dlg

using namespace korvane::pm;

HWND WinFileDlg(HWND parent, HWND owner, PFILEDLG fileDlg) {
  if (fileDlg == nullptr) return NULLHANDLE;
  // Preset so that every way out except Finish reads as a cancel, including a frame that could not
  // be made.
  fileDlg->lReturn = DID_CANCEL;
  dlg::PixelDialog dialog = dlg::ConvertTemplate(dlg::kFileDialog);
  if (fileDlg->pszTitle != nullptr)
    dialog.title = fileDlg->pszTitle;
  else if (fileDlg->fl & FDS_SAVEAS_DIALOG)
    dialog.title = "Save As";
  if (!(fileDlg->fl & FDS_CENTER)) {
    dialog.x = fileDlg->x;
    dialog.y = fileDlg->y;
  }
  // A local is enough because WinProcessDlg returns only when the dialog is over, and the window
  // that points to it is destroyed before this method returns.
  dlg::FileDialogState state;
  state.request = fileDlg;
  state.owner = owner;
  HWND hwnd = dlg::CreateDialogWindow(parent ? parent : HWND_DESKTOP, owner, dlg::FileDialogProc,
                                      dialog, &state);
  if (hwnd == NULLHANDLE) return NULLHANDLE;
  WinProcessDlg(hwnd);
  WinDestroyWindow(hwnd);
  // The window is already gone, so the handle tells the caller only that the dialog ran; the
  // choice is in lReturn and szFullFile.
  return hwnd;
}
