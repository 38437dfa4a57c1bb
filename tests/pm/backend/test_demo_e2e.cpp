// The window-system demo (korvane-pmdemo) driven end to end: through the automation channel
// with the headless backend, and with real X input from xdotool under a private Xvfb with the
// SDL backend. The check box (id 11) toggles; the channel shows it.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "tests/ui/automation_client.h"
#include "tests/ui/xvfb.h"

namespace korvane::pm {
namespace {

using uitest::Json;
using uitest::Millis;
using uitest::WindowEntry;

constexpr uint32_t kCheckBox = 11;

std::optional<WindowEntry> FindCheckBox(uitest::AutomationClient& ui) {
  return ui.WaitForWindow([](const WindowEntry& w) {
    return w.id == kCheckBox && w.className == "WC_BUTTON" && w.visible;
  });
}

int Checked(uitest::AutomationClient& ui, uint32_t hwnd) {
  return ui.Items(hwnd).value("checked", -1);
}

TEST(DemoEndToEnd, HeadlessClickTogglesTheCheckBox) {
  uitest::ProgramUnderTest program;
  uitest::LaunchOptions options;
  options.program = KORVANE_DEMO;
  ASSERT_TRUE(program.Start(options)) << program.LastError();
  uitest::AutomationClient& ui = program.Client();
  std::optional<WindowEntry> check = FindCheckBox(ui);
  ASSERT_TRUE(check) << ui.LastError() << program.Log();
  ASSERT_TRUE(ui.WaitIdle());
  EXPECT_EQ(Checked(ui, check->hwnd), 0);
  ASSERT_TRUE(ui.Click(check->hwnd, 10, check->cy / 2));
  ASSERT_TRUE(ui.WaitIdle());
  EXPECT_EQ(Checked(ui, check->hwnd), 1);
  ASSERT_TRUE(ui.Key("Space")) << "the clicked check box has the focus";
  ASSERT_TRUE(ui.WaitIdle());
  EXPECT_EQ(Checked(ui, check->hwnd), 0);
}

TEST(DemoEndToEnd, RealClickUnderXTogglesTheCheckBox) {
  if (uitest::FindProgram("Xvfb").empty() || uitest::FindProgram("xdotool").empty())
    GTEST_SKIP() << "needs Xvfb and xdotool";
  uitest::Xvfb x;
  ASSERT_TRUE(x.Start(1024, 768)) << x.LastError();
  uitest::ProgramUnderTest program;
  uitest::LaunchOptions options;
  options.program = KORVANE_DEMO;
  options.backend = "sdl";
  options.env = {{"DISPLAY", x.Display()}, {"WAYLAND_DISPLAY", ""}, {"KORVANE_SCALE", "1"}};
  ASSERT_TRUE(program.Start(options)) << program.LastError();
  uitest::AutomationClient& ui = program.Client();
  std::optional<WindowEntry> check = FindCheckBox(ui);
  ASSERT_TRUE(check) << ui.LastError() << program.Log();
  ASSERT_TRUE(ui.WaitIdle());
  Json desktop = ui.Desktop();
  ASSERT_EQ(desktop.value("backend", ""), "sdl") << program.Log();
  const int height = desktop.value("height", 0);
  ASSERT_EQ(Checked(ui, check->hwnd), 0);

  // The check box's point (10, cy / 2) on the X screen, whose rows count from the top.
  const std::string screenX = std::to_string(check->dx + 10);
  const std::string screenY = std::to_string(height - 1 - (check->dy + check->cy / 2));
  auto xdo = [&](std::vector<std::string> args) {
    args.insert(args.begin(), "xdotool");
    return uitest::RunTool(args, x.Display());
  };
  // The native window is mapped a moment after the window system is idle; click until the
  // click lands (a click before that goes to the bare X root and changes nothing).
  bool toggled = false;
  for (int attempt = 0; attempt < 50 && !toggled; ++attempt) {
    ASSERT_EQ(xdo({"mousemove", screenX, screenY, "click", "1"}).exitCode, 0);
    ASSERT_TRUE(ui.WaitIdle());
    toggled = Checked(ui, check->hwnd) == 1;
    if (!toggled) std::this_thread::sleep_for(Millis(100));
  }
  EXPECT_TRUE(toggled) << program.Log();
}

}  // namespace
}  // namespace korvane::pm
