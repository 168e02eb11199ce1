// Random populations: at the start of every run and whenever one is replaced.
#pragma once

#include <ostream>
#include <string>

#include "driver/results_file.hpp"
#include "gep.hpp"
#include "random/random_source.hpp"

namespace gep {

// Draws in three sweeps over the whole population: every root, then every
// other head position, then every tail, so individual 0's tail comes after
// individual 99's head. Reopens the results file first (and closes it at once,
// having written nothing), reporting on the console when that fails.
void MakeInitialPopulation(const std::string& fileName, const OpenResultsFile& open,
                           std::ostream& console, RandomSource& random,
                           PopulationCodes& outCodes, PopulationSymbols& outSymbols);

// The draws and conversion alone, without touching the results file.
void DrawRandomPopulation(RandomSource& random, PopulationCodes& outCodes,
                          PopulationSymbols& outSymbols);

}  // namespace gep
