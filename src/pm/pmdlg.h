// Dialogs from templates, message boxes, the standard file and font dialogs, and the program's
// resources (menus, dialog templates, string and message tables) that they are built from.
//
// A modal dialog (WinProcessDlg, WinDlgBox, WinMessageBox, WinFileDlg, WinFontDlg) runs its loop
// on the calling thread, disables its owner's frame while it runs and keeps serving messages sent
// to the calling thread, so any thread with a queue may run one.
#pragma once

#include <vector>

#include "pm/pmctl.h"
#include "pm/pmdef.h"

// Dialogs.
//
// WinLoadDlg makes a frame of the template's size with the dialog procedure as its window
// procedure and the template's controls as children (owned by the dialog, in template order,
// which is the tab order), sends WM_INITDLG (mp1 the first tab stop, proposed for the focus;
// mp2 createParams; TRUE back means the procedure set the focus itself) and shows the dialog
// when its style has WS_VISIBLE. NULLHANDLE for an unknown template or module; a control whose
// class is unknown is left out.
HWND WinLoadDlg(HWND parent, HWND owner, PFNWP proc, HMODULE module, ULONG dialogId,
                PVOID createParams);
// Runs the modal loop on the calling thread, which must be the dialog's: shows and activates
// the dialog, disables the owner's frame until the loop ends, serves every message of the
// thread (sent ones included) and answers WinDismissDlg's result. The focus goes back where it
// was. DID_ERROR for a handle that is no dialog of this thread, or when the dialog is destroyed
// or WM_QUIT arrives (the WM_QUIT stays queued for the thread's own loop).
ULONG WinProcessDlg(HWND dialog);
ULONG WinDlgBox(HWND parent, HWND owner, PFNWP proc, HMODULE module, ULONG dialogId,
                PVOID createParams);
// Hides the dialog and ends its modal loop with result; may be called from any thread. A
// dialog that no modal loop runs (loaded with WinLoadDlg and shown modeless) is destroyed once
// its procedure has returned, since nobody else would: its handle goes stale.
BOOL WinDismissDlg(HWND dialog, ULONG result);
MRESULT WinDefDlgProc(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT WinSendDlgItemMsg(HWND dialog, ULONG id, ULONG msg, MPARAM mp1, MPARAM mp2);
BOOL WinSetDlgItemText(HWND dialog, ULONG id, PCSZ text);
ULONG WinQueryDlgItemText(HWND dialog, ULONG id, LONG cchBuffer, PSZ buffer);
BOOL WinSetDlgItemShort(HWND dialog, ULONG id, USHORT value, BOOL isSigned);
BOOL WinQueryDlgItemShort(HWND dialog, ULONG id, PSHORT result, BOOL isSigned);
HWND WinEnumDlgItem(HWND dialog, HWND item, ULONG code);
#define EDI_FIRSTTABITEM 0
#define EDI_LASTTABITEM 1
#define EDI_NEXTTABITEM 2
#define EDI_PREVTABITEM 3
#define EDI_FIRSTGROUPITEM 4
#define EDI_LASTGROUPITEM 5
#define EDI_NEXTGROUPITEM 6
#define EDI_PREVGROUPITEM 7

// Dialog results and the standard command ids. Esc in a dialog sends WM_COMMAND DID_CANCEL.
#define DID_OK 1
#define DID_CANCEL 2
#define DID_ERROR 0xFFFF

// Message boxes: modal on the calling thread; the text is word-wrapped (at most 360 pixels
// wide) and "\n" starts a line. The box is centred over its owner (the desktop without one),
// windowId becomes its window id, its buttons carry the MBID_* answers as ids, and the text is
// the window text of its control 100. Esc answers Cancel where there is one, the only button
// of a one-button box, and nothing otherwise. MB_HELP adds a Help button that sends WM_HELP to
// the owner and leaves the box open. MBID_ERROR when it cannot be shown.
ULONG WinMessageBox(HWND parent, HWND owner, PCSZ text, PCSZ caption, ULONG windowId, ULONG style);

#define MB_OK 0x0000
#define MB_OKCANCEL 0x0001
#define MB_RETRYCANCEL 0x0002
#define MB_ABORTRETRYIGNORE 0x0003
#define MB_YESNO 0x0004
#define MB_YESNOCANCEL 0x0005
#define MB_CANCEL 0x0006
#define MB_ENTER 0x0007
#define MB_ENTERCANCEL 0x0008
#define MB_NOICON 0x0000
#define MB_ICONQUESTION 0x0010
#define MB_ICONEXCLAMATION 0x0020
#define MB_ICONASTERISK 0x0030
#define MB_ICONHAND 0x0040
#define MB_QUERY MB_ICONQUESTION
#define MB_WARNING MB_ICONEXCLAMATION
#define MB_INFORMATION MB_ICONASTERISK
#define MB_CRITICAL MB_ICONHAND
#define MB_ERROR MB_CRITICAL
#define MB_DEFBUTTON1 0x0000
#define MB_DEFBUTTON2 0x0100
#define MB_DEFBUTTON3 0x0200
#define MB_APPLMODAL 0x0000
#define MB_SYSTEMMODAL 0x1000
#define MB_HELP 0x2000
#define MB_MOVEABLE 0x4000

#define MBID_OK 1
#define MBID_CANCEL 2
#define MBID_ABORT 3
#define MBID_RETRY 4
#define MBID_IGNORE 5
#define MBID_YES 6
#define MBID_NO 7
#define MBID_HELP 8
#define MBID_ENTER 9
#define MBID_ERROR 0xFFFF

// The system window colour, for dialogs that ask for it by index.
#define SYSCLR_WINDOW (-20)
#define SYSCLR_DIALOGBACKGROUND (-21)

// ---------------------------------------------------------------------------------------------
// Standard file dialog. The structure is 328 bytes; callers zero it and fill cbSize, fl,
// pszTitle and szFullFile (the starting file specification, wildcards allowed).

#define FDS_CENTER 0x00000001UL
#define FDS_CUSTOM 0x00000002UL
#define FDS_FILTERUNION 0x00000004UL
#define FDS_HELPBUTTON 0x00000008UL
#define FDS_APPLYBUTTON 0x00000010UL
#define FDS_PRELOAD_VOLINFO 0x00000020UL
#define FDS_MODELESS 0x00000040UL
#define FDS_INCLUDE_EAS 0x00000080UL
#define FDS_OPEN_DIALOG 0x00000100UL
#define FDS_SAVEAS_DIALOG 0x00000200UL
#define FDS_MULTIPLESEL 0x00000400UL
#define FDS_ENABLEFILELB 0x00000800UL

struct FILEDLG {
  ULONG cbSize;  // sizeof(FILEDLG)
  ULONG fl;      // FDS_*
  ULONG ulUser;
  LONG lReturn;  // DID_OK or DID_CANCEL when the dialog has ended
  LONG lSRC;
  PSZ pszTitle;
  PSZ pszOKButton;
  PFNWP pfnDlgProc;
  PSZ pszIType;
  PSZ* papszITypeList;
  PSZ pszIDrive;
  PSZ* papszIDriveList;
  HMODULE hMod;
  CHAR szFullFile[CCHMAXPATH];  // in: starting specification; out: the chosen file
  PSZ* papszFQFilename;
  ULONG ulFQFCount;
  USHORT usDlgId;
  SHORT x;
  SHORT y;
  SHORT sEAType;
};
typedef FILEDLG* PFILEDLG;
// Runs modally on the calling thread (FDS_MODELESS is not offered) and browses the drives of
// the drive table. lReturn is DID_OK with the chosen drive path in szFullFile, or DID_CANCEL.
// Answers a non-zero (by then stale) handle when the dialog was shown, NULLHANDLE when not.
HWND WinFileDlg(HWND parent, HWND owner, PFILEDLG fileDlg);

// Ids of the file dialog and its controls, for tests and the automation channel.
#define DID_FILE_DIALOG 256
#define DID_FILENAME_TXT 257
#define DID_FILENAME_ED 258
#define DID_DRIVE_TXT 259
#define DID_DRIVE_CB 260
#define DID_DIRECTORY_TXT 261
#define DID_DIRECTORY_LB 262
#define DID_FILES_TXT 263
#define DID_FILES_LB 264
#define DID_CURRENTDIR_TXT 265

// ---------------------------------------------------------------------------------------------
// Standard font dialog.

typedef LONG FIXED;  // 16.16 fixed point
#define MAKEFIXED(intpart, fractpart) ((FIXED)(((LONG)(intpart) << 16) | (USHORT)(fractpart)))
#define FIXEDINT(fx) ((SHORT)((fx) >> 16))

#define FNTS_CENTER 0x00000001UL
#define FNTS_CUSTOM 0x00000002UL
#define FNTS_OWNERDRAWPREVIEW 0x00000004UL
#define FNTS_HELPBUTTON 0x00000008UL
#define FNTS_APPLYBUTTON 0x00000010UL
#define FNTS_RESETBUTTON 0x00000020UL
#define FNTS_MODELESS 0x00000040UL
#define FNTS_INITFROMFATTRS 0x00000080UL
#define FNTS_BITMAPONLY 0x00000100UL
#define FNTS_VECTORONLY 0x00000200UL
#define FNTS_FIXEDWIDTHONLY 0x00000400UL
#define FNTS_PROPORTIONALONLY 0x00000800UL
#define FNTS_NOSYNTHESIZEDFONTS 0x00001000UL

struct FATTRS {
  USHORT usRecordLength;
  USHORT fsSelection;
  LONG lMatch;
  CHAR szFacename[32];
  USHORT idRegistry;
  USHORT usCodePage;
  LONG lMaxBaselineExt;
  LONG lAveCharWidth;
  USHORT fsType;
  USHORT fsFontUse;
};
typedef FATTRS* PFATTRS;

struct FONTDLG {
  ULONG cbSize;
  HPS hpsScreen;
  HPS hpsPrinter;
  PSZ pszTitle;
  PSZ pszPreview;     // the preview text
  PSZ pszPtSizeList;  // "6 8 10 12 14"
  PFNWP pfnDlgProc;
  PSZ pszFamilyname;  // in and out: the family
  FIXED fxPointSize;  // in and out: the size times 65536
  ULONG fl;           // FNTS_*
  ULONG flFlags;
  ULONG flType;
  ULONG flTypeMask;
  ULONG flStyle;
  ULONG flStyleMask;
  LONG clrFore;
  LONG clrBack;
  ULONG ulUser;
  LONG lReturn;  // DID_OK or DID_CANCEL when the dialog has ended
  LONG lSRC;
  LONG lEmHeight;
  LONG lXHeight;
  LONG lExternalLeading;
  HMODULE hMod;
  FATTRS fAttrs;  // out: szFacename holds the chosen face
  SHORT sNominalPointSize;
  USHORT usWeight;
  USHORT usWidth;
  SHORT x;
  SHORT y;
  USHORT usDlgId;
  USHORT usFamilyBufLen;  // size of pszFamilyname's buffer
  USHORT usReserved;
};
typedef FONTDLG* PFONTDLG;
// Runs modally on the calling thread. The families are the window system's own names ("Helv",
// "System VIO") and the installed families of fontconfig. lReturn is DID_OK with the family in
// pszFamilyname and fAttrs.szFacename and the size in fxPointSize, or DID_CANCEL with nothing
// changed. Answers a non-zero (by then stale) handle when shown, NULLHANDLE when not.
HWND WinFontDlg(HWND parent, HWND owner, PFONTDLG fontDlg);

// Ids of the font dialog and its controls.
#define DID_FONT_DIALOG 300
#define DID_NAME_TXT 301
#define DID_NAME 302
#define DID_SIZE_TXT 303
#define DID_SIZE 304
#define DID_SAMPLE_TXT 305
#define DID_SAMPLE 306
#define DID_RESET_BUTTON 307

// ---------------------------------------------------------------------------------------------
// Resources. The program describes its menus, dialogs and tables as data (src/resources/) and
// registers them before it creates windows; WinLoadDlg, WinCreateStdWindow(FCF_MENU),
// WinLoadString and WinLoadMessage find them by id. Module 0 is the program itself.

LONG WinLoadString(HAB hab, HMODULE module, ULONG id, LONG cchMax, PSZ buffer);
LONG WinLoadMessage(HAB hab, HMODULE module, ULONG id, LONG cchMax, PSZ buffer);

namespace korvane::pm {

// One control of a dialog template. Coordinates and sizes are dialog units, origin at the
// dialog's lower left; WinLoadDlg converts them with the layout's unit (below).
struct DialogItem {
  PCSZ className;  // WC_* or a registered class name
  PCSZ text;
  ULONG id;
  ULONG style;  // WS_* | the class's own styles
  SHORT x, y, cx, cy;
  PCSZ font = nullptr;            // PP_FONTNAMESIZE, or nullptr to inherit
  LONG foreground = CLR_DEFAULT;  // PP_FOREGROUNDCOLORINDEX, CLR_DEFAULT = inherit
  LONG background = CLR_DEFAULT;  // PP_BACKGROUNDCOLORINDEX
  PVOID ctlData = nullptr;
};

// The dialog's frame is cx by cy units plus its title bar: cy is the height below the title
// bar, so a dialog's controls and the boxes its procedure draws keep their places whether or
// not it has a title bar.
struct DialogTemplate {
  ULONG id;
  PCSZ title;          // nullptr: no title bar
  ULONG frameFlags;    // FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER ...
  ULONG style;         // WS_VISIBLE, FS_* ...
  SHORT x, y, cx, cy;  // dialog units
  PCSZ font = nullptr;
  std::vector<DialogItem> items;
};

struct MenuItem {
  PCSZ text;  // "~File"; nullptr with MIS_SEPARATOR
  ULONG id;
  ULONG style = MIS_TEXT;  // MIS_*
  ULONG attributes = 0;    // MIA_*
  std::vector<MenuItem> submenu;
};

struct MenuTemplate {
  ULONG id;
  std::vector<MenuItem> items;
};

// Registration keeps a pointer: templates are static data of the program.
void RegisterDialogTemplate(const DialogTemplate* dialog);
void RegisterMenuTemplate(const MenuTemplate* menu);
void RegisterString(ULONG id, PCSZ text);
void RegisterMessage(ULONG id, PCSZ text);
const DialogTemplate* FindDialogTemplate(ULONG id);
const MenuTemplate* FindMenuTemplate(ULONG id);

// The layout dialogs are converted for: normal (one unit = 3/2 pixel across, 2 up) or large
// (2 across, 5/2 up). The program sets it once at start-up. A position and a size convert
// independently, each rounded down (towards minus infinity): 85 units up are 170 pixels in the
// normal layout and 212 in the large one.
void SetLargeDialogUnits(bool large);
bool LargeDialogUnits();
LONG DialogUnitsToPixelsX(LONG units);
LONG DialogUnitsToPixelsY(LONG units);

}  // namespace korvane::pm
