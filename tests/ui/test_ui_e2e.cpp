// The program under the SDL backend on a private X server: a real mouse click from xdotool at a
// list row's place on the screen selects that row, and a real Tab switches the source panel, as
// the automation channel then reports.
// Skipped cleanly where Xvfb or xdotool is missing.
#include <gtest/gtest.h>

#include "tests/ui/test_ui_main_harness.h"
#include "tests/ui/xvfb.h"

namespace {

using namespace korvane::uitest;

TEST(EndToEnd, AClickWithXdotoolSelectsARow) {
  if (FindProgram("Xvfb").empty() || FindProgram("xdotool").empty())
    GTEST_SKIP() << "needs Xvfb and xdotool";
  Xvfb x;
  if (!x.Start(1024, 768)) GTEST_SKIP() << x.LastError();

  MainWindow w;
  StartSettings settings;
  settings.backend = "sdl";
  settings.desktop.clear();
  settings.env = {{"DISPLAY", x.Display()}, {"SDL_VIDEODRIVER", "x11"}};
  ASSERT_TRUE(w.Start(settings,
                      [](const std::string& c) {
                        for (int i = 1; i <= 6; ++i)
                          WriteFile(c + "/left/row" + std::to_string(i) + ".txt", "x");
                      }))
      << w.error << w.program.Log();
  Json desktop = w.ui().Desktop();
  ASSERT_EQ(desktop.value("backend", ""), "sdl") << desktop.dump() << w.program.Log();
  const int screenHeight = desktop.value("height", 0);
  ASSERT_GT(screenHeight, 0);

  // The window must be on the X screen before a click can reach it; the program's idle state
  // says nothing about the X server's.
  ToolResult mapped =
      RunTool({"xdotool", "search", "--sync", "--onlyvisible", "--name", "Korvane"}, x.Display());
  ASSERT_TRUE(mapped.finished && mapped.exitCode == 0)
      << "the main window never showed: " << mapped.output;
  ASSERT_TRUE(w.ui().WaitIdle());

  const int row = w.RowOf(kLeftList, "row3.txt");
  ASSERT_GE(row, 0);
  auto list = w.Child(kLeftList);
  ASSERT_TRUE(list);
  auto [rx, ry] = MainWindow::RowPoint(*list, row - w.Items(kLeftList).value("top", 0));
  // X counts y downwards from the top of the screen.
  const int screenX = list->dx + rx;
  const int screenY = screenHeight - (list->dy + ry) - 1;
  ToolResult click = RunTool(
      {"xdotool", "mousemove", std::to_string(screenX), std::to_string(screenY), "click", "1"},
      x.Display());
  ASSERT_TRUE(click.finished && click.exitCode == 0) << click.output;
  // The click travels through the X server and the display thread; wait until it has landed.
  for (int i = 0; i < 100 && w.Selected(kLeftList).empty(); ++i) {
    w.ui().WaitIdle();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(w.Selected(kLeftList), std::vector<int>{row});
  EXPECT_EQ(w.Active(kLeftList), 1);
  EXPECT_NE(w.InfoLine().find("Files: 001/"), std::string::npos) << w.InfoLine();

  // A real key: Tab makes the right panel the source.
  ToolResult tab = RunTool({"xdotool", "key", "Tab"}, x.Display());
  ASSERT_TRUE(tab.finished && tab.exitCode == 0) << tab.output;
  for (int i = 0; i < 100 && w.Active(kRightList) != 1; ++i) {
    w.ui().WaitIdle();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(w.Active(kRightList), 1);
  EXPECT_EQ(w.Active(kLeftList), 0);
}

}  // namespace
