// Reading the request lines of the automation channel.
#include <gtest/gtest.h>

#include <string>

#include "pm/automation/automation_request.h"
#include "pm/pmdef.h"

namespace korvane::pm {
namespace {

// Feeds single request lines to ParseAutomationRequest and checks the fields it fills in, or that
// it turns the line down with a reason. Lines that must be accepted go through Parse, which
// reports a failed parse but still returns the request, so the comparisons after it run either
// way. Lines that must be refused call the parser directly. The mouse requests run from a table,
// because they share one shape and differ in button, steps and modifiers.
AutomationRequest Parse(const std::string& line) {
  AutomationRequest request;
  std::string error;
  EXPECT_TRUE(ParseAutomationRequest(line, &request, &error)) << line << ": " << error;
  return request;
}

TEST(AutomationRequest, SimpleVerbs) {
  EXPECT_EQ(Parse("tree").verb, AutomationVerb::Tree);
  EXPECT_EQ(Parse("  tree  ").verb, AutomationVerb::Tree);
  EXPECT_EQ(Parse("desktop").verb, AutomationVerb::Desktop);
  AutomationRequest idle = Parse("idle");
  EXPECT_EQ(idle.verb, AutomationVerb::Idle);
  // An idle without a number waits 5000 ms. The limits 0 and 600000 are themselves accepted; -1
  // and 600001 stand in the malformed list below.
  EXPECT_EQ(idle.waitMs, 5000);
  EXPECT_EQ(Parse("idle 0").waitMs, 0);
  EXPECT_EQ(Parse("idle 600000").waitMs, 600000);
}

TEST(AutomationRequest, Handles) {
  // Handles are decimal, or hexadecimal after 0x with digits in either case: 0x2A is 2 * 16 + 10 =
  // 42. The last two lines spell the same largest 32-bit value.
  EXPECT_EQ(Parse("items 42").hwnd, 42u);
  EXPECT_EQ(Parse("items 0x2A").hwnd, 42u);
  EXPECT_EQ(Parse("items 0xffffffff").hwnd, 0xFFFFFFFFu);
  EXPECT_EQ(Parse("items 4294967295").hwnd, 0xFFFFFFFFu);
}

// One row of the mouse table. The rows all name window 7, so Parses can compare the handle with a
// constant; button is 0 for a plain move.
struct MouseCase {
  const char* line;
  int button;
  int steps;
  MouseStep first;
  unsigned modifiers;
};

class MouseRequestTest : public ::testing::TestWithParam<MouseCase> {};

TEST_P(MouseRequestTest, Parses) {
  const MouseCase& c = GetParam();
  AutomationRequest request = Parse(c.line);
  EXPECT_EQ(request.verb, AutomationVerb::Mouse);
  EXPECT_EQ(request.hwnd, 7u);
  EXPECT_EQ(request.button, c.button);
  // Fatal on a mismatch, because the loop below uses stepCount as its bound when it indexes steps.
  ASSERT_EQ(request.stepCount, c.steps);
  EXPECT_EQ(request.steps[0], c.first);
  // Neighbours must differ and no later step may be a Move, so the four steps of dbl1, starting
  // with Down, are expected to run Down, Up, Down, Up. Rows with one step skip the loop.
  for (int i = 1; i < request.stepCount; ++i) {
    EXPECT_NE(request.steps[i], request.steps[i - 1]) << "press and release alternate";
    EXPECT_NE(request.steps[i], MouseStep::Move);
  }
  EXPECT_EQ(request.modifiers, c.modifiers);
}

// Modifier names match in either case and combine as flags in whatever order they come. The action
// word is stricter: Click1 is in the malformed list.
INSTANTIATE_TEST_SUITE_P(
    Table, MouseRequestTest,
    ::testing::Values(MouseCase{"mouse 7 10 20 move", 0, 1, MouseStep::Move, 0},
                      MouseCase{"mouse 7 10 20 down1", 1, 1, MouseStep::Down, 0},
                      MouseCase{"mouse 7 10 20 up1", 1, 1, MouseStep::Up, 0},
                      MouseCase{"mouse 7 10 20 click1", 1, 2, MouseStep::Down, 0},
                      MouseCase{"mouse 7 10 20 dbl1", 1, 4, MouseStep::Down, 0},
                      MouseCase{"mouse 7 10 20 down2", 2, 1, MouseStep::Down, 0},
                      MouseCase{"mouse 7 10 20 up2", 2, 1, MouseStep::Up, 0},
                      MouseCase{"mouse 7 10 20 click2", 2, 2, MouseStep::Down, 0},
                      MouseCase{"mouse 7 10 20 dbl2", 2, 4, MouseStep::Down, 0},
                      MouseCase{"mouse 7 10 20 Ctrl+click1", 1, 2, MouseStep::Down, KC_CTRL},
                      MouseCase{"mouse 7 10 20 shift+ctrl+alt+down2", 2, 1, MouseStep::Down,
                                KC_SHIFT | KC_CTRL | KC_ALT}));

TEST(AutomationRequest, MouseCoordinatesMayBeNegative) {
  AutomationRequest request = Parse("mouse 7 -5 -1000000 move");
  EXPECT_EQ(request.x, -5);
  EXPECT_EQ(request.y, -1000000);
  EXPECT_EQ(Parse("mouse 7 +3 0 move").x, 3);
}

TEST(AutomationRequest, KeysAndText) {
  AutomationRequest key = Parse("key Shift+Tab");
  EXPECT_EQ(key.verb, AutomationVerb::Key);
  // Shift+Tab is reported as the separate key VK_BACKTAB.
  EXPECT_EQ(key.key.vk, (unsigned)VK_BACKTAB);
  EXPECT_EQ(Parse("text hello").text, "hello");
  // Only the first blank after the verb separates; the rest is payload, so the second leading
  // blank and the trailing one survive.
  EXPECT_EQ(Parse("text  two  blanks ").text, " two  blanks ");
  EXPECT_EQ(Parse("text").text, "");
  EXPECT_EQ(Parse("text ").text, "");
  // The literal is split before the e because a hex escape takes in every hex digit that follows,
  // and e is one.
  EXPECT_EQ(Parse("text Gr\xC3\xBC\xC3\x9F"
                  "e \xE2\x82\xAC")
                .text,
            "Gr\xC3\xBC\xC3\x9F"
            "e \xE2\x82\xAC");
  EXPECT_EQ(Parse("text tree").text, "tree");
}

TEST(AutomationRequest, ScreenshotPaths) {
  AutomationRequest desktop = Parse("screenshot /tmp/a.png");
  EXPECT_EQ(desktop.verb, AutomationVerb::Screenshot);
  EXPECT_EQ(desktop.text, "/tmp/a.png");
  // With no handle given, hwnd stays 0, a value the parser refuses when it is written out as in
  // "items 0".
  EXPECT_EQ(desktop.hwnd, 0u);
  AutomationRequest window = Parse("screenshot /tmp/a.png 12");
  EXPECT_EQ(window.hwnd, 12u);
  // The quotes let the path hold blanks, and a backslash inside them keeps a quote as text. The
  // handle after the closing quote is still read: 0x10 is 16.
  AutomationRequest quoted = Parse("screenshot \"/tmp/a b \\\"c\\\".png\" 0x10");
  EXPECT_EQ(quoted.text, "/tmp/a b \"c\".png");
  EXPECT_EQ(quoted.hwnd, 16u);
}

TEST(AutomationRequest, MalformedRequestsSayWhy) {
  const char* bad[] = {
      "",  // empty
      "   ",
      "Tree",  // verbs are lower case
      "trees",
      "tree 1",
      "desktop now",
      "items",
      "items 0",  // never a window
      "items -3",
      "items 12abc",
      "items 4294967296",  // wider than a handle
      "items 0x100000000",
      "items 0x",
      "items 0xZZ",
      "items 1 2",
      "mouse",
      "mouse 7",
      "mouse 7 10",
      "mouse 7 10 20",
      "mouse 7 10 20 click3",
      "mouse 7 10 20 click",
      "mouse 7 10 20 Click1",
      "mouse 7 10 20 hover",
      "mouse 7 1.5 20 move",
      "mouse 7 10 2e3 move",
      "mouse 7 10 20 move extra",
      "mouse 7 99999999 20 move",  // outside any screen
      "mouse 7 - 20 move",
      "mouse 7 10 20 Meta+click1",
      "mouse x 10 20 move",
      "key",
      "key Enterr",
      "key Enter Enter",
      "text \xFF\xFE",      // not UTF-8
      "text \xC0\xAF",      // an overlong form
      "text \xED\xA0\x80",  // a surrogate
      "text caf\xC3",       // cut short
      "screenshot",
      "screenshot /tmp/a.png x",
      "screenshot /tmp/a.png 1 2",
      "screenshot \"unterminated",
      "screenshot \"\"",
      "idle -1",
      "idle 600001",
      "idle soon",
      "idle 10 20",
      "quit",
  };
  // Request and error are made anew for each line, so a reason left by the line before cannot
  // satisfy the second check.
  for (const char* line : bad) {
    AutomationRequest request;
    std::string error;
    EXPECT_FALSE(ParseAutomationRequest(line, &request, &error)) << "'" << line << "'";
    EXPECT_FALSE(error.empty()) << "'" << line << "'";
  }
}

TEST(AutomationRequest, NulInsideTextIsRefused) {
  // The length is given because a string built from the bare literal would end at the NUL and hold
  // just "text a".
  std::string line("text a\0b", 8);
  AutomationRequest request;
  std::string error;
  EXPECT_FALSE(ParseAutomationRequest(line, &request, &error));
}

}  // namespace
}  // namespace korvane::pm
