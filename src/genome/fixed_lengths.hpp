// The lengths a kernel is compiled for. A number known when compiling makes
// loops and copies constant-length and lets tables live on the stack; zero
// leaves it to the shape at run time. An experiment picks one set when it
// starts, and its generation pass hands it to every kernel.
#pragma once

#include <array>

#include "base/rules.hpp"
#include "gep.hpp"

namespace gep {

struct FixedLengths {
  int population = 0;
  int head = 0;
  constexpr bool operator==(const FixedLengths&) const = default;
};

// Each classic number known or not: a variant keeps the fast paths of the
// classic numbers it has.
inline constexpr FixedLengths kClassicLengths{kPopulationSize, kHeadLength};
inline constexpr FixedLengths kClassicPopulation{kPopulationSize, 0};
inline constexpr FixedLengths kClassicHead{0, kHeadLength};
inline constexpr FixedLengths kAnyLengths{};
inline constexpr std::array<FixedLengths, 4> kCompiledLengths = {kClassicLengths, kClassicPopulation, kClassicHead,
                                                                 kAnyLengths};

// The compiled set for this shape: the classic numbers it has. A known head
// stands for a chromosome of one gene of it.
constexpr FixedLengths CompiledLengthsFor(const Shape& shape) {
  return {shape.population == kPopulationSize ? kPopulationSize : 0,
          shape.head == kHeadLength && shape.genes == 1 ? kHeadLength : 0};
}

// Whether kernels compiled for `fixed` may run this shape.
constexpr bool Fits(FixedLengths fixed, const Shape& shape) {
  return (fixed.population == 0 || fixed.population == shape.population) &&
         (fixed.head == 0 || (fixed.head == shape.head && shape.genes == 1));
}

template <FixedLengths kFixed>
constexpr int PopulationOf(const Shape& shape) {
  return kFixed.population != 0 ? kFixed.population : shape.population;
}

template <FixedLengths kFixed>
constexpr int HeadOf(const Shape& shape) {
  return kFixed.head != 0 ? kFixed.head : shape.head;
}

// The chromosome length when known, 0 otherwise.
template <FixedLengths kFixed>
inline constexpr int kFixedGeneLength = kFixed.head != 0 ? GeneLength(kFixed.head) : 0;

// A known head stands for one gene of it.
template <FixedLengths kFixed>
constexpr int GenesOf(const Shape& shape) {
  return kFixed.head != 0 ? 1 : shape.genes;
}

template <FixedLengths kFixed>
constexpr int ChromosomeLengthOf(const Shape& shape) {
  return GenesOf<kFixed>(shape) * GeneLength(HeadOf<kFixed>(shape));
}

}  // namespace gep
