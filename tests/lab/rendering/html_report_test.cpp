#include "lab/rendering/html_report.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "lab/commands/cli.hpp"
#include "lab/common/visible_text.hpp"
#include "lab/record_lines.hpp"
#include "lab/records/record_json.hpp"
#include "lab/running/record_execution.hpp"
#include "support/files.hpp"
#include "support/temp_files_test.hpp"

namespace gep::lab {
namespace {

using test_support::ReadFile;
using test_support::TempDir;
using test_support::WriteFile;

// A record line with extra fields in front, as later builds write them.
std::string LineWith(const std::string& fields, const ExecutionRecord& record) {
  return "{" + fields + "," + ToJsonLine(record).substr(1) + "\n";
}

struct Result {
  int status;
  std::string err;
};

Result Report(std::vector<std::string> args) {
  args.insert(args.begin(), {"gep-lab", "report"});
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  std::istringstream in;
  std::ostringstream out, err;
  const int status = RunLab(static_cast<int>(argv.size()), argv.data(), {&in, &out, &err, false});
  return {status, err.str()};
}

class ReportTest : public test_support::TempFilesTest {
 protected:
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.Path()))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST(EscapeHtml, EscapesMarkupAndQuotes) {
  EXPECT_EQ(EscapeHtml("a<b>&\"c'"), "a&lt;b&gt;&amp;&quot;c&#39;");
  EXPECT_EQ(EscapeHtml("plain 1-20, ä"), "plain 1-20, ä");
  EXPECT_EQ(EscapeHtml(""), "");
}

// A page printed with cat reaches a terminal: its control bytes are shown
// escaped, once, whether or not the text was escaped where it was read.
TEST(EscapeHtml, ShowsControlBytesEscapedOnce) {
  const struct {
    std::string text, page;
  } cases[] = {
      {"a\x1b[2J<b>", "a\\x1b[2J&lt;b&gt;"},
      {"\x1b]0;t\x07 \xc2\x9b"
       "31m",
       "\\x1b]0;t\\x07 \\u009b31m"},
      {VisibleText("\x1b\\ & more"), "\\x1b\\\\ &amp; more"},
      {"no\nbreak\xff", "no\\x0abreak\\xff"},
  };
  for (const auto& c : cases) EXPECT_EQ(EscapeHtml(c.text), c.page) << c.page;
}

TEST_F(ReportTest, OneExecution) {
  const std::string input = Write("one.jsonl", ToJsonLine(SolvedRecord(7, true)) + "\n");
  ASSERT_EQ(Report({input, "--html", Path("r.html")}).status, 0);
  const std::string html = ReadFile(Path("r.html"));
  EXPECT_TRUE(html.starts_with("<!DOCTYPE html>"));
  EXPECT_EQ(Count(html, "<section class=\"variant\""), 1u);
  EXPECT_EQ(Count(html, "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\""), 1u);  // the chart
  EXPECT_EQ(Count(html, "class=\"expression-tree\""), 1u);
  EXPECT_EQ(Count(html, "<?xml"), 0u);
  EXPECT_NE(html.find("128 of 128 cases correct"), std::string::npos);
  EXPECT_NE(html.find("seed 7, run 1, generation 2"), std::string::npos);
  EXPECT_NE(html.find("<td>7 (1 seed)</td>"), std::string::npos);
  EXPECT_NE(html.find("0.4 s elapsed"), std::string::npos);
  EXPECT_NE(html.find("<td>not recorded</td>"), std::string::npos);
  EXPECT_NE(html.find("<th scope=\"row\">Successful runs</th><td>1</td>"), std::string::npos);
  // Every generation has its row, alike ones sharing one ("3\u20137"), in order and without a gap.
  EXPECT_NE(html.find("Per-generation table (" + std::to_string(kGenerations) + " generations"), std::string::npos);
  int next = 0;
  for (std::size_t at = html.find("<tr><td>"); at != std::string::npos; at = html.find("<tr><td>", at + 1)) {
    const std::string label = html.substr(at + 8, html.find("</td>", at) - at - 8);
    const std::size_t dash = label.find("\u2013");
    ASSERT_EQ(std::stoi(label), next) << label;
    next = (dash == std::string::npos ? std::stoi(label) : std::stoi(label.substr(dash + 3))) + 1;
  }
  EXPECT_EQ(next, kGenerations);
  EXPECT_EQ(Files(), (std::vector<std::string>{"one.jsonl", "r.html"}));
}

TEST_F(ReportTest, ManySeedsFromSeveralFilesWithBuildsAndCpuTime) {
  std::string a, b;
  for (std::uint32_t seed = 1; seed <= 5; ++seed)
    a += LineWith(R"("version":"gep-lab 2.0 abc","cpu_seconds":1.5)", SolvedRecord(seed, seed >= 3));
  for (std::uint32_t seed : {9u, 10u, 12u})
    b += LineWith(R"("version":"gep-lab 2.1 def","cpu_seconds":0.5)", SolvedRecord(seed, true));
  // Shards may come in any order; the winner is still the lowest seed's.
  ASSERT_EQ(Report({Write("b.jsonl", b), Write("a.jsonl", a), "--html", Path("r.html")}).status, 0);
  const std::string html = ReadFile(Path("r.html"));
  EXPECT_NE(html.find("1-5, 9-10, 12 (8 seeds)"), std::string::npos);
  EXPECT_NE(html.find("2 different builds: gep-lab 2.1 def (3 executions); gep-lab 2.0 abc (5 executions)"),
            std::string::npos);
  EXPECT_NE(html.find("<td>9.0 s, summed over the executions</td>"), std::string::npos);
  EXPECT_NE(html.find("seed 3, run 1, generation 2"), std::string::npos);
  EXPECT_EQ(Count(html, "<section class=\"variant\""), 1u);
  EXPECT_EQ(Count(html, "id=\"comparison\""), 0u);
}

TEST_F(ReportTest, RecordsWithoutCpuTimeCountWithTheirElapsedTime) {
  const std::string lines = LineWith(R"("version":"v1","cpu_seconds":2.0)", SolvedRecord(1, true)) +
                            LineWith(R"("version":"v1")", SolvedRecord(2, true)) + ToJsonLine(SolvedRecord(3, true)) +
                            "\n";
  ASSERT_EQ(Report({Write("m.jsonl", lines), "--html", Path("r.html")}).status, 0);
  const std::string html = ReadFile(Path("r.html"));
  EXPECT_NE(html.find("<td>2.8 s: the CPU time of 1 execution and the elapsed time of 2 executions that record none"),
            std::string::npos);
  EXPECT_NE(html.find("<td>v1 (2 executions); not recorded (1 execution)</td>"), std::string::npos);
}

TEST_F(ReportTest, OneSectionPerSetOfSettings) {
  std::string lines;
  for (std::uint32_t seed = 1; seed <= 3; ++seed) {
    lines += LineWith(
        R"("settings":{"runs":100,"generations":100,"population":100,"head":15,"mutations":200,"is_transpositions":10,"root_transpositions":10,"recombinations":50,"functions":"AAAOOONNNIIIXXXDDDRRRMMM"})",
        SolvedRecord(seed, true));
    lines += LineWith(
        R"("settings":{"runs":100,"generations":100,"population":100,"head":8,"mutations":200,"is_transpositions":10,"root_transpositions":10,"recombinations":50,"functions":"AAAOOONNNIIIXXXDDDRRRMMM"})",
        SolvedRecord(seed, false));
  }
  ASSERT_EQ(Report({Write("v.jsonl", lines), "--html", Path("r.html")}).status, 0);
  const std::string html = ReadFile(Path("r.html"));
  EXPECT_EQ(Count(html, "<section class=\"variant\""), 2u);
  // In the order of their settings, as summary lists them, and named as it names them.
  EXPECT_NE(html.find("Variant 1 of 2: head=8</h2>"), std::string::npos);
  EXPECT_NE(html.find("Variant 2 of 2: classic (baseline)</h2>"), std::string::npos);
  EXPECT_NE(html.find("<th scope=\"row\">mutations</th><td>200</td>"), std::string::npos);
  EXPECT_NE(html.find("1-3 (3 seeds), for every variant"), std::string::npos);
  EXPECT_NE(html.find("id=\"comparison\""), std::string::npos);
  EXPECT_EQ(Count(html, "class=\"expression-tree\""), 1u);
  EXPECT_NE(html.find("No run of this variant reached fitness 128."), std::string::npos);
  // Two charts and a tree on one page: an id used twice would make links and styles hit the wrong one.
  std::vector<std::string> ids;
  for (auto at = html.find(" id=\""); at != std::string::npos; at = html.find(" id=\"", at + 1))
    ids.push_back(html.substr(at + 5, html.find('"', at + 5) - at - 5));
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end()) << "an id appears twice";
}

// A winner of three genes: its genes apart in the chromosome and in the tree,
// the linking function in the legend, checked on every case.
TEST_F(ReportTest, AWinnerOfSeveralGenesIsDrawnGeneByGene) {
  Shape variant;
  variant.runs = 3;
  variant.head = 5;
  variant.genes = 3;
  variant.linking = 'O';
  const ExecutionRecord record = RecordExecution(1, variant);
  ASSERT_TRUE(record.firstWinner);
  ASSERT_EQ(Report({Write("g.jsonl", ToJsonLine(record) + "\n"), "--html", Path("r.html")}).status, 0);
  const std::string html = ReadFile(Path("r.html"));
  EXPECT_NE(html.find("<th scope=\"row\">linking</th><td>O</td>"), std::string::npos);
  EXPECT_NE(html.find("<th scope=\"row\">genes</th><td>3</td>"), std::string::npos);
  EXPECT_NE(html.find("Chromosome of 3 genes, each a head, then"), std::string::npos);
  const std::string& chromosome = record.firstWinner->chromosome;
  std::string shown;
  for (std::size_t g = 0; g < 3; ++g) {
    if (g > 0) shown += ' ';
    shown.append(chromosome, g * 16, 5).append("<span class=\"tail\">").append(chromosome, g * 16 + 5, 11);
    shown += "</span>";
  }
  EXPECT_NE(html.find("<code class=\"chromosome\">" + shown + "</code>"), std::string::npos);
  EXPECT_EQ(Count(html, "<g class=\"gene\">"), 3u);
  EXPECT_EQ(Count(html, "class=\"node linking\""), 2u);
  EXPECT_NE(html.find("128 of 128 cases correct"), std::string::npos);
  EXPECT_NE(html.find("linking function: joins the genes"), std::string::npos);
  EXPECT_NE(html.find(") OR "), std::string::npos);
}

TEST_F(ReportTest, EveryTextFromTheInputIsEscaped) {
  const std::string input =
      Write("x&<y>.jsonl", LineWith(R"("version":")" + std::string("<b>build</b><i>n</i><script>x</script>") + R"(")",
                                    SolvedRecord(1, true)));
  ASSERT_EQ(Report({input, "--html", Path("r.html")}).status, 0);
  const std::string html = ReadFile(Path("r.html"));
  EXPECT_EQ(html.find("<script"), std::string::npos);
  EXPECT_EQ(html.find("<b>build"), std::string::npos);
  EXPECT_EQ(html.find("<i>n"), std::string::npos);
  EXPECT_NE(html.find("x&amp;&lt;y&gt;.jsonl"), std::string::npos);
  EXPECT_NE(html.find("&lt;script&gt;x&lt;/script&gt;"), std::string::npos);
}

TEST_F(ReportTest, FetchesNothing) {
  ASSERT_EQ(Report({Write("one.jsonl", ToJsonLine(SolvedRecord(7, true)) + "\n"), "--html", Path("r.html")}).status, 0);
  std::string html = ReadFile(Path("r.html"));
  // The SVG namespace is a name, not an address that is fetched.
  for (auto at = html.find("xmlns=\"http://www.w3.org/2000/svg\""); at != std::string::npos;
       at = html.find("xmlns=\"http://www.w3.org/2000/svg\""))
    html.erase(at, 34);
  // Images come within the page, as data.
  const std::string embedded = "<img class=\"diagram\" src=\"data:image/png;base64,";
  int images = 0;
  for (auto at = html.find(embedded); at != std::string::npos; at = html.find(embedded), ++images)
    html.erase(at, embedded.size());
  EXPECT_GT(images, 0);
  for (const char* fetch : {"<script", "<link", "<img", "<iframe", "src=", "href=\"http", "url(", "@import",
                            "http:", "https:", "@font-face"})
    EXPECT_EQ(html.find(fetch), std::string::npos) << fetch;
}

TEST_F(ReportTest, BadInputIsOneLineAndStatusTwoWithNothingWritten) {
  const std::string good = ToJsonLine(SolvedRecord(1, true)) + "\n";
  std::string badTail = ToJsonLine(SolvedRecord(2, true));
  badTail.replace(badTail.find(kSolution), kSolution.size(), std::string(16, 'A') + std::string(30, 'u'));
  const struct {
    const char* name;
    std::vector<std::string> files;  // name and content
  } cases[] = {
      {"empty", {"e.jsonl", ""}},
      {"blank lines only", {"e.jsonl", "\n  \n"}},
      {"seed twice, differing", {"a.jsonl", good, "b.jsonl", ToJsonLine(SolvedRecord(1, false)) + "\n"}},
      {"not JSON", {"a.jsonl", good + "{oops\n"}},
      {"function in the tail", {"a.jsonl", badTail + "\n"}},
      {"settings not an object", {"a.jsonl", LineWith(R"("settings":3)", SolvedRecord(1, true))}},
      {"missing file", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::vector<std::string> args;
    for (std::size_t i = 0; i + 1 < c.files.size(); i += 2) {
      WriteFile(dir.File(c.files[i]), c.files[i + 1]);
      args.push_back(dir.File(c.files[i]));
    }
    if (args.empty()) args.push_back(dir.File("missing.jsonl"));
    args.insert(args.end(), {"--html", dir.File("r.html")});
    const Result result = Report(args);
    EXPECT_EQ(result.status, 2);
    EXPECT_TRUE(result.err.starts_with("gep-lab: error: ")) << result.err;
    EXPECT_EQ(Count(result.err, "\n"), 1u) << result.err;
    EXPECT_FALSE(std::filesystem::exists(dir.File("r.html")));
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.Path())) ++files;
    EXPECT_EQ(files, c.files.size() / 2) << "a partial file was left behind";
  }
}

TEST_F(ReportTest, GoesToStandardOutputAsDash) {
  const std::string input = Write("one.jsonl", ToJsonLine(SolvedRecord(7, true)) + "\n");
  const char* argv[] = {"gep-lab", "report", input.c_str(), "--html", "-"};
  std::istringstream in;
  std::ostringstream out, err;
  ASSERT_EQ(RunLab(5, argv, {&in, &out, &err, false}), 0) << err.str();
  EXPECT_TRUE(out.str().starts_with("<!DOCTYPE html>")) << out.str().substr(0, 80);
  EXPECT_EQ(Files(), std::vector<std::string>{"one.jsonl"});
}

TEST_F(ReportTest, NeedsAnOutputAndAnInput) {
  const std::string input = Write("one.jsonl", ToJsonLine(SolvedRecord(7, true)) + "\n");
  EXPECT_EQ(Report({input}).status, 2);
  EXPECT_EQ(Report({"--html", Path("r.html")}).status, 2);
  EXPECT_EQ(Report({input, "--html", dir_.Path().string()}).status, 2);
  const Result overInput = Report({input, "--html", input});
  EXPECT_EQ(overInput.status, 2);
  EXPECT_NE(overInput.err.find("one.jsonl"), std::string::npos) << overInput.err;
  EXPECT_EQ(Files(), std::vector<std::string>{"one.jsonl"});
  EXPECT_EQ(ReadFile(input), ToJsonLine(SolvedRecord(7, true)) + "\n");
}

}  // namespace
}  // namespace gep::lab
