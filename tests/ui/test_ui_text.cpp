// Text as people have it, in the running program: names in many scripts drawn whole in both
// layouts with their columns aligned, and keys typed right after a click reaching the clicked
// path box.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "tests/support/screenshots.h"
#include "tests/ui/picture.h"
#include "tests/ui/test_ui_main_harness.h"

namespace {

using namespace korvane::uitest;

// Names in six scripts and more with the cells each takes, all of one size and time, so that
// every row's columns after the name read the same.
struct Name {
  std::string text;
  int cells;
};
const std::vector<Name> kNames = {
    {"plain.txt", 9},
    {"U\xCC\x88ni\xCC\x88"
     "co\xCC\x88"
     "de\xCC\x81.txt",
     11},                                                          // combining marks
    {"\xCE\x95\xCE\xBB\xCE\xBB\xCE\xAC\xCE\xB4\xCE\xB1.txt", 10},  // Greek
    {"\xD0\x9A\xD0\xB8\xD1\x80\xD0\xB8\xD0\xBB\xD0\xBB\xD0\xB8\xD1\x86\xD0\xB0.txt",
     13},  // Cyrillic
    {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4"
     "\xE3\x83\xAB.txt",
     20},                                                 // Japanese
    {"\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7.txt", 9},  // Arabic
    {"\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D.txt", 8},          // Hebrew
    {"emoji\xF0\x9F\x98\x80.txt", 11},                    // emoji
    {"\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4.txt", 10},     // Korean
};

void FillScripts(const std::string& c) {
  const auto when = fs::file_time_type::clock::now() - std::chrono::hours(24 * 40);
  for (const Name& name : kNames) {
    const std::string path = c + "/left/" + name.text;
    WriteFile(path, std::string(12345, 'x'));
    fs::last_write_time(path, when);
  }
}

struct Layout {
  const char* name;
  StartSettings settings;
};

StartSettings Normal() {
  StartSettings s;
  s.desktop = "800x600";
  s.posX = 20;
  s.posY = 30;
  s.cx = 760;
  s.cy = 540;
  return s;
}

class ScriptsTest : public ::testing::TestWithParam<Layout> {};

// A picture of one cell column span of a row: whether it looks like the empty box a face
// draws for a character it lacks (an outline with nothing inside).
bool LooksLikeAnEmptyBox(const Picture& p, int x0, int y0, int x1, int y1,
                         std::array<int, 3> paper) {
  int left = x1, right = x0 - 1, bottom = y1, top = y0 - 1;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (p.At(x, y) != paper) {
        left = std::min(left, x);
        right = std::max(right, x);
        bottom = std::min(bottom, y);
        top = std::max(top, y);
      }
  if (right - left < 3 || top - bottom < 5) return false;
  for (int y = bottom; y <= top; ++y)
    for (int x = left; x <= right; ++x) {
      const bool edge = x == left || x == right || y == bottom || y == top;
      if (edge != (p.At(x, y) != paper)) return false;
    }
  return true;
}

// Every name is inked in the cells it takes, none of them an empty box, and the columns after
// the names (size, attributes, time and date) are the same pixels at the same x in every row.
TEST_P(ScriptsTest, EveryNameIsDrawnAndTheColumnsStayAligned) {
  MainWindow w;
  ASSERT_TRUE(w.Start(GetParam().settings, FillScripts)) << w.error << w.program.Log();
  std::vector<std::string> rows = w.Rows(kLeftList);
  ASSERT_EQ(rows.size(), kNames.size()) << w.program.Log();
  // Every row's line ends with the same columns; the plain name shows where they start.
  const std::string* plain = nullptr;
  for (const std::string& row : rows)
    if (row.rfind("plain.txt ", 0) == 0) plain = &row;
  ASSERT_NE(plain, nullptr);
  const size_t sizeAt = plain->find("12345");
  ASSERT_NE(sizeAt, std::string::npos);
  const std::string tail = plain->substr(sizeAt);
  for (const std::string& row : rows) ASSERT_EQ(row.substr(row.size() - tail.size()), tail) << row;
  const std::string shot = w.program.ScratchDir() + "/scripts.png";
  ASSERT_TRUE(w.ui().Screenshot(shot, w.client.hwnd)) << w.ui().LastError();
  if (std::string keep = korvane::testing::ScreenshotPath(std::string("korvane-scripts-") +
                                                          GetParam().name + ".png");
      !keep.empty()) {
    EXPECT_TRUE(w.ui().Screenshot(keep)) << w.ui().LastError();
  }
  Picture p;
  ASSERT_TRUE(p.Load(shot));
  auto list = w.Child(kLeftList);
  ASSERT_TRUE(list);
  const int H = list->cy, T = H - (H - 35) % 12;
  const int textX = list->x + 4;
  const int tailX = textX + 8 * static_cast<int>(sizeAt);
  // The columns as far as the list shows them, short of its scroll bar.
  const int tailX1 = std::min(tailX + 8 * static_cast<int>(tail.size()), list->x + list->cx - 20);
  ASSERT_GE(tailX1, tailX + 8 * 5) << "the size column shows";
  std::vector<std::array<int, 3>> firstTail;
  for (size_t row = 0; row < rows.size(); ++row) {
    const int top = list->y + T - 20 - 12 * static_cast<int>(row);
    const int y0 = top - 12, y1 = top;
    const std::array<int, 3> paper = p.At(list->x + list->cx - 20, y0 + 6);
    // The name: each of its cells holds ink, and none of them is an empty box.
    const Name* name = nullptr;
    for (const Name& n : kNames)
      if (rows[row].rfind(n.text + " ", 0) == 0) name = &n;
    ASSERT_NE(name, nullptr) << rows[row];
    for (int cell = 0; cell < name->cells; ++cell) {
      const int x0 = textX + 8 * cell;
      EXPECT_FALSE(LooksLikeAnEmptyBox(p, x0, y0, x0 + 8, y1, paper))
          << name->text << ": an empty box in cell " << cell;
      bool inked = false;
      for (int y = y0; y < y1 && !inked; ++y)
        for (int x = x0; x < x0 + 8 && !inked; ++x) inked = p.At(x, y) != paper;
      EXPECT_TRUE(inked) << name->text << ": cell " << cell << " is blank";
    }
    // The columns after the name: the same pixels in every row.
    std::vector<std::array<int, 3>> pixels;
    for (int y = y0; y < y1; ++y)
      for (int x = tailX; x < tailX1; ++x) pixels.push_back(p.At(x, y));
    if (row == 0)
      firstTail = pixels;
    else
      EXPECT_TRUE(pixels == firstTail) << rows[row] << ": the size column moved";
  }
}

INSTANTIATE_TEST_SUITE_P(BothLayouts, ScriptsTest,
                         ::testing::Values(Layout{"normal", Normal()},
                                           Layout{"large", StartSettings()}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// A click into a path box followed at once by keys, a hundred times, alternating between the
// two boxes and never waiting in between: every key lands in the box clicked just before it.
TEST(TypingAfterAClick, EveryKeyLandsInThePathBoxClickedBeforeIt) {
  MainWindow w;
  ASSERT_TRUE(w.Start(StartSettings())) << w.error << w.program.Log();
  auto left = w.Child(kLeftPath), right = w.Child(kRightPath);
  ASSERT_TRUE(left && right);
  const std::string leftBefore = left->text, rightBefore = right->text;
  std::string typedLeft, typedRight;
  for (int round = 0; round < 100; ++round) {
    const bool toLeft = round % 2 == 0;
    ASSERT_TRUE(w.ui().Mouse(toLeft ? left->hwnd : right->hwnd, 5, 6, "click1"))
        << w.ui().LastError();
    // One key by name and one character by text in the same burst.
    ASSERT_TRUE(w.ui().Key(toLeft ? "l" : "r")) << w.ui().LastError();
    ASSERT_TRUE(w.ui().Text(toLeft ? "L" : "R")) << w.ui().LastError();
    (toLeft ? typedLeft : typedRight) += toLeft ? "lL" : "rR";
  }
  ASSERT_TRUE(w.ui().WaitIdle(20000)) << w.ui().LastError();
  // Each click puts the cursor where it points, so the characters are compared as a set.
  auto sorted = [](std::string text) {
    std::sort(text.begin(), text.end());
    return text;
  };
  EXPECT_EQ(sorted(w.Text(kLeftPath)), sorted(leftBefore + typedLeft)) << w.Text(kLeftPath);
  EXPECT_EQ(sorted(w.Text(kRightPath)), sorted(rightBefore + typedRight)) << w.Text(kRightPath);
}

}  // namespace
