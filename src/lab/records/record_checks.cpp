#include "lab/records/record_checks.hpp"

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/rules.hpp"
#include "lab/common/lab_error.hpp"
#include "lab/records/chromosome_density.hpp"
#include "lab/records/chromosome_fitness.hpp"
#include "lab/records/chromosome_rule.hpp"
#include "lab/records/readable_expression.hpp"

namespace gep::lab {
namespace {

std::string InRun(std::size_t run) { return " in run " + std::to_string(run); }

// Each run: the history a run of these settings leaves.
void CheckRun(const RunRecord& run, std::size_t index, const Shape& shape) {
  const std::vector<int>& best = run.bestFitness;
  if (run.firstSuccess != FirstSuccess(best))
    throw LabError("\"first_success\" does not match \"best_fitness\"" + InRun(index));
  const auto generations = static_cast<std::size_t>(shape.generations);
  if (best.size() > generations)
    throw LabError("\"best_fitness\" holds more than the " + std::to_string(generations) +
                   " generations of the settings" + InRun(index));
  // Generation 0 is scored again until its mean fitness is above 0, and a
  // later generation of mean fitness 0, best 0, would be the last.
  const auto zero = std::find(best.begin(), best.end(), 0);
  if (zero != best.end() && (zero == best.begin() || zero + 1 != best.end()))
    throw LabError("\"best_fitness\" holds 0 where the population cannot have died out" + InRun(index));
  if (best.size() < generations && (best.empty() || best.back() != 0))
    throw LabError("\"best_fitness\" stops at generation " + std::to_string(best.size()) + " of " +
                   std::to_string(generations) + " without the population dying out" + InRun(index));
  // From 1 to the threshold every number of hits scores 1.
  const int threshold = shape.hitThreshold;
  for (std::size_t g = 0; g < best.size(); ++g)
    if (best[g] > 1 && best[g] <= threshold)
      throw LabError("\"best_fitness\" holds " + std::to_string(best[g]) + " at generation " + std::to_string(g) +
                     ", which no individual scores at a hit threshold of " + std::to_string(threshold) + " (1 to " +
                     std::to_string(threshold) + " hits score 1)" + InRun(index));
  // From generation 1 on the best individual of the generation before is
  // carried over and scored alike, so the best never falls and, as it scored
  // above 0, no population dies out. Not so on the density task: the kept
  // individual is scored again on the next generation's fresh rows, where it
  // may classify fewer, so its best may fall, even to 0.
  if (shape.fitness == FitnessKind::kDensity) return;
  for (std::size_t g = 1; g < best.size(); ++g)
    if (best[g] < best[g - 1])
      throw LabError("\"best_fitness\" falls from " + std::to_string(best[g - 1]) + " to " + std::to_string(best[g]) +
                     " at generation " + std::to_string(g) + ", though the best individual is kept" + InRun(index));
}

void CheckSuccesses(const ExecutionRecord& record) {
  int successes = 0;
  for (const RunRecord& run : record.runs) successes += run.firstSuccess ? 1 : 0;
  if (successes != record.successfulRuns)
    throw LabError("\"successful_runs\" is " + std::to_string(record.successfulRuns) + " but " +
                   std::to_string(successes) + " runs succeeded");
  // Written as the double the division gives, which reads back exactly.
  if (record.statedSuccessRate && *record.statedSuccessRate != record.SuccessRate())
    throw LabError("\"success_rate\" is not \"successful_runs\" / runs (" + std::to_string(record.successfulRuns) +
                   " / " + std::to_string(record.runs.size()) + ")");
}

// The winner is the first individual to score the maximum, so it stands at
// the first success of the first successful run, and only there.
void CheckWinnerPlace(const ExecutionRecord& record) {
  const auto first = std::find_if(record.runs.begin(), record.runs.end(),
                                  [](const RunRecord& run) { return run.firstSuccess.has_value(); });
  if (!record.firstWinner) {
    if (first != record.runs.end())
      throw LabError("\"first_winner\" is null but " + std::to_string(record.successfulRuns) + " runs succeeded");
    return;
  }
  const Winner& winner = *record.firstWinner;
  if (first == record.runs.end()) throw LabError("\"first_winner\" is given but no run succeeded");
  if (static_cast<std::size_t>(winner.run) >= record.runs.size())
    throw LabError("\"first_winner\" is in run " + std::to_string(winner.run) + " of " +
                   std::to_string(record.runs.size()) + " runs");
  const std::size_t length = record.runs[static_cast<std::size_t>(winner.run)].bestFitness.size();
  if (static_cast<std::size_t>(winner.generation) >= length)
    throw LabError("\"first_winner\" is at generation " + std::to_string(winner.generation) + " of run " +
                   std::to_string(winner.run) + ", which has " + std::to_string(length) + " generations");
  const auto run = static_cast<int>(first - record.runs.begin());
  if (winner.run != run || winner.generation != *first->firstSuccess)
    throw LabError("\"first_winner\" is at run " + std::to_string(winner.run) + ", generation " +
                   std::to_string(winner.generation) + ", but the first success is at run " + std::to_string(run) +
                   ", generation " + std::to_string(*first->firstSuccess));
}

// An individual as the engine made it: symbols of the variant's alphabet,
// only terminals in each gene's tail, and its own expression. `who` names it
// in messages ("the winner"), `where` ends them (" in run 3").
void CheckIndividual(const std::string& chromosome, const std::string& expression, const Shape& shape,
                     const std::string& who, const std::string& where) {
  const auto symbols = static_cast<std::size_t>(ChromosomeLength(shape));
  if (chromosome.size() != symbols)
    throw LabError("\"chromosome\" does not hold " + std::to_string(symbols) + " symbols" + where);
  const std::string_view alphabet = shape.Alphabet();
  const auto geneLength = static_cast<std::size_t>(GeneLength(shape.head));
  for (std::size_t p = 0; p < symbols; ++p) {
    if (alphabet.find(chromosome[p]) == std::string_view::npos)
      throw LabError(who + "'s chromosome holds a symbol that is not of the variant's alphabet at position " +
                     std::to_string(p) + where);
    if (p % geneLength >= static_cast<std::size_t>(shape.head) &&
        shape.Terminals().find(chromosome[p]) == std::string_view::npos)
      throw LabError(who + "'s chromosome holds a function in the tail of a gene of head " +
                     std::to_string(shape.head) + ", at position " + std::to_string(p) + where);
  }
  if (expression != ReadableChromosome(chromosome, shape.head, shape.genes, shape.linking))
    throw LabError(who + "'s \"expression\" is not the expression of its chromosome" + where);
}

// Where an individual was scored: the density task's rows are those of its
// execution, run and generation.
struct ScoredAt {
  std::uint32_t seed = 0;
  int run = 0;
  int generation = 0;
};

// The fitness the engine gave the individual: on the record's target, or on
// the rows of its own generation.
int FitnessOf(std::string_view chromosome, const Shape& shape, const ScoredAt& at) {
  if (shape.fitness == FitnessKind::kDensity)
    return GenerationDensityFitness(chromosome, shape, at.seed, at.run, at.generation);
  return ChromosomeFitness(chromosome, shape);
}

// A winner, checked as an individual, scores the maximum on the record's
// target or on the rows of its generation.
void CheckWinner(const std::string& chromosome, const std::string& expression, const Shape& shape, const ScoredAt& at,
                 const std::string& where) {
  CheckIndividual(chromosome, expression, shape, "the winner", where);
  const int fitness = FitnessOf(chromosome, shape, at);
  if (fitness == kMaxFitness) return;
  // Scored again without the coverage check and the threshold: its hits.
  Shape bare = shape;
  bare.coverAll = false;
  bare.hitThreshold = 0;
  const int hits = FitnessOf(chromosome, bare, at);
  if (hits == kMaxFitness)
    throw LabError("the winner's chromosome lacks a terminal that coverage=all asks for, so it scores " +
                   std::to_string(fitness) + ", not " + std::to_string(kMaxFitness) + where);
  if (shape.fitness == FitnessKind::kDensity)
    throw LabError("the winner's chromosome classifies " + std::to_string(hits) + " of the " +
                   std::to_string(shape.rows) + " rows of generation " + std::to_string(at.generation) +
                   ", so it scores " + std::to_string(fitness) + ", not " + std::to_string(kMaxFitness) + where);
  throw LabError("the winner's chromosome answers " + std::to_string(hits) + " of " + std::to_string(kCaseCount) +
                 " cases of the record's target, so it scores " + std::to_string(fitness) + ", not " +
                 std::to_string(kMaxFitness) + where);
}

bool SameIndividual(const RunIndividual& run, const Winner& winner) {
  return run.generation == winner.generation && run.chromosome == winner.chromosome &&
         run.expression == winner.expression;
}

// A run's best rule, with density fitness: the last best's rule, measured on
// the settings' test rows. Its count is not measured again here: that is the
// test rows of every run, far more than reading a record should cost.
void CheckBestRule(const RunRecord& run, const Shape& shape, const std::string& where) {
  if (!run.bestRule || !run.lastBest) return;  // the reader asks for it exactly with density fitness
  const BestRule& best = *run.bestRule;
  if (best.rule != RuleOfChromosome(run.lastBest->chromosome, shape))
    throw LabError("\"best_rule\" is " + RuleHex(best.rule) + ", not the rule of the last best's chromosome" + where);
  if (best.rows != shape.testRows)
    throw LabError("\"best_rule\" measures " + std::to_string(best.rows) + " rows but the settings' test_rows is " +
                   std::to_string(shape.testRows) + where);
  if (best.classified > best.rows)
    throw LabError("\"best_rule\" classifies " + std::to_string(best.classified) + " of its " +
                   std::to_string(best.rows) + " rows" + where);
  // Written as the double the division gives, which reads back exactly.
  if (best.statedShare && *best.statedShare != best.Share())
    throw LabError("\"share\" of \"best_rule\" is not \"classified\" / \"rows\" (" + std::to_string(best.classified) +
                   " / " + std::to_string(best.rows) + ")" + where);
}

// The fitness of each individual: on the target's cases all at once, as one
// population; on the density task each on its own generation's rows.
std::vector<int> FitnessesOf(std::span<const std::string_view> chromosomes, std::span<const ScoredAt> places,
                             const Shape& shape) {
  if (shape.fitness != FitnessKind::kDensity) return ChromosomeFitnesses(chromosomes, shape);
  std::vector<int> fitness;
  for (std::size_t i = 0; i < chromosomes.size(); ++i) fitness.push_back(FitnessOf(chromosomes[i], shape, places[i]));
  return fitness;
}

// The individuals the runs of a record of version 2 kept: each run's winner
// exactly at its first success, and the best of its last generation, which
// scores that generation's best fitness, and with density fitness its rule.
// Places and forms first, run by run; then every fitness.
void CheckRunIndividuals(const ExecutionRecord& record, const Shape& shape) {
  std::vector<std::string_view> chromosomes;  // each run's last best, then the winners to score
  std::vector<ScoredAt> places;               // where each was scored
  std::vector<std::size_t> winnerRuns;
  for (std::size_t i = 0; i < record.runs.size(); ++i) {
    const RunRecord& run = record.runs[i];
    const std::string where = InRun(i);
    if (run.winner.has_value() != run.firstSuccess.has_value())
      throw LabError(run.winner ? "\"winner\" is given but the run never reaches " + std::to_string(kMaxFitness) + where
                                : "\"winner\" is null but the run reaches " + std::to_string(kMaxFitness) +
                                      " at generation " + std::to_string(*run.firstSuccess) + where);
    if (run.winner && run.winner->generation != *run.firstSuccess)
      throw LabError("\"winner\" is at generation " + std::to_string(run.winner->generation) +
                     " but the run first reaches " + std::to_string(kMaxFitness) + " at generation " +
                     std::to_string(*run.firstSuccess) + where);
    if (!run.lastBest) throw LabError("missing field \"last_best\"" + where);
    const RunIndividual& last = *run.lastBest;
    const auto lastGeneration = static_cast<int>(run.bestFitness.size()) - 1;
    if (last.generation != lastGeneration)
      throw LabError("\"last_best\" is at generation " + std::to_string(last.generation) +
                     " but the run's last generation is " + std::to_string(lastGeneration) + where);
    CheckIndividual(last.chromosome, last.expression, shape, "the last best", where);
    CheckBestRule(run, shape, where);
    chromosomes.push_back(last.chromosome);
    places.push_back({record.seed, static_cast<int>(i), last.generation});
    // The execution's first winner is one of them, checked already.
    const Winner* first = record.firstWinner ? &*record.firstWinner : nullptr;
    if (run.winner && (!first || static_cast<std::size_t>(first->run) != i || !SameIndividual(*run.winner, *first))) {
      CheckIndividual(run.winner->chromosome, run.winner->expression, shape, "the winner", where);
      winnerRuns.push_back(i);
    }
  }
  for (const std::size_t i : winnerRuns) {
    chromosomes.push_back(record.runs[i].winner->chromosome);
    places.push_back({record.seed, static_cast<int>(i), record.runs[i].winner->generation});
  }
  const std::vector<int> fitness = FitnessesOf(chromosomes, places, shape);
  for (std::size_t i = 0; i < record.runs.size(); ++i)
    if (const int best = record.runs[i].bestFitness.back(); fitness[i] != best)
      throw LabError("the last best's chromosome scores " + std::to_string(fitness[i]) + " but the run's last " +
                     "\"best_fitness\" is " + std::to_string(best) + InRun(i));
  for (std::size_t k = 0; k < winnerRuns.size(); ++k)
    if (fitness[record.runs.size() + k] != kMaxFitness) {
      const RunIndividual& winner = *record.runs[winnerRuns[k]].winner;
      CheckWinner(winner.chromosome, winner.expression, shape,
                  {record.seed, static_cast<int>(winnerRuns[k]), winner.generation},
                  InRun(winnerRuns[k]));  // says how it falls short
    }
}

// The execution's first winner is the winner of its first successful run.
void CheckFirstWinnerIsARunsWinner(const ExecutionRecord& record) {
  if (!record.firstWinner) return;
  const Winner& first = *record.firstWinner;
  const RunRecord& run = record.runs[static_cast<std::size_t>(first.run)];
  if (!run.winner || !SameIndividual(*run.winner, first))
    throw LabError("\"first_winner\" is not the \"winner\" of run " + std::to_string(first.run));
}

}  // namespace

void CheckRecord(const ExecutionRecord& record) {
  // A record without settings ran the classic experiment.
  const Shape shape = record.settings.value_or(Shape{});
  if (record.runs.size() != static_cast<std::size_t>(shape.runs))
    throw LabError("\"runs\" holds " + std::to_string(record.runs.size()) + " runs but the settings have " +
                   std::to_string(shape.runs));
  for (std::size_t i = 0; i < record.runs.size(); ++i) CheckRun(record.runs[i], i, shape);
  CheckSuccesses(record);
  CheckWinnerPlace(record);
  if (const auto& first = record.firstWinner)
    CheckWinner(first->chromosome, first->expression, shape, {record.seed, first->run, first->generation}, "");
  if (record.recordVersion < 2) return;
  CheckFirstWinnerIsARunsWinner(record);
  CheckRunIndividuals(record, shape);
}

}  // namespace gep::lab
