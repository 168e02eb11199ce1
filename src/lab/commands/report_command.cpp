#include "lab/commands/report_command.hpp"
#include "lab/common/visible_text.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <span>
#include <sstream>

#include "lab/analysis/density_summary.hpp"
#include "lab/analysis/generation_table.hpp"
#include "lab/analysis/simplest_form.hpp"
#include "lab/analysis/summary.hpp"
#include "lab/analysis/summary_variants.hpp"
#include "lab/commands/report_density.hpp"
#include "lab/common/fixed_text.hpp"
#include "lab/common/lab_error.hpp"
#include "lab/common/output_target.hpp"
#include "lab/records/chromosome_rule.hpp"
#include "lab/records/sweep_files.hpp"
#include "lab/rendering/effort_chart.hpp"
#include "lab/rendering/html_report.hpp"
#include "lab/rendering/share_histogram.hpp"
#include "lab/rendering/study_groups.hpp"
#include "lab/rendering/summary_chart.hpp"
#include "lab/rendering/svg_chart.hpp"
#include "lab/rendering/variant_looks.hpp"
#include "lab/settings/baseline.hpp"
#include "lab/settings/settings_codec.hpp"

namespace gep::lab {
namespace {

// What the report keeps besides the tallies summary keeps of each set of
// settings, in memory that does not grow with the executions.
struct VariantExtras {
  bool named = false;                     // whether any of its records names its settings
  std::optional<ExecutionRecord> winner;  // the solved execution of the lowest seed
  std::optional<KeptIndividual> best;     // for the density figures
};

struct Study {
  VariantTallies tallies;  // by settings, as summary groups them
  std::map<Shape, VariantExtras> extras;
  std::vector<std::pair<std::string, std::uint64_t>> builds;  // version and executions, as first seen
  ShardSet shards;
  std::uint64_t executions = 0;
  std::uint64_t withoutVersion = 0;
  std::uint64_t withCpu = 0;
  double cpuSeconds = 0.0;
  double elapsedSeconds = 0.0;  // of the executions that record no CPU time
};

void CountCost(const ExecutionRecord& record, Study& study) {
  if (record.version) {
    const auto build = std::find_if(study.builds.begin(), study.builds.end(),
                                    [&](const auto& b) { return b.first == *record.version; });
    if (build == study.builds.end()) study.builds.emplace_back(*record.version, 1);
    else ++build->second;
  } else {
    ++study.withoutVersion;
  }
  if (record.cpuSeconds) {
    study.cpuSeconds += *record.cpuSeconds;
    ++study.withCpu;
  } else {
    study.elapsedSeconds += record.elapsedSeconds;
  }
}

// Every record of every file, tallied by its settings as summary tallies
// them: a record that names none ran the classic ones. A seed counts once
// per set of settings; inputs may share agreeing records.
Study LoadStudy(const std::vector<std::string>& paths, std::istream* standardInput, std::ostream& notes) {
  Study study;
  Overlaps overlaps;
  ReadSweepLines(
      paths,
      [&](const SweepLine& line) {
        const Shape& settings = SettingsOf(line.record);
        VariantTally& v = study.tallies[settings];
        if (const auto before = v.seeds.Add(line.record.seed, line.place)) {
          AcceptRepeat(overlaps, line, *before, paths, standardInput,
                       IsClassic(settings) ? "classic" : DescribeSettings(settings));
          return;
        }
        VariantExtras& extras = study.extras[settings];
        extras.named |= line.record.settings.has_value();
        AddExecution(v.tally, line.record);
        AddGenerations(v.generations, line.record);
        AddRunRules(v, line.record);
        if (line.record.firstWinner && (!extras.winner || line.record.seed < extras.winner->seed))
          extras.winner = line.record;
        KeepBestIndividual(line.record, extras.best);
        CountCost(line.record, study);
        ++study.executions;
      },
      standardInput, &study.shards, &notes);
  WriteOverlaps(overlaps, notes);
  if (study.executions == 0) {
    std::string names;
    for (const std::string& path : paths)
      names += (names.empty() ? "" : ", ") + (path == "-" ? "standard input" : path);
    throw LabError("no execution records in " + names);
  }
  return study;
}

// "1-20, 31, 40-45 (41 seeds)".
std::string SeedRanges(const SeedCoverage& seeds) {
  return DescribeSpans(seeds.Spans(), 40) + " (" + std::to_string(seeds.Count()) +
         (seeds.Count() == 1 ? " seed)" : " seeds)");
}

std::string Duration(double seconds) {
  const auto whole = static_cast<long long>(std::llround(seconds));
  if (seconds < 60) return Fixed(seconds, 1) + " s";
  char text[64];
  if (whole < 3600) std::snprintf(text, sizeof text, "%lld min %02lld s", whole / 60, whole % 60);
  else std::snprintf(text, sizeof text, "%lld h %02lld min", whole / 3600, whole / 60 % 60);
  return std::string(text) + " (" + std::to_string(whole) + " s)";
}

std::string Executions(std::uint64_t n) { return std::to_string(n) + (n == 1 ? " execution" : " executions"); }

// What summary's text gives of a variant scored on cases after its pooled rate.
void EffortFacts(const VariantSummary& v, std::vector<Fact>& facts) {
  const Summary& s = v.summary;
  facts.push_back({"Success rate per execution", "min " + Percent(s.minRate, 1) + ", median " +
                                                     Percent(s.medianRate, 1) + ", max " + Percent(s.maxRate, 1)});
  if (s.meanFirstSuccess)
    facts.push_back({"Generation of first success",
                     "mean " + Fixed(*s.meanFirstSuccess, 2) + ", median " + Fixed(*s.medianFirstSuccess, 1)});
  else facts.push_back({"Generation of first success", "none, no run succeeded"});
  facts.push_back({"Computational effort", DescribeEffort(v.effort)});
  if (v.effortInterval.resamples > 0 && v.effort.effort) {
    const auto bound = [](const std::optional<std::uint64_t>& b) { return b ? Thousands(*b) : std::string("inf"); };
    facts.push_back(
        {"Effort's 95% bootstrap interval", bound(v.effortInterval.low) + " to " + bound(v.effortInterval.high) + " (" +
                                                Thousands(static_cast<std::uint64_t>(v.effortInterval.resamples)) +
                                                " resamples of the runs)"});
  }
}

std::vector<Fact> SummaryFacts(const VariantSummary& v) {
  const Summary& s = v.summary;
  std::vector<Fact> facts = {
      {"Executions", Thousands(s.executions)},
      {"Runs", Thousands(s.runs)},
      {"Successful runs", Thousands(s.successfulRuns)},
      {"Pooled success rate", Percent(s.pooledRate, 2) + " (95% Wilson interval " + Percent(s.pooledInterval.low, 2) +
                                  " to " + Percent(s.pooledInterval.high, 2) + ")"},
  };
  if (v.density) {
    // The shares of the runs' best rules stand in for first successes and
    // effort, which mean little with density fitness.
    for (DensityLine& line : DensityLines(v)) facts.push_back({std::move(line.label), std::move(line.value)});
    DensityLine published = PublishedLine();
    facts.push_back({std::move(published.label), std::move(published.value)});
  } else {
    EffortFacts(v, facts);
  }
  std::string cpu = CpuPerExecution(s);
  if (s.medianCpuSeconds) {
    std::uint64_t records = 0;
    for (const auto& [version, count] : s.versions) records += count;
    cpu = "median " + cpu;
    if (s.executionsWithCpu < records)
      cpu +=
          " (recorded for " + std::to_string(s.executionsWithCpu) + " of " + std::to_string(records) + " executions)";
  }
  facts.push_back({"CPU time per execution", cpu});
  return facts;
}

// A page holds at most this many rows of a variant's generations, however
// many generations its records hold: the CSV of summary keeps every one.
constexpr std::size_t kMostGenerationRows = 250;

TextTable GenerationFacts(const std::vector<GenerationRow>& table, std::string& caption) {
  TextTable out{{"generation", "runs", "mean", "lower quartile", "median", "upper quartile", "max", "solved by then"},
                {}};
  // Generations whose figures are all alike share one row, "12–40".
  int first = 0;
  for (const GenerationRow& row : table) {
    std::vector<std::string> cells = {std::to_string(row.generation),
                                      std::to_string(row.runs),
                                      Fixed(row.mean, 2),
                                      Fixed(row.q1, 1),
                                      Fixed(row.median, 1),
                                      Fixed(row.q3, 1),
                                      std::to_string(row.max),
                                      Fixed(row.solvedShare * 100.0, 2) + "%"};
    if (!out.rows.empty() && std::equal(cells.begin() + 1, cells.end(), out.rows.back().begin() + 1)) {
      out.rows.back()[0] = std::to_string(first) + "\u2013" + std::to_string(row.generation);
      continue;
    }
    first = row.generation;
    out.rows.push_back(std::move(cells));
  }
  caption = std::to_string(table.size()) + (table.size() == 1 ? " generation" : " generations");
  if (out.rows.size() < table.size()) caption += " in " + std::to_string(out.rows.size()) + " rows, alike ones joined";
  if (out.rows.size() > kMostGenerationRows) {
    const std::size_t stride = (out.rows.size() + kMostGenerationRows - 1) / kMostGenerationRows;
    std::vector<std::vector<std::string>> kept;
    for (std::size_t i = 0; i < out.rows.size(); ++i)
      if (i % stride == 0 || i + 1 == out.rows.size()) kept.push_back(std::move(out.rows[i]));
    caption +=
        "; one row in every " + std::to_string(stride) + " shown, and the last; summary --csv holds every generation";
    out.rows = std::move(kept);
  }
  return out;
}

// An SVG file's text as an element of the page.
std::string Inline(std::string text) {
  if (text.starts_with("<?xml")) text.erase(0, text.find("?>") + 2);
  return text.erase(0, text.find_first_not_of("\r\n"));
}

std::string ChartSvg(const std::vector<GenerationRow>& table, std::uint64_t executions, const std::string& seeds,
                     const ConvergenceStyle& style) {
  std::ostringstream svg;
  WriteConvergenceSvg(table, executions, seeds, svg, style);
  return Inline(svg.str());
}

// `outside` of the rows, the last, are figures from outside the study.
TextTable TableOf(const Rows& rows, std::size_t outside = 0) {
  TextTable table;
  if (rows.empty()) return table;
  table.header = rows.front();
  table.rows.assign(rows.begin() + 1, rows.end());
  table.referenceRows = std::min(outside, table.rows.size());
  return table;
}

ComparisonView Comparison(const VariantsSummary& summary, std::uint64_t executions) {
  ComparisonView view;
  if (summary.groups.size() > 1)
    view.notes.push_back("The variants are grouped by " + summary.groupBy.value_or("group") +
                         ", each group compared with its own baseline; within a group, in the order of their "
                         "settings. " +
                         BaselineRule());
  else
    view.notes.push_back("The baseline is " + summary.variants[summary.baseline].name +
                         "; the variants are listed in the order of their settings.");
  if (!summary.shared.empty()) view.notes.push_back("Every variant: " + summary.shared + ".");
  if (summary.confounding) view.notes.push_back(*summary.confounding);
  for (std::size_t g = 0; g < summary.groups.size(); ++g) {
    const VariantGroup& group = summary.groups[g];
    view.groups.push_back(
        {group.name, summary.variants[group.baseline].name, TableOf(VariantRows(summary, g), group.references.size()),
         ComparisonsHeading(summary, g), TableOf(ComparisonRows(summary, g)), TableOf(DensityRows(summary, g)),
         DensityNotes(summary, g), ShareComparisonsHeading(summary, g), TableOf(ShareComparisonRows(summary, g))});
  }
  if (AnyAtBudgetEnd(summary)) view.variantNotes.push_back(AtBudgetEndNote());
  if (std::any_of(summary.variants.begin(), summary.variants.end(), [](const VariantSummary& v) { return !v.density; }))
    view.variantNotes.push_back(
        "Effort: the fitness evaluations (individuals processed) needed to solve a run with "
        "probability 99%, by restarting runs of that many generations. Median CPU: per "
        "execution of the variant.");
  if (HasDensityVariants(summary)) view.variantNotes.push_back(DensityColumnsNote());
  view.caution = MultipleComparisonsCaution(summary);
  std::ostringstream svg;
  WriteVariantsSvg(summary, executions, svg);
  view.chartSvg = Inline(svg.str());
  if (HasEffortCurves(summary)) {
    std::ostringstream effort;
    WriteEffortSvg(summary, effort);
    view.effortSvg = Inline(effort.str());
  }
  return view;
}

// The winner drawn by its variant's head and genes and named by its variant's symbols.
std::optional<WinnerView> FirstWinner(const Shape& shape, const VariantExtras& v) {
  if (!v.winner) return std::nullopt;
  const Winner& w = *v.winner->firstWinner;
  const std::string_view alphabet = shape.Alphabet();
  const auto functions = static_cast<std::size_t>(shape.functionCount);
  // Every reader has checked the winner against its variant.
  try {
    return WinnerView{v.winner->seed,
                      w.run,
                      w.generation,
                      w.chromosome,
                      BuildExpressionTree(w.chromosome, shape.head, alphabet, shape.genes, shape.linking),
                      shape.head,
                      std::string(alphabet.substr(0, functions)),
                      std::string(alphabet.substr(functions)),
                      shape.target,
                      shape.genes,
                      shape.linking,
                      SimplestFormOf(RuleOfChromosome(w.chromosome, shape))};
  } catch (const LabError& error) {
    throw LabError("the winner of seed " + std::to_string(v.winner->seed) + ": " + error.what());
  }
}

std::vector<Fact> RunFacts(const Study& study, const std::vector<std::string>& inputs) {
  std::string files;
  for (const std::string& path : inputs) files += (files.empty() ? "" : ", ") + path;
  std::vector<Fact> facts = {{inputs.size() == 1 ? "Input" : "Inputs", files},
                             {"Executions", std::to_string(study.executions)}};
  if (study.tallies.size() > 1) facts.push_back({"Variants", std::to_string(study.tallies.size())});
  const SeedCoverage& firstSeeds = study.tallies.begin()->second.seeds;
  const auto sameSeeds = [&](const auto& entry) {
    const std::vector<SeedSpan> mine = entry.second.seeds.Spans();
    const std::vector<SeedSpan> first = firstSeeds.Spans();
    return std::equal(mine.begin(), mine.end(), first.begin(), first.end(),
                      [](const SeedSpan& a, const SeedSpan& b) { return a.first == b.first && a.last == b.last; });
  };
  facts.push_back({"Seeds", std::all_of(study.tallies.begin(), study.tallies.end(), sameSeeds)
                                ? SeedRanges(firstSeeds) + (study.tallies.size() > 1 ? ", for every variant" : "")
                                : "differ between variants; see each variant"});
  if (!study.shards.Empty()) {
    const std::string missing = study.shards.Missing();
    facts.push_back({"Shards", missing.empty() ? "all " + std::to_string(study.shards.Count()) + " of the sweep"
                                               : missing + " (this report covers only the shards read)"});
  }
  std::string builds;
  for (const auto& [version, count] : study.builds)
    builds += (builds.empty() ? "" : "; ") + VisibleText(version) + " (" + Executions(count) + ")";
  if (study.withoutVersion > 0)
    builds += (builds.empty() ? "not recorded" : "; not recorded") +
              (study.builds.empty() ? std::string() : " (" + Executions(study.withoutVersion) + ")");
  if (study.builds.size() > 1) builds = std::to_string(study.builds.size()) + " different builds: " + builds;
  facts.push_back({"Builds", builds});
  std::string cpu;
  if (study.withCpu == study.executions) cpu = Duration(study.cpuSeconds) + ", summed over the executions";
  else if (study.withCpu == 0)
    cpu = Duration(study.elapsedSeconds) + " elapsed, summed over the executions (the records hold no CPU time)";
  else
    cpu = Duration(study.cpuSeconds + study.elapsedSeconds) + ": the CPU time of " + Executions(study.withCpu) +
          " and the elapsed time of " + Executions(study.executions - study.withCpu) + " that record none";
  facts.push_back({"Total CPU time", cpu});
  return facts;
}

// The one place where the summary's figures meet the page.
StudyView MakeStudyView(const Study& study, const std::vector<std::string>& inputs, const SummaryDesign& design) {
  StudyView view;
  view.run = RunFacts(study, inputs);
  const VariantsSummary summary = SummariseVariants(study.tallies, design);
  const std::vector<Look> looks = VariantLooks(summary);
  if (summary.variants.size() > 1) view.comparison = Comparison(summary, study.executions);

  // Every variant's chart on the same axes, so that the panels compare at a glance.
  ConvergenceStyle style;
  double highest = 0;
  int last = 0;
  for (const VariantSummary& v : summary.variants) {
    last = std::max(last, v.settings.generations - 1);
    for (const GenerationRow& row : v.generations) highest = std::max(highest, row.solvedInterval.high);
  }
  style.lastGeneration = last;
  style.solvedTop = svg::NiceTop(highest);

  std::vector<DensityVariant> density;
  for (std::size_t i = 0; i < summary.variants.size(); ++i) {
    const VariantSummary& v = summary.variants[i];
    const VariantExtras& extras = study.extras.at(v.settings);
    density.push_back({summary.variants.size() == 1 ? "" : PanelTitle(summary, i), v.settings, extras.best});
    VariantView variant;
    variant.title = summary.variants.size() == 1 ? "All executions" : PanelTitle(summary, i);
    variant.colour = looks[i].colour;
    variant.dash = looks[i].dash;
    variant.marker = looks[i].marker;
    variant.settings.push_back({"Seeds", SeedRanges(study.tallies.at(v.settings).seeds)});
    if (extras.named) {
      for (const Setting& setting : kSettings)
        if (InRecord(v.settings, setting))
          variant.settings.push_back({std::string(setting.name), setting.kind == SettingKind::kTarget
                                                                     ? RuleTitle(v.settings.target)
                                                                     : SettingText(v.settings, setting)});
    } else {
      variant.settings.push_back({"Settings", "the classic experiment (the records name no settings)"});
    }
    variant.figures = SummaryFacts(v);
    variant.generations = GenerationFacts(v.generations, variant.generationsCaption);
    style.colour = looks[i].colour;
    variant.chartSvg = ChartSvg(v.generations, v.summary.executions, DescribeSpans(v.summary.seeds, 4), style);
    variant.winner = FirstWinner(v.settings, extras);
    for (const auto& [form, runs] : v.simplestForms) variant.lastBestForms.push_back({form, runs});
    view.variants.push_back(std::move(variant));
  }
  view.density = DensityFigures(density);
  if (HasDensityVariants(summary)) {
    view.density->shares = TableOf(DensityRows(summary));
    view.density->sharesNotes = DensityNotes(summary);
    std::ostringstream histogram;
    WriteShareHistogramSvg(summary, histogram);
    view.density->histogramSvg = Inline(histogram.str());
  }
  return view;
}

}  // namespace

void WriteStudyReport(const ReportOptions& options, const LabConsole& console) {
  const OutputPlan plan = PlanOutput("--html", options.html);
  CheckSeparate(std::span(&plan, 1), options.inputs);
  const SummaryDesign design = MakeSummaryDesign(options.design, console.in);
  const Study study = LoadStudy(options.inputs, console.in, *console.err);
  OutputTarget html(plan, *console.out);
  WriteHtmlReport(MakeStudyView(study, options.inputs, design), html.Stream());
  html.Commit();
}

}  // namespace gep::lab
