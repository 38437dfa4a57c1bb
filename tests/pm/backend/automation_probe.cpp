// A small program for the automation channel's tests: windows that write down every mouse and
// key message they get, so that a test driving them through the channel can see what arrived.
//
//   top-level "KvProbe" id 1 at (100, 200), 300 x 150, pale grey
//     child id 2 at (20, 20), 100 x 50, blue, has the focus; captures the mouse while button 1
//       is down
//     child id 3 at (150, 20), 100 x 50, red, disabled
//     a standard list box id 6 at (20, 80), 100 x 60, rows "alpha" and "beta" (beta selected)
//     a standard check box id 7 at (150, 80), 120 x 20, checked
//     a static text id 8 "Label" at (150, 110), 100 x 15
//     standard entry fields id 9 at (20, 130) and id 10 at (150, 130), 100 x 16, empty,
//       taking up to 1000 characters
//   top-level id 5 at (500, 500), 100 x 100, owned by a second thread
//
// Each probe window shows its last event as its text and answers "items" with all of them:
// {"events":[...],"onOwnThread":B}. Keys: Esc ends the program normally; "b" keeps the window
// busy for 400 ms (inside its window procedure); "c" puts "copied" on the clipboard; "d"
// destroys the static text id 8.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "pm/automation.h"
#include "pm/backend/backend.h"
#include "pm/core/internal.h"
#include "pm/pm.h"

using namespace korvane::pm;

namespace {

constexpr PCSZ kProbeClass = "KvProbe";

std::mutex eventsMutex;
std::map<HWND, std::vector<std::string>> events;
std::map<HWND, std::thread::id> owners;

void Record(HWND hwnd, const std::string& event) {
  {
    std::lock_guard<std::mutex> lock(eventsMutex);
    events[hwnd].push_back(event);
  }
  WinSetWindowText(hwnd, event.c_str());
}

std::string Point(MPARAM mp1) {
  return std::to_string((SHORT)SHORT1FROMMP(mp1)) + " " + std::to_string((SHORT)SHORT2FROMMP(mp1));
}

std::string ProbeItems(HWND hwnd) {
  std::lock_guard<std::mutex> lock(eventsMutex);
  std::string answer = "{\"events\":[";
  const std::vector<std::string>& list = events[hwnd];
  for (size_t i = 0; i < list.size(); ++i) answer += (i ? "," : "") + JsonString(list[i]);
  answer += "],\"onOwnThread\":";
  answer += owners[hwnd] == std::this_thread::get_id() ? "true" : "false";
  return answer + "}";
}

void Paint(HWND hwnd) {
  RECTL invalid;
  HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &invalid);
  RECTL all;
  WinQueryWindowRect(hwnd, &all);
  ULONG id = WinQueryWindowUShort(hwnd, QWS_ID);
  WinFillRect(hps, &all, id == 2 ? CLR_BLUE : id == 3 ? CLR_RED : CLR_PALEGRAY);
  WinEndPaint(hps);
}

void Char(HWND hwnd, MPARAM mp1, MPARAM mp2) {
  USHORT flags = SHORT1FROMMP(mp1);
  UCHAR scancode = CHAR4FROMMP(mp1);
  USHORT character = SHORT1FROMMP(mp2), vk = SHORT2FROMMP(mp2);
  Record(hwnd, "char " + std::to_string(flags) + " " + std::to_string(scancode) + " " +
                   std::to_string(character) + " " + std::to_string(vk));
  if (flags & KC_KEYUP) return;
  if (vk == VK_ESC) WinPostMsg(hwnd, WM_QUIT, MPVOID, MPVOID);
  if ((flags & KC_CHAR) && character == 'b')
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
  if ((flags & KC_CHAR) && character == 'c' && GetBackend())
    GetBackend()->SetClipboardText("copied");
  if ((flags & KC_CHAR) && character == 'd')
    WinDestroyWindow(WinWindowFromID(WinQueryWindow(hwnd, QW_PARENT), 8));
}

MRESULT ProbeProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_PAINT: Paint(hwnd); return 0;
    case WM_BUTTON1DOWN:
      Record(hwnd, "down1 " + Point(mp1));
      WinSetCapture(HWND_DESKTOP, hwnd);
      return (MRESULT)TRUE;
    case WM_BUTTON1UP:
      Record(hwnd, "up1 " + Point(mp1));
      WinSetCapture(HWND_DESKTOP, NULLHANDLE);
      return (MRESULT)TRUE;
    case WM_BUTTON1DBLCLK: Record(hwnd, "dbl1 " + Point(mp1)); return (MRESULT)TRUE;
    case WM_BUTTON2DOWN:
      Record(hwnd, "down2 " + Point(mp1) + " " + std::to_string(SHORT2FROMMP(mp2)));
      return (MRESULT)TRUE;
    case WM_BUTTON2UP: Record(hwnd, "up2 " + Point(mp1)); return (MRESULT)TRUE;
    case WM_BUTTON2DBLCLK: Record(hwnd, "dbl2 " + Point(mp1)); return (MRESULT)TRUE;
    case WM_MOUSEMOVE:
      if (WinQueryCapture(HWND_DESKTOP) == hwnd) Record(hwnd, "move " + Point(mp1));
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_CHAR: Char(hwnd, mp1, mp2); return (MRESULT)TRUE;
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

HWND CreateProbe(HWND parent, ULONG id, LONG x, LONG y, LONG cx, LONG cy, ULONG style) {
  HWND hwnd = WinCreateWindow(parent, kProbeClass, "", style, x, y, cx, cy, NULLHANDLE, HWND_TOP,
                              id, nullptr, nullptr);
  std::lock_guard<std::mutex> lock(eventsMutex);
  owners[hwnd] = std::this_thread::get_id();
  return hwnd;
}

void Worker(std::atomic<HWND>* window) {
  HAB hab = WinInitialize(0);
  HMQ hmq = WinCreateMsgQueue(hab, 0);
  WinRegisterClass(hab, kProbeClass, ProbeProc, 0, 0);
  HWND hwnd = CreateProbe(HWND_DESKTOP, 5, 500, 500, 100, 100, WS_VISIBLE);
  window->store(hwnd);
  QMSG qmsg;
  while (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0)) WinDispatchMsg(hab, &qmsg);
  WinDestroyWindow(hwnd);
  WinDestroyMsgQueue(hmq);
  WinTerminate(hab);
}

}  // namespace

int main(int argc, char** argv) {
  // Only useful with the channel; anybody starting it by hand or with arguments gets told so
  // rather than a window loop that never ends.
  if (argc > 1 || std::getenv("KORVANE_AUTOMATION") == nullptr) {
    std::fprintf(
        stderr,
        "usage: KORVANE_AUTOMATION=SOCKET %s   (a probe for the automation channel's tests)\n",
        argv[0]);
    return 2;
  }
  HAB hab = WinInitialize(0);
  HMQ hmq = WinCreateMsgQueue(hab, 0);
  WinRegisterClass(hab, kProbeClass, ProbeProc, 0, 0);
  RegisterAutomationItems(kProbeClass, ProbeItems);

  HWND top = CreateProbe(HWND_DESKTOP, 1, 100, 200, 300, 150, WS_VISIBLE);
  WinSetWindowText(top, "KvProbe");
  HWND child = CreateProbe(top, 2, 20, 20, 100, 50, WS_VISIBLE);
  CreateProbe(top, 3, 150, 20, 100, 50, WS_VISIBLE | WS_DISABLED);
  HWND list = WinCreateWindow(top, WC_LISTBOX, "", WS_VISIBLE, 20, 80, 100, 60, top, HWND_TOP, 6,
                              nullptr, nullptr);
  WinSendMsg(list, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP("alpha"));
  WinSendMsg(list, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP("beta"));
  WinSendMsg(list, LM_SELECTITEM, MPFROMSHORT(1), MPFROMSHORT(TRUE));
  HWND check = WinCreateWindow(top, WC_BUTTON, "Check", WS_VISIBLE | BS_AUTOCHECKBOX, 150, 80, 120,
                               20, top, HWND_TOP, 7, nullptr, nullptr);
  WinSendMsg(check, BM_SETCHECK, MPFROMSHORT(1), MPVOID);
  WinCreateWindow(top, WC_STATIC, "Label", WS_VISIBLE | SS_TEXT, 150, 110, 100, 15, top, HWND_TOP,
                  8, nullptr, nullptr);
  for (ULONG id : {9, 10}) {
    HWND field =
        WinCreateWindow(top, WC_ENTRYFIELD, "", WS_VISIBLE | ES_AUTOSCROLL, id == 9 ? 20 : 150, 130,
                        100, 16, top, HWND_TOP, id, nullptr, nullptr);
    WinSendMsg(field, EM_SETTEXTLIMIT, MPFROMSHORT(1000), MPVOID);
  }
  WinSetFocus(HWND_DESKTOP, child);

  std::atomic<HWND> workerWindow{NULLHANDLE};
  std::thread worker(Worker, &workerWindow);
  while (workerWindow.load() == NULLHANDLE)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));

  // The channel opens once every window exists, so that a test's first look finds them all.
  if (!StartAutomation()) return 2;

  QMSG qmsg;
  while (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0)) WinDispatchMsg(hab, &qmsg);

  WinPostMsg(workerWindow.load(), WM_QUIT, MPVOID, MPVOID);
  worker.join();
  WinDestroyWindow(top);
  WinDestroyMsgQueue(hmq);
  WinTerminate(hab);
  return 0;
}
