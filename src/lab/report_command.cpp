/*
 * Turns JSON-lines execution records into an HTML study report. LoadStudy parses each input line
 * once as a record and again for version, CPU time and settings. It groups the records into
 * variants by their settings text and rejects a seed repeated within one variant. MakeStudyView
 * summarises each variant into facts, a per-generation table, an inline SVG chart and its first
 * winner. WriteStudyReport hands that view to WriteHtmlReport and commits the output only after
 * both steps return.
 */
#include "lab/report_command.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <unordered_map>

#include "lab/generation_table.hpp"
#include "lab/html_report.hpp"
#include "lab/lab_error.hpp"
#include "lab/pending_file.hpp"
#include "lab/record_json.hpp"
#include "lab/summary.hpp"
#include "lab/svg_chart.hpp"

namespace gep::lab {
namespace {

using nlohmann::ordered_json;

// The records of one set of settings, in seed order.
struct Variant {
  ordered_json settings;  // null when the records name none
  std::vector<ExecutionRecord> records;
};

// Totals over all records of all variants, gathered by ReadExtras and LoadStudy and read by
// RunFacts.
struct Study {
  std::vector<Variant> variants;
  std::vector<std::pair<std::string, std::uint64_t>> builds;  // version and executions, as first seen
  std::uint64_t executions = 0;
  // withoutVersion counts records with no "version". withCpu counts records with "cpu_seconds",
  // which are summed into cpuSeconds, so withCpu == executions means every record timed its CPU.
  std::uint64_t withoutVersion = 0;
  std::uint64_t withCpu = 0;
  double cpuSeconds = 0.0;
  double elapsedSeconds = 0.0;  // of the executions that record no CPU time
};

std::string Where(const std::string& path, std::size_t line) { return path + ":" + std::to_string(line); }

std::string Fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// The fields the summary does not read: provenance, cost and settings.
void ReadExtras(const std::string& line, Study& study, ordered_json& settings) {
  // The runs are most of the line and the record has read them already.
  const auto skipRuns = [](int depth, ordered_json::parse_event_t event, ordered_json& parsed) {
    // Returning false at the top-level "runs" key makes the parser drop that key and its value, so
    // `value` holds everything else.
    return !(depth == 1 && event == ordered_json::parse_event_t::key && parsed == "runs");
  };
  const ordered_json value = ordered_json::parse(line, skipRuns);
  if (const auto it = value.find("version"); it != value.end()) {
    if (!it->is_string()) throw LabError("field \"version\" is not a string");
    const std::string version = it->get<std::string>();
    const auto build = std::find_if(study.builds.begin(), study.builds.end(),
                                    [&](const auto& b) { return b.first == version; });
    // Versions are matched by exact text. A new version is appended, which keeps the first-seen
    // order that the Builds fact shows.
    if (build == study.builds.end())
      study.builds.emplace_back(version, 1);
    else
      ++build->second;
  } else {
    ++study.withoutVersion;
  }
  if (const auto it = value.find("cpu_seconds"); it != value.end()) {
    // A negative or non-numeric time is rejected. A record without this field contributes its
    // elapsed_seconds instead, read with at(), which throws when that field is absent too.
    if (!it->is_number() || it->get<double>() < 0) throw LabError("field \"cpu_seconds\" is not a time");
    study.cpuSeconds += it->get<double>();
    ++study.withCpu;
  } else {
    study.elapsedSeconds += value.at("elapsed_seconds").get<double>();
  }
  if (const auto it = value.find("settings"); it != value.end()) {
    if (!it->is_object()) throw LabError("field \"settings\" is not an object");
    // When the field is absent, settings stays null, and LoadStudy groups all such records into
    // one variant.
    settings = *it;
  }
}

// Every record of every file, grouped by its settings in the order they are
// first seen. A seed may appear once per set of settings.
Study LoadStudy(const std::vector<std::string>& paths) {
  Study study;
  std::unordered_map<std::string, std::size_t> variantOf;  // settings as text -> variant
  std::unordered_map<std::string, std::string> seen;       // settings and seed -> where first read
  for (const std::string& path : paths) {
    std::error_code ec;
    // A directory is refused before any stream is opened. ec absorbs a failed check, so the open
    // below reports the problem instead.
    if (std::filesystem::is_directory(path, ec)) throw LabError("cannot read " + path + ": it is a directory");
    // errno is cleared so that a nonzero value after a failed open comes from that open; otherwise
    // the message falls back to "cannot open".
    errno = 0;
    std::ifstream file(path, std::ios::binary);
    if (!file) throw LabError("cannot read " + path + ": " + (errno != 0 ? std::strerror(errno) : "cannot open"));
    std::string text;
    // Line numbers count from 1 and include blank lines, so error locations match the file.
    for (std::size_t number = 1; std::getline(file, text); ++number) {
      if (text.find_first_not_of(" \t\r") == std::string::npos) continue;
      ExecutionRecord record;
      ordered_json settings;
      try {
        record = ParseJsonLine(text);
        // Both parses share one try block, so a LabError from either gets the "path:line" prefix.
        ReadExtras(text, study, settings);
      } catch (const LabError& error) {
        throw LabError(Where(path, number) + ": " + error.what());
      }
      // ordered_json keeps keys in file order, so dump() tells apart settings that list the same
      // values in a different order. Records with no settings share the empty key.
      const std::string key = settings.is_null() ? std::string() : settings.dump();
      // The key joins settings and seed, for example "{\"pop\":100}\n7". A seed may therefore
      // recur across variants but not within one, and the error names where it was first read.
      const auto [it, inserted] = seen.emplace(key + '\n' + std::to_string(record.seed), Where(path, number));
      if (!inserted)
        throw LabError(Where(path, number) + ": seed " + std::to_string(record.seed) + " already appears at " +
                       it->second);
      // A new settings text gets the next variant index, and later records with the same text are
      // appended to that variant.
      const auto [variant, added] = variantOf.emplace(key, study.variants.size());
      if (added) study.variants.push_back({settings, {}});
      study.variants[variant->second].records.push_back(std::move(record));
      ++study.executions;
    }
    // bad() tells a failed read apart from the end of the file, which also ends the getline loop.
    if (file.bad()) throw LabError("cannot read " + path + ": a read failed");
  }
  if (study.executions == 0) {
    std::string names;
    for (const std::string& path : paths) names += (names.empty() ? "" : ", ") + path;
    throw LabError("no execution records in " + names);
  }
  // Sorting by seed is what SeedRanges, the shared-seeds check in RunFacts and FirstWinner rely
  // on. Seeds are unique within a variant, so no two records tie.
  for (Variant& v : study.variants)
    std::stable_sort(v.records.begin(), v.records.end(),
                     [](const ExecutionRecord& a, const ExecutionRecord& b) { return a.seed < b.seed; });
  return study;
}

// "1-20, 31, 40-45"; ascending seeds.
std::string SeedRanges(const std::vector<ExecutionRecord>& records) {
  constexpr std::size_t kShownRanges = 40;
  std::string out;
  std::size_t ranges = 0;
  for (std::size_t i = 0; i < records.size();) {
    std::size_t j = i;
    while (j + 1 < records.size() && records[j + 1].seed == records[j].seed + 1) ++j;
    if (++ranges <= kShownRanges) {
      out += (out.empty() ? "" : ", ") + std::to_string(records[i].seed);
      if (j > i) (out += '-') += std::to_string(records[j].seed);
    }
    i = j + 1;
  }
  if (ranges > kShownRanges) out += ", ... (" + std::to_string(ranges) + " ranges in all)";
  return out + " (" + std::to_string(records.size()) + (records.size() == 1 ? " seed)" : " seeds)");
}

std::string Duration(double seconds) {
  // The longer forms use rounded whole seconds: 125.4 s gives "2 min 05 s (125 s)", and 3725 s
  // gives "1 h 02 min (3725 s)".
  const auto whole = static_cast<long long>(std::llround(seconds));
  if (seconds < 60) return Fixed(seconds, 1) + " s";
  char text[64];
  if (whole < 3600)
    std::snprintf(text, sizeof text, "%lld min %02lld s", whole / 60, whole % 60);
  else
    std::snprintf(text, sizeof text, "%lld h %02lld min", whole / 3600, whole / 60 % 60);
  return std::string(text) + " (" + std::to_string(whole) + " s)";
}

std::string Executions(std::uint64_t n) { return std::to_string(n) + (n == 1 ? " execution" : " executions"); }

std::string SettingValue(const ordered_json& value) {
  // Strings appear without JSON quotes; any other value appears as its JSON text.
  return value.is_string() ? value.get<std::string>() : value.dump();
}

// The settings whose values differ between variants name them.
std::vector<std::string> VariedSettings(const std::vector<Variant>& variants) {
  std::vector<std::string> varied;
  for (const Variant& v : variants) {
    if (!v.settings.is_object()) continue;
    for (const auto& [name, value] : v.settings.items()) {
      if (std::find(varied.begin(), varied.end(), name) != varied.end()) continue;
      for (const Variant& other : variants)
        if (!other.settings.is_object() || !other.settings.contains(name) || other.settings.at(name) != value) {
          varied.push_back(name);
          break;
        }
    }
  }
  return varied;
}

std::string VariantTitle(const Variant& v, const std::vector<std::string>& varied) {
  // A variant without settings makes every name of the other variants count as varied, so beside
  // variants that have settings it is titled "settings not recorded".
  if (!v.settings.is_object()) return varied.empty() ? "All executions" : "settings not recorded";
  std::string title;
  for (const std::string& name : varied)
    if (v.settings.contains(name)) title += (title.empty() ? "" : ", ") + name + "=" + SettingValue(v.settings.at(name));
  return title.empty() ? "All executions" : title;
}

std::vector<Fact> SummaryFacts(const Summary& s) {
  std::vector<Fact> facts = {
      {"Executions", std::to_string(s.executions)},
      {"Runs", std::to_string(s.runs)},
      {"Successful runs", std::to_string(s.successfulRuns)},
      {"Pooled success rate", Fixed(s.pooledRate, 4) + " (95% Wilson interval " + Fixed(s.pooledInterval.low, 4) +
                                  " to " + Fixed(s.pooledInterval.high, 4) + ")"},
      {"Success rate per execution",
       "min " + Fixed(s.minRate, 3) + ", median " + Fixed(s.medianRate, 3) + ", max " + Fixed(s.maxRate, 3)},
  };
  // The median is read under the mean's test, so the two are taken to be set together.
  if (s.meanFirstSuccess)
    facts.push_back({"Generation of first success", "mean " + Fixed(*s.meanFirstSuccess, 2) + ", median " +
                                                        Fixed(*s.medianFirstSuccess, 1)});
  else
    facts.push_back({"Generation of first success", "none, no run succeeded"});
  return facts;
}

TextTable GenerationFacts(const std::vector<GenerationRow>& table) {
  TextTable out{{"generation", "runs", "mean", "lower quartile", "median", "upper quartile", "max", "solved by then"},
                {}};
  for (const GenerationRow& row : table)
    out.rows.push_back({std::to_string(row.generation), std::to_string(row.runs), Fixed(row.mean, 2),
                        Fixed(row.q1, 1), Fixed(row.median, 1), Fixed(row.q3, 1), std::to_string(row.max),
                        Fixed(row.solvedShare * 100.0, 2) + "%"});
  return out;
}

std::string ChartSvg(const std::vector<GenerationRow>& table, std::uint64_t executions) {
  std::ostringstream svg;
  WriteConvergenceSvg(table, executions, svg);
  std::string text = svg.str();
  // A leading XML declaration is cut because the SVG is embedded in an HTML page. Any line breaks
  // left at the start are removed after it.
  if (text.starts_with("<?xml")) text.erase(0, text.find("?>") + 2);
  return text.erase(0, text.find_first_not_of("\r\n"));
}

std::optional<WinnerView> FirstWinner(const std::vector<ExecutionRecord>& records) {
  for (const ExecutionRecord& record : records) {
    // Records are in seed order, so this is the winner of the lowest seed that has one.
    if (!record.firstWinner) continue;
    const Winner& w = *record.firstWinner;
    try {
      return WinnerView{record.seed, w.run, w.generation, w.chromosome, BuildExpressionTree(w.chromosome)};
    } catch (const LabError& error) {
      throw LabError("the winner of seed " + std::to_string(record.seed) + ": " + error.what());
    }
  }
  return std::nullopt;
}

std::vector<Fact> RunFacts(const Study& study, const std::vector<std::string>& inputs) {
  std::string files;
  for (const std::string& path : inputs) files += (files.empty() ? "" : ", ") + path;
  std::vector<Fact> facts = {{inputs.size() == 1 ? "Input" : "Inputs", files},
                             {"Executions", std::to_string(study.executions)}};
  if (study.variants.size() > 1) facts.push_back({"Variants", std::to_string(study.variants.size())});
  const auto sameSeeds = [&](const Variant& v) {
    // front() exists because LoadStudy throws when no record was read. std::equal over both ranges
    // also compares lengths, so a variant with a missing or extra seed counts as different.
    const auto& first = study.variants.front().records;
    return std::equal(v.records.begin(), v.records.end(), first.begin(), first.end(),
                      [](const ExecutionRecord& a, const ExecutionRecord& b) { return a.seed == b.seed; });
  };
  facts.push_back({"Seeds", std::all_of(study.variants.begin(), study.variants.end(), sameSeeds)
                                ? SeedRanges(study.variants.front().records) + (study.variants.size() > 1 ? ", for every variant" : "")
                                : "differ between variants; see each variant"});
  std::string builds;
  for (const auto& [version, count] : study.builds)
    builds += (builds.empty() ? "" : "; ") + version + " (" + Executions(count) + ")";
  // Records without a version are listed as "not recorded", with a count only when some other
  // record has a version. For example, builds {v1: 3} plus 2 records without a version give "v1 (3
  // executions); not recorded (2 executions)".
  if (study.withoutVersion > 0)
    builds += (builds.empty() ? "not recorded" : "; not recorded") +
              (study.builds.empty() ? std::string() : " (" + Executions(study.withoutVersion) + ")");
  if (study.builds.size() > 1) builds = std::to_string(study.builds.size()) + " different builds: " + builds;
  facts.push_back({"Builds", builds});
  std::string cpu;
  // There are three cases: every record has CPU time, none has, or a mix, where elapsed seconds
  // stand in for the records that lack CPU time.
  if (study.withCpu == study.executions)
    cpu = Duration(study.cpuSeconds) + ", summed over the executions";
  else if (study.withCpu == 0)
    cpu = Duration(study.elapsedSeconds) + " elapsed, summed over the executions (the records hold no CPU time)";
  else
    cpu = Duration(study.cpuSeconds + study.elapsedSeconds) + ": the CPU time of " + Executions(study.withCpu) +
          " and the elapsed time of " + Executions(study.executions - study.withCpu) + " that record none";
  facts.push_back({"Total CPU time", cpu});
  return facts;
}

// The one place where the summary's figures meet the page.
StudyView MakeStudyView(const Study& study, const std::vector<std::string>& inputs) {
  StudyView view;
  view.run = RunFacts(study, inputs);
  const std::vector<std::string> varied = VariedSettings(study.variants);
  view.overview.header = {"variant", "executions", "runs", "success rate", "95% Wilson interval",
                          "first success, mean generation"};
  for (std::size_t i = 0; i < study.variants.size(); ++i) {
    const Variant& v = study.variants[i];
    // Each variant is summarised from its own seed-sorted records. Its overview row repeats the
    // summary's figures and is numbered from 1.
    const Summary summary = Summarise(v.records);
    const std::vector<GenerationRow> table = GenerationTable(v.records);
    VariantView variant;
    variant.title = VariantTitle(v, varied);
    variant.settings.push_back({"Seeds", SeedRanges(v.records)});
    if (v.settings.is_object())
      for (const auto& [name, value] : v.settings.items()) variant.settings.push_back({name, SettingValue(value)});
    else
      variant.settings.push_back({"Settings", "the classic experiment (the records name no settings)"});
    variant.figures = SummaryFacts(summary);
    variant.generations = GenerationFacts(table);
    variant.chartSvg = ChartSvg(table, summary.executions);
    variant.winner = FirstWinner(v.records);
    view.overview.rows.push_back({std::to_string(i + 1) + ": " + variant.title, std::to_string(summary.executions),
                                  std::to_string(summary.runs), Fixed(summary.pooledRate, 4),
                                  Fixed(summary.pooledInterval.low, 4) + " to " + Fixed(summary.pooledInterval.high, 4),
                                  summary.meanFirstSuccess ? Fixed(*summary.meanFirstSuccess, 2) : "none"});
    view.variants.push_back(std::move(variant));
  }
  return view;
}

}  // namespace

void WriteStudyReport(const ReportOptions& options) {
  PendingFile html(options.html);
  const Study study = LoadStudy(options.inputs);
  WriteHtmlReport(MakeStudyView(study, options.inputs), html.Stream());
  // Commit is reached only if LoadStudy, MakeStudyView and WriteHtmlReport all return without
  // throwing.
  html.Commit();
}

}  // namespace gep::lab
