#include "lab/settings/study_size.hpp"

#include <gtest/gtest.h>

#include <string>

#include "lab/common/lab_error.hpp"

namespace gep::lab {
namespace {

TEST(StudySize, LimitsVariantsAndExecutionsAtTheirBoundaries) {
  const struct {
    std::uint64_t variants;
    SeedRange seeds;
    const char* refusal;  // in the message; nullptr when accepted
  } cases[] = {
      {1, {0, 4294967295u}, nullptr},
      {kMaxVariants, {7, 7}, nullptr},
      {kMaxVariants + 1, {7, 7}, "1000001 variants are more than a study may have, at most 1000000"},
      {2, {0, 2147483647u}, nullptr},
      {2,
       {0, 2147483648u},
       "2 variants of 2147483649 seeds are 4294967298 executions, more than a study may have, "
       "at most 4294967296"},
      {kMaxVariants, {0, 4294967295u}, "at most 4294967296"},  // the largest product, without overflow
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.variants) + " variants of " + std::to_string(c.seeds.Count()) + " seeds");
    if (!c.refusal) {
      EXPECT_NO_THROW(CheckStudySize(c.variants, c.seeds));
      continue;
    }
    try {
      CheckStudySize(c.variants, c.seeds);
      ADD_FAILURE() << "accepted";
    } catch (const LabError& e) {
      EXPECT_NE(std::string(e.what()).find(c.refusal), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace gep::lab
