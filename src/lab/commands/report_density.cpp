#include "lab/commands/report_density.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "gep.hpp"
#include "lab/analysis/density_figures.hpp"
#include "lab/analysis/rule_program.hpp"
#include "lab/analysis/statistics.hpp"
#include "lab/analysis/summary_variants.hpp"
#include "lab/common/fixed_text.hpp"
#include "lab/records/chromosome_rule.hpp"

namespace gep::lab {
namespace {

// Whether `a` is shown rather than `b`: winners first, all of the highest
// fitness; then the higher fitness; then the earlier seed and run.
bool Before(const KeptIndividual& a, const KeptIndividual& b) {
  if (a.winner != b.winner) return a.winner;
  if (a.fitness != b.fitness) return a.fitness > b.fitness;
  if (a.seed != b.seed) return a.seed < b.seed;
  return a.run < b.run;
}

// A density variant's best rule: shown with the share its record states, of
// the variant's own test rows, rather than measured again on the page's rows.
std::string AboutRecorded(const KeptIndividual& best, const Rule& rule, const Shape& settings) {
  return "Of the runs' best rules, each the last best of its run measured after it on the variant's " +
         Thousands(static_cast<std::uint64_t>(settings.testRows)) + " test rows, the one of the highest share: seed " +
         std::to_string(best.seed) + ", run " + std::to_string(best.run) + ", generation " +
         std::to_string(best.generation) + ". Its rule: " + RuleTitle(rule) + ".";
}

std::string RecordedShare(const BestRule& rule, const Shape& settings, std::uint32_t seed) {
  const auto classified = static_cast<std::uint64_t>(rule.classified), rows = static_cast<std::uint64_t>(rule.rows);
  const Interval interval = WilsonInterval(classified, std::max<std::uint64_t>(rows, 1));
  return Percent(rule.Share(), 2) + ", " + Thousands(classified) + " of " + Thousands(rows) + " test rows of " +
         std::to_string(settings.cells) + " cells, binomial, of seed " + std::to_string(seed) + ", " +
         std::to_string(StepsAllowed(settings)) + " steps at most (95% Wilson interval " + Percent(interval.low, 2) +
         " to " + Percent(interval.high, 2) + "), as the record states it";
}

std::string About(const KeptIndividual& best, const Rule& rule) {
  const std::string where = "seed " + std::to_string(best.seed) + ", run " + std::to_string(best.run) +
                            ", generation " + std::to_string(best.generation);
  const std::string its = ". Its rule: " + RuleTitle(rule) + ".";
  if (best.winner)
    return "The winner of the first run in seed order to reach fitness " + std::to_string(kMaxFitness) + ": " + where +
           its;
  return "No run reached fitness " + std::to_string(kMaxFitness) +
         ": of the best individuals of the runs' last generations, the first in seed order of the highest fitness, " +
         std::to_string(best.fitness) + ": " + where + its;
}

// Drawn, and measured on the page's rows unless a share recorded elsewhere is given.
DensityFigure Figure(std::string title, std::string about, const Rule& rule, const DensityOptions& options,
                     const std::optional<std::string>& recordedShare) {
  DensityFigure f{std::move(title), std::move(about), RuleTitle(rule), SpaceTimePng(rule, options.draw), "", "", ""};
  if (recordedShare) {
    f.share = *recordedShare;
    return f;
  }
  const OutcomeCounts counts = MeasureDensity(ProgramOfRule(rule), rule, options.measure);
  const std::uint64_t rows = counts.Rows();
  const Interval interval = WilsonInterval(counts.correct, rows);
  f.share = Percent(static_cast<double>(counts.correct) / static_cast<double>(rows), 2) + ", " +
            Thousands(counts.correct) + " of " + Thousands(rows) + " rows (95% Wilson interval " +
            Percent(interval.low, 2) + " to " + Percent(interval.high, 2) + ")";
  if (counts.correct < rows)
    f.misses = "Not classified: " + Thousands(counts.wrongUniform) + " uniform at the minority, " +
               Thousands(counts.cycling) + " cycling, " + Thousands(counts.unsettled) + " unsettled after " +
               std::to_string(options.measure.StepsAllowed()) + " steps";
  return f;
}

}  // namespace

void KeepBestIndividual(const ExecutionRecord& record, std::optional<KeptIndividual>& best) {
  if (SettingsOf(record).fitness == FitnessKind::kDensity) {
    // The one rule of the summary's: the previous best stands as a run without its individual.
    std::optional<DensityRun> run;
    if (best && best->bestRule) run = DensityRun{best->seed, best->run, *best->bestRule, std::nullopt};
    KeepBestRun(record, run);
    if (!run || !run->lastBest) return;  // none of this record's runs is better
    const RunRecord& kept = record.runs[static_cast<std::size_t>(run->run)];
    best = KeptIndividual{run->seed,
                          run->run,
                          run->lastBest->generation,
                          kept.bestFitness.empty() ? 0 : kept.bestFitness.back(),
                          false,
                          run->lastBest->chromosome,
                          run->rule};
    return;
  }
  for (std::size_t i = 0; i < record.runs.size(); ++i) {
    const RunRecord& run = record.runs[i];
    const std::optional<RunIndividual>& kept = run.winner ? run.winner : run.lastBest;
    if (!kept) continue;
    KeptIndividual candidate{record.seed,
                             static_cast<int>(i),
                             kept->generation,
                             run.winner ? kMaxFitness : (run.bestFitness.empty() ? 0 : run.bestFitness.back()),
                             run.winner.has_value(),
                             {},
                             std::nullopt};
    if (best && !Before(candidate, *best)) continue;
    candidate.chromosome = kept->chromosome;
    best = std::move(candidate);
  }
}

DensityView DensityFigures(std::span<const DensityVariant> variants, const DensityOptions& options) {
  DensityView view;
  const int cells = options.measure.cells;
  view.about = "The share is of " + Thousands(options.measure.rows) + " rows of " + std::to_string(cells) +
               " cells on a ring, each cell 1 with probability 1/2, that the rule classifies within " +
               std::to_string(options.measure.StepsAllowed()) +
               " steps: the row becomes all 1s when it starts with more 1s than 0s, all 0s otherwise, and stays so.";
  const int steps = StepsAllowed(options.draw.steps, options.draw.cells);
  std::string panels;
  for (std::size_t k = 0; k < options.draw.densities.size(); ++k) {
    const auto ones = std::lround(options.draw.densities[k] * options.draw.cells);
    panels += (k == 0 ? "" : k + 1 == options.draw.densities.size() ? " and " : ", ") + std::to_string(ones);
  }
  view.diagrams = "Each diagram follows a ring of " + std::to_string(options.draw.cells) + " cells for " +
                  std::to_string(steps) + " steps, time downward, a 1 black; its panels, left to right, start with " +
                  panels + " cells 1 of the " + std::to_string(options.draw.cells) + ".";
  std::map<Rule, std::string> drawn;  // each rule measured, and what the figure that shows it shows
  std::vector<Rule> targets;          // of the groups
  std::string without;                // the variants whose records hold no individuals
  std::size_t lacking = 0;
  // A figure of its own for a rule first seen, else one that names where it is.
  const auto figure = [&](std::string title, std::string about, const Rule& rule, std::string shows,
                          const std::optional<std::string>& recordedShare = std::nullopt) {
    if (const auto before = drawn.find(rule); before != drawn.end())
      return DensityFigure{
          std::move(title), std::move(about), RuleTitle(rule), "", before->second, recordedShare.value_or(""), ""};
    drawn.emplace(rule, std::move(shows));
    return Figure(std::move(title), std::move(about), rule, options, recordedShare);
  };
  for (const DensityVariant& v : variants) {
    const Rule& target = v.settings.target;
    auto at = std::find(targets.begin(), targets.end(), target);
    if (at == targets.end()) {
      view.groups.push_back({figure("Target " + RuleTitle(target), "", target, "the target " + RuleTitle(target)), {}});
      at = targets.insert(targets.end(), target);
    }
    DensityGroup& group = view.groups[static_cast<std::size_t>(at - targets.begin())];
    if (!v.best) {
      without += (lacking++ == 0 ? "" : ", ") + v.title;
      continue;
    }
    const Rule rule = RuleOfChromosome(v.best->chromosome, v.settings);
    std::string title = v.title.empty() ? "The best individual" : v.title + ": the best individual";
    if (v.best->bestRule) {
      // Drawn where first seen, as any rule; its share is its own record's all the same, not measured again.
      group.bests.push_back(figure(title, AboutRecorded(*v.best, rule, v.settings), rule,
                                   "the best individual of " + v.title,
                                   RecordedShare(*v.best->bestRule, v.settings, v.best->seed)));
      continue;
    }
    // A winner computes its target's table: said so rather than drawn and measured again.
    if (rule == target)
      group.bests.push_back({std::move(title), About(*v.best, rule), RuleTitle(rule), "", "the target", "", ""});
    else group.bests.push_back(figure(title, About(*v.best, rule), rule, "the best individual of " + v.title));
  }
  if (lacking == 0) return view;
  if (lacking == variants.size())
    view.notes.push_back(
        "The records hold no individuals of their runs (records of version 1), so only the targets are drawn.");
  else
    view.notes.push_back("The records of " + without +
                         " hold no individuals of their runs (records of version 1): only their targets are drawn.");
  return view;
}

}  // namespace gep::lab
