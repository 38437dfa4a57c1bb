// Korvane's icon: a frame in the program's own colours, its dark blue title bar and the two
// white panels with their rows, the left panel's current row marked. One table of rectangles
// gives the window icon the program sets on its frames and the icons the build installs (SVG
// and PNGs, desktop/makeicon.cpp), so every size shows one picture. Header-only, so that the
// build's icon tool needs nothing of the program to draw it.
#pragma once

#include <cstdint>
#include <vector>

namespace korvane::icon {

struct Colour {
  unsigned char r, g, b;
};
constexpr Colour kBlack{0, 0, 0}, kWhite{255, 255, 255}, kPaleGray{204, 204, 204},
    kDarkGray{128, 128, 128}, kDarkBlue{0, 0, 128}, kDarkCyan{0, 128, 128};

// On a grid of 32 by 32, y downwards; later rectangles lie above earlier ones.
struct Box {
  double x0, y0, x1, y1;
  Colour colour;
};

inline std::vector<Box> Picture() {
  std::vector<Box> boxes = {
      {1, 2, 31, 30, kBlack},              // the frame's outline
      {2, 3, 30, 29, kPaleGray},           // the frame
      {2, 3, 30, 8, kDarkBlue},            // the title bar
      {4, 5, 15, 6.5, kWhite},             // its text
      {3, 10, 15.5, 28, kBlack},           // the left panel
      {4, 11, 14.5, 27, kWhite},           //
      {16.5, 10, 29, 28, kBlack},          // the right panel
      {17.5, 11, 28, 27, kWhite},          //
      {4, 15.25, 14.5, 18.25, kDarkBlue},  // the current row of the left panel
  };
  for (double y : {12.5, 16.0, 19.5, 23.0}) {
    boxes.push_back({5.5, y, y == 16.0 ? 12.5 : 11.0, y + 1.25, y == 16.0 ? kWhite : kDarkGray});
    boxes.push_back({19, y, y == 19.5 ? 26.5 : 24.5, y + 1.25, kDarkCyan});
  }
  return boxes;
}

// The picture at size x size pixels, rows from the top, each pixel R, G, B, A. Each pixel is the
// mean of 8 x 8 samples, each taking the colour of the topmost box under it.
inline std::vector<unsigned char> Rgba(int size) {
  const std::vector<Box> boxes = Picture();
  constexpr int kSamples = 8;
  std::vector<unsigned char> pixels(static_cast<size_t>(size) * size * 4);
  for (int py = 0; py < size; ++py) {
    for (int px = 0; px < size; ++px) {
      double r = 0, g = 0, b = 0, covered = 0;
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          const double x = (px + (sx + 0.5) / kSamples) * 32.0 / size;
          const double y = (py + (sy + 0.5) / kSamples) * 32.0 / size;
          const Box* top = nullptr;
          for (const Box& box : boxes)
            if (x >= box.x0 && x < box.x1 && y >= box.y0 && y < box.y1) top = &box;
          if (!top) continue;
          r += top->colour.r;
          g += top->colour.g;
          b += top->colour.b;
          covered += 1;
        }
      }
      unsigned char* p = &pixels[(static_cast<size_t>(py) * size + px) * 4];
      if (covered > 0) {
        p[0] = static_cast<unsigned char>(r / covered + 0.5);
        p[1] = static_cast<unsigned char>(g / covered + 0.5);
        p[2] = static_cast<unsigned char>(b / covered + 0.5);
      }
      p[3] = static_cast<unsigned char>(255.0 * covered / (kSamples * kSamples) + 0.5);
    }
  }
  return pixels;
}

}  // namespace korvane::icon
