#include "lab/rendering/png_image.hpp"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <new>

#include "lab/common/lab_error.hpp"

namespace gep::lab {
namespace {

// Where libpng's callbacks leave what they have to say; trivially
// destructible, since libpng leaves by longjmp.
struct Sink {
  std::string* bytes;
  bool outOfMemory;
  char message[160];
};

void Append(png_structp png, png_bytep data, std::size_t length) {
  Sink& sink = *static_cast<Sink*>(png_get_io_ptr(png));
  try {
    sink.bytes->append(reinterpret_cast<const char*>(data), length);
    return;
  } catch (const std::bad_alloc&) {
    sink.outOfMemory = true;
  }
  // Outside the handler, so that no exception is alive when libpng jumps.
  png_error(png, "out of memory");
}

void Flush(png_structp) {}

void Fail(png_structp png, png_const_charp message) {
  Sink& sink = *static_cast<Sink*>(png_get_error_ptr(png));
  std::strncpy(sink.message, message, sizeof sink.message - 1);
  sink.message[sizeof sink.message - 1] = '\0';
  png_longjmp(png, 1);
}

void Warn(png_structp, png_const_charp) {}

// Every libpng call of the writer, in one frame whose locals have no
// destructors for the longjmp of an error to skip. False on an error, which
// `sink` then holds.
bool Encode(const GreyImage& image, Sink& sink) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, Fail, Warn);
  if (png == nullptr) {
    sink.outOfMemory = true;
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    sink.outOfMemory = true;
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &sink, Append, Flush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), image.bitDepth,
               PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // The rows hold a pixel a byte; the file packs them.
  if (image.bitDepth < 8) png_set_packing(png);
  const std::uint8_t* row = image.pixels.data();
  for (int y = 0; y < image.height; ++y, row += image.width) png_write_row(png, row);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

std::string PngOf(const GreyImage& image) {
  const int depth = image.bitDepth;
  if (depth != 1 && depth != 2 && depth != 4 && depth != 8)
    throw LabError("a PNG of grey has 1, 2, 4 or 8 bits a pixel, not " + std::to_string(depth));
  if (image.width < 1 || image.height < 1)
    throw LabError("an image of " + std::to_string(image.width) + " by " + std::to_string(image.height) +
                   " pixels is empty");
  if (image.pixels.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height))
    throw LabError("an image of " + std::to_string(image.width) + " by " + std::to_string(image.height) +
                   " pixels holds " + std::to_string(image.pixels.size()));
  for (const std::uint8_t p : image.pixels)
    if (p >> depth != 0)
      throw LabError("a pixel of " + std::to_string(p) + " does not fit in " + std::to_string(depth) + " bits");
  std::string bytes;
  Sink sink{&bytes, false, {}};
  if (Encode(image, sink)) return bytes;
  if (sink.outOfMemory) throw LabFailure("out of memory writing a PNG image");
  throw LabError(std::string("cannot write the PNG image: ") + sink.message);
}

}  // namespace gep::lab
