// korvane-pmdemo: the window system on show. A frame with a menu and every standard control,
// a modal dialog run from a second thread (which has its own queue and runs WinDlgBox owned by
// the main frame), message boxes, and the standard file and font dialogs.
//
// It prints one line when the first frame is on the screen, with the time since the process
// started, so that start-up can be measured from outside.
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "demo.h"
#include "pm/pmstart.h"

namespace demo {

// Starts the window system, registers the menu, dialogs and client class, builds the main frame,
// reports the start-up time and serves messages until WM_QUIT. Menu items and the client's push
// buttons share command numbers, so both reach OnCommand through ClientProc. A second thread can
// show a dialog owned by mainFrame, which is set before the message loop starts; secondQueue tells
// the main thread whether that work is still going on. At the end the main thread keeps
// dispatching until the second thread is done, and only then destroys the frame and its own queue.
HWND mainFrame = NULLHANDLE;

namespace {

constexpr PCSZ kClientClass = "KorvaneDemo";
constexpr ULONG kMenuId = 1;
// Taken while static objects are initialised, so the time counted from it begins shortly before
// the body of main.
const auto kMainStarted = std::chrono::steady_clock::now();

const korvane::pm::MenuTemplate kMenu = {
    kMenuId,
    {
        {"~File",
         10,
         MIS_TEXT | MIS_SUBMENU,
         0,
         {
             {"~Message box...", kMessageBox},
             {"~Question...", kQuestion},
             {"~Open file...", kOpenFile},
             {"Choose ~font...", kChooseFont},
             {nullptr, 0, MIS_SEPARATOR},
             {"E~xit", kExit},
         }},
        {"~Dialogs",
         20,
         MIS_TEXT | MIS_SUBMENU,
         0,
         {
             {"~Modal dialog...", kModalDialog},
             {"Modal dialog from a ~second thread...", kModalFromThread},
             {nullptr, 0, MIS_SEPARATOR},
             {"~Large layout", kLargeLayout},
         }},
        {"~Help", 30, MIS_TEXT | MIS_SUBMENU, 0, {{"~About...", kAbout}}},
    }};

// CreateControls passes the count of 16 as a literal and selects index 15, "Pale gray"; a change
// in the number of colours has to be carried over there.
PCSZ kColours[] = {"White",      "Black",     "Blue",      "Red",       "Pink",     "Green",
                   "Cyan",       "Yellow",    "Dark gray", "Dark blue", "Dark red", "Dark pink",
                   "Dark green", "Dark cyan", "Brown",     "Pale gray"};

// Milliseconds since the process was started by the system (10 ms steps), or -1.
double MillisecondsSinceExec() {
  std::ifstream stat("/proc/self/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The second field is the program's name in brackets, which may itself hold spaces and brackets.
  // Searching from the end finds the bracket that closes it, and from there on single spaces part
  // the fields.
  size_t close = text.rfind(')');
  if (close == std::string::npos) return -1;
  // Steps over the bracket and the space behind it, to the start of field 3.
  const char* p = text.c_str() + close + 2;
  unsigned long long start = 0;
  for (int field = 3; field <= 22 && *p; ++field) {
    // Field 22 is the start time in clock ticks since boot. Each turn of the loop leaves p at the
    // beginning of the next field.
    if (field == 22) start = std::strtoull(p, nullptr, 10);
    p = std::strchr(p, ' ');
    if (!p) break;
    ++p;
  }
  timespec now{};
  // This clock also counts from boot and includes time spent suspended, so the two can be
  // subtracted. With 100 ticks a second, a start of 12345 ticks is 123450 ms; at 123.6 s after
  // boot the result is 150 ms.
  clock_gettime(CLOCK_BOOTTIME, &now);
  double nowMs = now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
  return nowMs - start * 1000.0 / sysconf(_SC_CLK_TCK);
}

// The client is parent and owner at once: the control is placed in its coordinates and sends its
// notifications to ClientProc. The optional data is handed to the control as it is created; the
// slider makes use of it.
HWND Control(HWND client, PCSZ cls, PCSZ text, ULONG style, LONG x, LONG y, LONG cx, LONG cy,
             ULONG id, PVOID data = nullptr) {
  return WinCreateWindow(client, cls, text, WS_VISIBLE | style, x, y, cx, cy, client, HWND_TOP, id,
                         data, nullptr);
}

// The page has to exist first, because the number returned by BKM_INSERTPAGE names it in the later
// messages. The dialog is created as a child of the notebook and then tied to the page, whose size
// it follows through BKA_AUTOPAGESIZE. Its template must be registered by then; if it cannot be
// loaded, the page keeps its tab but stays empty.
void InsertPage(HWND notebook, PCSZ tab, ULONG dialogId, HWND owner) {
  ULONG page = LONGFROMMR(WinSendMsg(notebook, BKM_INSERTPAGE, MPVOID,
                                     MPFROM2SHORT(BKA_MAJOR | BKA_AUTOPAGESIZE, BKA_LAST)));
  WinSendMsg(notebook, BKM_SETTABTEXT, MPFROMLONG(page), MPFROMP(tab));
  HWND dialog = WinLoadDlg(notebook, owner, PageProc, NULLHANDLE, dialogId, nullptr);
  if (dialog != NULLHANDLE)
    WinSendMsg(notebook, BKM_SETPAGEWINDOWHWND, MPFROMLONG(page), MPFROMHWND(dialog));
}

// Every control the window system offers, each with something in it.
void CreateControls(HWND client) {
  // Control 10 doubles as the status line: OnCommand writes answers and results into it, and
  // ShowFontDialog shows the chosen font on it.
  Control(client, WC_STATIC, "Every control of the window system; the menu opens dialogs.",
          SS_TEXT | DT_LEFT | DT_VCENTER, 12, 440, 600, 16, 10);
  // The push buttons carry the menu's command numbers as their own, so pressing one runs the same
  // case of OnCommand as the menu item.
  Control(client, WC_BUTTON, "~Message box", BS_PUSHBUTTON | WS_TABSTOP, 12, 12, 110, 26,
          kMessageBox);
  Control(client, WC_BUTTON, "Open ~file", BS_PUSHBUTTON | WS_TABSTOP, 128, 12, 110, 26, kOpenFile);
  Control(client, WC_BUTTON, "F~ont", BS_PUSHBUTTON | WS_TABSTOP, 244, 12, 110, 26, kChooseFont);
  Control(client, WC_BUTTON, "Dialog from ~thread", BS_PUSHBUTTON | BS_DEFAULT | WS_TABSTOP, 360,
          12, 150, 26, kModalFromThread);

  Control(client, WC_BUTTON, "~Check box", BS_AUTOCHECKBOX | WS_TABSTOP, 12, 400, 140, 20, 11);
  Control(client, WC_BUTTON, "Radio ~one", BS_AUTORADIOBUTTON | WS_TABSTOP | WS_GROUP, 12, 376, 140,
          20, 12);
  // No WS_GROUP here, so this button joins the group begun by control 12 and the two exclude each
  // other.
  Control(client, WC_BUTTON, "Radio t~wo", BS_AUTORADIOBUTTON, 12, 354, 140, 20, 13);
  WinSendMsg(WinWindowFromID(client, 12), BM_SETCHECK, MPFROMSHORT(1), MPVOID);

  HWND entry = Control(client, WC_ENTRYFIELD, "D:\\korvane\\Korvex.ini",
                       ES_MARGIN | ES_AUTOSCROLL | WS_TABSTOP, 14, 324, 196, 16, 14);
  // Makes room for a file path, since ShowFileDialog writes the chosen name into this field.
  WinSendMsg(entry, EM_SETTEXTLIMIT, MPFROMSHORT(260), MPVOID);

  HWND list = Control(client, WC_LISTBOX, "", WS_TABSTOP, 12, 140, 196, 170, 15);
  for (int i = 1; i <= 30; ++i) {
    std::string row = "List row " + std::to_string(i);
    // row lasts for one turn of the loop; the send has returned before its text goes away.
    WinSendMsg(list, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(row.c_str()));
  }
  // Items count from 0, so 2 selects "List row 3"; in the combo box below, 1 selects the D: drive.
  WinSendMsg(list, LM_SELECTITEM, MPFROMSHORT(2), MPFROMSHORT(TRUE));

  HWND combo =
      Control(client, WC_COMBOBOX, "", CBS_DROPDOWNLIST | WS_TABSTOP, 220, 220, 150, 100, 16);
  for (PCSZ drive : {"C:  [system]", "D:  [home]", "E:", "F:"}) {
    WinSendMsg(combo, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(drive));
  }
  WinSendMsg(combo, LM_SELECTITEM, MPFROMSHORT(1), MPFROMSHORT(TRUE));

  HWND spin = Control(client, WC_SPINBUTTON, "", SPBS_READONLY | SPBS_MASTER | WS_TABSTOP, 220, 190,
                      150, 22, 17);
  WinSendMsg(spin, SPBM_SETARRAY, MPFROMP(kColours), MPFROMLONG(16));
  WinSendMsg(spin, SPBM_SETCURRENTVALUE, MPFROMLONG(15), MPVOID);

  // Eleven increments give the arm the positions 0 to 10, and a spacing of 0 lets the slider work
  // out the distance itself. The arm is set to 4 below, the fifth position.
  SLDCDATA slider{sizeof(SLDCDATA), 11, 0, 0, 0};
  HWND sliderWindow =
      Control(client, WC_SLIDER, "", SLS_HORIZONTAL | SLS_BOTTOM | SLS_RIBBONSTRIP | WS_TABSTOP,
              220, 130, 150, 50, 18, &slider);
  WinSendMsg(sliderWindow, SLM_SETTICKSIZE, MPFROM2SHORT(SMA_SETALLTICKS, 4), MPVOID);
  WinSendMsg(sliderWindow, SLM_SETSLIDERINFO,
             MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_INCREMENTVALUE), MPFROMLONG(4));

  HWND scroll = Control(client, WC_SCROLLBAR, "", SBS_VERT, 380, 130, 18, 290, 19);
  WinSendMsg(scroll, SBM_SETSCROLLBAR, MPFROMSHORT(20), MPFROM2SHORT(0, 100));

  HWND notebook = Control(client, WC_NOTEBOOK, "",
                          BKS_BACKPAGESBR | BKS_MAJORTABRIGHT | BKS_SQUARETABS | WS_TABSTOP, 410,
                          60, 360, 300, 20);
  WinSendMsg(notebook, BKM_SETDIMENSIONS, MPFROM2SHORT(90, 26), MPFROMSHORT(BKA_MAJORTAB));
  WinSendMsg(notebook, BKM_SETNOTEBOOKCOLORS, MPFROMLONG(CLR_PALEGRAY),
             MPFROMLONG(BKA_BACKGROUNDPAGECOLORINDEX));
  InsertPage(notebook, "~General", kPageOne, client);
  InsertPage(notebook, "~Drives", kPageTwo, client);
}

void ShowFileDialog(HWND client) {
  // Zeroed first, so that the fields not set below hold no stray values; cbSize tells the dialog
  // which structure it was given.
  FILEDLG fileDlg{};
  fileDlg.cbSize = sizeof fileDlg;
  fileDlg.fl = FDS_OPEN_DIALOG | FDS_CENTER;
  fileDlg.pszTitle = const_cast<PSZ>("Select argument file..");
  // szFullFile works both ways: it goes in as the pattern for the list and comes back as the full
  // name of the chosen file.
  std::snprintf(fileDlg.szFullFile, sizeof fileDlg.szFullFile, "*");
  // The call's result says that the dialog ran, lReturn which button ended it. Both are needed:
  // after Cancel the entry field keeps its text.
  if (WinFileDlg(HWND_DESKTOP, client, &fileDlg) && fileDlg.lReturn == DID_OK) {
    WinSetDlgItemText(client, 14, fileDlg.szFullFile);
  }
}

void ShowFontDialog(HWND client) {
  // Static, so the next call opens with the last choice. The dialog gets family as its buffer for
  // the name, while points is taken over only after OK.
  static char family[32] = "Helv";
  static LONG points = 10;
  FONTDLG fontDlg{};
  fontDlg.cbSize = sizeof fontDlg;
  fontDlg.pszPreview = const_cast<PSZ>("Korvane");
  fontDlg.pszPtSizeList = const_cast<PSZ>("6 8 10 12 14");
  fontDlg.pszFamilyname = family;
  fontDlg.usFamilyBufLen = sizeof family;
  // Sizes are fixed-point numbers with the whole part in the upper 16 bits: 10 goes in as
  // 0x000A0000, and FIXEDINT takes the whole part back out.
  fontDlg.fxPointSize = MAKEFIXED(points, 0);
  fontDlg.fl = FNTS_CENTER | FNTS_RESETBUTTON;
  fontDlg.clrFore = CLR_BLACK;
  fontDlg.clrBack = SYSCLR_WINDOW;
  if (WinFontDlg(HWND_DESKTOP, client, &fontDlg) && fontDlg.lReturn == DID_OK) {
    points = FIXEDINT(fontDlg.fxPointSize);
    // Builds the "size.face" form that PP_FONTNAMESIZE expects: 12 points of Helv become
    // "12.Helv".
    std::string font = std::to_string(points) + "." + fontDlg.fAttrs.szFacename;
    HWND label = WinWindowFromID(client, 10);
    WinSetPresParam(label, PP_FONTNAMESIZE, static_cast<ULONG>(font.size() + 1),
                    const_cast<char*>(font.c_str()));
    WinSetWindowText(label, ("The label's font is now " + font).c_str());
  }
}

// The second thread, while it runs, and its queue, so that the end of the program can stop it.
std::thread secondThread;
// Serves as the running flag too: NULLHANDLE means that no second thread is at its dialogs. It is
// atomic because the second thread writes it while the main thread reads it. The thread clears it
// before destroying the queue, so that a later reader does not pick up a dead handle.
std::atomic<HMQ> secondQueue{NULLHANDLE};

// The worker of the program runs its dialogs like this: a thread with a queue of its own shows
// a modal dialog owned by the main frame, which stays disabled until it ends. One at a time.
void DialogFromSecondThread() {
  if (secondQueue.load() != NULLHANDLE) return;
  // A thread that has run to its end still counts as joinable, and assigning to a joinable
  // std::thread terminates the program. The old one is therefore joined before a new one takes its
  // place.
  if (secondThread.joinable()) secondThread.join();
  secondThread = std::thread([] {
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    secondQueue = hmq;
    // Blocks this thread until the dialog ends. The text reaches SettingsDialogProc as mp2 and
    // fills the name field; being a literal, it outlasts the thread.
    ULONG result = WinDlgBox(HWND_DESKTOP, mainFrame, SettingsDialogProc, NULLHANDLE,
                             kSettingsDialog, const_cast<char*>("run by the second thread"));
    std::string text = "The dialog on the second thread ended with " + std::to_string(result) + ".";
    WinMessageBox(HWND_DESKTOP, mainFrame, text.c_str(), "Korvane demo", 98,
                  MB_OK | MB_INFORMATION | MB_MOVEABLE);
    secondQueue = NULLHANDLE;
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
  });
}

// WM_QUIT ends the second thread's modal loops one after the other (each leaves it queued for
// the next), so the thread ends and can be waited for.
// While it winds down it may still send to our windows (its dialog enables the main frame
// again), so this thread keeps serving them until it is gone.
void StopSecondThread(HAB hab) {
  HMQ queue = secondQueue.load();
  if (queue != NULLHANDLE) WinPostQueueMsg(queue, WM_QUIT, MPVOID, MPVOID);
  QMSG qmsg;
  // Joining straight away could hang: a message sent by the second thread to a window of this one
  // waits for this thread, which would itself be waiting in join.
  while (secondQueue.load() != NULLHANDLE) {
    // WinPeekMsg returns at once when the queue is empty, so the flag is looked at again even if
    // no message comes; the short sleep keeps the loop from spinning. A stray WM_QUIT is dropped,
    // since the main loop has already ended.
    if (WinPeekMsg(hab, &qmsg, NULLHANDLE, 0, 0, PM_REMOVE)) {
      if (qmsg.msg != WM_QUIT) WinDispatchMsg(hab, &qmsg);
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  // The flag is cleared before the thread's last calls, so the join waits for it to destroy its
  // queue and finish. It also collects a thread that ended long before.
  if (secondThread.joinable()) secondThread.join();
}

// The cases that open a dialog on this thread stay inside their call until it closes. Meanwhile
// the dialog's own loop dispatches messages, so ClientProc can be entered again before this
// function returns.
MRESULT OnCommand(HWND client, ULONG command) {
  switch (command) {
    case kMessageBox:
      WinMessageBox(HWND_DESKTOP, client,
                    "A message box wraps a long text to a sensible width, and a new line starts "
                    "where the text "
                    "says so.\nThis is the second paragraph.",
                    "Korvane notification!", 99, MB_OK | MB_WARNING | MB_MOVEABLE);
      break;
    case kQuestion: {
      ULONG answer = WinMessageBox(HWND_DESKTOP, client, "Do you really want to quit Korvane?",
                                   "Korvane - Busy Warning!", 0,
                                   MB_YESNOCANCEL | MB_QUERY | MB_DEFBUTTON2 | MB_MOVEABLE);
      WinSetDlgItemText(client, 10, ("The answer was " + std::to_string(answer)).c_str());
      break;
    }
    case kOpenFile: ShowFileDialog(client); break;
    case kChooseFont: ShowFontDialog(client); break;
    // Posted rather than sent, so this command is finished first. WM_CLOSE then falls to
    // WinDefWindowProc, which posts the WM_QUIT that ends the main loop.
    case kExit: WinPostMsg(client, WM_CLOSE, MPVOID, MPVOID); break;
    case kModalDialog: {
      ULONG result = WinDlgBox(HWND_DESKTOP, mainFrame, SettingsDialogProc, NULLHANDLE,
                               kSettingsDialog, nullptr);
      WinSetDlgItemText(client, 10, ("The dialog ended with " + std::to_string(result)).c_str());
      break;
    }
    case kModalFromThread: DialogFromSecondThread(); break;
    case kLargeLayout: {
      korvane::pm::SetLargeDialogUnits(!korvane::pm::LargeDialogUnits());
      HWND menu = WinWindowFromID(mainFrame, FID_MENU);
      // TRUE makes the menu search its submenus, which is needed because the item sits below
      // "Dialogs". The second parameter is a mask and a value: MIA_CHECKED with 0 takes the mark
      // away. The value is read back after the switch, so the mark shows the setting now in force.
      WinSendMsg(menu, MM_SETITEMATTR, MPFROM2SHORT(kLargeLayout, TRUE),
                 MPFROM2SHORT(MIA_CHECKED, korvane::pm::LargeDialogUnits() ? MIA_CHECKED : 0));
      break;
    }
    case kAbout:
      WinDlgBox(HWND_DESKTOP, mainFrame, AboutDialogProc, NULLHANDLE, kAboutDialog, nullptr);
      break;
    default: break;
  }
  return 0;
}

MRESULT ClientProc(HWND client, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_CREATE:  // answers FALSE: go on creating
      // Runs inside WinCreateStdWindow, before mainFrame has been assigned, so the controls are
      // built from the client's handle alone.
      CreateControls(client);
      return MRFROMSHORT(FALSE);
    // The low 16 bits of mp1 hold the command number, from a menu item and from a button alike.
    case WM_COMMAND: return OnCommand(client, SHORT1FROMMP(mp1));
    case WM_PAINT: {
      RECTL invalid{};
      HPS hps = WinBeginPaint(client, NULLHANDLE, &invalid);
      WinFillRect(hps, &invalid, CLR_PALEGRAY);
      WinEndPaint(hps);
      return 0;
    }
    default: return WinDefWindowProc(client, msg, mp1, mp2);
  }
}

}  // namespace
}  // namespace demo

int main() {
  using namespace demo;
  // The backend picks SDL's software renderer and the window system opens the automation
  // channel itself when KORVANE_AUTOMATION is set.
  HAB hab = WinInitialize(0);
  // The queue needs the anchor block, so a failed WinInitialize skips this call and both failures
  // end in the one test below.
  HMQ hmq = hab ? WinCreateMsgQueue(hab, 0) : NULLHANDLE;
  if (hmq == NULLHANDLE) {
    std::fprintf(stderr, "korvane-pmdemo: no window system\n");
    return 1;
  }
  // The registrations must come before the frame is created: WinCreateStdWindow finds the menu by
  // kMenuId and the client by its class name, and creating the client already loads the notebook's
  // page dialogs.
  korvane::pm::RegisterMenuTemplate(&kMenu);
  RegisterDemoResources();
  WinRegisterClass(hab, kClientClass, ClientProc, CS_SIZEREDRAW, 0);
  ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_SIZEBORDER | FCF_MINMAX | FCF_TASKLIST;
  HWND client = NULLHANDLE;
  mainFrame = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, kClientClass,
                                 "Korvane window-system demo", 0, NULLHANDLE, kMenuId, &client);
  if (mainFrame == NULLHANDLE) {
    std::fprintf(stderr, "korvane-pmdemo: the main window could not be created\n");
    return 1;
  }
  LONG cx = std::min<LONG>(800, WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN));
  LONG cy = std::min<LONG>(560, WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN));
  // The frame was created hidden and is sized, placed and shown in one call. Since y counts from
  // the bottom, the subtraction leaves 40 pixels above the frame: a screen 1024 high and a frame
  // of 560 give y = 424.
  WinSetWindowPos(mainFrame, HWND_TOP, 40, WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN) - cy - 40,
                  cx, cy, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ACTIVATE | SWP_ZORDER);
  // Has the frame painted now instead of when the loop gets to it, so the times taken next include
  // the painting.
  WinUpdateWindow(mainFrame);
  double sinceMain =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - kMainStarted)
          .count();
  std::fprintf(stderr,
               "korvane-pmdemo: first frame on screen %.1f ms after start (%.1f ms after main)\n",
               MillisecondsSinceExec(), sinceMain);

  // WinGetMsg returns FALSE when it takes WM_QUIT, which ends the loop.
  QMSG qmsg;
  while (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0)) WinDispatchMsg(hab, &qmsg);
  // Has to come before the frame is destroyed, because the second thread's dialog is owned by it
  // and enables it again on closing.
  StopSecondThread(hab);
  WinDestroyWindow(mainFrame);
  WinDestroyMsgQueue(hmq);
  WinTerminate(hab);
  return 0;
}
