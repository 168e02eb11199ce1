// gep-lab report against summary and compare: all three read records through
// the one reader, so they accept, refuse and group the same lines; and the
// winner of a variant is drawn by that variant's head and symbols.
#include "lab/commands/report_command.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "base/symbols.hpp"
#include "lab/record_lines.hpp"
#include "lab/records/record_json.hpp"
#include "lab/rendering/base64.hpp"
#include "lab/rendering/expression_tree.hpp"
#include "lab/rendering/html_report.hpp"
#include "lab/rendering/space_time_diagram.hpp"
#include "lab/run_lab.hpp"
#include "lab/settings/target_expression.hpp"
#include "lab/text_captures.hpp"
#include "support/files.hpp"
#include "support/temp_files_test.hpp"

namespace gep::lab {
namespace {

using test_support::ReadFile;
using test_support::TempDir;
using test_support::WriteFile;

// The head of the drawn chromosome: what stands before its tail.
std::string DrawnHead(const std::string& html) {
  const std::string open = "<code class=\"chromosome\">";
  const auto from = html.find(open);
  if (from == std::string::npos) return "no chromosome drawn";
  const auto start = from + open.size();
  return html.substr(start, html.find("<span class=\"tail\">", start) - start);
}

std::string DrawnTail(const std::string& html) {
  const std::string open = "<span class=\"tail\">";
  const auto from = html.find(open);
  if (from == std::string::npos) return "no tail drawn";
  const auto start = from + open.size();
  return html.substr(start, html.find("</span></code>", start) - start);
}

class ReportCommandTest : public test_support::TempFilesTest {
 protected:
  // The report of `inputs`, which must succeed.
  std::string Report(const std::vector<std::string>& inputs) {
    std::vector<std::string> args = {"report"};
    args.insert(args.end(), inputs.begin(), inputs.end());
    args.insert(args.end(), {"--html", Path("r.html")});
    const LabResult r = RunLabWith(args);
    EXPECT_EQ(r.status, 0) << r.err;
    return r.status == 0 ? ReadFile(Path("r.html")) : std::string();
  }
  // One execution of a variant, swept for real; it must have solved.
  std::string Sweep(const std::string& name, const std::vector<std::string>& options) {
    std::vector<std::string> args = {"sweep", "--jobs", "1", "--output", Path(name)};
    args.insert(args.end(), options.begin(), options.end());
    const LabResult r = RunLabWith(args);
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string text = ReadFile(Path(name));
    EXPECT_EQ(text.find("\"first_winner\":null"), std::string::npos) << "no run solved: " << name;
    return Path(name);
  }
};

// A 245 KB line of nested arrays, in a field the reader does not know and in
// fields it knows: summary, report and compare all refuse it the same way,
// with status 2 and one line, without a recursion that grows with the input.
TEST_F(ReportCommandTest, EveryReaderRefusesADeeplyNestedLine) {
  const std::string good = ToJsonLine(SolvedRecord(1));
  const std::string deep = std::string(122'500, '[') + std::string(122'500, ']');
  ASSERT_GE(deep.size(), 245'000u);
  const struct {
    const char* name;
    std::string line;
    const char* says;
  } cases[] = {
      {"unknown field", "{\"later\":" + deep + "," + good.substr(1), "nested more than 64 levels deep"},
      {"unknown field of a run", Replaced(good, "{\"first_success\":2", "{\"later\":" + deep + ",\"first_success\":2"),
       "nested more than 64 levels deep"},
      {"settings", "{\"settings\":" + deep + "," + good.substr(1), "field \"settings\" is not an object"},
      {"runs", Replaced(good, "\"runs\":[", "\"runs\":" + deep + ",\"x\":["), "expected an object"},
  };
  const std::string other = Write("other.jsonl", good + "\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The first line is the record of the other file; the deep one is the second.
    const std::string input = Write("deep.jsonl", good + "\n" + c.line + "\n");
    const std::vector<std::vector<std::string>> commands = {
        {"summary", input},
        {"report", input, "--html", Path("r.html")},
        {"compare", input, other},
        {"compare", other, "--to", input},
    };
    for (const auto& args : commands) {
      SCOPED_TRACE(args.front());
      const LabResult r = RunLabWith(args);
      EXPECT_EQ(r.status, 2);
      EXPECT_TRUE(r.err.starts_with("gep-lab: error: " + input + ":2: ")) << r.err;
      EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
      EXPECT_EQ(Count(r.err, "\n"), 1u) << r.err;
      EXPECT_FALSE(std::filesystem::exists(Path("r.html")));
    }
  }
}

// Classic records that name their settings, that name none, and that name
// them in another key order are one variant, as summary counts them.
TEST_F(ReportCommandTest, ClassicRecordsWithAndWithoutSettingsAreOneVariant) {
  ExecutionRecord named = SolvedRecord(1);
  named.settings.emplace();
  const std::string namedLine = ToJsonLine(named);
  const std::string settings =
      namedLine.substr(namedLine.find("\"settings\":"), namedLine.find('}') + 1 - namedLine.find("\"settings\":"));
  ExecutionRecord reordered = SolvedRecord(2);
  reordered.settings.emplace();
  const std::string reorderedLine =
      Replaced(ToJsonLine(reordered), settings,
               "\"settings\":{\"functions\":\"AAAOOONNNIIIXXXDDDRRRMMM\",\"recombinations\":50,"
               "\"root_transpositions\":10,\"is_transpositions\":10,\"mutations\":200,\"head\":15,"
               "\"population\":100,\"generations\":100,\"runs\":100}");
  const std::string input =
      Write("mixed.jsonl", namedLine + "\n" + reorderedLine + "\n" + ToJsonLine(SolvedRecord(3)) + "\n");

  const std::string html = Report({input});
  EXPECT_EQ(Count(html, "<section class=\"variant\""), 1u);
  EXPECT_EQ(Count(html, "id=\"comparison\""), 0u);
  EXPECT_NE(html.find("All executions</h2>"), std::string::npos);
  EXPECT_NE(html.find("<td>1-3 (3 seeds)</td>"), std::string::npos);
  EXPECT_NE(html.find("<th scope=\"row\">head</th><td>15</td>"), std::string::npos);
  EXPECT_NE(html.find("The gene expression programming experiment, 1 variant."), std::string::npos);

  const LabResult summary = RunLabWith({"summary", input});
  EXPECT_EQ(summary.status, 0) << summary.err;
  EXPECT_NE(summary.out.find("Executions: 3\n"), std::string::npos) << summary.out;
  EXPECT_EQ(summary.out.find("Variants:"), std::string::npos) << summary.out;

  // So a seed may not appear in both forms.
  const std::string twice = Write("twice.jsonl", namedLine + "\n" + ToJsonLine(SolvedRecord(1)) + "\n");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"summary", twice}, {"report", twice, "--html", Path("t.html")}}) {
    const LabResult r = RunLabWith(args);
    EXPECT_EQ(r.status, 2) << args.front();
    EXPECT_NE(r.err.find(":2: seed 1 already appears at "), std::string::npos) << r.err;
  }
}

// A variant's winner is split into head and tail at the variant's head, from
// real sweeps of head 5 and head 21.
TEST_F(ReportCommandTest, MarksExactlyTheVariantsHeadAsHead) {
  const struct {
    int head;
    std::vector<std::string> sweep;
  } cases[] = {
      // Seed 1 of head 5 solves in its run 1, seed 2 of head 21 in its run 4.
      {5, {"--seeds", "1-1", "--set", "head=5", "--set", "runs=2"}},
      {21, {"--seeds", "2-2", "--set", "head=21", "--set", "runs=5"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.head);
    const std::string html = Report({Sweep("h" + std::to_string(c.head) + ".jsonl", c.sweep)});
    EXPECT_EQ(DrawnHead(html).size(), static_cast<std::size_t>(c.head)) << DrawnHead(html);
    EXPECT_EQ(DrawnTail(html).size(), static_cast<std::size_t>(2 * c.head + 1)) << DrawnTail(html);
    EXPECT_EQ(Count(html, "class=\"expression-tree\""), 1u);
    EXPECT_NE(html.find("128 of 128 cases correct"), std::string::npos);
    EXPECT_NE(html.find("<th scope=\"row\">head</th><td>" + std::to_string(c.head) + "</td>"), std::string::npos);
  }
  // The classic, as before: 15 and 31.
  const std::string classic = Report({Write("classic.jsonl", ToJsonLine(SolvedRecord(1)) + "\n")});
  EXPECT_EQ(DrawnHead(classic), kSolution.substr(0, 15));
  EXPECT_EQ(DrawnTail(classic), kSolution.substr(15));
}

// A variant of another target: the page names it, and the tree is checked
// against its cases, not the classic rule's.
TEST_F(ReportCommandTest, ChecksTheWinnerAgainstItsVariantsTarget) {
  const std::string path = Sweep("and.jsonl", {"--seeds", "1",
                                               "--set",   "runs=2",
                                               "--set",   "generations=5",
                                               "--set",   "population=30",
                                               "--set",   "head=5",
                                               "--set",   "functions=AOX",
                                               "--set",   "target=c AND u",
                                               "--set",   "terminals=cu",
                                               "--set",   "mutations=9",
                                               "--set",   "is_rate=0.1",
                                               "--set",   "root_rate=0.1",
                                               "--set",   "recombination_rate=0.3"});
  const std::string html = Report({path});
  EXPECT_NE(html.find("<p class=\"check ok\">128 of 128 cases correct</p>\n<p class=\"target\">Target: "
                      "ff00ff00ff00ff000000000000000000</p>"),
            std::string::npos);
  EXPECT_NE(html.find("<th scope=\"row\">target</th><td>ff00ff00ff00ff000000000000000000</td>"), std::string::npos);
  EXPECT_NE(html.find("<th scope=\"row\">terminals</th><td>cu</td>"), std::string::npos);
  EXPECT_NE(html.find("<th scope=\"row\">is_rate</th><td>0.1</td>"), std::string::npos);
  EXPECT_NE(html.find("<th scope=\"row\">is_transpositions</th><td>3</td>"), std::string::npos);
  // The same winner under the record of c OR u answers only the 64 cases where
  // the two agree: no execution wrote that record, and the report refuses it.
  std::string text = ReadFile(path);
  text.replace(text.find("ff00ff00ff00ff000000000000000000"), 32, "ffffffffffffffffff00ff00ff00ff00");
  const std::string other = Write("or.jsonl", text);
  const LabResult refused = RunLabWith({"report", other, "--html", Path("or.html")});
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.err.find(other +
                             ":1: the winner's chromosome answers 64 of 128 cases of the record's target, so it scores "
                             "1, not 128"),
            std::string::npos)
      << refused.err;
  EXPECT_FALSE(std::filesystem::exists(Path("or.html")));
  // The classic page names its target too.
  EXPECT_NE(Report({Write("classic.jsonl", ToJsonLine(SolvedRecord(1)) + "\n")})
                .find("<p class=\"target\">Target: classic (ffaaffaaffaaffaaa0aa00a0a0aa00a0)</p>"),
            std::string::npos);
}

// Head 3, the shortest: a chromosome of 10 symbols. No chromosome of it solves
// the classic rule, so the winner is made up, with the target it solves.
TEST_F(ReportCommandTest, DrawsTheWinnerOfHeadThree) {
  ExecutionRecord record = SolvedRecord(4);
  record.settings.emplace();
  record.settings->head = 3;
  record.settings->isTranspositions = 0;  // head 3 has no insertion site
  record.settings->target = RuleOfExpression("IF u THEN MAJ(a, 1, 3) ELSE c");
  record.firstWinner->chromosome = "IuMca13uc3";
  record.firstWinner->expression = "I(u, M(a, 1, 3), c)";
  const std::string html = Report({Write("h3.jsonl", ToJsonLine(record) + "\n")});
  EXPECT_EQ(DrawnHead(html), "IuM");
  EXPECT_EQ(DrawnTail(html), "ca13uc3");
  EXPECT_EQ(Count(html, "class=\"expression-tree\""), 1u);
  EXPECT_NE(html.find("<code class=\"infix\">IF u THEN MAJ(a, 1, 3) ELSE c</code>"), std::string::npos);
}

// The legend names the functions and cells of the variant shown, as the
// symbol table names them.
TEST_F(ReportCommandTest, TheLegendListsTheVariantsSymbols) {
  const std::string classic = Report({Write("classic.jsonl", ToJsonLine(SolvedRecord(1)) + "\n")});
  EXPECT_NE(classic.find(">OR</text></svg>function: AND, OR, NOT, XOR, NAND, NOR; IF x THEN y ELSE z; MAJ, 1 "
                         "when two or three arguments are 1</li>"),
            std::string::npos);
  EXPECT_NE(classic.find(">c</text></svg>cell: c, u, a, 1, 3</li>"), std::string::npos);

  ExecutionRecord record = SolvedRecord(5);
  record.settings.emplace();
  record.settings->head = 5;
  SetFunctionEntries(*record.settings, "MXXA");
  record.settings->target = RuleOfExpression("MAJ(u XOR a, 1 AND 3, c)");
  record.firstWinner->chromosome = "MXAcua13" + std::string(8, 'a');
  record.firstWinner->expression = "M(X(u, a), A(1, 3), c)";
  const std::string html = Report({Write("mxa.jsonl", ToJsonLine(record) + "\n")});
  EXPECT_NE(html.find(">MAJ</text></svg>function: XOR, AND; MAJ, 1 when two or three arguments are 1</li>"),
            std::string::npos);
  EXPECT_NE(html.find(">c</text></svg>cell: c, u, a, 1, 3</li>"), std::string::npos);

  // A winner that holds a function its variant does not draw from is no chromosome of it.
  record.firstWinner->chromosome = "MOAcua13" + std::string(8, 'a');
  const std::string bad = Write("bad.jsonl", ToJsonLine(record) + "\n");
  const LabResult r = RunLabWith({"report", bad, "--html", Path("b.html")});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find(bad + ":1: the winner's chromosome holds a symbol that is not of the variant's alphabet "
                             "at position 1"),
            std::string::npos)
      << r.err;
  EXPECT_FALSE(std::filesystem::exists(Path("b.html")));
}

// The golden sweep: every winner computes the classic rule, so the section
// draws one diagram, the target's, and says so of the best individual. Its
// records made version 1 carry no individuals: only the target is drawn.
TEST_F(ReportCommandTest, DrawsTheDensityFiguresOfTheGoldenSweep) {
  const auto data = std::filesystem::path(GEP_SOURCE_DIR).parent_path() / "tests" / "data";
  const std::string golden = (data / "classic_sweep_seeds_3-4.jsonl").string();
  std::istringstream lines(ReadFile(golden));
  std::string old;
  for (std::string line; std::getline(lines, line);) {
    ExecutionRecord record = ParseJsonLine(line);
    record.recordVersion = 1;
    for (RunRecord& run : record.runs) run.winner.reset(), run.lastBest.reset();
    old += ToJsonLine(record) + "\n";
  }
  const std::string diagram =
      "<img class=\"diagram\" src=\"data:image/png;base64," + Base64(SpaceTimePng(kClassicRule, {.scale = 1})) + "\"";
  const struct {
    const char* name;
    std::string input;
    bool individuals;
  } cases[] = {{"version 2", golden, true}, {"version 1", Write("old.jsonl", old), false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string html = Report({c.input});
    const auto at = html.find("<section id=\"density\">\n<h2>Density classification</h2>");
    ASSERT_NE(at, std::string::npos);
    const std::string section = html.substr(at, html.find("</section>\n</main>") - at);
    EXPECT_EQ(Count(html, "data:image/png;base64,"), 1u);
    EXPECT_NE(section.find("<h3>Target classic (" + RuleHex(kClassicRule) +
                           ")</h3>\n<div class=\"density\">\n<figure>" + diagram),
              std::string::npos);
    const auto shareAt = section.find("Rows classified: ");
    ASSERT_NE(shareAt, std::string::npos) << section.substr(0, 2000);
    const auto m = test_support::Captures("Rows classified: {}%, {} of 10,000 rows (95% Wilson interval {}% to {}%)",
                                          std::string_view(section).substr(shareAt));
    ASSERT_TRUE(m.has_value()) << section.substr(shareAt, 200);
    const double percent = std::stod((*m)[0]), low = std::stod((*m)[2]), high = std::stod((*m)[3]);
    std::string correct = (*m)[1];
    std::erase(correct, ',');
    EXPECT_NEAR(percent, std::stod(correct) / 100, 0.005);
    EXPECT_LE(low, percent);
    EXPECT_GE(high, percent);
    EXPECT_GT(high, low);
    EXPECT_NE(section.find("rows of 149 cells on a ring, each cell 1 with probability 1/2, that the rule classifies "
                           "within 298 steps"),
              std::string::npos);
    EXPECT_EQ(section.find("only the targets are drawn") == std::string::npos, c.individuals);
    EXPECT_EQ(
        section.find("<h4>The best individual</h4>\n<p>The winner of the first run in seed order to reach fitness "
                     "128: seed 3, run 13, generation 87. Its rule: classic") != std::string::npos,
        c.individuals);
    EXPECT_EQ(section.find("<p class=\"same\">The same rule as the target:") != std::string::npos, c.individuals);
  }
}

TEST(LegendOfSymbols, NamesEachSymbolOnceAsTheTableDoes) {
  EXPECT_EQ(LegendOfSymbols("AAAOOONNNIIIXXXDDDRRRMMM"),
            "AND, OR, NOT, XOR, NAND, NOR; IF x THEN y ELSE z; MAJ, 1 when two or three arguments are 1");
  EXPECT_EQ(LegendOfSymbols("cuau1u3"), "c, u, a, 1, 3");
  EXPECT_EQ(LegendOfSymbols("I"), "IF x THEN y ELSE z");
  EXPECT_EQ(LegendOfSymbols("NNO"), "NOT, OR");
  for (const Symbol& s : kSymbols) EXPECT_EQ(NodeLabel(s.letter), s.label);
}

}  // namespace
}  // namespace gep::lab
