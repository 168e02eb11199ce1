/*
 * Pins the text of two formatting helpers with case tables: Thousands puts a comma between each
 * group of three digits, counting from the right, up to the largest 64-bit value, and Percent
 * turns a share into a percentage with a given number of decimals.
 */
#include "lab/common/fixed_text.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace gep::lab {
namespace {

TEST(FixedText, ThousandsGroupsEveryThreeDigitsFromTheRight) {
  const struct {
    std::uint64_t value;
    const char* text;
  } cases[] = {{0, "0"},
               {999, "999"},
               {1000, "1,000"},
               {133300, "133,300"},
               {1234567, "1,234,567"},
               {18446744073709551615ull, "18,446,744,073,709,551,615"}};
  for (const auto& c : cases) EXPECT_EQ(Thousands(c.value), c.text) << c.value;
}

TEST(FixedText, PercentOfAShare) {
  const struct {
    double share;
    int decimals;
    const char* text;
  } cases[] = {{0.0678, 2, "6.78%"}, {0.0545, 2, "5.45%"}, {0.08399, 2, "8.40%"},  {1.0, 2, "100.00%"},
               {0.0, 1, "0.0%"},     {0.12, 1, "12.0%"},   {0.000049, 2, "0.00%"}, {0.2271, 0, "23%"}};
  // The cases pin the rounding: 0.08399 is 8.399%, which shows as 8.40%. 0.000049 is 0.0049%,
  // which shows as 0.00%. With no decimals, 0.2271 becomes 23%.
  for (const auto& c : cases) EXPECT_EQ(Percent(c.share, c.decimals), c.text) << c.share;
}

}  // namespace
}  // namespace gep::lab
