// WC_TITLEBAR: the frame's title in bold, white on dark blue while the frame is active, dark
// grey on pale grey while it is not. Dragging it moves the frame (WM_TRACKFRAME to the frame);
// on a real display the native window manager does the dragging through hit-testing instead.
// A double click maximises or restores the frame (and restores a minimised one).
#include "pm/controls/ctlcommon.h"
#include "pm/controls/frame.h"
#include "pm/core/internal.h"

namespace korvane::pm {
namespace {

using namespace ctl;

constexpr LONG kActiveBack = 0x000080;    // dark blue
constexpr LONG kInactiveBack = 0xCCCCCC;  // pale grey
constexpr LONG kInactiveText = 0x808080;

struct TitleBar {
  bool active = false;
};

TitleBar* TitleOf(HWND hwnd) { return WindowData<TitleBar>(hwnd); }

const char* TitleFont() { return LargeDialogUnits() ? "10.Helv.Bold" : "9.Helv.Bold"; }

void Paint(HWND hwnd, TitleBar* t) {
  HPS hps = BeginPaint(hwnd, nullptr);
  if (!hps) return;
  RECTL r = ClientRect(hwnd);
  LONG back = t->active ? kActiveBack : kInactiveBack;
  LONG text = t->active ? kWhite : kInactiveText;
  Fill(hps, r, back);
  Frame(hps, r, t->active ? 0x0000C0 : kWhite, t->active ? 0x000040 : kDarkGray);
  GpiSetFontNameSize(hps, TitleFont());
  std::string title = StoredWindowText(hwnd);
  RECTL tr = Inset(r, 2);
  // Centred when it fits; a title too long for the bar (a minimised frame's) shows its start.
  RECTL extent = tr;
  WinDrawText(hps, -1, title.c_str(), &extent, text, back, DT_CENTER | DT_VCENTER | DT_QUERYEXTENT);
  ULONG align = extent.xRight - extent.xLeft > tr.xRight - tr.xLeft ? DT_LEFT : DT_CENTER;
  WinDrawText(hps, -1, title.c_str(), &tr, text, back, align | DT_VCENTER);
  WinEndPaint(hps);
}

HWND FrameOf(HWND hwnd) { return WinQueryWindow(hwnd, QW_PARENT); }

MRESULT TitleBarProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  TitleBar* t = TitleOf(hwnd);
  if (!t && msg != WM_CREATE) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  switch (msg) {
    case WM_CREATE: AttachWindowData(hwnd, new TitleBar); return MRFROMLONG(FALSE);
    case WM_DESTROY: FreeWindowData<TitleBar>(hwnd); return 0;
    case WM_PAINT: Paint(hwnd, t); return 0;
    case WM_SETWINDOWPARAMS: {  // the text changed: show it
      MRESULT r = WinDefWindowProc(hwnd, msg, mp1, mp2);
      WinInvalidateRect(hwnd, nullptr, FALSE);
      return r;
    }
    case TBM_SETHILITE:  // answers TRUE
      if (t->active != (LONGFROMMP(mp1) != 0)) {
        t->active = LONGFROMMP(mp1) != 0;
        WinInvalidateRect(hwnd, nullptr, FALSE);
      }
      return MRFROMLONG(TRUE);
    case TBM_QUERYHILITE: return MRFROMLONG(t->active ? TRUE : FALSE);
    case WM_BUTTON1DOWN: {  // activates the frame and starts moving it; answers TRUE
      HWND frame = FrameOf(hwnd);
      WinSetActiveWindow(HWND_DESKTOP, frame);
      if (!Alive(hwnd)) return MRFROMLONG(TRUE);
      if (!(WinQueryWindowULong(frame, QWL_STYLE) & (WS_MAXIMIZED | WS_MINIMIZED)))
        WinSendMsg(frame, WM_TRACKFRAME, MPFROMSHORT(kTrackMove), 0);
      return MRFROMLONG(TRUE);
    }
    case WM_BUTTON1DBLCLK: {  // maximise or restore; answers TRUE
      HWND frame = FrameOf(hwnd);
      ULONG style = WinQueryWindowULong(frame, QWL_STYLE);
      ULONG flags = LONGFROMMR(WinSendMsg(frame, WM_QUERYFRAMEINFO, 0, 0));
      if (style & (WS_MAXIMIZED | WS_MINIMIZED))
        WinPostMsg(frame, WM_SYSCOMMAND, MPFROMSHORT(SC_RESTORE), MPFROM2SHORT(CMDSRC_OTHER, TRUE));
      else if (flags & FCF_MAXBUTTON)
        WinPostMsg(frame, WM_SYSCOMMAND, MPFROMSHORT(SC_MAXIMIZE),
                   MPFROM2SHORT(CMDSRC_OTHER, TRUE));
      return MRFROMLONG(TRUE);
    }
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace

KORVANE_CLASS_INSTALLER(InstallTitleBarClass) {
  RegisterStandardClass(WC_TITLEBAR, TitleBarProc, CS_SIZEREDRAW | CS_SYNCPAINT, sizeof(void*));
}

LONG FrameTitleBarHeight() { return LargeDialogUnits() ? 22 : 18; }

}  // namespace korvane::pm
