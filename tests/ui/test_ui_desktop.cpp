// The program under the SDL backend on a private X server with a real window manager
// (openbox), driven with real X input from xdotool: the menus and the About box keep the
// keyboard focus where it belongs and show on top; the title bar drags, maximises and restores;
// the frame keeps its minimum size, a whole border and layout when sized, one maximised state
// with the window manager and the program's icon; the scale follows the desktop's density; and
// losing the display ends the program at once. Skipped cleanly where Xvfb, xdotool or openbox
// is missing.
#include <gtest/gtest.h>
#include <png.h>

#include "tests/ui/test_ui_main_harness.h"
#include "tests/ui/xvfb.h"

// Xlib last: its macros (None, Bool, Status) would clash with what comes before.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "tests/ui/xkeys.h"

namespace {

using namespace korvane::uitest;
using Millis = std::chrono::milliseconds;

// A program started on the X server, ended with the test.
class Child {
 public:
  Child() = default;
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  bool Start(const std::vector<std::string>& argv, const std::string& display) {
    std::string program = FindProgram(argv[0]);
    if (program.empty()) return false;
    std::vector<std::string> args = argv;
    std::vector<char*> cargs;
    for (std::string& a : args) cargs.push_back(a.data());
    cargs.push_back(nullptr);
    std::string displayVariable = display;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      int null = ::open("/dev/null", O_RDWR);
      ::dup2(null, 0);
      ::dup2(null, 1);
      ::dup2(null, 2);
      ::setenv("DISPLAY", displayVariable.c_str(), 1);
      ::execv(program.c_str(), cargs.data());
      ::_exit(127);
    }
    return pid_ > 0;
  }

 private:
  pid_t pid_ = 0;
};

// An RGB picture: from the X screen or from a PNG the program wrote.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // 0xRRGGBB, rows from the top
  uint32_t At(int x, int y) const { return pixels[(size_t)y * (size_t)width + (size_t)x]; }
};

bool ReadPng(const std::string& path, Picture* picture) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGB;
  std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return false;
  picture->width = (int)image.width;
  picture->height = (int)image.height;
  picture->pixels.resize((size_t)picture->width * (size_t)picture->height);
  for (size_t i = 0; i < picture->pixels.size(); ++i)
    picture->pixels[i] =
        (uint32_t)rgb[3 * i] << 16 | (uint32_t)rgb[3 * i + 1] << 8 | rgb[3 * i + 2];
  return true;
}

// The test's own connection to the X server.
class XConnection {
 public:
  explicit XConnection(const std::string& display) : display_(XOpenDisplay(display.c_str())) {}
  ~XConnection() {
    if (display_ != nullptr) XCloseDisplay(display_);
  }
  bool Open() const { return display_ != nullptr; }

  ::Window Focus() {
    ::Window focus = 0;
    int revert = 0;
    XGetInputFocus(display_, &focus, &revert);
    return focus;
  }
  // How often the input focus changed while `span` went by, looked at every millisecond.
  int FocusChanges(Millis span) {
    int changes = 0;
    ::Window last = Focus();
    auto end = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < end) {
      ::Window now = Focus();
      if (now != last) ++changes;
      last = now;
      std::this_thread::sleep_for(Millis(1));
    }
    return changes;
  }
  // Asks the window manager to close a window, as a taskbar's or window list's Close does.
  bool AskToClose(::Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display_, "_NET_CLOSE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = CurrentTime;
    event.xclient.data.l[1] = 2;  // from a pager or taskbar
    const bool sent = XSendEvent(display_, DefaultRootWindow(display_), False,
                                 SubstructureRedirectMask | SubstructureNotifyMask, &event) != 0;
    XFlush(display_);
    return sent;
  }
  // Whether a window manager announced itself.
  bool ManagerRunning() {
    Atom check = XInternAtom(display_, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool found = XGetWindowProperty(display_, DefaultRootWindow(display_), check, 0, 1, False,
                                    XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
                 count == 1;
    if (data != nullptr) XFree(data);
    return found;
  }
  void BindCharacters(const std::string& utf8) { korvane::uitest::BindCharacters(display_, utf8); }
  // The smallest size a window asks the window manager for (0 x 0 when it asks none).
  std::pair<int, int> MinimumSize(::Window window) {
    XSizeHints hints{};
    long supplied = 0;
    if (!XGetWMNormalHints(display_, window, &hints, &supplied) || !(hints.flags & PMinSize))
      return {0, 0};
    return {hints.min_width, hints.min_height};
  }
  // Replaces the X resources of the display (what xrdb writes to the root window).
  void SetResources(const std::string& text) {
    XChangeProperty(display_, DefaultRootWindow(display_), XA_RESOURCE_MANAGER, XA_STRING, 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(text.data()),
                    (int)text.size());
    XSync(display_, False);
  }
  // Whether the window manager holds the window maximised both ways (_NET_WM_STATE).
  bool Maximized(::Window window) {
    Atom state = XInternAtom(display_, "_NET_WM_STATE", False);
    Atom vertical = XInternAtom(display_, "_NET_WM_STATE_MAXIMIZED_VERT", False);
    Atom horizontal = XInternAtom(display_, "_NET_WM_STATE_MAXIMIZED_HORZ", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    int both = 0;
    if (XGetWindowProperty(display_, window, state, 0, 64, False, XA_ATOM, &type, &format, &count,
                           &after, &data) == Success &&
        data != nullptr) {
      const Atom* atoms = reinterpret_cast<const Atom*>(data);
      for (unsigned long i = 0; i < count; ++i)
        both += atoms[i] == vertical || atoms[i] == horizontal;
    }
    if (data != nullptr) XFree(data);
    return both == 2;
  }
  // Asks the window manager to maximise the window or to put it back, as its own title bar
  // buttons and keys do.
  void AskManager(::Window window, bool maximize) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display_, "_NET_WM_STATE", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = maximize ? 1 : 0;
    event.xclient.data.l[1] = (long)XInternAtom(display_, "_NET_WM_STATE_MAXIMIZED_VERT", False);
    event.xclient.data.l[2] = (long)XInternAtom(display_, "_NET_WM_STATE_MAXIMIZED_HORZ", False);
    event.xclient.data.l[3] = 1;
    XSendEvent(display_, DefaultRootWindow(display_), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(display_);
  }
  // The window's icon as it gives it to the window manager (_NET_WM_ICON): width, height, then
  // the pixels as 0xAARRGGBB.
  std::vector<unsigned long> Icon(::Window window) {
    Atom icon = XInternAtom(display_, "_NET_WM_ICON", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> values;
    if (XGetWindowProperty(display_, window, icon, 0, 1 << 20, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) == Success &&
        data != nullptr && format == 32) {
      const unsigned long* longs = reinterpret_cast<const unsigned long*>(data);
      values.assign(longs, longs + count);
    }
    if (data != nullptr) XFree(data);
    return values;
  }
  // What the screen shows in a rectangle given in X coordinates (y down).
  Picture Grab(int x, int y, int width, int height) {
    Picture picture;
    XImage* image = XGetImage(display_, DefaultRootWindow(display_), x, y, (unsigned)width,
                              (unsigned)height, AllPlanes, ZPixmap);
    if (image == nullptr) return picture;
    picture.width = width;
    picture.height = height;
    for (int row = 0; row < height; ++row)
      for (int column = 0; column < width; ++column)
        picture.pixels.push_back((uint32_t)XGetPixel(image, column, row) & 0xFFFFFF);
    XDestroyImage(image);
    return picture;
  }

 private:
  Display* display_;
};

// Xvfb, openbox and the program on them, with the main frame mapped.
class Desk : public ::testing::Test {
 protected:
  void SetUp() override {
    if (FindProgram("Xvfb").empty() || FindProgram("xdotool").empty() ||
        FindProgram("openbox").empty())
      GTEST_SKIP() << "needs Xvfb, xdotool and openbox";
    if (!x_.Start(1024, 768)) GTEST_SKIP() << x_.LastError();
    connection_ = std::make_unique<XConnection>(x_.Display());
    ASSERT_TRUE(connection_->Open());
    if (WithManager()) {
      ASSERT_TRUE(manager_.Start({"openbox"}, x_.Display()));
      auto deadline = std::chrono::steady_clock::now() + Millis(10000);
      while (!connection_->ManagerRunning()) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "openbox never came up";
        std::this_thread::sleep_for(Millis(20));
      }
    }
    StartSettings settings;
    settings.backend = "sdl";
    settings.desktop.clear();
    settings.posY = 0;
    settings.cy = 700;
    settings.env = {{"DISPLAY", x_.Display()}, {"SDL_VIDEODRIVER", "x11"}};
    ASSERT_TRUE(w_.Start(settings, [this](const std::string& c) { Fill(c); }))
        << w_.error << w_.program.Log();
    ToolResult mapped = RunTool(
        {"xdotool", "search", "--sync", "--onlyvisible", "--name", "Korvane"}, x_.Display());
    ASSERT_TRUE(mapped.finished && mapped.exitCode == 0) << "no main window: " << mapped.output;
    nativeFrame_ = mapped.output.substr(0, mapped.output.find('\n'));
    // Give the window manager the time to map, place and focus the frame.
    auto focused = std::chrono::steady_clock::now() + Millis(5000);
    while (!w_.ui().FindById(kMenuId) || !Frame().active) {
      ASSERT_LT(std::chrono::steady_clock::now(), focused) << "the frame never became active";
      std::this_thread::sleep_for(Millis(20));
    }
    mainFocus_ = connection_->Focus();
    screenHeight_ = w_.ui().Desktop().value("height", 0);
  }

  // What the drive holds before the start.
  virtual void Fill(const std::string&) {}
  virtual bool WithManager() { return true; }

  WindowEntry Frame() {
    w_.Refresh();
    return w_.frame;
  }

  bool Keys(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv = {"xdotool"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    ToolResult result = RunTool(argv, x_.Display());
    return result.finished && result.exitCode == 0;
  }

  // The pull-down menus that are showing (popups: menus straight below the desktop).
  std::vector<WindowEntry> OpenPopups() {
    std::vector<WindowEntry> popups;
    for (const WindowEntry& w : w_.ui().Tree())
      if (w.className == "WC_MENU" && w.parent == 1 && w.visible) popups.push_back(w);
    return popups;
  }

  // After an action: the focus settles within a handful of changes and stays with the main
  // frame's native window; the program keeps its frame active.
  void ExpectCalmFocus(const std::string& action, ::Window expected) {
    int changes = connection_->FocusChanges(Millis(600));
    EXPECT_LE(changes, 4) << action;
    EXPECT_EQ(connection_->Focus(), expected) << action;
  }

  // The window as the X screen shows it is the window as the program drew it: shown on top
  // and not black.
  void ExpectOnScreenAsDrawn(const WindowEntry& window, const std::string& action) {
    std::string path = w_.program.ScratchDir() + "/window.png";
    ASSERT_TRUE(w_.ui().Screenshot(path, window.hwnd)) << w_.ui().LastError();
    Picture drawn;
    ASSERT_TRUE(ReadPng(path, &drawn));
    std::filesystem::remove(path);
    Picture shown =
        connection_->Grab(window.dx, screenHeight_ - window.dy - window.cy, window.cx, window.cy);
    ASSERT_EQ(shown.width, drawn.width) << action;
    ASSERT_EQ(shown.height, drawn.height) << action;
    size_t same = 0;
    for (size_t i = 0; i < shown.pixels.size(); ++i) same += shown.pixels[i] == drawn.pixels[i];
    EXPECT_GE(same * 100, shown.pixels.size() * 98)
        << action << ": only " << same << " of " << shown.pixels.size() << " pixels as drawn";
  }

  // Waits (with a limit) for the number of popups showing; answers them.
  std::vector<WindowEntry> WaitPopups(size_t count) {
    std::vector<WindowEntry> popups;
    w_.ui().WaitUntil(
        [&] {
          popups = OpenPopups();
          return popups.size() == count;
        },
        Millis(5000));
    return popups;
  }

  // Two clicks in the middle of the main frame's title bar, as a person double-clicks: each
  // press held for a moment. (A press let go at once can end before the window manager has
  // taken it for a move; the manager then waits for the next release and eats the second
  // click.)
  bool DoubleClickTitle() {
    auto bar = w_.ui().FindDescendant(Frame().hwnd, 0x8003);  // FID_TITLEBAR
    if (!bar) return false;
    const int x = bar->dx + bar->cx / 2, y = screenHeight_ - (bar->dy + bar->cy / 2);
    return Keys({"mousemove", std::to_string(x), std::to_string(y), "mousedown", "1", "sleep",
                 "0.05", "mouseup", "1", "sleep", "0.08", "mousedown", "1", "sleep", "0.05",
                 "mouseup", "1"});
  }

  // The frame as the program drew it has its sizing border whole: each of the border's four
  // lines one colour along every edge (corners aside), with no stray line left across it.
  void ExpectWholeBorder(const std::string& action) {
    const WindowEntry frame = Frame();
    std::string path = w_.program.ScratchDir() + "/frame.png";
    ASSERT_TRUE(w_.ui().Screenshot(path, frame.hwnd)) << w_.ui().LastError();
    Picture drawn;
    ASSERT_TRUE(ReadPng(path, &drawn));
    std::filesystem::remove(path);
    ASSERT_EQ(drawn.width, frame.cx) << action;
    ASSERT_EQ(drawn.height, frame.cy) << action;
    constexpr int kCorner = 8;
    for (int line = 0; line < 4; ++line) {
      struct Edge {
        const char* name;
        int x0, y0, dx, dy, length;
      };
      const Edge edges[] = {
          {"left", line, kCorner, 0, 1, drawn.height - 2 * kCorner},
          {"right", drawn.width - 1 - line, kCorner, 0, 1, drawn.height - 2 * kCorner},
          {"top", kCorner, line, 1, 0, drawn.width - 2 * kCorner},
          {"bottom", kCorner, drawn.height - 1 - line, 1, 0, drawn.width - 2 * kCorner},
      };
      for (const Edge& e : edges) {
        const uint32_t colour = drawn.At(e.x0, e.y0);
        int stray = 0, first = -1;
        for (int i = 0; i < e.length; ++i) {
          if (drawn.At(e.x0 + i * e.dx, e.y0 + i * e.dy) == colour) continue;
          ++stray;
          if (first < 0) first = i + kCorner;
        }
        EXPECT_EQ(stray, 0) << action << ": " << e.name << " border, line " << line << ", " << stray
                            << " stray pixels from " << first;
      }
    }
  }

  // The main window's children lie inside its client: both lists with rows, the path boxes and
  // the information line.
  void ExpectWholeLayout(const std::string& action) {
    ASSERT_TRUE(w_.Refresh());
    const WindowEntry client = w_.client;
    for (uint32_t id : {kLeftList, kRightList, kLeftPath, kRightPath, kInfoLine}) {
      auto child = w_.Child(id);
      ASSERT_TRUE(child) << action << ": no child " << id;
      EXPECT_TRUE(child->cx > 0 && child->cy > 0 && child->x >= 0 && child->y >= 0 &&
                  child->x + child->cx <= client.cx && child->y + child->cy <= client.cy)
          << action << ": child " << id << " at " << child->x << "," << child->y << " " << child->cx
          << "x" << child->cy << " in a client of " << client.cx << "x" << client.cy;
    }
    EXPECT_GT(w_.Child(kLeftList)->cy, 100) << action;
  }

  void ShrinkAndEnlarge();

  Xvfb x_;
  std::unique_ptr<XConnection> connection_;
  Child manager_;
  MainWindow w_;
  ::Window mainFocus_ = 0;
  int screenHeight_ = 0;
  std::string nativeFrame_;  // the main frame's X window, as xdotool names it
};

TEST_F(Desk, AltLetterOpensItsMenuAndRightArrowWalksTheBarWithTheFocusCalm) {
  struct Case {
    const char* name;
    std::vector<std::string> keys;
  };
  const Case cases[] = {
      {"Alt+K held", {"keydown", "alt", "key", "k"}},
      {"Alt+C released", {"key", "alt+c"}},
      {"Alt+H held", {"keydown", "alt", "key", "h"}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(Keys(c.keys)) << c.name;
    std::vector<WindowEntry> popups = WaitPopups(1);
    ASSERT_EQ(popups.size(), 1u) << c.name;
    ExpectCalmFocus(c.name, mainFocus_);
    if (c.keys[0] == "keydown") {
      ASSERT_TRUE(Keys({"keyup", "alt"}));
      ExpectCalmFocus(std::string(c.name) + ", Alt let go", mainFocus_);
    }
    ASSERT_TRUE(w_.ui().WaitIdle());
    EXPECT_EQ(OpenPopups().size(), 1u) << c.name << ": the menu closed again";
    EXPECT_TRUE(Frame().active) << c.name;
    ExpectOnScreenAsDrawn(OpenPopups().front(), c.name);
    ASSERT_TRUE(Keys({"key", "Escape"}));
    ASSERT_TRUE(Keys({"key", "Escape"}));
    WaitPopups(0);
  }

  // Right arrow across all three pull-downs and round again to the first.
  ASSERT_TRUE(Keys({"key", "alt+k"}));
  std::vector<WindowEntry> first = WaitPopups(1);
  ASSERT_EQ(first.size(), 1u);
  for (int step = 1; step <= 3; ++step) {
    const std::string action = "Right arrow " + std::to_string(step);
    uint32_t before = OpenPopups().empty() ? 0 : OpenPopups().front().hwnd;
    ASSERT_TRUE(Keys({"key", "Right"}));
    ASSERT_TRUE(w_.ui().WaitUntil(
        [&] {
          auto popups = OpenPopups();
          return popups.size() == 1 && popups.front().hwnd != before;
        },
        Millis(5000)))
        << action;
    ExpectCalmFocus(action, mainFocus_);
    ExpectOnScreenAsDrawn(OpenPopups().front(), action);
  }
  EXPECT_EQ(OpenPopups().front().hwnd, first.front().hwnd) << "the walk did not come round";
  ASSERT_TRUE(Keys({"key", "Escape", "key", "Escape"}));
  WaitPopups(0);
  ExpectCalmFocus("menus closed", mainFocus_);
}

TEST_F(Desk, TheAboutBoxOpensAboveItsOwnerAndClosesCalmly) {
  ASSERT_TRUE(Keys({"key", "alt+h"}));
  ASSERT_EQ(WaitPopups(1).size(), 1u);
  ASSERT_TRUE(Keys({"key", "a"}));
  const uint32_t frame = Frame().hwnd;
  auto about = w_.ui().WaitForWindow([&](const WindowEntry& w) {
    return w.parent == 1 && w.className == "WC_FRAME" && w.owner != 0 && w.visible &&
           w.hwnd != frame;
  });
  ASSERT_TRUE(about) << "no About box";
  ToolResult focused = RunTool({"xdotool", "getwindowfocus"}, x_.Display(), Millis(5000));
  // The box takes the focus once and keeps it.
  int changes = connection_->FocusChanges(Millis(800));
  EXPECT_LE(changes, 4);
  ::Window boxFocus = connection_->Focus();
  EXPECT_NE(boxFocus, mainFocus_) << "the About box never got the focus";
  EXPECT_TRUE(w_.ui().FindById(about->id) && w_.ui().FindById(about->id)->active);
  ExpectOnScreenAsDrawn(*about, "About box");
  // Closing it hands the focus back to the main frame, once.
  ASSERT_TRUE(Keys({"key", "Escape"}));
  ASSERT_TRUE(w_.ui().WaitUntil(
      [&] {
        for (const WindowEntry& w : w_.ui().Tree())
          if (w.hwnd == about->hwnd && w.visible) return false;
        return true;
      },
      Millis(5000)));
  ExpectCalmFocus("About box closed", mainFocus_);
  EXPECT_TRUE(Frame().active);
  (void)focused;
}

// A drag by the title bar moves the frame; a double click on it maximises the frame, another
// restores it, and one on the title of the minimised frame restores that.
TEST_F(Desk, TheTitleBarsDragMovesAndItsDoubleClickMaximisesAndRestores) {
  auto title = [&] { return w_.ui().FindDescendant(Frame().hwnd, 0x8003); };  // FID_TITLEBAR
  // A drag of 60 pixels right and 40 down moves the frame with the pointer.
  const WindowEntry placed = Frame();
  auto bar = title();
  ASSERT_TRUE(bar);
  const int x = bar->dx + bar->cx / 3, y = screenHeight_ - (bar->dy + bar->cy / 2);
  ASSERT_TRUE(Keys({"mousemove", std::to_string(x), std::to_string(y), "mousedown", "1", "sleep",
                    "0.1", "mousemove", std::to_string(x + 30), std::to_string(y + 20), "sleep",
                    "0.1", "mousemove", std::to_string(x + 60), std::to_string(y + 40), "sleep",
                    "0.1", "mouseup", "1"}));
  EXPECT_TRUE(w_.ui().WaitUntil(
      [&] {
        WindowEntry now = Frame();
        return now.dx == placed.dx + 60 && now.dy == placed.dy - 40;
      },
      Millis(5000)))
      << "from " << placed.dx << "," << placed.dy << " to " << Frame().dx << "," << Frame().dy;
  EXPECT_EQ(Frame().cx, placed.cx);

  std::this_thread::sleep_for(Millis(600));  // no double click with the drag's press
  ASSERT_TRUE(DoubleClickTitle());
  const int width = w_.ui().Desktop().value("width", 0);
  EXPECT_TRUE(w_.ui().WaitUntil([&] { return Frame().cx >= width; }, Millis(5000)))
      << "not maximised: " << Frame().cx << " of " << width;

  // A double click on the maximised frame's title bar puts it back where it was.
  std::this_thread::sleep_for(Millis(600));
  ASSERT_TRUE(DoubleClickTitle());
  EXPECT_TRUE(w_.ui().WaitUntil(
      [&] {
        WindowEntry now = Frame();
        return now.dx == placed.dx + 60 && now.dy == placed.dy - 40 && now.cx == placed.cx &&
               now.cy == placed.cy;
      },
      Millis(5000)))
      << "not restored: " << Frame().dx << "," << Frame().dy << " " << Frame().cx << "x"
      << Frame().cy;

  // Minimised (Alt+F9), the frame is a small bar; a double click on its title restores it.
  std::this_thread::sleep_for(Millis(600));
  ASSERT_TRUE(Keys({"key", "alt+F9"}));
  ASSERT_TRUE(w_.ui().WaitUntil([&] { return Frame().cx < 200; }, Millis(5000)))
      << "not minimised: " << Frame().cx;
  ASSERT_TRUE(w_.ui().WaitIdle());
  std::this_thread::sleep_for(Millis(600));
  ASSERT_TRUE(DoubleClickTitle());
  EXPECT_TRUE(w_.ui().WaitUntil([&] { return Frame().cx == placed.cx; }, Millis(5000)))
      << "not restored from the bar: " << Frame().cx;
}

// Sizes the main frame through the X server (from its top-left corner, as window managers
// do): shrunk far below its minimum it comes back whole, at least 640 x 480 (500 high in the
// large layout) with its title bar on the screen; enlarged it shows no old border lines.
void Desk::ShrinkAndEnlarge() {
  const WindowEntry placed = Frame();
  ToolResult shrunk = RunTool({"xdotool", "windowsize", nativeFrame_, "300", "200"}, x_.Display());
  ASSERT_TRUE(shrunk.finished && shrunk.exitCode == 0) << shrunk.output;
  const int minimumHeight = placed.cx > 850 ? 500 : 480;
  EXPECT_TRUE(w_.ui().WaitUntil(
      [&] {
        WindowEntry now = Frame();
        return now.cx >= 640 && now.cy >= minimumHeight && w_.ui().WaitIdle(200);
      },
      Millis(5000)))
      << "shrunk to " << Frame().cx << "x" << Frame().cy;
  std::this_thread::sleep_for(Millis(300));  // what the X server still had to say about it
  ASSERT_TRUE(w_.ui().WaitIdle());
  WindowEntry snapped = Frame();
  EXPECT_EQ(snapped.cx, 640);
  EXPECT_EQ(snapped.cy, minimumHeight);
  EXPECT_LE(snapped.dy + snapped.cy, screenHeight_) << "the title bar left the screen";
  EXPECT_EQ(snapped.dy + snapped.cy, placed.dy + placed.cy) << "the top edge moved";
  ExpectWholeLayout("snapped back");
  ExpectWholeBorder("snapped back");

  ToolResult grown = RunTool({"xdotool", "windowsize", nativeFrame_, "1000", "740"}, x_.Display());
  ASSERT_TRUE(grown.finished && grown.exitCode == 0) << grown.output;
  EXPECT_TRUE(w_.ui().WaitUntil(
      [&] {
        WindowEntry now = Frame();
        return now.cx == 1000 && now.cy == 740;
      },
      Millis(5000)))
      << "enlarged to " << Frame().cx << "x" << Frame().cy;
  ASSERT_TRUE(w_.ui().WaitIdle());
  ExpectWholeLayout("enlarged");
  ExpectWholeBorder("enlarged");
}

// The window manager knows the minimum and keeps to it.
TEST_F(Desk, ShrinkingBelowTheMinimumAndEnlargingLeaveAWholeFrame) {
  const std::pair<int, int> minimum = connection_->MinimumSize(std::stoul(nativeFrame_));
  EXPECT_EQ(minimum.first, 640);
  EXPECT_EQ(minimum.second, Frame().cx > 850 ? 500 : 480);
  ShrinkAndEnlarge();
}

// With no window manager to keep the minimum, the program grows the frame back itself.
// A click into a path box followed at once by keys, a hundred times over with no wait between
// them, the two path boxes in turn (so that no two clicks make a double click): every key lands
// in the box clicked just before it, however far the program trails the input.
TEST_F(Desk, KeysTypedRightAfterAClickLandInTheClickedPathBox) {
  ASSERT_TRUE(w_.Refresh());
  auto left = w_.Child(kLeftPath), right = w_.Child(kRightPath);
  ASSERT_TRUE(left && right);
  std::string leftText = w_.Text(kLeftPath), rightText = w_.Text(kRightPath);
  std::vector<std::string> argv = {"xdotool"};
  for (int round = 0; round < 100; ++round) {
    const bool toLeft = round % 2 == 0;
    const WindowEntry& box = toLeft ? *left : *right;
    // Near the box's right end, past its text, so that the cursor goes to the end.
    const int x = box.dx + box.cx - 3, y = screenHeight_ - (box.dy + box.cy / 2);
    std::string first, second;
    if (toLeft) {
      first = std::string(1, (char)('a' + (round / 2) % 26));
      second = std::string(1, (char)('a' + (round / 2 + 13) % 26));
      leftText += first + second;
    } else {
      first = std::to_string((round / 2) % 10);
      second = std::to_string((round / 2 + 5) % 10);
      rightText += first + second;
    }
    argv.insert(argv.end(), {"mousemove", std::to_string(x), std::to_string(y), "click", "1", "key",
                             "--delay", "0", first, second});
  }
  ToolResult typed = RunTool(argv, x_.Display(), Millis(60000));
  ASSERT_TRUE(typed.finished && typed.exitCode == 0) << typed.output;
  w_.ui().WaitUntil(
      [&] {
        return w_.Text(kLeftPath).size() >= leftText.size() &&
               w_.Text(kRightPath).size() >= rightText.size();
      },
      Millis(20000));
  EXPECT_EQ(w_.Text(kLeftPath), leftText);
  EXPECT_EQ(w_.Text(kRightPath), rightText);
}

// A path in several scripts typed by xdotool reaches the path box as typed, and the program
// reads the directory it names.
TEST_F(Desk, APathTypedInEveryScriptReachesTheBoxAndIsRead) {
  const std::string name = "Жук λ 日本語 مرحبا שלום 😀 é";
  const std::filesystem::path dir = std::filesystem::path(w_.c) / "left" / name;
  ASSERT_TRUE(std::filesystem::create_directory(dir));
  std::ofstream(dir / "inside.txt") << "x";
  ASSERT_TRUE(w_.Refresh());
  auto box = w_.Child(kLeftPath);
  ASSERT_TRUE(box);
  const int x = box->dx + box->cx - 3, y = screenHeight_ - (box->dy + box->cy / 2);
  ASSERT_TRUE(Keys({"mousemove", std::to_string(x), std::to_string(y), "click", "1"}));
  ASSERT_TRUE(w_.ui().WaitIdle());
  for (size_t i = 0, n = w_.Text(kLeftPath).size(); i < n; ++i)
    ASSERT_TRUE(Keys({"key", "BackSpace"}));
  const std::string path = "C:\\left\\" + name;
  connection_->BindCharacters(path);
  ASSERT_TRUE(Keys({"type", "--delay", "20", path}));
  w_.ui().WaitUntil([&] { return w_.Text(kLeftPath) == path; }, Millis(10000));
  EXPECT_EQ(w_.Text(kLeftPath), path);
  ASSERT_TRUE(Keys({"key", "Return"}));
  w_.ui().WaitUntil([&] { return w_.RowOf(kLeftList, "inside.txt") >= 0; }, Millis(10000));
  EXPECT_GE(w_.RowOf(kLeftList, "inside.txt"), 0);
}

// Text copied from one path box and pasted into the other travels through the display's
// clipboard whole, in every script.
TEST_F(Desk, CopiedTextPastesIntoTheOtherPathBoxThroughTheDisplaysClipboard) {
  const std::string text = "Жук 日本語 مرحبا 😀 cafe\u0301";
  ASSERT_TRUE(w_.Refresh());
  auto left = w_.Child(kLeftPath), right = w_.Child(kRightPath);
  ASSERT_TRUE(left && right);
  ASSERT_TRUE(w_.ui().Mouse(left->hwnd, left->cx / 2, left->cy / 2, "click1"));
  ASSERT_TRUE(w_.Press("End"));
  for (size_t i = 0, n = w_.Text(kLeftPath).size(); i < n; ++i)
    ASSERT_TRUE(w_.ui().Key("Backspace"));
  ASSERT_TRUE(w_.Type(text));
  ASSERT_EQ(w_.Text(kLeftPath), text);
  const std::string rightText = w_.Text(kRightPath);
  const int x = right->dx + right->cx - 3, y = screenHeight_ - (right->dy + right->cy / 2);
  ASSERT_TRUE(Keys({"key", "Home", "shift+End", "ctrl+c", "mousemove", std::to_string(x),
                    std::to_string(y), "click", "1", "key", "ctrl+v"}));
  w_.ui().WaitUntil([&] { return w_.Text(kRightPath) == rightText + text; }, Millis(10000));
  EXPECT_EQ(w_.Text(kRightPath), rightText + text);
  // And back with Ctrl+Insert and Shift+Insert.
  ASSERT_TRUE(Keys({"key", "shift+Home", "ctrl+Insert", "End", "shift+Insert"}));
  w_.ui().WaitUntil([&] { return w_.Text(kRightPath).size() > (rightText + text).size(); },
                    Millis(10000));
  EXPECT_EQ(w_.Text(kRightPath), rightText + text + rightText + text);
}

class DeskWithoutManager : public Desk {
 protected:
  bool WithManager() override { return false; }
};

TEST_F(DeskWithoutManager, ShrinkingBelowTheMinimumAndEnlargingLeaveAWholeFrame) {
  ShrinkAndEnlarge();
}

// Maximised is one state for the program and the window manager, whichever of them changes it:
// the program's maximise and restore (a double click on the title bar) set the window's
// _NET_WM_STATE, and after the manager maximised the frame the program's restore puts it back.
TEST_F(Desk, MaximisedIsOneStateForTheProgramAndTheWindowManager) {
  const WindowEntry placed = Frame();
  const ::Window window = std::stoul(nativeFrame_);
  const int width = w_.ui().Desktop().value("width", 0);
  // Maximised, the client spans the desktop: the border lies off it or is not shown.
  auto maximized = [&] {
    return Frame().cx >= width && w_.client.cx == width && connection_->Maximized(window);
  };
  auto back = [&] {
    WindowEntry now = Frame();
    return now.dx == placed.dx && now.dy == placed.dy && now.cx == placed.cx &&
           now.cy == placed.cy && !connection_->Maximized(window);
  };
  auto where = [&] {
    WindowEntry now = Frame();
    return std::to_string(now.dx) + "," + std::to_string(now.dy) + " " + std::to_string(now.cx) +
           "x" + std::to_string(now.cy) + ", client " + std::to_string(w_.client.cx) + " wide" +
           (connection_->Maximized(window) ? ", maximised for the manager" : "");
  };
  struct Step {
    const char* name;
    bool byProgram;  // else by the window manager
    bool maximize;
  };
  const Step steps[] = {
      {"the program maximises", true, true},  {"the program restores", true, false},
      {"the manager maximises", false, true}, {"the program restores", true, false},
      {"the program maximises", true, true},  {"the manager restores", false, false},
      {"the manager maximises", false, true}, {"the manager restores", false, false},
  };
  for (const Step& step : steps) {
    std::this_thread::sleep_for(Millis(600));  // no double click with the step before
    if (step.byProgram)
      ASSERT_TRUE(DoubleClickTitle()) << step.name;
    else
      connection_->AskManager(window, step.maximize);
    EXPECT_TRUE(
        w_.ui().WaitUntil(step.maximize ? std::function<bool()>(maximized) : back, Millis(5000)))
        << step.name << ": " << where();
    ASSERT_TRUE(w_.ui().WaitIdle());
  }
}

// The frame gives the window manager the program's icon.
TEST_F(Desk, TheFrameShowsTheProgramsIcon) {
  const std::vector<unsigned long> icon = connection_->Icon(std::stoul(nativeFrame_));
  ASSERT_GE(icon.size(), 2u);
  const unsigned long size = icon[0];
  ASSERT_EQ(icon[1], size);
  ASSERT_EQ(icon.size(), 2 + size * size);
  EXPECT_GE(size, 32u);
  // Three quarters across, a fifth of the way down: the title bar, dark blue and opaque.
  EXPECT_EQ(icon[2 + (size / 5) * size + size * 3 / 4] & 0xFFFFFFFFul, 0xFF000080ul);
  // The corner outside the frame is clear.
  EXPECT_EQ(icon[2] >> 24, 0u);
}

// More files in the left panel than it can show.
class DeskWithRows : public Desk {
 protected:
  void Fill(const std::string& c) override {
    for (int i = 100; i < 250; ++i) WriteFile(c + "/left/row" + std::to_string(i) + ".txt", "x");
  }
};

// The wheel scrolls the panel under the pointer three rows a notch, whichever panel is the
// source, and leaves the selection and the source alone; over its scroll bar as well.
TEST_F(DeskWithRows, TheWheelScrollsThePanelUnderThePointer) {
  ASSERT_TRUE(w_.ClickRow(kLeftList, 1));
  ASSERT_TRUE(w_.Press("Tab"));  // the right panel is the source
  const std::vector<int> selected = w_.Selected(kLeftList);
  ASSERT_EQ(w_.Active(kRightList), 1);
  auto list = w_.Child(kLeftList);
  ASSERT_TRUE(list);
  auto top = [&] { return w_.Items(kLeftList).value("top", -1); };
  ASSERT_EQ(top(), 0);
  const int overRows = screenHeight_ - (list->dy + list->cy / 2);
  const int overBar = list->dx + list->cx - 5;
  struct Step {
    const char* name;
    int x, button, notches, top;
  };
  const Step steps[] = {
      {"two notches down over the rows", list->dx + 40, 5, 2, 6},
      {"one notch up over the rows", list->dx + 40, 4, 1, 3},
      {"one notch down over the scroll bar", overBar, 5, 1, 6},
      {"three notches up past the top", list->dx + 40, 4, 3, 0},
  };
  for (const Step& step : steps) {
    ASSERT_TRUE(Keys({"mousemove", std::to_string(step.x), std::to_string(overRows), "click",
                      "--repeat", std::to_string(step.notches), std::to_string(step.button)}))
        << step.name;
    EXPECT_TRUE(w_.ui().WaitUntil([&] { return top() == step.top; }, Millis(5000)))
        << step.name << ": top " << top();
    EXPECT_EQ(w_.Selected(kLeftList), selected) << step.name;
    EXPECT_EQ(w_.Active(kRightList), 1) << step.name;
    EXPECT_EQ(w_.Active(kLeftList), 0) << step.name;
  }
}

class DeskWithFilesToDrag : public Desk {
 protected:
  void Fill(const std::string& c) override {
    for (const char* name : {"a.bin", "b.bin"}) {
      std::string bytes;
      for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<char>(b ^ name[0]));
      WriteFile(c + "/left/" + name, bytes + "\r\n");
    }
  }
  // The X position of a list's row, or of the list's middle for row -1.
  std::pair<int, int> Spot(uint32_t listId, int row) {
    auto list = w_.Child(listId);
    if (!list) return {0, 0};
    if (row < 0) return {list->dx + list->cx / 2, screenHeight_ - (list->dy + list->cy / 2)};
    auto [x, y] = MainWindow::RowPoint(*list, row);
    return {list->dx + x, screenHeight_ - (list->dy + y)};
  }
  bool PointerBecomes(int shape) {
    return w_.ui().WaitUntil([&] { return w_.ui().Desktop().value("pointer", 0) == shape; },
                             Millis(5000));
  }
};

// The right button drags a row onto the other panel with real X input: the pointer shows a
// copy, and a move as soon as Shift goes down, and the release copies or (with Shift) moves
// the file.
TEST_F(DeskWithFilesToDrag, TheRightButtonDragsFilesOntoTheOtherPanel) {
  constexpr int kCopyPointer = 19, kMovePointer = 20;
  const std::string c = w_.c;
  const std::string a = ReadFile(c + "/left/a.bin"), b = ReadFile(c + "/left/b.bin");
  struct Case {
    const char* name;
    bool shift;
    int pointer;
  } const cases[] = {{"a.bin", false, kCopyPointer}, {"b.bin", true, kMovePointer}};
  for (const Case& k : cases) {
    const auto [rowX, rowY] = Spot(kLeftList, w_.RowOf(kLeftList, k.name));
    const auto [dropX, dropY] = Spot(kRightList, -1);
    ASSERT_TRUE(Keys({"mousemove", std::to_string(rowX), std::to_string(rowY), "mousedown", "3",
                      "sleep", "0.05", "mousemove", std::to_string(rowX + 12), std::to_string(rowY),
                      "sleep", "0.05", "mousemove", std::to_string(dropX), std::to_string(dropY)}))
        << k.name;
    EXPECT_TRUE(PointerBecomes(kCopyPointer)) << k.name;
    if (k.shift) {
      ASSERT_TRUE(Keys({"keydown", "shift"}));
      EXPECT_TRUE(PointerBecomes(k.pointer)) << k.name;
    }
    ASSERT_TRUE(Keys({"mouseup", "3"})) << k.name;
    if (k.shift) {
      ASSERT_TRUE(Keys({"keyup", "shift"}));
    }
    EXPECT_TRUE(w_.ui().WaitUntil([&] { return std::filesystem::exists(c + "/right/" + k.name); },
                                  Millis(10000)))
        << k.name;
    ASSERT_TRUE(w_.ui().WaitIdle());
  }
  EXPECT_EQ(ReadFile(c + "/right/a.bin"), a);
  EXPECT_EQ(ReadFile(c + "/left/a.bin"), a);
  EXPECT_EQ(ReadFile(c + "/right/b.bin"), b);
  EXPECT_FALSE(std::filesystem::exists(c + "/left/b.bin"));
}

class DeskWithATarget : public Desk {
 protected:
  void Fill(const std::string& c) override {
    WriteFile(c + "/left/a.txt", "new");
    WriteFile(c + "/right/a.txt", "old");
  }
};

// Closing the main window from the window list while the worker waits in its overwrite
// question: the question ends unanswered with the worker's queue, the program ends well before
// the shutdown's 15-second limit and takes its automation socket along, and the old target is
// untouched.
TEST_F(DeskWithATarget, ClosingTheFrameDuringTheOverwriteQuestionEndsTheProgram) {
  constexpr uint32_t kCopy = 20, kAll = 28, kErrorDialog = 200;
  ASSERT_TRUE(w_.ClickChild(kAll));
  ASSERT_TRUE(w_.ui().Mouse(w_.Hwnd(kCopy), 5, 5, "click1"));
  ASSERT_TRUE(w_.ui().WaitForWindow([](const WindowEntry& e) {
    return e.id == kErrorDialog && e.parent == 1 && e.visible;
  })) << "the overwrite question";
  ASSERT_TRUE(connection_->AskToClose(std::stoul(nativeFrame_)));
  EXPECT_TRUE(w_.program.WaitExit(Millis(10000))) << "still running";
  EXPECT_FALSE(std::filesystem::exists(w_.program.SocketPath()));
  EXPECT_EQ(ReadFile(w_.c + "/right/a.txt"), "old");
  EXPECT_EQ(ReadFile(w_.c + "/left/a.txt"), "new");
}

// With no scale set, the program takes it from the density the X desktop asks for (Xft.dpi):
// 192 dots per inch show every pixel twice, so a 2048 x 1536 screen is a desktop of 1024 x 768;
// KORVANE_SCALE and GDK_SCALE still win.
TEST(HighDensity, TheScaleFollowsTheDesktopsDensityUnlessOneIsSet) {
  if (FindProgram("Xvfb").empty()) GTEST_SKIP() << "needs Xvfb";
  Xvfb x;
  if (!x.Start(2048, 1536)) GTEST_SKIP() << x.LastError();
  XConnection connection(x.Display());
  ASSERT_TRUE(connection.Open());
  struct Case {
    const char* resources;
    const char* korvaneScale;
    const char* gdkScale;
    int width;
  };
  const Case cases[] = {
      {"Xft.dpi:\t192\n", "", "", 1024},
      {"Xcursor.size:\t24\nXft.dpi:\t96\n", "", "", 2048},
      {"Xft.dpi:\t192\n", "1", "", 2048},
      {"Xft.dpi:\t96\n", "", "2", 1024},
      {"", "", "", 2048},
  };
  for (const Case& c : cases) {
    const std::string name = std::string("resources \"") + c.resources + "\", KORVANE_SCALE \"" +
                             c.korvaneScale + "\", GDK_SCALE \"" + c.gdkScale + "\"";
    connection.SetResources(c.resources);
    MainWindow w;
    StartSettings settings;
    settings.backend = "sdl";
    settings.desktop.clear();
    settings.env = {{"DISPLAY", x.Display()},
                    {"SDL_VIDEODRIVER", "x11"},
                    {"KORVANE_SCALE", c.korvaneScale},
                    {"GDK_SCALE", c.gdkScale}};
    ASSERT_TRUE(w.Start(settings)) << name << ": " << w.error << w.program.Log();
    EXPECT_EQ(w.ui().Desktop().value("width", 0), c.width) << name;
  }
}

// Killing the X server ends the program within a second, every time, and it takes its
// temporary files and its automation socket with it.
TEST(LostDisplay, EndsTheProgramWithinASecondAndCleansUp) {
  if (FindProgram("Xvfb").empty() || FindProgram("xdotool").empty())
    GTEST_SKIP() << "needs Xvfb and xdotool";
  for (int round = 1; round <= 3; ++round) {
    Xvfb x;
    if (!x.Start(1024, 768)) GTEST_SKIP() << x.LastError();
    MainWindow w;
    StartSettings settings;
    settings.backend = "sdl";
    settings.desktop.clear();
    settings.env = {{"DISPLAY", x.Display()}, {"SDL_VIDEODRIVER", "x11"}};
    std::string temporary;
    ASSERT_TRUE(w.Start(settings,
                        [&](const std::string& c) {
                          temporary = c + "/tmp/Korvex.$$$";
                          WriteFile(temporary, "list");
                        }))
        << w.error << w.program.Log();
    ToolResult mapped =
        RunTool({"xdotool", "search", "--sync", "--onlyvisible", "--name", "Korvane"}, x.Display());
    ASSERT_TRUE(mapped.finished && mapped.exitCode == 0) << mapped.output;
    ASSERT_TRUE(std::filesystem::exists(w.program.SocketPath()));

    x.Kill();
    EXPECT_TRUE(w.program.WaitExit(Millis(1000)))
        << "round " << round << ": still running a second after the display went";
    ASSERT_TRUE(w.program.WaitExit(Millis(10000)));
    EXPECT_NE(w.program.Log().find("the display is gone"), std::string::npos) << w.program.Log();
    EXPECT_FALSE(std::filesystem::exists(w.program.SocketPath())) << "round " << round;
    EXPECT_FALSE(std::filesystem::exists(temporary)) << "round " << round;
  }
}

}  // namespace
