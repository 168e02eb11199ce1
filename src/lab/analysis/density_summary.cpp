#include "lab/analysis/density_summary.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "base/target_rule.hpp"
#include "lab/common/fixed_text.hpp"
#include "lab/settings/baseline.hpp"

namespace gep::lab {
namespace {

std::string Range(const Interval& interval) { return Percent(interval.low, 2) + " to " + Percent(interval.high, 2); }

std::string Ordinal(std::uint64_t n) {
  const std::uint64_t tens = n % 100, ones = n % 10;
  const char* suffix = tens >= 11 && tens <= 13 ? "th" : ones == 1 ? "st" : ones == 2 ? "nd" : ones == 3 ? "rd" : "th";
  return Thousands(n) + suffix;
}

std::string Runs(std::uint64_t n) { return Thousands(n) + (n == 1 ? " run" : " runs"); }

// "72%" of the mark 0.72.
std::string Mark(double mark) { return std::to_string(std::lround(mark * 100.0)) + "%"; }

std::string Where(const DensityRun& run) {
  return "seed " + std::to_string(run.seed) + ", run " + std::to_string(run.run);
}

std::string MedianText(const ShareFigures& f) {
  const MedianInterval& m = f.medianInterval;
  const std::string coverage = Percent(m.coverage, 2);
  if (!m.Reaches95())
    return Percent(f.median, 2) + " (the whole range, " + Range(m.bounds) +
           ", covers the median with probability only " + coverage +
           ": with fewer than 6 runs no distribution-free interval reaches 95%)";
  const std::string which = m.WholeRange() ? "the whole range, the smallest and the largest of " + Runs(m.values)
                                           : "the " + Ordinal(m.rank) + " and " + Ordinal(m.values - m.rank + 1) +
                                                 " smallest of " + Runs(m.values);
  return Percent(f.median, 2) + " (95% interval " + Range(m.bounds) + ", distribution-free: " + which +
         ", from Binomial(n, 1/2), covering the median with probability " + coverage + ")";
}

std::string AboveText(const Proportion& p) {
  return Thousands(p.successes) + " of " + Thousands(p.trials) + ", " + Percent(p.rate, 2) + " (95% Wilson interval " +
         Range(p.interval) + ")";
}

std::string BestText(const DensitySummary& d) {
  const BestRule& rule = d.best.rule;
  return Percent(rule.Share(), 2) + ", " + Thousands(static_cast<std::uint64_t>(rule.classified)) + " of " +
         Thousands(static_cast<std::uint64_t>(rule.rows)) + " rows (95% Wilson interval " + Range(d.bestInterval) +
         "): rule " + RuleHex(rule.rule) + ", " + Where(d.best);
}

constexpr std::string_view kPublished = "published: ";
constexpr std::string_view kWholeRange = " (whole range)";

// The variants of a group, or of the whole study.
std::vector<std::size_t> Members(const VariantsSummary& summary, std::optional<std::size_t> group) {
  if (group) return summary.groups.at(*group).variants;
  std::vector<std::size_t> all(summary.variants.size());
  for (std::size_t i = 0; i < all.size(); ++i) all[i] = i;
  return all;
}

Rows DensityRowsOf(const VariantsSummary& summary, std::optional<std::size_t> group);
std::vector<std::string> DensityNotesOf(const VariantsSummary& summary, std::optional<std::size_t> group);

}  // namespace

bool HasDensityVariants(const VariantsSummary& summary) {
  return std::any_of(summary.variants.begin(), summary.variants.end(),
                     [](const VariantSummary& v) { return v.density.has_value(); });
}

std::vector<DensityLine> DensityLines(const VariantSummary& variant) {
  const DensitySummary& d = *variant.density;
  const Shape& s = variant.settings;
  std::vector<DensityLine> lines = {
      {"Best rules of the runs", "each run's last best, measured after the run on " +
                                     Thousands(static_cast<std::uint64_t>(s.testRows)) + " test rows of " +
                                     std::to_string(s.cells) + " cells (binomial, of the execution's seed), " +
                                     std::to_string(StepsAllowed(s)) + " steps at most"},
      {"Best share", BestText(d)}};
  if (d.best.lastBest) lines.push_back({"Its expression", d.best.lastBest->expression});
  lines.push_back({"Median share", MedianText(d.figures)});
  lines.push_back({"Mean share", Percent(d.figures.mean, 2)});
  for (std::size_t m = 0; m < kShareMarks.size(); ++m)
    lines.push_back({"Runs above " + Mark(kShareMarks[m]), AboveText(d.figures.above[m])});
  return lines;
}

DensityLine PublishedLine() {
  std::string figures;
  for (const PublishedShare& p : kPublishedShares)
    figures += (figures.empty() ? "" : ", ") + std::string(p.label) + " " + Percent(p.share, 1);
  return {"Published figures, " + std::string(kPublishedConditions),
          figures + "; from outside this study, for reference only: no comparison enters them"};
}

void WriteDensityVariant(const VariantSummary& variant, std::ostream& out) {
  WriteRunCounts(variant.summary, out);
  for (const DensityLine& line : DensityLines(variant)) out << line.label << ": " << line.value << '\n';
  const DensityLine published = PublishedLine();
  out << published.label << ": " << published.value << '\n';
  if (!variant.simplestForms.empty()) {
    const auto& [form, runs] = variant.simplestForms.front();
    out << "Last bests of the runs: " << Thousands(variant.simplestForms.size())
        << (variant.simplestForms.size() == 1 ? " distinct rule" : " distinct rules")
        << " in the simplest form; the most frequent, of " << Runs(runs) << ": " << form.sum << '\n';
  }
  WriteProvenance(variant.summary, out);
  if (!IsClassic(variant.settings)) out << "Settings: " << variant.name << '\n';
}

std::string DensityColumnsNote() {
  return "Density variants: each run's best rule is its last best, measured after the run on the variant's test rows. "
         "Best share: the highest of the runs, with the 95% Wilson interval of that rule's own rows. Median share: "
         "with a distribution-free 95% interval, the k-th and (n-k+1)-th smallest of the n runs' shares, k the "
         "largest with P(B <= k-1) <= 0.025 for B ~ Binomial(n, 1/2). Above 70% and 80%: the runs whose best rule "
         "classifies more than that share, with 95% Wilson intervals. The success rate stays: a run succeeds when a "
         "rule classifies every row of a generation.";
}

std::string DensityTableHeading() { return "Density variants: the shares of test rows the runs' best rules classify"; }

Rows DensityRows(const VariantsSummary& summary, std::size_t group) { return DensityRowsOf(summary, group); }
Rows DensityRows(const VariantsSummary& summary) { return DensityRowsOf(summary, std::nullopt); }
std::vector<std::string> DensityNotes(const VariantsSummary& summary, std::size_t group) {
  return DensityNotesOf(summary, group);
}
std::vector<std::string> DensityNotes(const VariantsSummary& summary) { return DensityNotesOf(summary, std::nullopt); }

namespace {

Rows DensityRowsOf(const VariantsSummary& summary, std::optional<std::size_t> group) {
  Rows rows = {{"variant", "executions", "runs", "successful", "rate", "95% Wilson", "best share", "95% Wilson",
                "median share", "95% interval", "mean share", "above " + Mark(kShareMarks[0]), "95% Wilson",
                "above " + Mark(kShareMarks[1]), "95% Wilson", "distinct forms", "median CPU", "seeds"}};
  bool any = false;
  for (const std::size_t i : Members(summary, group)) {
    if (!summary.variants[i].density) continue;
    any = true;
    const VariantSummary& v = summary.variants[i];
    const Summary& s = v.summary;
    const DensitySummary& d = *v.density;
    const ShareFigures& f = d.figures;
    rows.push_back({v.name, Thousands(s.executions), Thousands(s.runs), Thousands(s.successfulRuns),
                    Percent(s.pooledRate, 2), Range(s.pooledInterval), Percent(f.best, 2), Range(d.bestInterval),
                    Percent(f.median, 2),
                    Range(f.medianInterval.bounds) + (f.medianInterval.WholeRange() ? std::string(kWholeRange) : ""),
                    Percent(f.mean, 2), Thousands(f.above[0].successes) + ", " + Percent(f.above[0].rate, 2),
                    Range(f.above[0].interval), Thousands(f.above[1].successes) + ", " + Percent(f.above[1].rate, 2),
                    Range(f.above[1].interval), v.simplestForms.empty() ? "-" : Thousands(v.simplestForms.size()),
                    MedianCpuText(s), DescribeSpans(s.seeds, 4)});
  }
  if (!any) return rows;
  for (const PublishedShare& p : kPublishedShares) {
    std::vector<std::string> row(rows.front().size(), "-");
    row[0] = std::string(kPublished) + std::string(p.label);
    row[6] = Percent(p.share, 1);
    rows.push_back(std::move(row));
  }
  return rows;
}

std::vector<std::string> DensityNotesOf(const VariantsSummary& summary, std::optional<std::size_t> group) {
  std::vector<std::string> notes;
  bool wholeRange = false;
  for (const std::size_t i : Members(summary, group)) {
    if (!summary.variants[i].density) continue;
    const VariantSummary& v = summary.variants[i];
    const DensitySummary& d = *v.density;
    wholeRange |= d.figures.medianInterval.WholeRange();
    notes.push_back("Best rule of " + v.name + ": " + BestText(d) +
                    (d.best.lastBest ? ": " + d.best.lastBest->expression : std::string()));
  }
  if (notes.empty()) return notes;
  if (wholeRange)
    notes.push_back(std::string(kWholeRange.substr(1)) +
                    ": with 8 runs or fewer the interval is the smallest to the largest share, and with fewer than 6 "
                    "it covers the median with less than 95% (1 - 2^(1-n)).");
  notes.push_back(std::string(kPublished) + "figures from the literature, " + std::string(kPublishedConditions) +
                  ", not of this study: set beside it for reference, they enter no comparison.");
  return notes;
}

}  // namespace

Rows ShareComparisonRows(const VariantsSummary& summary, std::size_t group) {
  Rows rows = {{"variant", "runs", "baseline runs", "U", "z", "p-value", "shift", "P(variant higher)"}};
  for (const VariantComparison& c : summary.comparisons) {
    if (summary.variants[c.variant].group != group || !c.shares) continue;
    const RankComparison& r = *c.shares;
    rows.push_back({summary.variants[c.variant].name, Thousands(r.n1), Thousands(r.n2), Fixed(r.u, 1), Fixed(r.z, 3),
                    PValueText(r.pValue), DifferenceInPoints(r.shift),
                    Percent(r.u / static_cast<double>(r.n1 * r.n2), 1)});
  }
  return rows;
}

std::string ShareComparisonsHeading(const VariantsSummary& summary, std::size_t group) {
  return "Each density variant against the baseline " + summary.variants[summary.groups.at(group).baseline].name +
         ": the Mann-Whitney U test of the runs' best-rule shares (normal approximation with tie and continuity "
         "corrections, two-sided p-value), and the Hodges-Lehmann shift, the median of the differences variant - "
         "baseline over every pair of runs, in percentage points; P(variant higher) is U / (n1 n2), ties counting "
         "half. A rank test, because the shares are bounded and often bimodal, many runs stuck near the share of a "
         "constant rule and a few near 0.8: a test of the means misleads there";
}

}  // namespace gep::lab
