// A recorded chromosome on the density task: the program its rule runs as,
// and the fitness a generation gave it on that generation's own rows.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/shape.hpp"
#include "expression/word_program.hpp"

namespace gep::lab {

// The program of the chromosome's genes joined by the shape's linking,
// whether or not it holds every terminal. Throws LabFailure for a chromosome
// of another length than the shape's, or when the program's rule is not the
// one the chromosome computes.
WordProgram ProgramOfChromosome(std::string_view chromosome, const Shape& shape);

// The fitness the engine gives the chromosome in generation `generation` of
// run `run` of the execution of `seed`: checked for coverage, its rule run
// on that generation's rows and its hits scored at the shape's threshold.
// The shape's fitness is density. Throws LabFailure when memory runs out.
int GenerationDensityFitness(std::string_view chromosome, const Shape& shape, std::uint32_t seed, int run,
                             int generation);

}  // namespace gep::lab
