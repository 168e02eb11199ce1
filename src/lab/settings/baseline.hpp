// The classic experiment among the variants, and the variant the others are
// compared with.
#pragma once

#include <cstddef>
#include <span>

#include "base/shape.hpp"

namespace gep::lab {

bool IsClassic(const Shape& shape);

// The classic variant if present; otherwise the classic of the study, the
// variant classic in every setting the variants do not share (one gene of
// another target, say); otherwise the first. variants must not be empty.
std::size_t BaselineIndex(std::span<const Shape> variants);

}  // namespace gep::lab
