// Sweeps of variants listed whole, by --design files and --variant options:
// the checks before any work, the listed order, and shards and resumes that
// give back the whole sweep.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "lab/commands/sweep_command.hpp"
#include "lab/record_lines.hpp"
#include "lab/records/record_json.hpp"
#include "lab/run_lab.hpp"
#include "lab/settings/settings_codec.hpp"
#include "lab/settings/variant_line.hpp"
#include "lab/unsolved_line.hpp"
#include "lab/without_times.hpp"
#include "support/files.hpp"

namespace gep::lab {
namespace {

namespace fs = std::filesystem;
using test_support::ReadFile;
using test_support::TempDir;
using test_support::WriteFile;

// Each test gets its own temporary directory: Path names a file in it, Snapshot captures every
// file's contents so a test can show that nothing was written, and RunSweep puts "sweep" in front
// of the arguments before handing them to RunLabWith.
class SweepListedTest : public testing::Test {
 protected:
  // Asserting here stops the test before its body runs if the temporary directory could not be
  // made.
  void SetUp() override { ASSERT_TRUE(dir_.Valid()); }
  std::string Path(const std::string& name) const { return dir_.File(name); }
  std::map<std::string, std::string> Snapshot() const { return test_support::DirectorySnapshot(dir_.Path()); }
  // The arguments are taken by value, so putting "sweep" at the front leaves the caller's vector
  // unchanged.
  LabResult RunSweep(std::vector<std::string> args) const {
    args.insert(args.begin(), "sweep");
    return RunLabWith(args);
  }
  TempDir dir_;
};

// Each case is a faulty list. Every one must exit with status 2, print nothing on standard output,
// write one error line that starts with the case's message, and leave the directory as it was.
TEST_F(SweepListedTest, BadListsExitTwoBeforeAnyWorkNamingTheVariant) {
  const std::string design = Path("d.txt");
  WriteFile(design, "# two sizes\nhead=5\n\ngenes=1 linking=O   # one gene joins nothing\n");
  const std::string repeated = Path("repeated.txt");
  // Two different variants. The file also serves as a clash with --output, and its second line
  // clashes with --variant head=7.
  WriteFile(repeated, "head=5\nhead=7\n");
  const std::string empty = Path("empty.txt");
  // Holds only a comment, so the file lists no variant.
  WriteFile(empty, "# to do\n");
  const struct {
    std::vector<std::string> args;
    std::string says;
  } cases[] = {
      {{"--design", design}, design + ":4: linking=O"},
      {{"--design", Path("none.txt")}, "cannot read --design " + Path("none.txt") + ": No such file or directory"},
      {{"--design", dir_.Path().string()}, "cannot read --design " + dir_.Path().string() + ": it is a directory"},
      {{"--design", empty}, "--design " + empty + " lists no variant"},
      {{"--design", repeated, "--output", repeated},
       "--design " + repeated + " is also --output " + repeated +
           ", and the sweep would write its records over the study: give another --output"},
      {{"--design", repeated, "--variant", "head=7"},
       repeated + ":2 and --variant 'head=7' are the same variant, head=7, and a sweep runs each variant once"},
      {{"--variant", "head=15", "--variant", ""}, "--variant 'head=15' and --variant '' are the same variant, classic"},
      {{"--variant", "head=5", "--vary", "head=7,9"},
       "--variant 'head=5': setting head is given twice (head=5 in this variant and --vary head=7,9); head must be "
       "3..21"},
      {{"--set", "population=50", "--variant", "head=5", "--variant", "population=60"},
       "--variant 'population=60': setting population is given twice (--set population=50 and population=60 in "
       "this variant)"},
      {{"--variant", "head=5", "--variant", "head=3"}, "--variant 'head=3': insertion-sequence transposition"},
      {{"--variant", "classic runs=2"}, "--variant 'classic runs=2': classic stands alone"},
  };
  // Seeds 1-3 go first. An --output in the temporary directory is added only when the case gives
  // none, so the case that names the design as --output keeps its own.
  for (const auto& c : cases) {
    std::vector<std::string> args = {"--seeds", "1-3"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    if (std::find(args.begin(), args.end(), "--output") == args.end()) args.insert(args.end(), {"--output", Path("s")});
    SCOPED_TRACE(c.says);
    const auto before = Snapshot();
    const LabResult r = RunSweep(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    // "gep-lab: error: " is 16 characters, so this compares the prefix and exactly as many
    // characters as the expected message. Any further explanation after it goes unchecked.
    EXPECT_EQ(r.err.substr(0, 16 + c.says.size()), "gep-lab: error: " + c.says);
    // Exactly one line end: the whole error is a single line.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(Snapshot(), before) << "a file was made or changed";
  }
}

// Runs the built engine: each listed variant runs as a sweep of it alone
// would, in the order listed, the design's before --variant's.
TEST_F(SweepListedTest, ListedVariantsRunInTheirOrderAsEachAloneWould) {
  const std::string design = Path("d.txt");
  WriteFile(design, "# the head first\nhead=5\n");
  // Two seeds, two runs, three generations and two jobs keep the real engine's work small.
  const std::vector<std::string> small = {"--seeds", "1-2", "--set", "runs=2", "--set", "generations=3", "--jobs", "2"};
  // Named as a sweep names it, in the order of the settings.
  const std::string population = "population=20 is_transpositions=5 root_transpositions=5 recombinations=20";
  std::vector<std::string> args = small;
  // --variant comes before --design here, yet the design's variant is expected to run first.
  args.insert(args.end(), {"--variant", population, "--design", design});
  const LabResult listed = RunSweep(args);
  ASSERT_EQ(listed.status, 0) << listed.err;
  const std::vector<std::string> lines = LinesOf(listed.out);
  // Two variants times two seeds gives four records.
  ASSERT_EQ(lines.size(), 4u);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const ExecutionRecord record = ParseJsonLine(lines[i]);
    // For i = 0..3, i % 2 gives 0, 1, 0, 1, so the seeds run 1, 2, 1, 2: seeds vary fastest,
    // inside each variant.
    EXPECT_EQ(record.seed, 1 + i % 2);
    ASSERT_TRUE(record.settings);
    // The --set settings lead each name. Records 0 and 1 belong to the design's head=5, and
    // records 2 and 3 to the --variant.
    EXPECT_EQ(DescribeSettings(*record.settings), "runs=2 generations=3 " + (i < 2 ? "head=5" : population));
  }
  std::string alone;
  for (const std::string& variant : {std::string("head=5"), population}) {
    args = small;
    // Each variant is rebuilt as --set options of a plain sweep. The outputs are joined in the
    // same order as the listed sweep.
    for (const std::string& setting : ReadVariantOption(variant).settings) args.insert(args.end(), {"--set", setting});
    const LabResult r = RunSweep(args);
    ASSERT_EQ(r.status, 0) << r.err;
    alone += r.out;
  }
  // Once the times are stripped, the listed sweep must match the two single sweeps byte for byte.
  EXPECT_EQ(WithoutTimes(listed.out), WithoutTimes(alone));
}

TEST_F(SweepListedTest, ShardsOfAListedSweepNameItsVariantsInOrderAndMergeIntoTheWhole) {
  const std::string design = Path("d.txt");
  // head=7 is listed first, so the listed order, not a sorted one, must reach the header and the
  // records.
  WriteFile(design, "head=7\nhead=5  # listed after 7, unlike --vary head=5,7 sorted\n");
  const auto sweep = [&](std::vector<std::string> extra) {
    std::vector<std::string> args = {"--seeds", "1-3",   "--jobs",        "2",        "--set",
                                     "runs=2",  "--set", "generations=3", "--design", design};
    args.insert(args.end(), extra.begin(), extra.end());
    const LabResult r = RunSweep(args);
    EXPECT_EQ(r.status, 0) << r.err;
  };
  // The unsharded sweep is the reference the shards must add up to.
  sweep({"--output", Path("whole.jsonl")});
  std::string merged;
  std::vector<std::string> files;
  for (const char* k : {"1", "2", "3"}) {
    files.push_back(Path(std::string("s") + k + ".jsonl"));
    sweep({"--shard", std::string(k) + "/3", "--output", files.back()});
    std::vector<std::string> lines = LinesOf(ReadFile(files.back()));
    ASSERT_FALSE(lines.empty());
    // Each shard's first line is a header naming the seed range, the variants in listed order, and
    // that shard.
    EXPECT_EQ(lines.front(), std::string(R"({"sweep":{"seeds":"1-3","variants":["runs=2 generations=3 head=7",)"
                                         R"("runs=2 generations=3 head=5"],"shard":")") +
                                 k + "/3\"}}");
    // Index 0 is the header, so only the record lines are collected, shard after shard.
    for (std::size_t i = 1; i < lines.size(); ++i) merged += lines[i] + "\n";
  }
  // Three seeds times two variants gives six records in all. Because shards 1, 2, 3 joined in
  // order must equal the whole file, each shard holds a consecutive stretch of the sweep.
  EXPECT_EQ(LinesOf(merged).size(), 6u);
  EXPECT_EQ(WithoutTimes(merged), WithoutTimes(ReadFile(Path("whole.jsonl"))));
  // summary must accept the three shard files together, and compare must find them in agreement
  // with the whole.
  const LabResult summary = RunLabWith({"summary", files[0], files[1], files[2]});
  EXPECT_EQ(summary.status, 0) << summary.err;
  const LabResult compare = RunLabWith({"compare", files[0], files[1], files[2], "--to", Path("whole.jsonl")});
  EXPECT_EQ(compare.status, 0) << compare.out << compare.err;
}

TEST_F(SweepListedTest, AStoppedListedSweepSaysHowToGoOnAndResumesToTheWholeSweep) {
  const std::string design = Path("d.txt");
  // The design's single variant sets two settings on one line.
  WriteFile(design, "head=7 population=50\n");
  const std::string output = Path("s.jsonl");
  SweepOptions options;
  // Seeds 1 to 6 over three variants (the design's, head=5 and the empty one) make 18 executions.
  options.seeds = {1, 6};
  options.set = {"runs=3"};
  options.designs = {design};
  options.variants = {"head=5", ""};
  options.jobs = 1;
  options.output = output;
  // listed mirrors the three variants in listed order. Each carries runs=3 from --set, and the
  // third keeps every other default, as the empty variant does.
  std::vector<Shape> listed(3);
  for (Shape& variant : listed) variant.runs = 3;
  listed[0].head = 7;
  listed[0].population = 50;
  listed[1].head = 5;
  std::atomic<int> stop = 0;
  const auto stopping = [&](const Shape& variant, std::uint32_t seed) {
    if (variant == listed[1] && seed == 2) stop = SIGINT;  // the 8th of 18
    // UnsolvedLine builds a record without running the engine.
    return UnsolvedLine(variant, seed);
  };
  std::ostringstream out, err;
  // With one job the order of executions is fixed. A stop makes Sweep return 128 plus the signal.
  ASSERT_EQ(Sweep(options, {nullptr, &out, &err, false}, stop, stopping), 128 + SIGINT);
  // The empty variant must come back quoted as '' so that a shell passes it as an empty argument.
  EXPECT_NE(err.str().find("gep-lab: to go on: gep-lab sweep --seeds 1-6 --set runs=3 --design " + design +
                           " --variant head=5 --variant '' --output " + output + " --resume --jobs 1\n"),
            std::string::npos)
      << err.str();

  // Each pair holds a variant's index in listed and a seed.
  std::vector<std::pair<std::size_t, std::uint32_t>> ran;
  const std::atomic<int> noStop = 0;
  options.resume = true;
  std::ostringstream err2;
  ASSERT_EQ(Sweep(options, {nullptr, &out, &err2, false}, noStop,
                  [&](const Shape& variant, std::uint32_t seed) {
                    // A variant not found in listed gets the index listed.size(), which the checks
                    // below would expose.
                    ran.emplace_back(std::find(listed.begin(), listed.end(), variant) - listed.begin(), seed);
                    return UnsolvedLine(variant, seed);
                  }),
            0)
      << err2.str();
  ASSERT_FALSE(ran.empty());
  // Pairs compare variant first and then seed. The execution at (1, 2) raised the stop but still
  // finished, so the first rerun must come no earlier than (1, 3).
  EXPECT_GE(ran.front(), std::make_pair(std::size_t{1}, std::uint32_t{3})) << "a record found ran again";
  // The resume runs to the end: the empty variant with seed 6.
  EXPECT_EQ(ran.back(), std::make_pair(std::size_t{2}, std::uint32_t{6}));
  std::string whole;
  for (const Shape& variant : listed)
    for (std::uint32_t seed = 1; seed <= 6; ++seed) whole += UnsolvedLine(variant, seed) + "\n";
  // The finished file holds exactly the 18 records, variant by variant in listed order, with each
  // seed 1 to 6.
  EXPECT_EQ(ReadFile(output), whole);
}

TEST(SweepListedHelp, ShowsBothFormsOfAList) {
  const LabResult r = RunLabWith({"sweep", "--help"});
  EXPECT_EQ(r.status, 0);
  // Both forms of a list, --variant and --design, must be named in the help.
  EXPECT_NE(r.out.find("--variant 'NAME=VALUE ...'"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("--design FILE"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace gep::lab
