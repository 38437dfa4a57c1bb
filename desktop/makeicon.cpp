// Writes Korvane's icon (src/resources/programicon.h) as SVG or as a PNG of one size.
//
// Usage: makeicon OUTPUT.svg | makeicon SIZE OUTPUT.png
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "resources/programicon.h"

namespace {

using korvane::icon::Box;
using korvane::icon::Colour;
using korvane::icon::Picture;

// The eight bytes hold exactly the hash sign, six digits and the terminator, so each part must lie
// in 0 to 255: 255, 128, 0 gives #ff8000.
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
  // SVG paints in document order, so where boxes overlap the later one covers the earlier.
  for (const Box& b : Picture()) {
    std::fprintf(out, "  <rect x=\"%g\" y=\"%g\" width=\"%g\" height=\"%g\" fill=\"%s\"/>\n", b.x0,
                 b.y0, b.x1 - b.x0, b.y1 - b.y0, Hex(b.colour).c_str());
  }
  std::fprintf(out, "</svg>\n");
  // Buffered text may reach the disk only at the close, so a failed write can first show here.
  return std::fclose(out) == 0 ? 0 : 1;
}

int WritePng(int size, const char* path) {
  const std::vector<unsigned char> pixels = korvane::icon::Rgba(size);
  // libpng wants the structure cleared and its version set before use.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(size);
  image.height = static_cast<png_uint_32>(size);
  image.format = PNG_FORMAT_RGBA;
  // A row stride of 0 means tightly packed rows, four bytes a pixel. libpng returns nonzero on
  // success, turned here into exit code 0.
  return png_image_write_to_file(&image, path, 0, pixels.data(), 0, nullptr) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2) return WriteSvg(argv[1]);
  // atoi gives 0 for text without a leading number, so such a size ends at the usage line.
  if (argc == 3 && std::atoi(argv[1]) > 0) return WritePng(std::atoi(argv[1]), argv[2]);
  std::fprintf(stderr, "usage: makeicon OUTPUT.svg | makeicon SIZE OUTPUT.png\n");
  return 2;
}
