// The one name of each variant of a study, used by every table, file and
// chart: "classic" for the classic settings; in a study that varies one
// setting, the settings in which a variant differs from the classic ones
// ("population=50"); in one that varies two or more, every varied setting
// ("population=50 head=15"), so that the cells of a cross design read alike.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "base/shape.hpp"

namespace gep::lab {

// The settings whose values differ between the shapes, in table order.
std::vector<const Setting*> VariedSettings(std::span<const Shape> shapes);

// One name per shape, in their order.
std::vector<std::string> VariantNames(std::span<const Shape> shapes);

// The settings every shape shares that are not classic and that the names
// leave out, as "runs=50 generations=40"; empty when there are none.
std::string SharedSettingsLeftOut(std::span<const Shape> shapes);

}  // namespace gep::lab
