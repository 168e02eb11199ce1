#include "lab/running/record_execution.hpp"
#include "base/rules.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "driver/program.hpp"
#include "expression/evaluate.hpp"
#include "fitness/fitness_cases.hpp"
#include "lab/records/chromosome_fitness.hpp"
#include "lab/records/readable_expression.hpp"
#include "lab/settings/baseline.hpp"
#include "support/inspection.hpp"

namespace gep::lab {
namespace {

using test_support::EvaluateExpression;

namespace fs = std::filesystem;

constexpr std::uint32_t kSeed = 1;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// One execution through the program itself, and the same seed recorded by the lab.
class RecordedExecution : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    const fs::path path = fs::temp_directory_path() / ("gep-lab-record-" + std::to_string(::getpid()) + ".txt");
    fs::remove(path);
    std::istringstream in(path.string() + "\ny\n");
    std::ostringstream out, err;
    status_ = RunProgram(Shape{}, in, out, err, kSeed);
    console_ = new std::vector<std::string>(Lines(out.str()));
    std::ifstream file(path, std::ios::binary);
    results_ = new std::vector<std::string>(Lines({std::istreambuf_iterator<char>(file), {}}));
    fs::remove(path);
    record_ = new ExecutionRecord(RecordExecution(kSeed, Shape{}));
  }
  static void TearDownTestSuite() {
    delete console_;
    delete results_;
    delete record_;
  }

  static int status_;
  static std::vector<std::string>* console_;
  static std::vector<std::string>* results_;
  static ExecutionRecord* record_;
};

int RecordedExecution::status_ = -1;
std::vector<std::string>* RecordedExecution::console_ = nullptr;
std::vector<std::string>* RecordedExecution::results_ = nullptr;
ExecutionRecord* RecordedExecution::record_ = nullptr;

TEST_F(RecordedExecution, SuccessRateAgreesWithTheResultsFileAndTheRuns) {
  ASSERT_EQ(status_, 0);
  ASSERT_FALSE(results_->empty());
  const std::string& last = results_->back();
  ASSERT_TRUE(last.starts_with("Success rate: ")) << last;
  EXPECT_NEAR(std::stod(last.substr(14)), record_->successfulRuns / 100.0, 1e-9);
  ASSERT_EQ(record_->runs.size(), 100u);
  EXPECT_EQ(std::count_if(record_->runs.begin(), record_->runs.end(),
                          [](const RunRecord& r) { return r.firstSuccess.has_value(); }),
            record_->successfulRuns);
  EXPECT_GT(record_->successfulRuns, 0) << "pick a seed with a success";
  EXPECT_DOUBLE_EQ(record_->SuccessRate(), record_->successfulRuns / 100.0);
}

TEST_F(RecordedExecution, EveryRunHasItsGenerationsInOrder) {
  for (std::size_t r = 0; r < record_->runs.size(); ++r) {
    SCOPED_TRACE(r);
    const RunRecord& run = record_->runs[r];
    ASSERT_EQ(run.bestFitness.size(), static_cast<std::size_t>(kGenerations));
    // The best individual is kept, so the best fitness never falls.
    EXPECT_TRUE(std::is_sorted(run.bestFitness.begin(), run.bestFitness.end()));
    if (run.firstSuccess) {
      EXPECT_EQ(run.bestFitness[static_cast<std::size_t>(*run.firstSuccess)], kMaxFitness);
      if (*run.firstSuccess > 0) {
        EXPECT_LT(run.bestFitness[static_cast<std::size_t>(*run.firstSuccess - 1)], kMaxFitness);
      }
    } else {
      EXPECT_LT(run.bestFitness.back(), kMaxFitness);
    }
  }
}

TEST_F(RecordedExecution, RestartsMatchTheConsole) {
  // Each pass writes its generation line, so a restarted generation 0 shows up as repeated lines.
  // The first run line follows the file-name prompt on the same line.
  std::vector<int> zeros;
  for (const std::string& line : *console_) {
    if (line.find("Run N: ") != std::string::npos) zeros.push_back(0);
    if (line.ends_with("Generation N: 0")) {
      ASSERT_FALSE(zeros.empty()) << line;
      ++zeros.back();
    }
  }
  ASSERT_EQ(zeros.size(), record_->runs.size());
  for (std::size_t r = 0; r < zeros.size(); ++r) EXPECT_EQ(record_->runs[r].restarts, zeros[r] - 1) << "run " << r;
}

TEST_F(RecordedExecution, WinnerIsTheSolutionTheReportShows) {
  ASSERT_TRUE(record_->firstWinner);
  const Winner& winner = *record_->firstWinner;
  const auto firstSolved = std::find_if(record_->runs.begin(), record_->runs.end(),
                                        [](const RunRecord& r) { return r.firstSuccess.has_value(); });
  EXPECT_EQ(winner.run, firstSolved - record_->runs.begin());
  EXPECT_EQ(winner.generation, firstSolved->firstSuccess);
  EXPECT_EQ(winner.expression, ReadableChromosome(winner.chromosome, kHeadLength, 1, kDefaultLinking));

  ASSERT_EQ(winner.chromosome.size(), static_cast<std::size_t>(kGeneLength));
  Expression expression;
  TranslateChromosome(std::span<const char, kGeneLength>(winner.chromosome.data(), kGeneLength), kHeadLength,
                      expression);
  const auto cases = MakeFitnessCaseTable(kClassicRule);
  const CaseColumns columns = ColumnsOf(cases);
  EXPECT_EQ(EvaluateExpression(expression, columns), columns[kExpected]);

  const auto tree = std::find(results_->begin(), results_->end(), "Expression Tree: ");
  ASSERT_LT(tree + kLevels, results_->end());
  for (int level = 0; level < kLevels; ++level) {
    std::string expected;
    for (int slot = 0; slot < kLevelWidth; ++slot)
      if (const char c = LevelSlot(expression, level, slot); c != kEmptySlot) expected += c;
    EXPECT_EQ(tree[1 + level], expected) << "level " << level;
  }
}

TEST_F(RecordedExecution, EveryRunKeepsItsWinnerAndItsLastBest) {
  EXPECT_EQ(record_->recordVersion, kRecordVersion);
  const Shape classic;
  int winners = 0;
  for (std::size_t r = 0; r < record_->runs.size(); ++r) {
    SCOPED_TRACE(r);
    const RunRecord& run = record_->runs[r];
    ASSERT_EQ(run.winner.has_value(), run.firstSuccess.has_value());
    if (run.winner) {
      ++winners;
      EXPECT_EQ(run.winner->generation, *run.firstSuccess);
      EXPECT_EQ(ChromosomeFitness(run.winner->chromosome, classic), kMaxFitness);
      EXPECT_EQ(run.winner->expression, ReadableChromosome(run.winner->chromosome, kHeadLength, 1, kDefaultLinking));
    }
    ASSERT_TRUE(run.lastBest);
    EXPECT_EQ(run.lastBest->generation, kGenerations - 1);
    EXPECT_EQ(ChromosomeFitness(run.lastBest->chromosome, classic), run.bestFitness.back());
    EXPECT_EQ(run.lastBest->expression, ReadableChromosome(run.lastBest->chromosome, kHeadLength, 1, kDefaultLinking));
  }
  EXPECT_EQ(winners, record_->successfulRuns);
  // The first winner, the solution report's, is its run's winner.
  ASSERT_TRUE(record_->firstWinner);
  const Winner& first = *record_->firstWinner;
  const RunRecord& run = record_->runs[static_cast<std::size_t>(first.run)];
  ASSERT_TRUE(run.winner);
  EXPECT_EQ(run.winner->generation, first.generation);
  EXPECT_EQ(run.winner->chromosome, first.chromosome);
  EXPECT_EQ(run.winner->expression, first.expression);
}

// The hooks alone, driven by hand: what a real execution rarely shows.
TEST(WatchExperiment, CountsRestartsOfGenerationZeroAndKeepsTheLastScoring) {
  auto experiment = std::make_unique<Experiment>(Shape{});
  ExecutionRecord record;
  WatchExperiment(*experiment, record);
  // The view as the pass builds it from the experiment's state.
  const auto score = [&](int run, int generation, int best) {
    const Experiment& e = *experiment;
    const int index = e.scores.bestIndex;
    experiment->hooks.generationScored(
        {run, generation, best, index,
         std::span<const char, kGeneLength>(e.populationSymbols.data() + index * kGeneLength, kGeneLength),
         std::span(e.expressions).subspan(static_cast<std::size_t>(index), 1), e.shape.linking});
  };
  score(0, 0, 1);
  experiment->hooks.populationReplaced(0, 0, true);
  experiment->hooks.populationReplaced(0, 0, false);
  score(0, 0, 100);
  score(0, 1, 104);
  score(1, 0, 112);
  experiment->hooks.populationReplaced(1, 3, false);  // not generation 0
  score(1, 1, 112);
  ASSERT_EQ(record.runs.size(), 2u);
  EXPECT_EQ(record.runs[0].restarts, 2);
  EXPECT_EQ(record.runs[0].bestFitness, (std::vector<int>{100, 104}));
  EXPECT_EQ(record.runs[1].restarts, 0);
  EXPECT_EQ(record.runs[1].bestFitness, (std::vector<int>{112, 112}));
  EXPECT_FALSE(record.firstWinner);

  const std::string head = "IuOAcA3OaAcO13a1";
  for (int i = 0; i < kGeneLength; ++i)
    experiment->populationSymbols[static_cast<std::size_t>(7 * kGeneLength + i)] =
        i < static_cast<int>(head.size()) ? head[static_cast<std::size_t>(i)] : 'u';
  TranslateChromosomes<kClassicLengths>(experiment->populationSymbols, kHeadLength, {experiment->expressions, 1});
  experiment->scores.bestIndex = 7;
  score(1, 2, kMaxFitness);
  experiment->scores.bestIndex = 0;
  score(2, 0, kMaxFitness);
  ASSERT_TRUE(record.firstWinner);
  EXPECT_EQ(record.firstWinner->run, 1);
  EXPECT_EQ(record.firstWinner->generation, 2);
  EXPECT_EQ(record.firstWinner->chromosome, head + std::string(kGeneLength - head.size(), 'u'));
  EXPECT_EQ(record.firstWinner->expression, "I(u, O(c, A(a, A(1, 3))), A(3, O(c, O(a, 1))))");

  // Each run's winner is its own first individual of the maximum; its last
  // best, the best of its last scoring, gets its expression at the end.
  const std::string solution = head + std::string(kGeneLength - head.size(), 'u');
  ASSERT_TRUE(record.runs[1].winner && record.runs[2].winner);
  EXPECT_FALSE(record.runs[0].winner);
  EXPECT_EQ(record.runs[1].winner->generation, 2);
  EXPECT_EQ(record.runs[1].winner->chromosome, solution);
  EXPECT_EQ(record.runs[1].winner->expression, record.firstWinner->expression);
  EXPECT_EQ(record.runs[2].winner->generation, 0);
  const std::string symbolsOf0(experiment->populationSymbols.begin(),
                               experiment->populationSymbols.begin() + kGeneLength);
  EXPECT_EQ(record.runs[2].winner->chromosome, symbolsOf0);
  ASSERT_TRUE(record.runs[0].lastBest && record.runs[1].lastBest);
  EXPECT_EQ(record.runs[0].lastBest->generation, 1);
  EXPECT_EQ(record.runs[1].lastBest->generation, 2);
  EXPECT_EQ(record.runs[1].lastBest->chromosome, solution);
  CompleteRecord(record, Shape{});
  EXPECT_EQ(record.runs[1].lastBest->expression, record.firstWinner->expression);
  EXPECT_EQ(record.runs[1].firstSuccess, 2);
}

TEST(WatchExperiment, AWinnerOfAGenerationScoredAgainIsTheLastScoringsOnly) {
  auto experiment = std::make_unique<Experiment>(Shape{});
  ExecutionRecord record;
  WatchExperiment(*experiment, record);
  const auto score = [&](int generation, int best, int index) {
    const Experiment& e = *experiment;
    experiment->hooks.generationScored(
        {0, generation, best, index,
         std::span<const char, kGeneLength>(e.populationSymbols.data() + index * kGeneLength, kGeneLength),
         std::span(e.expressions).subspan(static_cast<std::size_t>(index), 1), e.shape.linking});
  };
  for (int i = 0; i < kGeneLength; ++i) {
    experiment->populationSymbols[static_cast<std::size_t>(i)] = 'a';
    experiment->populationSymbols[static_cast<std::size_t>(kGeneLength + i)] = 'c';
  }
  TranslateChromosomes<kClassicLengths>(experiment->populationSymbols, kHeadLength, {experiment->expressions, 1});
  score(0, kMaxFitness, 0);
  ASSERT_TRUE(record.runs[0].winner);
  experiment->hooks.populationReplaced(0, 0, true);
  score(0, 100, 1);
  EXPECT_FALSE(record.runs[0].winner) << "generation 0 scored again has no winner";
  ASSERT_TRUE(record.runs[0].lastBest);
  EXPECT_EQ(record.runs[0].lastBest->chromosome, std::string(kGeneLength, 'c'));
  score(1, kMaxFitness, 1);
  ASSERT_TRUE(record.runs[0].winner);
  EXPECT_EQ(record.runs[0].winner->generation, 1);
  EXPECT_EQ(record.runs[0].winner->chromosome, std::string(kGeneLength, 'c'));
  EXPECT_EQ(record.runs[0].winner->expression, "c");
}

TEST(RecordExecutionOfAVariant, NamesTheVariantEvenWhenClassic) {
  const ExecutionRecord classic = RecordExecution(kSeed, Shape{});
  ASSERT_TRUE(classic.settings);
  EXPECT_TRUE(IsClassic(*classic.settings));
  Shape variant;
  variant.runs = 3;
  variant.generations = 6;
  variant.head = 6;
  const ExecutionRecord record = RecordExecution(kSeed, variant);
  EXPECT_EQ(record.settings, variant);
  // Waits for the engine to run the Shape it is given.
  ASSERT_EQ(record.runs.size(), 3u);
  for (const RunRecord& run : record.runs) EXPECT_LE(run.bestFitness.size(), 6u);
  if (record.firstWinner) {
    EXPECT_EQ(record.firstWinner->chromosome.size(), 19u) << "a gene of head 6 is 19 long";
  }
  for (const RunRecord& run : record.runs) {
    ASSERT_TRUE(run.lastBest);
    EXPECT_EQ(run.lastBest->chromosome.size(), 19u);
    EXPECT_EQ(run.lastBest->expression, ReadableChromosome(run.lastBest->chromosome, 6, 1, kDefaultLinking));
  }
}

}  // namespace
}  // namespace gep::lab
