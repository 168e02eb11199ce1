#include "lab/analysis/winner_rules.hpp"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>

#include "expression/translation.hpp"
#include "gep.hpp"
#include "lab/records/chromosome_rule.hpp"

namespace gep::lab {
namespace {

// Any symbol in the head, cells only in the tail, as evolution leaves them.
std::string RandomChromosome(const Shape& shape, std::mt19937& random) {
  std::string chromosome;
  for (int g = 0; g < shape.genes; ++g)
    for (int i = 0; i < GeneLength(shape.head); ++i) {
      const auto symbols = static_cast<unsigned>(i < shape.head ? kSymbols.size() : kCellCount);
      chromosome += kSymbols[random() % symbols].letter;
    }
  return chromosome;
}

// Genes are cut at their own length, read with the head, and joined in gene
// order: only then does the program's rule agree with the chromosome's.
TEST(WinnerRules, TheProgramOfAChromosomeComputesItsRule) {
  std::mt19937 random(5);
  for (const int head : {kMinHeadLength, 4, kHeadLength, kMaxHeadLength})
    for (const int genes : {1, 2, 3})
      for (const char linking : kLinkingLetters) {
        Shape shape;
        shape.head = head;
        shape.genes = genes;
        shape.linking = linking;
        for (int i = 0; i < 20; ++i) {
          const std::string chromosome = RandomChromosome(shape, random);
          EXPECT_EQ(RuleOfProgram(ProgramOfChromosome(chromosome, shape)), RuleOfChromosome(chromosome, shape))
              << chromosome << " of head " << head << " and " << genes << " genes joined by " << linking;
        }
      }
}

}  // namespace
}  // namespace gep::lab
