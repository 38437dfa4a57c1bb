// The demo program end to end, driven only through its automation channel: a modal dialog run
// by a second thread disables the main frame until it ends, then its message box; the
// notification box with id 99; the file dialog opened from a button.
#include <gtest/gtest.h>

#include <string>

#include "pm/pmdlg.h"
#include "tests/ui/automation_client.h"

namespace {

using korvane::uitest::WindowEntry;

class DemoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    korvane::uitest::LaunchOptions options;
    options.program = KV_DEMO;
    ASSERT_TRUE(program_.Start(options)) << program_.LastError();
    ASSERT_TRUE(ui().WaitIdle()) << ui().LastError();
    auto frame = ui().FindByText("Korvane window-system demo");
    ASSERT_TRUE(frame);
    frame_ = *frame;
  }
  korvane::uitest::AutomationClient& ui() { return program_.Client(); }
  bool FrameEnabled() {
    auto frame = ui().Find([&](const WindowEntry& w) { return w.hwnd == frame_.hwnd; });
    return frame && frame->enabled;
  }
  // A top-level window (child of the desktop) with this id, shown.
  std::optional<WindowEntry> TopLevel(uint32_t id) {
    return ui().Find(
        [&](const WindowEntry& w) { return w.id == id && w.parent == 1 && w.visible; });
  }
  korvane::uitest::ProgramUnderTest program_;
  WindowEntry frame_;
};

TEST_F(DemoTest, ADialogOfTheSecondThreadIsModalToTheMainFrame) {
  auto button = ui().FindByText("Dialog from ~thread");
  ASSERT_TRUE(button);
  ASSERT_TRUE(ui().ClickCentre(*button));
  ASSERT_TRUE(ui().WaitIdle());
  auto dialog = TopLevel(2000);
  ASSERT_TRUE(dialog) << "the dialog of the second thread";
  EXPECT_EQ(dialog->owner, frame_.hwnd);
  EXPECT_TRUE(dialog->active);
  EXPECT_FALSE(FrameEnabled());
  auto name = ui().FindDescendant(dialog->hwnd, 102);
  ASSERT_TRUE(name);
  EXPECT_TRUE(name->focus);
  EXPECT_EQ(name->text, "run by the second thread");

  ASSERT_TRUE(ui().Key("Esc"));
  ASSERT_TRUE(ui().WaitIdle());
  EXPECT_FALSE(TopLevel(2000));
  auto box = TopLevel(98);
  ASSERT_TRUE(box) << "the box that tells the result";
  auto text = ui().FindDescendant(box->hwnd, 100);
  ASSERT_TRUE(text);
  EXPECT_EQ(text->text, "The dialog on the second thread ended with 2.");
  EXPECT_FALSE(FrameEnabled());
  ASSERT_TRUE(ui().Key("Enter"));
  ASSERT_TRUE(ui().WaitIdle());
  EXPECT_FALSE(TopLevel(98));
  EXPECT_TRUE(FrameEnabled());
}

TEST_F(DemoTest, TheNotificationBoxIsFoundByItsId) {
  auto button = ui().FindByText("~Message box");
  ASSERT_TRUE(button);
  ASSERT_TRUE(ui().ClickCentre(*button));
  ASSERT_TRUE(ui().WaitIdle());
  auto box = TopLevel(99);
  ASSERT_TRUE(box);
  EXPECT_EQ(box->text, "Korvane notification!");
  auto ok = ui().FindDescendant(box->hwnd, 1);
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->text, "OK");
  ASSERT_TRUE(ui().ClickCentre(*ok));
  ASSERT_TRUE(ui().WaitIdle());
  EXPECT_FALSE(TopLevel(99));
  EXPECT_TRUE(FrameEnabled());
}

TEST_F(DemoTest, TheFileDialogOpensAndCancels) {
  auto button = ui().FindByText("Open ~file");
  ASSERT_TRUE(button);
  ASSERT_TRUE(ui().ClickCentre(*button));
  ASSERT_TRUE(ui().WaitIdle());
  auto dialog = TopLevel(DID_FILE_DIALOG);
  ASSERT_TRUE(dialog);
  EXPECT_FALSE(FrameEnabled());
  ASSERT_TRUE(ui().Key("Esc"));
  ASSERT_TRUE(ui().WaitIdle());
  EXPECT_FALSE(TopLevel(DID_FILE_DIALOG));
  EXPECT_TRUE(FrameEnabled());
}

// At start the focus is on a window one can see, so F10 reaches the menu bar; Esc in a notebook
// page leaves the page where it is.
TEST_F(DemoTest, KeysReachTheMenuAndEscKeepsThePage) {
  auto focused = ui().Find([](const WindowEntry& w) { return w.focus; });
  ASSERT_TRUE(focused);
  EXPECT_TRUE(focused->visible) << focused->className << " " << focused->id;
  auto menu =
      ui().Find([&](const WindowEntry& w) { return w.parent == frame_.hwnd && w.id == FID_MENU; });
  ASSERT_TRUE(menu);
  ASSERT_TRUE(ui().Key("F10"));
  ASSERT_TRUE(ui().WaitIdle());
  EXPECT_TRUE(ui().Items(menu->hwnd).value("menumode", false));
  ASSERT_TRUE(ui().Key("Esc"));
  ASSERT_TRUE(ui().WaitIdle());

  auto field = ui().Find([](const WindowEntry& w) { return w.id == 204 && w.visible; });
  ASSERT_TRUE(field);
  ASSERT_TRUE(ui().ClickCentre(*field));
  ASSERT_TRUE(ui().Key("Esc"));
  ASSERT_TRUE(ui().WaitIdle());
  auto page =
      ui().Find([](const WindowEntry& w) { return w.id == 2100 && w.className == "WC_FRAME"; });
  ASSERT_TRUE(page);
  EXPECT_TRUE(page->visible);
}

// The controls of the notebook's pages lie inside the sunken box each page draws 4 pixels
// inside its edges.
TEST_F(DemoTest, ThePagesHoldTheirControls) {
  std::vector<WindowEntry> windows = ui().Tree();
  int pages = 0;
  for (const WindowEntry& page : windows) {
    if (page.className != "WC_FRAME" || (page.id != 2100 && page.id != 2200)) continue;
    ++pages;
    for (const WindowEntry& control : windows) {
      if (control.parent != page.hwnd) continue;
      EXPECT_GE(control.x, 4) << page.id << "/" << control.id;
      EXPECT_LE(control.x + control.cx, page.cx - 4) << page.id << "/" << control.id;
      EXPECT_LE(control.y + control.cy, page.cy - 3) << page.id << "/" << control.id;
    }
  }
  EXPECT_EQ(pages, 2);
}

}  // namespace
