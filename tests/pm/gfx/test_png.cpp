// PNG files: what is written reads back pixel for pixel, and what is not a PNG is refused.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include <unistd.h>

#include "canvas.h"

using gfxtest::Rgb;
using korvane::pm::gfx::ReadPng;
using korvane::pm::gfx::Surface;
using korvane::pm::gfx::WritePng;

namespace {

// Writes surfaces to scratch PNG files, reads them back, and checks failing reads and writes as
// well as resizing a surface. The process id in a scratch name keeps test processes that run at
// the same time from overwriting each other's files.
std::string ScratchPath(const char* name) {
  return std::string(::testing::TempDir()) + "korvane_gfx_" + std::to_string(getpid()) + "_" + name;
}

TEST(Png, RoundTripKeepsEveryPixelAndTheOrientation) {
  // Unequal sides expose a swapped width and height.
  Surface surface(37, 23);
  // The largest products, 36 * 7 = 252 and 22 * 11 = 242, still fit in their colour bytes.
  for (LONG y = 0; y < 23; ++y)
    for (LONG x = 0; x < 37; ++x)
      surface.SetPixel(x, y, (Rgb)((x * 7) << 16 | (y * 11) << 8 | ((x ^ y) & 0xFF)));
  surface.SetPixel(0, 0, 0xFF0000);  // lower left
  std::string path = ScratchPath("round.png");
  ASSERT_TRUE(WritePng(surface, path));
  Surface back;
  ASSERT_TRUE(ReadPng(path, back));
  EXPECT_EQ(back.width, 37);
  EXPECT_EQ(back.height, 23);
  EXPECT_EQ(back.pixels, surface.pixels);
  EXPECT_EQ(back.Pixel(0, 0), 0xFF0000u);
  std::remove(path.c_str());
}

TEST(Png, RefusesWhatIsNotAPng) {
  std::string path = ScratchPath("bad.png");
  {
    std::ofstream out(path, std::ios::binary);
    // The signature is valid, so the refusal must come from what follows it.
    out << "\x89PNG\r\n\x1a\n but then nothing sensible";
  }
  Surface keep(2, 2, 0xABCDEF);
  EXPECT_FALSE(ReadPng(path, keep));
  EXPECT_EQ(keep.width, 2);
  EXPECT_EQ(keep.Pixel(1, 1), 0xABCDEFu) << "a failed read leaves the surface alone";
  EXPECT_FALSE(ReadPng(ScratchPath("missing.png"), keep));
  std::remove(path.c_str());
}

TEST(Png, WritingFailsCleanly) {
  Surface empty;
  EXPECT_FALSE(WritePng(empty, ScratchPath("empty.png")));
  Surface one(1, 1);
  EXPECT_FALSE(WritePng(one, "/nonexistent-dir/x.png"));
}

TEST(Surface, ResizeKeepsTheLowerLeftAnchored) {
  Surface s(4, 3, 0);
  s.SetPixel(0, 0, 1);
  s.SetPixel(3, 2, 2);
  s.Resize(6, 5, 9);
  EXPECT_EQ(s.Pixel(0, 0), 1u);
  EXPECT_EQ(s.Pixel(3, 2), 2u);
  EXPECT_EQ(s.Pixel(5, 4), 9u);
  // Shrinking to 2 x 1 keeps the start of the bottom row.
  s.Resize(2, 1);
  EXPECT_EQ(s.Pixel(0, 0), 1u);
  EXPECT_EQ(s.pixels.size(), 2u);
  // A negative width counts as 0, which leaves no pixels whatever the height.
  s.Resize(-3, 5);
  EXPECT_EQ(s.width, 0);
  EXPECT_TRUE(s.pixels.empty());
  EXPECT_EQ(s.Pixel(0, 0), 0u) << "reading off the surface";
}

}  // namespace
