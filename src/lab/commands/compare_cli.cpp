#include <memory>
#include <vector>

#include "lab/commands/sub_command.hpp"
#include "lab/common/lab_error.hpp"
#include "lab/common/visible_text.hpp"
#include "lab/records/compare.hpp"

namespace gep::lab {
namespace {

struct CompareArguments {
  std::vector<std::string> files, to;
  bool subset = false;
};

}  // namespace

SubCommand AddCompareCommand(CLI::App& app, const LabConsole& console) {
  const auto given = std::make_shared<CompareArguments>();
  CLI::App* compare = app.add_subcommand(
      "compare",
      "Whether two sweep files hold the same records, times and versions aside: status 0 if so, 1 if not. With "
      "--subset, whether every record of the first is in the second.");
  compare->add_option("files", given->files, "Two sweep files, or with --to the files of one side; - is standard input")
      ->required()
      ->type_name("FILE");
  compare->add_option("--to", given->to, "The files of the other side; each side's files are read joined, as shards")
      ->type_name("FILE");
  compare->add_flag("--subset", given->subset,
                    "Every record of the first side must be in the second, in any order, and agree; the second's "
                    "other records are counted");
  return {compare, [given, &console] {
            if (given->to.empty() && given->files.size() != 2)
              throw LabError("compare takes two files, or the files of one side and --to the files of the other");
            const Comparison comparison =
                given->to.empty()
                    ? CompareSweepFiles(given->files[0], given->files[1], *console.in, console.err, given->subset)
                    : CompareSweepSets(given->files, given->to, *console.in, console.err, given->subset);
            // The verdict names the files as they were given.
            *console.out << TerminalSafeText(comparison.verdict) << '\n';
            return comparison.same ? 0 : 1;
          }};
}

}  // namespace gep::lab
