#include "lab/summary_command.hpp"

#include <memory>

#include "lab/csv.hpp"
#include "lab/generation_table.hpp"
#include "lab/pending_file.hpp"
#include "lab/summary.hpp"
#include "lab/svg_chart.hpp"
#include "lab/sweep_files.hpp"

namespace gep::lab {

void SummariseFiles(const SummaryOptions& options, std::ostream& out, std::ostream& err) {
  std::unique_ptr<PendingFile> svg;
  std::unique_ptr<PendingFile> csv;
  if (options.svg) svg = std::make_unique<PendingFile>(*options.svg);
  if (options.csv) csv = std::make_unique<PendingFile>(*options.csv);

  // Aggregated as read: memory does not grow with the number of executions.
  SummaryTally tally;
  GenerationTally generations;
  const bool table = svg || csv;
  const SeedCoverage seeds = ReadSweepFiles(options.inputs, [&](const ExecutionRecord& record,
                                                                const RecordProvenance& provenance) {
    AddExecution(tally, record, provenance);
    if (table) AddGenerations(generations, record);
  });
  const Summary summary = Summarise(tally, seeds);
  if (table) {
    const std::vector<GenerationRow> rows = GenerationTable(generations);
    if (csv) WriteGenerationCsv(rows, csv->Stream());
    if (svg) WriteConvergenceSvg(rows, summary.executions, DescribeSpans(summary.seeds, 4), svg->Stream());
    if (csv) csv->Commit();
    if (svg) svg->Commit();
  }
  WarnOfMixedBuilds(summary, err);
  WriteSummary(summary, out);
}

}  // namespace gep::lab
