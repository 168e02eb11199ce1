// The fitness the engine gives one chromosome of a variant: translated,
// checked for terminal coverage, evaluated on the variant's target and scored
// at its hit threshold exactly as a generation's individuals are.
#pragma once

#include <string_view>

#include "base/shape.hpp"

namespace gep::lab {

// `chromosome` holds the shape's genes, symbols of its alphabet. Throws
// LabFailure when memory runs out.
int ChromosomeFitness(std::string_view chromosome, const Shape& shape);

}  // namespace gep::lab
