// Small variant studies written by hand: executions of a few short runs whose
// first successes are given, so that every figure can be worked out on paper.
// Each record holds exactly its settings' runs, each run all its generations,
// as a sweep writes them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "base/rules.hpp"
#include "base/shape.hpp"
#include "gep.hpp"
#include "lab/record_lines.hpp"
#include "lab/analysis/summary_variants.hpp"
#include "lab/records/execution_record.hpp"
#include "lab/records/readable_expression.hpp"
#include "lab/records/record_json.hpp"

namespace gep::lab {

// `runs` runs of `generations` generations of a population of `population`
// with a head of `head`; the operator counts fit populations down to 10.
inline Shape StudyShape(int population, int head = kHeadLength, int runs = 5, int generations = 5) {
  Shape shape;
  shape.runs = runs;
  shape.generations = generations;
  shape.population = population;
  shape.head = head;
  shape.recombinations = 10;
  return shape;
}

// Run i first succeeds at firsts[i], or never: best fitness `before` until
// then and the maximum from then on.
inline ExecutionRecord StudyExecutionBefore(int before, std::uint32_t seed, const Shape& shape,
                                            const std::vector<std::optional<int>>& firsts,
                                            std::optional<double> cpuSeconds) {
  EXPECT_EQ(firsts.size(), static_cast<std::size_t>(shape.runs)) << "a record holds all its settings' runs";
  ExecutionRecord record;
  record.seed = seed;
  record.settings = shape;
  for (const auto& first : firsts) {
    RunRecord run;
    for (int g = 0; g < shape.generations; ++g) run.bestFitness.push_back(first && g >= *first ? kMaxFitness : before);
    run.firstSuccess = first;
    record.successfulRuns += first ? 1 : 0;
    record.runs.push_back(run);
    if (first && !record.firstWinner)
      record.firstWinner = Winner{static_cast<int>(record.runs.size()) - 1, *first, SolutionFor(shape),
                                  ReadableChromosome(SolutionFor(shape), shape.head, shape.genes, shape.linking)};
  }
  record.elapsedSeconds = 0.5;
  record.cpuSeconds = cpuSeconds;
  return record;
}

// Best fitness 100 before the first success; the runs carry no individuals,
// as in records of version 1.
inline ExecutionRecord StudyExecution(std::uint32_t seed, const Shape& shape,
                                      const std::vector<std::optional<int>>& firsts,
                                      std::optional<double> cpuSeconds = std::nullopt) {
  return StudyExecutionBefore(100, seed, shape, firsts, cpuSeconds);
}

// The same as a sweep of version 2 records it, with the runs' winners and last
// bests (GiveRunsIndividuals); best fitness 104 before the first success, a
// fitness that a chromosome of the shape scores. The shape's target is the
// classic rule or gkl, its head at least 4.
inline ExecutionRecord StudyExecutionWithIndividuals(std::uint32_t seed, const Shape& shape,
                                                     const std::vector<std::optional<int>>& firsts,
                                                     std::optional<double> cpuSeconds = std::nullopt) {
  ExecutionRecord record = StudyExecutionBefore(104, seed, shape, firsts, cpuSeconds);
  GiveRunsIndividuals(record);
  return record;
}

// The records tallied by their settings, as summary tallies a file's.
inline VariantTallies Tally(const std::vector<ExecutionRecord>& records) {
  VariantTallies tallies;
  for (const ExecutionRecord& record : records) {
    VariantTally& t = tallies[SettingsOf(record)];
    t.seeds.Add(record.seed, {});
    AddExecution(t.tally, record);
    AddRunRules(t, record);
  }
  return tallies;
}

inline std::string StudyLines(const std::vector<ExecutionRecord>& records) {
  std::string text;
  for (const ExecutionRecord& record : records) text += ToJsonLine(record) + "\n";
  return text;
}

// The line of `text` that starts with `start`, or "" when none does.
inline std::string LineStarting(const std::string& text, const std::string& start) {
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);)
    if (line.starts_with(start)) return line;
  return "";
}

}  // namespace gep::lab
