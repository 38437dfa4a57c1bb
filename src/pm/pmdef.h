// The window system's basic vocabulary: handles, message parameters, geometry, the system
// messages and the flags that go with them. Every value here is our own; the program depends
// only on the names and on the message numbers it defines for itself, which all lie at or above
// 500 (system messages stay below 0x0100, control messages between 0x0100 and 0x01EF).
#pragma once

#include <cstdint>

#include "platform/types.h"

typedef LHANDLE HWND;  // stale after WinDestroyWindow: every call on it fails quietly
typedef LHANDLE HAB;   // one anchor block per thread
typedef LHANDLE HMQ;
typedef LHANDLE HPOINTER;
typedef LHANDLE HMODULE;  // 0 = the program's own resources
typedef LHANDLE HAPP;
typedef LHANDLE HINI;
typedef LHANDLE HSWITCH;
typedef HWND* PHWND;
typedef const CHAR* PCCH;

namespace korvane::pm {
struct PresSpace;
}
typedef korvane::pm::PresSpace* HPS;  // valid between WinGetPS/WinBeginPaint and its release

// Message parameters and results carry a pointer-sized value.
typedef void* MPARAM;
typedef void* MRESULT;
typedef MPARAM* PMPARAM;
typedef MRESULT (*PFNWP)(HWND, ULONG, MPARAM, MPARAM);

#define MPVOID ((MPARAM)0)
#define MPFROMP(p) ((MPARAM)(void*)(p))
#define MPFROMHWND(h) ((MPARAM)(uintptr_t)(ULONG)(h))
#define MPFROMCHAR(c) ((MPARAM)(uintptr_t)(UCHAR)(c))
#define MPFROMSHORT(s) ((MPARAM)(uintptr_t)(USHORT)(s))
#define MPFROM2SHORT(lo, hi) \
  ((MPARAM)(uintptr_t)(((ULONG)(USHORT)(lo)) | (((ULONG)(USHORT)(hi)) << 16)))
#define MPFROMSH2CH(s, c1, c2)                                               \
  ((MPARAM)(uintptr_t)(((ULONG)(USHORT)(s)) | (((ULONG)(UCHAR)(c1)) << 16) | \
                       (((ULONG)(UCHAR)(c2)) << 24)))
#define MPFROMLONG(l) ((MPARAM)(uintptr_t)(ULONG)(l))

#define PVOIDFROMMP(mp) ((void*)(mp))
#define HWNDFROMMP(mp) ((HWND)(uintptr_t)(mp))
#define CHAR1FROMMP(mp) ((UCHAR)((uintptr_t)(mp)))
#define CHAR2FROMMP(mp) ((UCHAR)((uintptr_t)(mp) >> 8))
#define CHAR3FROMMP(mp) ((UCHAR)((uintptr_t)(mp) >> 16))
#define CHAR4FROMMP(mp) ((UCHAR)((uintptr_t)(mp) >> 24))
#define SHORT1FROMMP(mp) ((USHORT)((uintptr_t)(mp)))
#define SHORT2FROMMP(mp) ((USHORT)((uintptr_t)(mp) >> 16))
#define LONGFROMMP(mp) ((ULONG)((uintptr_t)(mp)))

#define MRFROMP(p) ((MRESULT)(void*)(p))
#define MRFROMSHORT(s) ((MRESULT)(uintptr_t)(USHORT)(s))
#define MRFROM2SHORT(lo, hi) \
  ((MRESULT)(uintptr_t)(((ULONG)(USHORT)(lo)) | (((ULONG)(USHORT)(hi)) << 16)))
#define MRFROMLONG(l) ((MRESULT)(uintptr_t)(ULONG)(l))
#define PVOIDFROMMR(mr) ((void*)(mr))
#define SHORT1FROMMR(mr) ((USHORT)((uintptr_t)(mr)))
#define SHORT2FROMMR(mr) ((USHORT)((uintptr_t)(mr) >> 16))
#define LONGFROMMR(mr) ((ULONG)((uintptr_t)(mr)))

#define MAKEULONG(lo, hi) ((ULONG)(((USHORT)(lo)) | (((ULONG)(USHORT)(hi)) << 16)))
#define MAKELONG(lo, hi) ((LONG)MAKEULONG(lo, hi))
#define MAKEUSHORT(lo, hi) ((USHORT)(((UCHAR)(lo)) | (((USHORT)(UCHAR)(hi)) << 8)))
#define LOUSHORT(l) ((USHORT)((ULONG)(l)))
#define HIUSHORT(l) ((USHORT)(((ULONG)(l)) >> 16))

// ---------------------------------------------------------------------------------------------
// Geometry. Pixels, origin at the lower left, y upwards, for the desktop and every window.

struct POINTL {
  LONG x;
  LONG y;
};
typedef POINTL* PPOINTL;
struct SIZEL {
  LONG cx;
  LONG cy;
};
typedef SIZEL* PSIZEL;
// A rectangle includes its lower-left and excludes its upper-right edge.
struct RECTL {
  LONG xLeft;
  LONG yBottom;
  LONG xRight;
  LONG yTop;
};
typedef RECTL* PRECTL;

struct SWP {
  ULONG fl;  // SWP_* that apply (WinQueryWindowPos reports SWP_MAXIMIZE etc.)
  LONG cy;
  LONG cx;
  LONG y;
  LONG x;
  HWND hwndInsertBehind;
  HWND hwnd;
  ULONG ulReserved1;
  ULONG ulReserved2;
};
typedef SWP* PSWP;

struct QMSG {
  HWND hwnd;
  ULONG msg;
  MPARAM mp1;
  MPARAM mp2;
  ULONG time;  // milliseconds since the window system started
  POINTL ptl;  // pointer position on the desktop when the message was queued
  ULONG reserved;
};
typedef QMSG* PQMSG;

// mp2 of WM_CREATE points at this.
struct CREATESTRUCT {
  PVOID pPresParams;
  PVOID pCtlData;
  ULONG id;
  HWND hwndInsertBehind;
  HWND hwndOwner;
  LONG cy;
  LONG cx;
  LONG y;
  LONG x;
  ULONG flStyle;
  PCSZ pszText;
  PCSZ pszClass;
  HWND hwndParent;
};
typedef CREATESTRUCT* PCREATESTRUCT;

// mp1 of WM_SETWINDOWPARAMS and WM_QUERYWINDOWPARAMS. fsStatus says which fields apply; a query
// of WPM_CCHTEXT answers the text's length in cchText, a query of WPM_TEXT copies at most
// cchText bytes (NUL included) into pszText and sets cchText to the length copied.
struct WNDPARAMS {
  ULONG fsStatus;
  ULONG cchText;
  PSZ pszText;
  ULONG cbPresParams;
  PVOID pPresParams;
  ULONG cbCtlData;
  PVOID pCtlData;
};
typedef WNDPARAMS* PWNDPARAMS;
#define WPM_TEXT 0x0001
#define WPM_CTLDATA 0x0002
#define WPM_PRESPARAMS 0x0004
#define WPM_CCHTEXT 0x0008
#define WPM_CBCTLDATA 0x0010
#define WPM_CBPRESPARAMS 0x0020

// ---------------------------------------------------------------------------------------------
// Special window handles.

#define HWND_DESKTOP ((HWND)1)
#define HWND_OBJECT ((HWND)2)
#define HWND_TOP ((HWND)3)
#define HWND_BOTTOM ((HWND)4)

// ---------------------------------------------------------------------------------------------
// System messages (below 0x0100).

#define WM_NULL 0x0000
// clang-format off
#define WM_CREATE              0x0001   // mp1 control data, mp2 PCREATESTRUCT; TRUE stops creation
                                        // (the window then hears WM_DESTROY and is gone)
#define WM_DESTROY             0x0002   // children are destroyed after their parent hears this,
                                        // and their handles go stale before the parent's
#define WM_ENABLE              0x0003   // mp1 TRUE enabled
#define WM_SHOW                0x0004   // mp1 TRUE shown
#define WM_MOVE                0x0005
#define WM_SIZE                0x0006   // mp1 old cx,cy; mp2 new cx,cy (MPFROM2SHORT)
#define WM_ADJUSTWINDOWPOS     0x0007   // mp1 PSWP, may be changed before it applies
#define WM_WINDOWPOSCHANGED    0x0008
#define WM_SETWINDOWPARAMS     0x0009
#define WM_QUERYWINDOWPARAMS   0x000A
#define WM_HITTEST             0x000B   // mp1 point (2 shorts) in window coords; HT_* result
#define WM_ACTIVATE            0x000C   // mp1 TRUE activated, mp2 the window
#define WM_SETFOCUS            0x000D   // mp1 other window, mp2 TRUE gaining the focus
#define WM_FOCUSCHANGE         0x000E
#define WM_SETSELECTION        0x000F
#define WM_COMMAND             0x0010   // mp1 command id, mp2 MPFROM2SHORT(CMDSRC_*, pointer?)
#define WM_SYSCOMMAND          0x0011   // mp1 SC_* command
#define WM_HELP                0x0012
#define WM_PAINT               0x0013
#define WM_TIMER               0x0014   // mp1 timer id
#define WM_CLOSE               0x0015   // default: post WM_QUIT (frame: to its client's queue)
#define WM_QUIT                0x0016
#define WM_CONTROL             0x0017   // mp1 MPFROM2SHORT(id, notify code), mp2 control data
#define WM_VSCROLL             0x0018   // mp1 scroll bar id, mp2 MPFROM2SHORT(pos, SB_* cmd)
#define WM_HSCROLL             0x0019
#define WM_INITMENU            0x001A
#define WM_MENUSELECT          0x001B
#define WM_MENUEND             0x001C
#define WM_DRAWITEM            0x001D   // mp1 control id, mp2 owner-draw item; TRUE = drawn
#define WM_MEASUREITEM         0x001E
#define WM_CONTROLPOINTER      0x001F   // mp1 control id, mp2 proposed HPOINTER; result HPOINTER
#define WM_QUERYDLGCODE        0x0020   // DLGC_* result
#define WM_INITDLG             0x0021   // mp1 focus window proposed, mp2 create params
#define WM_MATCHMNEMONIC       0x0022   // mp1 character; TRUE when the window's text matches
#define WM_SAVEAPPLICATION     0x0023
#define WM_ERASEBACKGROUND     0x0024
#define WM_PRESPARAMCHANGED    0x0025   // mp1 PP_* id that changed
#define WM_MINMAXFRAME         0x0026   // mp1 PSWP with SWP_MINIMIZE/MAXIMIZE/RESTORE
#define WM_APPTERMINATENOTIFY  0x0027   // mp1 HAPP, mp2 exit code
#define WM_QUERYTRACKINFO      0x0028
#define WM_TRACKFRAME          0x0029
#define WM_FORMATFRAME         0x002A
#define WM_CALCFRAMERECT       0x002B
#define WM_QUERYFRAMECTLCOUNT  0x002C
#define WM_TRANSLATEACCEL      0x002D
#define WM_SETICON             0x002E
#define WM_CONTEXTMENU         0x002F
#define WM_BEGINDRAG           0x0030
#define WM_ENDDRAG             0x0031
#define WM_CHORD               0x0032
#define WM_QUERYHELPINFO       0x0033
// clang-format on

// Mouse: mp1 the position in window coordinates as MPFROM2SHORT(x, y), mp2 MPFROM2SHORT(hit,
// KC_* shift state). WinDefWindowProc activates the window's frame on a button-down and
// otherwise drops mouse messages.
#define WM_MOUSEFIRST 0x0040
#define WM_MOUSEMOVE 0x0040
#define WM_BUTTON1DOWN 0x0041
#define WM_BUTTON1UP 0x0042
#define WM_BUTTON1DBLCLK 0x0043
#define WM_BUTTON2DOWN 0x0044
#define WM_BUTTON2UP 0x0045
#define WM_BUTTON2DBLCLK 0x0046
#define WM_BUTTON3DOWN 0x0047
#define WM_BUTTON3UP 0x0048
#define WM_BUTTON3DBLCLK 0x0049
#define WM_BUTTON1CLICK 0x004A
#define WM_BUTTON2CLICK 0x004B
// clang-format off
#define WM_MOUSEWHEEL          0x004C   // mp2 high short: +1 up, -1 down (our own)
#define WM_MOUSELAST           0x004F
// clang-format on

// Keys. mp1: MPFROMSH2CH(KC_* flags, repeat count, scan code); mp2: MPFROMCHARVKEY(character,
// VK_*). A window that does not handle WM_CHAR passes it to its owner (WinDefWindowProc does this).
#define WM_CHAR 0x0050
#define WM_VIOCHAR 0x0051
// What an input method is composing, sent to the focus window (our own): mp1 the UTF-8 text,
// valid during the message (empty when the composition ended), mp2 the cursor in it, in
// characters. The composed text itself comes as WM_CHAR once the input method gives it. 0.
#define WM_COMPOSITION 0x0052

#define WM_SEM1 0x0060
#define WM_SEM2 0x0061
#define WM_SEM3 0x0062
#define WM_SEM4 0x0063

// First number the program may give its own messages.
#define WM_USER 0x1000

// ---------------------------------------------------------------------------------------------
// Window styles (low 16 bits belong to the class, high 16 bits to the window system).

#define WS_VISIBLE 0x80000000UL
#define WS_DISABLED 0x40000000UL
#define WS_CLIPCHILDREN 0x20000000UL
#define WS_CLIPSIBLINGS 0x10000000UL
#define WS_PARENTCLIP 0x08000000UL
#define WS_SAVEBITS 0x04000000UL
#define WS_SYNCPAINT 0x02000000UL
#define WS_MINIMIZED 0x01000000UL
#define WS_MAXIMIZED 0x00800000UL
#define WS_ANIMATE 0x00400000UL
// clang-format off
#define WS_GROUP               0x00010000UL   // first control of a group (dialogs)
#define WS_TABSTOP             0x00020000UL   // Tab stops here (dialogs)
#define WS_MULTISELECT         0x00040000UL
// clang-format on

// Class styles for WinRegisterClass.
#define CS_MOVENOTIFY 0x00000001UL
// clang-format off
#define CS_SIZEREDRAW          0x00000004UL   // invalidate the whole window on every size change
#define CS_HITTEST             0x00000008UL   // send WM_HITTEST before mouse messages
#define CS_PUBLIC              0x00000010UL
#define CS_FRAME               0x00000020UL
#define CS_CLIPCHILDREN        0x20000000UL
#define CS_CLIPSIBLINGS        0x10000000UL
#define CS_PARENTCLIP          0x08000000UL
#define CS_SAVEBITS            0x04000000UL
#define CS_SYNCPAINT           0x02000000UL   // paint synchronously when invalidated
// clang-format on

// WinSetWindowPos / WinQueryWindowPos flags.
#define SWP_SIZE 0x0001
#define SWP_MOVE 0x0002
#define SWP_ZORDER 0x0004
#define SWP_SHOW 0x0008
#define SWP_HIDE 0x0010
#define SWP_NOREDRAW 0x0020
#define SWP_NOADJUST 0x0040
#define SWP_ACTIVATE 0x0080
#define SWP_DEACTIVATE 0x0100
#define SWP_EXTSTATECHANGE 0x0200
#define SWP_MINIMIZE 0x0400
#define SWP_MAXIMIZE 0x0800
#define SWP_RESTORE 0x1000
#define SWP_FOCUSACTIVATE 0x2000
#define SWP_FOCUSDEACTIVATE 0x4000
#define SWP_NOAUTOCLOSE 0x8000

// WinQueryWindow.
#define QW_NEXT 0
#define QW_PREV 1
#define QW_TOP 2
#define QW_BOTTOM 3
#define QW_OWNER 4
#define QW_PARENT 5
#define QW_NEXTTOP 6
#define QW_PREVTOP 7
#define QW_FRAMEOWNER 8

// Window words: non-negative indices are byte offsets into the class's window data.
#define QWL_USER 0
#define QWS_ID (-1)
#define QWL_STYLE (-2)
#define QWP_PFNWP (-3)
#define QWL_HMQ (-4)
#define QWS_USER 0

// Hit-test results.
#define HT_NORMAL 0
#define HT_TRANSPARENT (-1)
#define HT_DISCARD (-2)
#define HT_ERROR (-3)

// WM_COMMAND sources (low short of mp2).
#define CMDSRC_PUSHBUTTON 1
#define CMDSRC_MENU 2
#define CMDSRC_ACCELERATOR 3
#define CMDSRC_FONTDLG 4
#define CMDSRC_FILEDLG 5
#define CMDSRC_OTHER 0

// WM_SYSCOMMAND commands.
#define SC_SIZE 0x8000
#define SC_MOVE 0x8001
#define SC_MINIMIZE 0x8002
#define SC_MAXIMIZE 0x8003
#define SC_CLOSE 0x8004
#define SC_RESTORE 0x8008
#define SC_TASKMANAGER 0x8011

// Dialog codes answered to WM_QUERYDLGCODE.
#define DLGC_ENTRYFIELD 0x0001
#define DLGC_BUTTON 0x0002
#define DLGC_RADIOBUTTON 0x0004
#define DLGC_STATIC 0x0008
#define DLGC_DEFAULT 0x0010
#define DLGC_PUSHBUTTON 0x0020
#define DLGC_CHECKBOX 0x0040
#define DLGC_SCROLLBAR 0x0080
#define DLGC_MENU 0x0100
#define DLGC_TABONCLICK 0x0200
#define DLGC_MLE 0x0400

// ---------------------------------------------------------------------------------------------
// Keyboard. KC_* flags travel in the low short of WM_CHAR's mp1.

#define KC_NONE 0x0000
// clang-format off
#define KC_CHAR                0x0001   // the character in mp2 is valid
#define KC_VIRTUALKEY          0x0002   // the VK_* in mp2 is valid
#define KC_SCANCODE            0x0004   // the scan code in mp1 is valid
#define KC_SHIFT               0x0008
#define KC_CTRL                0x0010
#define KC_ALT                 0x0020
#define KC_KEYUP               0x0040
#define KC_PREVDOWN            0x0080
#define KC_LONEKEY             0x0100
#define KC_DEADKEY             0x0200
#define KC_COMPOSITE           0x0400
#define KC_INVALIDCOMP         0x0800
#define KC_TOGGLE              0x1000
#define KC_INVALIDCHAR         0x2000
// clang-format on

#define VK_BUTTON1 0x01
#define VK_BUTTON2 0x02
#define VK_BUTTON3 0x03
#define VK_BREAK 0x04
#define VK_BACKSPACE 0x05
#define VK_TAB 0x06
#define VK_BACKTAB 0x07
// clang-format off
#define VK_NEWLINE             0x08   // the main Enter key
#define VK_SHIFT               0x09
#define VK_CTRL                0x0A
#define VK_ALT                 0x0B
#define VK_ALTGRAF             0x0C
#define VK_PAUSE               0x0D
#define VK_CAPSLOCK            0x0E
#define VK_ESC                 0x0F
#define VK_SPACE               0x10
#define VK_PAGEUP              0x11
#define VK_PAGEDOWN            0x12
#define VK_END                 0x13
#define VK_HOME                0x14
#define VK_LEFT                0x15
#define VK_UP                  0x16
#define VK_RIGHT               0x17
#define VK_DOWN                0x18
#define VK_PRINTSCRN           0x19
#define VK_INSERT              0x1A
#define VK_DELETE              0x1B
#define VK_SCRLLOCK            0x1C
#define VK_NUMLOCK             0x1D
#define VK_ENTER               0x1E   // the keypad's Enter key
#define VK_SYSRQ               0x1F
#define VK_F1                  0x20
#define VK_F2                  0x21
#define VK_F3                  0x22
#define VK_F4                  0x23
#define VK_F5                  0x24
#define VK_F6                  0x25
#define VK_F7                  0x26
#define VK_F8                  0x27
#define VK_F9                  0x28
#define VK_F10                 0x29
#define VK_F11                 0x2A
#define VK_F12                 0x2B
#define VK_CONTEXTMENU         0x2C   // our own: the key that opens a context menu
#define VK_MENU                VK_F10
// clang-format on

// PC scan codes of the keys the program looks at by scan code.
#define SCAN_ESC 1
#define SCAN_BACKSPACE 14
#define SCAN_TAB 15
#define SCAN_ENTER 28
#define SCAN_SPACE 57

// Access to WM_CHAR fields.
#define CHARMSG_FS(mp1) SHORT1FROMMP(mp1)
#define CHARMSG_REPEAT(mp1) CHAR3FROMMP(mp1)
#define CHARMSG_SCANCODE(mp1) CHAR4FROMMP(mp1)
#define CHARMSG_CHR(mp2) SHORT1FROMMP(mp2)
#define CHARMSG_VKEY(mp2) SHORT2FROMMP(mp2)
// The character of a WM_CHAR is a Unicode number. CHARMSG_CHR holds its low 16 bits, as the
// program reads them, and shows a character beyond them (an emoji, a rare CJK ideograph) as
// U+FFFD; the whole number travels in the upper half of mp2, where CHARMSG_CHAR32 reads it.
static_assert(sizeof(MPARAM) >= 8, "WM_CHAR carries whole characters above the low 32 bits");
#define MPFROMCHARVKEY(ch, vk)                                                                \
  ((MPARAM)(uintptr_t)(((uint64_t)(char32_t)(ch) << 32) |                                     \
                       ((ULONG)(USHORT)((char32_t)(ch) > 0xFFFF ? 0xFFFD : (char32_t)(ch))) | \
                       (((ULONG)(USHORT)(vk)) << 16)))
#define CHARMSG_CHAR32(mp2)                           \
  ((char32_t)((uint64_t)(uintptr_t)(mp2) >> 32) != 0  \
       ? (char32_t)((uint64_t)(uintptr_t)(mp2) >> 32) \
       : (char32_t)CHARMSG_CHR(mp2))

// ---------------------------------------------------------------------------------------------
// Pointers.

#define SPTR_ARROW 1
#define SPTR_TEXT 2
#define SPTR_WAIT 3
#define SPTR_SIZE 4
#define SPTR_MOVE 5
#define SPTR_SIZENWSE 6
#define SPTR_SIZENESW 7
#define SPTR_SIZEWE 8
#define SPTR_SIZENS 9
#define SPTR_APPICON 10
#define SPTR_ILLEGAL 18
// Our own: what a drag would do if dropped here (the no-drop shape is SPTR_ILLEGAL).
#define SPTR_DRAGCOPY 19
#define SPTR_DRAGMOVE 20
#define SPTR_LAST SPTR_DRAGMOVE

// System values.
#define SV_CXSCREEN 1
#define SV_CYSCREEN 2
#define SV_CXVSCROLL 3
#define SV_CYHSCROLL 4
#define SV_CYTITLEBAR 5
#define SV_CXSIZEBORDER 6
#define SV_CYSIZEBORDER 7
#define SV_CYMENU 8
#define SV_DBLCLKTIME 9
#define SV_CXDBLCLK 10
#define SV_CYDBLCLK 11
#define SV_CXBORDER 12
#define SV_CYBORDER 13
#define SV_CXDLGFRAME 14
#define SV_CYDLGFRAME 15

// WinPeekMsg.
#define PM_REMOVE 0x0001
#define PM_NOREMOVE 0x0000

// ---------------------------------------------------------------------------------------------
// Colours: the standard palette by index, or RGB (0xRRGGBB) where a call says so.

#define CLR_ERROR (-255)
#define CLR_DEFAULT (-3)
#define CLR_WHITE (-2)
#define CLR_BLACK (-1)
#define CLR_BACKGROUND 0
#define CLR_BLUE 1
#define CLR_RED 2
#define CLR_PINK 3
#define CLR_GREEN 4
#define CLR_CYAN 5
#define CLR_YELLOW 6
#define CLR_NEUTRAL 7
#define CLR_DARKGRAY 8
#define CLR_DARKBLUE 9
#define CLR_DARKRED 10
#define CLR_DARKPINK 11
#define CLR_DARKGREEN 12
#define CLR_DARKCYAN 13
#define CLR_BROWN 14
#define CLR_PALEGRAY 15

#define RGB_BLACK 0x00000000L
#define RGB_WHITE 0x00FFFFFFL

// Presentation parameters. The index forms carry a LONG CLR_* index, the plain colour forms a
// LONG 0xRRGGBB, PP_FONTNAMESIZE a NUL-terminated "points.Face[.Style]".
#define PP_FOREGROUNDCOLOR 1
#define PP_FOREGROUNDCOLORINDEX 2
#define PP_BACKGROUNDCOLOR 3
#define PP_BACKGROUNDCOLORINDEX 4
#define PP_HILITEFOREGROUNDCOLOR 5
#define PP_HILITEFOREGROUNDCOLORINDEX 6
#define PP_HILITEBACKGROUNDCOLOR 7
#define PP_HILITEBACKGROUNDCOLORINDEX 8
#define PP_DISABLEDFOREGROUNDCOLOR 9
#define PP_DISABLEDFOREGROUNDCOLORINDEX 10
#define PP_DISABLEDBACKGROUNDCOLOR 11
#define PP_DISABLEDBACKGROUNDCOLORINDEX 12
#define PP_BORDERCOLOR 13
#define PP_BORDERCOLORINDEX 14
#define PP_FONTNAMESIZE 15
#define PP_FONTHANDLE 16
#define PP_ACTIVECOLOR 17
#define PP_ACTIVECOLORINDEX 18
#define PP_INACTIVECOLOR 19
#define PP_INACTIVECOLORINDEX 20
#define PP_ACTIVETEXTFGNDCOLOR 21
#define PP_ACTIVETEXTFGNDCOLORINDEX 22
#define PP_ACTIVETEXTBGNDCOLOR 23
#define PP_ACTIVETEXTBGNDCOLORINDEX 24
#define PP_INACTIVETEXTFGNDCOLOR 25
#define PP_INACTIVETEXTFGNDCOLORINDEX 26
#define PP_INACTIVETEXTBGNDCOLOR 27
#define PP_INACTIVETEXTBGNDCOLORINDEX 28
#define PP_MENUFOREGROUNDCOLOR 29
#define PP_MENUFOREGROUNDCOLORINDEX 30
#define PP_MENUBACKGROUNDCOLOR 31
#define PP_MENUBACKGROUNDCOLORINDEX 32
#define PP_USER 0x4000

// WinQueryPresParam options.
// Without QPF_NOINHERIT a window inherits what it does not set itself from its parent, its
// parent's parent and so on up to its top-level window (a child of the desktop), which inherits
// nothing: a dialog owned by the main window keeps its own font.
// clang-format off
#define QPF_NOINHERIT          0x0001   // look at the window itself only
#define QPF_ID1COLORINDEX      0x0002   // id1 is an index form: answer it as RGB
#define QPF_ID2COLORINDEX      0x0004
#define QPF_PURERGBCOLOR       0x0008
#define QPF_VALIDFLAGS         0x000F
// clang-format on

// Presentation parameters given at creation: a packed list of (id, cb, bytes) records.
struct PARAM {
  ULONG id;
  ULONG cb;
  BYTE ab[1];
};
typedef PARAM* PPARAM;
struct PRESPARAMS {
  ULONG cb;
  PARAM aparam[1];
};  // cb = bytes of all records that follow
typedef PRESPARAMS* PPRESPARAMS;

// Error codes reported by WinGetLastError (low 16 bits), our own.
#define PMERR_INVALID_HWND 0x1001
#define PMERR_INVALID_HAB 0x1002
#define PMERR_INVALID_PARAMETER 0x1003
#define PMERR_NOT_SAME_THREAD 0x1004
#define PMERR_RESOURCE_NOT_FOUND 0x1005
#define PMERR_ALREADY_EXISTS 0x1006
#define PMERR_NO_MSG_QUEUE 0x1007
#define PMERR_INVALID_HPS 0x1008
