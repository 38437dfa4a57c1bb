// WC_FRAME and WinCreateStdWindow: a top-level window made of parts, each a child with its
// FID_* id, laid out from the top down inside the border:
//
//   sizing border (FCF_SIZEBORDER, 4 pixels) or dialog edge (FCF_DLGBORDER) or line (FCF_BORDER)
//   [system menu][        title bar        ][min][max]     one row, FrameTitleBarHeight() high
//   [menu bar                                       ]     FCF_MENU
//   [client (FID_CLIENT)                            ]     the rest
//
// Maximise, minimise and restore: core keeps the state and the restore rectangle and sends
// WM_MINMAXFRAME (mp1 the SWP about to apply) before it moves the frame. The frame widens a
// maximised rectangle by its border so the border lies off the desktop, parks a minimised frame
// at the lower left as a small bar showing its system menu and title (the client is hidden and
// sized 0 x 0, its children untouched; a double click on the title, or Restore in the system
// menu, restores it), then passes WM_MINMAXFRAME on to the client.
//
// The frame passes its menus' WM_COMMAND, WM_INITMENU, WM_MENUSELECT and WM_MENUEND to the
// client, and WM_SYSCOMMAND SC_CLOSE becomes WM_CLOSE to the client (or, without a client, to
// the frame itself, so that a dialog's procedure hears it). Keys that reach the frame through
// the owner chain: F10 and Alt+letter go to the menu bar, Alt+F4 closes, Alt+Space opens the
// system menu; a frame inside a notebook (a notebook page) passes the rest to the notebook.
#include <algorithm>
#include <atomic>
#include <mutex>
#include <unordered_map>

#include "pm/controls/ctlcommon.h"
#include "pm/controls/frame.h"
#include "pm/core/internal.h"

namespace korvane::pm {
namespace {

using namespace ctl;

// The window words: QWL_USER (a pointer's room) stays the program's, our data follows it.
constexpr LONG kFrameDataWord = sizeof(void*);
constexpr LONG kMinimizedWidth = 160;
constexpr LONG kMinimizedBorder = 2;
constexpr LONG kCornerZone = 16;  // how far along an edge a corner's sizing reaches

struct FrameData {
  HWND hwnd = NULLHANDLE;
  ULONG flags = 0;  // FCF_*
  // Tracking (moving or sizing by the pointer).
  USHORT track = 0;
  bool trackUntilClick = false;  // started from the system menu: ends with a click
  POINTL anchor{0, 0};
  POINTL keyed{0, 0};  // how far the arrow keys moved it beyond the pointer
  SWP start{};
  HWND focusBeforeTracking = NULLHANDLE;  // tracking by keys holds the focus, then gives it back
  HWND focusWhileTracking = NULLHANDLE;   // the frame, or the client it handed the focus to
  // Where a restore puts the frame back: its place before it was maximised or minimised.
  bool haveRestore = false;
  SWP restore{};
};

FrameData* DataOf(HWND hwnd) { return WindowData<FrameData>(hwnd, kFrameDataWord); }

// Frames by handle, for finding a free parking place for a minimised one.
struct PublishedFrame {
  bool minimized = false;
};
std::mutex publishedLock;
std::unordered_map<uint32_t, PublishedFrame> published;

LONG BorderWidth(ULONG flags, bool minimized) {
  if (minimized) return kMinimizedBorder;
  if (flags & FCF_SIZEBORDER) return kFrameSizeBorder;
  if (flags & FCF_BORDER) return 1;
  return 0;  // a dialog's edge is drawn inside its own area (one pixel), under its title bar
}

// Where the client and menu start: a dialog edge takes one pixel that the title bar covers.
LONG ContentInset(ULONG flags, bool minimized) {
  LONG b = BorderWidth(flags, minimized);
  return (flags & FCF_DLGBORDER) && b == 0 ? 1 : b;
}

// A maximised frame lies with its border off the desktop. A window manager that keeps the
// maximised window within the desktop leaves no room for that: the frame then shows no border,
// and its parts and client lie where they would have lain.
bool BorderHidden(HWND frame, const SWP& swp) {
  if (!(WinQueryWindowULong(frame, QWL_STYLE) & WS_MAXIMIZED)) return false;
  return swp.x >= 0 && swp.y >= 0 && swp.cx >= WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN) &&
         swp.cy >= WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
}

HWND Part(HWND frame, ULONG id) { return WinWindowFromID(frame, id); }

void Place(HWND part, LONG x, LONG y, LONG cx, LONG cy) {
  if (!part) return;
  WinSetWindowPos(part, NULLHANDLE, x, y, std::max<LONG>(cx, 0), std::max<LONG>(cy, 0),
                  SWP_MOVE | SWP_SIZE | SWP_SHOW);
}

void Hide(HWND part) {
  if (part) WinSetWindowPos(part, NULLHANDLE, 0, 0, 0, 0, SWP_HIDE);
}

// Lays the parts out for the frame's size and state.
void FormatFrame(FrameData* f) {
  HWND hwnd = f->hwnd;
  SWP swp{};
  if (!WinQueryWindowPos(hwnd, &swp)) return;
  ULONG style = WinQueryWindowULong(hwnd, QWL_STYLE);
  bool minimized = (style & WS_MINIMIZED) != 0, maximized = (style & WS_MAXIMIZED) != 0;
  bool hidden = BorderHidden(hwnd, swp);
  LONG b = hidden ? 0 : BorderWidth(f->flags, minimized);
  LONG inset = hidden ? 0 : ContentInset(f->flags, minimized);
  LONG th = FrameTitleBarHeight();
  HWND sys = Part(hwnd, FID_SYSMENU), title = Part(hwnd, FID_TITLEBAR),
       minmax = Part(hwnd, FID_MINMAX);
  HWND menu = Part(hwnd, FID_MENU), client = Part(hwnd, FID_CLIENT);
  if (minmax) ShowRestoreButton(minmax, maximized);

  LONG top = swp.cy - b, left = b, right = swp.cx - b;
  if (sys || title || minmax) {
    LONG rowTop = minimized ? swp.cy - b : top;
    LONG rowH = minimized ? swp.cy - 2 * b : th;
    LONG titleLeft = left, titleRight = right;
    if (sys) {
      Place(sys, left, rowTop - rowH, rowH, rowH);
      titleLeft += rowH;
    }
    if (minmax && !minimized) {
      LONG n = (LONG)SHORT1FROMMR(WinSendMsg(minmax, MM_QUERYITEMCOUNT, 0, 0));
      Place(minmax, right - n * th, rowTop - th, n * th, th);
      titleRight -= n * th;
    } else {
      Hide(minmax);
    }
    if (title) {
      Place(title, titleLeft, rowTop - rowH, titleRight - titleLeft, rowH);
    }
    top -= th;
  }
  if (minimized) {
    // The client hears a size of 0 x 0 (its children stay where they are) and is hidden; the
    // restore gives it its size back, so it hears that too.
    Hide(menu);
    if (client) WinSetWindowPos(client, NULLHANDLE, 0, 0, 0, 0, SWP_SIZE | SWP_HIDE);
  } else {
    if (menu) {
      LONG mh = MenuBarHeight(menu);
      Place(menu, inset, top - mh, swp.cx - 2 * inset, mh);
      top -= mh;
    }
    if (client) Place(client, inset, inset, swp.cx - 2 * inset, top - inset);
  }

  std::lock_guard<std::mutex> lock(publishedLock);
  published[hwnd].minimized = minimized;
}

void Paint(FrameData* f) {
  HPS hps = BeginPaint(f->hwnd, nullptr);
  if (!hps) return;
  RECTL r = ClientRect(f->hwnd);
  ULONG style = WinQueryWindowULong(f->hwnd, QWL_STYLE);
  Fill(hps, r, kPaleGray);
  if (style & WS_MINIMIZED) {
    Frame(hps, r, kWhite, kBlack);
    Frame(hps, Inset(r, 1), kPaleGray, kDarkGray);
  } else if (f->flags & FCF_SIZEBORDER) {
    Frame(hps, r, kWhite, kBlack);
    Frame(hps, Inset(r, 1), kPaleGray, kDarkGray);
    Frame(hps, Inset(r, kFrameSizeBorder - 1), kDarkGray, kWhite);
  } else if (f->flags & FCF_DLGBORDER) {
    Frame(hps, r, kWhite, kDarkGray);
  } else if (f->flags & FCF_BORDER) {
    Frame(hps, r, kBlack, kBlack);
  }
  WinEndPaint(hps);
}

// Which edges a point of the sizing border moves (0: not on the border).
USHORT EdgesAt(FrameData* f, LONG x, LONG y) {
  if (!(f->flags & FCF_SIZEBORDER)) return 0;
  if (WinQueryWindowULong(f->hwnd, QWL_STYLE) & (WS_MAXIMIZED | WS_MINIMIZED)) return 0;
  RECTL r = ClientRect(f->hwnd);
  LONG b = kFrameSizeBorder;
  if (!Inside(r, x, y) || Inside(Inset(r, b), x, y)) return 0;
  USHORT edges = 0;
  if (x < r.xLeft + kCornerZone) edges |= kTrackLeft;
  if (x >= r.xRight - kCornerZone) edges |= kTrackRight;
  if (y < r.yBottom + kCornerZone) edges |= kTrackBottom;
  if (y >= r.yTop - kCornerZone) edges |= kTrackTop;
  // Along an edge (not at a corner) only the edge under the pointer moves.
  bool onLeftRight = x < r.xLeft + b || x >= r.xRight - b;
  bool onTopBottom = y < r.yBottom + b || y >= r.yTop - b;
  if (!onTopBottom) edges &= (USHORT) ~(kTrackTop | kTrackBottom);
  if (!onLeftRight) edges &= (USHORT) ~(kTrackLeft | kTrackRight);
  if (onLeftRight && !(edges & (kTrackLeft | kTrackRight)))
    edges |= x < r.xLeft + b ? kTrackLeft : kTrackRight;
  if (onTopBottom && !(edges & (kTrackTop | kTrackBottom)))
    edges |= y < r.yBottom + b ? kTrackBottom : kTrackTop;
  return edges;
}

LONG PointerFor(USHORT edges) {
  bool horizontal = edges & (kTrackLeft | kTrackRight),
       vertical = edges & (kTrackTop | kTrackBottom);
  if (horizontal && vertical)
    return ((edges & kTrackLeft) != 0) == ((edges & kTrackTop) != 0) ? SPTR_SIZENWSE
                                                                     : SPTR_SIZENESW;
  return horizontal ? SPTR_SIZEWE : SPTR_SIZENS;
}

void StartTracking(FrameData* f, USHORT edges, bool untilClick) {
  if (!edges) return;
  SWP swp{};
  if (!WinQueryWindowPos(f->hwnd, &swp)) return;
  f->track = edges;
  f->trackUntilClick = untilClick;
  f->start = swp;
  f->keyed = POINTL{0, 0};
  WinQueryPointerPos(HWND_DESKTOP, &f->anchor);
  WinSetCapture(HWND_DESKTOP, f->hwnd);
  // Started from the system menu or its keys: the arrows, Enter and Esc are the frame's until it
  // ends, whichever control had the focus (a list or an entry field would take the arrows).
  f->focusBeforeTracking = NULLHANDLE;
  if (untilClick) {
    HWND focus = WinQueryFocus(HWND_DESKTOP);
    if (focus != f->hwnd && WinSetFocus(HWND_DESKTOP, f->hwnd)) {
      f->focusBeforeTracking = focus;
      f->focusWhileTracking = WinQueryFocus(HWND_DESKTOP);
    }
  }
}

void Track(FrameData* f) {
  POINTL p{0, 0};
  WinQueryPointerPos(HWND_DESKTOP, &p);
  LONG dx = p.x - f->anchor.x + f->keyed.x, dy = p.y - f->anchor.y + f->keyed.y;
  LONG x = f->start.x, y = f->start.y, cx = f->start.cx, cy = f->start.cy;
  if (f->track == kTrackMove) {
    WinSetWindowPos(f->hwnd, NULLHANDLE, x + dx, y + dy, 0, 0, SWP_MOVE);
    return;
  }
  POINTL least{0, 0};
  WinQueryMinimumTrackSize(f->hwnd, &least);
  LONG minCx = std::max(least.x, 3 * FrameTitleBarHeight() + 2 * kFrameSizeBorder + 40);
  LONG minCy = std::max(least.y, FrameTitleBarHeight() + 2 * kFrameSizeBorder + 8);
  if (f->track & kTrackLeft) {
    LONG ncx = std::max(minCx, cx - dx);
    x += cx - ncx;
    cx = ncx;
  }
  if (f->track & kTrackRight) cx = std::max(minCx, cx + dx);
  if (f->track & kTrackBottom) {
    LONG ncy = std::max(minCy, cy - dy);
    y += cy - ncy;
    cy = ncy;
  }
  if (f->track & kTrackTop) cy = std::max(minCy, cy + dy);
  WinSetWindowPos(f->hwnd, NULLHANDLE, x, y, cx, cy, SWP_MOVE | SWP_SIZE);
}

void EndTracking(FrameData* f, bool cancel) {
  if (!f->track) return;
  if (cancel)
    WinSetWindowPos(f->hwnd, NULLHANDLE, f->start.x, f->start.y, f->start.cx, f->start.cy,
                    SWP_MOVE | SWP_SIZE);
  f->track = 0;
  if (WinQueryCapture(HWND_DESKTOP) == f->hwnd) WinSetCapture(HWND_DESKTOP, NULLHANDLE);
  HWND focus = f->focusBeforeTracking;
  f->focusBeforeTracking = NULLHANDLE;
  if (focus != NULLHANDLE && WinQueryFocus(HWND_DESKTOP) == f->focusWhileTracking &&
      WinIsWindow(NULLHANDLE, focus) && WinIsWindowVisible(focus) && WinIsWindowEnabled(focus)) {
    WinSetFocus(HWND_DESKTOP, focus);
  }
}

// WM_MINMAXFRAME: the SWP about to apply, adjusted for the frame's border or parking place.
void AdjustMinMax(FrameData* f, PSWP swp) {
  if (swp->fl & SWP_MAXIMIZE) {
    LONG b = BorderWidth(f->flags, false);
    swp->x -= b;
    swp->y -= b;
    swp->cx += 2 * b;
    swp->cy += 2 * b;
  } else if (swp->fl & SWP_MINIMIZE) {
    // Parked side by side along the bottom of the desktop, in the first free place. (The
    // positions are read without our lock: core's lock may be taken while it is held.)
    std::vector<HWND> parked;
    {
      std::lock_guard<std::mutex> lock(publishedLock);
      for (const auto& [hwnd, p] : published)
        if (hwnd != f->hwnd && p.minimized) parked.push_back(hwnd);
    }
    std::vector<LONG> taken;
    for (HWND other : parked) {
      SWP pos{};
      if (WinQueryWindowPos(other, &pos)) taken.push_back(pos.x);
    }
    LONG slot = 0;
    while (slot < 64 &&
           std::find(taken.begin(), taken.end(), 8 + slot * (kMinimizedWidth + 8)) != taken.end())
      ++slot;
    swp->x = 8 + slot * (kMinimizedWidth + 8);
    swp->y = 8;
    swp->cx = kMinimizedWidth;
    swp->cy = FrameTitleBarHeight() + 2 * kMinimizedBorder;
  }
}

MRESULT MinMaxFrame(FrameData* f, MPARAM mp1, MPARAM mp2) {
  HWND hwnd = f->hwnd;
  auto* swp = static_cast<PSWP>(PVOIDFROMMP(mp1));
  if (swp) {
    // Restoring goes back to the saved place whatever position the call gave (the program
    // restores with SWP_MOVE | SWP_SIZE and zeros, then places the frame itself).
    ULONG state = WinQueryWindowULong(hwnd, QWL_STYLE) & (WS_MAXIMIZED | WS_MINIMIZED);
    if ((swp->fl & (SWP_MAXIMIZE | SWP_MINIMIZE)) && !state) {
      f->haveRestore = WinQueryWindowPos(hwnd, &f->restore) != FALSE;
    } else if ((swp->fl & SWP_RESTORE) && state && f->haveRestore) {
      swp->x = f->restore.x;
      swp->y = f->restore.y;
      swp->cx = f->restore.cx;
      swp->cy = f->restore.cy;
    }
    AdjustMinMax(f, swp);
  }
  HWND client = Part(hwnd, FID_CLIENT);
  MRESULT r = client ? WinSendMsg(client, WM_MINMAXFRAME, mp1, mp2) : MRFROMLONG(FALSE);
  return r;
}

// WM_CALCFRAMERECT: mp1 PRECTL, mp2 TRUE turns a frame rectangle into its client's, FALSE the
// client's into the frame's. Answers TRUE.
MRESULT CalcFrameRect(FrameData* f, PRECTL r, bool toClient) {
  if (!r) return MRFROMLONG(FALSE);
  HWND hwnd = f->hwnd;
  LONG inset = ContentInset(f->flags, false);
  LONG top = std::max(inset, BorderWidth(f->flags, false));
  if (Part(hwnd, FID_SYSMENU) || Part(hwnd, FID_TITLEBAR) || Part(hwnd, FID_MINMAX))
    top = BorderWidth(f->flags, false) + FrameTitleBarHeight();
  if (HWND menu = Part(hwnd, FID_MENU)) top += MenuBarHeight(menu);
  LONG sign = toClient ? 1 : -1;
  r->xLeft += sign * inset;
  r->yBottom += sign * inset;
  r->xRight -= sign * inset;
  r->yTop -= sign * top;
  return MRFROMLONG(TRUE);
}

MRESULT SysCommand(FrameData* f, USHORT command) {
  HWND hwnd = f->hwnd;
  switch (command) {
    case SC_CLOSE: {
      HWND client = Part(hwnd, FID_CLIENT);
      WinSendMsg(client ? client : hwnd, WM_CLOSE, 0, 0);
      break;
    }
    case SC_MINIMIZE:
      if (f->flags & FCF_MINBUTTON || !(f->flags & FCF_DLGBORDER))
        WinSetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_MINIMIZE | SWP_ZORDER);
      break;
    case SC_MAXIMIZE:
      if (f->flags & FCF_MAXBUTTON || f->flags & FCF_SIZEBORDER)
        WinSetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0,
                        SWP_MAXIMIZE | SWP_SHOW | SWP_ZORDER | SWP_ACTIVATE);
      break;
    case SC_RESTORE:
      WinSetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0,
                      SWP_RESTORE | SWP_SHOW | SWP_ZORDER | SWP_ACTIVATE);
      break;
    case SC_MOVE:
      if (!(WinQueryWindowULong(hwnd, QWL_STYLE) & WS_MAXIMIZED))
        StartTracking(f, kTrackMove, true);
      break;
    case SC_SIZE:
      if ((f->flags & FCF_SIZEBORDER) &&
          !(WinQueryWindowULong(hwnd, QWL_STYLE) & (WS_MAXIMIZED | WS_MINIMIZED)))
        StartTracking(f, kTrackRight | kTrackBottom, true);
      break;
    default: break;  // SC_TASKMANAGER: this desktop has no window list
  }
  return 0;
}

// Frame-level keys. True when taken.
bool FrameKey(FrameData* f, MPARAM mp1, MPARAM mp2) {
  USHORT fs = CHARMSG_FS(mp1);
  if (fs & KC_KEYUP) return false;
  HWND hwnd = f->hwnd;
  if (f->track && (fs & KC_VIRTUALKEY)) {
    // Moving or sizing: Enter keeps the new place, Esc goes back, the arrows step 8 pixels.
    switch (CHARMSG_VKEY(mp2)) {
      case VK_ESC: EndTracking(f, true); return true;
      case VK_NEWLINE:
      case VK_ENTER: EndTracking(f, false); return true;
      case VK_LEFT:
        f->keyed.x -= 8;
        Track(f);
        return true;
      case VK_RIGHT:
        f->keyed.x += 8;
        Track(f);
        return true;
      case VK_UP:
        f->keyed.y += 8;
        Track(f);
        return true;
      case VK_DOWN:
        f->keyed.y -= 8;
        Track(f);
        return true;
      default: break;
    }
  }
  HWND menu = Part(hwnd, FID_MENU);
  if (menu && MenuInMenuMode(menu)) return MenuTakeFrameKey(menu, mp1, mp2);
  if ((fs & KC_VIRTUALKEY) && (fs & KC_ALT) && !(fs & KC_CTRL)) {
    USHORT command = 0;
    switch (CHARMSG_VKEY(mp2)) {
      case VK_F4: command = SC_CLOSE; break;
      case VK_F5: command = SC_RESTORE; break;
      case VK_F7: command = SC_MOVE; break;
      case VK_F8: command = SC_SIZE; break;
      case VK_F9: command = SC_MINIMIZE; break;
      case VK_F10: command = SC_MAXIMIZE; break;
      case VK_SPACE:
        if (HWND sys = Part(hwnd, FID_SYSMENU)) {
          MenuOpenFromKeyboard(sys, 0);
          return true;
        }
        return false;
      default: break;
    }
    if (command) {
      WinPostMsg(hwnd, WM_SYSCOMMAND, MPFROMSHORT(command),
                 MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE));
      return true;
    }
  }
  return menu && MenuTakeFrameKey(menu, mp1, mp2);
}

MRESULT CharMessage(FrameData* f, MPARAM mp1, MPARAM mp2) {
  HWND hwnd = f->hwnd;
  if (FrameKey(f, mp1, mp2)) return MRFROMLONG(TRUE);
  HWND parent = WinQueryWindow(hwnd, QW_PARENT);
  if (parent && WindowClassId(parent) == WC_NOTEBOOK) return WinSendMsg(parent, WM_CHAR, mp1, mp2);
  return WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);
}

void CreateParts(FrameData* f, const CREATESTRUCT* cs, const FRAMECDATA* fcd) {
  HWND hwnd = f->hwnd;
  ULONG flags = f->flags;
  if (flags & FCF_SYSMENU) CreateSystemMenu(hwnd, flags);
  if (flags & FCF_TITLEBAR)
    WinCreateWindow(hwnd, WC_TITLEBAR, cs ? cs->pszText : nullptr, WS_VISIBLE, 0, 0, 0, 0, hwnd,
                    HWND_TOP, FID_TITLEBAR, nullptr, nullptr);
  if (flags & (FCF_MINBUTTON | FCF_MAXBUTTON)) CreateMinMaxButtons(hwnd, flags);
  // A missing menu template leaves the frame without a menu bar rather than without a window.
  if ((flags & FCF_MENU) && fcd) WinLoadMenu(hwnd, fcd->hmodResources, fcd->idResources);
}

MRESULT Create(HWND hwnd, MPARAM mp1, MPARAM mp2) {
  auto* f = new FrameData;
  f->hwnd = hwnd;
  const auto* fcd = static_cast<const FRAMECDATA*>(PVOIDFROMMP(mp1));
  if (fcd && fcd->cb >= sizeof(FRAMECDATA))
    f->flags = fcd->flCreateFlags;
  else
    fcd = nullptr;
  // The border shows in both the flags and the style; core's hit tester for the native window
  // manager reads the style.
  ULONG style = WinQueryWindowULong(hwnd, QWL_STYLE);
  if (style & FS_DLGBORDER) f->flags |= FCF_DLGBORDER;
  if (style & FS_SIZEBORDER) f->flags |= FCF_SIZEBORDER;
  if (style & FS_BORDER) f->flags |= FCF_BORDER;
  if (f->flags & FCF_DLGBORDER) style |= FS_DLGBORDER;
  if (f->flags & FCF_SIZEBORDER) style |= FS_SIZEBORDER;
  if (f->flags & FCF_BORDER) style |= FS_BORDER;
  WinSetWindowULong(hwnd, QWL_STYLE, style);
  AttachWindowData(hwnd, f, kFrameDataWord);
  CreateParts(f, static_cast<const CREATESTRUCT*>(PVOIDFROMMP(mp2)), fcd);
  return MRFROMLONG(FALSE);
}

void Destroy(HWND hwnd, FrameData* f) {
  {
    std::lock_guard<std::mutex> lock(publishedLock);
    published.erase(hwnd);
  }
  DetachWindowData(hwnd, kFrameDataWord);
  delete f;
}

MRESULT ToClient(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  HWND client = Part(hwnd, FID_CLIENT);
  return client ? WinSendMsg(client, msg, mp1, mp2) : 0;
}

MRESULT MouseMove(FrameData* f, MPARAM mp1, MPARAM mp2) {
  if (f->track) {
    Track(f);
    return MRFROMLONG(TRUE);
  }
  USHORT edges = EdgesAt(f, MouseX(mp1), MouseY(mp1));
  if (!edges) return WinDefWindowProc(f->hwnd, WM_MOUSEMOVE, mp1, mp2);
  WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, PointerFor(edges), FALSE));
  return MRFROMLONG(TRUE);
}

MRESULT ButtonDown(FrameData* f, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (f->track) {
    if (f->trackUntilClick) EndTracking(f, false);
    return MRFROMLONG(TRUE);
  }
  USHORT edges = msg == WM_BUTTON1DOWN ? EdgesAt(f, MouseX(mp1), MouseY(mp1)) : 0;
  if (!edges) return WinDefWindowProc(f->hwnd, msg, mp1, mp2);
  WinSetActiveWindow(HWND_DESKTOP, f->hwnd);
  if (Alive(f->hwnd)) StartTracking(f, edges, false);
  return MRFROMLONG(TRUE);
}

// The border is drawn along the edges, so a new size leaves the old one's corners inside the
// border strips: the frame's own area is painted again (its parts are laid out anew anyway).
MRESULT Size(FrameData* f) {
  FormatFrame(f);
  WinInvalidateRect(f->hwnd, nullptr, FALSE);
  return 0;
}

// The state may have changed without a new size.
MRESULT WindowPosChanged(FrameData* f, MPARAM mp1, MPARAM mp2) {
  FormatFrame(f);
  return WinDefWindowProc(f->hwnd, WM_WINDOWPOSCHANGED, mp1, mp2);
}

// mp1 PPOINTL; answers TRUE.
MRESULT QueryBorderSize(FrameData* f, PPOINTL p) {
  bool minimized = (WinQueryWindowULong(f->hwnd, QWL_STYLE) & WS_MINIMIZED) != 0;
  if (p) p->x = p->y = BorderWidth(f->flags, minimized);
  return MRFROMLONG(TRUE);
}

// The frame's text is its title bar's text.
MRESULT SetWindowParams(FrameData* f, MPARAM mp1, MPARAM mp2) {
  HWND hwnd = f->hwnd;
  MRESULT r = WinDefWindowProc(hwnd, WM_SETWINDOWPARAMS, mp1, mp2);
  auto* params = static_cast<PWNDPARAMS>(PVOIDFROMMP(mp1));
  HWND title = Part(hwnd, FID_TITLEBAR);
  if (params && (params->fsStatus & WPM_TEXT) && title)
    WinSetWindowText(title, StoredWindowText(hwnd).c_str());
  return r;
}

// The title bar shows whether the frame is active.
MRESULT Activate(FrameData* f, MPARAM mp1, MPARAM mp2) {
  HWND title = Part(f->hwnd, FID_TITLEBAR);
  if (title) WinSendMsg(title, TBM_SETHILITE, MPFROMLONG(LONGFROMMP(mp1) ? TRUE : FALSE), 0);
  return WinDefWindowProc(f->hwnd, WM_ACTIVATE, mp1, mp2);
}

// A frame given the focus hands it to its client.
MRESULT SetFocus(FrameData* f, bool gaining) {
  HWND client = Part(f->hwnd, FID_CLIENT);
  if (gaining && client && WinIsWindowEnabled(client)) WinSetFocus(HWND_DESKTOP, client);
  return 0;
}

// Commands and the menus' reports go to the client; the system menu is made ready for the
// frame's state before it opens.
MRESULT MenuMessage(FrameData* f, ULONG msg, MPARAM mp1, MPARAM mp2) {
  HWND hwnd = f->hwnd;
  if (msg == WM_INITMENU) {
    HWND sys = Part(hwnd, FID_SYSMENU);
    if (sys && HWNDFROMMP(mp2) != sys && WinQueryWindow(HWNDFROMMP(mp2), QW_OWNER) == sys) {
      ULONG style = WinQueryWindowULong(hwnd, QWL_STYLE);
      PrepareSystemMenu(sys, f->flags, style & WS_MINIMIZED, style & WS_MAXIMIZED);
    }
  }
  return ToClient(hwnd, msg, mp1, mp2);
}

// mp1 PQMSG of a key on its way: TRUE when the frame took it.
MRESULT TranslateAccel(FrameData* f, const QMSG* q) {
  if (!q || q->msg != WM_CHAR) return MRFROMLONG(FALSE);
  return MRFROMLONG(FrameKey(f, q->mp1, q->mp2) ? TRUE : FALSE);
}

MRESULT ButtonUp(FrameData* f, MPARAM mp1, MPARAM mp2) {
  if (f->track && !f->trackUntilClick) {
    EndTracking(f, false);
    return MRFROMLONG(TRUE);
  }
  return WinDefWindowProc(f->hwnd, WM_BUTTON1UP, mp1, mp2);
}

// Double-clicking a minimised frame (outside its title) restores it too.
MRESULT DoubleClick(FrameData* f, MPARAM mp1, MPARAM mp2) {
  if (WinQueryWindowULong(f->hwnd, QWL_STYLE) & WS_MINIMIZED) {
    WinPostMsg(f->hwnd, WM_SYSCOMMAND, MPFROMSHORT(SC_RESTORE), MPFROM2SHORT(CMDSRC_OTHER, TRUE));
    return MRFROMLONG(TRUE);
  }
  return WinDefWindowProc(f->hwnd, WM_BUTTON1DBLCLK, mp1, mp2);
}

}  // namespace

MRESULT FrameWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_CREATE) return Create(hwnd, mp1, mp2);  // mp1 FRAMECDATA (may be NULL); FALSE
  FrameData* f = DataOf(hwnd);
  if (!f) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  switch (msg) {
    case WM_DESTROY: Destroy(hwnd, f); return 0;
    case WM_PAINT: Paint(f); return 0;
    case WM_SIZE: return Size(f);
    case WM_FORMATFRAME: FormatFrame(f); return 0;
    case WM_WINDOWPOSCHANGED: return WindowPosChanged(f, mp1, mp2);
    case WM_MINMAXFRAME:  // mp1 PSWP; answers what the client answered
      return MinMaxFrame(f, mp1, mp2);
    case WM_QUERYFRAMEINFO: return MRFROMLONG(f->flags);
    case WM_CALCFRAMERECT:
      return CalcFrameRect(f, static_cast<PRECTL>(PVOIDFROMMP(mp1)), LONGFROMMP(mp2) != 0);
    case WM_QUERYBORDERSIZE: return QueryBorderSize(f, static_cast<PPOINTL>(PVOIDFROMMP(mp1)));
    case WM_SETWINDOWPARAMS: return SetWindowParams(f, mp1, mp2);
    case WM_ACTIVATE: return Activate(f, mp1, mp2);
    case WM_SETFOCUS: return SetFocus(f, SHORT1FROMMP(mp2) != 0);
    case WM_COMMAND:
    case WM_INITMENU:
    case WM_MENUSELECT:
    case WM_MENUEND: return MenuMessage(f, msg, mp1, mp2);
    case WM_SYSCOMMAND: return SysCommand(f, SHORT1FROMMP(mp1));
    case WM_TRACKFRAME:  // mp1 the edges to track (all four: move); answers TRUE
      StartTracking(f, SHORT1FROMMP(mp1), false);
      return MRFROMLONG(TRUE);
    case WM_TRANSLATEACCEL: return TranslateAccel(f, static_cast<PQMSG>(PVOIDFROMMP(mp1)));
    case WM_CHAR: return CharMessage(f, mp1, mp2);
    case WM_MOUSEMOVE: return MouseMove(f, mp1, mp2);
    case WM_BUTTON1DOWN:
    case WM_BUTTON2DOWN: return ButtonDown(f, msg, mp1, mp2);
    case WM_BUTTON1UP: return ButtonUp(f, mp1, mp2);
    case WM_BUTTON1DBLCLK: return DoubleClick(f, mp1, mp2);
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

KORVANE_CLASS_INSTALLER(InstallFrameClass) {
  RegisterStandardClass(WC_FRAME, FrameWindowProc, CS_CLIPCHILDREN | CS_FRAME, 2 * sizeof(void*));
}

}  // namespace korvane::pm

HWND WinCreateStdWindow(HWND parent, ULONG frameStyle, PULONG createFlags, PCSZ clientClass,
                        PCSZ title, ULONG clientStyle, HMODULE module, ULONG resourceId,
                        PHWND client) {
  using namespace korvane::pm;
  if (client) *client = NULLHANDLE;
  FRAMECDATA fcd{};
  fcd.cb = sizeof fcd;
  fcd.flCreateFlags = createFlags ? *createFlags : 0;
  fcd.hmodResources = module;
  fcd.idResources = resourceId;
  HWND frame =
      WinCreateWindow(parent ? parent : HWND_DESKTOP, WC_FRAME, title, frameStyle & ~WS_VISIBLE, 0,
                      0, 0, 0, NULLHANDLE, HWND_TOP, resourceId, &fcd, nullptr);
  if (!frame) return NULLHANDLE;
  HWND c = NULLHANDLE;
  if (clientClass && *clientClass) {
    c = WinCreateWindow(frame, clientClass, nullptr, clientStyle | WS_VISIBLE, 0, 0, 0, 0, frame,
                        HWND_BOTTOM, FID_CLIENT, nullptr, nullptr);
    if (!c) {
      WinDestroyWindow(frame);
      return NULLHANDLE;
    }
  }
  if (fcd.flCreateFlags & FCF_SHELLPOSITION) {
    // The desktop's default place: three quarters of the screen, cascading down from the top left.
    static std::atomic<int> cascade{0};
    LONG sw = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN),
         sh = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    if (sw <= 0 || sh <= 0) sw = 1024, sh = 768;
    int step = cascade.fetch_add(1) % 8;
    LONG cx = sw * 3 / 4, cy = sh * 3 / 4;
    LONG x = 16 + step * 24, y = sh - cy - 16 - step * 24;
    WinSetWindowPos(frame, NULLHANDLE, x, std::max<LONG>(0, y), cx, cy, SWP_MOVE | SWP_SIZE);
  } else {
    WinSendMsg(frame, WM_FORMATFRAME, 0, 0);
  }
  if (!WinIsWindow(0, frame)) return NULLHANDLE;
  if (frameStyle & WS_VISIBLE)
    WinSetWindowPos(frame, HWND_TOP, 0, 0, 0, 0, SWP_SHOW | SWP_ZORDER | SWP_ACTIVATE);
  if (client) *client = c;
  return frame;
}
