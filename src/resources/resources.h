// The program's resources: the main menu, dialog templates, the string table and the message
// table, described as data and made known to the window system once at start-up.
#pragma once

#include "pm/pm.h"
#include "resources/windowids.h"

// Menu and icon of the main frame.
constexpr ULONG ID_MAINMENU = 1;

// Menu commands.
constexpr ULONG IDM_KORVANE = 500;
constexpr ULONG IDM_CONFIGURE = 510;
constexpr ULONG IDM_EXIT = 511;
constexpr ULONG IDM_SAVEWINDOW = 512;
constexpr ULONG IDM_CMDLINES = 600;
constexpr ULONG IDM_OS2WIN = 610;
constexpr ULONG IDM_OS2FULL = 620;
constexpr ULONG IDM_DOSWIN = 630;
constexpr ULONG IDM_DOSFULL = 640;
constexpr ULONG IDM_HELP = 9000;
constexpr ULONG IDM_VIEWINF = 9100;
constexpr ULONG IDM_VIEWREV = 9200;
constexpr ULONG IDM_ABOUT = 9600;

// Message table: the error dialog's headers by kind of operation, a text for a failure without a
// system code, and the text of each result code at kErrorMessageBase + code.
constexpr ULONG IDMSG_UNKNOWNFAILURE = 3;
constexpr ULONG IDMSG_COPYFAILED = 103;
constexpr ULONG IDMSG_MOVEFAILED = 104;
constexpr ULONG IDMSG_DELETEFAILED = 105;
constexpr ULONG IDMSG_RENAMEFAILED = 106;
constexpr ULONG IDMSG_GETDIRFAILED = 107;
constexpr ULONG IDMSG_GETDIRFAILED2 = 108;
constexpr ULONG IDMSG_GETATTRFAILED = 109;
constexpr ULONG IDMSG_SETATTRFAILED = 110;
constexpr ULONG IDMSG_RELABELFAILED = 111;
constexpr ULONG kErrorMessageBase = 200;

// String table.
constexpr ULONG IDS_NODIRECTORY = 2;  // "<no directory read>"
constexpr ULONG IDS_OBJECTCLASS = 9;  // "Object Class"

// Makes every resource above known to the window system. Safe to call more than once.
void RegisterProgramResources();
