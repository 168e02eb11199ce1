// summary's --group-by, --baseline and --reference on the command line.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "lab/run_lab.hpp"
#include "lab/study_records.hpp"
#include "support/files.hpp"
#include "support/temp_files_test.hpp"

namespace gep::lab {
namespace {

using test_support::ReadFile;

// Short name for the empty fields of a study outcome below.
constexpr auto no = std::nullopt;

// Uses the temporary-file fixture for Write and Path; each test builds its own study file.
class SummaryDesignTest : public test_support::TempFilesTest {
 protected:
  // Population 10 and 20, each at head 5 and 7.
  std::string Study() {
    // Four records with seed 1: population 10 and 20, each with head 5 and 7; the first outcome
    // field is 1 for head 5 and 3 for head 7.
    std::vector<ExecutionRecord> records;
    for (const int population : {10, 20})
      for (const int head : {5, 7})
        records.push_back(StudyExecution(1, StudyShape(population, head), {head == 5 ? 1 : 3, no, no, no, no}));
    return Write("study.jsonl", StudyLines(records));
  }
  // A reference table in CSV: a header, a line starting with '#' that must be skipped, and one row
  // whose rate is blank, so 26 successes of 100 runs should be shown as 26.00%.
  static constexpr const char* kReferences =
      "label,target,population,generations,runs,successes,rate,effort\n"
      "# from elsewhere\n"
      "published,classic,500,50,100,26,,133300\n";
};

TEST_F(SummaryDesignTest, GroupsByASettingEachWithTheBaselineGiven) {
  const std::string input = Study();
  const LabResult r =
      RunLabWith({"summary", input, "--group-by", "population", "--baseline", "head=7", "--csv", Path("s.csv")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("\nGroup population=10: 2 variants; the baseline is population=10 head=7\n"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("\nGroup population=20: 2 variants; the baseline is population=20 head=7\n"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("\nBaseline of each group: the variant of head=7\n"), std::string::npos) << r.out;
  // The comparisons go to a file named after --csv: s.csv gives s-comparisons.csv.
  const std::string comparisons = ReadFile(Path("s-comparisons.csv"));
  EXPECT_NE(comparisons.find("\npopulation=10 head=5,population=10 head=7,"), std::string::npos) << comparisons;
  EXPECT_NE(comparisons.find("\npopulation=20 head=5,population=20 head=7,"), std::string::npos) << comparisons;
  // A comparison row ends with its group, so the head=5 variant of population 20 is compared
  // within population=20.
  EXPECT_TRUE(LineStarting(comparisons, "population=20 head=5,").ends_with(",population=20")) << comparisons;
}

TEST_F(SummaryDesignTest, ReferenceFiguresStandBesideTheVariantsOfTheirTarget) {
  const std::string input = Study();
  const std::string references = Write("published.csv", kReferences);
  const LabResult r = RunLabWith({"summary", input, "--reference", references});
  ASSERT_EQ(r.status, 0) << r.err;
  // Takes the printed row for the reference labelled "published".
  const std::string row = LineStarting(r.out, "reference: published ");
  EXPECT_NE(row.find("  100  "), std::string::npos) << r.out;
  EXPECT_NE(row.find("  26.00%  "), std::string::npos) << row;
  // The effort 133300 is printed with a thousands separator.
  EXPECT_NE(row.find("  133,300  "), std::string::npos) << row;
  EXPECT_NE(r.out.find("\nreference: a figure from outside this study"), std::string::npos) << r.out;
  // From standard input alike.
  const LabResult piped = RunLabWith({"summary", input, "--reference", "-"}, kReferences);
  ASSERT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(piped.out, r.out);
}

TEST_F(SummaryDesignTest, WhatDoesNotFitIsAUsageErrorOfOneLineBeforeAnythingIsWritten) {
  const std::string input = Study();
  const std::string references = Write("published.csv", kReferences);
  // Each case gives the extra arguments, the start of the expected error and the text for standard
  // input.
  const struct {
    std::vector<std::string> args;
    std::string error;  // the start of the line after "gep-lab: error: "
    std::string standardInput;
  } cases[] = {
      {{"--group-by", "gens"}, "--group-by gens: unknown setting 'gens'; the settings are runs, ", ""},
      {{"--baseline", "head=99"}, "--baseline 'head=99': head=99 ", ""},
      {{"--baseline", "head"}, "--baseline 'head': 'head' is not of the form NAME=VALUE", ""},
      {{"--baseline", "head=9"}, "--baseline 'head=9': no variant has them", ""},
      {{"--group-by", "population", "--baseline", "population=10"},
       "--baseline 'population=10': 2 variants of the group population=10 have them, population=10 head=5 and "
       "population=10 head=7; name the setting that tells them apart",
       ""},
      {{"--reference", references, "--csv", references}, "--csv " + references + " is the same file as the input", ""},
      {{"--reference", Path("missing.csv")}, "cannot read " + Path("missing.csv") + ": ", ""},
      {{"-", "--reference", "-"}, "standard input ('-') is given as an input more than once", ""},
  };
  // Each case starts from summary of the study with --csv out.csv, so a wrong refusal order would
  // leave out.csv behind.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.front() + " " + c.args.back());
    std::vector<std::string> args = {"summary", input, "--csv", Path("out.csv")};
    // Here standard input is read both as the input and as the reference, so the study file is
    // left out.
    if (c.args.front() == "-") args = {"summary"};
    // When the case names its own --csv, the default is dropped so that the only --csv is the
    // reference file.
    if (std::find(c.args.begin(), c.args.end(), "--csv") != c.args.end()) args = {"summary", input};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const LabResult r = RunLabWith(args, c.standardInput);
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_TRUE(r.err.starts_with("gep-lab: error: " + c.error)) << r.err;
    // The only newline is the last character: the error is exactly one line.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(std::filesystem::exists(Path("out.csv")));
  }
  // Even when --csv named the reference file, the refusal came first and the file is unchanged.
  EXPECT_EQ(ReadFile(references), kReferences) << "an output never overwrites the reference file";
}

TEST_F(SummaryDesignTest, ReportTakesTheSameOptions) {
  // report must list the same options as summary in its help text.
  const LabResult r = RunLabWith({"report", "--help"});
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* option : {"--group-by SETTING", "--baseline", "--reference FILE"})
    EXPECT_NE(r.out.find(option), std::string::npos) << option << "\n" << r.out;
}

}  // namespace
}  // namespace gep::lab
