/*
 * Runs the summary command. It plans the optional CSV and SVG outputs, streams every record of the
 * input sweep files into running tallies, and then writes the table outputs and the figures. The
 * output plans are checked against the inputs before anything is read, and each target is
 * committed only after both have been written. ReadSweepFiles collects the shard headers it meets
 * in a ShardSet, so the figures can say which shards are missing.
 */
#include "lab/summary_command.hpp"

#include <memory>
#include <vector>

#include "lab/csv.hpp"
#include "lab/generation_table.hpp"
#include "lab/output_target.hpp"
#include "lab/summary.hpp"
#include "lab/svg_chart.hpp"
#include "lab/sweep_files.hpp"

namespace gep::lab {

void SummariseFiles(const SummaryOptions& options, const LabConsole& console) {
  std::vector<OutputPlan> plans;
  if (options.csv) plans.push_back(PlanOutput("--csv", *options.csv));
  if (options.svg) plans.push_back(PlanOutput("--svg", *options.svg));
  // Runs before any target is opened or any input read, so a clash between outputs and inputs
  // fails with nothing written.
  CheckSeparate(plans, options.inputs);
  // A file on standard output keeps it to itself; the figures move aside.
  bool fileOnStandardOutput = false;
  for (const OutputPlan& plan : plans) fileOnStandardOutput |= plan.kind == OutputKind::kStandardOutput;
  std::ostream& figures = fileOnStandardOutput ? *console.err : *console.out;

  std::unique_ptr<OutputTarget> csv;
  std::unique_ptr<OutputTarget> svg;
  for (const OutputPlan& plan : plans)
    (plan.option == "--csv" ? csv : svg) = std::make_unique<OutputTarget>(plan, *console.out);

  // Aggregated as read: memory does not grow with the number of executions.
  SummaryTally tally;
  GenerationTally generations;
  // The per-generation tally is fed only when a table or chart was asked for; otherwise that work
  // is skipped for every record.
  const bool table = svg || csv;
  ShardSet shards;
  const SeedCoverage seeds = ReadSweepFiles(
      options.inputs,
      [&](const ExecutionRecord& record) {
        AddExecution(tally, record);
        if (table) AddGenerations(generations, record);
      },
      console.in, &shards);
  const Summary summary = Summarise(tally, seeds);
  if (table) {
    const std::vector<GenerationRow> rows = GenerationTable(generations);
    if (csv) WriteGenerationCsv(rows, csv->Stream());
    if (svg) WriteConvergenceSvg(rows, summary.executions, DescribeSpans(summary.seeds, 4), svg->Stream());
    // Both commits follow both writes, so if writing the chart throws, the CSV is not committed
    // either.
    if (csv) csv->Commit();
    if (svg) svg->Commit();
  }
  WarnOfMixedBuilds(summary, *console.err);
  WriteSummary(summary, figures);
  // Stays silent unless some input carried a shard header; an empty Missing result is reported as
  // the full count.
  if (!shards.Empty()) {
    const std::string missing = shards.Missing();
    figures << "Shards: " << (missing.empty() ? "all " + std::to_string(shards.Count()) + " of the sweep" : missing)
            << '\n';
  }
}

}  // namespace gep::lab
