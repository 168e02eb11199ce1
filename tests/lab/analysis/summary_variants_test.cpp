/*
 * Checks the summary command on records that mix executions of different settings, called
 * variants: the printed report, the per-generation CSV, its sibling variants and comparisons
 * tables, the SVG chart, and the errors. Execution builds records with chosen first-success
 * generations through StudyExecution, and Lines serialises them as JSON lines into temporary input
 * files. The fixture's Summary runs SummariseFiles on those files, captures both streams and reads
 * back every output by its tag. ParseCsv splits tables for column checks, and Changed rewrites the
 * frozen kBefore report with LineChange entries so that each departure from it carries its reason.
 */
#include "lab/analysis/summary_variants.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "lab/commands/summary_command.hpp"
#include "lab/common/lab_error.hpp"
#include "lab/record_lines.hpp"
#include "lab/records/record_json.hpp"
#include "lab/rendering/csv.hpp"
#include "lab/study_records.hpp"
#include "lab/well_formed_xml.hpp"
#include "support/files.hpp"
#include "support/temp_files_test.hpp"

namespace gep::lab {
namespace {

using test_support::ReadFile;
using test_support::TempDir;
using test_support::WriteFile;

// Every run of the settings and every generation: best fitness 100 until the
// first success, 128 from then on. The runs after `firsts` do not succeed.
ExecutionRecord Execution(std::uint32_t seed, std::optional<Shape> settings, std::vector<std::optional<int>> firsts) {
  // Pads the list with nullopt, a run without success, or cuts it to the runs of the settings. The
  // classic variant takes the default Shape's runs, which the reports below count as 100 per
  // execution.
  firsts.resize(static_cast<std::size_t>(settings.value_or(Shape{}).runs));
  // The record is built from the shape even for the classic variant, and only then does the
  // optional replace its settings. This order leaves nullopt as the marker of the classic variant
  // while value_or has already read the shape.
  ExecutionRecord record = StudyExecution(seed, settings.value_or(Shape{}), firsts);
  record.settings = std::move(settings);
  return record;
}

// The worked example of the guide: 10 runs of a population of 10 over 5
// generations, first successes at 1, 2, 2 and 4: effort 390 at generation 2.
Shape Small() {
  // Five runs per execution, so the two executions of Small in Interleaved give the ten runs.
  Shape s;
  s.runs = 5;
  s.generations = 5;
  s.population = 10;
  s.recombinations = 10;
  return s;
}

// Only the head is set, so the variant is named by that one setting, for example "head=5".
Shape Head(int head) {
  Shape s;
  s.head = head;
  return s;
}

// Shorthand for a run that never succeeds.
constexpr auto no = std::nullopt;

// The small variant (4 of 10 runs) and the classic one (20 of 200, all at
// generation 3), two executions each, seeds 1 and 2 in both.
std::vector<ExecutionRecord> Interleaved() {
  // The variants alternate so that grouping cannot rely on records being adjacent. Seed 1 and seed
  // 2 each appear once in each variant, which is allowed. Small: successes at 1, 2, 2 and 4 of 10
  // runs, mean 2.25. Classic: 20 of the first execution's padded 100 runs at generation 3, none in
  // the second, giving 20 of 200.
  return {
      Execution(1, Small(), {1, no, 2, no, no}),
      Execution(1, std::nullopt, std::vector<std::optional<int>>(20, 3)),
      Execution(2, Small(), {2, 4, no, no, no}),
      Execution(2, std::nullopt, {no, no, no, no, no}),
  };
}

// One newline-terminated JSON line per record, in the order given.
std::string Lines(const std::vector<ExecutionRecord>& records) {
  std::string text;
  for (const ExecutionRecord& record : records) text += ToJsonLine(record) + "\n";
  return text;
}

// Comma-separated rows, checked to have as many fields as the header.
std::vector<std::vector<std::string>> ParseCsv(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    // Starts with one empty field, so "a,,b" gives three fields and an empty line gives one.
    std::vector<std::string> fields(1);
    for (const char c : line) {
      if (c == ',') fields.emplace_back();
      else fields.back().push_back(c);
    }
    // The first row is taken as the header; a row of another width is a non-fatal failure, and the
    // row is still kept.
    if (!rows.empty()) {
      EXPECT_EQ(fields.size(), rows.front().size()) << line;
    }
    rows.push_back(fields);
  }
  return rows;
}

class SummaryVariantsTest : public test_support::TempFilesTest {
 protected:
  // The texts of both streams and of the four tables and chart written by one summary.
  struct Output {
    std::string out, err, csv, variants, comparisons, svg;
  };
  // The tag names the CSV and SVG in the temporary directory, so outputs of separate calls in one
  // test stay apart.
  Output Summary(std::vector<std::string> inputs, const std::string& tag) {
    SummaryOptions options;
    options.inputs = std::move(inputs);
    options.csv = dir_.File(tag + ".csv");
    options.svg = dir_.File(tag + ".svg");
    std::ostringstream out, err;
    // The report and messages are captured in out and err instead of the process's streams.
    SummariseFiles(options, {nullptr, &out, &err, false});
    // The sibling tables exist only for some inputs; "(none)" tells a missing file apart from an
    // empty one.
    const auto optional = [&](const std::string& name) {
      return std::filesystem::exists(dir_.File(name)) ? ReadFile(dir_.File(name)) : std::string("(none)");
    };
    return {out.str(),
            err.str(),
            ReadFile(*options.csv),
            optional(tag + "-variants.csv"),
            optional(tag + "-comparisons.csv"),
            ReadFile(*options.svg)};
  }
  // Returns the message of a LabError thrown while summarising, or "no error"; any other exception
  // propagates to the test.
  std::string ErrorOf(std::vector<std::string> inputs) {
    try {
      Summary(std::move(inputs), "error");
    } catch (const LabError& e) {
      return e.what();
    }
    return "no error";
  }
};

// Wilson intervals 0.1682..0.6873 (4 of 10) and 0.0657..0.1494 (20 of 200); the
// difference 0.3 from 0.3 - sqrt(0.2318^2 + 0.0494^2) to 0.3 + sqrt(0.2873^2 +
// 0.0343^2); pooled 24 of 210, z = 0.3 / sqrt(0.1143 * 0.8857 * 0.105) = 2.910,
// p = 0.0036. Classic effort: P = 0.1 from generation 3, 44 runs of 100 over 4
// generations.
//
// The text as the summary printed it before it had groups, its new figures
// and percentages, kept verbatim; every change since is listed below it.
const std::string kBefore =
    "Executions: 4\n"
    "Runs: 210\n"
    "Variants: 2, in the order of their settings; the baseline is classic\n"
    "Confounded: the population varies while the operator counts per generation stay fixed (mutations=200 "
    "is_transpositions=10 root_transpositions=10), so the operator rates change with it: from 0.0435 to "
    "0.4348 mutations per position; a difference between the variants is not one of the population alone.\n"
    "\n"
    "variant                                               executions  runs  successful    rate        95% "
    "Wilson  first success mean  median  effort  at generation  median CPU  seeds\n"
    "runs=5 generations=5 population=10 recombinations=10           2    10           4  0.4000  0.1682 to "
    "0.6873                2.25     2.0     390              2           -  1-2\n"
    "classic                                                        2   200          20  0.1000  0.0657 to "
    "0.1494                3.00     3.0   17600              3           -  1-2\n"
    "\n"
    "Each variant against the baseline classic: difference of the success rates with its 95% Newcombe hybrid "
    "interval, and the p-value of the two-sided pooled two-proportion test\n"
    "variant                                               difference        95% interval  p-value\n"
    "runs=5 generations=5 population=10 recombinations=10     +0.3000  +0.0630 to +0.5894   0.0036\n"
    "Caution: 1 comparison with one baseline; at the 5% level one comparison in twenty shows a \"significant\" "
    "difference by chance alone. Read the intervals, not only the p-values.\n";

// One line of the text before replaced by another, or (`added`) a new line
// after it.
struct LineChange {
  // Must equal a whole line of the text, without its newline.
  std::string before;
  std::string after;
  // When true, the new line is inserted after before, which stays in place so that later changes
  // can still find it.
  bool added;
  // Shown only when before is not found.
  const char* why;
};

// Applies the changes in order, each to the first matching line, so a change sees the edits of
// those before it.
std::string Changed(const std::string& text, const std::vector<LineChange>& changes) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  for (const LineChange& change : changes) {
    const auto at = std::find(lines.begin(), lines.end(), change.before);
    // A missing line is a non-fatal failure; the rest still apply, so the final comparison still
    // shows every other difference.
    if (at == lines.end()) {
      ADD_FAILURE() << "no line " << change.before << " (" << change.why << ")";
      continue;
    }
    if (change.added) lines.insert(at + 1, change.after);
    else *at = change.after;
  }
  // Each line gets its newline back, matching kBefore, which ends with one; blank lines survive as
  // empty entries.
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  return out;
}

// Rebuilds today's expected report from kBefore, so the hand-worked figures in its comment stay
// the reference.
TEST_F(SummaryVariantsTest, ComparesWithTheBaselineAsWorkedOutByHand) {
  const Output result = Summary({Write("mixed.jsonl", Lines(Interleaved()))}, "mixed");
  // The rate at 50 evaluations: the small variant's budget is 10 x (4 + 1) = 50, the least of the
  // two, and it has solved 4 of 10 runs by then, its final 40%.
  const std::vector<LineChange> lines = {
      {"Variants: 2, in the order of their settings; the baseline is classic", BaselineRule(), true,
       "how the baseline was chosen"},
      {"Confounded: the population varies while the operator counts per generation stay fixed (mutations=200 "
       "is_transpositions=10 root_transpositions=10), so the operator rates change with it: from 0.0435 to "
       "0.4348 mutations per position; a difference between the variants is not one of the population alone.",
       "Effort 95% interval: a bootstrap of the runs, 2,000 resamples. Rate at N evaluations: the share of runs "
       "solved within N fitness evaluations, population x (generation + 1), N the least budget of the variants "
       "compared.",
       true, "what the new columns mean"},
      {"variant                                               executions  runs  successful    rate        95% "
       "Wilson  first success mean  median  effort  at generation  median CPU  seeds",
       "variant                                               executions  runs  successful    rate        95% "
       "Wilson  first success mean  median  effort  effort 95% interval  at generation  rate at 50 evaluations  "
       "distinct forms  median CPU  seeds",
       false,
       "new columns: the effort's interval, the rate at the least budget (10 x 5), the forms of the runs' last "
       "bests"},
      {"runs=5 generations=5 population=10 recombinations=10           2    10           4  0.4000  0.1682 to "
       "0.6873                2.25     2.0     390              2           -  1-2",
       "runs=5 generations=5 population=10 recombinations=10           2    10           4  40.00%  16.82% to "
       "68.73%                2.25     2.0     390         180 to 1,320              2                  40.00%     "
       "          -           -  1-2",
       false,
       "rates in percent; the bootstrap's interval of the effort, drawn from a fixed seed; the rate at 50 "
       "evaluations is its final one; no form, as the records carry no last best"},
      {"classic                                                        2   200          20  0.1000  0.0657 to "
       "0.1494                3.00     3.0   17600              3           -  1-2",
       "classic                                                        2   200          20  10.00%   6.57% to "
       "14.94%                3.00     3.0  17,600     12,000 to 30,000              3                       -     "
       "          -           -  1-2",
       false, "the effort in thousands, and its interval; 50 evaluations are less than its population's generation 0"},
      {"Each variant against the baseline classic: difference of the success rates with its 95% Newcombe hybrid "
       "interval, and the p-value of the two-sided pooled two-proportion test",
       "Each variant against the baseline classic: difference of the success rates in percentage points with its "
       "95% Newcombe hybrid interval, and the p-value of the two-sided pooled two-proportion test",
       false, "differences in percentage points"},
      {"variant                                               difference        95% interval  p-value",
       "variant                                               difference     95% interval  p-value", false, "narrower"},
      {"runs=5 generations=5 population=10 recombinations=10     +0.3000  +0.0630 to +0.5894   0.0036",
       "runs=5 generations=5 population=10 recombinations=10      +30.00  +6.30 to +58.94   0.0036", false,
       "the same difference and interval in percentage points"},
  };
  // Compares the whole printed text. Nothing is expected on err when the tables go to files.
  EXPECT_EQ(result.out, Changed(kBefore, lines));
  EXPECT_EQ(result.err, "");
}

// Records split across files, and the files given in either order, must give byte-identical
// outputs to one file holding them all.
TEST_F(SummaryVariantsTest, ShardsInAnyOrderGiveTheSameSummaryAsOneInterleavedFile) {
  const auto records = Interleaved();
  const std::string merged = Write("merged.jsonl", Lines(records));
  // Each shard holds both variants; the classic one comes first in the second.
  const std::string first = Write("first.jsonl", Lines({records[0], records[3]}));
  // records[1] is the classic seed 1, so this shard meets the classic variant first.
  const std::string second = Write("second.jsonl", Lines({records[1], records[2]}));
  const Output whole = Summary({merged}, "whole");
  for (const auto& inputs : {std::vector{first, second}, std::vector{second, first}}) {
    // The same tag both times, so the second pass overwrites the first one's files before they are
    // read back.
    const Output shards = Summary(inputs, "shards");
    EXPECT_EQ(shards.out, whole.out);
    EXPECT_EQ(shards.csv, whole.csv);
    EXPECT_EQ(shards.variants, whole.variants);
    EXPECT_EQ(shards.comparisons, whole.comparisons);
    EXPECT_EQ(shards.svg, whole.svg);
  }
}

// Seed 1 appears in both variants without error; only a repeat inside one variant with a different
// record is refused.
TEST_F(SummaryVariantsTest, ASeedMayAppearOncePerVariant) {
  const auto records = Interleaved();
  // The same seed with another result: a record read again must agree.
  const auto altered = [](ExecutionRecord record) {
    // Bumping the first run's restarts makes the repeated record differ from the one already read.
    ++record.runs.front().restarts;
    return record;
  };
  const std::string path = Write("again.jsonl", Lines({records[0], records[1], records[2], altered(records[0])}));
  EXPECT_EQ(ErrorOf({path}),
            path + ":4: seed 1 already appears at " + path +
                ":1 (variant runs=5 generations=5 population=10 recombinations=10) with a different record");
  const std::string classic = Write("classic.jsonl", Lines({records[1], altered(records[1])}));
  // For the classic variant the message carries no variant in parentheses.
  EXPECT_EQ(ErrorOf({classic}), classic + ":2: seed 1 already appears at " + classic + ":1 with a different record");
}

TEST_F(SummaryVariantsTest, ClassicSettingsNamedOrNotAreOneVariantSummarisedAsBefore) {
  const auto records = Interleaved();
  ExecutionRecord named = records[3];
  // Default settings given explicitly must join the records that have none, as one classic
  // variant.
  named.settings.emplace();
  const Output plain = Summary({Write("plain.jsonl", Lines({records[1], records[3]}))}, "plain");
  const Output mixed = Summary({Write("named.jsonl", Lines({records[1], named}))}, "named");
  EXPECT_EQ(mixed.out, plain.out);
  EXPECT_EQ(mixed.csv, plain.csv);
  EXPECT_EQ(mixed.svg, plain.svg);
  // With one classic variant the report keeps its old form: counts and seeds first, and no variant
  // section.
  EXPECT_TRUE(plain.out.starts_with("Executions: 2\nRuns: 200\nSeeds: 1-2\nSuccessful runs: 20\n")) << plain.out;
  EXPECT_EQ(plain.out.find("Variant"), std::string::npos);
  // The per-generation CSV then has no leading variant column, and no sibling tables are written.
  EXPECT_TRUE(plain.csv.starts_with("generation,runs,mean,")) << plain.csv;
  EXPECT_EQ(plain.variants, "(none)");
  EXPECT_EQ(plain.comparisons, "(none)");
  EXPECT_NE(plain.svg.find("class=\"median\""), std::string::npos);
}

TEST_F(SummaryVariantsTest, OneVariantOtherThanTheClassicAddsItsSettingsAndEffort) {
  const auto records = Interleaved();
  const Output result = Summary({Write("small.jsonl", Lines({records[0], records[2]}))}, "small");
  // Executions, runs, seeds and successes as for any single sweep: 2 executions of 5 runs, 4
  // successful.
  EXPECT_TRUE(result.out.starts_with("Executions: 2\nRuns: 10\nSeeds: 1-2\nSuccessful runs: 4\n")) << result.out;
  // 390 = 10 x (2 + 1) x 13, with P = 0.3 at generation 2 and 13 runs, as ceil(ln 0.01 / ln 0.7) =
  // ceil(12.91) = 13.
  EXPECT_NE(result.out.find("Computational effort: 390 individuals, reached at generation 2 (13 runs)\n"
                            "Effort's 95% interval: 180 to 1,320 (bootstrap of the runs, 2,000 resamples)\n"),
            std::string::npos)
      << result.out;
  // A variant other than classic ends the report with its settings.
  EXPECT_TRUE(
      result.out.ends_with(" resamples)\n"
                           "CPU time per execution: not recorded\n"
                           "Settings: runs=5 generations=5 population=10 recombinations=10\n"))
      << result.out;
  // Its tables name it; the chart stays that of one sweep.
  EXPECT_EQ(ParseCsv(result.variants).size(), 2u);
  // Exactly one newline, at the end: with a single variant there is nothing to compare with the
  // baseline.
  EXPECT_EQ(result.comparisons.find('\n'), result.comparisons.size() - 1) << "a header alone";
  EXPECT_NE(result.svg.find("class=\"median\""), std::string::npos);
}

TEST_F(SummaryVariantsTest, TheCsvTablesHoldEveryVariantAndComparison) {
  const Output result = Summary({Write("mixed.jsonl", Lines(Interleaved()))}, "tables");

  const auto generations = ParseCsv(result.csv);
  // 106 rows: the header, the small variant's 5 generations and the classic variant's 100.
  ASSERT_EQ(generations.size(), 106u);  // header, 5 generations of the small variant, 100 of the classic
  EXPECT_EQ(generations[0][0], "variant");
  EXPECT_EQ(generations[0][1], "generation");
  EXPECT_EQ(generations[1][0], "runs=5 generations=5 population=10 recombinations=10");
  // Row 3 is generation 2 of the small variant; the runs solved by then are at 1, 2 and 2, so 3 of
  // 10.
  EXPECT_EQ(generations[3][8], "0.3000");  // P(2) of the small variant: solved_share
  // The last row is classic generation 99, where 20 of 200 runs are solved.
  EXPECT_EQ(generations[105][0], "classic");
  EXPECT_EQ(generations[105][8], "0.1000");

  const auto variants = ParseCsv(result.variants);
  ASSERT_EQ(variants.size(), 3u);
  const std::vector<std::string> header = variants[0];
  // Columns are found by header name, so a reordering of the table does not break the checks.
  const auto column = [&](const std::string& name) {
    const auto at = std::find(header.begin(), header.end(), name);
    EXPECT_NE(at, header.end()) << name;
    return static_cast<std::size_t>(at - header.begin());
  };
  const std::vector<std::string>& small = variants[1];
  const std::vector<std::string>& classic = variants[2];
  EXPECT_EQ(small[column("population")], "10");
  EXPECT_EQ(small[column("functions")], "AAAOOONNNIIIXXXDDDRRRMMM");
  EXPECT_EQ(small[column("baseline")], "false");
  EXPECT_EQ(classic[column("baseline")], "true");
  EXPECT_EQ(small[column("total_runs")], "10");
  EXPECT_EQ(small[column("successful_runs")], "4");
  // The Wilson lower bound 0.1682 of 4 of 10, to six decimals.
  EXPECT_EQ(small[column("success_low")], "0.168180");
  EXPECT_EQ(small[column("first_success_median")], "2.0");
  EXPECT_EQ(small[column("effort")], "390");
  EXPECT_EQ(small[column("effort_generation")], "2");
  EXPECT_EQ(small[column("effort_runs")], "13");
  EXPECT_EQ(classic[column("effort")], "17600");

  const auto comparisons = ParseCsv(result.comparisons);
  ASSERT_EQ(comparisons.size(), 2u);
  EXPECT_EQ(comparisons[0], (std::vector<std::string>{"variant", "baseline", "successful_runs", "total_runs",
                                                      "baseline_successful_runs", "baseline_total_runs", "difference",
                                                      "difference_low", "difference_high", "z", "p_value", "group"}));
  // The same difference, interval, z and p as worked out by hand above kBefore, to six decimals.
  EXPECT_EQ(comparisons[1],
            (std::vector<std::string>{"runs=5 generations=5 population=10 recombinations=10", "classic", "4", "10",
                                      "20", "200", "0.300000", "0.062974", "0.589370", "2.909938", "0.003615",
                                      ""}));  // no --group-by: one group, unnamed
}

// head=5 has two runs and no success; the classic seed 1 succeeds at generation 0 in its first
// run.
TEST_F(SummaryVariantsTest, AnEffortThatIsNeverReachedIsInfinite) {
  const Output result = Summary(
      {Write("never.jsonl", Lines({Execution(1, Head(5), {no, no}), Execution(1, std::nullopt, {0, no})}))}, "never");
  const auto variants = ParseCsv(result.variants);
  ASSERT_EQ(variants.size(), 3u);
  EXPECT_EQ(variants[1][0], "head=5");
  const auto effort = std::find(variants[0].begin(), variants[0].end(), "effort") - variants[0].begin();
  EXPECT_EQ(variants[1][static_cast<std::size_t>(effort)], "inf");
  // The column after effort is left blank when the effort is never reached.
  EXPECT_EQ(variants[1][static_cast<std::size_t>(effort) + 1], "");
  // The variant's row of the report, found by its name at the start of a line.
  const auto row = result.out.find("\nhead=5 ");
  ASSERT_NE(row, std::string::npos) << result.out;
  const std::string line = result.out.substr(row + 1, result.out.find('\n', row + 1) - row - 1);
  // No first success, an effort and its interval of inf, no generation, no form, no CPU time.
  EXPECT_NE(
      line.find("  -       -     inf                  inf              -                       0.00%               -  "
                "         -  1"),
      std::string::npos)
      << line;
  for (const std::string bound : {"effort_low", "effort_high"}) {
    const auto at = std::find(variants[0].begin(), variants[0].end(), bound) - variants[0].begin();
    EXPECT_EQ(variants[1][static_cast<std::size_t>(at)], "inf") << bound;
  }
}

// With the CSV set to "-", the tables go to out one after another and the report moves to err.
TEST_F(SummaryVariantsTest, TablesGoToOneStreamOneAfterTheOther) {
  SummaryOptions options;
  options.inputs = {Write("mixed.jsonl", Lines(Interleaved()))};
  options.csv = "-";
  std::ostringstream out, err;
  SummariseFiles(options, {nullptr, &out, &err, false});
  const Output files = Summary(options.inputs, "files");
  // Each table ends with a newline, so the added "\n" leaves a blank line between tables.
  EXPECT_EQ(out.str(), files.csv + "\n" + files.variants + "\n" + files.comparisons);
  EXPECT_TRUE(err.str().starts_with("Executions: 4\n")) << err.str();
}

TEST(VariantCsvName, ReplacesTheCsvEndingOrAppends) {
  // Only a trailing ".csv" is replaced; any other name, even one containing ".csv", gets the
  // suffix appended.
  EXPECT_EQ(VariantCsvName("out/study.csv", kVariantsTable), "out/study-variants.csv");
  EXPECT_EQ(VariantCsvName("study", kComparisonsTable), "study-comparisons.csv");
  EXPECT_EQ(VariantCsvName("a.csv.txt", kVariantsTable), "a.csv.txt-variants.csv");
}

// The input sits where the variants table for t.csv would be written; the run must throw and leave
// no t.csv behind.
TEST_F(SummaryVariantsTest, AFileBesideTheTableThatIsAnInputIsRefusedBeforeReading) {
  const std::string input = Write("t-variants.csv", Lines(Interleaved()));
  SummaryOptions options;
  options.inputs = {input};
  options.csv = dir_.File("t.csv");
  std::ostringstream out, err;
  EXPECT_THROW(SummariseFiles(options, {nullptr, &out, &err, false}), LabError);
  EXPECT_FALSE(std::filesystem::exists(dir_.File("t.csv")));
}

TEST_F(SummaryVariantsTest, TheChartHasOneCurvePerVariantAndRatesOnlyWhenOneSettingVaries) {
  // Four settings differ between the small variant and the classic one; each
  // has its curve by generation and by evaluations.
  const std::string two = Summary({Write("two.jsonl", Lines(Interleaved()))}, "two").svg;
  // CheckWellFormed parses the SVG and returns its texts, which the label checks below search.
  const auto twoTexts = test_xml::CheckWellFormed(two);
  // Two variants times two charts, by generation and by evaluations, give four curves and four
  // bands.
  EXPECT_EQ(Count(two, "class=\"variant-curve\""), 4u);
  EXPECT_EQ(Count(two, "class=\"variant-band\""), 4u);
  // No small panels and no rate markers, as more than one setting differs between the variants.
  EXPECT_EQ(Count(two, "small-multiples"), 0u);
  EXPECT_EQ(Count(two, "class=\"rate\""), 0u);
  EXPECT_NE(std::find(twoTexts.begin(), twoTexts.end(), "classic (baseline)"), twoTexts.end());

  // Only the head differs: a second panel, the heads on its axis.
  std::vector<ExecutionRecord> heads;
  for (const int head : {5, 7, 9, 11, 13, 15, 17, 19, 21})
    heads.push_back(Execution(1, Head(head), {head % 3 == 0 ? std::optional<int>(2) : no, 1}));
  const std::string nine = Summary({Write("nine.jsonl", Lines(heads))}, "nine").svg;
  const auto texts = test_xml::CheckWellFormed(nine);
  // Nine curves would tangle: a small panel for each, by generation and by
  // evaluations, every one but the baseline's over the baseline's curve.
  EXPECT_EQ(Count(nine, "small-multiples\""), 2u);
  EXPECT_EQ(Count(nine, "class=\"variant-curve\""), 18u);
  EXPECT_EQ(Count(nine, "class=\"variant-band\""), 18u);
  // 16 = 8 variants other than the baseline, times two charts.
  EXPECT_EQ(Count(nine, "class=\"baseline-curve\""), 16u);
  // With the head the only setting that varies, each of the nine variants gets one rate point and
  // one rate interval.
  EXPECT_EQ(Count(nine, "class=\"rate\""), 9u);
  EXPECT_EQ(Count(nine, "class=\"rate-interval\""), 9u);
  for (const std::string label : {"head", "5", "21", "head=21", "classic (baseline)"})
    EXPECT_NE(std::find(texts.begin(), texts.end(), label), texts.end()) << label;
  // The ninth variant repeats the first colour, so its curve is dashed.
  const auto curve = [&](const std::string& name) {
    const auto title = nine.find("<title>" + name + "</title>");
    EXPECT_NE(title, std::string::npos) << name;
    const auto start = nine.rfind("<polyline", title);
    return title == std::string::npos || start == std::string::npos ? std::string() : nine.substr(start, title - start);
  };
  EXPECT_EQ(curve("head=5").find("stroke-dasharray"), std::string::npos) << curve("head=5");
  EXPECT_NE(curve("head=21").find("stroke-dasharray"), std::string::npos) << curve("head=21");
}

}  // namespace
}  // namespace gep::lab
