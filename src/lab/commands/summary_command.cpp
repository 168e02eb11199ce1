#include "lab/commands/summary_command.hpp"

#include <memory>
#include <vector>

#include "lab/analysis/generation_table.hpp"
#include "lab/analysis/summary.hpp"
#include "lab/analysis/summary_variants.hpp"
#include "lab/common/lab_error.hpp"
#include "lab/common/output_target.hpp"
#include "lab/records/sweep_files.hpp"
#include "lab/rendering/csv.hpp"
#include "lab/rendering/summary_chart.hpp"
#include "lab/rendering/svg_chart.hpp"
#include "lab/settings/baseline.hpp"
#include "lab/settings/settings_codec.hpp"

namespace gep::lab {

void SummariseFiles(const SummaryOptions& options, const LabConsole& console) {
  std::vector<OutputPlan> plans;
  // The tables of variants go beside a regular --csv file, each to its own
  // file; a stream (standard output, a FIFO) gets them after the first table.
  bool csvBeside = false;
  if (options.csv) {
    plans.push_back(PlanOutput("--csv", *options.csv));
    csvBeside = plans.back().kind == OutputKind::kReplace;
    if (csvBeside)
      for (const std::string_view table : {kVariantsTable, kComparisonsTable})
        plans.push_back(PlanOutput("--csv", VariantCsvName(*options.csv, table)));
  }
  if (options.svg) plans.push_back(PlanOutput("--svg", *options.svg));
  // The reference file is read like an input: no output may overwrite it.
  std::vector<std::string> read = options.inputs;
  if (options.design.reference) read.push_back(*options.design.reference);
  CheckSeparate(plans, read);
  const SummaryDesign design = MakeSummaryDesign(options.design, console.in);
  // A file on standard output keeps it to itself; the figures move aside.
  bool fileOnStandardOutput = false;
  for (const OutputPlan& plan : plans) fileOnStandardOutput |= plan.kind == OutputKind::kStandardOutput;
  std::ostream& figures = fileOnStandardOutput ? *console.err : *console.out;

  std::unique_ptr<OutputTarget> csv;
  std::unique_ptr<OutputTarget> svg;
  if (options.csv) csv = std::make_unique<OutputTarget>(plans.front(), *console.out);
  if (options.svg) svg = std::make_unique<OutputTarget>(plans.back(), *console.out);

  // Aggregated as read: memory grows with the variants, not the executions.
  SummaryTally whole;
  VariantTallies variants;
  const bool table = svg || csv;
  ShardSet shards;
  Overlaps overlaps;
  ReadSweepLines(
      options.inputs,
      [&](const SweepLine& line) {
        const Shape& settings = SettingsOf(line.record);
        VariantTally& variant = variants[settings];
        // A seed counts once per variant; inputs may share agreeing records.
        if (const auto before = variant.seeds.Add(line.record.seed, line.place)) {
          AcceptRepeat(overlaps, line, *before, options.inputs, console.in,
                       IsClassic(settings) ? "classic" : DescribeSettings(settings));
          return;
        }
        AddExecution(whole, line.record);
        AddExecution(variant.tally, line.record);
        AddRunRules(variant, line.record);
        if (table) AddGenerations(variant.generations, line.record);
      },
      console.in, &shards, console.err);
  WriteOverlaps(overlaps, *console.err);
  const Summary summary = Summarise(whole, variants.size() == 1 ? variants.begin()->second.seeds : SeedCoverage{});
  const VariantsSummary perVariant = SummariseVariants(variants, design);
  const bool showsVariants = ShowsVariants(perVariant);

  if (csv) {
    if (!showsVariants) {
      WriteGenerationCsv(perVariant.variants.front().generations, csv->Stream());
    } else if (csvBeside) {
      OutputTarget variantsCsv(plans[1], *console.out);
      OutputTarget comparisonsCsv(plans[2], *console.out);
      WriteVariantGenerationCsv(perVariant, csv->Stream());
      WriteVariantCsv(perVariant, variantsCsv.Stream());
      WriteComparisonCsv(perVariant, comparisonsCsv.Stream());
      variantsCsv.Commit();
      comparisonsCsv.Commit();
    } else {
      WriteVariantGenerationCsv(perVariant, csv->Stream());
      csv->Stream() << '\n';
      WriteVariantCsv(perVariant, csv->Stream());
      csv->Stream() << '\n';
      WriteComparisonCsv(perVariant, csv->Stream());
    }
  }
  if (svg) {
    if (perVariant.variants.size() == 1)
      WriteConvergenceSvg(perVariant.variants.front().generations, summary.executions, DescribeSpans(summary.seeds, 4),
                          svg->Stream());
    else WriteVariantsSvg(perVariant, summary.executions, svg->Stream());
  }
  if (csv) csv->Commit();
  if (svg) svg->Commit();

  WarnOfMixedBuilds(summary, *console.err);
  if (perVariant.variants.size() == 1) {
    WriteSingleVariant(perVariant.variants.front(), figures);
  } else {
    WriteVariantsSummary(summary, perVariant, figures);
  }
  if (!shards.Empty()) {
    const std::string missing = shards.Missing();
    figures << "Shards: " << (missing.empty() ? "all " + std::to_string(shards.Count()) + " of the sweep" : missing)
            << '\n';
  }
}

}  // namespace gep::lab
