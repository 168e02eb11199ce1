// Inputs that share records, and files whose last line a stopped copy cut off.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "lab/commands/cli.hpp"
#include "lab/record_lines.hpp"
#include "lab/records/record_json.hpp"
#include "lab/run_lab.hpp"
#include "support/files.hpp"
#include "support/temp_files_test.hpp"

namespace gep::lab {
namespace {

using test_support::ReadFile;
using test_support::TempDir;
using test_support::WriteFile;

using Ran = LabResult;

Ran Lab(std::vector<std::string> args, const std::string& standardInput = "") {
  return RunLabWith(std::move(args), standardInput);
}

// Seeds first..last, every third one solved; `build` marks what may differ
// between two sweeps of the same seeds.
std::vector<ExecutionRecord> Records(std::uint32_t first, std::uint32_t last, const std::string& build = "") {
  std::vector<ExecutionRecord> records;
  for (std::uint32_t seed = first; seed <= last; ++seed) {
    ExecutionRecord record = SolvedRecord(seed, seed % 3 == 0);
    if (!build.empty()) {
      record.version = build;
      record.elapsedSeconds = 2.5;
      record.cpuSeconds = 2.25;
    }
    records.push_back(record);
  }
  return records;
}

std::string Lines(const std::vector<ExecutionRecord>& records) {
  std::string text;
  for (const ExecutionRecord& record : records) text += ToJsonLine(record) + "\n";
  return text;
}

class OverlapTest : public test_support::TempFilesTest {
 protected:
  // The report of `inputs`, as HTML; its status and error stream in `ran`.
  std::string Report(std::vector<std::string> inputs, const std::string& tag, Ran& ran) {
    inputs.insert(inputs.begin(), "report");
    inputs.insert(inputs.end(), {"--html", dir_.File(tag + ".html")});
    ran = Lab(inputs);
    return ran.status == 0 ? ReadFile(dir_.File(tag + ".html")) : "";
  }
};

TEST_F(OverlapTest, ACutOffLastLineIsLeftOutWithOneNote) {
  const std::string fourth = ToJsonLine(Records(4, 4)[0]);
  const std::string three = Write("three.jsonl", Lines(Records(1, 3)));
  const std::string cut = Write("cut.jsonl", Lines(Records(1, 3)) + fourth.substr(0, fourth.size() / 2));
  const std::string note = cut + ":4: the last line is cut off (no line end); left out\n";
  // A cut-off file that is the first of several: the next file is still read.
  const std::string later = Write("later.jsonl", Lines(Records(4, 5)));
  const std::string five = Write("five.jsonl", Lines(Records(1, 5)));

  const Ran summary = Lab({"summary", cut});
  EXPECT_EQ(summary.status, 0) << summary.err;
  EXPECT_EQ(summary.err, note);
  EXPECT_EQ(summary.out, Lab({"summary", three}).out);
  EXPECT_NE(summary.out.find("Executions: 3\n"), std::string::npos) << summary.out;
  const Ran both = Lab({"summary", cut, later});
  EXPECT_EQ(both.status, 0) << both.err;
  EXPECT_EQ(both.err, note);
  EXPECT_EQ(both.out, Lab({"summary", five}).out);

  Ran report{};
  const std::string html = Report({cut}, "cut", report);
  EXPECT_EQ(report.status, 0) << report.err;
  EXPECT_EQ(report.err, note);
  EXPECT_NE(html.find("<td>1-3 (3 seeds)</td>"), std::string::npos);

  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"compare", cut, three}, {"compare", three, cut}, {"compare", three, "--to", cut}}) {
    SCOPED_TRACE(args[1]);
    const Ran compare = Lab(args);
    EXPECT_EQ(compare.status, 0) << compare.err;
    EXPECT_EQ(compare.err, note);
    EXPECT_NE(compare.out.find("agree: 3 records"), std::string::npos) << compare.out;
  }
}

TEST_F(OverlapTest, AWholeLastLineWithoutLineEndIsARecord) {
  std::string text = Lines(Records(1, 3));
  text.pop_back();
  const std::string unended = Write("unended.jsonl", text);
  const Ran summary = Lab({"summary", unended});
  EXPECT_EQ(summary.status, 0) << summary.err;
  EXPECT_EQ(summary.err, "");
  EXPECT_NE(summary.out.find("Executions: 3\n"), std::string::npos) << summary.out;
}

TEST_F(OverlapTest, ADamagedLineElsewhereIsStillAnError) {
  const std::string line = ToJsonLine(Records(2, 2)[0]);
  const std::string damaged = line.substr(0, line.size() / 2);
  const std::string first = Lines(Records(1, 1));
  const std::string good = Write("good.jsonl", first + line + "\n");
  const struct {
    const char* name;
    std::string text;
    std::string where;
  } cases[] = {
      {"cut in the middle", first + damaged + "\n" + Lines(Records(3, 3)), ":2: "},
      {"cut in the middle, no line end at all", first + damaged + "\n" + ToJsonLine(Records(3, 3)[0]), ":2: "},
      {"damaged last line with its line end", first + damaged + "\n", ":2: "},
      {"damaged last line, blank lines after it", first + damaged + "\n\n", ":2: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Write("damaged.jsonl", c.text);
    Ran report{};
    Report({path}, "damaged", report);
    for (const Ran& ran :
         {Lab({"summary", path}), report, Lab({"compare", path, good}), Lab({"compare", good, path})}) {
      EXPECT_EQ(ran.status, 2) << ran.err;
      EXPECT_NE(ran.err.find(path + c.where), std::string::npos) << ran.err;
      EXPECT_EQ(ran.err.find("cut off"), std::string::npos) << ran.err;
    }
  }
}

TEST_F(OverlapTest, ASharedBaselineIsCountedOnce) {
  const std::string a = Write("a.jsonl", Lines(Records(1, 5)));
  // The shared seeds 3-5 ran again, by another build and at another speed.
  const std::string b = Write("b.jsonl", Lines(Records(3, 5, "other build")) + Lines(Records(6, 8)));
  const std::string unionFile = Write("union.jsonl", Lines(Records(1, 8)));
  const std::string note = "overlap: 3 records appear in more than one input (first: seed 3 of classic in " + a +
                           ":3 and " + b + ":1); each counted once\n";

  const Ran summary = Lab({"summary", a, b});
  EXPECT_EQ(summary.status, 0) << summary.err;
  EXPECT_EQ(summary.err, note);
  const Ran alone = Lab({"summary", unionFile});
  EXPECT_EQ(summary.out, alone.out);
  EXPECT_NE(summary.out.find("Executions: 8\n"), std::string::npos) << summary.out;

  Ran report{}, unionReport{};
  const std::string html = Report({a, b}, "shared", report);
  EXPECT_EQ(report.status, 0) << report.err;
  EXPECT_EQ(report.err, note);
  EXPECT_NE(html.find("<td>1-8 (8 seeds)</td>"), std::string::npos);
  // The same report but for the row naming the inputs.
  const auto withoutInputs = [](std::string text) {
    const std::size_t row = text.find("<tr><th scope=\"row\">Input");
    if (row != std::string::npos) text.erase(row, text.find('\n', row) - row);
    return text;
  };
  const std::string unionHtml = Report({unionFile}, "union", unionReport);
  EXPECT_NE(unionHtml.find("union.jsonl"), std::string::npos);
  EXPECT_EQ(withoutInputs(html), withoutInputs(unionHtml));

  // One record shared: said in the singular.
  const std::string c = Write("c.jsonl", Lines(Records(5, 6)));
  const Ran one = Lab({"summary", a, c});
  EXPECT_EQ(one.status, 0) << one.err;
  EXPECT_EQ(one.err, "overlap: 1 record appears in more than one input (first: seed 5 of classic in " + a + ":5 and " +
                         c + ":1); each counted once\n");
}

TEST_F(OverlapTest, ADisagreeingOverlapIsRefusedNamingBothPlaces) {
  const std::string a = Write("a.jsonl", Lines(Records(1, 5)));
  std::vector<ExecutionRecord> other = Records(3, 6);
  other[1] = SolvedRecord(4, true);  // seed 4 solved here, unsolved in a
  const std::string b = Write("b.jsonl", Lines(other));
  const std::string says = b + ":2: seed 4 already appears at " + a + ":4 with a different record";
  Ran report{};
  Report({a, b}, "refused", report);
  for (const Ran& ran : {Lab({"summary", a, b}), report}) {
    EXPECT_EQ(ran.status, 2);
    EXPECT_NE(ran.err.find(says), std::string::npos) << ran.err;
    EXPECT_EQ(std::count(ran.err.begin(), ran.err.end(), '\n'), 1) << ran.err;
  }
}

TEST_F(OverlapTest, ARepeatOnStandardInputStaysAnError) {
  const std::string records = Lines(Records(1, 3));
  const std::string a = Write("a.jsonl", records);
  for (const std::vector<std::string>& inputs : {std::vector<std::string>{a, "-"}, {"-", a}}) {
    SCOPED_TRACE(inputs.front());
    for (const char* command : {"summary", "report"}) {
      std::vector<std::string> args{command};
      args.insert(args.end(), inputs.begin(), inputs.end());
      if (std::string(command) == "report") args.insert(args.end(), {"--html", dir_.File("stdin.html")});
      const Ran ran = Lab(args, records);
      EXPECT_EQ(ran.status, 2) << command;
      EXPECT_NE(ran.err.find("seed 1 already appears at "), std::string::npos) << ran.err;
      EXPECT_NE(ran.err.find("standard input cannot be read again"), std::string::npos) << ran.err;
    }
  }
}

}  // namespace
}  // namespace gep::lab
