// The core's own structures: the window tree, classes, queues. Private to src/pm/core/.
//
// Locking. One mutex (Core().lock) guards everything here: the tree, every queue, the focus
// and capture. Functions named ...Locked expect the caller to hold it. A window procedure is
// only ever called through CallWindowProc, which lets go of the lock around the call, and a
// Window* is never kept across such a call: after it the window is looked up again by handle,
// because the procedure may have destroyed it. The backend is only called without the lock, so
// that a backend thread asking the hit tester (which takes the lock) can never wait on us.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "pm/backend/backend.h"
#include "pm/core/internal.h"
#include "pm/gfx/gfx.h"
#include "pm/pmwin.h"

namespace korvane::pm::core {

using Clock = std::chrono::steady_clock;
using Lock = std::unique_lock<std::mutex>;

struct Queue;

struct WindowClass {
  std::string name;    // as registered ("#3", "DirWindow")
  std::string wcName;  // the standard class's WC_ name, else empty
  PFNWP proc = nullptr;
  ULONG style = 0;
  ULONG windowBytes = 0;
};

struct Window {
  HWND hwnd = NULLHANDLE;
  Window* parent = nullptr;
  HWND owner = NULLHANDLE;
  std::vector<Window*> children;  // children[0] is the top of the z-order
  const WindowClass* cls = nullptr;
  PFNWP proc = nullptr;
  ULONG style = 0;
  ULONG id = 0;
  LONG x = 0, y = 0, cx = 0, cy = 0;  // relative to the parent
  std::string text;
  std::vector<BYTE> words;
  Queue* queue = nullptr;
  std::vector<std::pair<ULONG, std::vector<BYTE>>> presParams;
  gfx::Region invalid;   // window coordinates
  bool created = false;  // WM_CREATE has returned
  bool destroying = false;
  bool beganPaint = false;  // WinBeginPaint ran during the current WM_PAINT
  bool haveRestore = false;
  LONG restoreX = 0, restoreY = 0, restoreCx = 0, restoreCy = 0;
  LONG minimumCx = 0, minimumCy = 0;  // top-level windows: the smallest size the user may give
  bool nativeMaximized = false;       // frames: what the backend was last told of the state
  HWND lastFocus = NULLHANDLE;        // top-level windows: focus to give back on activation
  // Top-level windows only: the pixels of the window and every child in it, and the part of
  // them changed since they were last presented (surface coordinates).
  std::unique_ptr<gfx::Surface> surface;
  gfx::Region dirty;
  bool native = false;  // the backend has a window for it
};

// A message sent to a window of another thread, or a function to run there.
struct SentMessage {
  HWND hwnd = NULLHANDLE;
  ULONG msg = 0;
  MPARAM mp1 = nullptr, mp2 = nullptr;
  std::function<void()> call;  // set for RunOnWindowThread and internal work
  MRESULT result = nullptr;
  bool done = false;
  bool served = false;  // it reached its window's thread (false: the thread ended)
  bool async = false;   // nobody waits; the queue frees it when served
  std::condition_variable* wake = nullptr;
};

struct Timer {
  HWND hwnd;
  ULONG id;
  ULONG interval;
  Clock::time_point due;
};

struct Queue {
  HAB hab = NULLHANDLE;
  HMQ hmq = NULLHANDLE;
  std::thread::id thread;
  std::deque<QMSG> posted;
  std::deque<SentMessage*> sent;
  std::vector<Timer> timers;
  std::condition_variable cv;  // woken when anything arrives for this queue
  bool alive = true;
  bool waiting = false;    // blocked in WinGetMsg or WinWaitMsg with nothing to do
  int sendDepth = 0;       // sends of this thread waiting for an answer
  int inSend = 0;          // sent messages being handled on this thread
  int invalidWindows = 0;  // visible windows of this queue with an invalid region
  ULONG lastError = 0;
  // Paint pacing (paint.cpp): when another thread last handed this queue work (a sent
  // message, or a message posted by a thread with a queue of its own), and when this
  // thread last presented what it drew.
  Clock::time_point otherThreadWork{};
  // The queues of other threads that handed this one work and have not waited for messages
  // of their own since: while one of them is at work, more is likely to come.
  std::vector<Queue*> busyHelpers;
  // A frame: every invalid window painted once, then what was drawn presented in one go.
  Clock::time_point lastFrame{};  // when the last frame began
  bool frameOpen = false;
  std::set<HWND> paintedInFrame;
};

struct CoreState {
  std::mutex lock;
  // Handles: the low 16 bits are a slot, the high 16 bits the slot's generation, so that a
  // handle goes stale the moment its window is destroyed, even when the slot is reused.
  std::vector<Window*> slots;         // slot -> window (nullptr = free)
  std::vector<uint16_t> generations;  // slot -> generation of its last window
  std::deque<uint32_t> freeSlots;     // oldest freed first, so generations advance slowly
  Window desktop;
  Window object;
  std::vector<std::unique_ptr<WindowClass>> classes;
  std::vector<Queue*> queues;  // never freed: a waiting sender may still point at one
  HWND focus = NULLHANDLE;
  HWND active = NULLHANDLE;
  // The top-level window the native window manager is activating: its activation here asks
  // for no native raise, which would only make the window manager activate it again.
  HWND nativelyActivating = NULLHANDLE;
  HWND capture = NULLHANDLE;
  HPOINTER pointer = SPTR_ARROW;
  POINTL pointerPos{0, 0};
  LONG screenCx = 1024, screenCy = 768;
  Clock::time_point start = Clock::now();
};

CoreState& Core();

// The calling thread's queue, or nullptr (lock held or not: it is thread-local).
Queue* CurrentQueue();
HAB CurrentAnchor();

// Handles. Find answers nullptr for a handle that is not a window; HWND_DESKTOP and HWND_OBJECT
// answer their roots.
Window* FindLocked(HWND hwnd);
Window* FindRealLocked(HWND hwnd);  // a real window: not the desktop or the object root
bool IsTopLevel(const Window* w);   // a child of the desktop
Window* TopLevelLocked(Window* w);  // the child of the desktop it is in, or nullptr
// Puts every owned top-level window above its owner's top-level window (a dialog above the
// frame whose client owns it), keeping the order among the rest; tells the backend of the
// windows it moved. Answers whether w's own place changed. Called after every change of the
// desktop's z-order.
bool KeepOwnedAboveOwnersLocked(Window* w);
bool IsObjectWindow(const Window* w);   // below HWND_OBJECT
bool IsVisibleLocked(const Window* w);  // it and every parent up to the desktop are shown
bool IsEnabledLocked(const Window* w);  // it and every parent are enabled
POINTL DesktopOriginLocked(const Window* w);
POINTL SurfaceOriginLocked(const Window* w);  // its lower-left on its top-level's surface
bool IsDescendantLocked(const Window* w, const Window* ancestor);  // or the same

// Procedures and messages.
MRESULT CallWindowProc(Lock& lk, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT SendLocked(Lock& lk, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
bool PostLocked(Queue* q, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// Runs fn on w's thread: directly when that is this thread, else as a synchronous call.
bool RunOnThreadLocked(Lock& lk, Queue* q, std::function<void()> fn);
// Queues fn to run on q's thread without waiting (for the backend's threads).
void RunLaterLocked(Queue* q, std::function<void()> fn);
void WakeLocked(Queue* q);

// Painting.
void InvalidateLocked(Lock& lk, Window* w, const RECTL* rect, bool includeChildren);
void SetInvalidLocked(Window* w, const gfx::Region& region);  // keeps the queue's count
void DropInvalidTreeLocked(Window* w);  // hidden: nothing in it waits to be painted
void InvalidateParentAreaLocked(Lock& lk, Window* w, LONG x, LONG y, LONG cx, LONG cy);
// Paints what is invalid among the queue's windows below root (all when root is null),
// parents first. Used by WinUpdateWindow and CS_SYNCPAINT.
void PaintNowLocked(Lock& lk, Window* root);
// Hands dirty surfaces of this queue's top-level windows to the backend when a frame is due
// (see PaintDueLocked) or force is set; queued backend work is run in any case. Answers whether
// it had to let go of the lock to do so (then anything may have arrived meanwhile).
bool PresentDirty(Lock& lk, Queue* q, bool force = false);
// Paint pacing (kPaintInterval, internal.h). Another thread handed q work just now.
// from: the queue of the thread that handed the work, when it has one.
void NoteOtherThreadWorkLocked(Queue* q, Queue* from = nullptr);
// The thread of q waits for messages now, or has ended: the queues it handed work to need
// not wait for more of it before they paint.
void HelperIdleLocked(Queue* q);
// Whether q may begin a frame now: other threads have been quiet for a moment, or the last
// frame began a paint interval ago.
bool PaintDueLocked(const Queue* q, Clock::time_point now);
// Whether other threads keep q so busy that a frame is overdue: then it comes before their
// messages, so that the screen follows a stream of sends at least once a paint interval.
bool FrameOverdueLocked(const Queue* q, Clock::time_point now);
// When a frame that is not yet due becomes due.
Clock::time_point PaintDeadlineLocked(const Queue* q);
// Whether any top-level window of q has drawn pixels not yet presented.
bool HasDirtyLocked(const Queue* q);
// The next WM_PAINT of the current frame (beginning one if none is open) for a window below
// filter; false when every invalid window has had its paint, and then the frame ends with a
// present.
bool NextFramePaintLocked(Lock& lk, Queue* q, HWND filter, PQMSG out);
// The topmost window of q below filter that waits to be painted, leaving out those in skip.
Window* FindPaintWindowLocked(Queue* q, HWND filter, const std::set<HWND>* skip);
void ReleaseSurfaceLocked(Window* w);

// Focus and activation.
BOOL WinSetFocusLocked(Lock& lk, HWND hwnd);
void SetActiveLocked(Lock& lk, HWND topLevel);
void ActivateNextLocked(Lock& lk, HWND leaving);
void ForgetWindowLocked(Lock& lk, Window* w);  // the window is going: focus, capture, active
void RegisterInstallersOnce();

// A routed mouse message for a CS_HITTEST window asks it WM_HITTEST now, on its thread; false
// when the message was dropped or passed on to the window beneath.
bool ResolveHitTestLocked(Lock& lk, Queue* me, QMSG* m);

// The system input queue. Mouse and key events wait in it in the order they happened; one at
// a time is routed to its window, and the next only once the thread that took the previous one
// comes back for another message, so that a key goes to the window the clicks before it have
// given the focus.
void InputTakenLocked(Queue* q, const QMSG& m);  // q removed m from its posted messages
void InputNextLocked(Queue* me);                 // me looks for its next message
void InputQueueGoneLocked(Queue* q);
// me is about to wait for a message its filter lets through or for the answer to a send: the
// input it holds is let go, so that no other window waits for it. True when it let go.
bool InputWaitingLocked(Queue* me);
bool InputPendingLocked();

// Presentation parameters.
bool ParsePresParams(Window* w, const void* presParams);
const std::vector<BYTE>* FindPresParamLocked(const Window* w, ULONG id, bool inherit,
                                             ULONG* foundId);

// Work for the backend, queued under the lock and run in order without it by RunBackendOps
// (which every entry point that may have queued some calls before it returns).
void QueueBackendOpLocked(std::function<void(Backend*)> op);
void RunBackendOps();
bool BackendOpsPendingLocked();

// Backend; call only without the lock.
Backend* BackendOrNull();
void EnsureBackend();

// Error for the calling thread's anchor block.
void SetError(ULONG code);

constexpr int kMaxSendNesting = 64;

}  // namespace korvane::pm::core
