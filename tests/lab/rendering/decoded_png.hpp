// A PNG file read back with libpng's reader, for the tests of what the lab
// writes: its header as the file states it, and one byte a pixel as stored
// (a 2-bit grey pixel is 0..3, not scaled to 0..255).
#pragma once

#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace gep::lab::test_png {

struct DecodedPng {
  bool ok = false;
  int width = 0;
  int height = 0;
  int bitDepth = 0;
  int colourType = -1;
  std::vector<std::uint8_t> pixels;  // row by row

  std::uint8_t At(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
  }
};

struct Source {
  std::string_view bytes;
  std::size_t at;
};

inline void ReadFrom(png_structp png, png_bytep data, std::size_t length) {
  Source& s = *static_cast<Source*>(png_get_io_ptr(png));
  if (length > s.bytes.size() - s.at) png_error(png, "truncated");
  std::memcpy(data, s.bytes.data() + s.at, length);
  s.at += length;
}

// The header first, then the rows into `out`, sized by the caller between the
// two: the frame that may be left by longjmp holds nothing to destroy.
inline bool ReadInto(Source& source, DecodedPng& out, std::vector<std::uint8_t>& rows) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, &source, ReadFrom);
  png_read_info(png, info);
  out.width = static_cast<int>(png_get_image_width(png, info));
  out.height = static_cast<int>(png_get_image_height(png, info));
  out.bitDepth = png_get_bit_depth(png, info);
  out.colourType = png_get_color_type(png, info);
  if (out.bitDepth < 8) png_set_packing(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != static_cast<std::size_t>(out.width) ||
      rows.size() < static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height))
    png_error(png, "not one byte a pixel");
  for (int y = 0; y < out.height; ++y)
    png_read_row(png, rows.data() + static_cast<std::size_t>(y) * out.width, nullptr);
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

// At most `mostPixels` pixels are read.
inline DecodedPng DecodePng(std::string_view bytes, std::size_t mostPixels = 1 << 22) {
  DecodedPng out;
  std::vector<std::uint8_t> rows(mostPixels);
  Source source{bytes, 0};
  out.ok = ReadInto(source, out, rows);
  if (out.ok) rows.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height));
  out.pixels = std::move(rows);
  return out;
}

}  // namespace gep::lab::test_png
