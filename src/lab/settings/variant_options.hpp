// The variants named on the command line by --set NAME=VALUE,
// --vary NAME=V1,V2,... and the variants listed whole (--variant, --design).
#pragma once

#include <atomic>
#include <span>
#include <string>
#include <vector>

#include "base/shape.hpp"
#include "lab/settings/variant_line.hpp"

namespace gep::lab {

// The cross product of the --vary lists with the --set values fixed and every
// other setting classic. The first --vary varies slowest and the last fastest,
// each list in the order given: --vary head=5,7 --vary population=50,100
// gives (5,50) (5,100) (7,50) (7,100). Without --vary, the one variant of the
// --set values.
//
// Everything is checked before anything is returned; a LabError names the
// setting and its allowed range, or the rule a combination breaks: a malformed
// option, an unknown name, a value out of range, an odd recombinations, a
// letter that is not a function, a name given twice (across --set and --vary
// too), a value listed twice in one --vary, and the combinations the settings
// and their rules refuse.
//
// A million variants take a while to make; once `stop` (when given) is not
// zero the expansion ends early and returns what it has made so far.
std::vector<Shape> ExpandVariants(std::span<const std::string> setOptions, std::span<const std::string> varyOptions,
                                  const std::atomic<int>* stop = nullptr);

// The same over listed variants: each in the order given, crossed with the
// --vary lists as above, the --set values in every one. A name is given once
// per variant: in --set, its own line or --vary. Each listed variant is
// checked as a sweep of it alone would be, and the messages about it name it
// by its `where`; two listed variants that come out the same are refused.
// With none listed, the variants above.
std::vector<Shape> ExpandVariants(std::span<const std::string> setOptions, std::span<const std::string> varyOptions,
                                  std::span<const ListedVariant> listed, const std::atomic<int>* stop = nullptr);

}  // namespace gep::lab
