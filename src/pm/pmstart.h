// Starting programs. The session kind picks a terminal, a direct start or a DOS emulator (see
// platform/programs.h); WM_APPTERMINATENOTIFY reaches the notify window when the program ends.
#pragma once

#include "pm/pmdef.h"

#define PROG_DEFAULT 0
#define PROG_FULLSCREEN 1     // a text program, full screen
#define PROG_WINDOWABLEVIO 2  // a text program in a window
#define PROG_PM 3             // a graphical program
#define PROG_VDM 4            // a DOS program, full screen
#define PROG_WINDOWEDVDM 7    // a DOS program in a window
#define PROG_WINDOW_REAL 10
#define PROG_31_STD 14

#define SHE_VISIBLE 0x00
#define SHE_INVISIBLE 0x01
#define SHE_PROTECTED 0x02

struct PROGTYPE {
  ULONG progc;
  ULONG fbVisible;
};

struct PROGDETAILS {
  ULONG Length;  // sizeof(PROGDETAILS)
  PROGTYPE progt;
  PSZ pszTitle;
  PSZ pszExecutable;  // drive path or program name; empty = the default command processor
  PSZ pszParameters;
  PSZ pszStartupDir;  // drive path; empty = the current directory
  PSZ pszIcon;
  PSZ pszEnvironment;
  SWP swpInitial;
};
typedef PROGDETAILS* PPROGDETAILS;

#define SAF_INSTALLEDCMDLINE 0x0001
#define SAF_STARTCHILDAPP 0x0002
#define SAF_MAXIMIZED 0x0004
#define SAF_MINIMIZED 0x0008
#define SAF_BACKGROUND 0x0010

// Answers the application handle, or NULLHANDLE when the program could not be started; then
// WinGetLastError answers the starter's reason (2 not found, 3 no such start-up directory, 5
// not a program, 0x1200 not started, 0x1208 a bad parameter, 0x1530 no DOS emulator). The
// parameters are split into words without a shell (platform/programs.h); NULL takes
// pszParameters. pszStartupDir may be a drive path. The end reaches the notify window as
// WM_APPTERMINATENOTIFY (mp1 the handle, mp2 the exit status, 128 + the signal that ended it).
HAPP WinStartApp(HWND notify, PPROGDETAILS details, PCSZ parameters, PVOID reserved, ULONG flags);
BOOL WinTerminateApp(HAPP app);
