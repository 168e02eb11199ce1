#include "lab/analysis/reference_figures.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "lab/common/lab_error.hpp"
#include "lab/settings/target_expression.hpp"

namespace gep::lab {
namespace {

const std::string kHeader = "label,target,population,generations,runs,successes,rate,effort\n";

std::vector<ReferenceFigure> Read(const std::string& text) {
  std::istringstream in(text);
  return ReadReferenceFigures(in, "refs.csv");
}

// The message of the error reading the text throws, or "" when it reads.
std::string ErrorOf(const std::string& text) {
  try {
    Read(text);
  } catch (const LabError& error) {
    return error.text;
  }
  return "";
}

TEST(ReadReferenceFigures, ReadsEachFormOfAGoodRow) {
  const struct {
    std::string row;
    std::string label;
    Rule target;
    int population, generations;
    std::uint64_t runs;
    std::optional<std::uint64_t> successes;
    double rate;
    std::optional<std::uint64_t> effort;
  } cases[] = {
      {"Published,classic,50,50,100,26,,", "Published", kClassicRule, 50, 50, 100, 26, 0.26, std::nullopt},
      {"\"Book, table 3\",classic,30,51,100,,26%,\"133,300\"", "Book, table 3", kClassicRule, 30, 51, 100, std::nullopt,
       0.26, 133300},
      {"share,classic,30,51,200,,0.5,133300", "share", kClassicRule, 30, 51, 200, std::nullopt, 0.5, 133300},
      {"\"MAJ(c, a, 3)\",\"MAJ(c, a, 3)\",10,20,40,40,,\"1,000,000\"", "MAJ(c, a, 3)", RuleOfExpression("MAJ(c, a, 3)"),
       10, 20, 40, 40, 1.0, 1000000},
      {"  spaced  , (c AND a) OR NOT u ,  7 , 8 , 9 , 0 , , 12 ", "spaced", RuleOfExpression("(c AND a) OR NOT u"), 7,
       8, 9, 0, 0.0, 12},
      {"\"The \"\"best\"\" run\",multiplexer6,1,1,1,,100%,", "The \"best\" run", FindNamedRule("multiplexer6")->rule, 1,
       1, 1, std::nullopt, 1.0, std::nullopt},
      {"hex,0123456789abcdef0123456789ABCDEF,5,5,4,,.25,7", "hex", *RuleFromHex("0123456789abcdef0123456789abcdef"), 5,
       5, 4, std::nullopt, 0.25, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    const std::vector<ReferenceFigure> figures = Read(kHeader + c.row + "\n");
    ASSERT_EQ(figures.size(), 1u);
    const ReferenceFigure& f = figures[0];
    EXPECT_EQ(f.label, c.label);
    EXPECT_EQ(f.target, c.target);
    EXPECT_EQ(f.population, c.population);
    EXPECT_EQ(f.generations, c.generations);
    EXPECT_EQ(f.runs, c.runs);
    EXPECT_EQ(f.successes, c.successes);
    EXPECT_DOUBLE_EQ(f.rate, c.rate);
    EXPECT_EQ(f.effort, c.effort);
  }
}

TEST(ReadReferenceFigures, IntervalIsWilsonOfTheRateOverTheRuns) {
  const auto figures = Read(kHeader + "counted,classic,50,50,100,26,,\nshared,classic,50,50,100,,26%,\n");
  ASSERT_EQ(figures.size(), 2u);
  const Interval wilson = WilsonInterval(26, 100);
  for (const ReferenceFigure& f : figures) {
    EXPECT_NEAR(f.interval.low, wilson.low, 1e-12);
    EXPECT_NEAR(f.interval.high, wilson.high, 1e-12);
  }
  // A rate without its count keeps its own value, not the nearest count's.
  const auto third = Read(kHeader + "third,classic,50,50,3,,0.3333,\n");
  EXPECT_LT(third[0].interval.low, 0.3333);
  EXPECT_GT(third[0].interval.high, 0.3333);
}

TEST(ReadReferenceFigures, SkipsCommentsAndBlankLinesAndReadsCrLf) {
  const auto figures = Read("# published figures\r\n\r\n" +
                            std::string("label,target,population,generations,runs,"
                                        "successes,rate,effort\r\n") +
                            "   # a comment after blanks\r\n \t \r\na,classic,1,1,1,1,,\r\n\nb,classic,2,2,2,,0,\r\n");
  ASSERT_EQ(figures.size(), 2u);
  EXPECT_EQ(figures[0].label, "a");
  EXPECT_EQ(figures[1].label, "b");
  EXPECT_TRUE(Read(kHeader).empty());
}

TEST(ReadReferenceFigures, NamesTheFileLineAndWhatIsWrong) {
  const struct {
    std::string text;
    std::string message;  // the start of the error
  } cases[] = {
      {"", "refs.csv: holds no header line label,target,"},
      {"# only a comment\n", "refs.csv: holds no header line"},
      {"a,classic,1,1,1,1,,\n", "refs.csv:1: the header line must read label,target,"},
      {"label,target,population,generations,runs,rate,successes,effort\n", "refs.csv:1: the header line must read"},
      {kHeader + "a,classic,1,1,1,1,\n", "refs.csv:2: holds 7 fields where a row holds 8"},
      {kHeader + "a,classic,1,1,1,1,,,\n", "refs.csv:2: holds 9 fields"},
      {kHeader + "\n# x\n,classic,1,1,1,1,,\n", "refs.csv:4: the label is empty"},
      {kHeader + "a,nothing,1,1,1,1,,\n", "refs.csv:2: target=nothing is not a name"},
      {kHeader + "a,classic,abc,1,1,1,,\n", "refs.csv:2: population \"abc\" is not a whole number"},
      {kHeader + "a,classic,0,1,1,1,,\n", "refs.csv:2: population \"0\" is not above 0"},
      {kHeader + "a,classic,-5,1,1,1,,\n", "refs.csv:2: population \"-5\" is not a whole number"},
      {kHeader + "a,classic,3000000000,1,1,1,,\n", "refs.csv:2: population \"3000000000\" is too large"},
      {kHeader + "a,classic,1,1e3,1,1,,\n", "refs.csv:2: generations \"1e3\" is not a whole number"},
      {kHeader + "a,classic,1,1,0,0,,\n", "refs.csv:2: runs \"0\" is not above 0"},
      {kHeader + "a,classic,1,1,10,11,,\n", "refs.csv:2: successes \"11\" is more than the runs"},
      {kHeader + "a,classic,1,1,10,5,0.5,\n", "refs.csv:2: a row gives either successes or rate"},
      {kHeader + "a,classic,1,1,10,,,\n", "refs.csv:2: a row gives either successes or rate"},
      {kHeader + "a,classic,1,1,10,,1.5,\n", "refs.csv:2: rate \"1.5\" is above 1"},
      {kHeader + "a,classic,1,1,10,,120%,\n", "refs.csv:2: rate \"120%\" is above 100%"},
      {kHeader + "a,classic,1,1,10,,0.2.3,\n", "refs.csv:2: rate \"0.2.3\" is not a share"},
      {kHeader + "a,classic,1,1,10,,-0.2,\n", "refs.csv:2: rate \"-0.2\" is not a share"},
      {kHeader + "a,classic,1,1,10,,%,\n", "refs.csv:2: rate \"%\" is not a share"},
      {kHeader + "a,classic,1,1,10,1,,\"1,33,300\"\n", "refs.csv:2: effort \"1,33,300\" is not a whole number"},
      {kHeader + "a,classic,1,1,10,1,,\"133,30\"\n", "refs.csv:2: effort \"133,30\" is not a whole number"},
      {kHeader + "a,classic,1,1,10,1,,\"1333,300\"\n", "refs.csv:2: effort \"1333,300\" is not a whole number"},
      {kHeader + "a,classic,1,1,10,1,,\",133\"\n", "refs.csv:2: effort \",133\" is not a whole number"},
      {kHeader + "a,classic,1,1,10,1,,12a\n", "refs.csv:2: effort \"12a\" is not a whole number"},
      {kHeader + "\"a,classic,1,1,10,1,,\n", "refs.csv:2: a quoted field has no closing quote"},
      {kHeader + "\"a\"x,classic,1,1,10,1,,\n", "refs.csv:2: a quoted field is followed by more than a comma"},
      {kHeader + "a\"b,classic,1,1,10,1,,\n", "refs.csv:2: a quote stands inside an unquoted field"},
      {kHeader + "a,classic,1,1,1,1,,\nb,classic,1,1,1,1,,x\n", "refs.csv:3: effort \"x\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string message = ErrorOf(c.text);
    EXPECT_EQ(message.substr(0, c.message.size()), c.message) << message;
  }
}

TEST(ReadReferenceFigures, ShowsControlBytesOfTheFileEscaped) {
  const std::string message = ErrorOf(kHeader + "a,classic,\x1b[31m,1,1,1,,\n");
  EXPECT_EQ(message.find('\x1b'), std::string::npos) << message;
  EXPECT_NE(message.find("\\x1b"), std::string::npos) << message;
}

}  // namespace
}  // namespace gep::lab
