#include "lab/records/record_checks.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/rules.hpp"
#include "lab/common/lab_error.hpp"
#include "lab/record_lines.hpp"
#include "lab/records/readable_expression.hpp"
#include "lab/records/record_file.hpp"
#include "lab/records/record_json.hpp"
#include "lab/running/record_execution.hpp"
#include "lab/settings/settings_codec.hpp"
#include "lab/settings/target_expression.hpp"

namespace gep::lab {
namespace {

// Three runs of three generations of the classic variant; the second run is
// solved at its generation 1 by the target's own rule.
ExecutionRecord Valid() {
  ExecutionRecord record;
  record.seed = 7;
  record.settings = SmallShape(3, 3);
  record.runs = {{std::nullopt, {1, 100, 112}, 2, {}, {}},
                 {1, {120, 128, 128}, 0, {}, {}},
                 {std::nullopt, {110, 110, 111}, 0, {}, {}}};
  record.successfulRuns = 1;
  record.firstWinner = Winner{1, 1, kSolution, kSolutionExpression};
  record.elapsedSeconds = 0.25;
  return record;
}

// Valid() changed by `change`, as a line.
std::string Changed(const std::function<void(ExecutionRecord&)>& change) {
  ExecutionRecord record = Valid();
  change(record);
  return ToJsonLine(record);
}

// The winner `chromosome` with its own expression.
void WinWith(ExecutionRecord& record, const std::string& chromosome) {
  const Shape& shape = *record.settings;
  record.firstWinner->chromosome = chromosome;
  record.firstWinner->expression = ReadableChromosome(chromosome, shape.head, shape.genes, shape.linking);
}

// What reading the line says is wrong; "" when it is taken.
std::string Refusal(const std::string& line) {
  try {
    ReadRecordLine(line);
    return "";
  } catch (const LabError& e) {
    EXPECT_EQ(e.text.find('\n'), std::string::npos) << e.text;
    return e.text;
  }
}

std::string WithSymbol(std::string chromosome, std::size_t at, char symbol) {
  chromosome[at] = symbol;
  return chromosome;
}

// A real execution of the density task on rings of 9 cells, where a rule may
// classify all 128 rows of a generation: runs 0 and 1 succeed, run 2 does not.
const ExecutionRecord& DensityRecord() {
  static const ExecutionRecord record = [] {
    Shape shape = SmallShape(3, 30);
    for (const std::string setting :
         {"fitness=density", "cells=9", "terminals=cbau123", "coverage=none", "test_rows=300"}) {
      const auto equals = setting.find('=');
      ReadSetting(shape, SettingNamed(setting.substr(0, equals)), setting.substr(equals + 1));
    }
    shape.hitThreshold = DefaultHitThreshold(shape);
    return RecordExecution(2, shape);
  }();
  return record;
}

std::string ChangedDensity(const std::function<void(ExecutionRecord&)>& change) {
  ExecutionRecord record = DensityRecord();
  change(record);
  return ToJsonLine(record);
}

// `chromosome` as run `to`'s individual `which`, with the expression it reads as.
void Give(ExecutionRecord& record, std::optional<RunIndividual> RunRecord::*which, const std::string& chromosome,
          std::size_t to) {
  const Shape& shape = *record.settings;
  RunIndividual& individual = *(record.runs[to].*which);
  individual.chromosome = chromosome;
  individual.expression = ReadableChromosome(chromosome, shape.head, shape.genes, shape.linking);
}

// `line` with the first best rule's share stated as `share`.
std::string WithShare(std::string line, const std::string& share) {
  const auto at = line.find("\"share\":");
  EXPECT_NE(at, std::string::npos);
  if (at == std::string::npos) return line;
  const auto from = at + 8;
  return line.replace(from, line.find('}', from) - from, share);
}

TEST(CheckRecord, RefusesWhatNoExecutionWrites) {
  const std::string good = ToJsonLine(Valid());
  const auto replaced = [&](const std::string& from, const std::string& to) { return Replaced(good, from, to); };
  const Rule onlyC = RuleOfExpression("c");
  const struct {
    const char* name;
    std::string line;
    std::string says;
  } cases[] = {
      // The runs against their settings.
      {"a run too few", replaced(",{\"first_success\":null,\"best_fitness\":[110,110,111],\"restarts\":0}", ""),
       "\"runs\" holds 2 runs but the settings have 3"},
      {"a run too long", replaced("[110,110,111]", "[110,110,111,111]"),
       "\"best_fitness\" holds more than the 3 generations of the settings in run 2"},
      {"a run cut short", replaced("[110,110,111]", "[110,111]"),
       "stops at generation 2 of 3 without the population dying out in run 2"},
      {"an empty run", replaced("[110,110,111]", "[]"), "stops at generation 0 of 3"},
      {"a 0 before the end", replaced("[110,110,111]", "[110,0,0]"),
       "holds 0 where the population cannot have died out in run 2"},
      {"died out at generation 0", replaced("[110,110,111]", "[0]"),
       "holds 0 where the population cannot have died out in run 2"},
      {"died out at generation 0 of the last", replaced("[1,100,112]", "[0,0,0]"),
       "holds 0 where the population cannot have died out in run 0"},
      {"first_success elsewhere", replaced("\"first_success\":1", "\"first_success\":2"),
       "\"first_success\" does not match \"best_fitness\" in run 1"},
      // Fitness values the scoring cannot give or the kept best cannot lose.
      {"2 below the threshold", replaced("[1,100,112]", "[1,2,112]"),
       "holds 2 at generation 1, which no individual scores at a hit threshold of 96 (1 to 96 hits score 1) in run 0"},
      {"50, as 1 to 96 hits score 1", replaced("[1,100,112]", "[1,50,112]"), "holds 50 at generation 1"},
      {"the threshold itself", replaced("[1,100,112]", "[1,96,112]"), "holds 96 at generation 1"},
      {"a threshold of 127 leaves 128 alone", Changed([](ExecutionRecord& r) { r.settings->hitThreshold = 127; }),
       "holds 100 at generation 1"},
      {"a fall", replaced("[110,110,111]", "[110,109,111]"),
       "\"best_fitness\" falls from 110 to 109 at generation 1, though the best individual is kept in run 2"},
      {"a fall after a success", replaced("[120,128,128]", "[120,128,127]"), "falls from 128 to 127 at generation 2"},
      {"died out later", replaced("[110,110,111]", "[110,0]"), "falls from 110 to 0 at generation 1"},
      // The tallies.
      {"successful_runs", replaced("\"successful_runs\":1", "\"successful_runs\":2"),
       "\"successful_runs\" is 2 but 1 runs succeeded"},
      {"success_rate near", replaced("\"success_rate\":0.3333333333333333", "\"success_rate\":0.33"),
       "\"success_rate\" is not \"successful_runs\" / runs (1 / 3)"},
      {"success_rate of another count", replaced("\"success_rate\":0.3333333333333333", "\"success_rate\":1"),
       "\"success_rate\" is not"},
      {"success_rate not a number", replaced("\"success_rate\":0.3333333333333333", "\"success_rate\":\"1/3\""),
       "field \"success_rate\" is not a number"},
      // The winner against its settings.
      {"a chromosome too short", replaced(kSolution, "uu"), "\"chromosome\" does not hold 46 symbols"},
      {"a head the chromosome does not fit", Changed([](ExecutionRecord& r) { r.settings->head = 14; }),
       "\"chromosome\" does not hold 43 symbols"},
      {"a symbol of no alphabet", replaced(kSolution, WithSymbol(kSolution, 20, 'b')),
       "the winner's chromosome holds a symbol that is not of the variant's alphabet at position 20"},
      {"terminals without 3", Changed([](ExecutionRecord& r) { SetTerminalEntries(*r.settings, "cau1"); }),
       "not of the variant's alphabet at position 6"},
      {"functions without I", Changed([](ExecutionRecord& r) { SetFunctionEntries(*r.settings, "AOX"); }),
       "not of the variant's alphabet at position 0"},
      {"a function in the tail", replaced(kSolution, WithSymbol(kSolution, 20, 'A')),
       "the winner's chromosome holds a function in the tail of a gene of head 15, at position 20"},
      {"another expression", replaced(kSolutionExpression, "u"),
       "the winner's \"expression\" is not the expression of its chromosome"},
      {"an expression of another linking", Changed([](ExecutionRecord& r) {
         r.settings->genes = 2;
         r.settings->linking = 'O';
         r.firstWinner->chromosome = kSolution + kSolution;
         r.firstWinner->expression = "A(" + kSolutionExpression + ", " + kSolutionExpression + ")";
       }),
       "is not the expression of its chromosome"},
      {"a chromosome that misses cases", Changed([](ExecutionRecord& r) { WinWith(r, WithSymbol(kSolution, 4, 'a')); }),
       "the winner's chromosome answers 100 of 128 cases of the record's target, so it scores 100, not 128"},
      {"another target", Changed([](ExecutionRecord& r) { r.settings->target = FindNamedRule("gkl")->rule; }),
       "the winner's chromosome answers"},
      {"a winner lacking terminals the coverage asks for", Changed([&](ExecutionRecord& r) {
         r.settings->target = onlyC;
         WinWith(r, "Acc" + std::string(43, 'c'));
       }),
       "the winner's chromosome lacks a terminal that coverage=all asks for, so it scores 0, not 128"},
      // Density records: each individual scored again on its own generation's rows.
      {"a density record of another seed, whose rows are others",
       ChangedDensity([](ExecutionRecord& r) { r.seed = 3; }),
       "the winner's chromosome classifies 126 of the 128 rows of generation 18, so it scores 126, not 128"},
      {"a first winner that misses rows", ChangedDensity([](ExecutionRecord& r) {
         const std::string unsolved = r.runs[2].lastBest->chromosome;
         Give(r, &RunRecord::winner, unsolved, 0);
         r.firstWinner->chromosome = r.runs[0].winner->chromosome;
         r.firstWinner->expression = r.runs[0].winner->expression;
       }),
       "the winner's chromosome classifies 122 of the 128 rows of generation 18, so it scores 122, not 128"},
      {"a run's winner that misses rows",
       ChangedDensity([](ExecutionRecord& r) { Give(r, &RunRecord::winner, r.runs[2].lastBest->chromosome, 1); }),
       "the winner's chromosome classifies 122 of the 128 rows of generation 24, so it scores 122, not 128 in run 1"},
      {"a last best of another run", ChangedDensity([](ExecutionRecord& r) {
         Give(r, &RunRecord::lastBest, r.runs[0].lastBest->chromosome, 2);
         r.runs[2].bestRule = r.runs[0].bestRule;
       }),
       "the last best's chromosome scores 127 but the run's last \"best_fitness\" is 126 in run 2"},
      {"a last best's fitness not that of its generation's rows",
       ChangedDensity([](ExecutionRecord& r) { ++r.runs[2].bestFitness.back(); }),
       "the last best's chromosome scores 126 but the run's last \"best_fitness\" is 127 in run 2"},
      // The best rule: the last best's, on the test rows of the settings.
      {"a best rule of another rule",
       ChangedDensity([](ExecutionRecord& r) { r.runs[1].bestRule->rule = kClassicRule; }),
       "\"best_rule\" is " + RuleHex(kClassicRule) + ", not the rule of the last best's chromosome in run 1"},
      {"a best rule of another run's last best",
       ChangedDensity([](ExecutionRecord& r) { r.runs[1].bestRule = r.runs[2].bestRule; }),
       "not the rule of the last best's chromosome in run 1"},
      {"fewer test rows than the settings'", ChangedDensity([](ExecutionRecord& r) { r.runs[2].bestRule->rows = 299; }),
       "\"best_rule\" measures 299 rows but the settings' test_rows is 300 in run 2"},
      {"other test rows in the settings", ChangedDensity([](ExecutionRecord& r) { r.settings->testRows = 10000; }),
       "\"best_rule\" measures 300 rows but the settings' test_rows is 10000 in run 0"},
      {"more rows classified than measured",
       ChangedDensity([](ExecutionRecord& r) { r.runs[0].bestRule->classified = 301; }),
       "\"best_rule\" classifies 301 of its 300 rows in run 0"},
      {"a share that is not classified / rows",
       WithShare(ChangedDensity([](ExecutionRecord& r) { r.runs[0].bestRule->classified = 150; }), "0.51"),
       "\"share\" of \"best_rule\" is not \"classified\" / \"rows\" (150 / 300) in run 0"},
      {"a share rounded",
       WithShare(ChangedDensity([](ExecutionRecord& r) { r.runs[0].bestRule->classified = 100; }), "0.333"),
       "(100 / 300) in run 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string says = Refusal(c.line);
    EXPECT_NE(says.find(c.says), std::string::npos) << "refusal: '" << says << "'";
  }
}

TEST(CheckRecord, TakesWhatAnExecutionCanWrite) {
  // What the density fixture must hold for the cases to test what they say.
  const ExecutionRecord& density = DensityRecord();
  ASSERT_EQ(density.runs.size(), 3u);
  ASSERT_EQ(density.runs[0].firstSuccess, 18);
  ASSERT_EQ(density.runs[1].firstSuccess, 24);
  ASSERT_FALSE(density.runs[2].firstSuccess);
  const std::vector<int>& best = density.runs[0].bestFitness;
  ASSERT_NE(std::adjacent_find(best.begin(), best.end(), std::greater<>()), best.end()) << "no fall in run 0";
  const Rule onlyC = RuleOfExpression("c");
  const struct {
    const char* name;
    std::string line;
  } cases[] = {
      {"the fixture", ToJsonLine(Valid())},
      {"1 and the first fitness above the threshold", Replaced(ToJsonLine(Valid()), "[1,100,112]", "[1,97,112]")},
      {"any fitness at a threshold of 0", Changed([](ExecutionRecord& r) {
         r.settings->hitThreshold = 0;
         r.runs[0].bestFitness = {2, 50, 96};
       })},
      {"a threshold of 1", Changed([](ExecutionRecord& r) {
         r.settings->hitThreshold = 1;
         r.runs[0].bestFitness = {1, 2, 3};
       })},
      {"two genes joined by OR", Changed([](ExecutionRecord& r) {
         r.settings->genes = 2;
         r.settings->linking = 'O';
         WinWith(r, kSolution + kSolution);
       })},
      {"a winner of fewer terminals without the coverage check", Changed([&](ExecutionRecord& r) {
         r.settings->target = onlyC;
         r.settings->coverAll = false;
         WinWith(r, "Acc" + std::string(43, 'c'));
       })},
      {"a line without success_rate", Replaced(ToJsonLine(Valid()), "\"success_rate\":0.3333333333333333,", "")},
      {"a record without settings", ToJsonLine(SolvedRecord(3))},
      {"a density record, whose best falls as the rows change", ToJsonLine(DensityRecord())},
      {"a density record's share of every row and of none", ChangedDensity([](ExecutionRecord& r) {
         r.runs[0].bestRule->classified = 300;
         r.runs[1].bestRule->classified = 0;
       })},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Refusal(c.line), "");
  }
}

// Valid() as version 2 writes it, with a fourth run that succeeds at its
// generation 2: every run's last best and both runs' winners, the first
// winner the winner of run 1.
ExecutionRecord ValidWithIndividuals() {
  ExecutionRecord record = Valid();
  record.settings->runs = 4;
  record.runs[2].bestFitness = {104, 112, 120};
  record.runs.push_back({2, {104, 120, 128}, 0, {}, {}});
  record.successfulRuns = 2;
  GiveRunsIndividuals(record);
  return record;
}

std::string ChangedWithIndividuals(const std::function<void(ExecutionRecord&)>& change) {
  ExecutionRecord record = ValidWithIndividuals();
  change(record);
  return ToJsonLine(record);
}

TEST(CheckRecord, HoldsEachRunsIndividualsToWhatTheRunDid) {
  ASSERT_EQ(Refusal(ToJsonLine(ValidWithIndividuals())), "");
  const Shape shape = SmallShape(4, 3);
  const std::string scores120 = ChromosomeScoring(120);
  const struct {
    const char* name;
    std::string line;
    const char* says;
  } cases[] = {
      // The winners' places.
      {"no winner in a run that succeeds", ChangedWithIndividuals([](ExecutionRecord& r) { r.runs[3].winner.reset(); }),
       "\"winner\" is null but the run reaches 128 at generation 2 in run 3"},
      {"a winner in a run that never succeeds",
       ChangedWithIndividuals([](ExecutionRecord& r) { r.runs[2].winner = r.runs[3].winner; }),
       "\"winner\" is given but the run never reaches 128 in run 2"},
      {"a winner before the first success",
       ChangedWithIndividuals([](ExecutionRecord& r) { r.runs[3].winner->generation = 1; }),
       "\"winner\" is at generation 1 but the run first reaches 128 at generation 2 in run 3"},
      {"a winner after the first success",
       ChangedWithIndividuals([](ExecutionRecord& r) { r.runs[3].winner->generation = 3; }),
       "\"winner\" is at generation 3 but the run first reaches 128 at generation 2 in run 3"},
      {"a first winner that is not its run's", ChangedWithIndividuals([&](ExecutionRecord& r) {
         r.firstWinner->chromosome = SolutionFor(shape);
         r.firstWinner->expression = ReadableChromosome(SolutionFor(shape), 15, 1, 'A');
       }),
       "\"first_winner\" is not the \"winner\" of run 1"},
      // The winners as individuals of the settings that score the maximum.
      {"a winner that misses cases",
       ChangedWithIndividuals([&](ExecutionRecord& r) { r.runs[3].winner = IndividualOf(2, scores120, shape); }),
       "the winner's chromosome answers 120 of 128 cases of the record's target, so it scores 120, not 128 in run 3"},
      {"a winner's expression not its own",
       ChangedWithIndividuals([](ExecutionRecord& r) { r.runs[3].winner->expression = "u"; }),
       "the winner's \"expression\" is not the expression of its chromosome in run 3"},
      {"a winner of a symbol of no alphabet",
       ChangedWithIndividuals([](ExecutionRecord& r) { r.runs[3].winner->chromosome[20] = 'b'; }),
       "the winner's chromosome holds a symbol that is not of the variant's alphabet at position 20 in run 3"},
      // The last bests.
      {"a last best of another generation",
       ChangedWithIndividuals([](ExecutionRecord& r) { r.runs[0].lastBest->generation = 1; }),
       "\"last_best\" is at generation 1 but the run's last generation is 2 in run 0"},
      {"a last best of another fitness",
       ChangedWithIndividuals([&](ExecutionRecord& r) { r.runs[0].lastBest = IndividualOf(2, scores120, shape); }),
       "the last best's chromosome scores 120 but the run's last \"best_fitness\" is 112 in run 0"},
      {"a last best that solves an unsolved run",
       ChangedWithIndividuals([](ExecutionRecord& r) { r.runs[2].lastBest = r.runs[3].lastBest; }),
       "the last best's chromosome scores 128 but the run's last \"best_fitness\" is 120 in run 2"},
      {"a last best that does not solve a solved run",
       ChangedWithIndividuals([](ExecutionRecord& r) { r.runs[3].lastBest = r.runs[2].lastBest; }),
       "the last best's chromosome scores 120 but the run's last \"best_fitness\" is 128 in run 3"},
      {"a last best too short",
       ChangedWithIndividuals([](ExecutionRecord& r) { r.runs[2].lastBest->chromosome.pop_back(); }),
       "\"chromosome\" does not hold 46 symbols in run 2"},
      {"a last best with a function in the tail",
       ChangedWithIndividuals([](ExecutionRecord& r) { r.runs[2].lastBest->chromosome[20] = 'A'; }),
       "the last best's chromosome holds a function in the tail of a gene of head 15, at position 20 in run 2"},
      {"a last best's expression not its own",
       ChangedWithIndividuals([](ExecutionRecord& r) { r.runs[2].lastBest->expression = "u"; }),
       "the last best's \"expression\" is not the expression of its chromosome in run 2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Refusal(c.line), c.says);
  }
}

// Records of real executions of variants whose winners stand on every rule
// the check applies: several genes and linkings, thresholds, coverage, targets,
// terminals and functions.
TEST(CheckRecord, TakesEveryRecordOfRealExecutions) {
  const std::vector<std::vector<std::string>> variants = {
      {"head=5", "genes=3", "linking=X", "target=gkl"},
      {"genes=2", "linking=D", "coverage=none", "target=(c AND u) OR a"},
      {"genes=2", "linking=R", "coverage=none", "target=c XOR a"},
      {"hit_threshold=0", "target=gkl"},
      {"hit_threshold=127", "target=gkl"},
      {"terminals=cbau123", "coverage=none", "target=majority"},
      {"functions=AOX", "coverage=none", "target=a XOR 3"},
  };
  int winners = 0;
  for (const auto& settings : variants) {
    Shape shape = SmallShape(4, 40);
    for (const std::string& setting : settings) {
      const auto equals = setting.find('=');
      ReadSetting(shape, SettingNamed(setting.substr(0, equals)), setting.substr(equals + 1));
    }
    for (const std::uint32_t seed : {1u, 2u}) {
      const std::string line = ToJsonLine(RecordExecution(seed, shape));
      SCOPED_TRACE(line.substr(0, 400));
      EXPECT_EQ(Refusal(line), "");
      EXPECT_TRUE(line.starts_with("{\"seed\":" + std::to_string(seed) + ",\"record\":2,"));
      EXPECT_EQ(Count(line, "\"last_best\":{"), 4u);
      winners += static_cast<int>(Count(line, "\"winner\":{"));
    }
  }
  EXPECT_GE(winners, 14) << "the winner's checks ran on too few winners to tell";
}

// Records of real density executions, whose individuals the checks score
// again on their generations' rows: rings small enough for runs to succeed,
// several genes, a threshold, fewer rows than 128 and a short step limit.
TEST(CheckRecord, TakesEveryRecordOfRealDensityExecutions) {
  const std::vector<std::vector<std::string>> variants = {
      {"cells=9", "terminals=cbau123", "coverage=none"},
      {"cells=7", "terminals=cbau123", "coverage=none", "genes=2", "linking=O"},
      {"cells=9", "terminals=cbau123", "coverage=none", "head=5", "functions=AOIM", "hit_threshold=100"},
      {"cells=21", "rows=64", "steps=10", "test_rows=200"},
  };
  int winners = 0;
  for (const auto& settings : variants) {
    Shape shape = SmallShape(4, 30);
    shape.fitness = FitnessKind::kDensity;
    shape.hitThreshold = DefaultHitThreshold(shape);
    shape.testRows = 500;
    for (const std::string& setting : settings) {
      const auto equals = setting.find('=');
      ReadSetting(shape, SettingNamed(setting.substr(0, equals)), setting.substr(equals + 1));
    }
    ASSERT_NO_THROW(CheckShape(shape));
    for (const std::uint32_t seed : {1u, 2u}) {
      const std::string line = ToJsonLine(RecordExecution(seed, shape));
      SCOPED_TRACE(line.substr(0, 400));
      EXPECT_EQ(Refusal(line), "");
      EXPECT_EQ(Count(line, "\"best_rule\":{"), 4u);
      winners += static_cast<int>(Count(line, "\"winner\":{"));
    }
  }
  EXPECT_GE(winners, 8) << "the winner's checks ran on too few winners to tell";
}

}  // namespace
}  // namespace gep::lab
