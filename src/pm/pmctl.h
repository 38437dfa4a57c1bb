// The standard control classes: their class names, styles, messages and notifications.
// Control messages lie between 0x0100 and 0x01EF. Notifications reach the owner as WM_CONTROL
// with mp1 = MPFROM2SHORT(control id, notification code) and mp2 as each code says.
#pragma once

#include "pm/pmdef.h"

// Class names of the standard controls. WinCreateWindow takes these as the class.
#define WC_FRAME ((PCSZ) "#1")
#define WC_COMBOBOX ((PCSZ) "#2")
#define WC_BUTTON ((PCSZ) "#3")
#define WC_MENU ((PCSZ) "#4")
#define WC_STATIC ((PCSZ) "#5")
#define WC_ENTRYFIELD ((PCSZ) "#6")
#define WC_LISTBOX ((PCSZ) "#7")
#define WC_SCROLLBAR ((PCSZ) "#8")
#define WC_TITLEBAR ((PCSZ) "#9")
#define WC_MLE ((PCSZ) "#10")
#define WC_SPINBUTTON ((PCSZ) "#32")
#define WC_SLIDER ((PCSZ) "#38")
#define WC_NOTEBOOK ((PCSZ) "#40")
// The automation channel reports these classes by their WC_ names.

// ---------------------------------------------------------------------------------------------
// Frames (WinCreateStdWindow) and their parts.

#define FCF_TITLEBAR 0x00000001UL
#define FCF_SYSMENU 0x00000002UL
#define FCF_MENU 0x00000004UL
#define FCF_SIZEBORDER 0x00000008UL
#define FCF_MINBUTTON 0x00000010UL
#define FCF_MAXBUTTON 0x00000020UL
#define FCF_MINMAX (FCF_MINBUTTON | FCF_MAXBUTTON)
#define FCF_VERTSCROLL 0x00000040UL
#define FCF_HORZSCROLL 0x00000080UL
#define FCF_DLGBORDER 0x00000100UL
#define FCF_BORDER 0x00000200UL
#define FCF_SHELLPOSITION 0x00000400UL
#define FCF_TASKLIST 0x00000800UL
#define FCF_NOBYTEALIGN 0x00001000UL
#define FCF_NOMOVEWITHOWNER 0x00002000UL
#define FCF_ICON 0x00004000UL
#define FCF_ACCELTABLE 0x00008000UL
// clang-format off
#define FCF_STANDARD       (FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_SIZEBORDER | FCF_MINMAX | \
                            FCF_SHELLPOSITION | FCF_TASKLIST | FCF_ICON)
// clang-format on

// Frame styles (low 16 bits of a frame's style).
#define FS_ICON 0x0001
#define FS_ACCELTABLE 0x0002
#define FS_SHELLPOSITION 0x0004
#define FS_TASKLIST 0x0008
#define FS_NOBYTEALIGN 0x0010
#define FS_NOMOVEWITHOWNER 0x0020
#define FS_SYSMODAL 0x0040
#define FS_DLGBORDER 0x0080
#define FS_BORDER 0x0100
#define FS_SCREENALIGN 0x0200
#define FS_MOUSEALIGN 0x0400
#define FS_SIZEBORDER 0x0800
#define FS_AUTOICON 0x1000
// clang-format off
#define FS_NOTITLEBAR      0x4000   // our own: dialogs created without a title bar
// clang-format on

// Ids of a frame's parts.
#define FID_SYSMENU 0x8002
#define FID_TITLEBAR 0x8003
#define FID_MINMAX 0x8004
#define FID_MENU 0x8005
#define FID_VERTSCROLL 0x8006
#define FID_HORZSCROLL 0x8007
#define FID_CLIENT 0x8008

#define WM_FRAMEFIRST 0x0100
// clang-format off
#define WM_QUERYFRAMEINFO  0x0101   // answers the FCF_* flags the frame was created with
#define WM_FLASHWINDOW     0x0102
#define WM_QUERYBORDERSIZE 0x0103   // mp1 PPOINTL: filled with the border's width and height
#define WM_SETBORDERSIZE   0x0104
// clang-format on

// WM_TRACKFRAME mp1: the edges that follow the pointer until the button is released; all four
// move the frame. Answers TRUE.
#define TF_LEFT 0x0001
#define TF_RIGHT 0x0002
#define TF_TOP 0x0004
#define TF_BOTTOM 0x0008
#define TF_MOVE 0x000F

// Title bars. The frame tells its title bar whether the frame is the active window.
// clang-format off
#define TBM_SETHILITE      0x0105   // mp1 TRUE: the active look; answers TRUE
#define TBM_QUERYHILITE    0x0106
// clang-format on

// Control data of WC_FRAME (WinCreateWindow with WC_FRAME takes it; WinCreateStdWindow fills it).
struct FRAMECDATA {
  USHORT cb;            // sizeof(FRAMECDATA)
  ULONG flCreateFlags;  // FCF_*
  HMODULE hmodResources;
  ULONG idResources;  // the menu template (FCF_MENU) has this id
};
typedef FRAMECDATA* PFRAMECDATA;

// Creates a frame with the parts that *createFlags names (each a child with its FID_* id) and,
// when clientClass is not empty, a client window of that class (FID_CLIENT, owned by the frame).
// The frame is shown when frameStyle has WS_VISIBLE. Answers the frame, or NULLHANDLE when the
// frame or the client could not be created (nothing is left behind then).
HWND WinCreateStdWindow(HWND parent, ULONG frameStyle, PULONG createFlags, PCSZ clientClass,
                        PCSZ title, ULONG clientStyle, HMODULE module, ULONG resourceId,
                        PHWND client);

namespace korvane::pm {
// Height of a frame's title bar: 18 pixels in the normal layout and 22 in the large one
// (LargeDialogUnits). A dialog's own frame drawing leaves one more line for the edge below it.
LONG FrameTitleBarHeight();
// Width of the sizing border (FCF_SIZEBORDER); a maximised frame reaches this far past the
// desktop's edges, so that its border lies off the screen.
constexpr LONG kFrameSizeBorder = 4;
}  // namespace korvane::pm

// ---------------------------------------------------------------------------------------------
// Static.

#define SS_TEXT 0x0001
#define SS_GROUPBOX 0x0002
#define SS_ICON 0x0003
#define SS_BITMAP 0x0004
#define SS_FGNDRECT 0x0005
#define SS_HALFTONERECT 0x0006
#define SS_BKGNDRECT 0x0007
#define SS_FGNDFRAME 0x0008
#define SS_HALFTONEFRAME 0x0009
#define SS_BKGNDFRAME 0x000A
#define SS_SYSICON 0x000B
#define SS_AUTOSIZE 0x0040
// The text of SS_TEXT is placed with the DT_* alignment bits in its style (DT_CENTER,
// DT_VCENTER, DT_WORDBREAK, DT_MNEMONIC ...), as in WinDrawText.

// clang-format off
#define SM_SETHANDLE       0x0110   // mp1 the handle; TRUE
#define SM_QUERYHANDLE     0x0111   // answers the handle
// clang-format on

// ---------------------------------------------------------------------------------------------
// Buttons: push buttons, check boxes, radio buttons.

#define BS_PUSHBUTTON 0x0000
#define BS_CHECKBOX 0x0001
#define BS_AUTOCHECKBOX 0x0002
#define BS_RADIOBUTTON 0x0003
#define BS_AUTORADIOBUTTON 0x0004
#define BS_3STATE 0x0005
#define BS_AUTO3STATE 0x0006
#define BS_USERBUTTON 0x0007
#define BS_PRIMARYSTYLES 0x000F
#define BS_TEXT 0x0010
#define BS_MINIICON 0x0020
#define BS_HELP 0x0100
#define BS_SYSCOMMAND 0x0200
#define BS_DEFAULT 0x0400
// clang-format off
#define BS_NOPOINTERFOCUS  0x0800   // a click does not take the focus
#define BS_NOBORDER        0x1000
#define BS_NOCURSORSELECT  0x2000   // arrow keys do not select it
#define BS_AUTOSIZE        0x4000
// clang-format on

// clang-format off
#define BM_CLICK           0x0120   // mp1 TRUE: press and release as by the user
#define BM_QUERYCHECKINDEX 0x0121   // index of the checked radio button in the group; -1: none
#define BM_QUERYHILITE     0x0122   // TRUE while it shows pressed
#define BM_SETHILITE       0x0123   // mp1 TRUE shows it pressed; answers the old state
#define BM_QUERYCHECK      0x0124   // 0, 1 or 2
#define BM_SETCHECK        0x0125   // mp1 0, 1 or 2; answers the old state (an automatic radio
                                    // button checked so unchecks the rest of its group)
#define BM_SETDEFAULT      0x0126   // mp1 TRUE gives it the default button's frame; TRUE
// clang-format on

// Notifications (WM_CONTROL) and commands: a push button posts WM_COMMAND to its owner
// (CMDSRC_PUSHBUTTON), others send WM_CONTROL with these codes.
#define BN_CLICKED 1
#define BN_DBLCLICKED 2
#define BN_PAINT 3

// ---------------------------------------------------------------------------------------------
// Entry fields.

#define ES_LEFT 0x0000
#define ES_CENTER 0x0001
#define ES_RIGHT 0x0002
// clang-format off
#define ES_AUTOSCROLL      0x0004   // scroll the text to keep the cursor in view
#define ES_MARGIN          0x0008   // draw a border and leave a margin inside it
#define ES_AUTOTAB         0x0010
#define ES_READONLY        0x0020
#define ES_COMMAND         0x0040
#define ES_UNREADABLE      0x0080
#define ES_AUTOSIZE        0x0200
#define ES_ANY             0x0000
// clang-format on

// clang-format off
#define EM_QUERYCHANGED    0x0140   // TRUE when the text changed since the last query
#define EM_QUERYSEL        0x0141   // MRFROM2SHORT(first, end): characters first .. end - 1
#define EM_SETSEL          0x0142   // mp1 MPFROM2SHORT(first, last), the cursor at last; TRUE
#define EM_SETTEXTLIMIT    0x0143   // mp1 the limit in characters; the default is 32
#define EM_CUT             0x0144   // the clipboard ones answer TRUE when they did something
#define EM_COPY            0x0145
#define EM_CLEAR           0x0146
#define EM_PASTE           0x0147
#define EM_QUERYFIRSTCHAR  0x0148   // the first character shown
#define EM_SETFIRSTCHAR    0x0149   // mp1 that character; FALSE past the end
#define EM_QUERYREADONLY   0x014A
#define EM_SETREADONLY     0x014B   // mp1 TRUE read-only; answers the old state
#define EM_SETINSERTMODE   0x014C   // mp1 TRUE insert, FALSE overwrite; answers the old mode
// clang-format on

#define EN_SETFOCUS 0x0001
#define EN_KILLFOCUS 0x0002
#define EN_CHANGE 0x0004
#define EN_SCROLL 0x0008
#define EN_MEMERROR 0x0010
#define EN_OVERFLOW 0x0020
#define EN_INSERTMODETOGGLE 0x0040

// Control data of an entry field (WinCreateWindow's ctlData): the text limit in characters and
// the first selection.
struct ENTRYFDATA {
  USHORT cb;            // sizeof(ENTRYFDATA)
  USHORT cchEditLimit;  // 0 keeps the default of 32
  USHORT ichMinSel;
  USHORT ichMaxSel;
};
typedef ENTRYFDATA* PENTRYFDATA;

// ---------------------------------------------------------------------------------------------
// Scroll bars.

#define SBS_HORZ 0x0000
#define SBS_VERT 0x0001
// clang-format off
#define SBS_THUMBSIZE      0x0002   // SBM_SETTHUMBSIZE sets the slider's length
#define SBS_AUTOTRACK      0x0004
#define SBS_AUTOSIZE       0x2000   // the slider's length follows the visible part
// clang-format on

// clang-format off
#define SBM_SETSCROLLBAR   0x0160   // mp1 pos, mp2 MPFROM2SHORT(first, last); last <= first: empty
#define SBM_SETPOS         0x0161   // mp1 pos, kept within the range; TRUE
#define SBM_QUERYPOS       0x0162
#define SBM_QUERYRANGE     0x0163   // MRFROM2SHORT(first, last)
#define SBM_SETTHUMBSIZE   0x0164   // mp1 MPFROM2SHORT(visible, total)
// clang-format on

// Commands in the high short of WM_VSCROLL/WM_HSCROLL mp2; the low short is the position for
// SB_SLIDERTRACK and SB_SLIDERPOSITION.
#define SB_LINEUP 1
#define SB_LINEDOWN 2
#define SB_LINELEFT 1
#define SB_LINERIGHT 2
#define SB_PAGEUP 3
#define SB_PAGEDOWN 4
#define SB_PAGELEFT 3
#define SB_PAGERIGHT 4
#define SB_SLIDERTRACK 5
#define SB_SLIDERPOSITION 6
#define SB_ENDSCROLL 7

// ---------------------------------------------------------------------------------------------
// List boxes.

#define LS_MULTIPLESEL 0x0001
#define LS_OWNERDRAW 0x0002
#define LS_NOADJUSTPOS 0x0004
#define LS_HORZSCROLL 0x0008
#define LS_EXTENDEDSEL 0x0010

#define LIT_CURSOR (-4)
#define LIT_ERROR (-3)
#define LIT_MEMERROR (-2)
#define LIT_NONE (-1)
#define LIT_FIRST (-1)
#define LIT_END (-1)
#define LIT_SORTASCENDING (-2)
#define LIT_SORTDESCENDING (-3)

// clang-format off
#define LM_QUERYITEMCOUNT  0x0170   // Out-of-range indices answer LIT_ERROR (or FALSE, 0).
#define LM_INSERTITEM      0x0171   // mp1 index or LIT_END/LIT_SORT*, mp2 text; answers the index
#define LM_SETTOPINDEX     0x0172   // mp1 index, never past the last page; TRUE
#define LM_DELETEITEM      0x0173   // mp1 index; answers the count left
#define LM_SELECTITEM      0x0174   // mp1 index (LIT_NONE deselects all), mp2 TRUE select; TRUE;
                                    // a change sends LN_SELECT as a click does
#define LM_QUERYSELECTION  0x0175   // mp1 LIT_FIRST or an index to start after; LIT_NONE if none
#define LM_SETITEMTEXT     0x0176   // mp1 index, mp2 text; TRUE
#define LM_QUERYITEMTEXTLENGTH 0x0177 // bytes
#define LM_QUERYITEMTEXT   0x0178   // mp1 MPFROM2SHORT(index, buffer size), mp2 buffer; bytes copied
#define LM_SETITEMHANDLE   0x0179   // mp1 index, mp2 handle; TRUE
#define LM_QUERYITEMHANDLE 0x017A
#define LM_SEARCHSTRING    0x017B   // mp1 MPFROM2SHORT(LSS_*, index to start after), mp2 text
#define LM_SETITEMHEIGHT   0x017C   // mp1 pixels; TRUE
#define LM_QUERYTOPINDEX   0x017D   // LIT_NONE when empty
#define LM_DELETEALL       0x017E   // TRUE
// clang-format on

#define LSS_SUBSTRING 0x0001
#define LSS_PREFIX 0x0002
#define LSS_CASESENSITIVE 0x0004

#define LN_SELECT 1
#define LN_SETFOCUS 2
#define LN_KILLFOCUS 3
#define LN_SCROLL 4
#define LN_ENTER 5

// ---------------------------------------------------------------------------------------------
// Combination boxes (drop-down lists). They also answer the LM_ messages of their list.

#define CBS_SIMPLE 0x0001
#define CBS_DROPDOWN 0x0002
#define CBS_DROPDOWNLIST 0x0004

// clang-format off
#define CBM_SHOWLIST       0x0180   // mp1 TRUE drops the list, FALSE closes it; TRUE
#define CBM_HILITE         0x0181   // mp1 TRUE selects the field's text
#define CBM_ISLISTSHOWING  0x0182
// clang-format on

#define CBN_EFCHANGE 1
#define CBN_EFSCROLL 2
#define CBN_MEMERROR 3
#define CBN_LBSELECT 4
#define CBN_LBSCROLL 5
#define CBN_SHOWLIST 6
#define CBN_ENTER 7

// Ids of a combination box's parts: its entry field (a child) and its list (a child of the
// desktop owned by the box while it drops down; a child with CBS_SIMPLE).
#define CBID_LIST 0x7F20
#define CBID_EDIT 0x7F21

// ---------------------------------------------------------------------------------------------
// Spin buttons over an array of texts (or a numeric range).

#define SPBS_ALLCHARACTERS 0x0000
#define SPBS_NUMERICONLY 0x0001
#define SPBS_READONLY 0x0002
#define SPBS_MASTER 0x0010
#define SPBS_SERVANT 0x0000
#define SPBS_JUSTLEFT 0x0000
#define SPBS_JUSTRIGHT 0x0004
#define SPBS_JUSTCENTER 0x000C
#define SPBS_NOBORDER 0x0020
#define SPBS_FASTSPIN 0x0100

#define SPBM_OVERRIDESETLIMITS 0x0190
// clang-format off
#define SPBM_QUERYLIMITS   0x0191   // mp1 PLONG upper, mp2 PLONG lower
#define SPBM_SETTEXTLIMIT  0x0192
#define SPBM_SPINUP        0x0193   // mp1 steps
#define SPBM_SPINDOWN      0x0194
#define SPBM_QUERYVALUE    0x0195   // mp1 PVOID storage, mp2 MPFROM2SHORT(size, SPBQ_*): size 0
                                    // stores the index (array) or number as a LONG, a size the text
#define SPBM_SETARRAY      0x0196   // mp1 PSZ* texts (copied), mp2 count
#define SPBM_SETLIMITS     0x0197   // mp1 upper, mp2 lower
#define SPBM_SETCURRENTVALUE 0x0198 // mp1 the index (array) or the value
#define SPBM_SETMASTER     0x0199
// clang-format on

#define SPBQ_UPDATEIFVALID 0
#define SPBQ_ALWAYSUPDATE 1
#define SPBQ_DONOTUPDATE 3

#define SPBN_UPARROW 0x020A
#define SPBN_DOWNARROW 0x020B
#define SPBN_ENDSPIN 0x020C
#define SPBN_CHANGE 0x020D
#define SPBN_SETFOCUS 0x020E
#define SPBN_KILLFOCUS 0x020F

// ---------------------------------------------------------------------------------------------
// Sliders.

#define SLS_HORIZONTAL 0x0000
#define SLS_VERTICAL 0x0001
#define SLS_CENTER 0x0000
#define SLS_BOTTOM 0x0002
#define SLS_TOP 0x0004
#define SLS_LEFT 0x0002
#define SLS_RIGHT 0x0004
#define SLS_SNAPTOINCREMENT 0x0008
#define SLS_BUTTONSBOTTOM 0x0010
#define SLS_BUTTONSTOP 0x0020
#define SLS_BUTTONSLEFT 0x0010
#define SLS_BUTTONSRIGHT 0x0020
// clang-format off
#define SLS_OWNERDRAW      0x0040   // the owner draws parts through WM_DRAWITEM
#define SLS_READONLY       0x0080
#define SLS_RIBBONSTRIP    0x0100
#define SLS_HOMEBOTTOM     0x0000
#define SLS_HOMETOP        0x0400
#define SLS_HOMELEFT       0x0000
#define SLS_HOMERIGHT      0x0200
#define SLS_PRIMARYSCALE1  0x0000
#define SLS_PRIMARYSCALE2  0x0800
// clang-format on

#define SLM_ADDDETENT 0x01A0
#define SLM_QUERYDETENTPOS 0x01A1
#define SLM_QUERYSCALETEXT 0x01A2
#define SLM_QUERYSLIDERINFO 0x01A3
#define SLM_QUERYTICKPOS 0x01A4
#define SLM_QUERYTICKSIZE 0x01A5
#define SLM_REMOVEDETENT 0x01A6
// clang-format off
#define SLM_SETSCALETEXT   0x01A7   // mp1 tick number, mp2 text
#define SLM_SETSLIDERINFO  0x01A8   // mp1 MPFROM2SHORT(SMA_* item, SMA_* form), mp2 value
#define SLM_SETTICKSIZE    0x01A9   // mp1 MPFROM2SHORT(tick or SMA_SETALLTICKS, length)
// clang-format on

// SLM_SETSLIDERINFO / SLM_QUERYSLIDERINFO items and forms.
// clang-format off
#define SMA_SHAFTDIMENSIONS    0x0000   // mp2 MPFROM2SHORT(length, breadth)
#define SMA_SHAFTPOSITION      0x0001
#define SMA_SLIDERARMDIMENSIONS 0x0002
#define SMA_SLIDERARMPOSITION  0x0003
#define SMA_RANGEVALUE         0x0000   // form: pixels
#define SMA_INCREMENTVALUE     0x0001   // form: increments
#define SMA_SETALLTICKS        0xFFFF
// clang-format on

// Parts the owner may draw (WM_DRAWITEM with an OWNERITEM whose idItem is one of these).
#define SDA_RIBBONSTRIP 1
#define SDA_SLIDERSHAFT 2
#define SDA_BACKGROUND 3
#define SDA_SLIDERARM 4

// Notifications: WM_CONTROL mp2 is the arm's new increment.
#define SLN_CHANGE 1
#define SLN_SLIDERTRACK 2
#define SLN_SETFOCUS 3
#define SLN_KILLFOCUS 4

// Control data of WC_SLIDER. The arm stops at the primary scale's increments (scale 2 with
// SLS_PRIMARYSCALE2, else scale 1); a spacing of 0 spreads them over the shaft.
struct SLDCDATA {
  ULONG cbSize;  // sizeof(SLDCDATA)
  USHORT usScale1Increments;
  USHORT usScale1Spacing;
  USHORT usScale2Increments;
  USHORT usScale2Spacing;
};
typedef SLDCDATA* PSLDCDATA;

// mp2 of WM_DRAWITEM.
struct OWNERITEM {
  HWND hwnd;  // the control
  HPS hps;    // draw with this
  ULONG fsState;
  ULONG fsAttribute;
  ULONG fsStateOld;
  ULONG fsAttributeOld;
  RECTL rclItem;  // the part's rectangle in the control's coordinates
  LONG idItem;    // SDA_* for sliders, the item index for lists
  ULONG hItem;
};
typedef OWNERITEM* POWNERITEM;

// ---------------------------------------------------------------------------------------------
// Notebooks.

#define BKS_BACKPAGESBR 0x0001
#define BKS_BACKPAGESBL 0x0002
#define BKS_BACKPAGESTR 0x0004
#define BKS_BACKPAGESTL 0x0008
#define BKS_MAJORTABRIGHT 0x0010
#define BKS_MAJORTABLEFT 0x0020
#define BKS_MAJORTABTOP 0x0040
#define BKS_MAJORTABBOTTOM 0x0080
#define BKS_SQUARETABS 0x0000
#define BKS_ROUNDEDTABS 0x0100
#define BKS_POLYGONTABS 0x0200
#define BKS_SOLIDBIND 0x0000
#define BKS_SPIRALBIND 0x0400
#define BKS_STATUSTEXTLEFT 0x0000
#define BKS_TABTEXTCENTER 0x4000

#define BKM_CALCPAGERECT 0x01C0
#define BKM_DELETEPAGE 0x01C1
// clang-format off
#define BKM_INSERTPAGE     0x01C2   // mp1 reference page id, mp2 MPFROM2SHORT(BKA_* style, BKA_* order); answers the page id
#define BKM_INVALIDATETABS 0x01C3
#define BKM_TURNTOPAGE     0x01C4
#define BKM_QUERYPAGECOUNT 0x01C5
#define BKM_QUERYPAGEID    0x01C6
#define BKM_QUERYPAGEWINDOWHWND 0x01C7
#define BKM_QUERYTABTEXT   0x01C8
#define BKM_SETDIMENSIONS  0x01C9   // mp1 MPFROM2SHORT(width, height), mp2 BKA_MAJORTAB/MINORTAB/PAGEBUTTON
#define BKM_SETPAGEWINDOWHWND 0x01CA // mp1 page id, mp2 window
#define BKM_SETSTATUSLINETEXT 0x01CB
#define BKM_SETTABTEXT     0x01CC   // mp1 page id, mp2 text
#define BKM_SETNOTEBOOKCOLORS 0x01CD // mp1 colour, mp2 BKA_* region
#define BKM_QUERYTOPPAGEID 0x01CE
// clang-format on

// BKM_INSERTPAGE styles (low short of mp2) and orders (high short).
#define BKA_MAJOR 0x0040
#define BKA_MINOR 0x0080
#define BKA_AUTOPAGESIZE 0x0100
#define BKA_STATUSTEXTON 0x0001
#define BKA_FIRST 0x0004
#define BKA_LAST 0x0002
#define BKA_NEXT 0x0008
#define BKA_PREV 0x0010
#define BKA_TOP 0x0020
// BKM_SETDIMENSIONS parts.
#define BKA_MAJORTAB 0x0001
#define BKA_MINORTAB 0x0002
#define BKA_PAGEBUTTON 0x0100
// BKM_SETNOTEBOOKCOLORS regions.
#define BKA_BACKGROUNDPAGECOLORINDEX 0x0001
#define BKA_BACKGROUNDPAGECOLOR 0x0002
#define BKA_BACKGROUNDMAJORCOLORINDEX 0x0003
#define BKA_BACKGROUNDMAJORCOLOR 0x0004
#define BKA_BACKGROUNDMINORCOLORINDEX 0x0005
#define BKA_BACKGROUNDMINORCOLOR 0x0006
#define BKA_FOREGROUNDMAJORCOLORINDEX 0x0007
#define BKA_FOREGROUNDMAJORCOLOR 0x0008
#define BKA_FOREGROUNDMINORCOLORINDEX 0x0009
#define BKA_FOREGROUNDMINORCOLOR 0x000A

// clang-format off
#define BKN_PAGESELECTED   130   // mp2 PPAGESELECTNOTIFY
#define BKN_NEWPAGESIZE    131
#define BKN_PAGEDELETED    133
#define BKN_PAGESELECTEDPENDING 136
// clang-format on

struct PAGESELECTNOTIFY {
  HWND hwndBook;
  ULONG ulPageIdCur;
  ULONG ulPageIdNew;
};
typedef PAGESELECTNOTIFY* PPAGESELECTNOTIFY;

// BKM_DELETEPAGE mp2: what to delete (the page mp1, or every page).
#define BKA_SINGLE 0x0001
#define BKA_TAB 0x0002
#define BKA_ALL 0x0004
// BKM_QUERYTABTEXT and BKM_QUERYSTATUSLINETEXT fill this (mp2); they answer the text's length.
struct BOOKTEXT {
  PSZ pString;
  ULONG textLen;
};  // textLen: the buffer's size
typedef BOOKTEXT* PBOOKTEXT;
#define BKM_QUERYSTATUSLINETEXT 0x01CF

namespace korvane::pm {
// The notebook's page area for a notebook of cx x cy pixels with major tabs of tabWidth pixels
// on the right and back pages at the bottom right (the settings notebook's look), in the
// notebook's coordinates. The margins follow the layout (LargeDialogUnits).
RECTL NotebookPageArea(LONG cx, LONG cy, LONG tabWidth);
}  // namespace korvane::pm

// ---------------------------------------------------------------------------------------------
// Menus.

#define MS_ACTIONBAR 0x0001
#define MS_TITLEBUTTON 0x0002
#define MS_VERTICALFLIP 0x0004

#define MIT_END (-1)
#define MIT_NONE (-1)
#define MIT_MEMERROR (-1)
#define MIT_ERROR (-1)
#define MIT_FIRST (-2)
#define MIT_LAST (-3)

#define MIS_TEXT 0x0001
#define MIS_BITMAP 0x0002
#define MIS_SEPARATOR 0x0004
#define MIS_OWNERDRAW 0x0008
#define MIS_SUBMENU 0x0010
#define MIS_SYSCOMMAND 0x0040
#define MIS_HELP 0x0080
#define MIS_BREAK 0x0400

#define MIA_NODISMISS 0x0020
#define MIA_FRAMED 0x1000
#define MIA_CHECKED 0x2000
#define MIA_DISABLED 0x4000
#define MIA_HILITED 0x8000

// Menu messages. "id" is an item's id; "include submenus" TRUE also searches the submenus.
// clang-format off
#define MM_INSERTITEM      0x01E0   // mp1 PMENUITEM (iPosition MIT_END appends), mp2 text; answers the position or MIT_ERROR
#define MM_DELETEITEM      0x01E1   // mp1 MPFROM2SHORT(id, include submenus); answers the items left
#define MM_QUERYITEM       0x01E2   // mp1 MPFROM2SHORT(id, include submenus), mp2 PMENUITEM filled; answers TRUE if found
#define MM_SETITEMATTR     0x01E3   // mp1 MPFROM2SHORT(id, include submenus), mp2 MPFROM2SHORT(mask, data); TRUE if found
#define MM_QUERYITEMATTR   0x01E4   // mp1 MPFROM2SHORT(id, include submenus), mp2 mask; answers attributes & mask
#define MM_SETITEMTEXT     0x01E5   // mp1 id, mp2 text; TRUE if found
#define MM_QUERYITEMTEXT   0x01E6   // mp1 MPFROM2SHORT(id, buffer size), mp2 buffer; answers the length copied
#define MM_QUERYITEMCOUNT  0x01E7   // answers the number of items (separators included)
#define MM_SELECTITEM      0x01E8   // mp1 MPFROM2SHORT(id, include submenus): enters menu mode on it
#define MM_STARTMENUMODE   0x01E9   // mp1 TRUE: open the selected item's submenu too
#define MM_ENDMENUMODE     0x01EA   // closes every open submenu and leaves menu mode
#define MM_ITEMIDFROMPOSITION 0x01EB  // mp1 position; answers the id or MIT_ERROR
#define MM_ITEMPOSITIONFROMID 0x01EC  // mp1 MPFROM2SHORT(id, include submenus); position or MIT_NONE
#define MM_QUERYSELITEMID  0x01ED   // the selected item's id in this menu, MIT_NONE when none
#define MM_QUERYITEMRECT   0x01EE   // mp1 MPFROM2SHORT(id, include submenus), mp2 PRECTL in its menu's coordinates; TRUE if found
// clang-format on

// One menu item, for MM_INSERTITEM and MM_QUERYITEM. A submenu is a WC_MENU window (a child of
// the desktop, owned by the menu it hangs from) given as hwndSubMenu with MIS_SUBMENU.
struct MENUITEM {
  SHORT iPosition;     // MIT_END: after the last item
  USHORT afStyle;      // MIS_*
  USHORT afAttribute;  // MIA_*
  USHORT id;
  HWND hwndSubMenu;
  ULONG hItem;
};
typedef MENUITEM* PMENUITEM;

// Builds the menu bar of a frame from the program's menu template `id` (FindMenuTemplate) as
// the frame's FID_MENU child, owned by the frame. Answers the menu, or NULLHANDLE when there
// is no such template.
HWND WinLoadMenu(HWND frame, HMODULE module, ULONG id);
// Shows a menu window (a popup: any WC_MENU without MS_ACTIONBAR) with its lower-left corner at
// (x, y) of parent's coordinates (its upper-left one with PU_HANGDOWN), in menu mode, with its
// commands going to owner; PU_HCONSTRAIN and PU_VCONSTRAIN keep it on the desktop across and
// upwards. Answers TRUE when shown.
BOOL WinPopupMenu(HWND parent, HWND owner, HWND menu, LONG x, LONG y, LONG idItem, ULONG flags);
#define PU_HANGDOWN 0x0001  // our own: (x, y) is the menu's upper-left corner
#define PU_HCONSTRAIN 0x2000
#define PU_VCONSTRAIN 0x4000
