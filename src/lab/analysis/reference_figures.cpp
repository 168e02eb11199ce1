#include "lab/analysis/reference_figures.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

#include "lab/common/lab_error.hpp"
#include "lab/common/visible_text.hpp"
#include "lab/settings/settings_codec.hpp"

namespace gep::lab {
namespace {

constexpr std::array<std::string_view, 8> kColumns = {"label", "target",    "population", "generations",
                                                      "runs",  "successes", "rate",       "effort"};
enum Column { kLabel, kTarget, kPopulation, kGenerations, kRuns, kSuccesses, kRate, kEffort };

std::string HeaderText() {
  std::string text;
  for (const std::string_view column : kColumns) {
    if (!text.empty()) text += ',';
    text += column;
  }
  return text;
}

std::string_view Trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// The fields of one line, trimmed; a field in double quotes may hold commas,
// and "" stands for one quote inside it. Throws LabError (without the place).
std::vector<std::string> Fields(std::string_view line) {
  std::vector<std::string> fields;
  std::size_t i = 0;
  for (;;) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    std::string field;
    if (i < line.size() && line[i] == '"') {
      for (++i;; ++i) {
        if (i == line.size()) throw LabError("a quoted field has no closing quote");
        if (line[i] != '"') {
          field += line[i];
        } else if (i + 1 < line.size() && line[i + 1] == '"') {
          field += '"';
          ++i;
        } else {
          break;
        }
      }
      ++i;
      while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
      if (i < line.size() && line[i] != ',') throw LabError("a quoted field is followed by more than a comma");
    } else {
      const std::size_t end = std::min(line.find(',', i), line.size());
      field = Trimmed(line.substr(i, end - i));
      if (field.find('"') != std::string::npos) throw LabError("a quote stands inside an unquoted field");
      i = end;
    }
    fields.push_back(std::move(field));
    if (i == line.size()) return fields;
    ++i;  // the comma
  }
}

[[noreturn]] void Refuse(std::string_view column, std::string_view text, std::string_view problem) {
  throw LabError(std::string(column) + " \"" + TerminalSafeText(text) + "\" " + std::string(problem));
}

bool AllDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::uint64_t WholeNumber(std::string_view column, std::string_view text, std::uint64_t most) {
  std::uint64_t number = 0;
  if (!AllDigits(text)) Refuse(column, text, "is not a whole number");
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (ec != std::errc{} || end != text.data() + text.size() || number > most) Refuse(column, text, "is too large");
  return number;
}

std::uint64_t Positive(std::string_view column, std::string_view text, std::uint64_t most) {
  const std::uint64_t number = WholeNumber(column, text, most);
  if (number == 0) Refuse(column, text, "is not above 0");
  return number;
}

// Digits, or digits in groups of three after the first: "133300", "133,300".
std::uint64_t Effort(std::string_view text) {
  std::string digits;
  for (std::size_t from = 0;;) {
    const std::size_t comma = std::min(text.find(',', from), text.size());
    const std::string_view group = text.substr(from, comma - from);
    const bool grouped = from == 0 ? comma == text.size() || group.size() <= 3 : group.size() == 3;
    if (!grouped || !AllDigits(group)) Refuse("effort", text, "is not a whole number");
    digits += group;
    if (comma == text.size()) break;
    from = comma + 1;
  }
  return WholeNumber("effort", digits, std::numeric_limits<std::uint64_t>::max());
}

// A share "0.26" within 0..1, or a percentage "26%" within 0..100.
double Rate(std::string_view text) {
  const bool percent = text.ends_with('%');
  const std::string_view number = percent ? text.substr(0, text.size() - 1) : text;
  const bool decimal =
      std::count(number.begin(), number.end(), '.') <= 1 &&
      std::any_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
      std::all_of(number.begin(), number.end(), [](char c) { return c == '.' || (c >= '0' && c <= '9'); });
  double value = 0.0;
  const char* end = number.data() + number.size();
  if (!decimal || std::from_chars(number.data(), end, value).ptr != end)
    Refuse("rate", text, "is not a share such as 0.26 or a percentage such as 26%");
  if (percent) value /= 100.0;
  if (value > 1.0) Refuse("rate", text, percent ? "is above 100%" : "is above 1");
  return value;
}

// Wilson's interval for a rate that a source gives without its count.
Interval WilsonOfRate(double p, std::uint64_t trials) {
  const double n = static_cast<double>(trials);
  const double z2 = kZ95 * kZ95;
  const double denominator = 1.0 + z2 / n;
  const double centre = (p + z2 / (2.0 * n)) / denominator;
  const double half = kZ95 * std::sqrt(p * (1.0 - p) / n + z2 / (4.0 * n * n)) / denominator;
  return {std::max(0.0, centre - half), std::min(1.0, centre + half)};
}

ReferenceFigure Figure(const std::vector<std::string>& fields) {
  if (fields.size() != kColumns.size())
    throw LabError("holds " + std::to_string(fields.size()) + " fields where a row holds " +
                   std::to_string(kColumns.size()) + ": " + HeaderText());
  const auto most = static_cast<std::uint64_t>(std::numeric_limits<int>::max());
  ReferenceFigure figure;
  figure.label = fields[kLabel];
  if (figure.label.empty()) throw LabError("the label is empty");
  figure.target = ReadTarget(fields[kTarget]);
  figure.population = static_cast<int>(Positive("population", fields[kPopulation], most));
  figure.generations = static_cast<int>(Positive("generations", fields[kGenerations], most));
  figure.runs = Positive("runs", fields[kRuns], std::numeric_limits<std::uint64_t>::max());

  const std::string& successes = fields[kSuccesses];
  const std::string& rate = fields[kRate];
  if (successes.empty() == rate.empty()) throw LabError("a row gives either successes or rate, not both or neither");
  if (!successes.empty()) {
    figure.successes = WholeNumber("successes", successes, std::numeric_limits<std::uint64_t>::max());
    if (*figure.successes > figure.runs) Refuse("successes", successes, "is more than the runs");
    figure.rate = static_cast<double>(*figure.successes) / static_cast<double>(figure.runs);
    figure.interval = WilsonInterval(*figure.successes, figure.runs);
  } else {
    figure.rate = Rate(rate);
    figure.interval = WilsonOfRate(figure.rate, figure.runs);
  }
  if (!fields[kEffort].empty()) figure.effort = Effort(fields[kEffort]);
  return figure;
}

}  // namespace

std::vector<ReferenceFigure> ReadReferenceFigures(std::istream& in, const std::string& name) {
  std::vector<ReferenceFigure> figures;
  bool headerRead = false;
  std::string line;
  for (std::size_t number = 1; std::getline(in, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string_view text = Trimmed(line);
    if (text.empty() || text.front() == '#') continue;
    try {
      const std::vector<std::string> fields = Fields(text);
      if (!headerRead) {
        std::string found;
        for (const std::string& field : fields) {
          if (!found.empty()) found += ',';
          found += field;
        }
        if (found != HeaderText())
          throw LabError("the header line must read " + HeaderText() + ", not " + TerminalSafeText(text));
        headerRead = true;
        continue;
      }
      figures.push_back(Figure(fields));
    } catch (const LabError& error) {
      throw LabError(TerminalSafeText(name) + ":" + std::to_string(number) + ": " + error.text);
    }
  }
  if (!headerRead) throw LabError(TerminalSafeText(name) + ": holds no header line " + HeaderText());
  return figures;
}

}  // namespace gep::lab
