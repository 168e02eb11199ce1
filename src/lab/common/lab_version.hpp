// Which build of gep-lab made a record: the version and the git commit it was
// built from, fixed when it was built.
#pragma once

#include <string>
#include <string_view>

namespace gep::lab {

inline constexpr std::string_view kLabVersionNumber = "1.1";

// "1.1 (0123456789ab)", or "1.1 (unknown)" when built outside a git checkout;
// a commit with uncommitted changes on top ends in "-dirty".
std::string BuildVersion();

}  // namespace gep::lab
