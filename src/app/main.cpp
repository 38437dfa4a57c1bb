// The entry routine: brings the program up in a fixed order, runs the main loop, and takes
// the program down again.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/mainwindow.h"
#include "config/settings.h"
#include "ops/progress.h"
#include "ops/worker.h"
#include "pm/automation.h"
#include "panels/dirwindow.h"
#include "panels/panelmodel.h"
#include "platform/dos.h"
#include "programstate/globals.h"
#include "programstate/mainthread.h"
#include "programstate/panel.h"
#include "resources/programicon.h"
#include "resources/resources.h"
#include "settingsui/notebook.h"

namespace {

// The program directory: the first argument up to its last backslash, else up to its last
// colon, else the current drive and directory.
void DeriveProgramDir(PCSZ argument) {
  PCSZ backslash = std::strrchr(argument, '\\');
  PCSZ colon = std::strrchr(argument, ':');
  if (backslash != nullptr || colon != nullptr) {
    PCSZ end = backslash != nullptr ? backslash : colon;
    const size_t length = std::min<size_t>(static_cast<size_t>(end - argument + 1), CCHMAXPATH - 1);
    std::memcpy(programDir, argument, length);
    programDir[length] = '\0';
    return;
  }
  ULONG drive = 3, map = 0;
  DosQueryCurrentDisk(&drive, &map);
  CHAR directory[256] = "";
  ULONG size = sizeof directory;
  DosQueryCurrentDir(0, reinterpret_cast<PBYTE>(directory), &size);
  PCSZ rest = directory[0] == '\\' ? directory + 1 : directory;
  if (*rest == '\0')
    std::snprintf(programDir, CCHMAXPATH, "%c:\\", static_cast<char>('a' + drive - 1));
  else
    std::snprintf(programDir, CCHMAXPATH, "%c:\\%s\\", static_cast<char>('a' + drive - 1), rest);
}

// The command line: the program takes no arguments but --help and --version, which answer
// without opening a window. Answers the exit status, or -1 to go on starting.
int AnswerCommandLine(int argc, char** argv) {
  if (argc <= 1) return -1;
  const std::string option = argv[1];
  if (argc == 2 && (option == "--help" || option == "-h")) {
    std::printf(
        "Usage: korvane [--help | --version]\n"
        "A two-panel file manager.\n\n"
        "  --help     show this text and end\n"
        "  --version  show the version and end\n\n"
        "Settings live in Korvex.ini and drives.ini in the program's home: $KORVANE_HOME when\n"
        "set, else beside the executable, or for an installed copy $XDG_CONFIG_HOME/korvane\n"
        "(~/.config/korvane). KORVANE_DRIVES=\"C=/;D=/home/me\" maps drive letters to\n"
        "directories. See korvane(1).\n");
    return 0;
  }
  if (argc == 2 && option == "--version") {
    UnscrambleTexts();
    std::printf("%s\n", titleText);
    return 0;
  }
  if (option.size() > 1 && option[0] == '-') {
    std::fprintf(stderr, "korvane: unknown option '%s'\n", option.c_str());
  } else {
    std::fprintf(stderr, "korvane: unexpected argument '%s': korvane takes no arguments\n",
                 option.c_str());
  }
  std::fprintf(stderr, "Try 'korvane --help' for more information.\n");
  return 2;
}

// Entries of the drive table that could not be used are named once the window is up.
void ReportDriveTableFaults() {
  const std::vector<std::string> faults = korvane::platform::DriveTableFaults();
  if (faults.empty()) return;
  std::string text = "The drive table has faults:";
  for (const std::string& fault : faults) text += "\n" + fault;
  std::fprintf(stderr, "korvane: %s\n", text.c_str());
  ShowNotification(HWND_DESKTOP, text.c_str());
}

void DeleteTemporaryFiles() {
  CHAR directory[CCHMAXPATH];
  std::snprintf(directory, sizeof directory, "%s", settings.tempDir);
  const size_t length = std::strlen(directory);
  if (length == 0 || directory[length - 1] != '\\')
    std::strncat(directory, "\\", sizeof directory - length - 1);
  for (PCSZ name : {"KXMulti.Cmd", "KXAdd.Cmd", "Korvex.$$$"}) {
    CHAR path[CCHMAXPATH + 16];
    std::snprintf(path, sizeof path, "%s%s", directory, name);
    DosDelete(path);
  }
}

constexpr int kIconSize = 48;  // what window lists and task bars show, scaled by themselves

// Runs when the process ends, by whatever path: releases the window, the queue and the
// desktop connection.
void ExitHandler(ULONG) {
  if (WinIsWindow(mainAnchor, mainFrame)) WinDestroyWindow(mainFrame);
  WinDestroyMsgQueue(mainQueue);
  WinTerminate(mainAnchor);
  DosExitList(EXLST_EXIT, nullptr);
}

// Where the frame goes at the start: the stored size, within the desktop, and a place that keeps
// the frame on the desktop also after the layout has grown it to its minimum. No settings file
// can then ask for a surface beyond the screen or put the window out of reach. The stored
// values stay as they are until the user saves a placement.
RECTL StartPlacement() {
  const LONG screenCx = std::max<LONG>(1, WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN));
  const LONG screenCy = std::max<LONG>(1, WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN));
  // Below this the frame would have no client, and the layout could not grow it.
  constexpr LONG kSmallest = 160;
  const LONG minimumCx = kMinimumFrameWidth, minimumCy = MinimumFrameHeight();
  const LONG cx = std::clamp<LONG>(settings.width, std::min(kSmallest, screenCx), screenCx);
  const LONG cy = std::clamp<LONG>(settings.height, std::min(kSmallest, screenCy), screenCy);
  const LONG grownCx = std::min(std::max(cx, minimumCx), screenCx);
  const LONG grownCy = std::min(std::max(cy, minimumCy), screenCy);
  const LONG x = std::clamp<LONG>(settings.posX, 0, screenCx - grownCx);
  const LONG y = std::clamp<LONG>(settings.posY, 0, screenCy - grownCy);
  return RECTL{x, y, x + cx, y + cy};
}

}  // namespace

int main(int argc, char** argv) {
  if (int status = AnswerCommandLine(argc, argv); status >= 0) return status;
  // The home is settled before anything can read or write there, or change directory.
  const std::string homeProblem = korvane::platform::PrepareProgramHome();
  // The worker first; without it the program ends quietly.
  if (!StartWorker()) return 0;
  // The wait pointer, the anchor block, the program's texts and the message queue; without an
  // anchor block or a queue the program beeps and ends.
  waitPointer = WinQuerySysPointer(HWND_DESKTOP, SPTR_WAIT, FALSE);
  mainAnchor = WinInitialize(0);
  if (mainAnchor == NULLHANDLE) {
    DosBeep(60, 100);
    return 1;
  }
  UnscrambleTexts();
  mainQueue = WinCreateMsgQueue(mainAnchor, 0);
  if (mainQueue == NULLHANDLE) {
    DosBeep(60, 100);
    WinTerminate(mainAnchor);
    return 1;
  }
  // The window through which the worker hands the main thread its work on the panels.
  if (!StartMainThreadCalls(mainAnchor)) {
    DosBeep(60, 100);
    WinDestroyMsgQueue(mainQueue);
    WinTerminate(mainAnchor);
    return 1;
  }
  // The program directory, from the program's own path as the original desktop would have
  // given it. A home that cannot be used ends the start here, before a file is written anywhere.
  heldButton = 0;
  if (!homeProblem.empty()) {
    std::fprintf(stderr, "korvane: %s\n", homeProblem.c_str());
    ShowNotification(HWND_DESKTOP, homeProblem.c_str());
    StopWorker();
    WinDestroyMsgQueue(mainQueue);
    WinTerminate(mainAnchor);
    return 1;
  }
  const std::string programPath = korvane::platform::ProgramPathAsDrivePath();
  if (!programPath.empty()) {
    DeriveProgramDir(programPath.c_str());
  } else {
    // No drive holds the program's home: its files are still found by their host path.
    std::string home = korvane::platform::ProgramHomeHostDir();
    if (home.empty() || home.back() != '/') home += '/';
    if (home.size() < CCHMAXPATH)
      std::snprintf(programDir, CCHMAXPATH, "%s", home.c_str());
    else
      DeriveProgramDir(argc > 0 ? argv[0] : "");
  }
  // The settings file, which also makes the panel table.
  LoadSettings();
  // Should the display go away, the program ends at once, its temporary files deleted.
  korvane::pm::AddLostDisplayCleanup(DeleteTemporaryFiles);
  // The exit handler, which releases the window system whatever way the process ends.
  if (DosExitList(EXLST_ADD, ExitHandler) != NO_ERROR) {
    ShowNotification(HWND_DESKTOP, "Unable to load Exit list!");
    korvane::pm::RemoveAutomationSocket();
    std::_Exit(1);
  }
  // The program's icon for its windows on the desktop.
  const std::vector<unsigned char> icon = korvane::icon::Rgba(kIconSize);
  WinSetProgramIcon(kIconSize, icon.data());
  // The main window's class and the list control's.
  if (!WinRegisterClass(mainAnchor, titleText, MainWindowProc,
                        CS_SIZEREDRAW | CS_HITTEST | CS_SYNCPAINT, 0) ||
      !RegisterDirWindowClass(mainAnchor)) {
    ShowNotification(HWND_DESKTOP, "Init failed!");
    return 1;
  }
  // The main frame with its menu, and the client.
  ULONG createFlags = FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_SIZEBORDER | FCF_MINBUTTON |
                      FCF_MAXBUTTON | FCF_SHELLPOSITION | FCF_TASKLIST | FCF_ICON;
  mainFrame = WinCreateStdWindow(HWND_DESKTOP, 0, &createFlags, titleText, "", 0, NULLHANDLE,
                                 ID_MAINMENU, &mainClient);
  if (mainFrame == NULLHANDLE) {
    ShowNotification(HWND_DESKTOP, "Unable to create Main Window");
    return 1;
  }
  // The layout is chosen from the maximised size.
  WinSetWindowPos(mainFrame, HWND_TOP, 0, 0, 0, 0, SWP_MAXIMIZE | SWP_MOVE | SWP_SIZE);
  SWP swp{};
  WinQueryWindowPos(mainFrame, &swp);
  largeLayout = swp.cx > 850 ? 1 : 0;
  korvane::pm::SetLargeDialogUnits(largeLayout != 0);
  if (largeLayout && settings.height < 500) settings.height = 500;
  // The window manager is told the smallest size, so that it never offers a smaller one.
  WinSetMinimumTrackSize(mainFrame, kMinimumFrameWidth, MinimumFrameHeight());
  // The stored fonts and colours of the buttons and path boxes, applied by the worker.
  configChanged = driveButtonsChanged = bindingsChanged = 0;
  applyDriveButtons = 1;
  applyFunctionButtons = 1;
  applyPathBoxes = 1;
  applyLists = 0;
  WinSendMsg(objectWindow, WM_APPLYPRESENTATION, MPVOID, MPVOID);
  applyDriveButtons = 0;
  applyFunctionButtons = 0;
  applyPathBoxes = 0;
  // The stored position and size, then the frame shown, active, with its title.
  WinSetWindowPos(mainFrame, HWND_TOP, 0, 0, 0, 0, SWP_RESTORE | SWP_MOVE | SWP_SIZE);
  const RECTL place = StartPlacement();
  WinSetWindowPos(mainFrame, HWND_TOP, place.xLeft, place.yBottom, place.xRight - place.xLeft,
                  place.yTop - place.yBottom,
                  SWP_SIZE | SWP_MOVE | SWP_ZORDER | SWP_SHOW | SWP_ACTIVATE);
  WinSetWindowText(mainFrame, titleText);
  ReportDriveTableFaults();
  // The main loop, until WM_QUIT.
  QMSG qmsg;
  while (WinGetMsg(mainAnchor, &qmsg, NULLHANDLE, 0, 0)) WinDispatchMsg(mainAnchor, &qmsg);

  // Shutdown. An operation still running is told to stop and the worker is waited for before
  // anything it uses is released; its sends to this thread are served meanwhile.
  if (WorkerRunning()) {
    cancelAll = 1;
    // A wait for a started program ends as Cancel ends it; the program itself runs on.
    if (const LONG wait = awaitingProgram.exchange(0); wait != 0)
      WinPostMsg(objectWindow, WM_ENDWAIT, MPVOID, MPFROMLONG(static_cast<ULONG>(wait)));
    StopWorker();
    DeleteTemporaryFiles();
    if (WorkerRunning()) {  // stuck in a dialog: end without it
      korvane::pm::RemoveAutomationSocket();
      std::_Exit(0);
    }
  }
  ReleasePanelTable();
  settings.userFunctions.clear();
  settings.userFunctions.shrink_to_fit();
  DeleteTemporaryFiles();
  if (progressDialog != NULLHANDLE) WinDismissDlg(progressDialog, 1);
  StopWorker();
  StopMainThreadCalls();
  return 0;
}
