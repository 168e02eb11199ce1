#include "lab/analysis/density_figures.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace gep::lab {
namespace {

// Ten runs' shares: 0.70 exactly is not above 70%.
TEST(FiguresOfShares, OfAHandMadeList) {
  const std::vector<double> shares = {0.5, 0.52, 0.52, 0.71, 0.55, 0.81, 0.70, 0.60, 0.49, 0.83};
  const ShareFigures f = FiguresOfShares(CountsOfShares(shares));
  EXPECT_EQ(f.runs, 10u);
  EXPECT_DOUBLE_EQ(f.best, 0.83);
  EXPECT_DOUBLE_EQ(f.median, (0.55 + 0.60) / 2);
  EXPECT_NEAR(f.mean, 0.623, 1e-12);
  // Of ten, the 2nd and the 9th smallest.
  EXPECT_EQ(f.medianInterval.rank, 2u);
  EXPECT_DOUBLE_EQ(f.medianInterval.bounds.low, 0.5);
  EXPECT_DOUBLE_EQ(f.medianInterval.bounds.high, 0.81);
  const struct {
    std::uint64_t runs;
    double low, high;  // 95% Wilson, by hand
  } above[] = {{3, 0.1078, 0.6032}, {2, 0.0567, 0.5098}};
  for (std::size_t m = 0; m < kShareMarks.size(); ++m) {
    SCOPED_TRACE(kShareMarks[m]);
    EXPECT_EQ(f.above[m].successes, above[m].runs);
    EXPECT_EQ(f.above[m].trials, 10u);
    EXPECT_NEAR(f.above[m].interval.low, above[m].low, 1e-4);
    EXPECT_NEAR(f.above[m].interval.high, above[m].high, 1e-4);
  }
}

TEST(FiguresOfShares, OfOneRun) {
  const ShareFigures f = FiguresOfShares(CountsOfShares(std::vector<double>{0.9}));
  EXPECT_EQ(f.runs, 1u);
  EXPECT_DOUBLE_EQ(f.best, 0.9);
  EXPECT_DOUBLE_EQ(f.median, 0.9);
  EXPECT_DOUBLE_EQ(f.mean, 0.9);
  EXPECT_TRUE(f.medianInterval.WholeRange());
  EXPECT_FALSE(f.medianInterval.Reaches95());
  EXPECT_EQ(f.above[1].successes, 1u);
}

struct PlannedRun {
  int classified;
  int rows;
  bool measured = true;  // whether it carries a best rule
};

// Run r of seed s keeps "l<s>.<r>" as its last best, of a rule of its own.
ExecutionRecord Record(std::uint32_t seed, const std::vector<PlannedRun>& runs) {
  ExecutionRecord record;
  record.seed = seed;
  for (std::size_t r = 0; r < runs.size(); ++r) {
    RunRecord run;
    std::string name = std::to_string(seed);
    name.append(".").append(std::to_string(r));
    run.lastBest = RunIndividual{3, "l" + name, "u"};
    if (runs[r].measured)
      run.bestRule =
          BestRule{Rule{seed, static_cast<std::uint64_t>(r)}, runs[r].classified, runs[r].rows, std::nullopt};
    record.runs.push_back(run);
  }
  return record;
}

TEST(KeepBestRun, TheHighestShareThenTheEarlierSeedAndRun) {
  const struct {
    const char* name;
    std::vector<ExecutionRecord> records;  // in the order read
    std::string kept;                      // its last best's chromosome
  } cases[] = {
      {"the highest share", {Record(4, {{150, 300}, {240, 300}, {200, 300}})}, "l4.1"},
      {"compared exactly across rows: 200/300 above 133/200",
       {Record(1, {{133, 200}}), Record(2, {{200, 300}})},
       "l2.0"},
      {"of equal shares, the earlier seed, read later", {Record(7, {{240, 300}}), Record(3, {{160, 200}})}, "l3.0"},
      {"of equal shares in a record, the first run", {Record(5, {{210, 300}, {210, 300}})}, "l5.0"},
      {"a run without a best rule is passed over", {Record(6, {{0, 300, false}, {90, 300}})}, "l6.1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<DensityRun> best;
    for (const ExecutionRecord& record : c.records) KeepBestRun(record, best);
    ASSERT_TRUE(best.has_value());
    ASSERT_TRUE(best->lastBest.has_value());
    EXPECT_EQ(best->lastBest->chromosome, c.kept);
    EXPECT_EQ(std::to_string(best->seed) + "." + std::to_string(best->run), c.kept.substr(1));
    EXPECT_EQ(best->rule.rule, (Rule{best->seed, static_cast<std::uint64_t>(best->run)}));
  }
}

TEST(SummariseDensity, TalliesTheSharesOfEveryRunAndTheBestRulesOwnInterval) {
  DensityTally tally;
  EXPECT_FALSE(SummariseDensity(tally).has_value());
  AddDensityRuns(tally, Record(2, {{150, 300}, {240, 300}, {0, 300, false}}));
  AddDensityRuns(tally, Record(1, {{150, 300}}));
  const std::optional<DensitySummary> s = SummariseDensity(tally);
  ASSERT_TRUE(s.has_value());
  ASSERT_EQ(s->shares.size(), 2u);
  EXPECT_DOUBLE_EQ(s->shares[0].value, 0.5);
  EXPECT_EQ(s->shares[0].count, 2u);
  EXPECT_DOUBLE_EQ(s->shares[1].value, 0.8);
  EXPECT_EQ(s->figures.runs, 3u);
  EXPECT_EQ(s->best.seed, 2u);
  EXPECT_EQ(s->best.run, 1);
  // 240 of 300, by hand: 0.7511 to 0.8413.
  EXPECT_NEAR(s->bestInterval.low, 0.7511, 1e-4);
  EXPECT_NEAR(s->bestInterval.high, 0.8413, 1e-4);
}

}  // namespace
}  // namespace gep::lab
