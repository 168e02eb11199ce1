#include "lab/settings/seed_range.hpp"

#include <algorithm>
#include <charconv>
#include <limits>
#include <string>

#include "lab/common/lab_error.hpp"

namespace gep::lab {
namespace {

bool AllDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::uint32_t ParseSeed(std::string_view text) {
  // from_chars alone would take "12abc" as 12 and would not tell "too large" apart.
  if (!AllDigits(text)) throw LabError("seed '" + std::string(text) + "' is not a decimal number");
  std::uint64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || end != text.data() + text.size() || value > std::numeric_limits<std::uint32_t>::max())
    throw LabError("seed " + std::string(text) + " is outside 0..4294967295");
  return static_cast<std::uint32_t>(value);
}

SeedRange ParseSeedRange(std::string_view text) {
  const auto dash = text.find('-');
  if (dash == std::string_view::npos) {
    const std::uint32_t seed = ParseSeed(text);
    return {seed, seed};
  }
  const std::string_view firstText = text.substr(0, dash);
  const std::string_view lastText = text.substr(dash + 1);
  if (!AllDigits(firstText) || !AllDigits(lastText))
    throw LabError("seed range '" + std::string(text) + "' is not of the form A-B");
  const SeedRange range{ParseSeed(firstText), ParseSeed(lastText)};
  if (range.first > range.last)
    throw LabError("seed range '" + std::string(text) + "' is reversed: " + std::string(firstText) +
                   " is greater than " + std::string(lastText));
  return range;
}

}  // namespace gep::lab
