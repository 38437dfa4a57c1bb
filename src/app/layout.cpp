// The main client's children, their layout for any size, and the client's painting.
#include <algorithm>
#include <cstring>

#include "app/mainwindow.h"
#include "config/settings.h"
#include "ops/worker.h"
#include "panels/dirwindow_msgs.h"
#include "panels/panelmodel.h"
#include "programstate/globals.h"
#include "programstate/panel.h"

// Creates the main client's controls, arranges them for the client's current size and paints the
// bare client around them. Controls are made with no size and found again by window id, so layout
// and relabelling need no handles of their own. The layout also records the client's size, which
// painting later uses to place the frame around the info line, so a layout has to come before a
// useful paint.
LONG driveAreaWidth = 0;
LONG clientWidth = 0, clientHeight = 0;

extern HWND progressDialog;

namespace {

// A click on such a button leaves the keyboard focus where it was, for example in a list.
constexpr ULONG kButtonStyle = WS_VISIBLE | BS_PUSHBUTTON | BS_NOCURSORSELECT | BS_NOPOINTERFOCUS;

// The client is both parent and owner, so the controls' notifications reach its window procedure.
HWND CreateChild(HWND client, PCSZ cls, PCSZ text, ULONG style, ULONG id) {
  return WinCreateWindow(client, cls, text, style, 0, 0, 0, 0, client, HWND_TOP, id, nullptr,
                         nullptr);
}

MPARAM Colours(const FontColorItem& item) {
  return MPFROM2SHORT(static_cast<SHORT>(item.foreground), static_cast<SHORT>(item.background));
}

// The null insert-behind handle has no effect, because no caller passes SWP_ZORDER.
void Place(HWND client, ULONG id, LONG x, LONG y, LONG cx, LONG cy, ULONG fl) {
  WinSetWindowPos(WinWindowFromID(client, id), NULLHANDLE, x, y, cx, cy, fl);
}

}  // namespace

MRESULT CreateChildren(HWND client) {
  LONG grey = CLR_PALEGRAY;
  WinSetPresParam(client, PP_BACKGROUNDCOLORINDEX, sizeof grey, &grey);

  infoLine = CreateChild(client, WC_STATIC, "", WS_VISIBLE | SS_TEXT | DT_CENTER | DT_VCENTER,
                         ID_INFOLINE);
  SetWindowFont(infoLine, "10.System VIO");
  // This parameter takes an RGB value, where 0 is black, unlike the colour index set on the client
  // above.
  LONG black = 0;
  WinSetPresParam(infoLine, PP_FOREGROUNDCOLOR, sizeof black, &black);

  for (int side = 0; side < 2; ++side) {
    const HWND list = CreateChild(client, "DirWindow", nullptr, WS_VISIBLE,
                                  side == 0 ? ID_LEFTLIST : ID_RIGHTLIST);
    SetWindowFont(list, "10.System VIO");
    if (panels != nullptr) panels[side].list = list;
  }
  for (int side = 0; side < 2; ++side)
    WinSendMsg(panels[side].list, DWM_SETDIRCOLORS, Colours(settings.fontColors[3]),
               Colours(settings.fontColors[4]));
  for (int side = 0; side < 2; ++side)
    WinSendMsg(panels[side].list, DWM_SETFILECOLORS, Colours(settings.fontColors[5]),
               Colours(settings.fontColors[6]));

  for (int side = 0; side < 2; ++side) {
    const HWND box = CreateChild(client, WC_ENTRYFIELD, "", WS_VISIBLE | ES_MARGIN | ES_AUTOSCROLL,
                                 side == 0 ? ID_LEFTPATH : ID_RIGHTPATH);
    // An entry field takes only 32 characters by default, too few for many paths.
    WinSendMsg(box, EM_SETTEXTLIMIT, MPFROMSHORT(260), MPVOID);
    if (panels != nullptr) panels[side].pathBox = box;
  }

  CreateChild(client, WC_BUTTON, "<", kButtonStyle, ID_TOLEFT);
  CreateChild(client, WC_BUTTON, "<>", kButtonStyle, ID_SWAP);
  CreateChild(client, WC_BUTTON, ">", kButtonStyle, ID_TORIGHT);

  // The captions below are those of the first entries, so the offset that ShowDriveLabels adds
  // must start at 0 too.
  drivePage = 0;
  for (int i = 0; i < kDriveButtonsShown; ++i)
    CreateChild(client, WC_BUTTON, settings.driveButtons[i].label, kButtonStyle, ID_DRIVE1 + i);
  for (int n = 0; n < kFunctionButtons; ++n)
    CreateChild(client, WC_BUTTON, BindingCaption(settings.bindings[n]), kButtonStyle,
                ID_FUNCTION1 + n);
  return 0;
}

// Coordinates start at the bottom left: the button rows fill the lowest 90 pixels, then come the
// path row, the lists from 110 up to H - 22, and the info line.
void LayoutMainWindow(HWND client) {
  SWP swp;
  if (!WinQueryWindowPos(client, &swp)) return;
  LONG W = swp.cx, H = swp.cy;

  // Minimum size: the frame (not the client) is made at least 640 wide and 480 (500 in the
  // large layout) high; the frame's new size lays the client out again before this goes on.
  // What follows then works with the client's size after that, not the one read above.
  if ((W < 632 || H < 434) && W != 0 && H != 0) {
    const LONG minimumHeight = MinimumFrameHeight();
    const LONG width = W < kMinimumFrameWidth ? kMinimumFrameWidth : W;
    const LONG height = H < minimumHeight ? minimumHeight : H;
    // The frame grows down from its top edge and stays on the desktop, so that its title bar
    // stays where the user can reach it.
    SWP frame{};
    WinQueryWindowPos(mainFrame, &frame);
    const LONG screenCx = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
    const LONG screenCy = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    const LONG x = std::max<LONG>(0, std::min(frame.x, screenCx - width));
    // Keeps the top edge: with y 300, height 200 and a new height of 480, y becomes 20. If the
    // screen is lower than the frame, the outer minimum makes y negative, so the bottom is cut off
    // and not the title bar.
    const LONG y = std::min(std::max<LONG>(0, frame.y + frame.cy - height), screenCy - height);
    WinSetWindowPos(mainFrame, HWND_TOP, x, y, width, height,
                    SWP_MOVE | SWP_SIZE | SWP_ZORDER | SWP_SHOW | SWP_ACTIVATE);
    if (!WinQueryWindowPos(client, &swp)) return;
    W = swp.cx;
    H = swp.cy;
  }
  // A minimised client has nothing to lay out.
  if (W == 0 || H == 0) return;

  constexpr ULONG fl = SWP_MOVE | SWP_SIZE | SWP_SHOW;
  // Seven columns, one of drives and six of functions. Each button is 2 pixels wider and higher
  // than its step, so neighbours share their borders.
  const LONG unit = W / 7;
  const LONG bw = unit + 2;
  driveAreaWidth = bw;
  for (int i = 0; i < kDriveButtonsShown; ++i)
    Place(client, ID_DRIVE1 + i, 0, 66 - 22 * i, bw, 24, fl);
  // Ids run along the rows from the top: button 8 is row 1, column 2.
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 6; ++col)
      Place(client, ID_FUNCTION1 + 6 * row + col, unit * (col + 1), 66 - 22 * row, bw, 24, fl);

  const LONG pw = (W - 14) / 2;
  Place(client, ID_TOLEFT, pw - 24, 89, 22, 21, fl);
  Place(client, ID_SWAP, pw - 4, 89, 22, 21, fl);
  Place(client, ID_TORIGHT, pw + 16, 89, 22, 21, fl);
  Place(client, ID_LEFTPATH, 4, 93, pw - 30, 13, fl);
  Place(client, ID_RIGHTPATH, pw + 40, 93, pw - 30, 13, fl);
  // For W = 632, pw is 309 and this gives 303 / 8 - 16 = 21.
  minNameWidth = (pw - 6) / 8 - 16;
  Place(client, ID_LEFTLIST, 4, 110, pw, H - 132, fl);
  Place(client, ID_RIGHTLIST, pw + 8, 110, pw, H - 132, fl);
  // Asked only after the lists have their new height; both are equally high, so the left one
  // answers for both.
  visibleLines = static_cast<SHORT>(SHORT1FROMMR(
      WinSendMsg(WinWindowFromID(client, ID_LEFTLIST), DWM_QUERYROWS, MPVOID, MPVOID)));
  Place(client, ID_INFOLINE, 7, H - 16, W - 14, 12, SWP_MOVE | SWP_SIZE);

  clientWidth = W;
  clientHeight = H;

  // A maximise or restore while not busy closes a progress dialog left open.
  if (restoreMark) {
    restoreMark = 0;
    if (progressDialog != NULLHANDLE) WinDismissDlg(progressDialog, 1);
  }
}

// Only the invalid part is filled, but the box is drawn whole, after the paint has ended, from the
// size the last layout stored.
void PaintMainWindow(HWND client) {
  RECTL invalid;
  const HPS hps = WinBeginPaint(client, nullptr, &invalid);
  if (hps != nullptr) {
    WinFillRect(hps, &invalid, CLR_PALEGRAY);
    WinEndPaint(hps);
  }
  Draw3DBox(client, 4, clientHeight - 19, clientWidth - 8, 16, kRaised);
}

// drivePage is the index of the first entry shown, not a page number: at 4, the second button
// shows entry 5. The caller must keep drivePage + kDriveButtonsShown within the table.
void ShowDriveLabels(HWND client) {
  for (int i = 0; i < kDriveButtonsShown; ++i)
    WinSetWindowText(WinWindowFromID(client, ID_DRIVE1 + i),
                     settings.driveButtons[drivePage + i].label);
}

void ShowFunctionLabels(HWND client) {
  for (int n = 0; n < kFunctionButtons; ++n)
    WinSetWindowText(WinWindowFromID(client, ID_FUNCTION1 + n),
                     BindingCaption(settings.bindings[n]));
}
