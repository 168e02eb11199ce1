// A rule of the seven cells in its simplest form: a sum of products with the
// fewest literals, found exactly, and the cells the rule depends on.
#pragma once

#include <string>

#include "base/target_rule.hpp"

namespace gep::lab {

struct SimplestForm {
  // In the target syntax, so that it reads back as the same rule: products of
  // literals ("c", "NOT a") joined by AND, bracketed when they hold more than
  // one literal, joined by OR: "(c AND NOT a) OR b". "0" and "NOT 0" for the
  // two constant rules.
  std::string sum;
  int products = 0;
  int literals = 0;
  std::string cells;  // the cells the rule depends on, in the order c b a u 1 2 3; "" for a constant
};

// No sum of products with fewer literals has the rule's table; among those of
// the fewest literals, the one of fewest products, then the first in a fixed
// order, so that the same rule always gets the same form.
SimplestForm SimplestFormOf(const Rule& rule);

}  // namespace gep::lab
