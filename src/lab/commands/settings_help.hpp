// The settings of a variant as the help of sweep and replay lists them, from
// the one table of settings: name, classic value, what it may be.
#pragma once

#include <string>

namespace gep::lab {

std::string SettingsHelp();

}  // namespace gep::lab
