#include "lab/commands/settings_help.hpp"

#include <algorithm>

#include "base/shape.hpp"

namespace gep::lab {

std::string SettingsHelp() {
  const Shape classic;
  std::size_t name = 4, value = 7;
  for (const Setting& setting : kSettings) {
    name = std::max(name, setting.name.size());
    value = std::max(value, SettingText(classic, setting).size());
  }
  const auto row = [&](std::string a, std::string b, const std::string& c) {
    a.resize(name, ' ');
    b.resize(value, ' ');
    return "  " + a + "  " + b + "  " + c + "\n";
  };
  std::string text =
      "Settings (NAME of --set, --vary, --variant and design files):\n" + row("NAME", "classic", "allowed");
  for (const Setting& setting : kSettings)
    text += row(std::string(setting.name), SettingText(classic, setting), AllowedRange(setting));
  return text;
}

}  // namespace gep::lab
