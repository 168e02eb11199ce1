#include "lab/common/lab_version.hpp"

#include "lab/common/build_commit.hpp"  // generated at every build

namespace gep::lab {

std::string BuildVersion() { return std::string(kLabVersionNumber) + " (" + GEP_LAB_COMMIT + ")"; }

}  // namespace gep::lab
