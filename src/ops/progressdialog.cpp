// The progress dialog (300): modeless on the main thread, so that its Cancel works while the
// worker copies. The worker changes its controls through synchronous sends.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "config/settings.h"
#include "dialogdrawing/dialogdrawing.h"
#include "launch/startprogram.h"
#include "ops/operation.h"
#include "ops/progress.h"
#include "ops/worker.h"
#include "programstate/globals.h"
#include "programstate/mainthread.h"

HWND progressDialog = NULLHANDLE;
LONG progressTotal = 0;
LONG progressDone = 0;

namespace {

struct ScaleMark {
  USHORT tick;
  PCSZ text;
};
constexpr ScaleMark kScale[] = {{0, "0%"}, {24, "25%"}, {49, "50%"}, {74, "75%"}, {99, "100%"}};

MRESULT InitProgressDialog(HWND dialog) {
  CentreWindow(dialog, mainFrame);
  const HWND bar = WinWindowFromID(dialog, IDC_PROGRESS_BAR);
  SetWindowFont(bar, "8.Helv.Normal");
  WinSendMsg(bar, SLM_SETSLIDERINFO, MPFROM2SHORT(SMA_SHAFTDIMENSIONS, 0), MPFROMLONG(20));
  WinSendMsg(bar, SLM_SETTICKSIZE, MPFROM2SHORT(SMA_SETALLTICKS, 3), MPVOID);
  for (const ScaleMark& mark : kScale)
    WinSendMsg(bar, SLM_SETTICKSIZE, MPFROM2SHORT(mark.tick, 6), MPVOID);
  for (const ScaleMark& mark : kScale)
    WinSendMsg(bar, SLM_SETSCALETEXT, MPFROMSHORT(mark.tick), MPFROMP(mark.text));
  return 0;
}

// The bar's ribbon strip is blue; the slider draws every other part itself.
MRESULT DrawItem(MPARAM mp2) {
  const POWNERITEM item = static_cast<POWNERITEM>(PVOIDFROMMP(mp2));
  if (item == nullptr || item->idItem != SDA_RIBBONSTRIP) return MRFROMLONG(FALSE);
  WinFillRect(item->hps, &item->rclItem, CLR_BLUE);
  return MRFROMLONG(TRUE);
}

void PaintProgressDialog(HWND dialog) {
  // Without a title bar: the frame reaches to one pixel below the top edge.
  PaintCommonDialog(dialog, false, {{15, 108, 300, 20}, {15, 80, 300, 20}},
                    {{20, 135, 405, 25}, {20, 100, 405, 25}});
}

// A closed dialog's handle is let go at once: the window itself goes a moment later.
void Close(HWND dialog, ULONG result) {
  if (progressDialog == dialog) progressDialog = NULLHANDLE;
  WinDismissDlg(dialog, result);
}

// The click on Cancel brought this dialog to the front. When the operation is asking a
// question at that moment (its boxes open over the main frame, like this dialog, which has
// no title bar to be moved by), the question would stay hidden behind it and the operation
// could never be answered: it is brought back in front.
void ReturnToQuestion(HWND dialog) {
  for (HWND window = WinQueryWindow(HWND_DESKTOP, QW_TOP); window != NULLHANDLE;
       window = WinQueryWindow(window, QW_NEXT)) {
    if (window == dialog || window == mainFrame || !WinIsWindowVisible(window)) continue;
    if (WinQueryWindow(window, QW_OWNER) != mainFrame) continue;
    WinSetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER);
    WinSetActiveWindow(HWND_DESKTOP, window);
    return;
  }
}

// Cancel stops the operation after its current entry. A started program that the worker
// waits for cannot be stopped that way, so then the wait itself ends and the dialog closes.
// The wait is taken over at once (awaitingProgram holds its number): the program may end at
// this very moment, and then only one of the two ends the wait.
void Cancel(HWND dialog) {
  cancelAll = 1;
  const LONG wait = awaitingProgram.exchange(0);
  if (wait == 0) {
    WinEnableWindow(WinWindowFromID(dialog, IDC_PROGRESS_CANCEL), FALSE);
    ReturnToQuestion(dialog);
    return;
  }
  SetInfoLine("Operation canceled!");
  WinPostMsg(objectWindow, WM_ENDWAIT, MPVOID, MPFROMLONG(static_cast<ULONG>(wait)));
  SetBusy(0);
  Close(dialog, DID_CANCEL);
}

}  // namespace

MRESULT ProgressDialogProc(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_INITDLG: return InitProgressDialog(dialog);
    case WM_DRAWITEM: return DrawItem(mp2);
    case WM_CONTROLPOINTER: return MRFROMLONG(waitPointer);
    case WM_PAINT: PaintProgressDialog(dialog); return 0;
    case WM_COMMAND:
      if (SHORT1FROMMP(mp1) == kCloseProgress)
        Close(dialog, kCloseProgress);
      else if (SHORT1FROMMP(mp1) == DID_CANCEL)
        Cancel(dialog);
      return 0;
    case WM_DESTROY:
      if (progressDialog == dialog) progressDialog = NULLHANDLE;
      return WinDefDlgProc(dialog, msg, mp1, mp2);
    default: return WinDefDlgProc(dialog, msg, mp1, mp2);
  }
}

namespace {
// When the progress dialog was last redrawn by a step; 0 after the title.
LONGLONG lastProgressRedraw = 0;
}  // namespace

void ProgressTitle(HWND dialog, PCSZ text) {
  lastProgressRedraw = 0;
  WinSetDlgItemText(dialog, IDC_PROGRESS_TITLE, text);
  progressDone = 0;
}

LONG ProgressPosition(LONG previous, LONG total) {
  if (total <= 0 || previous >= total) return 100;
  // Up to a thousand entries the integer steps of the percentage are kept as they always
  // were. Beyond that 10000 div total loses too much: the bar would stop short of its end
  // (at 69% for 7000 entries) or never move at all, so the share is taken exactly.
  if (total <= 1000) return ((10000 / total) * previous) / 100;
  return static_cast<LONG>((static_cast<long long>(previous) * 100) / total);
}

LONG redrawInterval = 50;

bool RedrawDue(LONGLONG& last) {
  const LONGLONG now = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now().time_since_epoch())
                           .count();
  if (last != 0 && now - last < redrawInterval) return false;
  last = now;
  return true;
}

void ProgressStep(HWND dialog, PCSZ text) {
  const LONG previous = progressDone;
  progressDone = previous + 1;
  // The first step after the title and the dispatcher's last one (no text) are always shown.
  const bool last = text == nullptr || text[0] == '\0';
  if (!RedrawDue(lastProgressRedraw) && !last) {
    if (progressDone > progressTotal) progressDone = progressTotal;
    return;
  }
  if (last) lastProgressRedraw = 0;
  LONG arm = ProgressPosition(previous, progressTotal) - 1;
  if (arm < 0) arm = 0;
  if (progressDone > progressTotal) progressDone = progressTotal;
  CHAR counter[48];
  std::snprintf(counter, sizeof counter, "File %d of %d", static_cast<int>(progressDone),
                static_cast<int>(progressTotal));
  // The dialog belongs to the main thread; the worker hands the new state over without waiting
  // for the main thread to come to it, so the copying never waits for the display.
  PostToMainThread(
      [dialog, arm, counter = std::string(counter), file = std::string(last ? "" : text)] {
        WinSendDlgItemMsg(dialog, IDC_PROGRESS_BAR, SLM_SETSLIDERINFO,
                          MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_INCREMENTVALUE), MPFROMLONG(arm));
        WinSetDlgItemText(dialog, IDC_PROGRESS_COUNTER, counter.c_str());
        if (!file.empty()) WinSetDlgItemText(dialog, IDC_PROGRESS_FILE, file.c_str());
      });
}

void ProgressClearTexts(HWND dialog) {
  if (dialog == NULLHANDLE) return;
  for (ULONG item : {IDC_PROGRESS_TITLE, IDC_PROGRESS_COUNTER, IDC_PROGRESS_FILE})
    WinSetDlgItemText(dialog, item, "");
}
