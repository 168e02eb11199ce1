#include "lab/rendering/variant_looks.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace gep::lab {
namespace {

TEST(VariantLooks, TheClassicIsAlwaysInItsColourWhereverItSorts) {
  for (const int head : {5, 21}) {
    SCOPED_TRACE(head);
    VariantsSummary summary;
    Shape other;
    other.head = head;
    summary.variants.resize(3);
    summary.variants[0].settings = head < 15 ? other : Shape{};
    summary.variants[1].settings = head < 15 ? Shape{} : other;
    summary.variants[2].settings = other;
    summary.variants[2].settings.population = 50;
    const std::vector<Look> looks = VariantLooks(summary);
    const std::size_t classic = head < 15 ? 1 : 0;
    EXPECT_EQ(looks[classic].colour, kClassicColour);
    for (std::size_t i = 0; i < looks.size(); ++i) {
      if (i != classic) {
        EXPECT_NE(looks[i].colour, kClassicColour) << i;
      }
    }
    EXPECT_NE(looks[classic == 0 ? 1 : 0].colour, looks[2].colour);
  }
}

TEST(Tint, MixesWithWhite) {
  EXPECT_EQ(Tint("#0072b2", 0.0), "#0072b2");
  EXPECT_EQ(Tint("#0072b2", 1.0), "#ffffff");
  EXPECT_EQ(Tint("#000000", 0.5), "#808080");
}

}  // namespace
}  // namespace gep::lab
