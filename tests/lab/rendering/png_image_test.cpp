#include "lab/rendering/png_image.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lab/common/lab_error.hpp"
#include "lab/rendering/decoded_png.hpp"

namespace gep::lab {
namespace {

using test_png::DecodePng;

// A width that is no multiple of 8, so that every depth below 8 ends its
// rows in a part-filled byte.
GreyImage Pattern(int depth) {
  GreyImage image{13, 5, depth, {}};
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      image.pixels.push_back(static_cast<std::uint8_t>((3 * x + 7 * y) % (1 << depth)));
  return image;
}

TEST(PngImage, ReadsBackAsWrittenAtEveryDepth) {
  for (const int depth : {1, 2, 4, 8}) {
    SCOPED_TRACE(depth);
    const GreyImage image = Pattern(depth);
    const std::string png = PngOf(image);
    EXPECT_TRUE(png.starts_with("\x89PNG\r\n\x1a\n"));
    const auto decoded = DecodePng(png);
    ASSERT_TRUE(decoded.ok);
    EXPECT_EQ(decoded.width, 13);
    EXPECT_EQ(decoded.height, 5);
    EXPECT_EQ(decoded.bitDepth, depth);
    EXPECT_EQ(decoded.colourType, PNG_COLOR_TYPE_GRAY);
    EXPECT_EQ(decoded.pixels, image.pixels);
  }
}

// One pixel, and one row of a pixel each side of a byte's end.
TEST(PngImage, ReadsBackTheSmallestImages) {
  for (const GreyImage& image :
       {GreyImage{1, 1, 1, {1}}, GreyImage{9, 1, 1, {1, 0, 0, 0, 0, 0, 0, 1, 1}}, GreyImage{1, 3, 2, {3, 0, 2}}}) {
    const auto decoded = DecodePng(PngOf(image));
    ASSERT_TRUE(decoded.ok);
    EXPECT_EQ(decoded.width, image.width);
    EXPECT_EQ(decoded.height, image.height);
    EXPECT_EQ(decoded.pixels, image.pixels);
  }
}

TEST(PngImage, RefusesWhatIsNoImage) {
  const struct {
    const char* name;
    int width, height, depth;
    std::size_t pixels;
    std::uint8_t last;  // the value of the last pixel, the others 0
    const char* says;
  } cases[] = {
      {"depth", 2, 1, 3, 2, 1, "1, 2, 4 or 8 bits a pixel, not 3"},
      {"no width", 0, 4, 8, 0, 0, "0 by 4 pixels is empty"},
      {"negative height", 4, -1, 8, 0, 0, "is empty"},
      {"too few pixels", 3, 2, 8, 5, 0, "3 by 2 pixels holds 5"},
      {"too many pixels", 1, 1, 8, 2, 0, "1 by 1 pixels holds 2"},
      {"pixel too large", 2, 1, 2, 2, 4, "a pixel of 4 does not fit in 2 bits"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GreyImage image{c.width, c.height, c.depth, std::vector<std::uint8_t>(c.pixels, 0)};
    if (!image.pixels.empty()) image.pixels.back() = c.last;
    try {
      PngOf(image);
      ADD_FAILURE() << "written";
    } catch (const LabError& e) {
      EXPECT_NE(e.text.find(c.says), std::string::npos) << e.text;
    }
  }
}

// libpng itself refuses a row wider than its limit: its error comes back as
// an exception through the writer's jump, and a later image writes as before.
TEST(PngImage, ReportsWhatLibpngRefuses) {
  const GreyImage wide{2'000'001, 1, 1, std::vector<std::uint8_t>(2'000'001, 0)};
  try {
    PngOf(wide);
    ADD_FAILURE() << "written";
  } catch (const LabError& e) {
    EXPECT_TRUE(e.text.starts_with("cannot write the PNG image: ")) << e.text;
    EXPECT_GT(e.text.size(), std::string("cannot write the PNG image: ").size());
  }
  const GreyImage image = Pattern(4);
  EXPECT_EQ(DecodePng(PngOf(image)).pixels, image.pixels);
}

}  // namespace
}  // namespace gep::lab
