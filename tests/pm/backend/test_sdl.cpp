// The SDL backend on a private X server, with real X input from xdotool: native windows where
// the window system put them, native input turned into window-system input at the right
// desktop coordinates, the window manager's moves reported back, hit-testing.
// Skipped when Xvfb or xdotool is missing.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "env_guard.h"
#include "pm/backend/backend.h"
#include "pm/backend/sdl/sdl_backend.h"
#include "pm/backend/sdl/sdl_keys.h"
#include "pm/gfx/gfx.h"
#include "pm/pmdef.h"
#include "tests/ui/xvfb.h"

// Last: Xlib defines macros (None, Bool ...) that would trouble the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "tests/ui/xkeys.h"

namespace korvane::pm {
namespace {

using namespace std::chrono_literals;
using uitest::RunTool;

// What the backend told the window system, as text lines: "down 1 110 329", "key 8 28 13 0 0".
class RecordingSink : public InputSink {
 public:
  void Mouse(int32_t x, int32_t y, MouseAction action, int button, unsigned modifiers) override {
    const char* name = action == MouseAction::Move   ? "move"
                       : action == MouseAction::Down ? "down"
                                                     : "up";
    Add(std::string(name) + " " + std::to_string(button) + " " + std::to_string(x) + " " +
        std::to_string(y) + " mods " + std::to_string(modifiers));
  }
  void Wheel(int32_t x, int32_t y, int delta, unsigned modifiers) override {
    Add("wheel " + std::to_string(delta) + " " + std::to_string(x) + " " + std::to_string(y));
  }
  void Key(unsigned vk, unsigned scancode, char32_t character, bool up,
           unsigned modifiers) override {
    Add("key " + std::to_string(vk) + " " + std::to_string(scancode) + " " +
        std::to_string((unsigned)character) + " " + (up ? "up" : "down") + " " +
        std::to_string(modifiers));
    if (up || character < 0x20) return;
    std::lock_guard<std::mutex> lock(mutex_);
    typed_ += Utf8(character);
    changed_.notify_all();
  }
  void Text(const std::string& utf8) override {
    Add("text " + utf8);
    std::lock_guard<std::mutex> lock(mutex_);
    typed_ += utf8;
    changed_.notify_all();
  }
  void Composition(const std::string& utf8, int cursor) override {
    Add("composition " + std::to_string(cursor) + " " + utf8);
  }
  void NativeGeometry(uint32_t hwnd, int32_t x, int32_t y, int32_t cx, int32_t cy) override {
    Add("geometry " + std::to_string(hwnd) + " " + std::to_string(x) + " " + std::to_string(y) +
        " " + std::to_string(cx) + " " + std::to_string(cy));
  }
  void NativeClose(uint32_t hwnd) override { Add("close " + std::to_string(hwnd)); }
  void NativeActivate(uint32_t hwnd, bool active) override {
    Add(std::string(active ? "activate " : "deactivate ") + std::to_string(hwnd));
  }

  // Waits (at most 10 s, so a lost event fails instead of hanging) for a line that starts
  // with `prefix`, and takes it and everything before it off the record.
  bool WaitFor(const std::string& prefix, std::string* line = nullptr) {
    std::unique_lock<std::mutex> lock(mutex_);
    bool found = changed_.wait_for(lock, 10s, [&] {
      for (const std::string& l : lines_) {
        if (l.rfind(prefix, 0) == 0) return true;
      }
      return false;
    });
    if (!found) return false;
    while (!lines_.empty()) {
      std::string first = lines_.front();
      lines_.erase(lines_.begin());
      if (first.rfind(prefix, 0) == 0) {
        if (line) *line = first;
        return true;
      }
    }
    return false;
  }
  std::string All() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::ostringstream out;
    for (const std::string& l : lines_) out << l << "\n";
    return out.str();
  }
  void Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.clear();
    typed_.clear();
  }
  // Waits (at most 20 s) until the characters of the key presses and texts since the last
  // Clear hold `expected`; answers what they hold.
  std::string WaitForTyped(const std::string& expected) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait_for(lock, 20s, [&] { return typed_.size() >= expected.size(); });
    return typed_;
  }

 private:
  void Add(std::string line) {
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.push_back(std::move(line));
    changed_.notify_all();
  }
  static std::string Utf8(char32_t c) {
    std::string out;
    if (c < 0x80) {
      out += (char)c;
    } else if (c < 0x800) {
      out += (char)(0xC0 | (c >> 6));
      out += (char)(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += (char)(0xE0 | (c >> 12));
      out += (char)(0x80 | ((c >> 6) & 0x3F));
      out += (char)(0x80 | (c & 0x3F));
    } else {
      out += (char)(0xF0 | (c >> 18));
      out += (char)(0x80 | ((c >> 12) & 0x3F));
      out += (char)(0x80 | ((c >> 6) & 0x3F));
      out += (char)(0x80 | (c & 0x3F));
    }
    return out;
  }
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> lines_;
  std::string typed_;
};

// The hit tester is a plain function; it answers Caption in the top 20 pixels and records
// where it was asked.
std::mutex testerMutex;
std::vector<std::string> testerCalls;
FrameHit CaptionOnTop(uint32_t hwnd, int32_t x, int32_t y) {
  std::lock_guard<std::mutex> lock(testerMutex);
  testerCalls.push_back(std::to_string(hwnd) + " " + std::to_string(x) + " " + std::to_string(y));
  return y >= 130 ? FrameHit::Caption : FrameHit::Client;
}

// The colour of one pixel of the X screen (rows from the top), 0xRRGGBB.
unsigned long ScreenPixel(const std::string& displayName, int x, int y) {
  Display* display = XOpenDisplay(displayName.c_str());
  if (display == nullptr) return 0xFFFFFFFFul;
  XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
  unsigned long pixel = image != nullptr ? XGetPixel(image, 0, 0) & 0xFFFFFF : 0xFFFFFFFFul;
  if (image != nullptr) XDestroyImage(image);
  XCloseDisplay(display);
  return pixel;
}

class SdlBackendTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (uitest::FindProgram("Xvfb").empty() || uitest::FindProgram("xdotool").empty()) return;
    server_ = new uitest::Xvfb;
    if (!server_->Start(1024, 768)) {
      delete server_;
      server_ = nullptr;
    }
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }

  void SetUp() override {
    if (server_ == nullptr) GTEST_SKIP() << "needs Xvfb and xdotool";
    env_.Set("DISPLAY", server_->Display());
    env_.Clear("WAYLAND_DISPLAY");
    env_.Clear("SDL_VIDEODRIVER");
    env_.Clear("KORVANE_SCALE");
    env_.Clear("GDK_SCALE");
    std::string why;
    backend_ = CreateSdlBackend(&why);
    ASSERT_TRUE(backend_) << why;
    backend_->SetInputSink(&sink_);
  }
  void TearDown() override {
    backend_.reset();  // closes the native windows before the next test opens its own
  }

  uitest::ToolResult Xdo(std::vector<std::string> args) {
    args.insert(args.begin(), "xdotool");
    return RunTool(args, server_->Display());
  }
  // The X window of our top-level, found by its title once it is mapped.
  std::string WaitForWindow(const std::string& title) {
    for (int attempt = 0; attempt < 200; ++attempt) {
      uitest::ToolResult found = Xdo({"search", "--onlyvisible", "--name", "^" + title + "$"});
      if (found.finished && found.exitCode == 0 && !found.output.empty())
        return found.output.substr(0, found.output.find('\n'));
      std::this_thread::sleep_for(25ms);
    }
    return std::string();
  }
  // Shows a 300 x 150 window at desktop (100, 200): on the X screen its top-left is at
  // (100, 768 - 200 - 150) = (100, 418).
  std::string ShowTestWindow(uint32_t hwnd, const std::string& title) {
    backend_->CreateTopLevel(hwnd, 100, 200, 300, 150, NativeRole::Main, 0);
    backend_->SetTitle(hwnd, title);
    gfx::Surface surface;
    surface.width = 300;
    surface.height = 150;
    surface.pixels.assign(300 * 150, 0x3060A0);
    backend_->Present(hwnd, surface, 0, 0, 300, 150);
    backend_->SetVisible(hwnd, true);
    return WaitForWindow(title);
  }

  static uitest::Xvfb* server_;
  test::EnvGuard env_;
  RecordingSink sink_;
  std::unique_ptr<Backend> backend_;
};

uitest::Xvfb* SdlBackendTest::server_ = nullptr;

TEST_F(SdlBackendTest, DesktopIsTheDisplay) {
  EXPECT_STREQ(backend_->Name(), "sdl");
  EXPECT_EQ(backend_->ScreenWidth(), 1024);
  EXPECT_EQ(backend_->ScreenHeight(), 768);
}

TEST_F(SdlBackendTest, WindowSitsWhereTheWindowSystemPutsIt) {
  std::string window = ShowTestWindow(7, "kv-geometry");
  ASSERT_FALSE(window.empty()) << "the native window never showed";
  uitest::ToolResult geometry = Xdo({"getwindowgeometry", "--shell", window});
  ASSERT_EQ(geometry.exitCode, 0) << geometry.output;
  EXPECT_NE(geometry.output.find("X=100\n"), std::string::npos) << geometry.output;
  EXPECT_NE(geometry.output.find("Y=418\n"), std::string::npos) << geometry.output;
  EXPECT_NE(geometry.output.find("WIDTH=300\n"), std::string::npos) << geometry.output;
  EXPECT_NE(geometry.output.find("HEIGHT=150\n"), std::string::npos) << geometry.output;

  backend_->SetGeometry(7, 0, 0, 200, 100);  // the lower-left corner of the desktop
  bool moved = false;
  for (int attempt = 0; attempt < 200 && !moved; ++attempt) {
    geometry = Xdo({"getwindowgeometry", "--shell", window});
    moved = geometry.output.find("Y=668\n") != std::string::npos &&
            geometry.output.find("WIDTH=200\n") != std::string::npos;
    if (!moved) std::this_thread::sleep_for(25ms);
  }
  EXPECT_TRUE(moved) << geometry.output;
  EXPECT_NE(geometry.output.find("X=0\n"), std::string::npos) << geometry.output;

  backend_->SetVisible(7, false);
  bool hidden = false;
  for (int attempt = 0; attempt < 200 && !hidden; ++attempt) {
    hidden = Xdo({"search", "--onlyvisible", "--name", "^kv-geometry$"}).exitCode != 0;
    if (!hidden) std::this_thread::sleep_for(25ms);
  }
  EXPECT_TRUE(hidden);
}

TEST_F(SdlBackendTest, MouseArrivesInDesktopCoordinates) {
  ASSERT_FALSE(ShowTestWindow(8, "kv-mouse").empty());
  // Screen (110, 438) is 10 right of the window's left edge and 20 below its top: desktop
  // (110, 200 + 150 - 1 - 20) = (110, 329).
  ASSERT_EQ(Xdo({"mousemove", "110", "438"}).exitCode, 0);
  std::string line;
  ASSERT_TRUE(sink_.WaitFor("move 0 110 329", &line)) << sink_.All();
  ASSERT_EQ(Xdo({"click", "1"}).exitCode, 0);
  EXPECT_TRUE(sink_.WaitFor("down 1 110 329")) << sink_.All();
  EXPECT_TRUE(sink_.WaitFor("up 1 110 329")) << sink_.All();
  // The right button is the window system's button 2.
  ASSERT_EQ(Xdo({"mousemove", "399", "567", "click", "3"}).exitCode, 0);
  EXPECT_TRUE(sink_.WaitFor("down 2 399 200")) << sink_.All();
  EXPECT_TRUE(sink_.WaitFor("up 2 399 200")) << sink_.All();
  ASSERT_EQ(Xdo({"click", "4"}).exitCode, 0);  // the wheel, one notch up
  EXPECT_TRUE(sink_.WaitFor("wheel 1 399 200")) << sink_.All();
}

// A button let go while Shift is still held carries Shift, also when the Shift's release comes
// right behind it (a drop with Shift moves instead of copying); once Shift is up, the mouse
// carries nothing. xdotool sends the four events at once, as a quick hand does.
TEST_F(SdlBackendTest, AButtonLetGoJustBeforeShiftCarriesShift) {
  ASSERT_FALSE(ShowTestWindow(12, "kv-mouse-shift").empty());
  ASSERT_EQ(Xdo({"mousemove", "150", "480"}).exitCode, 0);
  ASSERT_TRUE(sink_.WaitFor("move 0 150 ")) << sink_.All();
  const std::string shift = " mods " + std::to_string(KC_SHIFT);
  for (int round = 0; round < 5; ++round) {
    ASSERT_EQ(
        Xdo({"keydown", "shift", "mousedown", "1", "mouseup", "1", "keyup", "shift"}).exitCode, 0);
    std::string down, up;
    ASSERT_TRUE(sink_.WaitFor("down 1 ", &down)) << sink_.All();
    ASSERT_TRUE(sink_.WaitFor("up 1 ", &up)) << sink_.All();
    EXPECT_NE(down.find(shift), std::string::npos) << down;
    EXPECT_NE(up.find(shift), std::string::npos) << up << " in round " << round;
  }
  ASSERT_EQ(Xdo({"mousemove", "160", "480"}).exitCode, 0);
  std::string moved;
  ASSERT_TRUE(sink_.WaitFor("move 0 160 ", &moved)) << sink_.All();
  EXPECT_NE(moved.find(" mods 0"), std::string::npos) << moved;
}

// Keys carry their characters alike whether a window takes text (SDL sends text events then)
// or not (it sends none).
TEST_F(SdlBackendTest, KeysCarryVirtualKeyScanCodeAndCharacter) {
  std::string window = ShowTestWindow(9, "kv-keys");
  ASSERT_FALSE(window.empty());
  ASSERT_EQ(Xdo({"mousemove", "200", "500"}).exitCode, 0);
  ASSERT_EQ(Xdo({"windowfocus", "--sync", window}).exitCode, 0);
  for (bool textInput : {false, true}) {
    SCOPED_TRACE(textInput ? "with text input" : "without text input");
    if (textInput) backend_->SetTextInput(TextInputSpot{99, 9, 10, 10, 1, 12});
    backend_->ClipboardText();  // waits until the display thread has done what it was told
    struct Case {
      const char* keys;
      const char* down;
      const char* up;
    };
    const std::string enter = std::to_string(VK_NEWLINE), tab = std::to_string(VK_TAB),
                      backtab = std::to_string(VK_BACKTAB), esc = std::to_string(VK_ESC),
                      f5 = std::to_string(VK_F5), left = std::to_string(VK_LEFT);
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Return", "key " + enter + " 28 13 down 0"},
        {"Escape", "key " + esc + " 1 27 down 0"},
        {"Tab", "key " + tab + " 15 9 down 0"},
        {"shift+Tab", "key " + backtab + " 15 0 down " + std::to_string(KC_SHIFT)},
        {"F5", "key " + f5 + " 63 0 down 0"},
        {"Left", "key " + left + " 75 0 down 0"},
        {"a", "key 0 30 97 down 0"},
        {"shift+a", "key 0 30 65 down " + std::to_string(KC_SHIFT)},
        {"ctrl+c", "key 0 46 99 down " + std::to_string(KC_CTRL)},
        {"5", "key 0 6 53 down 0"},
        {"space", "key " + std::to_string(VK_SPACE) + " 57 32 down 0"},
    };
    for (const auto& [keys, down] : cases) {
      sink_.Clear();
      ASSERT_EQ(Xdo({"key", keys}).exitCode, 0);
      EXPECT_TRUE(sink_.WaitFor(down)) << keys << " gave:\n" << sink_.All();
      // The release carries the same key; and the character came once, not again as text.
      std::string up = down.substr(0, down.find(" down")) + " up";
      EXPECT_TRUE(sink_.WaitFor(up)) << keys << " gave:\n" << sink_.All();
      EXPECT_EQ(sink_.All().find("text "), std::string::npos) << keys << " gave:\n" << sink_.All();
    }
  }
}

// Text in several scripts, typed by xdotool into a window that takes text, arrives as typed:
// through key presses that carry their character, or as text where no key stands for it.
TEST_F(SdlBackendTest, TextInEveryScriptArrivesAsTyped) {
  std::string window = ShowTestWindow(10, "kv-text");
  ASSERT_FALSE(window.empty());
  ASSERT_EQ(Xdo({"mousemove", "200", "500"}).exitCode, 0);
  ASSERT_EQ(Xdo({"windowfocus", "--sync", window}).exitCode, 0);
  backend_->SetTextInput(TextInputSpot{99, 10, 10, 10, 1, 12});
  backend_->ClipboardText();  // waits until the display thread has done what it was told
  const std::string text = "Aé Жук λ 日本語 مرحبا שלום 😀";
  Display* display = XOpenDisplay(server_->Display().c_str());
  ASSERT_NE(display, nullptr);
  uitest::BindCharacters(display, text);
  XCloseDisplay(display);
  sink_.Clear();
  // One character at a time: xdotool types a character its keymap lacks by binding it to a
  // spare key for a moment, and a program that reads the key after the next binding would see
  // the wrong character, which no real keyboard does.
  std::string sent;
  for (size_t pos = 0; pos < text.size();) {
    size_t next = pos + 1;
    while (next < text.size() && ((unsigned char)text[next] & 0xC0) == 0x80) ++next;
    sent += text.substr(pos, next - pos);
    ASSERT_EQ(Xdo({"type", text.substr(pos, next - pos)}).exitCode, 0);
    ASSERT_EQ(sink_.WaitForTyped(sent), sent) << sink_.All();
    pos = next;
  }
}

TEST_F(SdlBackendTest, WindowManagerMovesAreReportedOnce) {
  std::string window = ShowTestWindow(10, "kv-moves");
  ASSERT_FALSE(window.empty());
  sink_.Clear();
  ASSERT_EQ(Xdo({"windowmove", "--sync", window, "50", "60"}).exitCode, 0);
  // Top-left (50, 60) on the screen: desktop lower-left (50, 768 - 60 - 150).
  EXPECT_TRUE(sink_.WaitFor("geometry 10 50 558 300 150")) << sink_.All();
  ASSERT_EQ(Xdo({"windowsize", "--sync", window, "320", "170"}).exitCode, 0);
  EXPECT_TRUE(sink_.WaitFor("geometry 10 50 538 320 170")) << sink_.All();

  // The window system's answer repeats the report: the window stays where the user put it.
  backend_->SetGeometry(10, 50, 538, 320, 170);
  backend_->Raise(10);
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(sink_.All().find("geometry"), std::string::npos) << sink_.All();
}

TEST_F(SdlBackendTest, HitTesterDecidesWhatTheWindowManagerDrags) {
  {
    std::lock_guard<std::mutex> lock(testerMutex);
    testerCalls.clear();
  }
  backend_->SetHitTester(&CaptionOnTop);
  ASSERT_FALSE(ShowTestWindow(11, "kv-hit").empty());
  // A press in the caption (window y 140) goes to the window manager, not to the window system.
  ASSERT_EQ(Xdo({"mousemove", "150", "427", "mousedown", "1"}).exitCode, 0);
  ASSERT_EQ(Xdo({"mouseup", "1"}).exitCode, 0);
  // A press in the client area comes through.
  ASSERT_EQ(Xdo({"mousemove", "150", "500", "click", "1"}).exitCode, 0);
  EXPECT_TRUE(sink_.WaitFor("down 1 150 267")) << sink_.All();
  std::lock_guard<std::mutex> lock(testerMutex);
  EXPECT_NE(std::find(testerCalls.begin(), testerCalls.end(), "11 50 140"), testerCalls.end())
      << "the tester is asked in window coordinates, y up";
  sink_.Clear();
}

TEST_F(SdlBackendTest, ClipboardRoundTrip) {
  ASSERT_FALSE(ShowTestWindow(12, "kv-clip").empty());
  const std::string text =
      "C:\\left gr\xC3\xBC\xC3\x9F"
      "e";
  backend_->SetClipboardText(text);
  EXPECT_EQ(backend_->ClipboardText(), text);
}

// What a window manager's close button does: WM_DELETE_WINDOW to the window.
TEST_F(SdlBackendTest, TheWindowManagersCloseIsReported) {
  std::string window = ShowTestWindow(14, "kv-close");
  ASSERT_FALSE(window.empty());
  Display* display = XOpenDisplay(server_->Display().c_str());
  ASSERT_NE(display, nullptr);
  Window xwindow = (Window)std::stoul(window);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = xwindow;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = (long)XInternAtom(display, "WM_DELETE_WINDOW", False);
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, xwindow, False, NoEventMask, &event);
  XCloseDisplay(display);  // flushes
  EXPECT_TRUE(sink_.WaitFor("close 14")) << sink_.All();
}

TEST_F(SdlBackendTest, KeyboardFocusActivates) {
  std::string first = ShowTestWindow(15, "kv-focus-one");
  ASSERT_FALSE(first.empty());
  backend_->CreateTopLevel(16, 600, 100, 200, 100, NativeRole::Main, 0);
  backend_->SetTitle(16, "kv-focus-two");
  backend_->SetVisible(16, true);
  std::string second = WaitForWindow("kv-focus-two");
  ASSERT_FALSE(second.empty());
  ASSERT_EQ(Xdo({"windowfocus", "--sync", first}).exitCode, 0);
  EXPECT_TRUE(sink_.WaitFor("activate 15")) << sink_.All();
  ASSERT_EQ(Xdo({"windowfocus", "--sync", second}).exitCode, 0);
  EXPECT_TRUE(sink_.WaitFor("deactivate 15")) << sink_.All();
  EXPECT_TRUE(sink_.WaitFor("activate 16")) << sink_.All();
}

TEST_F(SdlBackendTest, PresentedPixelsReachTheScreen) {
  ASSERT_FALSE(ShowTestWindow(17, "kv-pixels").empty());  // all 0x3060A0 at top-left (100, 418)
  // A red rectangle at window (10, 5), 20 x 8, y up: on the screen rows 418 + 150 - 5 - 8 ...
  gfx::Surface surface;
  surface.width = 300;
  surface.height = 150;
  surface.pixels.assign(300 * 150, 0x3060A0);
  for (LONG y = 5; y < 13; ++y)
    for (LONG x = 10; x < 30; ++x) surface.SetPixel(x, y, 0xFF0000);
  backend_->Present(17, surface, 10, 5, 20, 8);
  const int left = 100 + 10, bottomRow = 418 + 150 - 1 - 5;
  bool shown = false;
  for (int attempt = 0; attempt < 200 && !shown; ++attempt) {
    shown = ScreenPixel(server_->Display(), left, bottomRow) == 0xFF0000;
    if (!shown) std::this_thread::sleep_for(10ms);
  }
  EXPECT_TRUE(shown) << std::hex << ScreenPixel(server_->Display(), left, bottomRow);
  EXPECT_EQ(ScreenPixel(server_->Display(), left + 19, bottomRow - 7), 0xFF0000ul)
      << "the rectangle's top right";
  EXPECT_EQ(ScreenPixel(server_->Display(), left + 20, bottomRow), 0x3060A0ul)
      << "just right of it";
  EXPECT_EQ(ScreenPixel(server_->Display(), left, bottomRow + 1), 0x3060A0ul) << "just below it";
  EXPECT_EQ(ScreenPixel(server_->Display(), left, bottomRow - 8), 0x3060A0ul) << "just above it";
}

TEST_F(SdlBackendTest, ChosenByItselfWhenADisplayIsThere) {
  backend_.reset();
  env_.Clear("KORVANE_BACKEND");
  std::unique_ptr<Backend> chosen = CreateBackend();
  EXPECT_STREQ(chosen->Name(), "sdl");
}

TEST_F(SdlBackendTest, DenseDisplaysScaleByWholePixels) {
  backend_.reset();
  env_.Set("KORVANE_SCALE", "2");
  std::string why;
  backend_ = CreateSdlBackend(&why);
  ASSERT_TRUE(backend_) << why;
  backend_->SetInputSink(&sink_);
  EXPECT_EQ(backend_->ScreenWidth(), 512);
  EXPECT_EQ(backend_->ScreenHeight(), 384);
  backend_->CreateTopLevel(13, 100, 200, 100, 50, NativeRole::Main, 0);
  backend_->SetTitle(13, "kv-scaled");
  backend_->SetVisible(13, true);
  std::string window = WaitForWindow("kv-scaled");
  ASSERT_FALSE(window.empty());
  // Twice as large, and its top edge at 2 * (384 - 200 - 50) = 268 on the screen.
  uitest::ToolResult geometry = Xdo({"getwindowgeometry", "--shell", window});
  EXPECT_NE(geometry.output.find("X=200\n"), std::string::npos) << geometry.output;
  EXPECT_NE(geometry.output.find("Y=268\n"), std::string::npos) << geometry.output;
  EXPECT_NE(geometry.output.find("WIDTH=200\n"), std::string::npos) << geometry.output;
  EXPECT_NE(geometry.output.find("HEIGHT=100\n"), std::string::npos) << geometry.output;
  // Native (21, 41) inside the window is desktop pixel (10, 20) from its top-left.
  ASSERT_EQ(Xdo({"mousemove", "221", "309", "click", "1"}).exitCode, 0);
  EXPECT_TRUE(sink_.WaitFor("down 1 110 229")) << sink_.All();
  // The window's lower-left pixel becomes a 2 x 2 block in the native window's corner.
  gfx::Surface surface;
  surface.width = 100;
  surface.height = 50;
  surface.pixels.assign(100 * 50, 0x000000);
  surface.SetPixel(0, 0, 0x00FF00);
  backend_->Present(13, surface, 0, 0, 100, 50);
  bool shown = false;
  for (int attempt = 0; attempt < 200 && !shown; ++attempt) {
    shown = ScreenPixel(server_->Display(), 200, 367) == 0x00FF00;
    if (!shown) std::this_thread::sleep_for(10ms);
  }
  EXPECT_TRUE(shown);
  EXPECT_EQ(ScreenPixel(server_->Display(), 201, 366), 0x00FF00ul);
  EXPECT_EQ(ScreenPixel(server_->Display(), 202, 367), 0x000000ul);
  EXPECT_EQ(ScreenPixel(server_->Display(), 200, 365), 0x000000ul);
}

TEST(SdlKeys, TableOfKeys) {
  struct Case {
    SDL_Scancode code;
    bool numLock;
    unsigned vk;
    unsigned scancode;
    char32_t character;
    bool printable;
  };
  const Case cases[] = {
      {SDL_SCANCODE_RETURN, false, VK_NEWLINE, 28, U'\r', false},
      {SDL_SCANCODE_KP_ENTER, false, VK_ENTER, 28, U'\r', false},
      {SDL_SCANCODE_ESCAPE, false, VK_ESC, 1, 0x1B, false},
      {SDL_SCANCODE_TAB, false, VK_TAB, 15, U'\t', false},
      {SDL_SCANCODE_BACKSPACE, false, VK_BACKSPACE, 14, 0x08, false},
      {SDL_SCANCODE_SPACE, false, VK_SPACE, 57, U' ', true},
      {SDL_SCANCODE_A, false, 0, 30, 0, true},
      {SDL_SCANCODE_Z, false, 0, 44, 0, true},
      {SDL_SCANCODE_1, false, 0, 2, 0, true},
      {SDL_SCANCODE_0, false, 0, 11, 0, true},
      {SDL_SCANCODE_SLASH, false, 0, 53, 0, true},
      {SDL_SCANCODE_F1, false, VK_F1, 59, 0, false},
      {SDL_SCANCODE_F10, false, VK_F10, 68, 0, false},
      {SDL_SCANCODE_F11, false, VK_F11, 87, 0, false},
      {SDL_SCANCODE_F12, false, VK_F12, 88, 0, false},
      {SDL_SCANCODE_UP, false, VK_UP, 72, 0, false},
      {SDL_SCANCODE_DOWN, false, VK_DOWN, 80, 0, false},
      {SDL_SCANCODE_LEFT, false, VK_LEFT, 75, 0, false},
      {SDL_SCANCODE_RIGHT, false, VK_RIGHT, 77, 0, false},
      {SDL_SCANCODE_HOME, false, VK_HOME, 71, 0, false},
      {SDL_SCANCODE_END, false, VK_END, 79, 0, false},
      {SDL_SCANCODE_PAGEUP, false, VK_PAGEUP, 73, 0, false},
      {SDL_SCANCODE_PAGEDOWN, false, VK_PAGEDOWN, 81, 0, false},
      {SDL_SCANCODE_INSERT, false, VK_INSERT, 82, 0, false},
      {SDL_SCANCODE_DELETE, false, VK_DELETE, 83, 0, false},
      {SDL_SCANCODE_LSHIFT, false, VK_SHIFT, 42, 0, false},
      {SDL_SCANCODE_RSHIFT, false, VK_SHIFT, 54, 0, false},
      {SDL_SCANCODE_LCTRL, false, VK_CTRL, 29, 0, false},
      {SDL_SCANCODE_LALT, false, VK_ALT, 56, 0, false},
      {SDL_SCANCODE_KP_8, false, VK_UP, 72, 0, false},
      {SDL_SCANCODE_KP_8, true, 0, 72, 0, true},
      {SDL_SCANCODE_KP_0, false, VK_INSERT, 82, 0, false},
  };
  for (const Case& c : cases) {
    SdlKey key = MapSdlKey(c.code, c.numLock);
    EXPECT_EQ(key.vk, c.vk) << SDL_GetScancodeName(c.code);
    EXPECT_EQ(key.scancode, c.scancode) << SDL_GetScancodeName(c.code);
    EXPECT_EQ((unsigned)key.character, (unsigned)c.character) << SDL_GetScancodeName(c.code);
    EXPECT_EQ(key.printable, c.printable) << SDL_GetScancodeName(c.code);
  }
  EXPECT_EQ(MapSdlKey(SDL_SCANCODE_MUTE, false).scancode, 0u) << "a key of no use stays unmapped";
  const SdlKey menu = MapSdlKey(SDL_SCANCODE_APPLICATION, false);
  EXPECT_EQ(menu.vk, unsigned(VK_CONTEXTMENU)) << "the context-menu key";
  EXPECT_EQ(menu.scancode, 93u);
}

TEST(SdlKeys, CharactersWithCtrlAndAlt) {
  EXPECT_EQ(ControlledCharacter(SDLK_a, KC_CTRL), U'a');
  EXPECT_EQ(ControlledCharacter(SDLK_a, KC_CTRL | KC_SHIFT), U'A');
  EXPECT_EQ(ControlledCharacter(SDLK_5, KC_ALT), U'5');
  EXPECT_EQ(ControlledCharacter(SDLK_5, KC_ALT | KC_SHIFT), U'%');
  EXPECT_EQ(ControlledCharacter(SDLK_F1, KC_CTRL), 0u);
  EXPECT_EQ(ControlledCharacter(SDLK_SPACE, KC_CTRL), 0u);
  EXPECT_EQ(SdlModifiers(KMOD_LSHIFT | KMOD_RCTRL), (unsigned)(KC_SHIFT | KC_CTRL));
  EXPECT_EQ(SdlModifiers(KMOD_RALT | KMOD_NUM | KMOD_CAPS), (unsigned)KC_ALT);
}

// Without text events the layout's character of a key stands in for what it types.
TEST(SdlKeys, CharactersOfTheLayoutWhenNoWindowTakesText) {
  struct Case {
    SDL_Keycode sym;
    Uint16 mod;
    char32_t character;
  };
  const Case cases[] = {
      {SDLK_a, 0, U'a'},
      {SDLK_a, KMOD_LSHIFT, U'A'},
      {SDLK_a, KMOD_CAPS, U'A'},
      {SDLK_a, KMOD_CAPS | KMOD_RSHIFT, U'a'},
      {SDLK_5, 0, U'5'},
      {SDLK_5, KMOD_LSHIFT, U'%'},
      {SDLK_SPACE, 0, U' '},
      {SDLK_SLASH, KMOD_LSHIFT, U'?'},
      {0x436, 0, 0x436},
      {0x436, KMOD_LSHIFT, 0x416},  // Cyrillic zhe
      {0x3B1, KMOD_CAPS, 0x391},
      {0xE9, KMOD_LSHIFT, 0xC9},  // alpha, e acute
      {SDLK_KP_7, KMOD_NUM, U'7'},
      {SDLK_KP_PLUS, 0, U'+'},
      {SDLK_F1, 0, 0},
      {SDLK_RETURN, 0, 0},
      {SDLK_LEFT, 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ((unsigned)LayoutCharacter(c.sym, c.mod), (unsigned)c.character)
        << "key " << c.sym << " with " << c.mod;
  EXPECT_EQ(SdlModifiers(KMOD_RALT | KMOD_NUM | KMOD_CAPS), (unsigned)KC_ALT);
}

}  // namespace
}  // namespace korvane::pm
