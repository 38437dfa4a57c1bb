// What the core of the window system offers the other parts of src/pm/ (backends, controls,
// dialogs, the automation channel). Nothing outside src/pm/ includes this header.
//
// Window texts. The core keeps every window's text. WinSetWindowText sends
// WM_SETWINDOWPARAMS (mp1 PWNDPARAMS with WPM_TEXT) to the window; WinDefWindowProc stores the
// text. WinQueryWindowText and WinQueryWindowTextLength send WM_QUERYWINDOWPARAMS;
// WinDefWindowProc answers from the stored text. A control that edits its text itself (an entry
// field) may handle both messages, but it writes every change back with StoreWindowText so that
// the stored copy, which the automation tree reports, is always the text on the screen.
//
// Standard classes. A control file registers its class in a function marked with
// KORVANE_CLASS_INSTALLER, for example
//
//   namespace korvane::pm {
//   KORVANE_CLASS_INSTALLER(InstallButtonClass) {
//     RegisterStandardClass(WC_BUTTON, ButtonProc, CS_SIZEREDRAW, sizeof(void*));
//   }
//   }
//
// The build finds every such marker in src/pm/ and core calls each installer once, the first
// time any thread calls WinInitialize. (A static library drops object files nobody refers to,
// so self-registering static objects would silently vanish; the generated list refers to each
// installer by name and so keeps its file in the link.)
//
// Threads. Every function here may be called from any thread. None of them is called with the
// window-tree lock held by the caller, and none calls a window procedure except
// RunOnWindowThread, which runs its function on the window's own thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pm/pmdef.h"

namespace korvane::pm {

namespace gfx {
struct Surface;
}
class Backend;
class InputSink;

#define KORVANE_CLASS_INSTALLER(name) void name()

// Registers one of the standard classes under its "#n" name (WC_BUTTON ...) with the WC_ name
// the automation tree reports ("WC_BUTTON"). Classes are process-wide.
void RegisterStandardClass(PCSZ wcName, PFNWP proc, ULONG classStyle, ULONG windowBytes);

// The process's one backend, created on the first WinInitialize; nullptr before that.
Backend* GetBackend();
// Makes `backend` the process's backend instead of CreateBackend's (tests use a fake one).
// Only before the first WinInitialize; false afterwards.
bool InstallBackend(std::unique_ptr<Backend> backend);
// The sink the backend delivers input to (the core's input router).
InputSink* GetInputSink();

// The registered class name of a window, or for a standard class its WC_ name ("WC_BUTTON");
// empty for a handle that is not a window.
std::string WindowClassName(HWND hwnd);
// The registered name itself ("#3" for a button, "DirWindow" ...).
std::string WindowClassId(HWND hwnd);

// Replaces the core's copy of a window's text without sending any message (see above).
BOOL StoreWindowText(HWND hwnd, const std::string& text);
// The core's copy of a window's text, without sending any message.
std::string StoredWindowText(HWND hwnd);

// One window as the automation tree reports it.
struct WindowInfo {
  HWND hwnd;
  HWND parent;
  HWND owner;
  std::string className;  // as WindowClassName
  ULONG id;
  std::string text;   // the stored text
  LONG x, y, cx, cy;  // relative to the parent
  LONG dx, dy;        // lower-left corner on the desktop
  bool visible;       // WinIsWindowVisible
  bool enabled;       // WinIsWindowEnabled
  bool focus;         // it has the keyboard focus
  bool active;        // it is the active top-level window
};
// Every window below the desktop and the object window, parents before their children,
// siblings from the top of the z-order down. Object windows (below HWND_OBJECT) come last.
std::vector<WindowInfo> SnapshotWindowTree();

// Runs fn on the thread that owns hwnd and waits for it, as WinSendMsg waits: a call from the
// owning thread runs fn at once; otherwise fn runs when that thread next takes sent messages.
// False when hwnd is not a window or its thread has ended (fn then does not run).
bool RunOnWindowThread(HWND hwnd, std::function<void()> fn);

// Paint pacing. While other threads keep handing a thread work (a worker sending it row after
// row), painting and presenting after each of their messages would make every one of them
// wait for a repaint. Then the thread paints and presents at most once a paint interval, and
// what was invalidated meanwhile is painted together; once the other threads have been quiet
// for kQuietAfterOtherThreads, or every thread with a queue that handed it work waits for
// messages of its own (it has finished), it paints at once again. The quiet is longer than the
// pauses of a thread that hands its work over in batches (one a paint interval), so such a
// pause does not end the pacing. WinUpdateWindow and the windows of CS_SYNCPAINT classes still
// paint at once; what they draw is presented with the next present.
constexpr std::chrono::milliseconds kPaintInterval{50};
constexpr std::chrono::milliseconds kQuietAfterOtherThreads{60};

// True when every queue is empty, no window waits to be painted or presented (painting that
// the pacing holds back counts as work still to do), no timer is due and every
// thread with a queue is waiting in WinGetMsg or WinWaitMsg (none inside a window procedure).
// A thread that has a queue but never waits for messages keeps it false, and so does a thread
// in a filtered wait while other messages are still queued for it (they are work to do).
bool IsIdle();

// Draws a window as it is on the screen into target (resized to the window): for a top-level
// window its surface, for a child the part of its top-level's surface under it. It runs on
// the window's thread (and waits for it, as a send does), after painting what is invalid there.
bool ComposeWindow(HWND hwnd, gfx::Surface& target);
// Draws the desktop: the background (dark cyan) with every visible top-level surface in
// z-order, each composed as above.
bool ComposeDesktop(gfx::Surface& target);

// The top-level window (child of the desktop) that hwnd is in; hwnd itself when it is one.
HWND TopLevelOf(HWND hwnd);
// Lower-left corner of hwnd on the desktop.
bool WindowDesktopOrigin(HWND hwnd, POINTL* origin);

// Makes a mouse event as though the pointer were at (x, y) in hwnd's coordinates; it goes the
// way real input goes (hit-testing from the desktop point, capture, disabled windows).
// action: 0 move, 1 down, 2 up; button 1..3.
bool InjectMouse(HWND hwnd, LONG x, LONG y, int action, int button, unsigned modifiers);

namespace core {
// Sets the calling thread's WinGetLastError code; for calls of other areas that fail.
void SetError(ULONG code);
}  // namespace core

}  // namespace korvane::pm
