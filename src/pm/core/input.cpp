// The backend and input: the one Backend of the process, the work queued for it, the input
// router that turns the backend's events into queued messages, the hit tester the native
// window manager asks, and the system values.
//
// The router never waits for a window's thread (the backend may call it from the display
// thread, which the window threads in turn wait on): it decides the target window from the
// tree alone and posts. Events wait in the system input queue and are routed one at a time:
// the next is routed when the thread that took the last one asks for its next message, so a
// key follows the focus that the clicks before it have set. A window whose class has CS_HITTEST is asked WM_HITTEST on its own
// thread when its queue hands the mouse message out (see ResolveHitTestLocked).
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <deque>

#include "pm/automation.h"
#include "pm/core/core.h"
#include "pm/gfx/gfx.h"
#include "pm/pmctl.h"

namespace korvane::pm::core {

namespace {

// Stands in when no display backend is linked or none could start: it shows nothing.
class NullBackend : public Backend {
 public:
  const char* Name() const override { return "none"; }
  int32_t ScreenWidth() const override { return 1024; }
  int32_t ScreenHeight() const override { return 768; }
  void SetInputSink(InputSink*) override {}
  void CreateTopLevel(uint32_t, int32_t, int32_t, int32_t, int32_t, NativeRole, uint32_t) override {
  }
  void DestroyTopLevel(uint32_t) override {}
  void SetGeometry(uint32_t, int32_t, int32_t, int32_t, int32_t) override {}
  void SetVisible(uint32_t, bool) override {}
  void SetTitle(uint32_t, const std::string&) override {}
  void Raise(uint32_t) override {}
  void SetHitTester(HitTester) override {}
  void Present(uint32_t, const gfx::Surface&, int32_t, int32_t, int32_t, int32_t) override {}
  void SetCursor(int) override {}
  void Beep(unsigned, unsigned) override {}
  void SetClipboardText(const std::string& utf8) override { clipboard_ = utf8; }
  std::string ClipboardText() override { return clipboard_; }

 private:
  std::string clipboard_;
};

std::unique_ptr<Backend>& BackendSlot() {
  static auto* slot = new std::unique_ptr<Backend>;
  return *slot;
}
std::atomic<Backend*> g_backend{nullptr};
std::once_flag g_backendOnce;
std::mutex g_opsRun;  // taken before the core lock, never while holding it
std::vector<std::function<void(Backend*)>>& Ops() {
  static auto* ops = new std::vector<std::function<void(Backend*)>>;
  return *ops;
}

// Marks in QMSG::reserved of routed input: the magic in the high half, the flags below.
constexpr ULONG kInputMagic = 0x4B480000;
constexpr ULONG kNeedsHitTest = 1;  // a mouse message whose window asks WM_HITTEST first
constexpr ULONG kFromInput = 2;     // the message the system input queue waits on

bool HasMark(const QMSG& m, ULONG flag) {
  return (m.reserved & 0xFFFF0000) == kInputMagic && (m.reserved & flag) != 0;
}

// One event of the system input queue, as the backend reported it.
struct InputEvent {
  enum class Kind { Mouse, Wheel, Key } kind = Kind::Mouse;
  int32_t x = 0, y = 0;
  InputSink::MouseAction action = InputSink::MouseAction::Move;
  int button = 0;
  unsigned modifiers = 0;
  int delta = 0;
  USHORT flags = 0;
  UCHAR scancode = 0;
  char32_t character = 0;
  USHORT vk = 0;
};

// Guarded by the core lock: the events not yet routed, and the queue holding the one routed
// last until its thread has handled it.
std::deque<InputEvent>& SystemInput() {
  static auto* events = new std::deque<InputEvent>;
  return *events;
}
Queue* g_inputHolder = nullptr;
bool g_inputTaken = false;

constexpr LONG kDoubleClickMs = 500;
constexpr LONG kDoubleClickPixels = 4;
constexpr LONG kSizeBorder = 4;

// The visible window deepest in the tree under a desktop point, skipping `skip` and what is in
// it; the desktop itself counts as none.
Window* WindowAtLocked(LONG x, LONG y, const Window* skip) {
  Window* p = &Core().desktop;
  for (;;) {
    Window* hit = nullptr;
    for (Window* c : p->children) {
      if (c == skip || !(c->style & WS_VISIBLE)) continue;
      if (x >= c->x && y >= c->y && x < c->x + c->cx && y < c->y + c->cy) {
        hit = c;
        break;
      }
    }
    if (!hit) return p == &Core().desktop ? nullptr : p;
    x -= hit->x;
    y -= hit->y;
    p = hit;
  }
}

ULONG ButtonMessage(int button, InputSink::MouseAction action, bool dbl) {
  int b = std::clamp(button, 1, 3) - 1;
  if (action == InputSink::MouseAction::Up) return WM_BUTTON1UP + 3 * b;
  return (dbl ? WM_BUTTON1DBLCLK : WM_BUTTON1DOWN) + 3 * b;
}

// Posts a routed input message; the system input queue waits until w's thread has handled it.
void PostInputLocked(Window* w, ULONG msg, MPARAM mp1, MPARAM mp2, bool hitTest) {
  if (!PostLocked(w->queue, w->hwnd, msg, mp1, mp2)) return;
  w->queue->posted.back().reserved = kInputMagic | kFromInput | (hitTest ? kNeedsHitTest : 0);
  g_inputHolder = w->queue;
  g_inputTaken = false;
}

class Router : public InputSink {
 public:
  void Mouse(int32_t x, int32_t y, MouseAction action, int button, unsigned modifiers) override {
    Lock lk(Core().lock);
    InputEvent e;
    e.kind = InputEvent::Kind::Mouse;
    e.x = x;
    e.y = y;
    e.action = action;
    e.button = button;
    e.modifiers = modifiers;
    if (action == MouseAction::Move && MergeMoveLocked(e)) return;
    SystemInput().push_back(e);
    PumpLocked();
  }

  void Wheel(int32_t x, int32_t y, int delta, unsigned modifiers) override {
    Lock lk(Core().lock);
    InputEvent e;
    e.kind = InputEvent::Kind::Wheel;
    e.x = x;
    e.y = y;
    e.delta = delta;
    e.modifiers = modifiers;
    SystemInput().push_back(e);
    PumpLocked();
  }

  void Key(unsigned vk, unsigned scancode, char32_t character, bool up,
           unsigned modifiers) override {
    USHORT flags = (USHORT)(modifiers & (KC_SHIFT | KC_CTRL | KC_ALT));
    if (vk) flags |= KC_VIRTUALKEY;
    if (scancode) flags |= KC_SCANCODE;
    if (character) flags |= KC_CHAR;
    if (up) flags |= KC_KEYUP;
    // A key that goes down again without having come up is repeating.
    unsigned key = vk ? vk : 0x10000 | scancode;
    {
      std::lock_guard<std::mutex> lk(keysLock_);
      if (up) {
        keysDown_.erase(std::remove(keysDown_.begin(), keysDown_.end(), key), keysDown_.end());
      } else if (std::find(keysDown_.begin(), keysDown_.end(), key) != keysDown_.end()) {
        flags |= KC_PREVDOWN;
      } else {
        keysDown_.push_back(key);
      }
    }
    Lock lk(Core().lock);
    QueueKeyLocked(flags, (UCHAR)scancode, character, (USHORT)vk);
    PumpLocked();
  }

  void Text(const std::string& utf8) override {
    Lock lk(Core().lock);
    size_t pos = 0;
    while (pos < utf8.size()) {
      char32_t ch = gfx::Utf8Next(utf8, pos);
      QueueKeyLocked(KC_CHAR, 0, ch, 0);
    }
    PumpLocked();
  }

  // A composition only changes what the focus window shows; it waits for no click.
  void Composition(const std::string& utf8, int cursor) override {
    Lock lk(Core().lock);
    Window* w = FindRealLocked(Core().focus);
    if (!w) return;
    HWND hwnd = w->hwnd;
    RunLaterLocked(w->queue, [hwnd, utf8, cursor] {
      WinSendMsg(hwnd, WM_COMPOSITION, (MPARAM)utf8.c_str(), MPFROMLONG(cursor));
    });
  }

  // Routes waiting events until one of them has been posted to a window.
  void PumpLocked() {
    auto& events = SystemInput();
    while (!g_inputHolder && !events.empty()) {
      InputEvent e = events.front();
      events.pop_front();
      switch (e.kind) {
        case InputEvent::Kind::Mouse: RouteMouseLocked(e); break;
        case InputEvent::Kind::Wheel: RouteWheelLocked(e); break;
        case InputEvent::Kind::Key: RouteKeyLocked(e); break;
      }
    }
  }

  void NativeGeometry(uint32_t hwnd, int32_t x, int32_t y, int32_t cx, int32_t cy) override {
    Lock lk(Core().lock);
    Window* w = FindRealLocked(hwnd);
    if (!w || !IsTopLevel(w)) return;
    RunLaterLocked(w->queue,
                   [=] { WinSetWindowPos(hwnd, NULLHANDLE, x, y, cx, cy, SWP_MOVE | SWP_SIZE); });
  }

  void NativeCaptionPress(int32_t x, int32_t y) override {
    Lock lk(Core().lock);
    Window* w = WindowAtLocked(x, y, nullptr);
    if (!w) return;
    lastDown_ = Clock::now();
    lastButton_ = 1;
    lastHwnd_ = w->hwnd;
    lastX_ = x;
    lastY_ = y;
  }

  // The window manager's maximise and restore become the frame's own. The frame is put back at
  // its rectangle from before the maximise first (the manager may have sized it already), so
  // that this is the rectangle a restore goes back to, and maximised at once after.
  void NativeMaximize(uint32_t hwnd, bool maximized, int32_t x, int32_t y, int32_t cx,
                      int32_t cy) override {
    Lock lk(Core().lock);
    Window* w = FindRealLocked(hwnd);
    if (!w || !IsTopLevel(w) || w->cls->name != "#1") return;
    RunLaterLocked(w->queue, [=] {
      ULONG style = WinQueryWindowULong(hwnd, QWL_STYLE);
      if (maximized && !(style & WS_MAXIMIZED)) {
        if (!(style & WS_MINIMIZED))
          WinSetWindowPos(hwnd, NULLHANDLE, x, y, cx, cy, SWP_MOVE | SWP_SIZE);
        WinSetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_MAXIMIZE);
      } else if (!maximized && (style & WS_MAXIMIZED)) {
        WinSetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_RESTORE);
      }
    });
  }

  void NativeClose(uint32_t hwnd) override {
    Lock lk(Core().lock);
    Window* w = FindRealLocked(hwnd);
    if (!w || !IsTopLevel(w)) return;
    PostLocked(w->queue, hwnd, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE),
               MPFROM2SHORT(CMDSRC_OTHER, FALSE));
  }

  void NativeActivate(uint32_t hwnd, bool active) override {
    Lock lk(Core().lock);
    Window* w = FindRealLocked(hwnd);
    // Only frames are activated by the window manager: a popup that got the native focus
    // anyway (with no window manager running) leaves the activation where it is.
    if (!w || !IsTopLevel(w) || w->cls->name != "#1") return;
    RunLaterLocked(w->queue, [=] {
      if (active) {
        {
          Lock inner(Core().lock);
          Core().nativelyActivating = hwnd;
        }
        WinSetActiveWindow(HWND_DESKTOP, hwnd);
        Lock inner(Core().lock);
        Core().nativelyActivating = NULLHANDLE;
        return;
      }
      Lock inner(Core().lock);
      if (Core().active != hwnd) return;
      Core().active = NULLHANDLE;
      SendLocked(inner, hwnd, WM_ACTIVATE, MPFROMLONG(FALSE), MPFROMHWND(hwnd));
    });
  }

 private:
  // Activates the highest enabled, showing top-level window that `top` owns, on its thread.
  static void RaiseOwnedLocked(Window* top) {
    if (!top) return;
    for (Window* t : Core().desktop.children) {
      if (t == top || !(t->style & WS_VISIBLE) || !IsEnabledLocked(t)) continue;
      if (TopLevelLocked(FindRealLocked(t->owner)) != top) continue;
      HWND h = t->hwnd;
      RunLaterLocked(t->queue, [h] { WinSetActiveWindow(HWND_DESKTOP, h); });
      return;
    }
  }

  static void QueueKeyLocked(USHORT flags, UCHAR scancode, char32_t character, USHORT vk) {
    InputEvent e;
    e.kind = InputEvent::Kind::Key;
    e.flags = flags;
    e.scancode = scancode;
    e.character = character;
    e.vk = vk;
    SystemInput().push_back(e);
  }

  // The window a mouse event at (x, y) goes to: the capture window, else the one under it.
  static Window* MouseTargetLocked(int32_t x, int32_t y, bool* captured) {
    Window* w = FindRealLocked(Core().capture);
    *captured = w != nullptr;
    if (!w) w = WindowAtLocked(x, y, nullptr);
    return w;
  }

  // Moves that pile up while the window is busy become one: the newest position replaces a
  // move still waiting at the end of the input, so the order against clicks and keys stays.
  bool MergeMoveLocked(const InputEvent& e) {
    auto& events = SystemInput();
    if (!events.empty()) {
      InputEvent& last = events.back();
      if (last.kind != InputEvent::Kind::Mouse || last.action != MouseAction::Move) return false;
      last = e;
      return true;
    }
    // Nothing waits to be routed: a move posted but not yet taken may take the new position,
    // when the new one goes to the same window.
    Queue* q = g_inputHolder;
    if (!q || g_inputTaken || q->posted.empty()) return false;
    QMSG& m = q->posted.back();
    if (m.msg != WM_MOUSEMOVE || !HasMark(m, kFromInput)) return false;
    bool captured = false;
    Window* w = MouseTargetLocked(e.x, e.y, &captured);
    if (!w || w->hwnd != m.hwnd) return false;
    Core().pointerPos = POINTL{e.x, e.y};
    POINTL o = DesktopOriginLocked(w);
    m.mp1 = MPFROM2SHORT(e.x - o.x, e.y - o.y);
    m.mp2 = MPFROM2SHORT(HT_NORMAL, e.modifiers & (KC_SHIFT | KC_CTRL | KC_ALT));
    m.ptl = Core().pointerPos;
    m.time = WinGetCurrentTime(0);
    return true;
  }

  void RouteMouseLocked(const InputEvent& e) {
    CoreState& c = Core();
    int32_t x = e.x, y = e.y;
    MouseAction action = e.action;
    int button = e.button;
    c.pointerPos = POINTL{x, y};
    bool captured = false;
    Window* w = MouseTargetLocked(x, y, &captured);
    if (!w || IsObjectWindow(w)) return;
    // A disabled window and everything in it get no mouse input. A click on a frame that a
    // modal dialog has disabled brings that dialog to the front instead.
    if (!IsEnabledLocked(w)) {
      if (action == MouseAction::Down) RaiseOwnedLocked(TopLevelLocked(w));
      return;
    }
    POINTL o = DesktopOriginLocked(w);
    MPARAM mp1 = MPFROM2SHORT(x - o.x, y - o.y);
    MPARAM mp2 = MPFROM2SHORT(HT_NORMAL, e.modifiers & (KC_SHIFT | KC_CTRL | KC_ALT));
    ULONG msg = WM_MOUSEMOVE;
    if (action != MouseAction::Move) {
      bool dbl = false;
      if (action == MouseAction::Down) {
        auto now = Clock::now();
        dbl = lastButton_ == button && lastHwnd_ == w->hwnd &&
              now - lastDown_ <= std::chrono::milliseconds(kDoubleClickMs) &&
              std::abs(x - lastX_) <= kDoubleClickPixels &&
              std::abs(y - lastY_) <= kDoubleClickPixels;
        // The click after a double-click starts a new pair.
        lastDown_ = dbl ? Clock::time_point() : now;
        lastButton_ = button;
        lastHwnd_ = w->hwnd;
        lastX_ = x;
        lastY_ = y;
      }
      msg = ButtonMessage(button, action, dbl);
    }
    PostInputLocked(w, msg, mp1, mp2, !captured && (w->cls->style & CS_HITTEST));
  }

  static void RouteWheelLocked(const InputEvent& e) {
    Core().pointerPos = POINTL{e.x, e.y};
    bool captured = false;
    Window* w = MouseTargetLocked(e.x, e.y, &captured);
    if (!w || IsObjectWindow(w) || !IsEnabledLocked(w)) return;
    POINTL o = DesktopOriginLocked(w);
    PostInputLocked(
        w, WM_MOUSEWHEEL, MPFROM2SHORT(e.x - o.x, e.y - o.y),
        MPFROM2SHORT(e.modifiers & (KC_SHIFT | KC_CTRL | KC_ALT), (SHORT)(e.delta > 0 ? 1 : -1)),
        false);
  }

  // Keys go to the focus window, else to the active window; nothing when it is disabled.
  static void RouteKeyLocked(const InputEvent& e) {
    Window* w = FindRealLocked(Core().focus);
    if (!w) w = FindRealLocked(Core().active);
    if (!w || !IsEnabledLocked(w)) return;
    PostInputLocked(w, WM_CHAR, MPFROMSH2CH(e.flags, 1, e.scancode),
                    MPFROMCHARVKEY(e.character, e.vk), false);
  }

  std::mutex keysLock_;
  std::vector<unsigned> keysDown_;
  Clock::time_point lastDown_{};
  int lastButton_ = 0;
  HWND lastHwnd_ = NULLHANDLE;
  LONG lastX_ = 0, lastY_ = 0;
};

Router& TheRouter() {
  static auto* router = new Router;
  return *router;
}

FrameHit HitTestFrame(uint32_t hwnd, int32_t x, int32_t y) {
  Lock lk(Core().lock);
  Window* w = FindRealLocked(hwnd);
  if (!w || !IsTopLevel(w)) return FrameHit::Client;
  bool frame = w->cls && w->cls->name == "#1";
  if (frame && (w->style & FS_SIZEBORDER) && !(w->style & (WS_MAXIMIZED | WS_MINIMIZED))) {
    bool left = x < kSizeBorder, right = x >= w->cx - kSizeBorder;
    bool bottom = y < kSizeBorder, top = y >= w->cy - kSizeBorder;
    if (top && left) return FrameHit::TopLeft;
    if (top && right) return FrameHit::TopRight;
    if (bottom && left) return FrameHit::BottomLeft;
    if (bottom && right) return FrameHit::BottomRight;
    if (left) return FrameHit::Left;
    if (right) return FrameHit::Right;
    if (top) return FrameHit::Top;
    if (bottom) return FrameHit::Bottom;
  }
  // The title bar drags the window, except where one of its own buttons sits, or where a
  // sibling above it (the system menu, the min/max buttons) covers it.
  for (Window* c : w->children) {
    if (!(c->style & WS_VISIBLE)) continue;
    if (x < c->x || y < c->y || x >= c->x + c->cx || y >= c->y + c->cy) continue;
    if (c->id != FID_TITLEBAR) return FrameHit::Client;
    for (Window* b : c->children) {
      LONG bx = x - c->x, by = y - c->y;
      if ((b->style & WS_VISIBLE) && bx >= b->x && by >= b->y && bx < b->x + b->cx &&
          by < b->y + b->cy)
        return FrameHit::Client;
    }
    return FrameHit::Caption;
  }
  return FrameHit::Client;
}

}  // namespace

void InputTakenLocked(Queue* q, const QMSG& m) {
  if (q == g_inputHolder && HasMark(m, kFromInput)) g_inputTaken = true;
}

void InputNextLocked(Queue* me) {
  if (me != g_inputHolder || !g_inputTaken) return;
  g_inputHolder = nullptr;
  TheRouter().PumpLocked();
}

void InputQueueGoneLocked(Queue* q) { InputWaitingLocked(q); }

bool InputWaitingLocked(Queue* me) {
  if (me != g_inputHolder) return false;
  g_inputHolder = nullptr;
  TheRouter().PumpLocked();
  return true;
}

bool InputPendingLocked() { return !SystemInput().empty(); }

bool ResolveHitTestLocked(Lock& lk, Queue* me, QMSG* m) {
  if (!HasMark(*m, kNeedsHitTest)) return true;
  m->reserved &= ~kNeedsHitTest;
  HWND hwnd = m->hwnd;
  MRESULT r = CallWindowProc(lk, hwnd, WM_HITTEST, m->mp1, nullptr);
  SHORT hit = (SHORT)SHORT1FROMMR(r);
  if (hit == HT_DISCARD || hit == HT_ERROR) return false;
  if (hit == HT_TRANSPARENT) {
    // The window lets the pointer through to whatever lies beneath it.
    Window* self = FindRealLocked(hwnd);
    Window* below = WindowAtLocked(m->ptl.x, m->ptl.y, self);
    if (below && IsEnabledLocked(below)) {
      POINTL o = DesktopOriginLocked(below);
      PostInputLocked(below, m->msg, MPFROM2SHORT(m->ptl.x - o.x, m->ptl.y - o.y), m->mp2,
                      (below->cls->style & CS_HITTEST) != 0);
    }
    return false;
  }
  m->mp2 = MPFROM2SHORT(hit, SHORT2FROMMP(m->mp2));
  return true;
}

void QueueBackendOpLocked(std::function<void(Backend*)> op) { Ops().push_back(std::move(op)); }
bool BackendOpsPendingLocked() { return !Ops().empty(); }

void RunBackendOps() {
  std::lock_guard<std::mutex> run(g_opsRun);
  std::vector<std::function<void(Backend*)>> batch;
  {
    Lock lk(Core().lock);
    if (Ops().empty()) return;
    batch.swap(Ops());
  }
  Backend* b = g_backend.load();
  if (!b) return;
  for (auto& op : batch) op(b);
}

Backend* BackendOrNull() { return g_backend.load(); }

void EnsureBackend() {
  std::call_once(g_backendOnce, [] {
    auto& slot = BackendSlot();
#ifdef KORVANE_HAVE_BACKEND
    if (!slot) slot = CreateBackend();
#endif
    if (!slot) slot = std::make_unique<NullBackend>();
    {
      Lock lk(Core().lock);
      Core().screenCx = std::max<int32_t>(slot->ScreenWidth(), 1);
      Core().screenCy = std::max<int32_t>(slot->ScreenHeight(), 1);
      Core().desktop.cx = Core().screenCx;
      Core().desktop.cy = Core().screenCy;
    }
    slot->SetHitTester(&HitTestFrame);
    slot->SetInputSink(&TheRouter());
    g_backend.store(slot.get());
    // The fonts of a first frame load on a thread of their own while windows are created.
    gfx::WarmUpFonts();
#ifdef KORVANE_HAVE_BACKEND
    // Every program of the window system can be driven through the channel when
    // KORVANE_AUTOMATION names a socket; without it this does nothing.
    StartAutomation();
#endif
  });
}

}  // namespace korvane::pm::core

namespace korvane::pm {

using namespace core;

Backend* GetBackend() { return g_backend.load(); }

bool InstallBackend(std::unique_ptr<Backend> backend) {
  if (g_backend.load() || !backend) return false;
  BackendSlot() = std::move(backend);
  return true;
}

InputSink* GetInputSink() { return &TheRouter(); }

bool InjectMouse(HWND hwnd, LONG x, LONG y, int action, int button, unsigned modifiers) {
  POINTL o;
  if (!WindowDesktopOrigin(hwnd, &o)) return false;
  InputSink::MouseAction a = action == 1   ? InputSink::MouseAction::Down
                             : action == 2 ? InputSink::MouseAction::Up
                                           : InputSink::MouseAction::Move;
  TheRouter().Mouse(o.x + x, o.y + y, a, action == 0 ? 0 : button, modifiers);
  return true;
}

}  // namespace korvane::pm

using namespace korvane::pm;
using namespace korvane::pm::core;

LONG WinQuerySysValue(HWND desktop, LONG index) {
  switch (index) {
    case SV_CXSCREEN: {
      Lock lk(Core().lock);
      return Core().screenCx;
    }
    case SV_CYSCREEN: {
      Lock lk(Core().lock);
      return Core().screenCy;
    }
    case SV_CXVSCROLL: return 16;
    case SV_CYHSCROLL: return 16;
    case SV_CYTITLEBAR: return FrameTitleBarHeight();
    case SV_CXSIZEBORDER: return kSizeBorder;
    case SV_CYSIZEBORDER: return kSizeBorder;
    case SV_CYMENU: return 20;
    case SV_DBLCLKTIME: return kDoubleClickMs;
    case SV_CXDBLCLK: return kDoubleClickPixels;
    case SV_CYDBLCLK: return kDoubleClickPixels;
    case SV_CXBORDER: return 1;
    case SV_CYBORDER: return 1;
    case SV_CXDLGFRAME: return 3;
    case SV_CYDLGFRAME: return 3;
  }
  return 0;
}

BOOL WinAlarm(HWND desktop, ULONG style) {
  {
    Lock lk(Core().lock);
    QueueBackendOpLocked([](Backend* b) { b->Beep(880, 100); });
  }
  RunBackendOps();
  return TRUE;
}
