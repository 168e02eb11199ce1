/*
 * Tests that WriteSolutionReport writes the rule table and expression tree to a results stream
 * once fitness reaches kMaxFitness, then prompts on the console and reads a one-character answer.
 * Reporter bundles the cases, a translated best expression, the `reported` flag and three string
 * streams, so each test calls Write and compares the exact text. The outcome is Continue, Stop or
 * NotDue, and `reported` keeps a second report from being written. Two custom stream buffers
 * record what was flushed and when the answer was read, so the tests can check the prompt is
 * visible before input.
 */
#include "report/solution_report.hpp"
#include "base/rules.hpp"

#include <gtest/gtest.h>

#include <array>
#include <sstream>
#include <streambuf>
#include <string>

#include "support/experiment_fixture.hpp"

namespace gep {
namespace {

// Case k holds the seven bits of k in order, then the parity of k: 128
// different lines whose digits are easy to write out here.
std::array<FitnessCase, kCaseCount> NumberedCases() {
  std::array<FitnessCase, kCaseCount> cases{};
  for (int k = 0; k < kCaseCount; ++k) {
    // Cell c takes bit 6-c of k, so cell 0 is the most significant; k=5 gives 0,0,0,0,1,0,1 and
    // then 1 in cell 7.
    for (int cell = 0; cell < 7; ++cell) cases[k][cell] = static_cast<std::uint16_t>((k >> (6 - cell)) & 1);
    cases[k][7] = static_cast<std::uint16_t>(k & 1);
  }
  return cases;
}

std::string NumberedCaseLines() {
  std::string lines;
  for (int k = 0; k < kCaseCount; ++k) {
    // Writes the same digits as NumberedCases in text form; k=5 gives "0000101" and then "1\n".
    for (int bit = 6; bit >= 0; --bit) lines += (k >> bit) & 1 ? '1' : '0';
    lines += k & 1 ? "1\n" : "0\n";
  }
  return lines;
}

Expression Translated(std::string_view prefix) {
  const std::string chromosome = test_support::Chromosome46(prefix);
  Expression expression;
  // Only the first kGeneLength characters are translated, with head kHeadLength.
  TranslateChromosome(std::span<const char, kGeneLength>(chromosome.data(), kGeneLength), kHeadLength, expression);
  return expression;
}

const std::string kConsolePrompt =
    "A solution has been found!\n"
    "Do you want to continue to see the success rate?\n"
    "Y or N? - ";

// `reported` and `in` live across calls, so a second Write sees the flag the first set and reads
// from where the first stopped.
struct Reporter {
  std::array<FitnessCase, kCaseCount> cases = NumberedCases();
  Expression best = Translated(test_support::kWinningExpression);
  bool reported = false;
  std::ostringstream results;
  std::istringstream in;
  std::ostringstream out;

  explicit Reporter(std::string input) : in(std::move(input)) {}
  ReportOutcome Write(int bestFitness) {
    return WriteSolutionReport(bestFitness, reported, cases, std::span(&best, 1), kDefaultLinking, results, in, out);
  }
};

TEST(SolutionReport, WritesTheFileAndThePromptByteForByte) {
  Reporter r("y\n");
  EXPECT_EQ(r.Write(kMaxFitness), ReportOutcome::Continue);
  // The tree is padded to 16 level lines, here 5 written and 11 empty; the single-symbol test uses
  // 1 plus 15, and each of the two genes later uses 2 plus 14.
  const std::string expected = "Rule table: \ncbau123 \n" + NumberedCaseLines() +
                               "\n\n\n"
                               "Your solution with maximum fitness 128:\n\n"
                               "Expression Tree: \n"
                               "I\nuOA\ncA3O\naAcO\n13a1\n" +
                               std::string(11, '\n') + "\n\n\n";
  EXPECT_EQ(r.results.str(), expected);
  EXPECT_EQ(r.out.str(), kConsolePrompt);
  EXPECT_TRUE(r.reported);
}

TEST(SolutionReport, AnExpressionOfOneSymbolLeavesFifteenEmptyLevels) {
  Reporter r("y");
  r.best = Translated("c");
  r.Write(kMaxFitness);
  const std::string text = r.results.str();
  const std::string tree = "Expression Tree: \nc\n" + std::string(15, '\n') + "\n\n\n";
  ASSERT_GE(text.size(), tree.size());
  EXPECT_EQ(text.substr(text.size() - tree.size()), tree);
}

TEST(SolutionReport, NothingBelowTheMaximumOrAfterTheFirstReport) {
  Reporter below("n\n");
  // Below the maximum nothing is written, and the flag stays false.
  EXPECT_EQ(below.Write(kMaxFitness - 1), ReportOutcome::NotDue);
  EXPECT_FALSE(below.reported);

  Reporter twice("y\nn\n");
  EXPECT_EQ(twice.Write(kMaxFitness), ReportOutcome::Continue);
  const std::string firstResults = twice.results.str();
  const std::string firstConsole = twice.out.str();
  // The flag is already set, so this call writes nothing and reads nothing.
  EXPECT_EQ(twice.Write(kMaxFitness), ReportOutcome::NotDue);
  EXPECT_EQ(twice.results.str(), firstResults);
  EXPECT_EQ(twice.out.str(), firstConsole);

  // Neither of these read the answer meant for a later prompt.
  EXPECT_EQ(below.in.peek(), 'n');
  // The first call took only 'y', which leaves "\nn\n"; once the blanks are skipped the next
  // character is 'n'.
  twice.in >> std::ws;
  EXPECT_EQ(twice.in.peek(), 'n');
}

// Each gene's levels under its number, then the function that joins them.
TEST(SolutionReport, SeveralGenesAreWrittenOneAfterAnotherWithTheLinkingFunction) {
  Reporter r("y\n");
  const std::array<Expression, 2> genes = {Translated("Acu"), Translated("N3")};
  // 'D' as the linking argument is written out as NAND below the genes.
  EXPECT_EQ(WriteSolutionReport(kMaxFitness, r.reported, r.cases, genes, 'D', r.results, r.in, r.out),
            ReportOutcome::Continue);
  const std::string tree = "Expression Tree: \nGene 1: \nA\ncu\n" + std::string(14, '\n') + "Gene 2: \nN\n3\n" +
                           std::string(14, '\n') + "Linking function: NAND\n\n\n\n";
  const std::string text = r.results.str();
  ASSERT_GE(text.size(), tree.size());
  EXPECT_EQ(text.substr(text.size() - tree.size()), tree);
  EXPECT_EQ(r.out.str(), kConsolePrompt);
}

struct AnswerCase {
  const char* input;
  ReportOutcome outcome;
  // Lets gtest show each parameter with newlines and tabs escaped, so the test names stay on one
  // line.
  friend void PrintTo(const AnswerCase& c, std::ostream* os) {
    *os << '"';
    for (const char* p = c.input; *p != '\0'; ++p)
      *os << (*p == '\n' ? "\\n" : *p == '\t' ? "\\t" : std::string(1, *p));
    *os << '"';
  }
};

class PromptAnswer : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(PromptAnswer, OnlyAFirstNonBlankNStops) {
  Reporter r(GetParam().input);
  EXPECT_EQ(r.Write(kMaxFitness), GetParam().outcome) << '"' << GetParam().input << '"';
}

// Leading blanks are skipped and only the next character counts: " yn" continues because its first
// non-blank is 'y'. Empty or blank-only input continues.
INSTANTIATE_TEST_SUITE_P(
    Answers, PromptAnswer,
    ::testing::Values(AnswerCase{"n", ReportOutcome::Stop}, AnswerCase{"N\n", ReportOutcome::Stop},
                      AnswerCase{"no\n", ReportOutcome::Stop}, AnswerCase{"No", ReportOutcome::Stop},
                      AnswerCase{" N\n", ReportOutcome::Stop}, AnswerCase{"\n\t n", ReportOutcome::Stop},
                      AnswerCase{"y\n", ReportOutcome::Continue}, AnswerCase{"Y", ReportOutcome::Continue},
                      AnswerCase{"x\n", ReportOutcome::Continue}, AnswerCase{"yes\n", ReportOutcome::Continue},
                      AnswerCase{" yn", ReportOutcome::Continue},
                      // The input has ended: as if the answer were not n.
                      AnswerCase{"", ReportOutcome::Continue}, AnswerCase{"  \n", ReportOutcome::Continue}));

TEST(SolutionPrompt, ReadsOneCharacterAndLeavesTheRestOfTheLine) {
  Reporter r("  no more\n");
  EXPECT_EQ(r.Write(kMaxFitness), ReportOutcome::Stop);
  std::string rest;
  std::getline(r.in, rest);
  // Two blanks are skipped and 'n' is consumed, so "o more" is left on the line.
  EXPECT_EQ(rest, "o more");
}

// Keeps what was written apart from what was flushed.
class FlushRecorder : public std::streambuf {
 public:
  std::string pending;
  std::string flushed;

 protected:
  // Single characters and bulk writes both go to `pending`; only sync moves them to `flushed`, so
  // anything still pending was never flushed.
  int_type overflow(int_type c) override {
    if (!traits_type::eq_int_type(c, traits_type::eof())) pending += traits_type::to_char_type(c);
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    pending.append(s, static_cast<std::size_t>(n));
    return n;
  }
  int sync() override {
    flushed += pending;
    pending.clear();
    return 0;
  }
};

// Notes what the console had flushed when the answer was read.
class AnswerSource : public std::streambuf {
 public:
  explicit AnswerSource(const FlushRecorder& console) : console_(console) {}
  std::string flushedAtRead;

 protected:
  // Hands out 'y' once, saving what the console had flushed at that moment; any later read gets
  // end of file.
  int_type underflow() override {
    if (given_) return traits_type::eof();
    given_ = true;
    flushedAtRead = console_.flushed;
    setg(&answer_, &answer_, &answer_ + 1);
    return traits_type::to_int_type(answer_);
  }

 private:
  const FlushRecorder& console_;
  char answer_ = 'y';
  bool given_ = false;
};

TEST(SolutionPrompt, EveryLineIsFlushedAndThePromptIsVisibleBeforeTheRead) {
  FlushRecorder console;
  FlushRecorder results;
  AnswerSource answer(console);
  std::ostream out(&console);
  std::ostream file(&results);
  std::istream in(&answer);
  bool reported = false;
  const auto cases = NumberedCases();
  const Expression best = Translated(test_support::kWinningExpression);
  EXPECT_EQ(WriteSolutionReport(kMaxFitness, reported, cases, std::span(&best, 1), kDefaultLinking, file, in, out),
            ReportOutcome::Continue);
  // The whole prompt must have been flushed before the read, not just written.
  EXPECT_EQ(answer.flushedAtRead, kConsolePrompt);
  // Nothing is left unflushed in the results stream after the report.
  EXPECT_EQ(results.pending, "");
  EXPECT_EQ(results.flushed.substr(0, 23), "Rule table: \ncbau123 \n0");
}

}  // namespace
}  // namespace gep
