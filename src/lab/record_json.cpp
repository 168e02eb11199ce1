#include "lab/record_json.hpp"

#include <limits>
#include <nlohmann/json.hpp>

#include "gep.hpp"
#include "lab/lab_error.hpp"

namespace gep::lab {
namespace {

using nlohmann::json;

// One number or string as JSON text, formatted exactly as the library does.
template <typename T>
std::string Scalar(const T& value) {
  return json(value).dump();
}

const json& Field(const json& object, const char* name) {
  if (!object.is_object()) throw LabError("expected an object holding \"" + std::string(name) + "\"");
  const auto it = object.find(name);
  if (it == object.end()) throw LabError("missing field \"" + std::string(name) + "\"");
  return *it;
}

std::int64_t Integer(const json& object, const char* name, std::int64_t lo, std::int64_t hi) {
  const json& value = Field(object, name);
  if (!value.is_number_integer()) throw LabError("field \"" + std::string(name) + "\" is not an integer");
  // A large unsigned value would wrap in a signed read.
  if (value.is_number_unsigned() && value.get<std::uint64_t>() > static_cast<std::uint64_t>(hi))
    throw LabError("field \"" + std::string(name) + "\" is out of range");
  const auto n = value.get<std::int64_t>();
  if (n < lo || n > hi) throw LabError("field \"" + std::string(name) + "\" is out of range");
  return n;
}

std::string Text(const json& object, const char* name) {
  const json& value = Field(object, name);
  if (!value.is_string()) throw LabError("field \"" + std::string(name) + "\" is not a string");
  return value.get<std::string>();
}

const json& Array(const json& object, const char* name) {
  const json& value = Field(object, name);
  if (!value.is_array()) throw LabError("field \"" + std::string(name) + "\" is not an array");
  return value;
}

constexpr std::int64_t kIntMax = std::numeric_limits<int>::max();

RunRecord ParseRun(const json& value, std::size_t index) {
  const std::string where = " in run " + std::to_string(index);
  RunRecord run;
  for (const json& fitness : Array(value, "best_fitness")) {
    if (!fitness.is_number_integer() || fitness.get<std::int64_t>() < 0 || fitness.get<std::int64_t>() > kMaxFitness)
      throw LabError("\"best_fitness\" holds a value that is not a fitness" + where);
    run.bestFitness.push_back(fitness.get<int>());
  }
  if (!Field(value, "first_success").is_null())
    run.firstSuccess = static_cast<int>(Integer(value, "first_success", 0, kIntMax));
  if (run.firstSuccess != FirstSuccess(run.bestFitness))
    throw LabError("\"first_success\" does not match \"best_fitness\"" + where);
  run.restarts = static_cast<int>(Integer(value, "restarts", 0, kIntMax));
  return run;
}

std::optional<Winner> ParseWinner(const json& value) {
  if (value.is_null()) return std::nullopt;
  Winner winner;
  winner.run = static_cast<int>(Integer(value, "run", 0, kIntMax));
  winner.generation = static_cast<int>(Integer(value, "generation", 0, kIntMax));
  winner.chromosome = Text(value, "chromosome");
  winner.expression = Text(value, "expression");
  if (winner.chromosome.size() != static_cast<std::size_t>(kGeneLength))
    throw LabError("\"chromosome\" does not hold " + std::to_string(kGeneLength) + " symbols");
  return winner;
}

}  // namespace

// The line is put together as text, with the library formatting only single
// values: destroying a tree of JSON values allocates, and a tree torn down
// while memory runs out would end the process instead of reporting it.
std::string ToJsonLine(const ExecutionRecord& record) {
  std::string line = "{\"seed\":" + std::to_string(record.seed);
  line += ",\"successful_runs\":" + std::to_string(record.successfulRuns);
  line += ",\"success_rate\":" + Scalar(record.SuccessRate());
  line += ",\"runs\":[";
  for (std::size_t i = 0; i < record.runs.size(); ++i) {
    const RunRecord& run = record.runs[i];
    if (i != 0) line += ',';
    line += "{\"first_success\":" + (run.firstSuccess ? std::to_string(*run.firstSuccess) : std::string("null"));
    line += ",\"best_fitness\":[";
    for (std::size_t g = 0; g < run.bestFitness.size(); ++g) {
      if (g != 0) line += ',';
      line += std::to_string(run.bestFitness[g]);
    }
    line += "],\"restarts\":" + std::to_string(run.restarts) + "}";
  }
  line += "],\"first_winner\":";
  if (const auto& winner = record.firstWinner) {
    line += "{\"run\":" + std::to_string(winner->run) + ",\"generation\":" + std::to_string(winner->generation) +
            ",\"chromosome\":" + Scalar(winner->chromosome) + ",\"expression\":" + Scalar(winner->expression) + "}";
  } else {
    line += "null";
  }
  if (record.version) line += ",\"version\":" + Scalar(*record.version);
  line += ",\"elapsed_seconds\":" + Scalar(record.elapsedSeconds);
  if (record.cpuSeconds) line += ",\"cpu_seconds\":" + Scalar(*record.cpuSeconds);
  return line + "}";
}

ExecutionRecord ParseJsonLine(std::string_view line) {
  json value;
  try {
    value = json::parse(line);
  } catch (const json::parse_error& error) {
    // Drop the library's "[json.exception.parse_error.101] " tag, and its line
    // number, which counts within this one line.
    std::string what = error.what();
    if (const auto tag = what.find("] "); tag != std::string::npos) what.erase(0, tag + 2);
    if (const auto line = what.find("at line 1, "); line != std::string::npos) what.erase(line + 3, 8);
    throw LabError("not valid JSON: " + what);
  }
  if (!value.is_object()) throw LabError("not a JSON object");
  ExecutionRecord record;
  record.seed = static_cast<std::uint32_t>(Integer(value, "seed", 0, std::numeric_limits<std::uint32_t>::max()));
  record.successfulRuns = static_cast<int>(Integer(value, "successful_runs", 0, kIntMax));
  const json& runs = Array(value, "runs");
  for (std::size_t i = 0; i < runs.size(); ++i) record.runs.push_back(ParseRun(runs[i], i));
  int successes = 0;
  for (const RunRecord& run : record.runs) successes += run.firstSuccess ? 1 : 0;
  if (successes != record.successfulRuns)
    throw LabError("\"successful_runs\" is " + std::to_string(record.successfulRuns) + " but " +
                   std::to_string(successes) + " runs succeeded");
  record.firstWinner = ParseWinner(Field(value, "first_winner"));
  const json& elapsed = Field(value, "elapsed_seconds");
  if (!elapsed.is_number()) throw LabError("field \"elapsed_seconds\" is not a number");
  record.elapsedSeconds = elapsed.get<double>();
  if (value.contains("version")) record.version = Text(value, "version");
  if (value.contains("cpu_seconds")) {
    const json& cpu = value["cpu_seconds"];
    if (!cpu.is_number() || cpu.get<double>() < 0.0) throw LabError("field \"cpu_seconds\" is not a number of seconds");
    record.cpuSeconds = cpu.get<double>();
  }
  return record;
}

}  // namespace gep::lab
