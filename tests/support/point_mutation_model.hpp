// Point mutation written from the rules alone, for the operator's tests at any
// numbers and any number of genes.
#pragma once

#include <utility>
#include <vector>

#include "gep.hpp"
#include "support/experiment_fixture.hpp"

namespace gep::test_support {

// How the population the model mutates is laid out: codes 1..functions are
// functions, the seven after them terminals.
struct MutatedPopulation {
  int population = 0;
  int head = 0;
  int genes = 0;
  int functions = 0;
};

// Every position first, over the whole population of chromosomes (one draw
// while they number at most 32767, else the individual and then its
// position); then each new code drawn until it differs from the one held: any
// symbol where the position within its gene is in the head, a terminal in the
// tail. Gives the (individual, position) of each mutation in drawing order.
std::vector<std::pair<int, int>> PointMutationModel(ReferenceDraws& draws, std::vector<Code>& codes,
                                                    const MutatedPopulation& layout, int count);

}  // namespace gep::test_support
