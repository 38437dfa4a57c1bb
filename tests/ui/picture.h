// A screenshot of the automation channel read back as RGB pixels. Header-only; link PNG.
#pragma once

#include <png.h>

#include <array>
#include <string>
#include <vector>

namespace korvane::uitest {

// A screenshot read back as RGB pixels, with y counted upwards like the window system's.
struct Picture {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
  bool Load(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGB;
    rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return false;
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    return true;
  }
  std::array<int, 3> At(int x, int y) const {
    const size_t at = (static_cast<size_t>(height - 1 - y) * width + x) * 3;
    return {rgb[at], rgb[at + 1], rgb[at + 2]};
  }
  // Whether any pixel of the band [x0, x1) x [y0, y1) has this colour.
  bool Has(int x0, int y0, int x1, int y1, std::array<int, 3> colour) const {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (At(x, y) == colour) return true;
    return false;
  }
};

}  // namespace korvane::uitest
