// The per-generation table as comma-separated values, one header line first;
// solved_low and solved_high bound the solved share (95% Wilson).
#pragma once

#include <ostream>
#include <span>

#include "lab/generation_table.hpp"

namespace gep::lab {

void WriteGenerationCsv(std::span<const GenerationRow> table, std::ostream& out);

}  // namespace gep::lab
