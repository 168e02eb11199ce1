// The fitness the engine gives one chromosome of a variant: translated,
// checked for terminal coverage, evaluated on the variant's target and scored
// at its hit threshold exactly as a generation's individuals are.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/shape.hpp"

namespace gep::lab {

// `chromosome` holds the shape's genes, symbols of its alphabet. Throws
// LabFailure when memory runs out.
int ChromosomeFitness(std::string_view chromosome, const Shape& shape);

// The same for several, scored together as one population: the fitness cases
// of the target are made once, not once a chromosome.
std::vector<int> ChromosomeFitnesses(std::span<const std::string_view> chromosomes, const Shape& shape);

}  // namespace gep::lab
