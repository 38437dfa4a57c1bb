// The worker thread's life: start, the object window and its messages, applying fonts and
// colours, and the stop protocol.
#include "ops/worker.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

#include "config/settings.h"
#include "dialogdrawing/dialogdrawing.h"
#include "ops/operation.h"
#include "panels/dirwindow_msgs.h"
#include "panels/panelmodel.h"
#include "programstate/globals.h"
#include "programstate/panel.h"
#include "resources/resources.h"
#include "resources/windowids.h"

namespace {

std::thread workerThread;
std::mutex readyLock;
std::condition_variable readySignal;
bool ready = false;
std::atomic<LONG> insideRequest = 0;

// Sets font and colours of one window of the main client (a synchronous send to the main
// thread, like every change the worker makes there).
void ApplyItem(HWND window, const FontColorItem& item) {
  if (window == NULLHANDLE) return;
  CHAR font[48];
  std::snprintf(font, sizeof font, "%d.%s", static_cast<int>(item.pointSize), item.faceName);
  SetWindowFont(window, font);
  LONG colour = item.foreground;
  WinSetPresParam(window, PP_FOREGROUNDCOLORINDEX, sizeof colour, &colour);
  colour = item.background;
  WinSetPresParam(window, PP_BACKGROUNDCOLORINDEX, sizeof colour, &colour);
}

MPARAM ColourPair(const FontColorItem& item) {
  return MPFROM2SHORT(static_cast<SHORT>(item.foreground), static_cast<SHORT>(item.background));
}

void ApplyPresentation() {
  if (applyDriveButtons)
    for (ULONG id = ID_DRIVE1; id < ID_DRIVE1 + kDriveButtonsShown; ++id)
      ApplyItem(WinWindowFromID(mainClient, id), settings.fontColors[0]);
  if (applyFunctionButtons)
    for (ULONG id = ID_FUNCTION1; id < ID_FUNCTION1 + kFunctionButtons; ++id)
      ApplyItem(WinWindowFromID(mainClient, id), settings.fontColors[1]);
  if (applyPathBoxes)
    for (ULONG id : {ID_LEFTPATH, ID_RIGHTPATH})
      ApplyItem(WinWindowFromID(mainClient, id), settings.fontColors[2]);
  if (applyLists && panels != nullptr) {
    for (int side = 0; side < 2; ++side)
      WinSendMsg(panels[side].list, DWM_SETDIRCOLORS, ColourPair(settings.fontColors[3]),
                 ColourPair(settings.fontColors[4]));
    for (int side = 0; side < 2; ++side)
      WinSendMsg(panels[side].list, DWM_SETFILECOLORS, ColourPair(settings.fontColors[5]),
                 ColourPair(settings.fontColors[6]));
  }
  SetBusy(0);
}

// The object window's procedure: the worker's whole interface.
MRESULT ObjectWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_OPERATIONREQUEST: {
      insideRequest = 1;
      const ULONG sourceId =
          WinQueryWindowUShort(sourceList, QWS_ID) == ID_LEFTLIST ? ID_LEFTLIST : ID_RIGHTLIST;
      RunOperation(mainClient, sourceId, static_cast<LONG>(SHORT1FROMMP(mp1)));
      insideRequest = 0;
      return 0;
    }
    case WM_OPENENTRY:
      insideRequest = 1;
      OpenRequestedEntry();
      insideRequest = 0;
      return 0;
    case WM_APPLYPRESENTATION: ApplyPresentation(); return 0;
    default:
      // WM_CLOSE posts WM_QUIT; 3001 outside a wait does nothing.
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

void WorkerMain() {
  const HAB hab = WinInitialize(0);
  if (hab == NULLHANDLE) {
    WinPostMsg(mainClient, WM_WORKERFAILED, MPVOID, MPVOID);
    return;
  }
  const HMQ hmq = WinCreateMsgQueue(hab, 0);
  if (hmq == NULLHANDLE) {
    WinPostMsg(mainClient, WM_WORKERFAILED, MPVOID, MPVOID);
    WinTerminate(hab);
    return;
  }
  CHAR className[60];
  bool made = WinLoadString(hab, NULLHANDLE, IDS_OBJECTCLASS, sizeof className, className) > 0 &&
              WinRegisterClass(hab, className, ObjectWindowProc, 0, 0);
  if (made) {
    objectWindow = WinCreateWindow(HWND_OBJECT, className, "", 0, 0, 0, 0, 0, NULLHANDLE, HWND_TOP,
                                   kObjectWindowId, nullptr, nullptr);
    made = objectWindow != NULLHANDLE;
  }
  if (!made) {
    WinPostMsg(mainClient, WM_WORKERFAILED, MPVOID, MPVOID);
  } else {
    {
      std::lock_guard<std::mutex> guard(readyLock);
      ready = true;
    }
    readySignal.notify_all();
    QMSG qmsg;
    while (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0)) WinDispatchMsg(hab, &qmsg);
  }
  if (WinIsWindow(hab, objectWindow)) WinDestroyWindow(objectWindow);
  WinDestroyMsgQueue(hmq);
  WinTerminate(hab);
}

}  // namespace

bool StartWorker() {
  RegisterProgramResources();
  // Opening ".." from either thread (the parent command) goes through the full opener.
  OpenEntryHook = OpenEntry;
  ready = false;
  try {
    // The default stack: the tree walks recurse once per directory level.
    workerThread = std::thread(WorkerMain);
  } catch (...) {
    return false;
  }
  std::unique_lock<std::mutex> guard(readyLock);
  if (!readySignal.wait_for(guard, std::chrono::seconds(10), [] { return ready; })) {
    guard.unlock();
    // A worker that never got ready has ended or will end by itself; it holds nothing of ours.
    workerThread.detach();
    return false;
  }
  return true;
}

bool WorkerRunning() { return insideRequest != 0; }

void StopWorker() {
  if (!workerThread.joinable()) return;
  WinPostMsg(objectWindow, WM_CLOSE, MPVOID, MPVOID);
  // While the worker finishes a request it may still send to main-thread windows, once per row
  // it deselects; each send is served as it arrives (WinWaitMsg serves sends while it waits),
  // and a short timer wakes the wait to look whether the worker has ended.
  const HAB hab = mainAnchor;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  const ULONG timer = WinStartTimer(hab, NULLHANDLE, 0, 20);
  while (objectWindow != NULLHANDLE && WinIsWindow(hab, objectWindow) &&
         std::chrono::steady_clock::now() < deadline) {
    WinWaitMsg(hab, 0, 0);
    QMSG qmsg;
    while (WinPeekMsg(hab, &qmsg, NULLHANDLE, 0, 0, PM_REMOVE)) {
      if (qmsg.msg == WM_QUIT || (qmsg.msg == WM_TIMER && qmsg.hwnd == NULLHANDLE)) continue;
      WinDispatchMsg(hab, &qmsg);
    }
  }
  if (timer) WinStopTimer(hab, NULLHANDLE, timer);
  if (WinIsWindow(hab, objectWindow)) {
    // The worker is stuck in a dialog or a long step: the process ends without it.
    workerThread.detach();
    return;
  }
  workerThread.join();
}
