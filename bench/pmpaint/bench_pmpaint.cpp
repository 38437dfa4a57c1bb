// How long the rasteriser takes for the program's heaviest screens. The scene is the main
// window at 1024 x 768: two lists of 55 rows of 8 x 12 text side by side and 30 buttons below,
// each painted through its own presentation space as the controls do. Goals: a full repaint
// under 4 ms, scrolling a list by one row (a bit-blit and one new row) under 0.3 ms.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "pm/gfx/gfx.h"
#include "pm/pm.h"

using namespace korvane::pm::gfx;

namespace {

constexpr LONG kWidth = 1024, kHeight = 768;
constexpr LONG kRows = 55, kListWidth = 505, kListHeight = 55 * 12 + 6;
constexpr LONG kListY = 96;

struct Scene {
  Surface surface{kWidth, kHeight, 0xCCCCCC};
  std::vector<std::string> rows;
  LONG top = 0;

  Scene() {
    for (int i = 0; i < 400; ++i) {
      char line[128];
      std::snprintf(line, sizeof line, "%-20s %10d  %02d-%02d-26 %2d:%02d  %s",
                    ("file_" + std::to_string(i) + ".txt").c_str(), i * 1234 + 17, i % 12 + 1,
                    i % 28 + 1, i % 24, i % 60, i % 3 ? "A---" : "-R--");
      rows.push_back(line);
    }
  }

  HPS Space(LONG x, LONG y, LONG cx, LONG cy, const char* font) {
    PresSpaceInit init;
    init.surface = &surface;
    init.x = x;
    init.y = y;
    init.cx = cx;
    init.cy = cy;
    init.clip = Region(RECTL{x, y, x + cx, y + cy});
    init.font = font;
    return CreatePresSpace(init);
  }

  void DrawRow(HPS hps, LONG index, LONG slot) {
    LONG yTop = kListHeight - 3 - 12 * slot;
    RECTL band{2, yTop - 12, kListWidth - 15, yTop};
    bool selected = index % 7 == 3;
    WinFillRect(hps, &band, selected ? CLR_DARKGRAY : CLR_PALEGRAY);
    const std::string& text = rows[(size_t)index % rows.size()];
    WinDrawText(hps, (LONG)text.size(), text.c_str(), &band, selected ? CLR_WHITE : CLR_BLACK,
                CLR_PALEGRAY, DT_LEFT | DT_TOP);
  }

  void PaintList(LONG x) {
    HPS hps = Space(x, kListY, kListWidth, kListHeight, "10.System VIO");
    RECTL all{0, 0, kListWidth, kListHeight};
    WinDrawBorder(hps, &all, 2, 2, 0, CLR_PALEGRAY, DB_DEPRESSED | DB_INTERIOR);
    for (LONG slot = 0; slot < kRows; ++slot) DrawRow(hps, top + slot, slot);
    DestroyPresSpace(hps);
  }

  void PaintButton(LONG x, LONG y, int number) {
    HPS hps = Space(x, y, 147, 18, "8.Helv");
    RECTL all{0, 0, 147, 18};
    WinDrawBorder(hps, &all, 1, 1, CLR_BLACK, CLR_PALEGRAY, DB_INTERIOR);
    RECTL face{1, 1, 146, 17};
    WinDrawBorder(hps, &face, 2, 2, 0, CLR_PALEGRAY, DB_RAISED | DB_INTERIOR);
    char label[32];
    std::snprintf(label, sizeof label, "~F%d Command %d", number % 12 + 1, number);
    WinDrawText(hps, -1, label, &face, CLR_BLACK, CLR_PALEGRAY,
                DT_CENTER | DT_VCENTER | DT_MNEMONIC);
    DestroyPresSpace(hps);
  }

  void PaintAll() {
    HPS client = Space(0, 0, kWidth, kHeight, "8.Helv");
    RECTL all{0, 0, kWidth, kHeight};
    WinFillRect(client, &all, CLR_PALEGRAY);
    DestroyPresSpace(client);
    PaintList(4);
    PaintList(515);
    for (int i = 0; i < 30; ++i)
      PaintButton(4 + (i % 6) * 169, 2 + (i / 6) * 19, i);  // five rows below the lists
  }

  // The list's way of scrolling down by one row: move the row area up by 12 and draw the row
  // that appears at the bottom.
  void ScrollList(LONG x) {
    HPS hps = Space(x, kListY, kListWidth, kListHeight, "10.System VIO");
    LONG areaTop = kListHeight - 3, areaBottom = areaTop - 12 * kRows;
    POINTL points[3] = {{2, areaBottom + 12}, {kListWidth - 15, areaTop}, {2, areaBottom}};
    GpiBitBlt(hps, hps, 3, points, ROP_SRCCOPY, BBO_IGNORE);
    ++top;
    DrawRow(hps, top + kRows - 1, kRows - 1);
    DestroyPresSpace(hps);
  }
};

void FullRepaint(benchmark::State& state) {
  Scene scene;
  scene.PaintAll();  // warm the glyph caches, as any frame after the first finds them
  for (auto _ : state) {
    scene.PaintAll();
    benchmark::DoNotOptimize(scene.surface.pixels.data());
  }
}
BENCHMARK(FullRepaint)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void ScrollByOneRow(benchmark::State& state) {
  Scene scene;
  scene.PaintAll();
  for (auto _ : state) {
    scene.ScrollList(4);
    benchmark::DoNotOptimize(scene.surface.pixels.data());
  }
}
BENCHMARK(ScrollByOneRow)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

}  // namespace

// With KORVANE_BENCH_PNG=path the scene is also written as a picture, to see what is measured.
int main(int argc, char** argv) {
  if (const char* path = std::getenv("KORVANE_BENCH_PNG")) {
    Scene scene;
    scene.PaintAll();
    scene.ScrollList(4);
    WritePng(scene.surface, path);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
