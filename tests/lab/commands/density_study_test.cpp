// summary and report of real density sweeps: a variant's figures from its
// runs' best rules in place of the success and effort lines, the same figures
// as CSV columns, two density variants compared by the ranks of their shares,
// and the report's histogram and best rules, each checked against the records.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "lab/analysis/csv_columns.hpp"
#include "lab/common/fixed_text.hpp"
#include "lab/records/record_file.hpp"
#include "lab/run_lab.hpp"
#include "support/files.hpp"

namespace gep::lab {
namespace {

using test_support::ReadFile;
using test_support::TempDir;

// No run can succeed with 64 rows a generation.
const std::vector<std::string> kDensity = {"fitness=density", "runs=6",  "generations=4", "population=20",
                                           "cells=21",        "rows=64", "test_rows=300", "recombinations=10"};

struct Shares {
  std::vector<double> shares;  // every run's, in record order
  double best = -1;
  std::string bestPlace;  // "seed S, run R"
};

Shares SharesOf(const std::string& lines) {
  Shares s;
  std::istringstream in(lines);
  for (std::string line; std::getline(in, line);) {
    const ExecutionRecord record = ReadRecordLine(line);
    for (std::size_t r = 0; r < record.runs.size(); ++r) {
      const double share = record.runs[r].bestRule->Share();
      s.shares.push_back(share);
      // Seeds are written in order: a later tie is no better.
      if (share > s.best) {
        s.best = share;
        s.bestPlace = "seed " + std::to_string(record.seed) + ", run " + std::to_string(r);
      }
    }
  }
  return s;
}

// U of `a` against `b` by its definition, pair by pair.
double PairwiseU(const std::vector<double>& a, const std::vector<double>& b) {
  double u = 0.0;
  for (const double x : a)
    for (const double y : b) u += x > y ? 1.0 : x == y ? 0.5 : 0.0;
  return u;
}

class DensityStudy : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.Valid());
    Sweep(one_, {});
    Sweep(two_, {"genes=2", "linking=O"});
  }

  void Sweep(const std::string& output, const std::vector<std::string>& more) {
    std::vector<std::string> args = {"sweep", "--seeds", "1-2", "--output", output};
    for (const std::string& setting : kDensity) args.insert(args.end(), {"--set", setting});
    for (const std::string& setting : more) args.insert(args.end(), {"--set", setting});
    const LabResult sweep = RunLabWith(args);
    ASSERT_EQ(sweep.status, 0) << sweep.err;
  }

  TempDir dir_;
  const std::string one_ = dir_.File("one.jsonl"), two_ = dir_.File("two.jsonl");
};

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST_F(DensityStudy, OneVariantGivesItsSharesInPlaceOfTheEffort) {
  const LabResult summary = RunLabWith({"summary", one_});
  ASSERT_EQ(summary.status, 0) << summary.err;
  const std::string& out = summary.out;
  Shares s = SharesOf(ReadFile(one_));
  ASSERT_EQ(s.shares.size(), 12u);
  std::sort(s.shares.begin(), s.shares.end());
  const double median = (s.shares[5] + s.shares[6]) / 2;
  const auto above = [&](double mark) {
    return std::to_string(std::count_if(s.shares.begin(), s.shares.end(), [&](double v) { return v > mark; }));
  };
  EXPECT_TRUE(Has(out, "Pooled success rate: 0.00%")) << out;
  EXPECT_TRUE(Has(out, "\nBest share: " + Percent(s.best, 2) + ", " +
                           std::to_string(static_cast<int>(s.best * 300 + 0.5)) + " of 300 rows"))
      << out;
  EXPECT_TRUE(Has(out, s.bestPlace + "\nIts expression: ")) << out;
  // Of 12 runs the 3rd and 10th smallest: P(B <= 2) = 79/4096 for B ~ Binomial(12, 1/2).
  EXPECT_TRUE(Has(out, "\nMedian share: " + Percent(median, 2) + " (95% interval " + Percent(s.shares[2], 2) + " to " +
                           Percent(s.shares[9], 2) + ", distribution-free: the 3rd and 10th smallest of 12 runs"))
      << out;
  EXPECT_TRUE(Has(out, "covering the median with probability " + Percent(1 - 2 * 79.0 / 4096, 2))) << out;
  EXPECT_TRUE(Has(out, "\nRuns above 70%: " + above(0.70) + " of 12, ")) << out;
  EXPECT_TRUE(Has(out, "\nRuns above 80%: " + above(0.80) + " of 12, ")) << out;
  EXPECT_TRUE(Has(out,
                  "\nPublished figures, N = 149, 10^4 binomial rows: GKL 81.6%, best genetic algorithm 82.2%, "
                  "best genetic programming (populations of 51,200) 82.3%, coevolution 86.0%; from outside this "
                  "study, for reference only: no comparison enters them\n"))
      << out;
  for (const char* gone :
       {"Computational effort", "Effort's 95% interval", "Generation of first success", "Success rate per execution"})
    EXPECT_FALSE(Has(out, gone)) << gone;
}

TEST_F(DensityStudy, TwoVariantsAreComparedByTheRanksOfTheirShares) {
  const std::string csv = dir_.File("s.csv");
  const LabResult summary = RunLabWith({"summary", one_, two_, "--csv", csv});
  ASSERT_EQ(summary.status, 0) << summary.err;
  const std::string& out = summary.out;
  const Shares base = SharesOf(ReadFile(one_)), other = SharesOf(ReadFile(two_));
  const double u = PairwiseU(other.shares, base.shares);

  const std::string variants = ReadFile(dir_.File("s-variants.csv"));
  const std::string comparisons = ReadFile(dir_.File("s-comparisons.csv"));
  EXPECT_EQ(CsvField(variants, "genes=1", "density_best"), Fixed(base.best, 6));
  EXPECT_EQ(CsvField(variants, "genes=2 linking=O", "density_best"), Fixed(other.best, 6));
  EXPECT_EQ(CsvField(variants, "genes=1", "density_best_rows"), "300");
  EXPECT_EQ(CsvField(variants, "genes=1", "density_median_rank"), "3");
  EXPECT_EQ(CsvField(comparisons, "genes=2 linking=O", "u"), Fixed(u, 1));
  const std::string p = CsvField(comparisons, "genes=2 linking=O", "u_p_value");
  ASSERT_FALSE(p.empty());
  EXPECT_GT(std::stod(p), 0.0);
  EXPECT_LE(std::stod(p), 1.0);

  // The comparison line: the variant, both run counts and U; no line compares their success rates.
  EXPECT_TRUE(Has(out, "Each density variant against the baseline genes=1: the Mann-Whitney U test")) << out;
  EXPECT_TRUE(Has(out, "A rank test, because the shares are bounded and often bimodal")) << out;
  std::istringstream lines(out);
  std::string row;
  while (std::getline(lines, row) && !row.starts_with("genes=2 linking=O  ")) {}
  while (std::getline(lines, row) && !row.starts_with("genes=2 linking=O  ")) {}
  std::istringstream cells(row.substr(std::string("genes=2 linking=O").size()));
  std::string runs, baselineRuns, shownU;
  cells >> runs >> baselineRuns >> shownU;
  EXPECT_EQ(runs + " " + baselineRuns + " " + shownU, "12 12 " + Fixed(u, 1)) << out;
  EXPECT_FALSE(Has(out, "difference of the success rates")) << out;
  EXPECT_FALSE(Has(out, "Effort 95% interval")) << out;
  EXPECT_TRUE(Has(out, "\npublished: coevolution ")) << out;
  EXPECT_TRUE(Has(out, "\nBest rule of genes=2 linking=O: " + Percent(other.best, 2))) << out;
}

// A variant scored on cases beside a density one: the cases variant keeps its
// table and the comparison of success rates, the density one its own table.
TEST_F(DensityStudy, BesideACasesVariantTheComparisonIsOfSuccessRates) {
  const std::string cases = dir_.File("cases.jsonl");
  ASSERT_EQ(RunLabWith({"sweep", "--seeds", "1-2", "--output", cases, "--set", "runs=6", "--set", "generations=4",
                        "--set", "population=20", "--set", "recombinations=10"})
                .status,
            0);
  const std::string csv = dir_.File("m.csv");
  const LabResult summary = RunLabWith({"summary", cases, one_, "--csv", csv});
  ASSERT_EQ(summary.status, 0) << summary.err;
  const std::string& out = summary.out;
  EXPECT_TRUE(Has(out, "Effort 95% interval")) << out;
  EXPECT_TRUE(Has(out, "\nDensity variants: the shares of test rows")) << out;
  EXPECT_TRUE(Has(out, "difference of the success rates")) << out;
  EXPECT_FALSE(Has(out, "Mann-Whitney")) << out;
  const std::string variants = ReadFile(dir_.File("m-variants.csv"));
  // Named by the settings they differ in.
  EXPECT_EQ(CsvField(variants, "fitness=cases cells=149 rows=128 test_rows=10000", "density_best"), "");
  const std::string density = "fitness=density cells=21 rows=64 test_rows=300";
  EXPECT_EQ(CsvField(variants, density, "density_best"), Fixed(SharesOf(ReadFile(one_)).best, 6));
  EXPECT_EQ(CsvField(ReadFile(dir_.File("m-comparisons.csv")), density, "u"), "");
  EXPECT_EQ(CsvField(ReadFile(dir_.File("m-comparisons.csv")), density, "difference"), "0.000000");
}

// The page holds the histogram of both variants, the comparison by rank, and
// each variant's best rule with the share its record states, the summary's.
TEST_F(DensityStudy, TheReportDrawsTheSharesAndEachBestRule) {
  const std::string html = dir_.File("r.html");
  const LabResult report = RunLabWith({"report", one_, two_, "--html", html});
  ASSERT_EQ(report.status, 0) << report.err;
  const std::string page = ReadFile(html);
  ASSERT_NE(page.find("class=\"share-histogram\""), std::string::npos);
  std::size_t bars = 0;
  for (std::size_t at = page.find("<rect class=\"bin\""); at != std::string::npos;
       at = page.find("<rect class=\"bin\"", at + 1))
    ++bars;
  EXPECT_GE(bars, 2u);
  EXPECT_TRUE(Has(page, "Each density variant against the baseline genes=1: the Mann-Whitney U test")) << page;
  for (const std::string& input : {one_, two_}) {
    const Shares s = SharesOf(ReadFile(input));
    const int classified = static_cast<int>(s.best * 300 + 0.5);
    SCOPED_TRACE(s.bestPlace);
    EXPECT_TRUE(Has(page, "Rows classified: " + Percent(s.best, 2) + ", " + std::to_string(classified) +
                              " of 300 test rows of 21 cells"));
    EXPECT_TRUE(Has(page, "the one of the highest share: " + s.bestPlace + ", generation "));
  }
}

// Without a density variant the CSV tables keep the columns they had.
TEST_F(DensityStudy, ACasesStudyHasNoDensityColumns) {
  const std::string cases = dir_.File("cases.jsonl");
  ASSERT_EQ(RunLabWith({"sweep", "--seeds", "1-2", "--output", cases, "--set", "runs=2", "--set", "generations=3",
                        "--vary", "population=20,30", "--set", "recombinations=10"})
                .status,
            0);
  const LabResult summary = RunLabWith({"summary", cases, "--csv", dir_.File("c.csv")});
  ASSERT_EQ(summary.status, 0) << summary.err;
  EXPECT_FALSE(Has(summary.out, "Density")) << summary.out;
  const std::string variants = ReadFile(dir_.File("c-variants.csv"));
  EXPECT_TRUE(Has(variants.substr(0, variants.find('\n')), ",distinct_forms")) << variants;
  EXPECT_FALSE(Has(variants, "density_")) << variants;
  EXPECT_FALSE(Has(ReadFile(dir_.File("c-comparisons.csv")), ",u,")) << variants;
}

}  // namespace
}  // namespace gep::lab
