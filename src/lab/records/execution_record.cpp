#include "lab/records/execution_record.hpp"

#include <algorithm>

#include "gep.hpp"

namespace gep::lab {

std::optional<int> FirstSuccess(const std::vector<int>& bestFitness) {
  const auto hit = std::find(bestFitness.begin(), bestFitness.end(), kMaxFitness);
  if (hit == bestFitness.end()) return std::nullopt;
  return static_cast<int>(hit - bestFitness.begin());
}

}  // namespace gep::lab
