// gep-lab automaton end to end: the figures it prints and writes are those of
// the measurement, the symmetries of the task hold in them, and bad input is
// one line and no file.
#include "lab/commands/automaton_command.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "lab/analysis/rule_program.hpp"
#include "lab/analysis/statistics.hpp"
#include "lab/commands/density_lines.hpp"
#include "lab/common/fixed_text.hpp"
#include "lab/record_lines.hpp"
#include "lab/records/record_json.hpp"
#include "lab/rendering/space_time_diagram.hpp"
#include "lab/run_lab.hpp"
#include "lab/settings/settings_codec.hpp"
#include "lab/study_records.hpp"
#include "lab/text_captures.hpp"
#include "lab/unsolved_line.hpp"
#include "support/files.hpp"
#include "support/temp_files_test.hpp"

namespace gep::lab {
namespace {

using test_support::DirectorySnapshot;
using test_support::ReadFile;

std::string GoldenSweep() {
  return ReadFile(std::filesystem::path(GEP_SOURCE_DIR).parent_path() / "tests" / "data" /
                  "classic_sweep_seeds_3-4.jsonl");
}

// The rule with cells c, b, a swapped with 3, 2, 1: the ring read the other way.
Rule Mirror(const Rule& rule) {
  return RuleOf([&](int n) {
    int mirrored = 0;
    for (int bit = 0; bit < kCellCount; ++bit) mirrored |= ((n >> bit) & 1) << (kCellCount - 1 - bit);
    return rule.Output(mirrored);
  });
}

// The rule with 0s and 1s swapped, in and out.
Rule Conjugate(const Rule& rule) {
  return RuleOf([&](int n) { return !rule.Output(~n & (kPatternCount - 1)); });
}

struct TextFigures {
  std::string label;
  std::uint64_t correct = 0, rows = 0, wrongUniform = 0, cycling = 0, unsettled = 0;
  double low = 0.0, high = 0.0;
};

std::uint64_t Count(std::string grouped) {
  std::erase(grouped, ',');
  return std::stoull(grouped);
}

// Every rule's two lines of the text, in order.
std::vector<TextFigures> ReadText(const std::string& text) {
  std::vector<TextFigures> found;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    const auto first = test_support::Captures("{}: {} of {} rows classified, {}% [{}%, {}%] (95% Wilson)", line);
    if (!first) continue;
    std::string next;
    std::getline(lines, next);
    const auto second = test_support::Captures("  wrong and uniform {} · cycling {} · unsettled {}", next);
    if (!second) continue;
    const std::vector<std::string>& a = *first;
    const std::vector<std::string>& b = *second;
    found.push_back({a[0], Count(a[1]), Count(a[2]), Count(b[0]), Count(b[1]), Count(b[2]), std::stod(a[4]) / 100,
                     std::stod(a[5]) / 100});
  }
  return found;
}

class AutomatonTest : public test_support::TempFilesTest {
 protected:
  LabResult Run(std::vector<std::string> args) {
    args.insert(args.begin(), "automaton");
    return RunLabWith(args);
  }
  // The figures of one rule, which must be measured.
  TextFigures Measured(const std::string& rule, std::vector<std::string> options) {
    options.insert(options.begin(), rule);
    const LabResult r = Run(options);
    EXPECT_EQ(r.status, 0) << r.err;
    const std::vector<TextFigures> figures = ReadText(r.out);
    EXPECT_EQ(figures.size(), 1u) << r.out;
    return figures.empty() ? TextFigures{} : figures.front();
  }
};

// The text, the CSV row and the JSON line all give the counts the measurement
// gives on the same settings, for a name and for an expression.
TEST_F(AutomatonTest, WritesTheMeasurementsCounts) {
  const LabResult r =
      Run({"gkl", "IF u THEN MAJ(u, 1, 3) ELSE MAJ(c, a, u)", "--cells", "21", "--rows", "300", "--density", "uniform",
           "--steps", "30", "--seed", "7", "--csv", Path("m.csv"), "--json", Path("m.jsonl")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(r.out.starts_with("21 cells, 30 steps at most, uniform density, 300 rows of seed 7\n")) << r.out;

  const Rule gkl = FindNamedRule("gkl")->rule;
  const DensitySettings settings{.cells = 21, .rows = 300, .density = Density::kUniform, .steps = 30, .seed = 7};
  const OutcomeCounts expected = MeasureDensity(ProgramOfRule(gkl), gkl, settings);
  ASSERT_EQ(expected.Rows(), 300u);
  const Interval interval = WilsonInterval(expected.correct, expected.Rows());

  const std::vector<TextFigures> text = ReadText(r.out);
  ASSERT_EQ(text.size(), 2u) << r.out;
  EXPECT_EQ(text[0].label, "gkl");
  EXPECT_EQ(text[1].label, "IF u THEN MAJ(u, 1, 3) ELSE MAJ(c, a, u)");
  for (const TextFigures& t : text) {
    EXPECT_EQ(t.correct, expected.correct);
    EXPECT_EQ(t.rows, 300u);
    EXPECT_EQ(t.wrongUniform, expected.wrongUniform);
    EXPECT_EQ(t.cycling, expected.cycling);
    EXPECT_EQ(t.unsettled, expected.unsettled);
    EXPECT_NEAR(t.low, interval.low, 0.00005);
    EXPECT_NEAR(t.high, interval.high, 0.00005);
  }

  const std::vector<std::string> csv = LinesOf(ReadFile(Path("m.csv")));
  ASSERT_EQ(csv.size(), 3u);
  EXPECT_EQ(csv[0], kDensityCsvHeader);
  // The figures after the label, field by field.
  std::string figures;
  for (const std::string& field :
       {RuleHex(gkl), std::string("21"), std::string("30"), std::string("300"), std::string("uniform"),
        std::string("7"), std::to_string(expected.correct), Fixed(static_cast<double>(expected.correct) / 300.0, 6),
        Fixed(interval.low, 6), Fixed(interval.high, 6), std::to_string(expected.wrongUniform),
        std::to_string(expected.cycling), std::to_string(expected.unsettled)})
    figures += ',' + field;
  EXPECT_EQ(csv[1], "gkl" + figures);
  EXPECT_EQ(csv[2], "\"IF u THEN MAJ(u, 1, 3) ELSE MAJ(c, a, u)\"" + figures);

  const std::vector<std::string> json = LinesOf(ReadFile(Path("m.jsonl")));
  ASSERT_EQ(json.size(), 2u);
  const nlohmann::json line = nlohmann::json::parse(json[1]);
  std::vector<std::string> keys;
  for (const auto& [key, value] : line.items()) keys.push_back(key);
  EXPECT_EQ(keys.size(), 14u);
  EXPECT_EQ(line["rule"], "IF u THEN MAJ(u, 1, 3) ELSE MAJ(c, a, u)");
  EXPECT_EQ(line["hex"], RuleHex(gkl));
  EXPECT_EQ(line["cells"], 21);
  EXPECT_EQ(line["steps"], 30);
  EXPECT_EQ(line["rows"], 300);
  EXPECT_EQ(line["density"], "uniform");
  EXPECT_EQ(line["seed"], 7);
  EXPECT_EQ(line["correct"], expected.correct);
  EXPECT_DOUBLE_EQ(line["share"].get<double>(), static_cast<double>(expected.correct) / 300.0);
  EXPECT_DOUBLE_EQ(line["share_low"].get<double>(), interval.low);
  EXPECT_DOUBLE_EQ(line["share_high"].get<double>(), interval.high);
  EXPECT_EQ(line["wrong_uniform"], expected.wrongUniform);
  EXPECT_EQ(line["cycling"], expected.cycling);
  EXPECT_EQ(line["unsettled"], expected.unsettled);
}

// Twice the cells by default; a file on standard output moves the text to the
// error stream.
TEST_F(AutomatonTest, DefaultsAndAFileOnStandardOutput) {
  const LabResult r = Run({"classic", "--rows", "200", "--csv", "-"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.err.starts_with("149 cells, 298 steps at most, binomial density, 200 rows of seed 1\n")) << r.err;
  EXPECT_EQ(ReadText(r.err).size(), 1u);
  EXPECT_TRUE(r.out.starts_with(std::string(kDensityCsvHeader) + "\nclassic," + RuleHex(kClassicRule) +
                                ",149,298,200,binomial,1,"))
      << r.out;
}

TEST_F(AutomatonTest, SameOutputForAnyNumberOfJobs) {
  const std::vector<std::string> rules = {"gkl", "classic", "majority", "MAJ(a, u, 1) XOR c"};
  std::vector<std::string> outputs;
  for (const std::string jobs : {"1", "2"}) {
    std::vector<std::string> args = rules;
    args.insert(args.end(), {"--cells", "59", "--rows", "1000", "--jobs", jobs, "--json", "-"});
    const LabResult r = Run(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadText(r.err).size(), rules.size()) << r.err;
    outputs.push_back(r.out + r.err);
  }
  EXPECT_EQ(outputs[0], outputs[1]);
}

// The winners of a file, each by its variant and seed; a record without one
// is counted, not measured.
TEST_F(AutomatonTest, MeasuresTheWinnersOfARecordsFile) {
  const std::string golden = GoldenSweep();
  const std::string from = Write("s.jsonl", golden + UnsolvedLine(5) + "\n" + UnsolvedLine(6) + "\n");
  const LabResult r = Run({"gkl", "--from", from, "--cells", "21", "--rows", "128", "--csv", Path("w.csv")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("\n2 records without a winner skipped\n"), std::string::npos) << r.out;
  const std::vector<TextFigures> text = ReadText(r.out);
  ASSERT_EQ(text.size(), 3u) << r.out;
  EXPECT_EQ(text[0].label, "gkl");
  EXPECT_EQ(text[1].label, "classic seed 3");
  EXPECT_EQ(text[2].label, "classic seed 4");
  // Both winners solved the classic target: their rows are the classic rule's.
  const std::vector<std::string> csv = LinesOf(ReadFile(Path("w.csv")));
  ASSERT_EQ(csv.size(), 4u);
  EXPECT_TRUE(csv[2].starts_with("classic seed 3," + RuleHex(kClassicRule) + ",")) << csv[2];
  EXPECT_TRUE(csv[3].starts_with("classic seed 4," + RuleHex(kClassicRule) + ",")) << csv[3];
}

// Records of several variants are named as every other command names them.
TEST_F(AutomatonTest, NamesTheWinnersOfSeveralVariants) {
  const auto variant = [](const std::string& name, const std::string& value) {
    Shape shape = StudyShape(50);
    ReadSetting(shape, SettingNamed(name), value);
    CompleteShape(shape, false, false);
    return shape;
  };
  const Shape gkl = variant("target", "gkl");
  Shape threeGenes = variant("genes", "3");
  threeGenes.linking = 'O';
  const std::string from = Write("v.jsonl", StudyLines({StudyExecution(2, gkl, {1, {}, {}, {}, {}}),
                                                        StudyExecution(1, threeGenes, {{}, 3, {}, {}, {}}),
                                                        StudyExecution(2, threeGenes, {{}, {}, {}, {}, {}})}));
  const LabResult r = Run({"--from", from, "--cells", "21", "--rows", "128"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<TextFigures> text = ReadText(r.out);
  ASSERT_EQ(text.size(), 2u) << r.out;
  EXPECT_EQ(text[0].label, "target=gkl genes=1 seed 2");
  EXPECT_EQ(text[1].label, "target=classic genes=3 linking=O seed 1");
  EXPECT_NE(r.out.find("\n1 record without a winner skipped\n"), std::string::npos) << r.out;
}

TEST_F(AutomatonTest, WritesTheDiagramOfOneRule) {
  const LabResult r = Run({"gkl", "--cells", "21", "--rows", "128", "--diagram", Path("d.png"), "--densities",
                           "0.3,0.5,0.7", "--scale", "1"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string png = ReadFile(Path("d.png"));
  EXPECT_EQ(png, SpaceTimePng(
                     FindNamedRule("gkl")->rule,
                     DiagramSettings{.cells = 21, .steps = 42, .densities = {0.3, 0.5, 0.7}, .seed = 1, .scale = 1}));
  EXPECT_TRUE(png.starts_with("\x89PNG\r\n\x1a\n"));
}

// Each refusal is one line and status 2, and leaves the folder as it was.
TEST_F(AutomatonTest, RefusesBadInputWithOneLineAndNoFile) {
  const std::string noWinner = Write("none.jsonl", UnsolvedLine(1) + "\n" + UnsolvedLine(2) + "\n");
  const std::string from = Write("s.jsonl", GoldenSweep());
  const std::string csv = Path("out.csv"), json = Path("out.jsonl"), png = Path("d.png");
  const struct {
    std::vector<std::string> args;
    std::string says;
  } cases[] = {
      {{"gkl", "--cells", "148"}, "--cells 148 is even"},
      {{"gkl", "--cells", "5"}, "--cells 5 is outside 7..1,000,001"},
      {{"gkl", "--cells", "1000003"}, "--cells 1000003 is outside 7..1,000,001"},
      {{"gkl", "--cells", "x1"}, "--cells 'x1' is not a whole number"},
      {{"gkl", "--rows", "0"}, "--rows must be at least 1"},
      {{"gkl", "--rows", "-3"}, "--rows '-3' is not a whole number"},
      {{"gkl", "--steps", "0"}, "--steps must be at least 1"},
      {{"gkl", "--seed", "18446744073709551616"}, "--seed 18446744073709551616 is more than"},
      {{"gkl", "--jobs", "0"}, "--jobs must be at least 1"},
      {{"gkl", "--jobs", "1025"}, "--jobs must be at most 1024"},
      {{"gkl", "--density", "normal"}, "--density 'normal' is neither binomial nor uniform"},
      {{"gkl", "a AND"}, "rule 'a AND' is not a name, 32 hex digits or an expression: the expression ends where"},
      {{"u OR OR"}, "rule 'u OR OR' is not a name, 32 hex digits or an expression: 'OR' at character 6 where"},
      {{}, "no rule to measure: give one or more rules or --from FILE"},
      {{"--from", noWinner}, "no winner in " + noWinner + ": none of its 2 records solved the target"},
      {{"--from", Path("missing.jsonl")}, "cannot"},
      {{"--from", from, "--csv", from}, "--csv"},
      {{"gkl", "--diagram", Path("d.svg")}, "--diagram '" + Path("d.svg") + "' does not end in .png"},
      {{"gkl", "classic", "--diagram", png}, "--diagram draws one rule, and 2 are given"},
      {{"gkl", "--from", from, "--diagram", png}, "--diagram draws one rule, and --from gives the winners of a file"},
      {{"gkl", "--diagram", png, "--densities", "0.5,1"}, "--densities '0.5,1': 1 is not between 0 and 1"},
      {{"gkl", "--diagram", png, "--densities", "0.5,"}, "--densities '0.5,': '' is not a decimal"},
      {{"gkl", "--diagram", png, "--scale", "9"}, "--scale 9 is outside 1..8"},
      {{"gkl", "--densities", "0.5"}, "--densities requires --diagram"},
      {{"gkl", "--cells", "100001", "--diagram", png}, "--diagram: a diagram of "},
  };
  const auto before = DirectorySnapshot(dir_.Path());
  for (const auto& c : cases) {
    std::vector<std::string> args = c.args;
    if (std::find(c.args.begin(), c.args.end(), "--rows") == c.args.end()) args.insert(args.end(), {"--rows", "128"});
    if (std::find(c.args.begin(), c.args.end(), "--csv") == c.args.end())
      args.insert(args.end(), {"--csv", csv, "--json", json});
    const LabResult r = Run(args);
    const std::string where = testing::PrintToString(c.args);
    EXPECT_EQ(r.status, 2) << where;
    EXPECT_EQ(r.out, "") << where;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << where << ": " << r.err;
    EXPECT_TRUE(r.err.starts_with("gep-lab: error: " + c.says)) << where << ": " << r.err;
    EXPECT_EQ(DirectorySnapshot(dir_.Path()), before) << where;
  }
}

// The mirror image and the conjugate of a rule classify as well as the rule:
// the task is the same read the other way round or with 0s and 1s swapped.
// Independent rows (another seed) for each, so the intervals overlap by chance alone.
TEST_F(AutomatonTest, MirrorAndConjugateClassifyAlike) {
  for (const Rule& rule : {FindNamedRule("gkl")->rule, kClassicRule}) {
    const std::vector<std::string> options = {"--rows", "20000", "--jobs", "2"};
    const TextFigures original = Measured(RuleHex(rule), options);
    std::uint64_t seed = 2;
    for (const Rule& other : {Mirror(rule), Conjugate(rule)}) {
      ASSERT_NE(other, rule);
      std::vector<std::string> seeded = options;
      seeded.insert(seeded.end(), {"--seed", std::to_string(seed++)});
      const TextFigures figures = Measured(RuleHex(other), seeded);
      EXPECT_EQ(figures.rows, 20'000u);
      EXPECT_LT(figures.low, original.high) << RuleHex(rule) << " against " << RuleHex(other);
      EXPECT_LT(original.low, figures.high) << RuleHex(rule) << " against " << RuleHex(other);
    }
  }
}

// The published share of GKL on 10^4 binomial rows of 149 cells: 81.6%.
TEST_F(AutomatonTest, GklAtItsPublishedShare) {
  const TextFigures gkl = Measured("gkl", {});
  EXPECT_EQ(gkl.rows, 10'000u);
  EXPECT_LT(gkl.low, 0.816);
  EXPECT_GT(gkl.high, 0.816);
}

}  // namespace
}  // namespace gep::lab
