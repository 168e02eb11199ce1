// Grey images as the bytes of a PNG file, written in memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gep::lab {

struct GreyImage {
  int width = 0;
  int height = 0;
  int bitDepth = 8;                  // 1, 2, 4 or 8 bits a pixel in the file
  std::vector<std::uint8_t> pixels;  // row by row, one a byte, each below 2^bitDepth; 0 is black
};

// Throws LabError for an image its sizes or pixels do not describe, or one
// the PNG format cannot hold; LabFailure when memory runs out.
std::string PngOf(const GreyImage& image);

}  // namespace gep::lab
