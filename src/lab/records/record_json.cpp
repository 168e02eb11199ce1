#include "lab/records/record_json.hpp"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>
#include <vector>

#include "gep.hpp"
#include "lab/common/lab_error.hpp"
#include "lab/common/visible_text.hpp"
#include "lab/settings/settings_codec.hpp"

namespace gep::lab {
namespace {

using nlohmann::json;

// One number or string as JSON text, formatted exactly as the library does.
template <typename T>
std::string Scalar(const T& value) {
  return json(value).dump();
}

constexpr std::int64_t kIntMax = std::numeric_limits<int>::max();
constexpr std::int64_t kSeedMax = std::numeric_limits<std::uint32_t>::max();
// The most objects and arrays a line may hold one inside another. A record
// itself nests four deep (the record, "runs", a run, its "best_fitness"); a
// field this reader does not know may nest further, up to this limit, so that
// what a line costs does not grow with how deeply it nests.
constexpr std::size_t kMaxNesting = 64;
// About 31 years: more than any execution takes, little enough that the sum of
// every time a sweep can hold is still exact to the second.
constexpr double kMaxSeconds = 1e9;
constexpr int kMostGenerations = [] {
  for (const Setting& setting : kSettings)
    if (setting.name == "generations") return setting.hi;
  return 0;
}();

// One value as the parser hands it over.
enum class Kind { kNull, kBoolean, kInteger, kFloat, kString, kObject, kArray };

struct Value {
  Kind kind = Kind::kNull;
  std::int64_t integer = 0;
  bool tooLarge = false;  // an integer beyond the signed range
  double number = 0.0;
  std::string* text = nullptr;
};

enum class Frame { kRecord, kSettings, kRuns, kRun, kFitness, kWinner, kRunWinner, kLastBest, kBestRule, kSkipped };

// Fields of each object, as bits of Level::seen.
enum Field : unsigned {
  kSeed = 1,
  kSuccessfulRuns = 2,
  kRunsField = 4,
  kFirstWinner = 8,
  kElapsed = 16,
  kVersion = 32,
  kCpu = 64,
  kSettingsField = 128,
  kSuccessRate = 256,
  kRecordVersionField = 512,
  kBestFitness = 1,
  kFirstSuccess = 2,
  kRestarts = 4,
  kRunWinner = 8,
  kLastBest = 16,
  kBestRuleField = 32,
  kWinnerRun = 1,
  kWinnerGeneration = 2,
  kChromosome = 4,
  kExpression = 8,
  kHex = 1,
  kClassified = 2,
  kRuleRows = 4,
  kShare = 8,
};

struct Level {
  Frame frame;
  std::string key;  // of the value being read, in an object
  unsigned seen = 0;
};

// Reads a line straight into a record as the parser goes, without building a
// tree of JSON values: tearing such a tree down allocates, which must not
// happen while memory runs out. Every callback returns false to stop at the
// first problem, kept in `error`.
struct RecordReader {
  ExecutionRecord record;
  std::vector<Level> levels;
  bool started = false;
  std::string error;
  // The first run holding a field of version 2, and the first lacking one:
  // "record" may come after "runs", so both wait for the end of the line.
  std::string firstWithIndividuals;
  std::string firstLackingIndividuals;
  // The first run holding "best_rule" and the first lacking it: whether it
  // belongs waits for the settings, which may come after "runs".
  std::optional<std::size_t> firstWithBestRule;
  std::optional<std::size_t> firstLackingBestRule;

  bool Fail(std::string message) {
    if (error.empty()) error = std::move(message);
    return false;
  }
  static std::string Quoted(const std::string& name) { return "\"" + name + "\""; }
  std::string InRun() const { return " in run " + std::to_string(record.runs.size() - 1); }

  bool Mark(Level& at, unsigned field) {
    if (at.seen & field) return Fail("field " + Quoted(at.key) + " appears twice");
    at.seen |= field;
    return true;
  }
  bool Integer(const Value& v, const std::string& name, std::int64_t hi, std::int64_t& out) {
    if (v.kind != Kind::kInteger) return Fail("field " + Quoted(name) + " is not an integer");
    if (v.tooLarge || v.integer < 0 || v.integer > hi) return Fail("field " + Quoted(name) + " is out of range");
    out = v.integer;
    return true;
  }
  bool Text(const Value& v, const std::string& name, std::string& out) {
    if (v.kind != Kind::kString) return Fail("field " + Quoted(name) + " is not a string");
    out = std::move(*v.text);
    return true;
  }
  bool Enter(Frame frame) {
    levels.push_back({frame, {}, 0});
    return true;
  }
  // A field this reader does not know: passed over, with whatever it holds.
  bool Skip(const Value& v) {
    if (v.kind == Kind::kObject || v.kind == Kind::kArray) levels.push_back({Frame::kSkipped, {}, 0});
    return true;
  }

  // One setting of "settings", held to the same ranges as on the command line;
  // the limits that depend on other settings wait for the end of the object.
  bool Setting(const Value& v, Level& at) {
    try {
      ReadSettingsField(*record.settings, at.seen, at.key,
                        v.kind == Kind::kString                   ? json(*v.text)
                        : v.kind == Kind::kInteger && !v.tooLarge ? json(v.integer)
                        : v.kind == Kind::kFloat                  ? json(v.number)
                                                                  : json());
    } catch (const LabError& e) {
      return Fail(e.text);
    }
    return true;
  }

  bool SettingsComplete(unsigned seen) {
    try {
      FinishSettings(*record.settings, seen);
    } catch (const LabError& e) {
      return Fail(e.text);
    }
    return true;
  }

  // The value of one field of the record object.
  bool TakeRecordField(const Value& v, Level& at) {
    std::int64_t n = 0;
    if (at.key == "seed") {
      if (!Mark(at, kSeed) || !Integer(v, at.key, kSeedMax, n)) return false;
      record.seed = static_cast<std::uint32_t>(n);
    } else if (at.key == "record") {
      return Mark(at, kRecordVersionField) && TakeRecordVersion(v);
    } else if (at.key == "settings") {
      if (!Mark(at, kSettingsField)) return false;
      if (v.kind != Kind::kObject) return Fail("field \"settings\" is not an object");
      record.settings.emplace();
      return Enter(Frame::kSettings);
    } else if (at.key == "successful_runs") {
      if (!Mark(at, kSuccessfulRuns) || !Integer(v, at.key, kIntMax, n)) return false;
      record.successfulRuns = static_cast<int>(n);
    } else if (at.key == "runs") {
      if (!Mark(at, kRunsField)) return false;
      if (v.kind != Kind::kArray) return Fail("field \"runs\" is not an array");
      return Enter(Frame::kRuns);
    } else if (at.key == "first_winner") {
      if (!Mark(at, kFirstWinner)) return false;
      if (v.kind == Kind::kNull) return true;
      if (v.kind != Kind::kObject) return Fail("expected an object holding \"run\"");
      record.firstWinner.emplace();
      return Enter(Frame::kWinner);
    } else if (at.key == "version") {
      std::string version;
      if (!Mark(at, kVersion) || !Text(v, at.key, version)) return false;
      record.version = std::move(version);
    } else if (at.key == "success_rate") {
      if (!Mark(at, kSuccessRate)) return false;
      if (v.kind != Kind::kInteger && v.kind != Kind::kFloat) return Fail("field \"success_rate\" is not a number");
      record.statedSuccessRate = v.number;
    } else if (at.key == "elapsed_seconds" || at.key == "cpu_seconds") {
      return TakeTime(v, at);
    } else {
      return Skip(v);
    }
    return true;
  }

  // "record": only lines of version 2 on state one.
  bool TakeRecordVersion(const Value& v) {
    if (v.kind != Kind::kInteger) return Fail("field \"record\" is not an integer");
    if (v.tooLarge || v.integer > kRecordVersion)
      return Fail("the line is a record of version " +
                  (v.tooLarge ? "above " + std::to_string(kRecordVersion) : std::to_string(v.integer)) +
                  ", newer than this gep-lab reads (versions 1 to " + std::to_string(kRecordVersion) +
                  "): read it with the gep-lab that wrote it or a later one");
    if (v.integer < 2)
      return Fail("field \"record\" is " + std::to_string(v.integer) +
                  ", which no line states: a record of version 1 has no \"record\"");
    record.recordVersion = static_cast<int>(v.integer);
    return true;
  }

  // "elapsed_seconds" or "cpu_seconds" of the record: a time an execution can
  // take, so that sums and minutes of them stay numbers.
  bool TakeTime(const Value& v, Level& at) {
    const bool elapsed = at.key == "elapsed_seconds";
    if (!Mark(at, elapsed ? kElapsed : kCpu)) return false;
    const bool number = v.kind == Kind::kInteger || v.kind == Kind::kFloat;
    if (!number || !std::isfinite(v.number) || v.number < 0.0 || v.number > kMaxSeconds)
      return Fail("field " + Quoted(at.key) + " is not a number of seconds from 0 to " + Scalar(kMaxSeconds));
    (elapsed ? record.elapsedSeconds : record.cpuSeconds.emplace()) = v.number;
    return true;
  }

  // One element of "runs".
  bool TakeRun(const Value& v) {
    if (v.kind != Kind::kObject) return Fail("expected an object holding \"best_fitness\"");
    record.runs.emplace_back();
    return Enter(Frame::kRun);
  }

  // The value of one field of a run.
  bool TakeRunField(const Value& v, Level& at) {
    RunRecord& run = record.runs.back();
    std::int64_t n = 0;
    if (at.key == "best_fitness") {
      if (!Mark(at, kBestFitness)) return false;
      if (v.kind != Kind::kArray) return Fail("field \"best_fitness\" is not an array");
      return Enter(Frame::kFitness);
    }
    if (at.key == "first_success") {
      if (!Mark(at, kFirstSuccess)) return false;
      if (v.kind == Kind::kNull) return true;
      if (!Integer(v, at.key, kIntMax, n)) return false;
      run.firstSuccess = static_cast<int>(n);
      return true;
    }
    if (at.key == "restarts") {
      if (!Mark(at, kRestarts) || !Integer(v, at.key, kIntMax, n)) return false;
      run.restarts = static_cast<int>(n);
      return true;
    }
    if (at.key == "winner") {
      if (!Mark(at, kRunWinner)) return false;
      if (v.kind == Kind::kNull) return true;
      if (v.kind != Kind::kObject) return Fail("field \"winner\" is neither an object nor null" + InRun());
      run.winner.emplace();
      return Enter(Frame::kRunWinner);
    }
    if (at.key == "last_best") {
      if (!Mark(at, kLastBest)) return false;
      if (v.kind != Kind::kObject) return Fail("field \"last_best\" is not an object" + InRun());
      run.lastBest.emplace();
      return Enter(Frame::kLastBest);
    }
    if (at.key == "best_rule") {
      if (!Mark(at, kBestRuleField)) return false;
      if (v.kind != Kind::kObject) return Fail("field \"best_rule\" is not an object" + InRun());
      run.bestRule.emplace();
      return Enter(Frame::kBestRule);
    }
    return Skip(v);
  }

  // The value of one field of a run's "best_rule".
  bool TakeBestRuleField(const Value& v, Level& at) {
    BestRule& best = *record.runs.back().bestRule;
    std::int64_t n = 0;
    if (at.key == "hex") {
      std::string hex;
      if (!Mark(at, kHex) || !Text(v, at.key, hex)) return false;
      const std::optional<Rule> rule = RuleFromHex(hex);
      if (!rule) return Fail("field \"hex\" of \"best_rule\" is not 32 hex digits" + InRun());
      best.rule = *rule;
      return true;
    }
    if (at.key == "classified" || at.key == "rows") {
      const bool classified = at.key == "classified";
      if (!Mark(at, classified ? kClassified : kRuleRows) || !Integer(v, at.key, kIntMax, n)) return false;
      (classified ? best.classified : best.rows) = static_cast<int>(n);
      return true;
    }
    if (at.key == "share") {
      if (!Mark(at, kShare)) return false;
      if (v.kind != Kind::kInteger && v.kind != Kind::kFloat)
        return Fail("field \"share\" of \"best_rule\" is not a number" + InRun());
      best.statedShare = v.number;
      return true;
    }
    return Skip(v);
  }

  // The value of one field of a run's "winner" or "last_best".
  bool TakeIndividualField(const Value& v, Level& at, RunIndividual& individual) {
    std::int64_t n = 0;
    if (at.key == "generation") {
      if (!Mark(at, kWinnerGeneration) || !Integer(v, at.key, kIntMax, n)) return false;
      individual.generation = static_cast<int>(n);
      return true;
    }
    if (at.key == "chromosome" || at.key == "expression")
      return Mark(at, at.key == "chromosome" ? kChromosome : kExpression) &&
             Text(v, at.key, at.key == "chromosome" ? individual.chromosome : individual.expression);
    return Skip(v);
  }

  // At the end of a run: whether it holds the fields of version 2, for the
  // check at the end of the record.
  void NoteIndividuals(unsigned seen) {
    const std::size_t run = record.runs.size() - 1;
    if (firstWithIndividuals.empty() && (seen & (kRunWinner | kLastBest | kBestRuleField)))
      firstWithIndividuals = "run " + std::to_string(run) + " holds \"" +
                             ((seen & kRunWinner)  ? "winner"
                              : (seen & kLastBest) ? "last_best"
                                                   : "best_rule") +
                             "\"";
    if (!firstWithBestRule && (seen & kBestRuleField)) firstWithBestRule = run;
    if (!firstLackingBestRule && !(seen & kBestRuleField)) firstLackingBestRule = run;
    if (firstLackingIndividuals.empty() && (seen & (kRunWinner | kLastBest)) != (kRunWinner | kLastBest))
      firstLackingIndividuals = std::string("missing field \"") + ((seen & kRunWinner) ? "last_best" : "winner") +
                                "\" in run " + std::to_string(run);
  }

  // Version 1 lines hold no run's individuals, version 2 lines every run's.
  bool CheckVersionFields(unsigned seen) {
    if (!(seen & kRecordVersionField)) {
      record.recordVersion = 1;
      if (!firstWithIndividuals.empty())
        return Fail(firstWithIndividuals + ", a field of records of version 2, but the line states no \"record\"");
      return true;
    }
    if (!firstLackingIndividuals.empty())
      return Fail(firstLackingIndividuals + ", which a record of version " + std::to_string(record.recordVersion) +
                  " holds");
    return true;
  }

  // A record of density fitness holds "best_rule" in every run, any other
  // record in none.
  bool CheckBestRules() {
    const bool density = record.settings && record.settings->fitness == FitnessKind::kDensity;
    if (density && firstLackingBestRule)
      return Fail("missing field \"best_rule\" in run " + std::to_string(*firstLackingBestRule) +
                  ", which a record of fitness=density holds");
    if (!density && firstWithBestRule)
      return Fail("run " + std::to_string(*firstWithBestRule) +
                  " holds \"best_rule\", which only a record of fitness=density holds");
    return true;
  }

  // One element of a run's "best_fitness".
  bool TakeFitness(const Value& v) {
    if (v.kind != Kind::kInteger || v.tooLarge || v.integer < 0 || v.integer > kMaxFitness)
      return Fail("\"best_fitness\" holds a value that is not a fitness" + InRun());
    // The settings may come later; no settings allow more generations than this.
    if (record.runs.back().bestFitness.size() >= static_cast<std::size_t>(kMostGenerations))
      return Fail("\"best_fitness\" holds more than " + std::to_string(kMostGenerations) + " generations" + InRun());
    record.runs.back().bestFitness.push_back(static_cast<int>(v.integer));
    return true;
  }

  // The value of one field of "first_winner".
  bool TakeWinnerField(const Value& v, Level& at) {
    Winner& winner = *record.firstWinner;
    std::int64_t n = 0;
    if (at.key == "run" || at.key == "generation") {
      if (!Mark(at, at.key == "run" ? kWinnerRun : kWinnerGeneration) || !Integer(v, at.key, kIntMax, n)) return false;
      (at.key == "run" ? winner.run : winner.generation) = static_cast<int>(n);
      return true;
    }
    if (at.key == "chromosome" || at.key == "expression")
      return Mark(at, at.key == "chromosome" ? kChromosome : kExpression) &&
             Text(v, at.key, at.key == "chromosome" ? winner.chromosome : winner.expression);
    return Skip(v);
  }

  // Every value the parser hands over, at whatever level it stands.
  bool Take(const Value& v) {
    if (levels.empty()) {
      if (started || v.kind != Kind::kObject) return Fail("not a JSON object");
      started = true;
      return Enter(Frame::kRecord);
    }
    if ((v.kind == Kind::kObject || v.kind == Kind::kArray) && levels.size() >= kMaxNesting)
      return Fail("a value is nested more than " + std::to_string(kMaxNesting) + " levels deep");
    Level& at = levels.back();
    switch (at.frame) {
      case Frame::kRecord: return TakeRecordField(v, at);
      case Frame::kSettings: return Setting(v, at);
      case Frame::kRuns: return TakeRun(v);
      case Frame::kRun: return TakeRunField(v, at);
      case Frame::kFitness: return TakeFitness(v);
      case Frame::kWinner: return TakeWinnerField(v, at);
      case Frame::kRunWinner: return TakeIndividualField(v, at, *record.runs.back().winner);
      case Frame::kLastBest: return TakeIndividualField(v, at, *record.runs.back().lastBest);
      case Frame::kBestRule: return TakeBestRuleField(v, at);
      case Frame::kSkipped: return Skip(v);
    }
    return true;
  }

  bool Missing(unsigned seen, std::initializer_list<std::pair<unsigned, const char*>> fields,
               const std::string& where = {}) {
    for (const auto& [bit, name] : fields)
      if (!(seen & bit)) return Fail("missing field " + Quoted(name) + where);
    return true;
  }

  bool End() {
    const Level done = levels.back();
    levels.pop_back();
    switch (done.frame) {
      case Frame::kRecord:
        return Missing(done.seen, {{kSeed, "seed"},
                                   {kSuccessfulRuns, "successful_runs"},
                                   {kRunsField, "runs"},
                                   {kFirstWinner, "first_winner"},
                                   {kElapsed, "elapsed_seconds"}}) &&
               CheckVersionFields(done.seen) && CheckBestRules();
      case Frame::kSettings: return SettingsComplete(done.seen);
      case Frame::kRun: {
        NoteIndividuals(done.seen);
        return Missing(done.seen,
                       {{kBestFitness, "best_fitness"}, {kFirstSuccess, "first_success"}, {kRestarts, "restarts"}});
      }
      case Frame::kRunWinner:
      case Frame::kLastBest:
        return Missing(
            done.seen, {{kWinnerGeneration, "generation"}, {kChromosome, "chromosome"}, {kExpression, "expression"}},
            std::string(" of \"") + (done.frame == Frame::kRunWinner ? "winner" : "last_best") + "\"" + InRun());
      case Frame::kBestRule:
        return Missing(done.seen, {{kHex, "hex"}, {kClassified, "classified"}, {kRuleRows, "rows"}, {kShare, "share"}},
                       " of \"best_rule\"" + InRun());
      case Frame::kWinner:
        return Missing(done.seen, {{kWinnerRun, "run"},
                                   {kWinnerGeneration, "generation"},
                                   {kChromosome, "chromosome"},
                                   {kExpression, "expression"}});
      default: return true;
    }
  }

  // The parser's interface.
  bool null() { return Take({Kind::kNull}); }
  bool boolean(bool) { return Take({Kind::kBoolean}); }
  bool number_integer(std::int64_t n) { return Take({Kind::kInteger, n, false, static_cast<double>(n)}); }
  bool number_unsigned(std::uint64_t n) {
    const bool large = n > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    return Take({Kind::kInteger, large ? 0 : static_cast<std::int64_t>(n), large, static_cast<double>(n)});
  }
  bool number_float(double x, const std::string&) { return Take({Kind::kFloat, 0, false, x}); }
  bool string(std::string& text) { return Take({Kind::kString, 0, false, 0.0, &text}); }
  bool binary(json::binary_t&) { return Take({Kind::kString}); }
  bool start_object(std::size_t) { return Take({Kind::kObject}); }
  bool key(std::string& name) {
    levels.back().key = std::move(name);
    return true;
  }
  bool end_object() { return End(); }
  bool start_array(std::size_t) { return Take({Kind::kArray}); }
  bool end_array() { return End(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
    // Drop the library's "[json.exception.parse_error.101] " tag, and its line
    // number, which counts within this one line.
    std::string what = e.what();
    if (const auto tag = what.find("] "); tag != std::string::npos) what.erase(0, tag + 2);
    if (const auto line = what.find("at line 1, "); line != std::string::npos) what.erase(line + 3, 8);
    return Fail("not valid JSON: " + what);
  }
};

// Written as version 2 when the runs carry their individuals; a record made
// without them, read from an older line or put together by hand, stays a line
// of version 1, which every reader still takes.
bool WritesIndividuals(const ExecutionRecord& record) {
  return record.recordVersion >= 2 && std::any_of(record.runs.begin(), record.runs.end(), [](const RunRecord& run) {
           return run.winner.has_value() || run.lastBest.has_value();
         });
}

std::string IndividualJson(const std::optional<RunIndividual>& individual) {
  if (!individual) return "null";
  return "{\"generation\":" + std::to_string(individual->generation) +
         ",\"chromosome\":" + Scalar(individual->chromosome) + ",\"expression\":" + Scalar(individual->expression) +
         "}";
}

std::string BestRuleJson(const BestRule& best) {
  return "{\"hex\":" + Scalar(RuleHex(best.rule)) + ",\"classified\":" + std::to_string(best.classified) +
         ",\"rows\":" + std::to_string(best.rows) + ",\"share\":" + Scalar(best.Share()) + "}";
}

}  // namespace

// The line is put together as text, with the library formatting only single
// values: destroying a tree of JSON values allocates, and a tree torn down
// while memory runs out would end the process instead of reporting it.
std::string ToJsonLine(const ExecutionRecord& record) {
  std::string line = "{\"seed\":" + std::to_string(record.seed);
  const bool individuals = WritesIndividuals(record);
  if (individuals) line += ",\"record\":" + std::to_string(kRecordVersion);
  if (record.settings) {
    line += ",\"settings\":" + SettingsJson(*record.settings);
  }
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
    line += "],\"restarts\":" + std::to_string(run.restarts);
    if (individuals)
      line += ",\"winner\":" + IndividualJson(run.winner) + ",\"last_best\":" + IndividualJson(run.lastBest);
    if (individuals && run.bestRule) line += ",\"best_rule\":" + BestRuleJson(*run.bestRule);
    line += "}";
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
  // The parser takes a NUL for the end of its input and would pass what follows.
  if (line.find('\0') != std::string_view::npos) throw LabError("the line holds a NUL byte");
  RecordReader reader;
  const bool complete = json::sax_parse(line, &reader);
  // Messages quote keys and text of the line, which may hold anything.
  if (!reader.error.empty()) throw LabError(VisibleText(reader.error));
  if (!complete) throw LabError("not valid JSON");
  return std::move(reader.record);
}

}  // namespace gep::lab
