#include "lab/summary_command.hpp"

#include <memory>

#include "lab/csv.hpp"
#include "lab/generation_table.hpp"
#include "lab/pending_file.hpp"
#include "lab/summary.hpp"
#include "lab/svg_chart.hpp"
#include "lab/sweep_files.hpp"

namespace gep::lab {

void SummariseFiles(const SummaryOptions& options, std::ostream& out) {
  std::unique_ptr<PendingFile> svg;
  std::unique_ptr<PendingFile> csv;
  if (options.svg) svg = std::make_unique<PendingFile>(*options.svg);
  if (options.csv) csv = std::make_unique<PendingFile>(*options.csv);

  const std::vector<ExecutionRecord> records = LoadSweepFiles(options.inputs);
  const Summary summary = Summarise(records);
  if (svg || csv) {
    const std::vector<GenerationRow> table = GenerationTable(records);
    if (csv) WriteGenerationCsv(table, csv->Stream());
    if (svg) WriteConvergenceSvg(table, summary.executions, svg->Stream());
    if (csv) csv->Commit();
    if (svg) svg->Commit();
  }
  WriteSummary(summary, out);
}

}  // namespace gep::lab
