#include "lab/settings/study_size.hpp"

#include <string>

#include "lab/common/lab_error.hpp"

namespace gep::lab {

void CheckStudySize(std::uint64_t variants, SeedRange seeds) {
  if (variants > kMaxVariants)
    throw LabError(std::to_string(variants) + " variants are more than a study may have, at most " +
                   std::to_string(kMaxVariants));
  // At most 10^6 * 2^32, far inside 64 bits.
  const std::uint64_t executions = variants * seeds.Count();
  if (executions > kMaxExecutions)
    throw LabError(std::to_string(variants) + " variants of " + std::to_string(seeds.Count()) + " seeds are " +
                   std::to_string(executions) + " executions, more than a study may have, at most " +
                   std::to_string(kMaxExecutions));
}

}  // namespace gep::lab
