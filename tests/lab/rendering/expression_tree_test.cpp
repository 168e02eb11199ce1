#include "lab/rendering/expression_tree.hpp"
#include "base/rules.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "expression/evaluate.hpp"
#include "fitness/fitness_cases.hpp"
#include "genome/fixed_lengths.hpp"
#include "genome/initial_population.hpp"
#include "lab/common/lab_error.hpp"
#include "lab/record_lines.hpp"
#include "lab/records/readable_expression.hpp"
#include "lab/settings/target_expression.hpp"
#include "random/shared_random_source.hpp"
#include "support/classic_sizes.hpp"
#include "support/inspection.hpp"

namespace gep::lab {
namespace {

std::string Padded(std::string head, char fill) {
  head.resize(kGeneLength, fill);
  return head;
}

// Cases the engine's evaluator answers as the target rule does.
int EngineCorrectCases(std::string_view chromosome) {
  Expression expression;
  TranslateChromosome(std::span<const char, kGeneLength>(chromosome.data(), kGeneLength), kHeadLength, expression);
  const CaseColumns columns = ColumnsOf(MakeFitnessCaseTable(kClassicRule));
  return CountOnes(~(test_support::EvaluateExpression(expression, columns) ^ columns[kExpected]));
}

// The symbols of the tree in depth-first order, as the nested-call text lists them.
std::string PreOrder(const ExpressionTree& tree) {
  std::string out;
  for (const TreeNode& n : tree.nodes) out += n.symbol;
  return out;
}

std::string SymbolsOf(std::string text) {
  std::erase_if(text, [](char c) { return c == '(' || c == ')' || c == ',' || c == ' '; });
  return text;
}

// No two nodes of a level closer than one spacing, children in order, every
// parent centred over its first and last child, one level below it.
void ExpectTidyLayout(const ExpressionTree& tree) {
  std::map<int, std::vector<double>> levels;  // in depth-first order, which is left to right
  double lo = 1e9, hi = -1e9;
  for (const TreeNode& n : tree.nodes) {
    levels[n.depth].push_back(n.x);
    lo = std::min(lo, n.x);
    hi = std::max(hi, n.x);
    if (n.arity == 0) continue;
    const TreeNode& first = tree.nodes[static_cast<std::size_t>(n.children[0])];
    const TreeNode& last = tree.nodes[static_cast<std::size_t>(n.children[static_cast<std::size_t>(n.arity - 1)])];
    EXPECT_DOUBLE_EQ(n.x, (first.x + last.x) / 2);
    for (int k = 0; k < n.arity; ++k)
      EXPECT_EQ(tree.nodes[static_cast<std::size_t>(n.children[static_cast<std::size_t>(k)])].depth, n.depth + 1);
  }
  for (const auto& [depth, xs] : levels)
    for (std::size_t i = 1; i < xs.size(); ++i) EXPECT_GE(xs[i] - xs[i - 1], 1.0 - 1e-9) << "depth " << depth;
  EXPECT_DOUBLE_EQ(lo, 0.0);
  EXPECT_DOUBLE_EQ(hi, tree.width);
  EXPECT_EQ(tree.depth, levels.rbegin()->first);
}

void ExpectFollowsTheEngine(std::string_view chromosome) {
  SCOPED_TRACE(std::string(chromosome));
  const ExpressionTree tree = BuildExpressionTree(chromosome, kHeadLength, FunctionTerminalSet, 1, kDefaultLinking);
  EXPECT_EQ(PreOrder(tree), SymbolsOf(ReadableChromosome(chromosome, kHeadLength, 1, kDefaultLinking)));
  EXPECT_EQ(CorrectCases(tree, kClassicRule), EngineCorrectCases(chromosome));
  ExpectTidyLayout(tree);
}

TEST(ExpressionTree, FollowsTheEngineOnRandomPopulations) {
  std::uint32_t state = 0;
  SharedRandomSource random(state);
  random.Seed(7);
  PopulationCodes codes{};
  PopulationSymbols symbols{};
  for (int population = 0; population < 3; ++population) {
    DrawRandomPopulation(random, codes, symbols, Shape{});
    for (int i = 0; i < kPopulationSize; ++i)
      ExpectFollowsTheEngine(std::string_view(symbols.data() + i * kGeneLength, kGeneLength));
  }
}

TEST(ExpressionTree, FollowsTheEngineOnCappedLevelsAndEmptySlots) {
  for (const std::string& chromosome :
       {Padded(std::string(kHeadLength, 'I'), '3'), Padded("IIIIMMMMIIIIMMM", 'a'), Padded("MIMIMIMIMIMIMIM", 'c'),
        Padded(std::string(13, 'M') + "uc", '1'), Padded(std::string(kHeadLength, 'A'), 'u'),
        Padded(std::string(kHeadLength, 'N'), '1')})
    ExpectFollowsTheEngine(chromosome);
}

TEST(ExpressionTree, ArgumentsReadFromEmptySlotsAreNodesOfTheirOwn) {
  // Level 3 would need 27 nodes but holds 26 terminals: the last IF of level 2
  // reads its third argument from the empty level below.
  const std::string chromosome = Padded(std::string(13, 'I') + "ac", '3');
  const ExpressionTree tree = BuildExpressionTree(chromosome, kHeadLength, FunctionTerminalSet, 1, kDefaultLinking);
  const auto empty =
      std::count_if(tree.nodes.begin(), tree.nodes.end(), [](const TreeNode& n) { return n.symbol == kEmptyArgument; });
  const std::string text = ReadableChromosome(chromosome, kHeadLength, 1, kDefaultLinking);
  EXPECT_EQ(empty, std::count(text.begin(), text.end(), '0'));
  EXPECT_EQ(empty, 1);
  EXPECT_NE(InfixExpression(tree).find(" ELSE 0"), std::string::npos) << InfixExpression(tree);
}

TEST(ExpressionTree, TheTargetRuleScoresAllCases) {
  const ExpressionTree tree =
      BuildExpressionTree(Padded("IuOAcA3OaAcO13a1", 'u'), kHeadLength, FunctionTerminalSet, 1, kDefaultLinking);
  EXPECT_EQ(InfixExpression(tree), "IF u THEN (c OR (a AND (1 AND 3))) ELSE (3 AND (c OR (a OR 1)))");
  EXPECT_EQ(CorrectCases(tree, kClassicRule), kCaseCount);
  // One symbol changed (the last OR to AND) costs cases.
  EXPECT_LT(CorrectCases(BuildExpressionTree(Padded("IuOAcA3OaAcA13a1", 'u'), kHeadLength, FunctionTerminalSet, 1,
                                             kDefaultLinking),
                         kClassicRule),
            kCaseCount);
}

// A winner's infix form given back as a target is the winner's own truth
// table: over every cell, capped levels and arguments read from empty slots.
TEST(ExpressionTree, TheInfixFormReadBackAsATargetIsTheEnginesTruthTable) {
  Shape shape;
  SetTerminalEntries(shape, "cbau123");
  std::uint32_t state = 0;
  SharedRandomSource random(state);
  random.Seed(11);
  std::vector<Code> codes(static_cast<std::size_t>(PopulationPositions(shape)));
  std::vector<char> symbols(codes.size());
  std::vector<std::string> chromosomes = {Padded(std::string(kHeadLength, 'I'), '3'),
                                          Padded(std::string(13, 'M') + "u2", 'b'), Padded("XbXa2", 'u')};
  for (int population = 0; population < 2; ++population) {
    DrawRandomPopulation(random, codes, symbols, shape);
    for (int i = 0; i < kPopulationSize; ++i) chromosomes.emplace_back(symbols.data() + i * kGeneLength, kGeneLength);
  }
  for (const std::string& chromosome : chromosomes) {
    Expression expression;
    TranslateChromosome(chromosome, kHeadLength, expression);
    const TruthTable engine =
        test_support::EvaluateExpression(expression, ColumnsOf(MakeFitnessCaseTable(kClassicRule)));
    const std::string infix =
        InfixExpression(BuildExpressionTree(chromosome, kHeadLength, shape.Alphabet(), 1, kDefaultLinking));
    const Rule target = RuleOfExpression(infix);
    ASSERT_EQ(ColumnsOf(MakeFitnessCaseTable(target))[kExpected], engine) << chromosome << "\n" << infix;
    EXPECT_EQ(CorrectCases(BuildExpressionTree(chromosome, kHeadLength, shape.Alphabet(), 1, kDefaultLinking), target),
              kCaseCount);
  }
}

// The tree is checked against the variant's own target.
TEST(ExpressionTree, CountsTheCasesOfTheGivenTarget) {
  const ExpressionTree xor2 = BuildExpressionTree(Padded("Xb2", 'u'), kHeadLength, "XAcbau123", 1, kDefaultLinking);
  EXPECT_EQ(CorrectCases(xor2, RuleOf([](int n) { return CellValue(n, 1) != CellValue(n, 5); })), kCaseCount);
  EXPECT_EQ(CorrectCases(xor2, RuleOf([](int n) { return CellValue(n, 1) == CellValue(n, 5); })), 0);
  EXPECT_EQ(CorrectCases(xor2, RuleOf([](int n) { return CellValue(n, 1); })), 64);
}

TEST(ExpressionTree, InfixForms) {
  const struct {
    std::string head;
    char fill;
    const char* infix;
  } cases[] = {
      {"c", 'u', "c"},
      {"N3", 'a', "NOT 3"},
      {"NNa", 'u', "NOT NOT a"},
      {"NAcu", 'a', "NOT (c AND u)"},
      {"MNXa", '1', "MAJ(NOT 1, 1 XOR 1, a)"},
      {"RDu", 'c', "(c NAND c) NOR u"},
      {"OIc", 'u', "(IF u THEN u ELSE u) OR c"},
      {"IXMa", '3', "IF (3 XOR 3) THEN MAJ(3, 3, 3) ELSE a"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(InfixExpression(
                  BuildExpressionTree(Padded(c.head, c.fill), kHeadLength, FunctionTerminalSet, 1, kDefaultLinking)),
              c.infix);
}

TEST(ExpressionTree, LaysOutASmallTreeCompactly) {
  // A(c, u) over two leaves; M(3, N(a), c): the NOT stands over its one child.
  const ExpressionTree pair =
      BuildExpressionTree(Padded("Acu", 'a'), kHeadLength, FunctionTerminalSet, 1, kDefaultLinking);
  EXPECT_DOUBLE_EQ(pair.nodes[0].x, 0.5);
  EXPECT_DOUBLE_EQ(pair.width, 1.0);
  const ExpressionTree three =
      BuildExpressionTree(Padded("M3Nca", 'u'), kHeadLength, FunctionTerminalSet, 1, kDefaultLinking);
  EXPECT_EQ(PreOrder(three), "M3Nac");
  EXPECT_DOUBLE_EQ(three.nodes[2].x, three.nodes[3].x);
  EXPECT_DOUBLE_EQ(three.width, 2.0);
}

TEST(ExpressionTree, RejectsWhatIsNotAChromosome) {
  for (const std::string& bad : {std::string("IuOAcA3OaAcO13a1"), Padded("Iu<", 'u'), Padded("Iuc", 'b'),
                                 Padded(std::string(kHeadLength, 'A') + "A", 'c'),
                                 // A head of 3: position 3 starts the tail.
                                 std::string("MAuMcua1u3"), std::string("Mcua1u3uu")})
    EXPECT_THROW(
        BuildExpressionTree(bad, bad.size() == kGeneLength ? kHeadLength : 3, FunctionTerminalSet, 1, kDefaultLinking),
        LabError)
        << bad;
  // A gene of another head.
  EXPECT_THROW(BuildExpressionTree(Padded("Acu", 'a'), 5, FunctionTerminalSet, 1, kDefaultLinking), LabError);
  EXPECT_THROW(BuildExpressionTree("Mcua1u3uuu", 2, FunctionTerminalSet, 1, kDefaultLinking), LabError);
}

TEST(ExpressionTree, TakesTheChromosomeOfAnyHeadLength) {
  for (const std::string& chromosome : {std::string("Mcua1u3uuu"), std::string("OIN") + std::string(61, 'a')}) {
    SCOPED_TRACE(chromosome);
    const ExpressionTree tree = BuildExpressionTree(chromosome, chromosome[0] == 'M' ? 3 : kMaxHeadLength,
                                                    FunctionTerminalSet, 1, kDefaultLinking);
    EXPECT_EQ(tree.nodes.size(), chromosome[0] == 'M' ? 4u : 7u);
  }
}

TEST(ExpressionTree, SvgDrawsEveryNodeAndEdge) {
  const ExpressionTree tree = BuildExpressionTree(Padded(std::string(13, 'I') + "ac", '3'), kHeadLength,
                                                  FunctionTerminalSet, 1, kDefaultLinking);
  std::ostringstream out;
  WriteTreeSvg(tree, out);
  const std::string svg = out.str();
  const auto count = [&](std::string_view what) { return Count(svg, what); };
  const auto empty = static_cast<std::size_t>(std::count_if(
      tree.nodes.begin(), tree.nodes.end(), [](const TreeNode& n) { return n.symbol == kEmptyArgument; }));
  EXPECT_TRUE(svg.starts_with("<svg ")) << svg.substr(0, 40);
  EXPECT_EQ(count("<circle "), tree.nodes.size());
  EXPECT_EQ(count("<line "), tree.nodes.size() - 1);
  EXPECT_EQ(count("stroke-dasharray"), empty);
  EXPECT_EQ(empty, 1u);
  EXPECT_EQ(count(">IF</text>"), 13u);
  EXPECT_EQ(count("<g"), count("</g>"));
}

// Chromosomes of several genes: one tree, the linking nodes above the genes,
// each gene apart from the others, answering as the engine's linked evaluation
// does, its infix form the same function.
TEST(ExpressionTree, JoinsSeveralGenesAsTheEngineDoes) {
  for (const int genes : {2, 3, 5}) {
    for (const char linking : kLinkingLetters) {
      Shape shape;
      shape.head = 5;
      shape.genes = genes;
      shape.linking = linking;
      shape.population = 30;
      std::uint32_t state = 0;
      SharedRandomSource random(state);
      random.Seed(static_cast<std::uint32_t>(genes * 100 + linking));
      std::vector<Code> codes(static_cast<std::size_t>(PopulationPositions(shape)));
      std::vector<char> symbols(codes.size());
      DrawRandomPopulation(random, codes, symbols, shape);
      std::vector<Expression> expressions(static_cast<std::size_t>(shape.population * genes));
      TranslateChromosomes<kAnyLengths>(symbols, shape.head, {expressions, 1});
      const CaseColumns columns = ColumnsOf(MakeFitnessCaseTable(kClassicRule));
      std::vector<char> marks(static_cast<std::size_t>(shape.population));
      std::vector<TruthTable> responses(marks.size());
      ASSERT_FALSE(EvaluatePopulation(MallocAllocator, {expressions, genes}, columns, marks, responses, linking)
                       .failedAllocation);
      const auto length = static_cast<std::size_t>(ChromosomeLength(shape));
      for (int i = 0; i < shape.population; ++i) {
        const std::string_view chromosome(symbols.data() + static_cast<std::size_t>(i) * length, length);
        SCOPED_TRACE(std::string(chromosome) + " linked by " + linking);
        const ExpressionTree tree = BuildExpressionTree(chromosome, shape.head, shape.Alphabet(), genes, linking);
        ASSERT_EQ(tree.genes, genes);
        EXPECT_EQ(PreOrder(tree), SymbolsOf(ReadableChromosome(chromosome, shape.head, genes, linking)));
        EXPECT_EQ(CorrectCases(tree, kClassicRule),
                  CountOnes(~(responses[static_cast<std::size_t>(i)] ^ columns[kExpected])));
        EXPECT_EQ(CorrectCases(tree, RuleOfExpression(InfixExpression(tree))), kCaseCount) << InfixExpression(tree);
        // genes - 1 linking nodes down the first children, every gene's root on the level below them.
        for (int k = 0; k < genes - 1; ++k) {
          const TreeNode& link = tree.nodes[static_cast<std::size_t>(k)];
          EXPECT_EQ(link.gene, kLinkingNode);
          EXPECT_EQ(link.symbol, linking);
          EXPECT_EQ(link.depth, k);
          EXPECT_DOUBLE_EQ(link.x, (tree.nodes[static_cast<std::size_t>(link.children[0])].x +
                                    tree.nodes[static_cast<std::size_t>(link.children[1])].x) /
                                       2);
        }
        // Each gene in columns of its own, in gene order, a gap apart.
        std::vector<double> left(static_cast<std::size_t>(genes), 1e9), right(static_cast<std::size_t>(genes), -1e9);
        std::vector<int> top(static_cast<std::size_t>(genes), 1000);
        for (const TreeNode& n : tree.nodes) {
          if (n.gene == kLinkingNode) continue;
          const auto g = static_cast<std::size_t>(n.gene);
          left[g] = std::min(left[g], n.x), right[g] = std::max(right[g], n.x);
          top[g] = std::min(top[g], n.depth);
        }
        for (std::size_t g = 0; g < left.size(); ++g) {
          EXPECT_EQ(top[g], genes - 1) << "gene " << g;
          if (g > 0) {
            EXPECT_GE(left[g] - right[g - 1], 1.5 - 1e-9) << "gene " << g;
          }
        }
        EXPECT_DOUBLE_EQ(left.front(), 0.0);
        EXPECT_DOUBLE_EQ(right.back(), tree.width);
      }
    }
  }
}

TEST(ExpressionTree, WritesTheLinkedInfixFormAndFramesEachGene) {
  // x = c AND 1, y = NOT a, z = u, joined by NAND: (x NAND y) NAND z.
  const std::string chromosome = "Ac1uuuuuuuNauuuuuuuuuccccccccc";
  EXPECT_EQ(ReadableChromosome(chromosome, 3, 3, 'D'), "D(D(A(c, 1), N(a)), u)");
  const ExpressionTree tree = BuildExpressionTree(chromosome, 3, FunctionTerminalSet, 3, 'D');
  EXPECT_EQ(InfixExpression(tree), "((c AND 1) NAND NOT a) NAND u");
  EXPECT_EQ(PreOrder(tree), "DDAc1Nau");
  std::ostringstream out;
  WriteTreeSvg(tree, out);
  const std::string svg = out.str();
  const auto count = [&](std::string_view what) { return Count(svg, what); };
  EXPECT_EQ(count("<g class=\"gene\"><rect "), 3u);
  for (const char* name : {">gene 1</text>", ">gene 2</text>", ">gene 3</text>"}) EXPECT_EQ(count(name), 1u) << name;
  EXPECT_EQ(count("class=\"node linking\""), 2u);
  EXPECT_EQ(count("<circle "), tree.nodes.size());
  EXPECT_EQ(count("<line "), tree.nodes.size() - 1);
  EXPECT_NE(svg.find("3 genes joined by NAND"), std::string::npos);
  // One gene is drawn without frames, as it always was.
  std::ostringstream single;
  WriteTreeSvg(BuildExpressionTree(Padded("Acu", 'a'), kHeadLength, FunctionTerminalSet, 1, kDefaultLinking), single);
  EXPECT_EQ(single.str().find("class=\"gene\""), std::string::npos);
  EXPECT_EQ(single.str().find("linking"), std::string::npos);
}

TEST(ExpressionTree, RejectsChromosomesThatAreNotTheirGenes) {
  const std::string gene = "Ac1uuuuuuu";
  EXPECT_THROW(BuildExpressionTree(gene + gene, 3, FunctionTerminalSet, 3, 'O'), LabError);  // two genes, not three
  EXPECT_THROW(BuildExpressionTree(gene + "Acu1uuuuuA", 3, FunctionTerminalSet, 2, 'O'),
               LabError);  // a function in gene 2's tail
  EXPECT_THROW(BuildExpressionTree(gene + gene, 3, FunctionTerminalSet, 2, 'N'), LabError);  // no linking function
  EXPECT_THROW(BuildExpressionTree(std::string(11 * 10, 'u'), 3, FunctionTerminalSet, 11, 'O'), LabError);
  EXPECT_NO_THROW(BuildExpressionTree(gene + gene, 3, FunctionTerminalSet, 2, 'O'));
}

}  // namespace
}  // namespace gep::lab
