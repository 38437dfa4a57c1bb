// PNG files of surfaces, for screenshots and for the reference images of tests.
#include <png.h>

#include <cstdio>
#include <vector>

#include "pm/gfx/gfx.h"

namespace korvane::pm::gfx {

namespace {

// libpng reports to stderr by default; a bad file is an answer (false), not a message.
void Quiet(png_structp png, png_const_charp) { png_longjmp(png, 1); }
// Warnings are dropped and libpng carries on, whereas an error goes through Quiet and jumps back
// to the setjmp of the call in progress.
void Ignore(png_structp, png_const_charp) {}

}  // namespace

bool WritePng(const Surface& surface, const std::string& path) {
  if (surface.width <= 0 || surface.height <= 0) return false;
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  bool ok = WritePng(surface, file);
  // The close comes first in the expression, so it happens even after a failed write, and an error
  // while closing also makes the result false.
  ok = std::fclose(file) == 0 && ok;
  if (!ok) std::remove(path.c_str());
  return ok;
}

// The stream stays the caller's: it is flushed but not closed here, and after a failure it may
// hold part of an image.
bool WritePng(const Surface& surface, FILE* file) {
  if (surface.width <= 0 || surface.height <= 0 || file == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, Quiet, Ignore);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool ok = false;
  // Allocated before the setjmp, so an error jump does not skip its destructor.
  std::vector<png_byte> row((size_t)surface.width * 3);
  // setjmp returns 0 the first time; an error in a libpng call below returns here with a nonzero
  // value, which skips the block with ok still false.
  if (png && info && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    // Screenshots are compared and archived, not streamed: fast compression is plenty.
    png_set_compression_level(png, 3);
    png_set_IHDR(png, info, (png_uint_32)surface.width, (png_uint_32)surface.height, 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (LONG y = 0; y < surface.height; ++y) {
      const Rgb* src = surface.pixels.data() + (size_t)y * (size_t)surface.width;  // top row first
      for (LONG x = 0; x < surface.width; ++x) {
        // Red sits in bits 16 to 23, so 0x336699 is written as the bytes 0x33, 0x66, 0x99.
        row[(size_t)x * 3] = (png_byte)(src[x] >> 16);
        row[(size_t)x * 3 + 1] = (png_byte)(src[x] >> 8);
        row[(size_t)x * 3 + 2] = (png_byte)src[x];
      }
      png_write_row(png, row.data());
    }
    png_write_end(png, info);
    ok = true;
  }
  png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
  // Flushing here lets a full disk show up as false even when libpng saw no error.
  return std::fflush(file) == 0 && ok;
}

// The image is built in a local surface, so the caller's surface is untouched when false is
// returned.
bool ReadPng(const std::string& path, Surface& surface) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  png_byte signature[8];
  if (std::fread(signature, 1, 8, file) != 8 || png_sig_cmp(signature, 0, 8) != 0) {
    std::fclose(file);
    return false;
  }
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, Quiet, Ignore);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool ok = false;
  Surface read;
  std::vector<png_byte> row;
  if (png && info && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    // The signature check already consumed these eight bytes; without this call libpng would look
    // for the signature again and reject the file.
    png_set_sig_bytes(png, 8);
    png_read_info(png, info);
    png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
    // Whatever the file holds becomes 8-bit RGB with the alpha stripped.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_strip_alpha(png);
    png_set_gray_to_rgb(png);
    png_set_interlace_handling(png);
    // Makes info describe the converted rows: for a 100-pixel RGBA row, png_get_rowbytes then
    // gives 300 instead of 400, as the check below needs.
    png_read_update_info(png, info);
    // The limit of 16384 a side bounds the pixel buffer at 768 MiB, whatever size the header
    // claims.
    if (width > 0 && height > 0 && width <= 16384 && height <= 16384 &&
        png_get_rowbytes(png, info) == width * 3) {
      read.Resize((LONG)width, (LONG)height);
      std::vector<png_bytep> rows(height);
      std::vector<png_byte> data((size_t)width * 3 * height);
      for (png_uint_32 y = 0; y < height; ++y) rows[y] = data.data() + (size_t)y * width * 3;
      png_read_image(png, rows.data());
      for (size_t i = 0; i < (size_t)width * height; ++i)
        read.pixels[i] = ((Rgb)data[i * 3] << 16) | ((Rgb)data[i * 3 + 1] << 8) | data[i * 3 + 2];
      ok = true;
    }
  }
  png_destroy_read_struct(png ? &png : nullptr, info ? &info : nullptr, nullptr);
  std::fclose(file);
  if (ok) surface = std::move(read);
  return ok;
}

}  // namespace korvane::pm::gfx
