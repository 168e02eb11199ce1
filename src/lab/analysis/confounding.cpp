#include "lab/analysis/confounding.hpp"

#include <algorithm>
#include <cstdio>
#include <vector>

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

double MutationsPerPosition(const Shape& shape) {
  return static_cast<double>(shape.mutations) / static_cast<double>(PopulationPositions(shape));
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
  // The head and the genes change the positions a mutation falls among; the
  // population also the individuals transposition and recombination pick from.
  std::vector<std::string_view> operators = {"mutations"};
  if (population)
    operators.insert(operators.end(), {"is_transpositions", "root_transpositions", "recombinations",
                                       "gene_transpositions", "two_point_recombinations", "gene_recombinations"});
  // A count that a rate sets follows the population and head: it is not fixed.
  const auto setByRate = [&](const Setting& count) {
    const Setting* rate = RateOf(count);
    return rate != nullptr &&
           std::any_of(shapes.begin(), shapes.end(), [&](const Shape& s) { return s.*(rate->rate) != kNoRate; });
  };
  std::string fixed;
  bool mutationsFixed = false;
  for (const std::string_view name : operators) {
    const Setting& count = *FindSetting(name);
    if (Varies(varied, name) || setByRate(count) || SettingText(shapes.front(), count) == "0") continue;
    AppendWord(fixed, Assignment(shapes.front(), count));
    mutationsFixed = mutationsFixed || name == "mutations";
  }
  if (fixed.empty()) return std::nullopt;

  const bool several = changing.size() > 1;
  std::string line = "Confounded: the " + Listed(changing) + (several ? " vary" : " varies") +
                     " while the operator counts per generation stay fixed (" + fixed +
                     "), so the operator rates change with " + (several ? "them" : "it");
  if (mutationsFixed) {
    double low = MutationsPerPosition(shapes.front()), high = low;
    for (const Shape& shape : shapes) {
      low = std::min(low, MutationsPerPosition(shape));
      high = std::max(high, MutationsPerPosition(shape));
    }
    line += ": from " + Rate(low) + " to " + Rate(high) + " mutations per position";
  }
  return line + "; a difference between the variants is not one of the " + Listed(changing) + " alone.";
}

}  // namespace gep::lab
