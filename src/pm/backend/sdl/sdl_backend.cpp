// The SDL2 backend. SDL wants its video and event calls on one thread, so one display thread
// owns every SDL object: the Backend methods, called from any window's thread, queue commands
// for it and wake it with an SDL user event; it turns SDL's events into InputSink calls.
//
// Geometry. The desktop is the display's usable area (without panels and docks), measured in
// desktop pixels, origin at its lower left. On a high-density display every desktop pixel is
// shown as scale x scale native pixels (an integer, so that the crisp glyphs stay crisp).
//
// Commands never wait for the display thread, so a window thread can never block on it while
// the display thread waits for the window system (its hit tests and input calls go into the
// window system). Only reading the clipboard waits, and not for long.
#include "pm/backend/sdl/sdl_backend.h"

#include <SDL2/SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "pm/backend/sdl/sdl_keys.h"
#include "pm/gfx/gfx.h"
#include "pm/pmdef.h"

namespace korvane::pm {

namespace {

constexpr Uint8 kBackground = 204;  // pale grey behind a window's pixels until they come
constexpr auto kClipboardWait = std::chrono::seconds(2);
constexpr auto kDoubleClickTime = std::chrono::milliseconds(500);  // as the window system's
constexpr int32_t kDoubleClickPixels = 4;

int32_t FloorDiv(int32_t value, int32_t by) {
  int32_t q = value / by;
  return (value % by != 0 && ((value < 0) != (by < 0))) ? q - 1 : q;
}

// The drag pointers SDL has no system shape for: the arrow with a sheet beside it, plain for a
// move and with a plus for a copy. 'X' is black, '.' white, blank transparent; the hot spot is
// the arrow's tip at the top left.
constexpr int kDragCursorSize = 24;
constexpr const char* kDragArrow[] = {
    "X",        "XX",        "X.X",       "X..X",       "X...X",       "X....X",
    "X.....X",  "X......X",  "X.......X", "X........X", "X.....XXXXX", "X..X..X",
    "X.X X..X", "XX   X..X", "X    X..X", "      X..X", "       XX",
};
constexpr const char* kDragSheet[] = {
    "XXXXXXXXXXX", "X.........X", "X.........X", "X.........X", "X.........X",
    "X.........X", "X.........X", "X.........X", "XXXXXXXXXXX",
};

SDL_Cursor* MakeDragCursor(bool copy) {
  std::array<std::string, kDragCursorSize> art;
  for (std::string& row : art) row.assign(kDragCursorSize, ' ');
  auto put = [&art](const char* const* rows, size_t count, int top, int left) {
    for (size_t r = 0; r < count; ++r)
      for (size_t c = 0; rows[r][c] != '\0'; ++c)
        if (rows[r][c] != ' ') art[top + r][left + c] = rows[r][c];
  };
  put(kDragArrow, std::size(kDragArrow), 0, 0);
  put(kDragSheet, std::size(kDragSheet), 14, 12);
  if (copy) {
    // The plus's arms: a vertical bar of five and a bar of five across its middle.
    for (int r = 0; r < 5; ++r) art[16 + r][17] = 'X';
    for (int c = 0; c < 5; ++c) art[18][15 + c] = 'X';
  }
  std::array<Uint8, kDragCursorSize * kDragCursorSize / 8> data{}, mask{};
  for (int r = 0; r < kDragCursorSize; ++r) {
    for (int c = 0; c < kDragCursorSize; ++c) {
      const size_t byte = static_cast<size_t>(r * kDragCursorSize + c) / 8;
      const Uint8 bit = static_cast<Uint8>(0x80 >> (c % 8));
      if (art[r][c] == 'X') data[byte] |= bit;
      if (art[r][c] != ' ') mask[byte] |= bit;
    }
  }
  return SDL_CreateCursor(data.data(), mask.data(), kDragCursorSize, kDragCursorSize, 0, 0);
}

// The value of the Xft.dpi line of an X resource text ("Xft.dpi:\t192"); 0 without one.
double ResourceDpi(const char* text) {
  static const char kName[] = "Xft.dpi:";
  for (const char* line = text; line != nullptr && *line != '\0';) {
    if (std::strncmp(line, kName, sizeof kName - 1) == 0) {
      char* end = nullptr;
      double dpi = std::strtod(line + sizeof kName - 1, &end);
      return end != line + sizeof kName - 1 && dpi > 0 && dpi < 10000 ? dpi : 0;
    }
    line = std::strchr(line, '\n');
    if (line != nullptr) ++line;
  }
  return 0;
}

int ScaleSetting(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return 0;
  char* end = nullptr;
  long scale = std::strtol(value, &end, 10);
  return (*end == '\0' && scale >= 1 && scale <= 8) ? (int)scale : 0;
}

// The whole scale for a density: 96 dots per inch are 1, 192 are 2 (a little below counts, as
// desktops round 190 to 2); none known is 0.
int ScaleForDpi(double dpi) {
  if (!(dpi > 0)) return 0;
  return std::clamp((int)std::floor(dpi / 96.0 + 0.1), 1, 4);
}

// The density the X desktop asks for (Xft.dpi in the resources of the display's root window, as
// xrdb and the desktops' settings daemons write it); 0 when it says none. Xlib is reached
// through the copy SDL loaded.
double XftDpi() {
  using OpenDisplay = void* (*)(const char*);
  using ResourceString = char* (*)(void*);
  using CloseDisplay = int (*)(void*);
  void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (x11 == nullptr) return 0;
  auto open = reinterpret_cast<OpenDisplay>(dlsym(x11, "XOpenDisplay"));
  auto resources = reinterpret_cast<ResourceString>(dlsym(x11, "XResourceManagerString"));
  auto close = reinterpret_cast<CloseDisplay>(dlsym(x11, "XCloseDisplay"));
  double dpi = 0;
  if (open != nullptr && resources != nullptr && close != nullptr) {
    if (void* display = open(nullptr)) {
      if (const char* text = resources(display)) dpi = ResourceDpi(text);
      close(display);
    }
  }
  dlclose(x11);
  return dpi;
}

// Xlib's own handler for a broken connection calls exit(), which runs exit handlers and
// destructors that wait for the window system's threads and the backend: the program would
// hang. This one ends the program at once. Xlib is reached through the copy SDL loaded.
int LostX11Display(void*) { EndForLostDisplay("the X server closed the connection"); }

void CatchLostX11Display() {
  using Handler = int (*)(void*);
  using SetHandler = Handler (*)(Handler);
  void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (x11 == nullptr) return;
  if (auto set = reinterpret_cast<SetHandler>(dlsym(x11, "XSetIOErrorHandler")))
    set(&LostX11Display);
  dlclose(x11);  // SDL keeps its own reference
}

// Decodes a text that holds exactly one character; 0 otherwise.
char32_t SingleCharacter(const char* utf8) {
  const unsigned char* p = (const unsigned char*)utf8;
  char32_t code;
  size_t length;
  if (p[0] < 0x80) {
    code = p[0];
    length = 1;
  } else if ((p[0] >> 5) == 0x6) {
    code = p[0] & 0x1F;
    length = 2;
  } else if ((p[0] >> 4) == 0xE) {
    code = p[0] & 0x0F;
    length = 3;
  } else if ((p[0] >> 3) == 0x1E) {
    code = p[0] & 0x07;
    length = 4;
  } else
    return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;
    code = (code << 6) | (p[i] & 0x3F);
  }
  return (p[0] != 0 && p[length] == 0) ? code : 0;
}

class SdlBackend final : public Backend {
 public:
  SdlBackend() = default;
  ~SdlBackend() override;

  // Runs on the caller's thread: starts the display thread and waits for SDL to come up.
  bool Start(std::string* why);

  const char* Name() const override { return "sdl"; }
  int32_t ScreenWidth() const override { return width_.load(); }
  int32_t ScreenHeight() const override { return height_.load(); }
  void SetInputSink(InputSink* sink) override { sink_.store(sink); }

  void CreateTopLevel(uint32_t hwnd, int32_t x, int32_t y, int32_t cx, int32_t cy, NativeRole role,
                      uint32_t owner) override;
  void DestroyTopLevel(uint32_t hwnd) override;
  void SetGeometry(uint32_t hwnd, int32_t x, int32_t y, int32_t cx, int32_t cy) override;
  void SetVisible(uint32_t hwnd, bool visible) override;
  void SetTitle(uint32_t hwnd, const std::string& title) override;
  void SetMinimumSize(uint32_t hwnd, int32_t cx, int32_t cy) override;
  void SetMaximized(uint32_t hwnd, bool maximized) override;
  void SetIcon(int32_t size, const std::vector<unsigned char>& rgba) override;
  void Raise(uint32_t hwnd) override;
  void SetHitTester(HitTester tester) override { tester_.store(tester); }

  void Present(uint32_t hwnd, const gfx::Surface& surface, int32_t x, int32_t y, int32_t cx,
               int32_t cy) override;
  void SetCursor(int systemPointer) override;
  void Beep(unsigned frequency, unsigned durationMs) override;
  void SetClipboardText(const std::string& utf8) override;
  std::string ClipboardText() override;
  void SetTextInput(const TextInputSpot& spot) override;
  void EndTextInput(uint32_t window) override;

 private:
  // One top-level window; lives on the display thread.
  struct Native {
    SdlBackend* owner = nullptr;
    uint32_t hwnd = 0;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int32_t textureWidth = 0, textureHeight = 0;
    std::vector<uint32_t> pixels;          // what the texture holds, for a renderer that loses it
    int32_t x = 0, y = 0, cx = 1, cy = 1;  // desktop pixels, as last set or reported
    int32_t minimumCx = 1, minimumCy = 1;  // the smallest size the window manager may give
    std::array<int32_t, 4> beforeLast{};   // the geometry before the last one reported
    // Maximised, as the window system and the window manager agree. The window is still put
    // where the window system says; a manager that keeps maximised windows in place of its own
    // says where it put it, and the window system takes that.
    bool maximized = false;
    // Geometries reported to the window system that it has not yet set back. While the user
    // drags, the window system's answers trail the window manager's moves; an answer that
    // only repeats what was reported must not pull the window back.
    std::deque<std::array<int32_t, 4>> reported;
    NativeRole role = NativeRole::Main;
    // What the last hit test answered, and where (desktop pixels).
    FrameHit lastHit = FrameHit::Client;
    int32_t lastHitX = 0, lastHitY = 0;
    bool visible = false;
    bool dirty = false;
  };
  struct PresentCommand {
    uint32_t hwnd;
    int32_t surfaceWidth, surfaceHeight;
    int32_t left, top, width, height;  // in texture rows: top is counted from the top
    std::vector<uint32_t> pixels;
  };

  void Post(std::function<void()> command);
  void Run(std::promise<std::string>* started);
  bool InitVideo(std::string* why);
  void Shutdown();
  void RunCommands();
  void RenderDirty();
  void HandleEvent(SDL_Event& event);
  void HandleWindowEvent(const SDL_WindowEvent& event);
  void HandleKey(const SDL_KeyboardEvent& event);
  void HandleStateEvent(Native& native, Uint8 event);
  void ApplyPresent(const PresentCommand& command);
  void ReportGeometry(Native& native);
  void PlaceNative(Native& native);
  void ApplyMinimumSize(Native& native);
  void ApplyIcon(Native& native);
  static bool ManagerMaximized(const Native& native);
  void DestroyNative(Native& native);
  void UploadAll();
  void PlayBeep(unsigned frequency, unsigned durationMs);
  Native* FindByWindowId(Uint32 windowId);
  Native* Find(uint32_t hwnd);
  // Desktop point of a point in a native window (native window coordinates, y down).
  void ToDesktop(const Native& native, int32_t px, int32_t py, int32_t* x, int32_t* y) const;
  static SDL_HitTestResult HitTest(SDL_Window* window, const SDL_Point* area, void* data);

  std::thread thread_;
  std::thread::id displayThread_;
  std::atomic<int32_t> width_{0}, height_{0};
  std::atomic<InputSink*> sink_{nullptr};
  std::atomic<HitTester> tester_{nullptr};
  std::atomic<bool> quit_{false};
  Uint32 wakeEvent_ = (Uint32)-1;

  std::mutex mutex_;  // guards what follows
  std::vector<std::function<void()>> commands_;
  bool wakePending_ = false;
  bool sdlGone_ = false;   // the display thread has begun taking SDL down
  std::string clipboard_;  // what we last put there, if reading fails

  // Display thread only.
  int scale_ = 1;
  bool wayland_ = false;
  SDL_Rect bounds_{0, 0, 1024, 768};
  std::map<uint32_t, std::unique_ptr<Native>> windows_;
  std::map<Uint32, Native*> byWindowId_;
  std::map<int, SDL_Cursor*> cursors_;
  int32_t iconSize_ = 0;
  std::vector<unsigned char> icon_;  // R, G, B, A rows from the top
  // The last press on a title bar that went to the window manager: a second one close to it
  // in time and place is kept from the window manager, so that it makes a double click.
  std::chrono::steady_clock::time_point captionPress_;
  int32_t captionX_ = 0, captionY_ = 0;
  // What each held key reported when it went down; its release reports the same, whatever
  // the shift keys did in between (Shift+Tab released after Shift is still BackTab).
  std::map<SDL_Scancode, std::pair<unsigned, char32_t>> pressedKeys_;
  // Shift, Ctrl and Alt as the key events handled so far left them. SDL's own state is taken
  // when it reads the display's events, so a Shift let go just after a button was let go
  // would already be up when that button's event is handled: a Shift drop would become a copy.
  Uint16 keyModifiers_ = KMOD_NONE;
  uint32_t textInputWindow_ = 0;  // the window typed text goes to, 0 while none takes text
  SDL_AudioDeviceID audio_ = 0;
  bool audioTried_ = false;
  int audioRate_ = 22050;
};

SdlBackend::~SdlBackend() {
  if (!thread_.joinable()) return;
  quit_.store(true);
  Post([] {});
  thread_.join();
}

bool SdlBackend::Start(std::string* why) {
  std::promise<std::string> started;
  std::future<std::string> result = started.get_future();
  thread_ = std::thread(&SdlBackend::Run, this, &started);
  std::string failure = result.get();
  if (failure.empty()) return true;
  thread_.join();
  if (why != nullptr) *why = failure;
  return false;
}

// The wake-up is pushed under the lock, so that it can never meet the display thread taking
// SDL down (which it does only after marking SDL gone under the same lock).
void SdlBackend::Post(std::function<void()> command) {
  std::lock_guard<std::mutex> lock(mutex_);
  commands_.push_back(std::move(command));
  if (wakePending_ || sdlGone_ || wakeEvent_ == (Uint32)-1) return;
  wakePending_ = true;
  SDL_Event event;
  SDL_zero(event);
  event.type = wakeEvent_;
  SDL_PushEvent(&event);  // SDL allows this from any thread
}

bool SdlBackend::InitVideo(std::string* why) {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");  // the first click on a window counts
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  SDL_SetHint(SDL_HINT_APP_NAME, "Korvane");
  SDL_SetHint("SDL_SHUTDOWN_DBUS_ON_QUIT", "1");  // named so by newer SDL versions
  // The pixels are made in software; a software renderer spares loading a GL stack (the
  // SDL_RENDER_DRIVER and SDL_FRAMEBUFFER_ACCELERATION environment variables still win) ...
  SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_DEFAULT);
  // ... and the software renderer's window surface goes straight to the display instead of
  // through a GL texture of its own.
  SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    *why = SDL_GetError();
    return false;
  }
  // Without a display SDL falls back to drivers that show nothing; that is no display to
  // us, unless somebody asked for such a driver by name.
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  if (driver != nullptr &&
      (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
      (asked == nullptr || std::strstr(asked, driver) == nullptr)) {
    *why = std::string("no display (SDL offers only its ") + driver + " driver)";
    SDL_Quit();
    return false;
  }
  if (driver != nullptr && std::strcmp(driver, "x11") == 0) CatchLostX11Display();
  wayland_ = driver != nullptr && std::strcmp(driver, "wayland") == 0;
  wakeEvent_ = SDL_RegisterEvents(1);
  if (wakeEvent_ == (Uint32)-1) {
    *why = "no SDL user event left";
    SDL_Quit();
    return false;
  }
  if (SDL_GetDisplayUsableBounds(0, &bounds_) != 0 && SDL_GetDisplayBounds(0, &bounds_) != 0) {
    *why = SDL_GetError();
    SDL_Quit();
    return false;
  }
  // The scale: as the user set it for this program or for the desktop's toolkits, else from the
  // density the X desktop asks for, else from the one SDL measures.
  scale_ = ScaleSetting("KORVANE_SCALE");
  if (scale_ == 0) scale_ = ScaleSetting("GDK_SCALE");
  if (scale_ == 0 && driver != nullptr && std::strcmp(driver, "x11") == 0)
    scale_ = ScaleForDpi(XftDpi());
  if (scale_ == 0) {
    float dpi = 0;
    scale_ = SDL_GetDisplayDPI(0, &dpi, nullptr, nullptr) == 0 ? ScaleForDpi(dpi) : 0;
  }
  if (scale_ == 0) scale_ = 1;
  width_.store(std::max(1, bounds_.w / scale_));
  height_.store(std::max(1, bounds_.h / scale_));

  const std::pair<int, SDL_SystemCursor> shapes[] = {
      {SPTR_ARROW, SDL_SYSTEM_CURSOR_ARROW},       {SPTR_TEXT, SDL_SYSTEM_CURSOR_IBEAM},
      {SPTR_WAIT, SDL_SYSTEM_CURSOR_WAIT},         {SPTR_SIZE, SDL_SYSTEM_CURSOR_SIZEALL},
      {SPTR_MOVE, SDL_SYSTEM_CURSOR_SIZEALL},      {SPTR_SIZENWSE, SDL_SYSTEM_CURSOR_SIZENWSE},
      {SPTR_SIZENESW, SDL_SYSTEM_CURSOR_SIZENESW}, {SPTR_SIZEWE, SDL_SYSTEM_CURSOR_SIZEWE},
      {SPTR_SIZENS, SDL_SYSTEM_CURSOR_SIZENS},     {SPTR_ILLEGAL, SDL_SYSTEM_CURSOR_NO},
  };
  for (const auto& [pointer, shape] : shapes) {
    if (SDL_Cursor* cursor = SDL_CreateSystemCursor(shape)) cursors_[pointer] = cursor;
  }
  if (SDL_Cursor* cursor = MakeDragCursor(true)) cursors_[SPTR_DRAGCOPY] = cursor;
  if (SDL_Cursor* cursor = MakeDragCursor(false)) cursors_[SPTR_DRAGMOVE] = cursor;
  // SDL starts with text input on; it is on only while an entry field has the focus.
  SDL_StopTextInput();
  return true;
}

void SdlBackend::Run(std::promise<std::string>* started) {
  displayThread_ = std::this_thread::get_id();
  std::string why;
  if (!InitVideo(&why)) {
    started->set_value(why.empty() ? "SDL's video does not start" : why);
    return;
  }
  started->set_value(std::string());  // `started` is gone after this

  while (!quit_.load()) {
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, 250)) {
      HandleEvent(event);
      while (!quit_.load() && SDL_PollEvent(&event)) HandleEvent(event);
    }
    RunCommands();
    RenderDirty();
  }
  RunCommands();
  Shutdown();
}

void SdlBackend::Shutdown() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    sdlGone_ = true;
  }
  for (auto& [hwnd, native] : windows_) DestroyNative(*native);
  windows_.clear();
  byWindowId_.clear();
  for (auto& [pointer, cursor] : cursors_) SDL_FreeCursor(cursor);
  cursors_.clear();
  if (audio_ != 0) SDL_CloseAudioDevice(audio_);
  // The process has no other SDL user: all of SDL goes, its hints and D-Bus connection too.
  SDL_Quit();
}

void SdlBackend::RunCommands() {
  std::vector<std::function<void()>> commands;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    commands.swap(commands_);
    wakePending_ = false;
  }
  for (std::function<void()>& command : commands) command();
}

// Each window that got new pixels is shown once, however many presents came for it.
void SdlBackend::RenderDirty() {
  for (auto& [hwnd, pointer] : windows_) {
    Native& native = *pointer;
    if (!native.dirty || !native.visible || native.renderer == nullptr) continue;
    native.dirty = false;
    int width = 0, height = 0;
    SDL_GetWindowSize(native.window, &width, &height);
    SDL_SetRenderDrawColor(native.renderer, kBackground, kBackground, kBackground, 255);
    SDL_RenderClear(native.renderer);
    if (native.texture != nullptr) {
      // The window system's pixels hang from the lower-left corner, as its coordinates do.
      SDL_Rect target{0, height - native.textureHeight * scale_, native.textureWidth * scale_,
                      native.textureHeight * scale_};
      SDL_RenderCopy(native.renderer, native.texture, nullptr, &target);
    }
    SDL_RenderPresent(native.renderer);
  }
}

SdlBackend::Native* SdlBackend::Find(uint32_t hwnd) {
  auto it = windows_.find(hwnd);
  return it == windows_.end() ? nullptr : it->second.get();
}

SdlBackend::Native* SdlBackend::FindByWindowId(Uint32 windowId) {
  auto it = byWindowId_.find(windowId);
  return it == byWindowId_.end() ? nullptr : it->second;
}

void SdlBackend::ToDesktop(const Native& native, int32_t px, int32_t py, int32_t* x,
                           int32_t* y) const {
  *x = native.x + FloorDiv(px, scale_);
  *y = native.y + native.cy - 1 - FloorDiv(py, scale_);
}

// The window manager hears the minimum size, but never one above the size the window system
// gives the window itself (a minimised frame is a small bar), which SDL would otherwise enforce.
void SdlBackend::ApplyMinimumSize(Native& native) {
  SDL_SetWindowMinimumSize(native.window, std::clamp(native.minimumCx, 1, native.cx) * scale_,
                           std::clamp(native.minimumCy, 1, native.cy) * scale_);
}

void SdlBackend::PlaceNative(Native& native) {
  int32_t height = height_.load();
  ApplyMinimumSize(native);
  SDL_SetWindowSize(native.window, std::max(1, native.cx) * scale_,
                    std::max(1, native.cy) * scale_);
  SDL_SetWindowPosition(native.window, bounds_.x + native.x * scale_,
                        bounds_.y + (height - native.y - native.cy) * scale_);
}

void SdlBackend::DestroyNative(Native& native) {
  if (native.texture) SDL_DestroyTexture(native.texture);
  if (native.renderer) SDL_DestroyRenderer(native.renderer);
  if (native.window) {
    byWindowId_.erase(SDL_GetWindowID(native.window));
    SDL_DestroyWindow(native.window);
  }
  native.texture = nullptr;
  native.renderer = nullptr;
  native.window = nullptr;
}

// ---------------------------------------------------------------------------------------------
// The Backend methods: each hands its work to the display thread.

void SdlBackend::CreateTopLevel(uint32_t hwnd, int32_t x, int32_t y, int32_t cx, int32_t cy,
                                NativeRole role, uint32_t owner) {
  Post([this, hwnd, x, y, cx, cy, role, owner] {
    if (Native* old = Find(hwnd)) {
      DestroyNative(*old);
      windows_.erase(hwnd);
    }
    auto native = std::make_unique<Native>();
    native->owner = this;
    native->hwnd = hwnd;
    native->x = x;
    native->y = y;
    native->cx = std::max(1, cx);
    native->cy = std::max(1, cy);
    native->role = role;
    int32_t height = height_.load();
    // A popup is left to itself by the window manager (override-redirect under X) and never
    // gets the focus, so a menu can never take it from the frame it belongs to. A dialog is
    // typed as one and kept above its owner; neither has a taskbar button.
    Uint32 flags = SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN;
    if (role == NativeRole::Popup)
      flags |= SDL_WINDOW_POPUP_MENU | SDL_WINDOW_SKIP_TASKBAR;
    else
      flags |= SDL_WINDOW_RESIZABLE;
    if (role == NativeRole::Dialog) {
      flags |= SDL_WINDOW_SKIP_TASKBAR;
      SDL_SetHint(SDL_HINT_X11_WINDOW_TYPE, "_NET_WM_WINDOW_TYPE_DIALOG");
    }
    native->window =
        SDL_CreateWindow("", bounds_.x + x * scale_, bounds_.y + (height - y - native->cy) * scale_,
                         native->cx * scale_, native->cy * scale_, flags);
    if (role == NativeRole::Dialog) SDL_SetHint(SDL_HINT_X11_WINDOW_TYPE, nullptr);
    if (Native* ownerNative = Find(owner);
        native->window != nullptr && ownerNative != nullptr && ownerNative->window != nullptr)
      SDL_SetWindowModalFor(native->window, ownerNative->window);
    if (native->window == nullptr) {
      SDL_Log("korvane: no native window: %s", SDL_GetError());
      return;
    }
    native->renderer = SDL_CreateRenderer(native->window, -1, 0);
    if (native->renderer == nullptr) SDL_Log("korvane: no renderer: %s", SDL_GetError());
    SDL_SetWindowMinimumSize(native->window, 1, 1);
    SDL_SetWindowHitTest(native->window, &SdlBackend::HitTest, native.get());
    ApplyIcon(*native);
    byWindowId_[SDL_GetWindowID(native->window)] = native.get();
    windows_[hwnd] = std::move(native);
  });
}

void SdlBackend::DestroyTopLevel(uint32_t hwnd) {
  Post([this, hwnd] {
    if (Native* native = Find(hwnd)) {
      DestroyNative(*native);
      windows_.erase(hwnd);
    }
  });
}

void SdlBackend::SetGeometry(uint32_t hwnd, int32_t x, int32_t y, int32_t cx, int32_t cy) {
  Post([this, hwnd, x, y, cx, cy] {
    Native* native = Find(hwnd);
    if (native == nullptr || native->window == nullptr) return;
    const std::array<int32_t, 4> wanted{x, y, std::max(1, cx), std::max(1, cy)};
    auto echo = std::find(native->reported.begin(), native->reported.end(), wanted);
    if (echo != native->reported.end()) {
      native->reported.erase(native->reported.begin(), echo + 1);
      return;
    }
    native->reported.clear();
    native->x = wanted[0];
    native->y = wanted[1];
    native->cx = wanted[2];
    native->cy = wanted[3];
    PlaceNative(*native);
    native->dirty = true;
  });
}

void SdlBackend::SetVisible(uint32_t hwnd, bool visible) {
  Post([this, hwnd, visible] {
    Native* native = Find(hwnd);
    if (native == nullptr || native->window == nullptr || native->visible == visible) return;
    native->visible = visible;
    if (visible) {
      SDL_ShowWindow(native->window);
      PlaceNative(*native);  // some window managers place a window anew when it is mapped
      native->dirty = true;
    } else {
      SDL_HideWindow(native->window);
    }
  });
}

void SdlBackend::SetTitle(uint32_t hwnd, const std::string& title) {
  Post([this, hwnd, title] {
    Native* native = Find(hwnd);
    if (native != nullptr && native->window != nullptr)
      SDL_SetWindowTitle(native->window, title.c_str());
  });
}

void SdlBackend::SetMinimumSize(uint32_t hwnd, int32_t cx, int32_t cy) {
  Post([this, hwnd, cx, cy] {
    Native* native = Find(hwnd);
    if (native == nullptr || native->window == nullptr) return;
    native->minimumCx = std::max(1, cx);
    native->minimumCy = std::max(1, cy);
    ApplyMinimumSize(*native);
  });
}

bool SdlBackend::ManagerMaximized(const Native& native) {
  return native.window != nullptr && (SDL_GetWindowFlags(native.window) & SDL_WINDOW_MAXIMIZED);
}

void SdlBackend::SetMaximized(uint32_t hwnd, bool maximized) {
  Post([this, hwnd, maximized] {
    Native* native = Find(hwnd);
    if (native == nullptr || native->window == nullptr || native->maximized == maximized) return;
    native->maximized = maximized;
    if (maximized)
      SDL_MaximizeWindow(native->window);
    else
      SDL_RestoreWindow(native->window);
  });
}

void SdlBackend::SetIcon(int32_t size, const std::vector<unsigned char>& rgba) {
  Post([this, size, rgba] {
    iconSize_ = size;
    icon_ = rgba;
    for (auto& [hwnd, native] : windows_) ApplyIcon(*native);
  });
}

void SdlBackend::ApplyIcon(Native& native) {
  if (native.window == nullptr || native.role == NativeRole::Popup || iconSize_ <= 0 ||
      icon_.size() < (size_t)iconSize_ * (size_t)iconSize_ * 4)
    return;
  SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormatFrom(icon_.data(), iconSize_, iconSize_, 32,
                                                            iconSize_ * 4, SDL_PIXELFORMAT_RGBA32);
  if (picture == nullptr) return;
  SDL_SetWindowIcon(native.window, picture);
  SDL_FreeSurface(picture);
}

void SdlBackend::Raise(uint32_t hwnd) {
  Post([this, hwnd] {
    Native* native = Find(hwnd);
    if (native == nullptr || native->window == nullptr || !native->visible) return;
    SDL_RaiseWindow(native->window);
    // Popups that are showing stay above the managed windows.
    if (native->role == NativeRole::Popup) return;
    for (auto& [key, other] : windows_) {
      if (other->role == NativeRole::Popup && other->visible && other->window != nullptr)
        SDL_RaiseWindow(other->window);
    }
  });
}

void SdlBackend::Present(uint32_t hwnd, const gfx::Surface& surface, int32_t x, int32_t y,
                         int32_t cx, int32_t cy) {
  int32_t left = std::max(x, 0), bottom = std::max(y, 0);
  int32_t right = std::min(x + cx, surface.width), top = std::min(y + cy, surface.height);
  if (left >= right || bottom >= top) return;
  if (surface.pixels.size() < (size_t)surface.width * (size_t)surface.height) return;
  auto command = std::make_shared<PresentCommand>();
  command->hwnd = hwnd;
  command->surfaceWidth = surface.width;
  command->surfaceHeight = surface.height;
  command->left = left;
  command->top = surface.height - top;
  command->width = right - left;
  command->height = top - bottom;
  command->pixels.resize((size_t)command->width * (size_t)command->height);
  for (int32_t row = 0; row < command->height; ++row) {
    const gfx::Rgb* from = surface.Row(top - 1 - row) + left;
    std::memcpy(command->pixels.data() + (size_t)row * (size_t)command->width, from,
                (size_t)command->width * sizeof(uint32_t));
  }
  Post([this, command] { ApplyPresent(*command); });
}

void SdlBackend::ApplyPresent(const PresentCommand& command) {
  Native* native = Find(command.hwnd);
  if (native == nullptr || native->renderer == nullptr) return;
  if (native->texture == nullptr || native->textureWidth != command.surfaceWidth ||
      native->textureHeight != command.surfaceHeight) {
    if (native->texture) SDL_DestroyTexture(native->texture);
    native->texture =
        SDL_CreateTexture(native->renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                          command.surfaceWidth, command.surfaceHeight);
    native->textureWidth = command.surfaceWidth;
    native->textureHeight = command.surfaceHeight;
    native->pixels.assign((size_t)command.surfaceWidth * (size_t)command.surfaceHeight, 0xCCCCCC);
    if (native->texture == nullptr) return;
    SDL_UpdateTexture(native->texture, nullptr, native->pixels.data(), command.surfaceWidth * 4);
  }
  for (int32_t row = 0; row < command.height; ++row) {
    std::memcpy(native->pixels.data() + (size_t)(command.top + row) * (size_t)native->textureWidth +
                    command.left,
                command.pixels.data() + (size_t)row * (size_t)command.width,
                (size_t)command.width * sizeof(uint32_t));
  }
  SDL_Rect rect{command.left, command.top, command.width, command.height};
  SDL_UpdateTexture(
      native->texture, &rect,
      native->pixels.data() + (size_t)command.top * (size_t)native->textureWidth + command.left,
      native->textureWidth * 4);
  native->dirty = true;
}

// After a renderer lost its textures: every window's pixels again from the copies.
void SdlBackend::UploadAll() {
  for (auto& [hwnd, native] : windows_) {
    if (native->texture != nullptr)
      SDL_UpdateTexture(native->texture, nullptr, native->pixels.data(), native->textureWidth * 4);
    native->dirty = true;
  }
}

void SdlBackend::SetCursor(int systemPointer) {
  Post([this, systemPointer] {
    auto it = cursors_.find(systemPointer);
    if (it == cursors_.end()) it = cursors_.find(SPTR_ARROW);
    if (it != cursors_.end()) SDL_SetCursor(it->second);
  });
}

void SdlBackend::Beep(unsigned frequency, unsigned durationMs) {
  Post([this, frequency, durationMs] { PlayBeep(frequency, durationMs); });
}

// A square wave on the default audio device, opened at the first beep. Without sound the
// beep is silent.
void SdlBackend::PlayBeep(unsigned frequency, unsigned durationMs) {
  if (!audioTried_) {
    audioTried_ = true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
      SDL_AudioSpec want, have;
      SDL_zero(want);
      want.freq = audioRate_;
      want.format = AUDIO_S16SYS;
      want.channels = 1;
      want.samples = 1024;
      audio_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
      if (audio_ != 0) SDL_PauseAudioDevice(audio_, 0);
    }
  }
  if (audio_ == 0) return;
  frequency = std::clamp(frequency == 0 ? 800u : frequency, 37u, 8000u);
  durationMs = std::min(durationMs == 0 ? 100u : durationMs, 2000u);
  size_t count = (size_t)audioRate_ * durationMs / 1000;
  std::vector<Sint16> samples(count);
  size_t half = std::max<size_t>(1, (size_t)audioRate_ / frequency / 2);
  for (size_t i = 0; i < count; ++i) samples[i] = ((i / half) % 2 == 0) ? 3000 : -3000;
  SDL_QueueAudio(audio_, samples.data(), (Uint32)(samples.size() * sizeof(Sint16)));
}

void SdlBackend::SetClipboardText(const std::string& utf8) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    clipboard_ = utf8;
  }
  Post([utf8] { SDL_SetClipboardText(utf8.c_str()); });
}

// Waits for the display thread, which asks the display's clipboard. Should the display thread
// not answer in time, the text last put on the clipboard from here stands in.
std::string SdlBackend::ClipboardText() {
  auto read = [] {
    char* text = SDL_GetClipboardText();
    std::string result = text != nullptr ? text : "";
    SDL_free(text);
    return result;
  };
  if (std::this_thread::get_id() == displayThread_) return read();
  auto answer = std::make_shared<std::promise<std::string>>();
  std::future<std::string> result = answer->get_future();
  Post([answer, read] { answer->set_value(read()); });
  if (result.wait_for(kClipboardWait) == std::future_status::ready) return result.get();
  std::lock_guard<std::mutex> lock(mutex_);
  return clipboard_;
}

// The input method's box is in the native window's pixels, y down.
void SdlBackend::SetTextInput(const TextInputSpot& spot) {
  Post([this, spot] {
    textInputWindow_ = spot.window;
    if (Native* native = Find(spot.topLevel)) {
      SDL_Rect box{spot.x * scale_, (native->cy - spot.y - spot.cy) * scale_, spot.cx * scale_,
                   spot.cy * scale_};
      SDL_SetTextInputRect(&box);
    }
    if (!SDL_IsTextInputActive()) SDL_StartTextInput();
  });
}

void SdlBackend::EndTextInput(uint32_t window) {
  Post([this, window] {
    if (window == 0 || window != textInputWindow_) return;
    textInputWindow_ = 0;
    SDL_StopTextInput();
  });
}

// ---------------------------------------------------------------------------------------------
// Native events to input.

SDL_HitTestResult SdlBackend::HitTest(SDL_Window* window, const SDL_Point* area, void* data) {
  Native* native = static_cast<Native*>(data);
  HitTester tester = native->owner->tester_.load();
  if (tester == nullptr) return SDL_HITTEST_NORMAL;
  int scale = native->owner->scale_;
  int32_t x = FloorDiv(area->x, scale);
  int32_t y = native->cy - 1 - FloorDiv(area->y, scale);
  FrameHit hit = tester(native->hwnd, x, y);
  native->lastHit = hit;
  native->lastHitX = native->x + x;
  native->lastHitY = native->y + y;
  SdlBackend* self = native->owner;
  if (hit == FrameHit::Caption &&
      std::chrono::steady_clock::now() - self->captionPress_ <= kDoubleClickTime &&
      std::abs(native->lastHitX - self->captionX_) <= kDoubleClickPixels &&
      std::abs(native->lastHitY - self->captionY_) <= kDoubleClickPixels)
    return SDL_HITTEST_NORMAL;
  switch (hit) {
    case FrameHit::Client: return SDL_HITTEST_NORMAL;
    case FrameHit::Caption: return SDL_HITTEST_DRAGGABLE;
    case FrameHit::Left: return SDL_HITTEST_RESIZE_LEFT;
    case FrameHit::Right: return SDL_HITTEST_RESIZE_RIGHT;
    case FrameHit::Top: return SDL_HITTEST_RESIZE_TOP;
    case FrameHit::Bottom: return SDL_HITTEST_RESIZE_BOTTOM;
    case FrameHit::TopLeft: return SDL_HITTEST_RESIZE_TOPLEFT;
    case FrameHit::TopRight: return SDL_HITTEST_RESIZE_TOPRIGHT;
    case FrameHit::BottomLeft: return SDL_HITTEST_RESIZE_BOTTOMLEFT;
    case FrameHit::BottomRight: return SDL_HITTEST_RESIZE_BOTTOMRIGHT;
  }
  return SDL_HITTEST_NORMAL;
}

void SdlBackend::HandleEvent(SDL_Event& event) {
  InputSink* sink = sink_.load();
  switch (event.type) {
    case SDL_MOUSEMOTION: {
      Native* native = FindByWindowId(event.motion.windowID);
      if (native == nullptr || sink == nullptr || event.motion.which == SDL_TOUCH_MOUSEID) break;
      int32_t x, y;
      ToDesktop(*native, event.motion.x, event.motion.y, &x, &y);
      sink->Mouse(x, y, InputSink::MouseAction::Move, 0, SdlModifiers(keyModifiers_));
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      Native* native = FindByWindowId(event.button.windowID);
      if (native == nullptr || sink == nullptr) break;
      // Button 2 of the window system is the right button, 3 the middle one.
      int button = event.button.button == SDL_BUTTON_LEFT     ? 1
                   : event.button.button == SDL_BUTTON_RIGHT  ? 2
                   : event.button.button == SDL_BUTTON_MIDDLE ? 3
                                                              : 0;
      if (button == 0) break;
      if (event.type == SDL_MOUSEBUTTONDOWN) captionPress_ = {};  // a pair is made only once
      int32_t x, y;
      ToDesktop(*native, event.button.x, event.button.y, &x, &y);
      sink->Mouse(x, y,
                  event.type == SDL_MOUSEBUTTONDOWN ? InputSink::MouseAction::Down
                                                    : InputSink::MouseAction::Up,
                  button, SdlModifiers(keyModifiers_));
      break;
    }
    case SDL_MOUSEWHEEL: {
      Native* native = FindByWindowId(event.wheel.windowID);
      if (native == nullptr || sink == nullptr || event.wheel.y == 0) break;
      int32_t x, y;
      ToDesktop(*native, event.wheel.mouseX, event.wheel.mouseY, &x, &y);
      int delta = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
      sink->Wheel(x, y, delta, SdlModifiers(keyModifiers_));
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: HandleKey(event.key); break;
    case SDL_TEXTINPUT:
      // Text no key press took for its own: composed by an input method.
      if (sink != nullptr && event.text.text[0] != '\0') sink->Text(event.text.text);
      break;
    case SDL_TEXTEDITING:
      if (sink != nullptr) sink->Composition(event.edit.text, event.edit.start);
      break;
    case SDL_WINDOWEVENT: HandleWindowEvent(event.window); break;
    case SDL_QUIT:
      // SDL's Wayland driver says so when the compositor's connection broke; nothing else here
      // sends it (no signal handlers, no quit on the last window).
      if (wayland_) EndForLostDisplay("the Wayland compositor closed the connection");
      break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET: UploadAll(); break;
    default: break;  // the wake-up event and whatever else: the commands run after the events
  }
}

// A key press whose character SDL sends as a text event right after it becomes one key with
// that character, as the window system wants it.
void SdlBackend::HandleKey(const SDL_KeyboardEvent& event) {
  keyModifiers_ = event.keysym.mod;
  InputSink* sink = sink_.load();
  if (sink == nullptr) return;
  SDL_Scancode code = event.keysym.scancode;
  SdlKey key = MapSdlKey(code, (event.keysym.mod & KMOD_NUM) != 0);
  unsigned modifiers = SdlModifiers(event.keysym.mod);
  if (key.vk == VK_TAB && (modifiers & KC_SHIFT) != 0) {
    key.vk = VK_BACKTAB;
    key.character = 0;
  }
  if (event.type == SDL_KEYUP) {
    char32_t character = key.character;
    auto it = pressedKeys_.find(code);
    if (it != pressedKeys_.end()) {
      key.vk = it->second.first;
      character = it->second.second;
      pressedKeys_.erase(it);
    }
    if (key.vk != 0 || key.scancode != 0 || character != 0)
      sink->Key(key.vk, key.scancode, character, true, modifiers);
    return;
  }
  char32_t character = key.character;
  SDL_Event next;
  if (SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1 &&
      next.type == SDL_TEXTINPUT) {
    if (char32_t typed = SingleCharacter(next.text.text)) {
      SDL_PeepEvents(&next, 1, SDL_GETEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT);
      character = typed;
    }
  } else if (key.printable && (modifiers & (KC_CTRL | KC_ALT)) != 0) {
    character = ControlledCharacter(event.keysym.sym, modifiers);
  } else if (!SDL_IsTextInputActive() && (key.printable || (key.vk == 0 && key.scancode == 0))) {
    // No window takes text, so SDL sends none: the layout's character of the key stands in.
    character = LayoutCharacter(event.keysym.sym, event.keysym.mod);
  } else if (key.printable) {
    character = 0;  // the text, if any, comes by itself
  }
  if (key.vk == 0 && key.scancode == 0 && character == 0) return;
  pressedKeys_[code] = {key.vk, character};
  sink->Key(key.vk, key.scancode, character, false, modifiers);
}

void SdlBackend::HandleWindowEvent(const SDL_WindowEvent& event) {
  Native* native = FindByWindowId(event.windowID);
  if (native == nullptr) return;
  InputSink* sink = sink_.load();
  switch (event.event) {
    case SDL_WINDOWEVENT_MOVED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      ReportGeometry(*native);
      native->dirty = true;
      break;
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SHOWN: native->dirty = true; break;
    case SDL_WINDOWEVENT_HIT_TEST:
      // A press the window manager took. On a title bar it may be the first of a double click.
      if (native->lastHit != FrameHit::Caption) break;
      captionPress_ = std::chrono::steady_clock::now();
      captionX_ = native->lastHitX;
      captionY_ = native->lastHitY;
      if (sink != nullptr) sink->NativeCaptionPress(captionX_, captionY_);
      break;
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_RESTORED: HandleStateEvent(*native, event.event); break;
    case SDL_WINDOWEVENT_CLOSE:
      if (sink != nullptr) sink->NativeClose(native->hwnd);
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      // Keys pressed or let go while another program had the keyboard were not seen here.
      keyModifiers_ = SDL_GetModState();
      if (sink != nullptr) sink->NativeActivate(native->hwnd, true);
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      if (sink != nullptr) sink->NativeActivate(native->hwnd, false);
      break;
    default: break;
  }
}

// The window manager maximised a window or put it back. One that answers the window system's
// own request changes nothing (the geometry it brings is reported as it comes); one that no
// longer holds when it is handled (the state changed again since) is let go.
void SdlBackend::HandleStateEvent(Native& native, Uint8 event) {
  bool maximized = event == SDL_WINDOWEVENT_MAXIMIZED;
  if (maximized != ManagerMaximized(native) || native.maximized == maximized) return;
  native.maximized = maximized;
  InputSink* sink = sink_.load();
  if (sink == nullptr) return;
  // The manager may have sized the window before it said so: then the place before is the one
  // reported before the last.
  std::array<int32_t, 4> before{native.x, native.y, native.cx, native.cy};
  if (native.cx >= width_.load() && native.cy >= height_.load()) before = native.beforeLast;
  sink->NativeMaximize(native.hwnd, maximized, before[0], before[1], before[2], before[3]);
}

// The window manager moved or sized a window: the window system hears of it once, and only
// when it differs from what the window system last set.
void SdlBackend::ReportGeometry(Native& native) {
  int px = 0, py = 0, pw = 0, ph = 0;
  SDL_GetWindowPosition(native.window, &px, &py);
  SDL_GetWindowSize(native.window, &pw, &ph);
  int32_t cx = std::max(1, pw / scale_), cy = std::max(1, ph / scale_);
  int32_t x = FloorDiv(px - bounds_.x, scale_);
  int32_t y = height_.load() - FloorDiv(py - bounds_.y, scale_) - cy;
  if (x == native.x && y == native.y && cx == native.cx && cy == native.cy) return;
  native.beforeLast = {native.x, native.y, native.cx, native.cy};
  native.x = x;
  native.y = y;
  native.cx = cx;
  native.cy = cy;
  InputSink* sink = sink_.load();
  if (sink == nullptr) return;
  native.reported.push_back({x, y, cx, cy});
  if (native.reported.size() > 64) native.reported.pop_front();
  sink->NativeGeometry(native.hwnd, x, y, cx, cy);
}

}  // namespace

std::unique_ptr<Backend> CreateSdlBackend(std::string* why) {
  auto backend = std::make_unique<SdlBackend>();
  std::string failure;
  if (!backend->Start(&failure)) {
    if (why != nullptr) *why = failure;
    return nullptr;
  }
  return backend;
}

}  // namespace korvane::pm
