// The seam between the window system and a display. A backend only translates: it shows the
// pixels of top-level surfaces and turns native events into input for the window system. It
// never calls window procedures and knows nothing of messages.
//
// Every method may be called from any thread; a backend whose display library wants one thread
// (SDL) hands the work to that thread itself. Input reaches the window system through the
// InputSink from whichever thread the backend runs its events on.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace korvane::pm {

namespace gfx {
struct Surface;
}

// What a backend tells the window system. Coordinates are desktop pixels, origin lower left.
class InputSink {
 public:
  enum class MouseAction { Move, Down, Up };
  virtual ~InputSink() = default;
  // button: 0 for moves, 1, 2 or 3. modifiers: KC_SHIFT | KC_CTRL | KC_ALT.
  virtual void Mouse(int32_t x, int32_t y, MouseAction action, int button, unsigned modifiers) = 0;
  virtual void Wheel(int32_t x, int32_t y, int delta, unsigned modifiers) = 0;
  // One key press or release. vk: VK_* or 0; scancode: PC set-1 code or 0; character: the
  // Unicode character the key produces (0 if none; text typing comes through Text instead).
  // A key that makes a character reports it here and only here: the backends fold the
  // character of a single key press into its Key call and never send it again through Text
  // (Enter '\r', Tab '\t', Esc 0x1B, Backspace 0x08, Space ' ', letters and digits; with Ctrl or
  // Alt held a letter or digit still carries its character, lower case unless Shift is held).
  virtual void Key(unsigned vk, unsigned scancode, char32_t character, bool up,
                   unsigned modifiers) = 0;
  // Characters that no single key press stands for (composed by an input method, or typed
  // through the automation channel's text request), UTF-8.
  virtual void Text(const std::string& utf8) = 0;
  // What an input method is composing and has not yet given as Text: the whole composition
  // (empty when it ended) and the cursor in it, in characters. It replaces the one before.
  virtual void Composition(const std::string&, int) {}
  // The native window manager moved, resized, closed or (de)activated a top-level window.
  virtual void NativeGeometry(uint32_t hwnd, int32_t x, int32_t y, int32_t cx, int32_t cy) = 0;
  virtual void NativeClose(uint32_t hwnd) = 0;
  virtual void NativeActivate(uint32_t hwnd, bool active) = 0;
  // A press of the left button on a title bar that the window manager took to move the window:
  // a press there soon after makes a double click.
  virtual void NativeCaptionPress(int32_t, int32_t) {}
  // The native window manager maximised a top-level window, or put a maximised one back. For a
  // maximise, x, y, cx and cy are where the window was before it (the manager may have sized it
  // already when this comes).
  virtual void NativeMaximize(uint32_t, bool, int32_t, int32_t, int32_t, int32_t) {}
};

// Parts of a top-level window, for the native window manager's hit-testing.
enum class FrameHit {
  Client,
  Caption,
  Left,
  Right,
  Top,
  Bottom,
  TopLeft,
  TopRight,
  BottomLeft,
  BottomRight
};

// What a top-level window is to the native window manager.
enum class NativeRole {
  Main,    // a window of its own: managed, with a taskbar button
  Dialog,  // managed, kept above its owner (transient for it), no taskbar button of its own
  Popup,   // a menu or drop-down list: unmanaged, never given the focus, no taskbar button
};

// Where typed text goes, for the display's input method: the window that takes it and the box
// of its cursor, in the coordinates of the top-level window it is in (origin lower left). The
// input method shows its candidates next to that box.
struct TextInputSpot {
  uint32_t window = 0;
  uint32_t topLevel = 0;
  int32_t x = 0, y = 0, cx = 0, cy = 0;
  bool operator==(const TextInputSpot&) const = default;
};

class Backend {
 public:
  virtual ~Backend() = default;
  virtual const char* Name() const = 0;  // "sdl" or "headless"
  virtual int32_t ScreenWidth() const = 0;
  virtual int32_t ScreenHeight() const = 0;
  virtual void SetInputSink(InputSink* sink) = 0;

  // A top-level window: hwnd is the window system's handle, used only as a key; owner is the
  // top-level window a dialog belongs to (0 if none).
  virtual void CreateTopLevel(uint32_t hwnd, int32_t x, int32_t y, int32_t cx, int32_t cy,
                              NativeRole role, uint32_t owner) = 0;
  virtual void DestroyTopLevel(uint32_t hwnd) = 0;
  virtual void SetGeometry(uint32_t hwnd, int32_t x, int32_t y, int32_t cx, int32_t cy) = 0;
  virtual void SetVisible(uint32_t hwnd, bool visible) = 0;
  virtual void SetTitle(uint32_t hwnd, const std::string& title) = 0;
  // The smallest size the native window manager may give a managed window (0 x 0: none).
  virtual void SetMinimumSize(uint32_t, int32_t, int32_t) {}
  // Whether a managed window is maximised, for the window manager (under X the window's
  // _NET_WM_STATE); it may then place the window itself, and reports where it did.
  virtual void SetMaximized(uint32_t, bool) {}
  // The program's icon for every managed window, present and future: size x size pixels, rows
  // from the top, four bytes (R, G, B, A) each.
  virtual void SetIcon(int32_t, const std::vector<unsigned char>&) {}
  virtual void Raise(uint32_t hwnd) = 0;
  // The backend calls this (from any thread) to ask which part of a frame a point is on, in
  // window coordinates (origin lower left). The window system installs it.
  using HitTester = FrameHit (*)(uint32_t hwnd, int32_t x, int32_t y);
  virtual void SetHitTester(HitTester tester) = 0;

  // Shows the surface's pixels for the rectangle given (window coordinates). The surface stays
  // owned by the window system; the backend copies what it needs before it returns.
  virtual void Present(uint32_t hwnd, const gfx::Surface& surface, int32_t x, int32_t y, int32_t cx,
                       int32_t cy) = 0;
  virtual void SetCursor(int systemPointer) = 0;  // SPTR_*
  virtual void Beep(unsigned frequency, unsigned durationMs) = 0;
  virtual void SetClipboardText(const std::string& utf8) = 0;
  virtual std::string ClipboardText() = 0;

  // Typing text. While a window that takes typed text (an entry field) has the focus, it says
  // where its cursor is, again whenever that moves; the display is then asked for text, input
  // methods included. When it loses the focus it ends that, and keys come as keys alone, so that
  // an input method never takes the keys meant for a list or a button. An end from a window
  // that is no longer the one typed into changes nothing.
  virtual void SetTextInput(const TextInputSpot&) {}
  virtual void EndTextInput(uint32_t) {}
};

// Picks the backend: KORVANE_BACKEND=headless or sdl; without that setting sdl when a display
// is reachable (DISPLAY or WAYLAND_DISPLAY set and SDL's video starts), headless otherwise.
// The headless screen is 1024 x 768 unless KORVANE_DESKTOP=WIDTHxHEIGHT says otherwise. Never
// answers nullptr: a backend that was asked for and cannot start is reported on stderr and the
// headless one stands in.
std::unique_ptr<Backend> CreateBackend();

// Ends the process at once because the display went away: no window can be shown or closed any
// more, and the window system's threads may be stuck in the display library. Runs the cleanups
// added with AddLostDisplayCleanup (newest first), says so on stderr and exits with status 1
// without running exit handlers or destructors. Called by a backend on the thread that saw the
// loss.
[[noreturn]] void EndForLostDisplay(const char* why);

}  // namespace korvane::pm
