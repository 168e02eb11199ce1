// Random populations: at the start of every run and whenever one is replaced.
#pragma once

#include <cstdint>
#include <span>

#include "base/rules.hpp"
#include "gep.hpp"
#include "random/shared_random_source.hpp"

namespace gep {

// Draws in three sweeps over the whole population: every root, then every
// other head position, then every tail, so individual 0's tail comes after
// the last individual's head. With several genes, the sweeps are made once
// per gene, each over the next `population` genes of the table.
void DrawRandomPopulation(SharedRandomSource& random, std::span<Code> outCodes, std::span<char> outSymbols,
                          const Shape& shape);

}  // namespace gep
