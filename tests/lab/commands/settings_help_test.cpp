// The help of sweep and replay lists every setting with its range from the
// one table of settings, and says what --resume and --shard take.
#include <gtest/gtest.h>

#include <string>

#include "base/shape.hpp"
#include "lab/run_lab.hpp"

namespace gep::lab {
namespace {

TEST(SettingsHelp, SweepAndReplayListEverySettingWithItsRange) {
  const Shape classic;
  for (const char* command : {"sweep", "replay"}) {
    SCOPED_TRACE(command);
    const LabResult r = RunLabWith({command, "--help"});
    ASSERT_EQ(r.status, 0) << r.err;
    for (const Setting& setting : kSettings) {
      const auto at = r.out.find(std::string("\n  ").append(setting.name).append(" "));
      ASSERT_NE(at, std::string::npos) << setting.name;
      const std::string line = r.out.substr(at + 1, r.out.find('\n', at + 1) - at - 1);
      const std::string value = SettingText(classic, setting), range = AllowedRange(setting);
      EXPECT_NE(line.find(std::string(" ").append(value).append(" ")), std::string::npos) << line;
      EXPECT_TRUE(line.ends_with(std::string("  ").append(range))) << line;
    }
  }
  const std::string sweep = RunLabWith({"sweep", "--help"}).out;
  EXPECT_NE(sweep.find("  is_transpositions             10                        0..population\n"), std::string::npos)
      << sweep;
  EXPECT_NE(sweep.find("; needs --output FILE\n"), std::string::npos) << sweep;
  EXPECT_NE(sweep.find("  --shard K/N  "), std::string::npos) << "shown as taking one shard";
  EXPECT_EQ(sweep.find("--shard K/N ..."), std::string::npos);
  // A second one is still refused with a reason.
  const LabResult twice = RunLabWith({"sweep", "--seeds", "1", "--shard", "1/2", "--shard", "2/2"});
  EXPECT_EQ(twice.status, 2);
  EXPECT_EQ(twice.err, "gep-lab: error: --shard given 2 times; a sweep runs one shard\n");
}

}  // namespace
}  // namespace gep::lab
