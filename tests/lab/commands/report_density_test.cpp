// The report's density figures: which individual stands for a variant, and
// how targets and individuals share their figures when their rules agree.
#include "lab/commands/report_density.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lab/analysis/density_figures.hpp"
#include "lab/analysis/statistics.hpp"
#include "lab/common/fixed_text.hpp"
#include "lab/rendering/decoded_png.hpp"

namespace gep::lab {
namespace {

using test_png::DecodePng;

struct RunPlan {
  int lastFitness;
  bool solved = false;
};

// A record whose run r keeps "l<seed>.<r>" as its last best and, solved,
// "w<seed>.<r>" as its winner; the chromosomes are only carried here.
ExecutionRecord RecordOf(std::uint32_t seed, const std::vector<RunPlan>& runs) {
  ExecutionRecord record;
  record.seed = seed;
  for (std::size_t r = 0; r < runs.size(); ++r) {
    // Appended piece by piece: g++ 12 warns falsely of the sum of short strings.
    std::string name = std::to_string(seed);
    name.append(".").append(std::to_string(r));
    RunRecord run{std::nullopt, {1, runs[r].lastFitness}, 0, {}, RunIndividual{1, "l" + name, ""}};
    if (runs[r].solved) run.winner = RunIndividual{1, "w" + name, ""};
    record.runs.push_back(run);
  }
  return record;
}

TEST(BestIndividual, TheFirstWinnerElseTheFirstLastBestOfTheHighestFitness) {
  const struct {
    const char* name;
    std::vector<ExecutionRecord> records;  // in the order read
    std::string chromosome;
    int fitness;
  } cases[] = {
      {"the highest last best", {RecordOf(4, {{100}, {120}, {112}})}, "l4.1", 120},
      {"of two equal, the earlier seed, read later", {RecordOf(7, {{120}}), RecordOf(3, {{112}, {120}})}, "l3.1", 120},
      {"of two equal in a record, the first run", {RecordOf(5, {{120}, {120}})}, "l5.0", 120},
      {"a higher one of a later seed", {RecordOf(2, {{120}}), RecordOf(8, {{124}})}, "l8.0", 124},
      {"a winner over any last best", {RecordOf(2, {{127}}), RecordOf(9, {{120}, {128, true}})}, "w9.1", 128},
      {"the winner of the earliest seed's first solved run",
       {RecordOf(9, {{128, true}}), RecordOf(4, {{120}, {128, true}, {128, true}}), RecordOf(6, {{128, true}})},
       "w4.1",
       128},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<KeptIndividual> best;
    for (const ExecutionRecord& record : c.records) KeepBestIndividual(record, best);
    ASSERT_TRUE(best.has_value());
    EXPECT_EQ(best->chromosome, c.chromosome);
    EXPECT_EQ(best->fitness, c.fitness);
    EXPECT_EQ(best->winner, c.chromosome.front() == 'w');
    EXPECT_EQ(std::to_string(best->seed) + "." + std::to_string(best->run), c.chromosome.substr(1));
  }
}

TEST(BestIndividual, RecordsWithoutIndividualsKeepNone) {
  ExecutionRecord old = RecordOf(3, {{120}, {128, true}});
  old.recordVersion = 1;
  for (RunRecord& run : old.runs) run.winner.reset(), run.lastBest.reset();
  std::optional<KeptIndividual> best;
  KeepBestIndividual(old, best);
  EXPECT_FALSE(best.has_value());
}

// A density record: run r keeps "l<seed>.<r>" with the last fitness and best
// rule's count given, of `rows` test rows.
struct DensityPlan {
  int lastFitness;
  int classified;
};

ExecutionRecord DensityRecordOf(std::uint32_t seed, const std::vector<DensityPlan>& runs, int rows = 300) {
  std::vector<RunPlan> plans;
  for (const DensityPlan& run : runs) plans.push_back({run.lastFitness});
  ExecutionRecord record = RecordOf(seed, plans);
  Shape shape;
  shape.fitness = FitnessKind::kDensity;
  shape.testRows = rows;
  record.settings = shape;
  for (std::size_t r = 0; r < runs.size(); ++r)
    record.runs[r].bestRule = BestRule{Rule{seed, r}, runs[r].classified, rows, std::nullopt};
  return record;
}

// The run of the highest recorded share, whatever its last fitness on its
// generation's own rows: the run the summary names, by the same rule.
TEST(BestIndividual, OfDensityRecordsTheRunOfTheHighestShare) {
  const struct {
    const char* name;
    std::vector<ExecutionRecord> records;
    std::string chromosome;
  } cases[] = {
      {"the highest share over a higher fitness", {DensityRecordOf(4, {{120, 200}, {90, 230}, {110, 210}})}, "l4.1"},
      {"of equal shares, the earlier seed, read later",
       {DensityRecordOf(7, {{100, 230}}), DensityRecordOf(3, {{90, 200}, {80, 230}})},
       "l3.1"},
      {"a later record's better run", {DensityRecordOf(2, {{100, 230}}), DensityRecordOf(8, {{60, 231}})}, "l8.0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<KeptIndividual> best;
    std::optional<DensityRun> run;
    for (const ExecutionRecord& record : c.records) {
      KeepBestIndividual(record, best);
      KeepBestRun(record, run);
    }
    ASSERT_TRUE(best.has_value());
    ASSERT_TRUE(best->bestRule.has_value());
    EXPECT_EQ(best->chromosome, c.chromosome);
    EXPECT_FALSE(best->winner);
    EXPECT_EQ(std::to_string(best->seed) + "." + std::to_string(best->run), c.chromosome.substr(1));
    ASSERT_TRUE(run.has_value());
    EXPECT_EQ(run->seed, best->seed);
    EXPECT_EQ(run->run, best->run);
    EXPECT_EQ(best->bestRule->rule, run->rule.rule);
  }
}

// Chromosomes of the classic head made of one terminal: each computes that cell.
std::string CellChromosome(char cell) { return std::string(46, cell); }

constexpr Rule kKeepU = RuleOf([](int n) { return CellValue(n, 3); });

Shape Aiming(const Rule& target, int population) {
  Shape shape;
  shape.target = target;
  shape.population = population;
  return shape;
}

KeptIndividual Kept(char cell, bool winner) { return {1, 0, 5, winner ? 128 : 120, winner, CellChromosome(cell)}; }

const DensityOptions kSmall{.measure = {.cells = 31, .rows = 256}, .draw = {.cells = 31, .steps = 10, .scale = 1}};

// Two targets, keeping u and the classic rule: a winner of the first, last
// bests keeping a (new, then again under the other target) and u (the first
// target again), and a variant without individuals.
TEST(DensityFigures, DrawEachRuleOnceAndNameWhereTheOthersAre) {
  const std::vector<DensityVariant> variants = {
      {"A", Aiming(kKeepU, 10), Kept('u', true)},        {"B", Aiming(kKeepU, 20), Kept('a', false)},
      {"C", Aiming(kClassicRule, 10), Kept('a', false)}, {"D", Aiming(kClassicRule, 20), Kept('u', false)},
      {"E", Aiming(kKeepU, 30), std::nullopt},
  };
  const DensityView view = DensityFigures(variants, kSmall);
  ASSERT_EQ(view.groups.size(), 2u);
  const DensityGroup &keep = view.groups[0], &classic = view.groups[1];
  EXPECT_EQ(keep.target.title, "Target " + RuleHex(kKeepU));
  EXPECT_EQ(classic.target.title, "Target classic (" + RuleHex(kClassicRule) + ")");
  ASSERT_EQ(keep.bests.size(), 2u);
  ASSERT_EQ(classic.bests.size(), 2u);
  const struct {
    const DensityFigure& figure;
    std::string sameAs;  // "" for a figure of its own
  } expected[] = {
      {keep.target, ""},
      {keep.bests[0], "the target"},
      {keep.bests[1], ""},
      {classic.target, ""},
      {classic.bests[0], "the best individual of B"},
      {classic.bests[1], "the target " + RuleHex(kKeepU)},
  };
  for (const auto& e : expected) {
    SCOPED_TRACE(e.figure.title);
    EXPECT_EQ(e.figure.sameAs, e.sameAs);
    EXPECT_EQ(e.figure.png.empty(), !e.sameAs.empty());
    EXPECT_EQ(e.figure.share.empty(), !e.sameAs.empty());
    if (e.figure.png.empty()) continue;
    const auto png = DecodePng(e.figure.png);
    ASSERT_TRUE(png.ok);
    EXPECT_EQ(png.width, 2 * 31 + 4);
    EXPECT_EQ(png.height, 11);
  }
  EXPECT_EQ(keep.bests[0].title, "A: the best individual");
  EXPECT_NE(keep.bests[0].about.find("The winner of the first run in seed order"), std::string::npos);
  EXPECT_NE(keep.bests[1].about.find("No run reached fitness 128"), std::string::npos);
  EXPECT_NE(keep.bests[1].about.find(RuleHex(RuleOf([](int n) { return CellValue(n, 2); }))), std::string::npos);
  ASSERT_EQ(view.notes.size(), 1u);
  EXPECT_EQ(view.notes[0],
            "The records of E hold no individuals of their runs (records of version 1): only their "
            "targets are drawn.");
}

// A density variant's best is shown with its record's share of its own test
// rows, not measured again on the page's rows; a second variant whose best
// has the same rule names where it is drawn and still gives its own share.
TEST(DensityFigures, ShowTheRecordedShareOfADensityVariantsBest) {
  Shape density = Aiming(kClassicRule, 10);
  density.fitness = FitnessKind::kDensity;
  density.cells = 21;
  density.testRows = 300;
  Shape other = density;
  other.population = 20;
  KeptIndividual best = Kept('a', false);
  best.bestRule = BestRule{RuleOf([](int n) { return CellValue(n, 2); }), 150, 300, std::nullopt};
  KeptIndividual same = best;
  same.bestRule->classified = 120;
  const DensityView view =
      DensityFigures(std::vector<DensityVariant>{{"A", density, best}, {"B", other, same}}, kSmall);
  ASSERT_EQ(view.groups.size(), 1u);
  ASSERT_EQ(view.groups[0].bests.size(), 2u);
  const DensityFigure& a = view.groups[0].bests[0];
  const DensityFigure& b = view.groups[0].bests[1];
  const Interval half = WilsonInterval(150, 300);
  EXPECT_EQ(a.share,
            "50.00%, 150 of 300 test rows of 21 cells, binomial, of seed 1, 42 steps at most (95% Wilson "
            "interval " +
                Percent(half.low, 2) + " to " + Percent(half.high, 2) + "), as the record states it");
  EXPECT_EQ(a.misses, "");
  EXPECT_FALSE(a.png.empty());
  EXPECT_NE(a.about.find("the one of the highest share: seed 1, run 0, generation 5"), std::string::npos) << a.about;
  EXPECT_EQ(b.sameAs, "the best individual of A");
  EXPECT_TRUE(b.png.empty());
  EXPECT_TRUE(b.share.starts_with("40.00%, 120 of 300 test rows")) << b.share;
}

// A rule that keeps every row classifies none: each row is back where it was
// after one step, cycling.
TEST(DensityFigures, GiveTheShareWithItsIntervalAndHowTheOthersEnded) {
  const DensityView view = DensityFigures(std::vector<DensityVariant>{{"", Aiming(kKeepU, 10), std::nullopt}}, kSmall);
  ASSERT_EQ(view.groups.size(), 1u);
  const Interval none = WilsonInterval(0, 256);
  EXPECT_EQ(view.groups[0].target.share,
            "0.00%, 0 of 256 rows (95% Wilson interval 0.00% to " + Percent(none.high, 2) + ")");
  EXPECT_EQ(view.groups[0].target.misses,
            "Not classified: 0 uniform at the minority, 256 cycling, 0 unsettled after 62 steps");
  EXPECT_TRUE(view.groups[0].bests.empty());
  EXPECT_EQ(view.notes, std::vector<std::string>{"The records hold no individuals of their runs (records of version "
                                                 "1), so only the targets are drawn."});
  EXPECT_NE(view.about.find("256 rows of 31 cells"), std::string::npos) << view.about;
  EXPECT_NE(view.about.find("within 62 steps"), std::string::npos) << view.about;
  EXPECT_NE(view.diagrams.find("for 10 steps"), std::string::npos) << view.diagrams;
  EXPECT_NE(view.diagrams.find("start with 14 and 17 cells 1"), std::string::npos) << view.diagrams;
}

}  // namespace
}  // namespace gep::lab
