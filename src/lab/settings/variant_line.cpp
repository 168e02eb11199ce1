#include "lab/settings/variant_line.hpp"

#include <algorithm>

#include "lab/common/lab_error.hpp"

namespace gep::lab {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

ListedVariant ReadVariantLine(std::string_view line, std::string where) {
  ListedVariant variant{std::move(where), {}};
  std::string word;
  int depth = 0;
  for (const char c : line) {
    depth += c == '(' ? 1 : c == ')' ? -1 : 0;
    if (!IsBlank(c) || depth > 0) {
      word += c;
    } else if (!word.empty()) {
      variant.settings.push_back(std::move(word));
      word.clear();
    }
  }
  if (!word.empty()) variant.settings.push_back(std::move(word));
  const bool classic = std::find(variant.settings.begin(), variant.settings.end(), "classic") != variant.settings.end();
  if (classic && variant.settings.size() > 1)
    throw LabError(variant.where +
                   ": classic stands alone, as the variant of the classic settings; give the settings that differ "
                   "without it");
  if (classic) variant.settings.clear();
  return variant;
}

ListedVariant ReadVariantOption(const std::string& text) { return ReadVariantLine(text, "--variant '" + text + "'"); }

}  // namespace gep::lab
