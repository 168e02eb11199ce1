// A study as a file of variants, one a line in the form --variant takes:
//   # the population's size against its generations
//   population=100 generations=100
//   population=500 generations=50   # the same evaluations
//   classic
// "#" starts a comment, to the end of its line; blank lines are skipped.
#pragma once

#include <istream>
#include <string>
#include <vector>

#include "lab/settings/variant_line.hpp"

namespace gep::lab {

// The variants of `in`, each named NAME:LINE for messages. Throws LabError
// when it lists none, or more than a study may have.
std::vector<ListedVariant> ReadDesign(std::istream& in, const std::string& name);

// The same from the file at `path`; a file that cannot be read is a LabError too.
std::vector<ListedVariant> ReadDesignFile(const std::string& path);

}  // namespace gep::lab
