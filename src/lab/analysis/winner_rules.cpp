#include "lab/analysis/winner_rules.hpp"

#include <algorithm>
#include <map>

#include "expression/translation.hpp"
#include "lab/analysis/summary_variants.hpp"
#include "lab/analysis/variant_names.hpp"
#include "lab/common/lab_error.hpp"
#include "lab/records/chromosome_rule.hpp"
#include "lab/records/sweep_files.hpp"

namespace gep::lab {
namespace {

// The winner's program, checked against its chromosome's rule.
WordProgram WinnerProgram(std::string_view chromosome, const Shape& shape) {
  const auto geneLength = static_cast<std::size_t>(GeneLength(shape.head));
  if (chromosome.size() != geneLength * static_cast<std::size_t>(shape.genes))
    throw LabFailure("a chromosome of " + std::to_string(chromosome.size()) + " symbols is not " +
                     std::to_string(shape.genes) + " genes of head " + std::to_string(shape.head));
  WordProgram program = ProgramOfChromosome(chromosome, shape);
  // Two readings of one chromosome: should they ever part, the measurement
  // would be of some other rule than the winner's.
  if (RuleOfProgram(program) != RuleOfChromosome(chromosome, shape))
    throw LabFailure("the program of chromosome " + std::string(chromosome) + " computes another rule than it");
  return program;
}

}  // namespace

WinnerRules ReadWinnerRules(const std::string& path, std::istream* standardInput, std::ostream& notes) {
  struct Found {
    std::size_t variant;
    std::uint32_t seed;
    std::string chromosome;
  };
  std::vector<Shape> variants;  // in the order first met
  std::map<Shape, SeedCoverage> seeds;
  std::vector<Found> found;
  std::uint64_t records = 0, withoutWinner = 0;
  const std::vector<std::string> paths = {path};
  ReadSweepLines(
      paths,
      [&](const SweepLine& line) {
        const Shape& settings = SettingsOf(line.record);
        if (const auto before = seeds[settings].Add(line.record.seed, line.place))
          throw LabError(RepeatedSeed(line, *before, paths, standardInput));
        ++records;
        if (!line.record.firstWinner) {
          ++withoutWinner;
          return;
        }
        const auto variant =
            static_cast<std::size_t>(std::find(variants.begin(), variants.end(), settings) - variants.begin());
        if (variant == variants.size()) variants.push_back(settings);
        found.push_back({variant, line.record.seed, line.record.firstWinner->chromosome});
      },
      standardInput, nullptr, &notes);
  const std::string name = path == "-" ? "standard input" : path;
  if (records == 0) throw LabError("no execution records in " + name);
  if (found.empty())
    throw LabError("no winner in " + name + ": none of its " + std::to_string(records) +
                   (records == 1 ? " record" : " records") + " solved the target");

  const std::vector<std::string> names = VariantNames(variants);
  WinnerRules winners;
  winners.withoutWinner = withoutWinner;
  for (const Found& f : found) {
    const Shape& shape = variants[f.variant];
    WordProgram program = WinnerProgram(f.chromosome, shape);
    const Rule rule = RuleOfProgram(program);
    winners.rules.push_back({rule, std::move(program), names[f.variant] + " seed " + std::to_string(f.seed)});
  }
  return winners;
}

}  // namespace gep::lab
