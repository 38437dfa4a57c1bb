// Draws Korvane's icon: a frame in the program's own colours, its dark blue title bar and the two
// white panels with their rows, the left panel's current row marked. The same table of
// rectangles gives the SVG and the PNGs, so every size shows one picture.
//
// Usage: makeicon OUTPUT.svg | makeicon SIZE OUTPUT.png
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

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

std::vector<Box> Picture() {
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

std::string Hex(Colour c) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", c.r, c.g, c.b);
  return text;
}

int WriteSvg(const char* path) {
  FILE* out = std::fopen(path, "w");
  if (!out) return 1;
  std::fprintf(out,
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" "
               "viewBox=\"0 0 32 32\">\n  <title>Korvane</title>\n");
  for (const Box& b : Picture()) {
    std::fprintf(out, "  <rect x=\"%g\" y=\"%g\" width=\"%g\" height=\"%g\" fill=\"%s\"/>\n", b.x0,
                 b.y0, b.x1 - b.x0, b.y1 - b.y0, Hex(b.colour).c_str());
  }
  std::fprintf(out, "</svg>\n");
  return std::fclose(out) == 0 ? 0 : 1;
}

// Each pixel is the mean of 8 x 8 samples, each taking the colour of the topmost box under it.
int WritePng(int size, const char* path) {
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
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(size);
  image.height = static_cast<png_uint_32>(size);
  image.format = PNG_FORMAT_RGBA;
  return png_image_write_to_file(&image, path, 0, pixels.data(), 0, nullptr) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2) return WriteSvg(argv[1]);
  if (argc == 3 && std::atoi(argv[1]) > 0) return WritePng(std::atoi(argv[1]), argv[2]);
  std::fprintf(stderr, "usage: makeicon OUTPUT.svg | makeicon SIZE OUTPUT.png\n");
  return 2;
}
