// A cross design, population by head: every variant named by both settings
// wherever it is named, its own median CPU time, and the note that operator
// rates change with the population and head.
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "base/rules.hpp"
#include "lab/analysis/csv_columns.hpp"
#include "lab/analysis/variant_names.hpp"
#include "lab/record_lines.hpp"
#include "lab/run_lab.hpp"
#include "lab/settings/settings_codec.hpp"
#include "lab/study_records.hpp"
#include "support/files.hpp"
#include "support/temp_files_test.hpp"

namespace gep::lab {
namespace {

using test_support::ReadFile;
using test_support::TempDir;
using test_support::WriteFile;

constexpr auto no = std::nullopt;

class SummaryCrossTest : public test_support::TempFilesTest {
 protected:
};

// --set runs=5 --set generations=5 --set recombinations=10 --vary population=10,20 --vary head=5,7,
// two executions each. CPU times: 0.1 and 0.3 (median 0.2), 0.5 and 0.7 (0.6), 1.0 and none, none at all.
// Pooled over the study the median would be 0.5.
TEST_F(SummaryCrossTest, NamesEveryVariantByBothSettingsAndGivesEachItsCpuTime) {
  const std::vector<std::optional<int>> two = {1, no, no, no, no}, none(5);
  const struct {
    int population, head;
    std::optional<double> cpu1, cpu2;
  } cells[] = {{10, 5, 0.1, 0.3}, {10, 7, 0.5, 0.7}, {20, 5, 1.0, no}, {20, 7, no, no}};
  std::vector<ExecutionRecord> records;
  for (const auto& c : cells) {
    records.push_back(StudyExecution(1, StudyShape(c.population, c.head), two, c.cpu1));
    records.push_back(StudyExecution(2, StudyShape(c.population, c.head), none, c.cpu2));
  }
  const std::string input = Write("cross.jsonl", StudyLines(records));
  const LabResult r = RunLabWith({"summary", input, "--csv", dir_.File("c.csv"), "--svg", dir_.File("c.svg")});
  ASSERT_EQ(r.status, 0) << r.err;

  EXPECT_NE(r.out.find("the baseline is population=10 head=5\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\nEvery variant: runs=5 generations=5 recombinations=10\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("CPU time per execution"), std::string::npos) << "no figure pooled over the variants";
  // Mutations per position: 200 / (10 x 16) = 1.25 at most, 200 / (20 x 22) = 0.4545 at least.
  EXPECT_NE(r.out.find("\nConfounded: the population and head vary while the operator counts per generation stay "
                       "fixed (mutations=200 is_transpositions=10 root_transpositions=10 recombinations=10), so the "
                       "operator rates change with them: from 0.4545 to 1.2500 mutations per position;"),
            std::string::npos)
      << r.out;
  const struct {
    const char* name;
    const char* cpu;
  } rows[] = {{"population=10 head=5", "0.200 s"},
              {"population=10 head=7", "0.600 s"},
              {"population=20 head=5", "1.000 s (1 of 2)"},
              {"population=20 head=7", "-"}};
  const std::string variants = ReadFile(dir_.File("c-variants.csv"));
  const std::string generations = ReadFile(dir_.File("c.csv"));
  const std::string comparisons = ReadFile(dir_.File("c-comparisons.csv"));
  const std::string svg = ReadFile(dir_.File("c.svg"));
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string line = LineStarting(r.out, std::string(row.name) + "  ");
    ASSERT_NE(line, "") << r.out;
    EXPECT_NE(line.find("  " + std::string(row.cpu) + "  1-2"), std::string::npos) << line;
    EXPECT_NE(LineStarting(variants, std::string(row.name) + ","), "") << variants;
    EXPECT_NE(LineStarting(generations, std::string(row.name) + ",0,"), "") << generations;
    EXPECT_NE(svg.find("<title>" + std::string(row.name) + "</title>"), std::string::npos);
  }
  EXPECT_NE(LineStarting(comparisons, "population=20 head=7,population=10 head=5,"), "") << comparisons;
  // The CSV: the median and how many executions it stands for.
  const struct {
    const char* name;
    const char* median;
    const char* executions;
  } cpu[] = {{"population=10 head=5", "0.200", "2"},
             {"population=20 head=5", "1.000", "1"},
             {"population=20 head=7", "", "0"}};
  for (const auto& c : cpu) {
    EXPECT_EQ(CsvField(variants, c.name, "cpu_seconds_median"), c.median) << variants;
    EXPECT_EQ(CsvField(variants, c.name, "cpu_executions"), c.executions) << variants;
  }
}

// With the classic variant among the cells, it keeps its name; the others
// still carry both settings, the classic value included.
TEST(VariantNames, TheClassicKeepsItsNameInACrossDesign) {
  std::vector<Shape> shapes;
  for (const int population : {50, 100})
    for (const int head : {7, 15}) {
      Shape s;
      s.population = population;
      s.head = head;
      shapes.push_back(s);
    }
  EXPECT_EQ(VariantNames(shapes), (std::vector<std::string>{"population=50 head=7", "population=50 head=15",
                                                            "population=100 head=7", "classic"}));
  EXPECT_EQ(SharedSettingsLeftOut(shapes), "");
  // One setting varied: a variant is named by how it differs from the classic.
  const std::vector<Shape> heads = {shapes[0], shapes[1]};
  EXPECT_EQ(VariantNames(heads), (std::vector<std::string>{"population=50 head=7", "population=50"}));
  EXPECT_EQ(SharedSettingsLeftOut(heads), "");
}

// A design that crosses the threshold with a mutation rate: a variant given
// no rate is named without one, not by an empty value.
TEST(VariantNames, ARateNotGivenNamesNothing) {
  std::vector<Shape> shapes;
  for (const bool rate : {false, true})
    for (const int threshold : {0, 96}) {
      Shape s;
      s.hitThreshold = threshold;
      if (rate) s.mutationRate = 43478300;  // 0.0434783
      shapes.push_back(s);
    }
  EXPECT_EQ(VariantNames(shapes),
            (std::vector<std::string>{"hit_threshold=0", "classic", "hit_threshold=0 mutation_rate=0.0434783",
                                      "hit_threshold=96 mutation_rate=0.0434783"}));
}

// A study of genes and their linking: the variant of one gene, which joins
// nothing, is not named by a linking it was never given.
TEST(VariantNames, OneGeneIsNotNamedByALinking) {
  std::vector<Shape> shapes(3);
  shapes[0].target = shapes[1].target = shapes[2].target = FindNamedRule("parity6")->rule;
  shapes[1].genes = shapes[2].genes = 3;
  shapes[1].head = shapes[2].head = 5;
  shapes[2].linking = 'O';
  EXPECT_EQ(VariantNames(shapes),
            (std::vector<std::string>{"head=15 genes=1", "head=5 genes=3 linking=A", "head=5 genes=3 linking=O"}));
}

}  // namespace
}  // namespace gep::lab

namespace gep::lab {
namespace {

// A study of one setting that is not a number still gets its panel of rates
// by setting: the variants stand in their order, each with its value.
TEST_F(SummaryCrossTest, DrawsTheRatesOfASettingOfLettersInTheVariantsOrder) {
  const struct {
    std::vector<std::string> settings;  // one --set per variant
    std::vector<std::string> ticks;
  } cases[] = {
      {{"linking=A", "linking=O"}, {"A", "O"}},
      {{"target=classic", "target=gkl"}, {"gkl", "classic"}},  // gkl's rule sorts first
      {{"coverage=all", "coverage=none"}, {"all", "none"}},
      {{"functions=AOIM", "functions=AOIMX"}, {"AOIM", "AOIMX"}},
      // 23 mutations sort before 200; the variant of no rate has no value.
      {{"mutations=200", "mutation_rate=0.05"}, {"0.05", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.settings.back());
    std::vector<ExecutionRecord> records;
    for (std::size_t i = 0; i < c.settings.size(); ++i) {
      Shape shape = StudyShape(10);
      if (c.settings[i].starts_with("linking")) shape.genes = 2;
      const std::size_t equals = c.settings[i].find('=');
      ReadSetting(shape, SettingNamed(c.settings[i].substr(0, equals)), c.settings[i].substr(equals + 1));
      SetCountsFromRates(shape);
      records.push_back(StudyExecution(static_cast<std::uint32_t>(i + 1), shape, {1, no, no, no, no}));
    }
    const std::string input = Write("study.jsonl", StudyLines(records));
    const LabResult r = RunLabWith({"summary", input, "--svg", dir_.File("study.svg")});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string svg = ReadFile(dir_.File("study.svg"));
    const auto panel = svg.find("<g class=\"rate-by-setting");
    ASSERT_NE(panel, std::string::npos);
    std::vector<std::string> ticks;
    const std::string mark = "class=\"x-tick\"";
    for (auto at = svg.find(mark, panel); at != std::string::npos && at < svg.find("</g>", panel);
         at = svg.find(mark, at + 1)) {
      const auto open = svg.find('>', at) + 1;
      ticks.push_back(svg.substr(open, svg.find('<', open) - open));
    }
    EXPECT_EQ(ticks, c.ticks);
  }
}

}  // namespace
}  // namespace gep::lab
