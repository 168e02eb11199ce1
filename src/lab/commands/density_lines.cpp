#include "lab/commands/density_lines.hpp"

#include <array>
#include <nlohmann/json.hpp>
#include <utility>

#include "lab/analysis/statistics.hpp"
#include "lab/common/fixed_text.hpp"

namespace gep::lab {
namespace {

constexpr std::array<std::pair<Density, std::string_view>, 2> kDensityNames = {{
    {Density::kBinomial, "binomial"},
    {Density::kUniform, "uniform"},
}};

double Share(const OutcomeCounts& counts) {
  return static_cast<double>(counts.correct) / static_cast<double>(counts.Rows());
}

// A label is an expression as written, commas and all.
std::string Field(const std::string& text) {
  if (text.find_first_of(",\"\n\r") == std::string::npos) return text;
  std::string quoted = "\"";
  for (const char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

}  // namespace

std::string_view DensityName(Density density) {
  for (const auto& [d, name] : kDensityNames)
    if (d == density) return name;
  return "";
}

std::optional<Density> DensityNamed(std::string_view name) {
  for (const auto& [d, n] : kDensityNames)
    if (n == name) return d;
  return std::nullopt;
}

std::string DensitySettingsLine(const DensitySettings& settings) {
  return Thousands(static_cast<std::uint64_t>(settings.cells)) + " cells, " +
         Thousands(static_cast<std::uint64_t>(settings.StepsAllowed())) + " steps at most, " +
         std::string(DensityName(settings.density)) + " density, " + Thousands(settings.rows) +
         (settings.rows == 1 ? " row" : " rows") + " of seed " + std::to_string(settings.seed);
}

std::string MeasuredRuleText(const MeasuredRule& measured) {
  const OutcomeCounts& c = measured.counts;
  const Interval interval = WilsonInterval(c.correct, c.Rows());
  return measured.label + ": " + Thousands(c.correct) + " of " + Thousands(c.Rows()) + " rows classified, " +
         Percent(Share(c), 2) + " [" + Percent(interval.low, 2) + ", " + Percent(interval.high, 2) +
         "] (95% Wilson)\n  wrong and uniform " + Thousands(c.wrongUniform) + " \u00b7 cycling " +
         Thousands(c.cycling) + " \u00b7 unsettled " + Thousands(c.unsettled) + "\n";
}

std::string DensityCsvRow(const MeasuredRule& measured, const DensitySettings& settings) {
  const OutcomeCounts& c = measured.counts;
  const Interval interval = WilsonInterval(c.correct, c.Rows());
  return Field(measured.label) + ',' + RuleHex(measured.rule) + ',' + std::to_string(settings.cells) + ',' +
         std::to_string(settings.StepsAllowed()) + ',' + std::to_string(c.Rows()) + ',' +
         std::string(DensityName(settings.density)) + ',' + std::to_string(settings.seed) + ',' +
         std::to_string(c.correct) + ',' + Fixed(Share(c), 6) + ',' + Fixed(interval.low, 6) + ',' +
         Fixed(interval.high, 6) + ',' + std::to_string(c.wrongUniform) + ',' + std::to_string(c.cycling) + ',' +
         std::to_string(c.unsettled) + '\n';
}

std::string DensityJsonLine(const MeasuredRule& measured, const DensitySettings& settings) {
  const OutcomeCounts& c = measured.counts;
  const Interval interval = WilsonInterval(c.correct, c.Rows());
  nlohmann::ordered_json line;
  line["rule"] = measured.label;
  line["hex"] = RuleHex(measured.rule);
  line["cells"] = settings.cells;
  line["steps"] = settings.StepsAllowed();
  line["rows"] = c.Rows();
  line["density"] = DensityName(settings.density);
  line["seed"] = settings.seed;
  line["correct"] = c.correct;
  line["share"] = Share(c);
  line["share_low"] = interval.low;
  line["share_high"] = interval.high;
  line["wrong_uniform"] = c.wrongUniform;
  line["cycling"] = c.cycling;
  line["unsettled"] = c.unsettled;
  return line.dump() + '\n';
}

}  // namespace gep::lab
