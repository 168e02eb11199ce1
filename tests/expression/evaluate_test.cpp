#include "expression/evaluate.hpp"
#include "base/rules.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "expression/terminal_coverage.hpp"
#include "support/classic_sizes.hpp"
#include "support/inspection.hpp"
#include "support/literal_evaluator.hpp"

namespace gep {
namespace {

using test_support::EvaluateExpression;

const std::array<FitnessCase, kCaseCount> kCases = MakeFitnessCaseTable(kClassicRule);
const CaseColumns kColumns = ColumnsOf(kCases);

struct Inputs {
  bool c, b, a, u, one, two, three;
};

Inputs InputsOf(const FitnessCase& f) {
  return {f[0] != 0, f[1] != 0, f[2] != 0, f[3] != 0, f[4] != 0, f[5] != 0, f[6] != 0};
}

Expression ExpressionOf(std::string_view prefix, char fill = '3') {
  Expression expression;
  TranslateChromosome(literal::ChromosomeFrom(prefix, fill), kHeadLength, expression);
  return expression;
}

struct SemanticsCase {
  const char* name;
  const char* chromosome;  // a whole expression; the rest of the gene is "3"
  bool (*expected)(const Inputs&);
};

void PrintTo(const SemanticsCase& c, std::ostream* os) { *os << c.name; }

class EvaluationSemantics : public testing::TestWithParam<SemanticsCase> {};

// Checks the bit-parallel evaluator and the literal oracle against the same
// hand-written Boolean function.
TEST_P(EvaluationSemantics, AnswersEveryCaseAsTheFunctionsDefine) {
  const SemanticsCase& c = GetParam();
  const Expression expression = ExpressionOf(c.chromosome);
  const TruthTable fast = EvaluateExpression(expression, kColumns);
  const literal::IndividualResponses slow =
      literal::EvaluateIndividual(literal::TranslateChromosome(literal::ChromosomeFrom(c.chromosome, '3')), kCases);
  for (int k = 0; k < kCaseCount; ++k) {
    const bool expected = c.expected(InputsOf(kCases[static_cast<std::size_t>(k)]));
    ASSERT_EQ(fast.Bit(k), expected) << "case " << k;
    ASSERT_EQ(slow[static_cast<std::size_t>(k)], expected ? 1 : 0) << "case " << k;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Expressions, EvaluationSemantics,
    testing::Values(SemanticsCase{"Not", "Nu", [](const Inputs& x) { return !x.u; }},
                    SemanticsCase{"And", "Aca", [](const Inputs& x) { return x.c && x.a; }},
                    SemanticsCase{"Or", "O1u", [](const Inputs& x) { return x.one || x.u; }},
                    SemanticsCase{"Xor", "Xa3", [](const Inputs& x) { return x.a != x.three; }},
                    SemanticsCase{"Nand", "Dcu", [](const Inputs& x) { return !(x.c && x.u); }},
                    SemanticsCase{"Nor", "R1a", [](const Inputs& x) { return !(x.one || x.a); }},
                    SemanticsCase{"XorOfTheSameCellIsZero", "Xaa", [](const Inputs&) { return false; }},
                    SemanticsCase{"DoubleNot", "NN1", [](const Inputs& x) { return x.one; }},
                    SemanticsCase{"IfUThenCElseThree", "Iuc3", [](const Inputs& x) { return x.u ? x.c : x.three; }},
                    SemanticsCase{"Majority", "Mcau", [](const Inputs& x) { return x.c + x.a + x.u >= 2; }},
                    // "b" and "2" never come from the alphabet but are bound all the same.
                    SemanticsCase{"AllSevenCellsBound", "Xb2", [](const Inputs& x) { return x.b != x.two; }},
                    // Level 1 is c A O: "A" takes the first two nodes of level 2, "O" the next two.
                    SemanticsCase{"ChildrenAcrossTerminals", "IcAOa13u",
                                  [](const Inputs& x) { return x.c ? (x.a && x.one) : (x.three || x.u); }},
                    SemanticsCase{"Deeper", "IAuNc3a", [](const Inputs& x) { return (x.c && x.three) ? x.u : !x.a; }},
                    SemanticsCase{"FifteenNot", "NNNNNNNNNNNNNNNa", [](const Inputs& x) { return !x.a; }}),
    [](const testing::TestParamInfo<SemanticsCase>& info) { return std::string(info.param.name); });

int ArityOf(char symbol) {
  switch (symbol) {
    case 'N': return 1;
    case 'I':
    case 'M': return 3;
    case 'A':
    case 'O':
    case 'X':
    case 'D':
    case 'R': return 2;
    default: return 0;
  }
}

// The chromosome read as a tree in plain breadth-first order, except that every
// node at position `firstMissing` or later is replaced by the constant `standIn`.
bool TreeValue(std::string_view nodes, int node, const Inputs& in, int firstMissing, bool standIn) {
  if (node >= firstMissing) return standIn;
  int firstChild = 1;
  for (int i = 0; i < node; ++i) firstChild += ArityOf(nodes[static_cast<std::size_t>(i)]);
  const auto arg = [&](int k) { return TreeValue(nodes, firstChild + k, in, firstMissing, standIn); };
  switch (nodes[static_cast<std::size_t>(node)]) {
    case 'c': return in.c;
    case 'u': return in.u;
    case 'a': return in.a;
    case '1': return in.one;
    case '3': return in.three;
    case 'N': return !arg(0);
    case 'A': return arg(0) && arg(1);
    case 'O': return arg(0) || arg(1);
    case 'X': return arg(0) != arg(1);
    case 'D': return !(arg(0) && arg(1));
    case 'R': return !(arg(0) || arg(1));
    case 'I': return arg(0) ? arg(1) : arg(2);
    case 'M': return arg(0) + arg(1) + arg(2) >= 2;
    default: ADD_FAILURE() << "unexpected symbol"; return false;
  }
}

struct EmptySlotCase {
  const char* name;
  const char* chromosome;
  int missing;     // where the plain breadth-first reading would find the missing argument
  int emptyLevel;  // the level whose slot 0 the child cursor then reads
};

void PrintTo(const EmptySlotCase& c, std::ostream* os) { *os << c.name; }

class EmptySlotArgument : public testing::TestWithParam<EmptySlotCase> {};

// A level whose functions need 27 arguments gets 26 nodes; when all of them are
// terminals the level below stays empty, and the last function finds its third
// argument in an empty slot. It counts as 0; the symbol after the 26 nodes is
// not part of the expression.
TEST_P(EmptySlotArgument, CountsAsZero) {
  const EmptySlotCase& c = GetParam();
  const std::string chromosome = c.chromosome;
  ASSERT_EQ(chromosome.size(), static_cast<std::size_t>(kGeneLength));
  PopulationSymbols symbols;
  for (int i = 0; i < kPopulationSize; ++i)
    std::copy(chromosome.begin(), chromosome.end(), symbols.begin() + i * kGeneLength);
  PopulationExpressions levels;
  TranslateChromosomes<kClassicLengths>(symbols, kHeadLength, {levels, 1});
  ASSERT_NE(LevelSlot(levels[0], c.emptyLevel - 1, kLevelWidth - 1), kEmptySlot);
  ASSERT_EQ(LevelSlot(levels[0], c.emptyLevel, 0), kEmptySlot);
  ASSERT_EQ(CheckTerminalCoverage(MallocAllocator, {levels, 1}, kTerminalEntries, true).validCount, kPopulationSize);
  ValidityMarks marks;
  ResponseTables responses;
  const Evaluation evaluation =
      EvaluatePopulation(MallocAllocator, {levels, 1}, kColumns, marks, responses, kDefaultLinking);
  ASSERT_FALSE(evaluation.failedAllocation);

  const literal::IndividualResponses oracle =
      literal::EvaluateIndividual(literal::TranslateChromosome(literal::ChromosomeFrom(chromosome)), kCases);
  bool readingMatters = false;
  std::vector<int> oracleWrong, evaluatorWrong;
  for (int k = 0; k < kCaseCount; ++k) {
    const Inputs in = InputsOf(kCases[static_cast<std::size_t>(k)]);
    const std::uint16_t asZero = TreeValue(chromosome, 0, in, c.missing, false) ? 1 : 0;
    readingMatters |= (asZero == 1) != TreeValue(chromosome, 0, in, kGeneLength, false);
    if (oracle[static_cast<std::size_t>(k)] != asZero) oracleWrong.push_back(k);
    if (responses[0].Bit(k) != (asZero == 1)) evaluatorWrong.push_back(k);
  }
  EXPECT_TRUE(oracleWrong.empty()) << "oracle differs in cases " << testing::PrintToString(oracleWrong);
  EXPECT_TRUE(evaluatorWrong.empty()) << "EvaluatePopulation differs in cases "
                                      << testing::PrintToString(evaluatorWrong);
  // Otherwise the test could not tell the empty slot from the symbol at `missing`.
  EXPECT_TRUE(readingMatters);
}

INSTANTIATE_TEST_SUITE_P(
    Chromosomes, EmptySlotArgument,
    testing::Values(
        // Thirteen three-argument functions: level 3 is full, positions 13 and 14 terminals.
        EmptySlotCase{"MajorityFirst", "MIMIMIMIMIMIMcacua13cua13cua13cua13cua13cua13c", 39, 4},
        EmptySlotCase{"IfFirst", "IMIMIMIMIMIMIcacua13cua13cua13cua13cua13cua13c", 39, 4},
        EmptySlotCase{"IfOnly", "IIIIIIIIIIIIIcacua13cua13cua13cua13cua13cua13c", 39, 4},
        // Nine three-argument functions on level 3 (positions 6 to 14): level 4 is full.
        EmptySlotCase{"NineOnLevelThree", "X1MMIIMIIIMIIIMa13uu1c11ua1aac3uuu3uuu13uu1uuu", 41, 5}),
    [](const testing::TestParamInfo<EmptySlotCase>& info) { return std::string(info.param.name); });

TEST(EvaluatePopulation, AllocatesPRespostasAndAnswersOnlyTheValidIndividuals) {
  constexpr int kOnlyValid = 42;
  constexpr std::uint16_t kUntouched = 0xABAB;
  PopulationSymbols symbols;
  for (int i = 0; i < kPopulationSize; ++i) {
    const auto chromosome = literal::ChromosomeFrom(i == kOnlyValid ? "MAAcua1" : "Acu", '3');
    std::copy(chromosome.begin(), chromosome.end(), symbols.begin() + i * kGeneLength);
  }
  PopulationExpressions levels;
  TranslateChromosomes<kClassicLengths>(symbols, kHeadLength, {levels, 1});
  ASSERT_EQ(CheckTerminalCoverage(MallocAllocator, {levels, 1}, kTerminalEntries, true).validCount, 1);

  std::vector<std::size_t> requested;
  const Allocator prefilled = [&requested](HeapArray array, std::size_t bytes) {
    EXPECT_EQ(array, HeapArray::Respostas);
    requested.push_back(bytes);
    void* block = std::malloc(bytes);
    if (block != nullptr) std::memset(block, 0xAB, bytes);
    return block;
  };
  ValidityMarks marks;
  marks.fill(kRejectedMark);
  constexpr TruthTable kUnanswered{0x5555, 0xAAAA};
  ResponseTables responses;
  responses.fill(kUnanswered);
  const Evaluation evaluation = EvaluatePopulation(prefilled, {levels, 1}, kColumns, marks, responses, kDefaultLinking);
  ASSERT_FALSE(evaluation.failedAllocation);
  ASSERT_EQ(requested, std::vector<std::size_t>{25600});

  // pRespostas is allocated and left as it came: no answer is written there.
  for (int at = 0; at < kPopulationSize * kCaseCount; ++at)
    ASSERT_EQ(evaluation.pRespostas[static_cast<std::size_t>(at)], kUntouched) << at;
  for (int i = 0; i < kPopulationSize; ++i) {
    EXPECT_EQ(marks[static_cast<std::size_t>(i)], i == kOnlyValid ? kValidMark : kRejectedMark) << i;
    if (i != kOnlyValid) {
      EXPECT_EQ(responses[static_cast<std::size_t>(i)], kUnanswered) << i;
      continue;
    }
    for (int k = 0; k < kCaseCount; ++k) {
      const Inputs in = InputsOf(kCases[static_cast<std::size_t>(k)]);
      const bool expected = (in.u && in.a) + (in.one && in.three) + in.c >= 2;  // M(A(u, a), A(1, 3), c)
      ASSERT_EQ(responses[static_cast<std::size_t>(i)].Bit(k), expected) << "case " << k;
    }
  }
}

TEST(EvaluatePopulation, ReportsAFailedAllocationOfPRespostas) {
  PopulationExpressions levels;
  for (auto& e : levels) e = ExpressionOf("MAAcua1");
  const Allocator failing = [](HeapArray array, std::size_t bytes) {
    return array == HeapArray::Respostas ? nullptr : std::malloc(bytes);
  };
  ValidityMarks marks;
  ResponseTables responses{};
  const Evaluation evaluation = EvaluatePopulation(failing, {levels, 1}, kColumns, marks, responses, kDefaultLinking);
  ASSERT_TRUE(evaluation.failedAllocation);
  EXPECT_EQ(HeapArrayName(*evaluation.failedAllocation), "pRespostas");
  EXPECT_FALSE(evaluation.pRespostas);
}

// Three genes of head 3, c AND 1, NOT a and u, joined in gene order by each
// linking function: ((x L y) L z). NAND and NOR are not associative, so the
// order of joining shows in the answers.
struct LinkedCase {
  bool c, one, a, u;
  // What each of A, O, X, D, R gives, worked out by hand.
  bool and_, or_, xor_, nand, nor;
};

TEST(EvaluatePopulation, JoinsTheTruthTablesOfTheGenesWithTheLinkingFunction) {
  constexpr int kHead = 3, kGenes = 3;
  const std::string genes[kGenes] = {"Ac1uuuuuuu", "Nauuuuuuuu", "uccccccccc"};
  // x = c AND 1, y = NOT a, z = u.
  const LinkedCase cases[] = {
      //  c  1  a  u     A  O  X  D  R        x y z
      {0, 0, 0, 0, 0, 1, 1, 1, 1},  // 0 1 0
      {1, 1, 0, 1, 1, 1, 1, 1, 0},  // 1 1 1
      {1, 1, 1, 1, 0, 1, 0, 0, 0},  // 1 0 1
      {0, 1, 1, 0, 0, 0, 0, 1, 0},  // 0 0 0
      {1, 0, 1, 1, 0, 1, 1, 0, 0},  // 0 0 1
      {1, 1, 1, 0, 0, 1, 1, 1, 1},  // 1 0 0
      {0, 0, 0, 1, 0, 1, 0, 0, 0},  // 0 1 1
      {1, 1, 0, 0, 0, 1, 0, 1, 1},  // 1 1 0: x NAND (y NAND z) would be 0
  };
  // Individual 0 holds the three genes; individual 1 is rejected in all of its.
  std::vector<Expression> expressions(2 * kGenes);
  for (int g = 0; g < kGenes; ++g) {
    TranslateChromosome(genes[g], kHead, expressions[static_cast<std::size_t>(g)]);
    TranslateChromosome(genes[g], kHead, expressions[static_cast<std::size_t>(kGenes + g)]);
    RejectExpression(expressions[static_cast<std::size_t>(kGenes + g)]);
  }
  for (const char linking : {'A', 'O', 'X', 'D', 'R'}) {
    SCOPED_TRACE(std::string("linking ") + linking);
    std::array<char, 2> marks{};
    std::array<TruthTable, 2> responses{};
    const Evaluation evaluation =
        EvaluatePopulation(MallocAllocator, {expressions, kGenes}, kColumns, marks, responses, linking);
    ASSERT_FALSE(evaluation.failedAllocation);
    EXPECT_EQ(marks[0], kValidMark);
    EXPECT_EQ(marks[1], kRejectedMark);
    int checked = 0;
    for (const LinkedCase& c : cases) {
      const bool expected = linking == 'A'   ? c.and_
                            : linking == 'O' ? c.or_
                            : linking == 'X' ? c.xor_
                            : linking == 'D' ? c.nand
                                             : c.nor;
      // Every fitness case with these four cells, whatever b, 2 and 3 are.
      for (int k = 0; k < kCaseCount; ++k) {
        const Inputs in = InputsOf(kCases[static_cast<std::size_t>(k)]);
        if (in.c != c.c || in.one != c.one || in.a != c.a || in.u != c.u) continue;
        ASSERT_EQ(responses[0].Bit(k), expected) << "c1au " << c.c << c.one << c.a << c.u << ", case " << k;
        ++checked;
      }
    }
    EXPECT_EQ(checked, 8 * 8);
  }
}

// Genes of as many functions are evaluated two at a time, side by side. Every
// ordered pair of functions, at the root and one level down, against each
// gene evaluated alone (the only valid individual of its population).
TEST(EvaluatePopulation, EveryTwoFunctionsSideBySideAnswerAsEachAlone) {
  std::vector<Expression> expressions;
  for (const char first : kFunctionLetters)
    for (const char second : kFunctionLetters) {
      // Two functions each, the root's first argument the second function.
      expressions.push_back(ExpressionOf(std::string{first, second} + "cau13a1cu", 'u'));
      expressions.push_back(ExpressionOf(std::string{second, first} + "u3a1cc3au", 'a'));
    }
  std::vector<char> marks(expressions.size());
  std::vector<TruthTable> responses(expressions.size());
  ASSERT_FALSE(EvaluatePopulation(MallocAllocator, {expressions, 1}, kColumns, marks, responses, kDefaultLinking)
                   .failedAllocation);
  for (std::size_t i = 0; i < expressions.size(); ++i) {
    ASSERT_EQ(expressions[i].functionCount, 2) << i;
    EXPECT_EQ(marks[i], kValidMark) << i;
    EXPECT_EQ(responses[i], EvaluateExpression(expressions[i], kColumns))
        << std::string_view(expressions[i].nodes.data(), expressions[i].nodeCount);
  }
}

// Genes evaluated together, in fours and pairs of as many functions, against
// each evaluated alone. A pattern's "." are cells drawn anew for every copy,
// the rest of the gene is `fill`: past the last node it is never read as an
// argument a function uses, though a function ignoring arguments reads up to
// two past it. Genes of up to four functions read no argument past node 15,
// those of up to nine none past node 31, and pairs of them are planned from 16
// or 32 offsets.
struct TogetherCase {
  const char* name;
  int head;
  std::vector<const char*> patterns;
  char fill;
  std::vector<int> nodeCounts;  // of the patterns, as translated
  bool identical;               // every copy the same, cells and all
};

void PrintTo(const TogetherCase& c, std::ostream* os) { *os << c.name; }

class EvaluatedTogether : public testing::TestWithParam<TogetherCase> {};

// Nine copies of each pattern: two fours and one gene alone.
TEST_P(EvaluatedTogether, AnswersAsEachGeneAlone) {
  const TogetherCase& c = GetParam();
  std::mt19937 draw(7);
  std::vector<Expression> expressions;
  for (std::size_t p = 0; p < c.patterns.size(); ++p)
    for (int copy = 0; copy < 9; ++copy) {
      std::string gene(static_cast<std::size_t>(GeneLength(c.head)), c.fill);
      std::mt19937 cells = c.identical ? std::mt19937(1) : draw;
      draw.discard(1);
      for (std::size_t i = 0; c.patterns[p][i] != '\0'; ++i)
        gene[i] = c.patterns[p][i] == '.' ? kCellLetterText[cells() % kCellLetterText.size()] : c.patterns[p][i];
      expressions.emplace_back();
      TranslateChromosome(gene, c.head, expressions.back());
      ASSERT_EQ(expressions.back().nodeCount, c.nodeCounts[p]) << gene;
      ASSERT_FALSE(expressions.back().capped) << gene;
    }
  std::vector<char> marks(expressions.size());
  std::vector<TruthTable> responses(expressions.size());
  ASSERT_FALSE(EvaluatePopulation(MallocAllocator, {expressions, 1}, kColumns, marks, responses, kDefaultLinking)
                   .failedAllocation);
  for (std::size_t i = 0; i < expressions.size(); ++i) {
    EXPECT_EQ(marks[i], kValidMark) << i;
    EXPECT_EQ(responses[i], EvaluateExpression(expressions[i], kColumns))
        << i << ": " << std::string_view(expressions[i].nodes.data(), expressions[i].nodeCount);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Genes, EvaluatedTogether,
    testing::Values(
        // 13 nodes, the most of four functions, then 16 of five and 19 of six.
        TogetherCase{"FourToSixFunctions",
                     7,
                     {"MIMI.........", "MIMII...........", "MIMIII............."},
                     'M',
                     {13, 16, 19},
                     false},
        TogetherCase{"FourAndFiveFunctionsIgnoringArguments", 7, {"NNNN.", "NNNNN."}, 'M', {5, 6}, false},
        // 28 nodes, the most of nine functions, then 29, 30 and 31 of ten.
        TogetherCase{"NineAndTenFunctions",
                     10,
                     {"MIMIMIMIM...................", "MIMIMIMIMN...................", "MIMIMIMIMA....................",
                      "MIMIMIMIMI....................."},
                     'u',
                     {28, 29, 30, 31},
                     false},
        // 32 and 33 nodes: the second half of the offsets is read.
        TogetherCase{"ElevenFunctions",
                     11,
                     {"MIMIMIMIMIN.....................", "MIMIMIMIMIA......................"},
                     'c',
                     {32, 33},
                     false},
        // The last function takes one argument and ignores the two past the
        // last node, which are function letters.
        TogetherCase{"IgnoredArgumentsOnFunctionLetters",
                     10,
                     {"NNNNNNNNN.", "MIMIMIMIN.................."},
                     'M',
                     {10, 26},
                     false},
        TogetherCase{"OneFunction", 3, {"N.", "A..", "I..."}, 'M', {2, 3, 4}, false},
        TogetherCase{"EveryGeneTheSame", 5, {"IAN.O...."}, '3', {9}, true},
        TogetherCase{"EveryGeneTheSameOfTenFunctions", 10, {"MIMIMIMIMA...................."}, '3', {30}, true}),
    [](const testing::TestParamInfo<TogetherCase>& info) { return std::string(info.param.name); });

// Random chromosomes of several genes, and their children: some genes as the
// parent's, some changed in or past their expressed nodes. Every gene's table,
// inherited or evaluated, is its own.
class RandomGenerations : public testing::TestWithParam<int> {};

TEST_P(RandomGenerations, GiveEveryGeneItsOwnTable) {
  const int head = GetParam();
  constexpr std::size_t kGenes = 3, kIndividuals = 60;
  const auto length = static_cast<std::size_t>(GeneLength(head));
  std::mt19937 draw(static_cast<unsigned>(head));
  const auto pick = [&draw](std::string_view from) { return from[draw() % from.size()]; };
  std::vector<std::string> parentGenes;
  for (std::size_t g = 0; g < kIndividuals * kGenes; ++g) {
    // Mostly functions in some heads, mostly cells in others.
    const unsigned functionShare = draw() % 5;
    std::string gene(length, ' ');
    for (std::size_t i = 0; i < length; ++i)
      gene[i] = i < static_cast<std::size_t>(head) && draw() % 4 < functionShare ? pick(kFunctionLetters)
                                                                                 : pick(kCellLetterText);
    parentGenes.push_back(gene);
  }
  std::vector<Expression> parentExpressions(parentGenes.size()), children(parentGenes.size());
  std::vector<TruthTable> parentTables(parentGenes.size());
  for (std::size_t g = 0; g < parentGenes.size(); ++g) {
    TranslateChromosome(parentGenes[g], head, parentExpressions[g]);
    if (draw() % 10 == 0) RejectExpression(parentExpressions[g]);
    parentTables[g] = EvaluateExpression(parentExpressions[g], kColumns);
  }
  std::vector<std::int32_t> parents(kIndividuals);
  for (std::size_t i = 0; i < kIndividuals; ++i) {
    parents[i] = draw() % 8 == 0 ? kNoParent : static_cast<std::int32_t>(draw() % kIndividuals);
    const std::size_t from = parents[i] == kNoParent ? i : static_cast<std::size_t>(parents[i]);
    const bool rejected = draw() % 8 == 0;
    for (std::size_t g = 0; g < kGenes; ++g) {
      std::string gene = parentGenes[from * kGenes + g];
      // Half the genes change one symbol, in the head any, in the tail a cell.
      if (const std::size_t at = draw() % length; draw() % 2 != 0)
        gene[at] =
            at < static_cast<std::size_t>(head) && draw() % 2 != 0 ? pick(kFunctionLetters) : pick(kCellLetterText);
      TranslateChromosome(gene, head, children[i * kGenes + g]);
      if (rejected) RejectExpression(children[i * kGenes + g]);
    }
  }
  std::vector<char> marks(kIndividuals);
  std::vector<TruthTable> responses(kIndividuals), geneTables(children.size());
  ASSERT_FALSE(EvaluatePopulation(MallocAllocator, {children, kGenes}, kColumns, marks, responses, 'O', geneTables,
                                  gep::Inheritance{parents, parentExpressions, parentTables})
                   .failedAllocation);
  for (std::size_t i = 0; i < kIndividuals; ++i) {
    ASSERT_EQ(marks[i], HasRoot(children[i * kGenes]) ? kValidMark : kRejectedMark) << i;
    if (!HasRoot(children[i * kGenes])) continue;
    std::array<TruthTable, kGenes> alone;
    for (std::size_t g = 0; g < kGenes; ++g) {
      const Expression& gene = children[i * kGenes + g];
      alone[g] = EvaluateExpression(gene, kColumns);
      EXPECT_EQ(geneTables[i * kGenes + g], alone[g])
          << "individual " << i << " gene " << g << ": " << std::string_view(gene.nodes.data(), gene.nodeCount);
    }
    EXPECT_EQ(responses[i], LinkTruthTables(alone, 'O')) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Heads, RandomGenerations, testing::Values(3, 5, 7, 9, 10, 11, 15, 21));

// One gene is its own answer, whatever the linking function.
TEST(EvaluatePopulation, LinkTruthTablesOfOneGeneIsThatGene) {
  const TruthTable gene{0x0123456789abcdefu, 0xfedcba9876543210u};
  for (const char linking : kLinkingLetters) EXPECT_EQ(LinkTruthTables(std::span(&gene, 1), linking), gene);
  const TruthTable other{0xffff0000ffff0000u, 0x00ff00ff00ff00ffu};
  const std::array<TruthTable, 2> two = {gene, other};
  EXPECT_EQ(LinkTruthTables(two, 'A'), gene & other);
  EXPECT_EQ(LinkTruthTables(two, 'O'), gene | other);
  EXPECT_EQ(LinkTruthTables(two, 'X'), gene ^ other);
  EXPECT_EQ(LinkTruthTables(two, 'D'), ~(gene & other));
  EXPECT_EQ(LinkTruthTables(two, 'R'), ~(gene | other));
}

// A gene expressed exactly as its parent's same gene takes the parent's table,
// here a marker no evaluation gives; any other gene is evaluated.
struct InheritanceCase {
  const char* name;
  const char* child;   // the expressed prefix, the rest of the gene "3"
  const char* parent;  // the parent's
  char parentFill;     // the rest of the parent's gene
  int parentHead;
  bool rejectedParent;
  bool inherited;
};

void PrintTo(const InheritanceCase& c, std::ostream* os) { *os << c.name; }

class Inheritance : public testing::TestWithParam<InheritanceCase> {};

constexpr TruthTable kMarker{0x0123456789abcdefu, 0x1122334455667788u};

TEST_P(Inheritance, TakesTheParentsTableOnlyForTheSameExpressedNodes) {
  const InheritanceCase& c = GetParam();
  // Individual 1's parent is individual 0 of the generation before; individual 0 has none.
  const std::array<Expression, 2> children = {ExpressionOf(c.child), ExpressionOf(c.child)};
  std::array<Expression, 2> parentGenes = {ExpressionOf("3"), ExpressionOf("3")};
  TranslateChromosome(literal::ChromosomeFrom(c.parent, c.parentFill), c.parentHead, parentGenes[0]);
  if (c.rejectedParent) RejectExpression(parentGenes[0]);
  const std::array<TruthTable, 2> parentTables = {kMarker, kMarker};
  const std::array<std::int32_t, 2> parents = {kNoParent, 0};
  std::array<char, 2> marks{};
  std::array<TruthTable, 2> responses{}, geneTables{};
  ASSERT_FALSE(EvaluatePopulation(MallocAllocator, {children, 1}, kColumns, marks, responses, kDefaultLinking,
                                  geneTables, gep::Inheritance{parents, parentGenes, parentTables})
                   .failedAllocation);
  const TruthTable evaluated = EvaluateExpression(children[0], kColumns);
  ASSERT_NE(evaluated, kMarker);
  EXPECT_EQ(responses[0], evaluated) << "no parent";
  EXPECT_EQ(responses[1], c.inherited ? kMarker : evaluated);
  EXPECT_EQ(geneTables, responses);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Inheritance,
    testing::Values(InheritanceCase{"SameNodesOtherTail", "MAAcua13", "MAAcua13", 'u', kHeadLength, false, true},
                    InheritanceCase{"SameNodesSameTail", "OcNa", "OcNa", '3', kHeadLength, false, true},
                    InheritanceCase{"OneNodeOther", "MAAcua1", "MAAcub1", '3', kHeadLength, false, false},
                    InheritanceCase{"LastNodeOther", "MAAcua1", "MAAcua2", '3', kHeadLength, false, false},
                    InheritanceCase{"ParentLonger", "OcNa", "OcNAab", '3', kHeadLength, false, false},
                    InheritanceCase{"ParentShorter", "OcNAab", "OcNa", '3', kHeadLength, false, false},
                    InheritanceCase{"RejectedParent", "MAAcua1", "MAAcua1", '3', kHeadLength, true, false},
                    // 37 nodes: the nodes past the first 32 count, those past the last do not.
                    InheritanceCase{"SameNodesOtherTailPastTheFirst32", "IIIIIIIIIIII",
                                    "IIIIIIIIIIII3333333333333333333333333", 'u', kHeadLength, false, true},
                    InheritanceCase{"LastNodeOtherPastTheFirst32", "IIIIIIIIIIII333333333333333333333333u",
                                    "IIIIIIIIIIII", '3', kHeadLength, false, false},
                    // 32 and 33 nodes: the last of the first 32 and the first past them.
                    InheritanceCase{"NodeOtherAt31", "MIMIMIMIMINcacua1cacua1cacua1cac",
                                    "MIMIMIMIMINcacua1cacua1cacua1caa", '3', kHeadLength, false, false},
                    InheritanceCase{"NodeOtherAt32", "MIMIMIMIMIAcacua1cacua1cacua1cacu",
                                    "MIMIMIMIMIAcacua1cacua1cacua1caca", '3', kHeadLength, false, false},
                    InheritanceCase{"SameNodesOfAnotherHead", "OcNa", "OcNa", '3', 3, false, false}),
    [](const testing::TestParamInfo<InheritanceCase>& info) { return std::string(info.param.name); });

// Gene by gene: the first gene comes through, the second changed; the answer
// joins the inherited table with the evaluated one.
TEST(EvaluatePopulation, InheritsGeneByGeneAndJoinsTheTables) {
  constexpr int kHead = 3, kGenes = 2;
  std::array<Expression, kGenes> child, parent;
  TranslateChromosome("Ac1uuuuuuu", kHead, child[0]);
  TranslateChromosome("Nauuuuuuuu", kHead, child[1]);
  TranslateChromosome("Ac1ccccccc", kHead, parent[0]);
  TranslateChromosome("Nuuuuuuuuu", kHead, parent[1]);
  const std::array<TruthTable, kGenes> parentTables = {kMarker, kMarker};
  const std::array<std::int32_t, 1> parents = {0};
  std::array<char, 1> marks{};
  std::array<TruthTable, 1> responses{};
  std::array<TruthTable, kGenes> geneTables{};
  EvaluatePopulation(MallocAllocator, {child, kGenes}, kColumns, marks, responses, 'X', geneTables,
                     gep::Inheritance{parents, parent, parentTables});
  const TruthTable secondGene = EvaluateExpression(child[1], kColumns);
  EXPECT_EQ(geneTables[0], kMarker);
  EXPECT_EQ(geneTables[1], secondGene);
  EXPECT_EQ(responses[0], kMarker ^ secondGene);
}

}  // namespace
}  // namespace gep
