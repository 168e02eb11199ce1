// The classic experiment among the variants, and the variant the others are
// compared with.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/shape.hpp"

namespace gep::lab {

bool IsClassic(const Shape& shape);

// The classic variant if present; otherwise the classic of the study, the
// variant classic in every setting the variants do not share (one gene of
// another target, say); otherwise the first. variants must not be empty.
std::size_t BaselineIndex(std::span<const Shape> variants);

// Values a variant is asked to have, as --baseline gives them: "NAME=VALUE
// ...", blank-separated (a target's expression may hold blanks inside its
// brackets). `values` holds them, the other settings classic.
struct WantedValues {
  std::string text;                      // as given
  std::vector<const Setting*> settings;  // in the order given
  Shape values;
};

// Throws LabError with one line: an empty list, an item not NAME=VALUE, an
// unknown name, a value out of its setting's range, a name given twice.
WantedValues ReadWantedValues(std::string_view list);

bool HasValues(const Shape& shape, const WantedValues& wanted);

}  // namespace gep::lab
