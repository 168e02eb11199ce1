// A study that varies the population or the head while the operators keep
// their counts per generation varies their rates too: 200 mutations are one
// in 23 positions of 100 chromosomes of 46, one in 46 of 200. What differs
// between its variants is then not the varied setting alone.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "base/shape.hpp"

namespace gep::lab {

// One line that says so, or nothing when the study is not of that kind.
std::optional<std::string> ConfoundingNote(std::span<const Shape> shapes);

}  // namespace gep::lab
