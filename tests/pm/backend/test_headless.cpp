// The headless backend: the virtual screen, what it keeps of each top-level window, and how
// the backend is chosen.
#include <gtest/gtest.h>

#include <cstring>

#include "pm/backend/backend.h"
#include "pm/backend/headless/headless.h"
#include "pm/pmdef.h"
#include "env_guard.h"

namespace korvane::pm {
namespace {

using test::EnvGuard;

// Checks the headless backend, a screen that exists only in memory. The first part covers how a
// WIDTHxHEIGHT text becomes the screen size. The next creates windows under a numeric key, changes
// them, and reads them back with QueryTopLevel and ZOrder; a test queries again after a change
// before it looks at the result. The last part sets environment variables through EnvGuard and
// checks which backend CreateBackend returns.
struct SizeCase {
  const char* text;
  bool valid;
  int32_t width;
  int32_t height;
};

class DesktopSizeTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(DesktopSizeTest, Parses) {
  const SizeCase& c = GetParam();
  // No valid size is negative, so a -7 that is still there afterwards shows that the parser did
  // not write to the output.
  int32_t width = -7, height = -7;
  EXPECT_EQ(ParseDesktopSize(c.text, &width, &height), c.valid) << c.text;
  if (c.valid) {
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
  } else {
    EXPECT_EQ(width, -7);  // a failed parse leaves the outputs alone
    EXPECT_EQ(height, -7);
  }
}

// Each side may run from 1 to 32768. Leading zeros do not mean octal, so 0800 is 800; the
// separator is a lower-case x, and nothing may stand before or after the two numbers. 99999999999
// does not fit in 32 bits and must be refused, not wrapped into range.
INSTANTIATE_TEST_SUITE_P(
    Table, DesktopSizeTest,
    ::testing::Values(SizeCase{"1024x768", true, 1024, 768}, SizeCase{"640x480", true, 640, 480},
                      SizeCase{"1x1", true, 1, 1}, SizeCase{"32768x32768", true, 32768, 32768},
                      SizeCase{"0800x0600", true, 800, 600}, SizeCase{"32769x100", false, 0, 0},
                      SizeCase{"0x768", false, 0, 0}, SizeCase{"1024x0", false, 0, 0},
                      SizeCase{"-1024x768", false, 0, 0}, SizeCase{"1024X768", false, 0, 0},
                      SizeCase{"1024*768", false, 0, 0}, SizeCase{" 1024x768", false, 0, 0},
                      SizeCase{"1024x768 ", false, 0, 0}, SizeCase{"1024x768x24", false, 0, 0},
                      SizeCase{"x768", false, 0, 0}, SizeCase{"1024x", false, 0, 0},
                      SizeCase{"", false, 0, 0}, SizeCase{"99999999999x1", false, 0, 0}));

TEST(DesktopSize, NullTextIsRejected) {
  int32_t width = 1, height = 2;
  // getenv returns null for a variable that is not set, so a null text has to count as a failed
  // parse.
  EXPECT_FALSE(ParseDesktopSize(nullptr, &width, &height));
}

TEST(HeadlessScreen, SizeComesFromTheEnvironment) {
  EnvGuard env;
  env.Clear("KORVANE_DESKTOP");
  auto standard = HeadlessBackend::FromEnvironment();
  EXPECT_EQ(standard->ScreenWidth(), 1024);
  EXPECT_EQ(standard->ScreenHeight(), 768);

  env.Set("KORVANE_DESKTOP", "1280x1024");
  auto large = HeadlessBackend::FromEnvironment();
  EXPECT_EQ(large->ScreenWidth(), 1280);
  EXPECT_EQ(large->ScreenHeight(), 1024);

  // A value that cannot be parsed gives the same 1024 by 768 as no value at all. The variable is
  // read on each call, so the three backends here differ only by what was set just before.
  env.Set("KORVANE_DESKTOP", "big");
  auto fallback = HeadlessBackend::FromEnvironment();
  EXPECT_EQ(fallback->ScreenWidth(), 1024);
  EXPECT_EQ(fallback->ScreenHeight(), 768);
}

TEST(HeadlessScreen, KeepsGeometryVisibilityAndTitle) {
  HeadlessBackend screen(1024, 768);
  screen.CreateTopLevel(5, 10, 20, 300, 200, NativeRole::Main, 0);
  HeadlessBackend::TopLevel window;
  ASSERT_TRUE(screen.QueryTopLevel(5, &window));
  EXPECT_EQ(window.x, 10);
  EXPECT_EQ(window.y, 20);
  EXPECT_EQ(window.cx, 300);
  EXPECT_EQ(window.cy, 200);
  EXPECT_FALSE(window.visible) << "a native window starts hidden";

  screen.SetGeometry(5, -40, 700, 500, 90);
  screen.SetVisible(5, true);
  screen.SetTitle(5, "Korvane \xE2\x80\x93 Test");
  ASSERT_TRUE(screen.QueryTopLevel(5, &window));
  // The position is kept as given, even with the window partly or wholly off the 1024 by 768
  // screen.
  EXPECT_EQ(window.x, -40);  // off-screen positions are the window system's business
  EXPECT_EQ(window.y, 700);
  EXPECT_EQ(window.cx, 500);
  EXPECT_EQ(window.cy, 90);
  EXPECT_TRUE(window.visible);
  EXPECT_EQ(window.title, "Korvane \xE2\x80\x93 Test");

  // Negative sizes are stored as 0, so code that reads the window never meets a negative width or
  // height.
  screen.SetGeometry(5, 0, 0, -3, -4);
  ASSERT_TRUE(screen.QueryTopLevel(5, &window));
  EXPECT_EQ(window.cx, 0);
  EXPECT_EQ(window.cy, 0);

  screen.DestroyTopLevel(5);
  EXPECT_FALSE(screen.QueryTopLevel(5, &window));
}

TEST(HeadlessScreen, UnknownWindowsAreIgnored) {
  HeadlessBackend screen(1024, 768);
  gfx::Surface surface;
  // Key 9 was never created. Each of these calls must pass without effect, and the empty ZOrder at
  // the end shows that none of them made an entry along the way.
  screen.SetGeometry(9, 1, 2, 3, 4);
  screen.SetVisible(9, true);
  screen.SetTitle(9, "x");
  screen.Raise(9);
  screen.Present(9, surface, 0, 0, 10, 10);
  screen.DestroyTopLevel(9);
  // For an unknown key the answer is false and the null output is not touched.
  EXPECT_FALSE(screen.QueryTopLevel(9, nullptr));
  EXPECT_TRUE(screen.ZOrder().empty());
}

TEST(HeadlessScreen, NewWindowsGoOnTopAndRaiseReorders) {
  HeadlessBackend screen(1024, 768);
  screen.CreateTopLevel(1, 0, 0, 10, 10, NativeRole::Main, 0);
  screen.CreateTopLevel(2, 0, 0, 10, 10, NativeRole::Main, 0);
  screen.CreateTopLevel(3, 0, 0, 10, 10, NativeRole::Main, 0);
  // ZOrder lists the topmost window first, so creating 1, 2, 3 gives 3, 2, 1. Raise moves one key
  // to the front and leaves the others in their order; raising the front window again changes
  // nothing.
  EXPECT_EQ(screen.ZOrder(), (std::vector<uint32_t>{3, 2, 1}));
  screen.Raise(1);
  EXPECT_EQ(screen.ZOrder(), (std::vector<uint32_t>{1, 3, 2}));
  screen.Raise(1);
  EXPECT_EQ(screen.ZOrder(), (std::vector<uint32_t>{1, 3, 2}));
  screen.DestroyTopLevel(3);
  EXPECT_EQ(screen.ZOrder(), (std::vector<uint32_t>{1, 2}));
  // Creating a handle again (a reused key) does not leave a second entry behind.
  screen.CreateTopLevel(2, 0, 0, 10, 10, NativeRole::Main, 0);
  // The re-created window 2 counts as new and goes on top of 1, which was above it before.
  EXPECT_EQ(screen.ZOrder(), (std::vector<uint32_t>{2, 1}));
}

gfx::Surface MakeSurface(LONG width, LONG height, gfx::Rgb fill) {
  gfx::Surface surface;
  surface.width = width;
  surface.height = height;
  // The casts come before the product, so it is computed in size_t and not in LONG. Pixel data
  // must match width times height, as the malformed surface further down shows.
  surface.pixels.assign((size_t)width * (size_t)height, fill);
  return surface;
}

TEST(HeadlessScreen, PresentCopiesOnlyTheRectangleGiven) {
  HeadlessBackend screen(1024, 768);
  screen.CreateTopLevel(1, 0, 0, 8, 6, NativeRole::Main, 0);
  gfx::Surface surface = MakeSurface(8, 6, 0x112233);
  screen.Present(1, surface, 0, 0, 8, 6);

  // The whole surface changes but only a part is presented. The backend keeps its own copy, so red
  // outside the rectangle would mean too much was copied, and the old colour inside it too little.
  for (LONG y = 0; y < 6; ++y)
    for (LONG x = 0; x < 8; ++x) surface.SetPixel(x, y, 0xFF0000);
  screen.Present(1, surface, 2, 1, 3, 2);  // x 2..4, y 1..2

  HeadlessBackend::TopLevel window;
  ASSERT_TRUE(screen.QueryTopLevel(1, &window));
  ASSERT_EQ(window.pixels.width, 8);
  ASSERT_EQ(window.pixels.height, 6);
  for (LONG y = 0; y < 6; ++y) {
    for (LONG x = 0; x < 8; ++x) {
      // The far edges are exclusive: 2 + 3 = 5 and 1 + 2 = 3 are the first column and row that
      // keep the old colour.
      bool inside = x >= 2 && x < 5 && y >= 1 && y < 3;
      EXPECT_EQ(window.pixels.Pixel(x, y), inside ? 0xFF0000u : 0x112233u) << x << "," << y;
    }
  }
}

TEST(HeadlessScreen, PresentClipsToTheSurface) {
  HeadlessBackend screen(1024, 768);
  screen.CreateTopLevel(1, 0, 0, 4, 4, NativeRole::Main, 0);
  gfx::Surface surface = MakeSurface(4, 4, 0x00FF00);
  // The rectangle runs from -10 up to 90 on both axes. Cut to the surface that is 0 to 4, so all
  // 16 pixels are copied.
  screen.Present(1, surface, -10, -10, 100, 100);
  HeadlessBackend::TopLevel window;
  ASSERT_TRUE(screen.QueryTopLevel(1, &window));
  for (gfx::Rgb pixel : window.pixels.pixels) EXPECT_EQ(pixel, 0x00FF00u);

  // The changed pixel is a marker: if either of the next two calls copied the corner, it would
  // turn up in the window. The first starts at 4, one past the last index 3; the second has a
  // width of 0.
  surface.SetPixel(0, 0, 0x0000FF);
  screen.Present(1, surface, 4, 4, 5, 5);  // wholly outside: nothing changes
  screen.Present(1, surface, 0, 0, 0, 4);  // empty
  ASSERT_TRUE(screen.QueryTopLevel(1, &window));
  EXPECT_EQ(window.pixels.Pixel(0, 0), 0x00FF00u);
}

TEST(HeadlessScreen, PresentOfANewSizeStartsAFreshCopy) {
  HeadlessBackend screen(1024, 768);
  screen.CreateTopLevel(1, 0, 0, 4, 4, NativeRole::Main, 0);
  gfx::Surface small = MakeSurface(4, 4, 0xABCDEF);
  screen.Present(1, small, 0, 0, 4, 4);
  gfx::Surface large = MakeSurface(6, 5, 0x123456);
  // The 6 by 5 surface does not match the kept 4 by 4 copy, so the copy starts over filled with 0.
  // Only pixel (0, 0) is presented, and (1, 0) must not show the old 0xABCDEF.
  screen.Present(1, large, 0, 0, 1, 1);
  HeadlessBackend::TopLevel window;
  ASSERT_TRUE(screen.QueryTopLevel(1, &window));
  ASSERT_EQ(window.pixels.width, 6);
  ASSERT_EQ(window.pixels.height, 5);
  EXPECT_EQ(window.pixels.Pixel(0, 0), 0x123456u);
  EXPECT_EQ(window.pixels.Pixel(1, 0), 0u);
  EXPECT_EQ(window.pixels.Pixel(5, 4), 0u);
}

TEST(HeadlessScreen, PresentOfAMalformedSurfaceIsIgnored) {
  HeadlessBackend screen(1024, 768);
  screen.CreateTopLevel(1, 0, 0, 4, 4, NativeRole::Main, 0);
  gfx::Surface broken;
  // The size promises 16 pixels while the vector is empty, so copying by width and height alone
  // would read past its end.
  broken.width = 4;
  broken.height = 4;  // no pixels behind the size
  screen.Present(1, broken, 0, 0, 4, 4);
  HeadlessBackend::TopLevel window;
  ASSERT_TRUE(screen.QueryTopLevel(1, &window));
  // An empty copy passes this loop as well as one filled with 0; what counts is that no stray
  // values got in.
  for (gfx::Rgb pixel : window.pixels.pixels) EXPECT_EQ(pixel, 0u);
}

TEST(HeadlessScreen, ClipboardKeepsTextByteForByte) {
  HeadlessBackend screen(1024, 768);
  EXPECT_EQ(screen.ClipboardText(), "");
  // The text mixes a backslash, a newline, a tab and a two-byte UTF-8 character, so a conversion
  // of line ends, escapes or encoding would show.
  const std::string text = "C:\\left\nzwei \xC3\xBC\tdrei";
  screen.SetClipboardText(text);
  EXPECT_EQ(screen.ClipboardText(), text);
  screen.SetClipboardText("");
  EXPECT_EQ(screen.ClipboardText(), "");
}

TEST(HeadlessScreen, CursorBeepSinkAndTester) {
  HeadlessBackend screen(1024, 768);
  EXPECT_EQ(screen.Cursor(), SPTR_ARROW);
  screen.SetCursor(SPTR_WAIT);
  EXPECT_EQ(screen.Cursor(), SPTR_WAIT);
  screen.Beep(440, 100);
  screen.Beep(880, 0);
  // Each call counts, also the one with a duration of 0.
  EXPECT_EQ(screen.BeepCount(), 2u);
  EXPECT_EQ(screen.Sink(), nullptr);
  // The lambda captures nothing, so it converts to a plain function pointer, which EXPECT_EQ can
  // compare.
  Backend::HitTester tester = [](uint32_t, int32_t, int32_t) { return FrameHit::Caption; };
  screen.SetHitTester(tester);
  EXPECT_EQ(screen.Tester(), tester);
}

TEST(ChooseBackend, HeadlessWhenAskedOrWithoutDisplay) {
  struct Case {
    const char* backend;
    const char* expected;
  };
  // nullptr stands for a variable that is not set, as opposed to one set to an empty text. With no
  // display to use, even an unknown name ends in the headless backend.
  const Case cases[] = {
      {"headless", "headless"}, {nullptr, "headless"}, {"", "headless"}, {"nonsense", "headless"}};
  for (const Case& c : cases) {
    EnvGuard env;
    env.Clear("DISPLAY");
    env.Clear("WAYLAND_DISPLAY");
    // A size other than the standard one shows that CreateBackend takes the screen size from the
    // environment too.
    env.Set("KORVANE_DESKTOP", "800x600");
    if (c.backend)
      env.Set("KORVANE_BACKEND", c.backend);
    else
      env.Clear("KORVANE_BACKEND");
    std::unique_ptr<Backend> backend = CreateBackend();
    ASSERT_NE(backend, nullptr);
    EXPECT_STREQ(backend->Name(), c.expected) << (c.backend ? c.backend : "(unset)");
    EXPECT_EQ(backend->ScreenWidth(), 800);
    EXPECT_EQ(backend->ScreenHeight(), 600);
  }
}

TEST(ChooseBackend, HeadlessIsChosenEvenWithADisplay) {
  EnvGuard env;
  env.Set("DISPLAY", ":99999");
  env.Set("KORVANE_BACKEND", "headless");
  std::unique_ptr<Backend> backend = CreateBackend();
  EXPECT_STREQ(backend->Name(), "headless");
}

TEST(ChooseBackend, AnUnreachableDisplayFallsBackToHeadless) {
  EnvGuard env;
  env.Set("DISPLAY", ":99999");  // nothing listens there
  env.Clear("WAYLAND_DISPLAY");
  // With no backend named, the choice is left to the display. SDL_VIDEODRIVER is cleared as well,
  // because SDL lets it force a driver, and one such as dummy starts without a display.
  env.Clear("KORVANE_BACKEND");
  env.Clear("SDL_VIDEODRIVER");
  std::unique_ptr<Backend> backend = CreateBackend();
  // A display that cannot be opened must still leave the caller with a working backend, not a null
  // pointer.
  EXPECT_STREQ(backend->Name(), "headless");
}

}  // namespace
}  // namespace korvane::pm
