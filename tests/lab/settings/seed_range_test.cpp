#include "lab/settings/seed_range.hpp"

#include <gtest/gtest.h>

#include <string>

#include "lab/common/lab_error.hpp"

namespace gep::lab {
namespace {

struct GoodRange {
  const char* text;
  std::uint32_t first, last;
  std::uint64_t count;
};

TEST(SeedRange, AcceptsRangesUpToTheLargestClockValue) {
  const GoodRange cases[] = {
      {"0-0", 0, 0, 1},
      {"5", 5, 5, 1},
      {"1-1000", 1, 1000, 1000},
      {"007-009", 7, 9, 3},
      {"4294967295", 4294967295u, 4294967295u, 1},
      {"0-4294967295", 0, 4294967295u, 4294967296ull},
  };
  for (const GoodRange& c : cases) {
    SCOPED_TRACE(c.text);
    const SeedRange range = ParseSeedRange(c.text);
    EXPECT_EQ(range.first, c.first);
    EXPECT_EQ(range.last, c.last);
    EXPECT_EQ(range.Count(), c.count);
    EXPECT_EQ(range.At(c.count - 1), c.last);
  }
}

TEST(SeedRange, RejectsMalformedReversedAndOutOfRangeText) {
  const char* cases[] = {"",     "-",     "5-",   "-5",  "a-b", "1-2-3",      "+5-6",         " 5-6",
                         "5-6 ", "5 - 6", "0x10", "1e3", "9-3", "4294967296", "0-4294967296", "99999999999999999999-1",
                         "-1-5", "3--4"};
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    EXPECT_THROW(ParseSeedRange(text), LabError);
  }
}

TEST(SeedRange, MessagesNameTheProblem) {
  const auto message = [](const char* text) {
    try {
      ParseSeedRange(text);
    } catch (const LabError& e) {
      return std::string(e.what());
    }
    return std::string("no error");
  };
  EXPECT_NE(message("9-3").find("reversed"), std::string::npos);
  EXPECT_NE(message("1-4294967296").find("outside 0..4294967295"), std::string::npos);
  EXPECT_NE(message("x").find("not a decimal number"), std::string::npos);
}

}  // namespace
}  // namespace gep::lab
