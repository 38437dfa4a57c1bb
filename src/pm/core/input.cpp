// The backend and input: the one Backend of the process, the work queued for it, the input
// router that turns the backend's events into queued messages, the hit tester the native
// window manager asks, and the system values.
//
// The router never waits for a window's thread (the backend may call it from the display
// thread, which the window threads in turn wait on): it decides the target window from the
// tree alone and posts. A window whose class has CS_HITTEST is asked WM_HITTEST on its own
// thread when its queue hands the mouse message out (see ResolveHitTestLocked).
#include <algorithm>
#include <atomic>
#include <cstdlib>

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

constexpr ULONG kNeedsHitTest = 0x4B48;  // in QMSG::reserved of routed mouse messages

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

void PostInputLocked(Window* w, ULONG msg, MPARAM mp1, MPARAM mp2, bool hitTest) {
  if (!PostLocked(w->queue, w->hwnd, msg, mp1, mp2)) return;
  if (hitTest) w->queue->posted.back().reserved = kNeedsHitTest;
}

class Router : public InputSink {
 public:
  void Mouse(int32_t x, int32_t y, MouseAction action, int button, unsigned modifiers) override {
    Lock lk(Core().lock);
    CoreState& c = Core();
    c.pointerPos = POINTL{x, y};
    Window* w = FindRealLocked(c.capture);
    bool captured = w != nullptr;
    if (!w) w = WindowAtLocked(x, y, nullptr);
    if (!w || IsObjectWindow(w)) return;
    // A disabled window and everything in it get no mouse input. A click on a frame that a
    // modal dialog has disabled brings that dialog to the front instead.
    if (!IsEnabledLocked(w)) {
      if (action == MouseAction::Down) RaiseOwnedLocked(TopLevelLocked(w));
      return;
    }
    POINTL o = DesktopOriginLocked(w);
    MPARAM mp1 = MPFROM2SHORT(x - o.x, y - o.y);
    MPARAM mp2 = MPFROM2SHORT(HT_NORMAL, modifiers & (KC_SHIFT | KC_CTRL | KC_ALT));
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
    bool hitTest = !captured && (w->cls->style & CS_HITTEST);
    // Moves that pile up while the window is busy become one: the newest position replaces a
    // move still waiting at the end of the queue. Only the last message is merged, so the
    // order against clicks and keys stays as it was.
    if (msg == WM_MOUSEMOVE && w->queue && !w->queue->posted.empty()) {
      QMSG& last = w->queue->posted.back();
      if (last.msg == WM_MOUSEMOVE && last.hwnd == w->hwnd) {
        last.mp1 = mp1;
        last.mp2 = mp2;
        last.ptl = c.pointerPos;
        last.time = WinGetCurrentTime(0);
        last.reserved = hitTest ? kNeedsHitTest : 0;
        return;
      }
    }
    PostInputLocked(w, msg, mp1, mp2, hitTest);
  }

  void Wheel(int32_t x, int32_t y, int delta, unsigned modifiers) override {
    Lock lk(Core().lock);
    Core().pointerPos = POINTL{x, y};
    Window* w = FindRealLocked(Core().capture);
    if (!w) w = WindowAtLocked(x, y, nullptr);
    if (!w || !IsEnabledLocked(w)) return;
    POINTL o = DesktopOriginLocked(w);
    PostLocked(
        w->queue, w->hwnd, WM_MOUSEWHEEL, MPFROM2SHORT(x - o.x, y - o.y),
        MPFROM2SHORT(modifiers & (KC_SHIFT | KC_CTRL | KC_ALT), (SHORT)(delta > 0 ? 1 : -1)));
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
    PostChar(flags, (UCHAR)scancode, Bmp(character), (USHORT)vk);
  }

  void Text(const std::string& utf8) override {
    size_t pos = 0;
    while (pos < utf8.size()) {
      char32_t ch = gfx::Utf8Next(utf8, pos);
      PostChar(KC_CHAR, 0, Bmp(ch), 0);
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

  // Characters travel as their Unicode number; those beyond 16 bits as U+FFFD.
  static USHORT Bmp(char32_t ch) { return ch > 0xFFFF ? 0xFFFD : (USHORT)ch; }

  // Keys go to the focus window, else to the active window; nothing when it is disabled.
  void PostChar(USHORT flags, UCHAR scancode, USHORT character, USHORT vk) {
    Lock lk(Core().lock);
    Window* w = FindRealLocked(Core().focus);
    if (!w) w = FindRealLocked(Core().active);
    if (!w || !IsEnabledLocked(w)) return;
    PostLocked(w->queue, w->hwnd, WM_CHAR, MPFROMSH2CH(flags, 1, scancode),
               MPFROM2SHORT(character, vk));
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

bool ResolveHitTestLocked(Lock& lk, Queue* me, QMSG* m) {
  if (m->reserved != kNeedsHitTest) return true;
  m->reserved = 0;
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
