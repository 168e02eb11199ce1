// What tests of record files share: classic runs and a solved record, the
// runs' individuals of a record of version 2, a line with part of it
// replaced, and counting the occurrences of a text.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/shape.hpp"
#include "gep.hpp"

#include "lab/records/chromosome_fitness.hpp"
#include "lab/records/execution_record.hpp"
#include "lab/records/readable_expression.hpp"

namespace gep::lab {

// The target rule itself, as an evolved chromosome would hold it.
inline const std::string kSolution = std::string("IuOAcA3OaAcO13a1") + std::string(30, 'u');
inline const std::string kSolutionExpression = "I(u, O(c, A(a, A(1, 3))), A(3, O(c, O(a, 1))))";

// A chromosome of `shape` that solves its target, the classic rule or gkl,
// with the same gene in every place: M(O(c, a), A(1, 3), I(u, c, 3)) for the
// classic rule, I(u, O(1, 3), A(a, c)) for gkl. Either needs a head of 4 and
// its functions in the alphabet; genes joined by A or O still solve.
inline std::string SolutionFor(const Shape& shape) {
  std::string gene = shape.target == FindNamedRule("gkl")->rule ? "IuOA13ac" : "MOAIca13uc3";
  gene.resize(static_cast<std::size_t>(GeneLength(shape.head)), 'u');
  std::string chromosome;
  for (int g = 0; g < shape.genes; ++g) chromosome += gene;
  return chromosome;
}

// The classic experiment cut to `runs` runs of `generations` generations: small
// records that still hold what their settings ask for.
inline Shape SmallShape(int runs, int generations) {
  Shape shape;
  shape.runs = runs;
  shape.generations = generations;
  return shape;
}

// A best fitness below the maximum that an individual of `shape` can score,
// told apart by `seed`: above the hit threshold, or 1 when only 128 is.
inline int UnsolvedFitness(std::uint32_t seed, const Shape& shape = Shape{}) {
  const int above = kMaxFitness - 1 - shape.hitThreshold;
  return above <= 0 ? 1 : shape.hitThreshold + 1 + static_cast<int>(seed % static_cast<std::uint32_t>(above));
}

// The runs of an execution of `shape` in which no run succeeds: every
// generation's best fitness is `fitness` (1..127).
inline std::vector<RunRecord> UnsolvedRuns(int fitness, const Shape& shape = Shape{}) {
  const RunRecord run{std::nullopt, std::vector<int>(static_cast<std::size_t>(shape.generations), fitness), 0, {}, {}};
  return std::vector<RunRecord>(static_cast<std::size_t>(shape.runs), run);
}

// A classic execution; solved, its run 1 reaches 128 at generation 2 with
// kSolution, and keeps it.
inline ExecutionRecord SolvedRecord(std::uint32_t seed, bool solved = true) {
  ExecutionRecord record;
  record.seed = seed;
  record.runs = UnsolvedRuns(120);
  record.runs[0].bestFitness[0] = 1;
  record.runs[0].bestFitness[1] = 104;
  if (solved) {
    RunRecord& run = record.runs[1];
    run.bestFitness = std::vector<int>(kGenerations, kMaxFitness);
    run.bestFitness[0] = 100;
    run.bestFitness[1] = 124;
    run.firstSuccess = 2;
    record.successfulRuns = 1;
    record.firstWinner = Winner{1, 2, kSolution, kSolutionExpression};
  }
  record.elapsedSeconds = 0.4;
  return record;
}

// A chromosome of `shape` that scores `fitness` on its target: SolutionFor
// with one symbol changed, found as a generation is scored, the first in
// order of position and alphabet. Such changes give 0, 1, 104, 112, 120 and
// 128 on the classic rule and gkl at any head from 4; "" for other fitness.
inline std::string ChromosomeScoring(int fitness, const Shape& shape = Shape{}) {
  const std::string solution = SolutionFor(shape);
  std::vector<std::string> changed;
  const auto geneLength = static_cast<std::size_t>(GeneLength(shape.head));
  for (std::size_t p = 0; p < solution.size(); ++p)
    for (const char symbol :
         p % geneLength < static_cast<std::size_t>(shape.head) ? shape.Alphabet() : shape.Terminals()) {
      changed.push_back(solution);
      changed.back()[p] = symbol;
    }
  const std::vector<std::string_view> views(changed.begin(), changed.end());
  const std::vector<int> scores = ChromosomeFitnesses(views, shape);
  for (std::size_t i = 0; i < scores.size(); ++i)
    if (scores[i] == fitness) return changed[i];
  ADD_FAILURE() << "no chromosome of one changed symbol scores " << fitness;
  return "";
}

inline RunIndividual IndividualOf(int generation, const std::string& chromosome, const Shape& shape) {
  return {generation, chromosome, ReadableChromosome(chromosome, shape.head, shape.genes, shape.linking)};
}

// `record` as a sweep of version 2 writes it: each run's winner at its first
// success (the record's first winner in its own run, SolutionFor in the
// others) and the best of its last generation, a ChromosomeScoring of its
// fitness (so every run must end at a fitness that finds one).
inline void GiveRunsIndividuals(ExecutionRecord& record) {
  const Shape shape = record.settings.value_or(Shape{});
  record.recordVersion = kRecordVersion;
  for (std::size_t i = 0; i < record.runs.size(); ++i) {
    RunRecord& run = record.runs[i];
    const Winner* first =
        record.firstWinner && static_cast<std::size_t>(record.firstWinner->run) == i ? &*record.firstWinner : nullptr;
    run.winner.reset();
    if (run.firstSuccess)
      run.winner = first ? RunIndividual{first->generation, first->chromosome, first->expression}
                         : IndividualOf(*run.firstSuccess, SolutionFor(shape), shape);
    const int last = static_cast<int>(run.bestFitness.size()) - 1;
    run.lastBest = run.bestFitness.back() == kMaxFitness && run.winner
                       ? RunIndividual{last, run.winner->chromosome, run.winner->expression}
                       : IndividualOf(last, ChromosomeScoring(run.bestFitness.back(), shape), shape);
  }
}

// `line` with the first `from` replaced by `to`; `from` must be there.
inline std::string Replaced(std::string line, const std::string& from, const std::string& to) {
  const auto at = line.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? line : line.replace(at, from.size(), to);
}

inline std::size_t Count(const std::string& text, std::string_view what) {
  std::size_t n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

}  // namespace gep::lab
