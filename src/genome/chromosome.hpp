// One individual's positions within a population table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "gep.hpp"

namespace gep {

using Chromosome = std::span<Code>;
using ConstChromosome = std::span<const Code>;

// A mutable view of mutable codes, a read-only view of read-only ones.
template <class Codes>
auto ChromosomeOf(Codes&& codes, int individual, int geneLength) {
  return std::span(codes).subspan(static_cast<std::size_t>(individual * geneLength),
                                  static_cast<std::size_t>(geneLength));
}

// The same of a length known when compiling: a span of that extent.
template <std::size_t kLength, class Codes>
auto ChromosomeOf(Codes&& codes, int individual) {
  return std::span(codes).subspan(static_cast<std::size_t>(individual) * kLength).template first<kLength>();
}

}  // namespace gep
