#include "lab/analysis/confounding.hpp"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "base/operator_settings.hpp"
#include "base/rules.hpp"
#include "gep.hpp"
#include "lab/analysis/variant_names.hpp"
#include "lab/common/words.hpp"
#include "lab/settings/settings_codec.hpp"

namespace gep::lab {
namespace {

bool Varies(const std::vector<const Setting*>& varied, std::string_view name) {
  return std::any_of(varied.begin(), varied.end(), [&](const Setting* s) { return s->name == name; });
}

double PerPosition(const Shape& shape, const Setting& count) {
  return static_cast<double>(shape.*count.count) / static_cast<double>(PopulationPositions(shape));
}

// "population", "population and head", "population, head and genes".
std::string Listed(const std::vector<std::string_view>& names) {
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i)
    text += std::string(i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + std::string(names[i]);
  return text;
}

std::string Rate(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", value);
  return text;
}

}  // namespace

std::optional<std::string> ConfoundingNote(std::span<const Shape> shapes) {
  const std::vector<const Setting*> varied = VariedSettings(shapes);
  std::vector<std::string_view> changing;
  for (const std::string_view name : {"population", "head", "genes"})
    if (Varies(varied, name)) changing.push_back(name);
  if (changing.empty()) return std::nullopt;
  const bool population = changing.front() == "population";
  // The head and the genes change the positions an operator per position
  // falls among; the population also the individuals the others pick from.
  // The counts are listed in table order, the guide's.
  std::string fixed;
  const Setting* perPosition = nullptr;  // the first fixed one, whose rate the line gives
  for (const Setting& count : kSettings) {
    const OperatorSettings* op = OperatorCounting(count);
    if (op == nullptr) continue;
    const bool byPosition = op->rate->basis == RateBasis::kPerPosition;
    // A count that a rate sets follows the population and head: it is not fixed.
    const bool setByRate =
        std::any_of(shapes.begin(), shapes.end(), [&](const Shape& s) { return s.*(op->rate->rate) != kNoRate; });
    if (!(population || byPosition) || Varies(varied, count.name) || setByRate ||
        SettingText(shapes.front(), count) == "0")
      continue;
    AppendWord(fixed, Assignment(shapes.front(), count));
    if (byPosition && perPosition == nullptr) perPosition = &count;
  }
  if (fixed.empty()) return std::nullopt;

  // "genes" alone is a plural too: "the genes vary".
  const bool several = changing.size() > 1 || Listed(changing) == "genes";
  std::string line = "Confounded: the " + Listed(changing) + (several ? " vary" : " varies") +
                     " while the operator counts per generation stay fixed (" + fixed +
                     "), so the operator rates change with " + (several ? "them" : "it");
  if (perPosition != nullptr) {
    double low = PerPosition(shapes.front(), *perPosition), high = low;
    for (const Shape& shape : shapes) {
      low = std::min(low, PerPosition(shape, *perPosition));
      high = std::max(high, PerPosition(shape, *perPosition));
    }
    line += ": from " + Rate(low) + " to " + Rate(high) + " " + std::string(perPosition->name) + " per position";
  }
  return line + "; a difference between the variants is not one of the " + Listed(changing) + " alone.";
}

}  // namespace gep::lab
