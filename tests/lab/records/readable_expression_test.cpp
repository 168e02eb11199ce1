#include "lab/records/readable_expression.hpp"
#include "base/rules.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "expression/evaluate.hpp"
#include "fitness/fitness_cases.hpp"
#include "genome/initial_population.hpp"
#include "lab/common/lab_error.hpp"
#include "random/shared_random_source.hpp"
#include "support/classic_sizes.hpp"
#include "support/inspection.hpp"

namespace gep::lab {
namespace {

using test_support::EvaluateExpression;

// Reads the nested-call text back and evaluates it on one fitness case, so that
// the text can be checked against the evaluator itself.
class TextEvaluator {
 public:
  TextEvaluator(std::string_view text, const FitnessCase& inputs) : text_(text), inputs_(inputs) {}

  bool Evaluate() {
    const bool value = Node();
    EXPECT_EQ(at_, text_.size()) << "unread text in " << text_;
    return value;
  }

 private:
  bool Node() {
    const char symbol = text_.at(at_++);
    switch (symbol) {
      case '0': return false;
      case 'c': return inputs_[0] != 0;
      case 'b': return inputs_[1] != 0;
      case 'a': return inputs_[2] != 0;
      case 'u': return inputs_[3] != 0;
      case '1': return inputs_[4] != 0;
      case '2': return inputs_[5] != 0;
      case '3': return inputs_[6] != 0;
      default: break;
    }
    Expect('(');
    const bool x = Node();
    if (symbol == 'N') {
      Expect(')');
      return !x;
    }
    Expect(',');
    Expect(' ');
    const bool y = Node();
    bool z = false;
    if (symbol == 'I' || symbol == 'M') {
      Expect(',');
      Expect(' ');
      z = Node();
    }
    Expect(')');
    switch (symbol) {
      case 'A': return x && y;
      case 'O': return x || y;
      case 'X': return x != y;
      case 'D': return !(x && y);
      case 'R': return !(x || y);
      case 'I': return x ? y : z;
      case 'M': return (x + y + z) >= 2;
      default: ADD_FAILURE() << "unknown symbol " << symbol; return false;
    }
  }

  void Expect(char c) {
    ASSERT_LT(at_, text_.size());
    EXPECT_EQ(text_[at_], c) << "at " << at_ << " in " << text_;
    ++at_;
  }

  std::string_view text_;
  const FitnessCase& inputs_;
  std::size_t at_ = 0;
};

// The chromosome as text must compute the same truth table as the evaluator.
void ExpectTextMatchesEvaluator(std::string_view chromosome, int head) {
  SCOPED_TRACE(std::string(chromosome));
  Expression expression;
  TranslateChromosome(chromosome, head, expression);
  const auto cases = MakeFitnessCaseTable(kClassicRule);
  const TruthTable evaluated = EvaluateExpression(expression, ColumnsOf(cases));
  const std::string text = ReadableChromosome(chromosome, head, 1, kDefaultLinking);
  for (int k = 0; k < kCaseCount; ++k) {
    TextEvaluator reader(text, cases[static_cast<std::size_t>(k)]);
    ASSERT_EQ(reader.Evaluate(), evaluated.Bit(k)) << "case " << k << " of " << text;
  }
}

std::string Padded(std::string head, char fill) {
  head.resize(kGeneLength, fill);
  return head;
}

TEST(ReadableExpression, KnownChromosome) {
  const std::string chromosome = Padded("IuOAcA3OaAcO13a1", 'u');
  EXPECT_EQ(ReadableChromosome(chromosome, kHeadLength, 1, kDefaultLinking),
            "I(u, O(c, A(a, A(1, 3))), A(3, O(c, O(a, 1))))");
}

TEST(ReadableExpression, SmallCases) {
  const struct {
    std::string chromosome;
    const char* text;
  } cases[] = {
      {Padded("c", 'u'), "c"},
      {Padded("N3", 'a'), "N(3)"},
      {Padded("MNXa", '1'), "M(N(1), X(1, 1), a)"},
      {Padded("RDu", 'c'), "R(D(c, c), u)"},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadableChromosome(c.chromosome, kHeadLength, 1, kDefaultLinking), c.text);
}

TEST(ReadableExpression, ArgumentsPastTheEndOfTheGeneReadAsZero) {
  const std::string text = ReadableChromosome(std::string(kGeneLength, 'A'), kHeadLength, 1, kDefaultLinking);
  EXPECT_TRUE(text.starts_with("A(A(A(A(A(")) << text;
  EXPECT_NE(text.find("A(0, 0)"), std::string::npos) << text;
}

TEST(ReadableExpression, FollowsTheEvaluatorOnCappedLevels) {
  // Levels wider than 26 slots: the wiring then runs on into the next level.
  ExpectTextMatchesEvaluator(Padded(std::string(kHeadLength, 'I'), '3'), kHeadLength);
  ExpectTextMatchesEvaluator(Padded("IIIIMMMMIIIIMMM", 'a'), kHeadLength);
  ExpectTextMatchesEvaluator(Padded("MIMIMIMIMIMIMIM", 'c'), kHeadLength);
  ExpectTextMatchesEvaluator(std::string(kGeneLength, 'A'), kHeadLength);
  ExpectTextMatchesEvaluator(std::string(kGeneLength, 'I'), kHeadLength);
  ExpectTextMatchesEvaluator(Padded("IuOAcA3OaAcO13a1", 'u'), kHeadLength);
}

TEST(ReadableExpression, FollowsTheEvaluatorOnRandomPopulations) {
  std::uint32_t state = 0;
  SharedRandomSource random(state);
  random.Seed(20240601);
  PopulationCodes codes{};
  PopulationSymbols symbols{};
  for (int population = 0; population < 3; ++population) {
    DrawRandomPopulation(random, codes, symbols, Shape{});
    for (int i = 0; i < kPopulationSize; ++i)
      ExpectTextMatchesEvaluator(std::string_view(symbols.data() + i * kGeneLength, kGeneLength), kHeadLength);
  }
}

TEST(ReadableExpression, FollowsTheEvaluatorAtEveryHeadLength) {
  for (int head = 3; head <= kMaxHeadLength; ++head) {
    Shape shape;
    shape.head = head;
    std::vector<Code> codes(static_cast<std::size_t>(PopulationPositions(shape)));
    std::vector<char> symbols(codes.size());
    std::uint32_t state = static_cast<std::uint32_t>(head);
    SharedRandomSource random(state);
    DrawRandomPopulation(random, codes, symbols, shape);
    const auto gene = static_cast<std::size_t>(GeneLength(shape.head));
    for (std::size_t i = 0; i < 20; ++i)
      ExpectTextMatchesEvaluator(std::string_view(symbols.data() + i * gene, gene), head);
  }
  // Head 3 of one three-argument function: every other node is a terminal.
  EXPECT_EQ(ReadableChromosome("Mcua1u3uuu", 3, 1, kDefaultLinking),
            ReadableChromosome(Padded("Mcua", 'u'), kHeadLength, 1, kDefaultLinking));
}

TEST(ReadableExpression, RejectsAChromosomeThatIsNoGeneOfItsHead) {
  const struct {
    std::size_t length;
    int head;
  } refused[] = {{0, 3}, {9, 3}, {11, 3}, {45, 15}, {47, 15}, {46, 5}, {64, 15}, {7, 2}, {67, 22}};
  for (const auto& c : refused) {
    SCOPED_TRACE(std::to_string(c.length) + " symbols, head " + std::to_string(c.head));
    EXPECT_THROW(ReadableChromosome(std::string(c.length, 'u'), c.head, 1, kDefaultLinking), LabError);
  }
  for (const int head : {3, 4, kHeadLength, kMaxHeadLength})
    EXPECT_NO_THROW(
        ReadableChromosome(std::string(static_cast<std::size_t>(GeneLength(head)), 'u'), head, 1, kDefaultLinking));
}

}  // namespace
}  // namespace gep::lab
