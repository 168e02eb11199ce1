#include "lab/csv.hpp"

#include <cstdio>

namespace gep::lab {

void WriteGenerationCsv(std::span<const GenerationRow> table, std::ostream& out) {
  out << "generation,runs,mean,q1,median,q3,max,solved_share,solved_low,solved_high\n";
  for (const GenerationRow& row : table) {
    char line[256];
    std::snprintf(line, sizeof line, "%d,%llu,%.4f,%.2f,%.2f,%.2f,%d,%.4f,%.4f,%.4f\n", row.generation,
                  static_cast<unsigned long long>(row.runs), row.mean, row.q1, row.median, row.q3, row.max,
                  row.solvedShare, row.solvedInterval.low, row.solvedInterval.high);
    out << line;
  }
}

}  // namespace gep::lab
