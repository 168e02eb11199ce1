// The rule a recorded chromosome computes, read with the variant's head,
// genes and linking, whether or not it holds every terminal.
#pragma once

#include <string_view>

#include "base/shape.hpp"
#include "base/target_rule.hpp"

namespace gep::lab {

Rule RuleOfChromosome(std::string_view chromosome, const Shape& shape);

}  // namespace gep::lab
