// Records are never lost: a resume keeps every record it finds and extends
// the file, an existing file of records is never replaced silently, one sweep
// at a time writes an output, and a failure part way keeps what was done.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "lab/commands/sweep_command.hpp"
#include "lab/run_lab.hpp"
#include "lab/without_times.hpp"
#include "support/files.hpp"

namespace gep::lab {
namespace {

namespace fs = std::filesystem;
using test_support::ReadFile;
using test_support::TempDir;
using test_support::WriteFile;

// Few runs of few generations keep real executions fast.
const std::vector<std::string> kFast = {"--set", "runs=2", "--set", "generations=5"};

// Takes args by value, puts "sweep" in front, then adds the fast settings, two jobs and the
// output, so the caller gives only seeds and options.
LabResult FastSweep(std::vector<std::string> args, const std::string& output) {
  args.insert(args.begin(), "sweep");
  args.insert(args.end(), kFast.begin(), kFast.end());
  args.insert(args.end(), {"--jobs", "2", "--output", output});
  return RunLabWith(args);
}

// Returns the text through the end of its lines-th newline: FirstLines("a\nb\nc", 2) is "a\nb\n".
std::string FirstLines(const std::string& text, std::size_t lines) {
  std::size_t end = 0;
  for (std::size_t i = 0; i < lines; ++i) end = text.find('\n', end) + 1;
  return text.substr(0, end);
}

class SweepGrowthTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.Valid()); }
  std::string Path(const std::string& name) const { return dir_.File(name); }
  // Maps each file name in the test directory to its contents, so comparing two snapshots shows
  // whether any file was made, removed or changed.
  std::map<std::string, std::string> Snapshot() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(dir_.Path()))
      files[entry.path().filename().string()] = ReadFile(entry.path());
    return files;
  }
  TempDir dir_;
};

// What earlier sweeps left: a sweep into `file`, cut to its first `keep`
// lines (and half of the next) as an interrupted one leaves it.
struct Earlier {
  std::vector<std::string> args;
  std::string file;
  // Unset keeps the whole file; a value cuts it to that many lines and leaves part of the next one
  // without its line end.
  std::optional<std::size_t> keep = std::nullopt;
};

TEST_F(SweepGrowthTest, AResumeExtendsTheFileToWhatOneSweepOfTheUnionWrites) {
  // Each case holds earlier sweeps, the arguments of the resume, the arguments of a single fresh
  // sweep whose file the resume must match, and the end of the resume's message.
  const struct {
    const char* name;
    std::vector<Earlier> earlier;
    std::vector<std::string> resume;
    std::vector<std::string> fresh;
    const char* says;
  } cases[] = {
      {"more seeds",
       {{{"--seeds", "1-4"}, "s.jsonl"}},
       {"--seeds", "5-6"},
       {"--seeds", "1-6"},
       "0 of 2 records already done, 4 other records kept\n"},
      {"fewer seeds",
       {{{"--seeds", "1-6"}, "s.jsonl"}},
       {"--seeds", "2-3"},
       {"--seeds", "1-6"},
       "2 of 2 records already done, 4 other records kept\n"},
      {"one of the variants, in the file's order",
       {{{"--seeds", "1-4", "--vary", "head=7,5"}, "s.jsonl"}},
       {"--seeds", "2-4", "--set", "head=5"},
       {"--seeds", "1-4", "--vary", "head=7,5"},
       "3 of 3 records already done, 5 other records kept\n"},
      {"another variant",
       {{{"--seeds", "1-3", "--set", "head=5"}, "s.jsonl"}},
       {"--seeds", "1-3", "--set", "head=7"},
       {"--seeds", "1-3", "--vary", "head=5,7"},
       "0 of 3 records already done, 3 other records kept\n"},
      {"a shard, then the whole",
       {{{"--seeds", "1-6", "--shard", "1/2"}, "s.jsonl"}},
       {"--seeds", "1-6"},
       {"--seeds", "1-6"},
       "3 of 6 records already done\n"},
      {"an interrupted shard",
       {{{"--seeds", "1-6", "--shard", "2/2"}, "s.jsonl.partial-12", 2}},
       {"--seeds", "1-6", "--shard", "2/2"},
       {"--seeds", "1-6", "--shard", "2/2"},
       "1 of 3 records already done (1 last line without its line end left out)\n"},
      {"a partial file with more records than asked for",
       {{{"--seeds", "1-6"}, "s.jsonl.partial-77"}},
       {"--seeds", "2-3"},
       {"--seeds", "1-6"},
       "2 of 2 records already done, 4 other records kept\n"},
      {"an interrupted resume",
       {{{"--seeds", "1-2"}, "s.jsonl"}, {{"--seeds", "1-6"}, "s.jsonl.partial-5", 4}},
       {"--seeds", "1-6"},
       {"--seeds", "1-6"},
       "4 of 6 records already done (1 last line without its line end left out)\n"},
      {"two interrupted sweeps",
       {{{"--seeds", "1-6"}, "s.jsonl.partial-5", 2}, {{"--seeds", "1-6"}, "s.jsonl.partial-6", 3}},
       {"--seeds", "1-6"},
       {"--seeds", "1-6"},
       "3 of 6 records already done (2 last lines without their line ends left out)\n"},
  };
  // Each case works in a fresh t/ directory, so files from one case never reach the next.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(Path("t"));
    ASSERT_TRUE(fs::create_directory(Path("t")));
    for (const Earlier& e : c.earlier) {
      const std::string file = Path("t/" + e.file);
      // The earlier sweep writes straight to the given name, even a partial file's name, so the
      // resume finds it as a sweep would leave it.
      const LabResult made = FastSweep(e.args, file);
      ASSERT_EQ(made.status, 0) << made.err;
      if (e.keep) {
        const std::string all = ReadFile(file);
        const std::string kept = FirstLines(all, *e.keep);
        // Adds up to 25 bytes of the next line, with no line end, to copy the cut last line of an
        // interrupted write.
        WriteFile(file, kept + all.substr(kept.size(), 25));
      }
    }
    if (fs::exists(Path("t/s.jsonl"))) {
      // A plain sweep to a file that already holds records is refused with status 2, so extending
      // needs --resume.
      ASSERT_EQ(FastSweep(c.resume, Path("t/s.jsonl")).status, 2) << "--resume is needed to extend";
    }
    std::vector<std::string> args = c.resume;
    args.push_back("--resume");
    const LabResult r = FastSweep(args, Path("t/s.jsonl"));
    ASSERT_EQ(r.status, 0) << r.err;
    // The message counts the records of this request already done and the other records kept.
    EXPECT_EQ(r.err, std::string("gep-lab: resuming: ") + c.says);
    ASSERT_EQ(FastSweep(c.fresh, Path("fresh.jsonl")).status, 0);
    const std::string extended = ReadFile(Path("t/s.jsonl"));
    // Times are stripped, since runs repeated in the resume or the fresh sweep take different
    // times.
    EXPECT_EQ(WithoutTimes(extended), WithoutTimes(ReadFile(Path("fresh.jsonl"))));
    const LabResult compared = RunLabWith({"compare", Path("t/s.jsonl"), "--to", Path("fresh.jsonl")});
    EXPECT_EQ(compared.status, 0) << compared.out << compared.err;
    // After the resume only s.jsonl may remain in t/: the partial files it read and its lock must
    // be gone.
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(Path("t"))) left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"s.jsonl"}) << "a partial file or the lock was left";
    fs::remove(Path("fresh.jsonl"));
  }
}

TEST_F(SweepGrowthTest, AFileOfRecordsIsReplacedOnlyWhenAskedTo) {
  const std::string output = Path("s.jsonl");
  ASSERT_EQ(FastSweep({"--seeds", "1-2"}, output).status, 0);
  const struct {
    std::vector<std::string> args;
    const char* says;
  } refused[] = {
      {{"--seeds", "3"}, "already holds records: give --resume to add to them, or --replace to write a new sweep"},
      {{"--seeds", "3", "--resume", "--replace"}, "give one"},
      // A shard file holds its shard alone.
      {{"--seeds", "1-6", "--shard", "2/2", "--resume"}, "2 records outside shard 2/2"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.says);
    // A refusal must leave every file in the directory exactly as it was.
    const auto before = Snapshot();
    const LabResult r = FastSweep(c.args, output);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(Snapshot(), before);
  }

  // With --replace, the old records of seeds 1-2 are gone, and the file equals a fresh sweep of
  // seed 3.
  const LabResult replaced = FastSweep({"--seeds", "3", "--replace"}, output);
  ASSERT_EQ(replaced.status, 0) << replaced.err;
  ASSERT_EQ(FastSweep({"--seeds", "3"}, Path("three.jsonl")).status, 0);
  EXPECT_EQ(WithoutTimes(ReadFile(output)), WithoutTimes(ReadFile(Path("three.jsonl"))));

  // An empty file holds nothing to lose, and derived outputs are still replaced.
  WriteFile(Path("empty.jsonl"), "");
  // An empty output is written without --resume or --replace.
  EXPECT_EQ(FastSweep({"--seeds", "3"}, Path("empty.jsonl")).status, 0);
  WriteFile(Path("g.csv"), "old\n");
  // The CSV of summary is a derived output, so it is overwritten without any flag.
  EXPECT_EQ(RunLabWith({"summary", output, "--csv", Path("g.csv")}).status, 0);
  EXPECT_NE(ReadFile(Path("g.csv")), "old\n");
}

TEST_F(SweepGrowthTest, ASecondSweepToAnOutputInUseIsRefusedBeforeAnyWork) {
  // Runs once with a plain output and once with a shard output.
  for (const bool shard : {false, true}) {
    SCOPED_TRACE(shard);
    const std::string output = Path(shard ? "shard-1-of-2.jsonl" : "s.jsonl");
    SweepOptions options;
    options.seeds = {1, 4};
    options.set = {"runs=2", "generations=5"};
    if (shard) options.shard = Shard{1, 2};
    options.jobs = 1;
    options.output = output;
    std::vector<std::string> second = {"sweep", "--seeds", "1-4", "--output", output};
    second.insert(second.end(), kFast.begin(), kFast.end());
    if (shard) second.insert(second.end(), {"--shard", "1/2"});
    std::optional<LabResult> whileRunning;
    std::map<std::string, std::string> before, after;
    // On the first seed, while this sweep holds the output, runs a second sweep to the same output
    // and snapshots the directory around it.
    const auto execute = [&](const Shape& variant, std::uint32_t seed) {
      if (!whileRunning) {
        before = Snapshot();
        whileRunning = RunLabWith(second);
        after = Snapshot();
      }
      return ExecuteAndRecord(variant, seed);
    };
    std::ostringstream out, err;
    const std::atomic<int> noStop = 0;
    // The console has no input stream; output and errors are kept for the failure message.
    ASSERT_EQ(Sweep(options, {nullptr, &out, &err, false}, noStop, execute), 0) << err.str();
    ASSERT_TRUE(whileRunning);
    EXPECT_EQ(whileRunning->status, 2);
    EXPECT_NE(whileRunning->err.find("--output " + output + " is in use by another sweep"), std::string::npos)
        << whileRunning->err;
    // The refused second sweep must make no lock, partial file or output.
    EXPECT_EQ(after, before) << "the refused sweep touched the directory";

    // Once the first has ended, the output is free again.
    second.push_back("--resume");
    const LabResult later = RunLabWith(second);
    EXPECT_EQ(later.status, 0) << later.err;
  }
}

// The lock is removed as a sweep ends, so a file of its name that a sweep did
// not make is left alone, and so is what a link of that name points to.
TEST_F(SweepGrowthTest, AFileThatOnlySharesTheLockFileNameIsKept) {
  const std::string output = Path("s.jsonl");
  // A plain file takes the lock's name; the sweep must refuse rather than treat it as a lock or
  // remove it.
  WriteFile(output + ".lock", "notes\n");
  const LabResult r = FastSweep({"--seeds", "1"}, output);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find(output + ".lock is not a sweep's lock file"), std::string::npos) << r.err;
  EXPECT_EQ(ReadFile(output + ".lock"), "notes\n");
  EXPECT_FALSE(fs::exists(output));

  fs::remove(output + ".lock");
  WriteFile(Path("elsewhere"), "");
  // A symbolic link at the lock's name is refused too, and neither the link nor its target is
  // removed.
  fs::create_symlink(Path("elsewhere"), output + ".lock");
  EXPECT_EQ(FastSweep({"--seeds", "1"}, output).status, 2);
  EXPECT_TRUE(fs::exists(Path("elsewhere")));
  EXPECT_TRUE(fs::is_symlink(output + ".lock"));

  fs::remove(output + ".lock");
  ASSERT_EQ(FastSweep({"--seeds", "1"}, output).status, 0);
  // Once the name is free, the sweep runs, and it removes the lock file it made as it ends.
  EXPECT_FALSE(fs::exists(output + ".lock")) << "the sweep's own lock file is removed as it ends";
}

// A killed sweep cannot release anything by itself; the next one must still run.
TEST_F(SweepGrowthTest, AKilledSweepLeavesNothingThatBlocksTheNext) {
  const std::string output = Path("s.jsonl");
  // The sweep runs in a child process so that it can be killed outright; _exit(127) runs only if
  // execv fails.
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const char* argv[] = {GEP_LAB_BINARY, "sweep",        "--seeds", "1-200", "--jobs", "1",
                          "--output",     output.c_str(), nullptr};
    ::execv(argv[0], const_cast<char* const*>(argv));
    ::_exit(127);
  }
  // The test expects the child's partial file to be named after the child's process id.
  const fs::path partial = output + ".partial-" + std::to_string(pid);
  // Waits in 20 ms steps, up to 6000 of them (120 s), until the partial file exists and holds
  // something.
  for (int i = 0; i < 6000 && (!fs::exists(partial) || ReadFile(partial).empty()); ++i) ::usleep(20000);
  // SIGKILL cannot be caught, so the sweep gets no chance to remove its lock or partial file.
  ASSERT_EQ(::kill(pid, SIGKILL), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status));
  const std::string kept = ReadFile(partial);
  // At least one whole record must be in the partial file for the resume to find.
  ASSERT_GE(std::count(kept.begin(), kept.end(), '\n'), 1);
  // The next sweep must not be blocked by what the dead one left, and must count its records as
  // already done.
  const LabResult r = RunLabWith({"sweep", "--seeds", "1-2", "--jobs", "1", "--output", output, "--resume"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("already done"), std::string::npos) << r.err;
}

// A sweep whose file system fills up keeps its records as a stop does.
TEST_F(SweepGrowthTest, AFullDiskKeepsTheRecordsDoneAndSaysHowToGoOn) {
  const fs::path small = dir_.Path() / "small";
  ASSERT_TRUE(fs::create_directory(small));
  // Mounting needs privileges, so the test is skipped where the mount fails.
  if (::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "cannot mount a small tmpfs here: " << std::strerror(errno);
  const std::string output = (small / "s.jsonl").string();
  // Two thousand seeds do not fit in 64 KiB, so writing fails part way through.
  const LabResult r = FastSweep({"--seeds", "1-2000"}, output);
  std::vector<fs::path> left;
  for (const auto& entry : fs::directory_iterator(small)) left.push_back(entry.path());
  // The file is read before unmounting, since its contents are gone once the tmpfs is unmounted.
  std::string kept = left.size() == 1 ? ReadFile(left[0]) : "";
  ::umount(small.c_str());

  EXPECT_EQ(r.status, 2);
  ASSERT_EQ(left.size(), 1u) << "the partial file alone";
  EXPECT_TRUE(left[0].filename().string().starts_with("s.jsonl.partial-"));
  // The partial file must end on a whole record, with no cut line.
  EXPECT_TRUE(kept.ends_with("\n")) << "the file ends in a cut line: " << kept.substr(kept.rfind('\n') + 1);
  // Trims any text after the last newline, so the following checks see only whole records even if
  // the check above failed.
  kept = FirstLines(kept, static_cast<std::size_t>(std::count(kept.begin(), kept.end(), '\n')));
  const std::size_t records = static_cast<std::size_t>(std::count(kept.begin(), kept.end(), '\n'));
  ASSERT_GE(records, 10u);
  // The kept records must be exactly seeds 1 to N in order, the same as a fresh sweep of 1-N.
  ASSERT_EQ(FastSweep({"--seeds", "1-" + std::to_string(records)}, Path("fresh.jsonl")).status, 0);
  EXPECT_EQ(WithoutTimes(kept), WithoutTimes(ReadFile(Path("fresh.jsonl"))));
  // Three lines: the write error, where the records are, and the command to go on with, which
  // repeats the options of the failed sweep and adds --resume.
  EXPECT_EQ(r.err, "gep-lab: error: cannot write --output " + output + ": No space left on device\n" +
                       "gep-lab: the records of seeds 1-" + std::to_string(records) + " are in " + left[0].string() +
                       "\ngep-lab: to go on: gep-lab sweep --seeds 1-2000 --set runs=2 --set generations=5 --output " +
                       output + " --resume --jobs 2\n");
}

// The lock file of a running sweep is no place for another sweep's records:
// the first would remove them as it ends.
TEST_F(SweepGrowthTest, AnOutputNamedAsAnotherOutputsLockIsRefused) {
  const std::string output = Path("s.jsonl");
  SweepOptions options;
  options.seeds = {1, 2};
  options.set = {"runs=2", "generations=5"};
  options.jobs = 1;
  options.output = output;
  std::optional<LabResult> second;
  const auto execute = [&](const Shape& variant, std::uint32_t seed) {
    // During the first sweep, a second one takes the first's lock file name as its own output.
    if (!second) second = FastSweep({"--seeds", "1"}, output + ".lock");
    return ExecuteAndRecord(variant, seed);
  };
  std::ostringstream out, err;
  const std::atomic<int> noStop = 0;
  ASSERT_EQ(Sweep(options, {nullptr, &out, &err, false}, noStop, execute), 0) << err.str();
  ASSERT_TRUE(second);
  EXPECT_EQ(second->status, 2);
  EXPECT_EQ(second->err, "gep-lab: error: cannot write --output " + output + ".lock: " + output +
                             ".lock is the name of the lock file of a sweep to " + output +
                             ", which that sweep removes as it ends; choose a name that does not end in .lock\n");
  // Once the first sweep ends, its lock is removed and the second made nothing, so only s.jsonl
  // remains.
  EXPECT_EQ(Snapshot().size(), 1u) << "the first sweep's file alone";
  const std::string kept = ReadFile(output);
  // Two seeds give two records, and a sweep without a shard writes no header line.
  EXPECT_EQ(std::count(kept.begin(), kept.end(), '\n'), 2);
}

// A file that is not empty is refused without --replace, and the message
// says what it holds: records, or what else.
TEST_F(SweepGrowthTest, AnOutputThatHoldsSomethingElseIsNamedForWhatItHolds) {
  const std::string output = Path("s.jsonl");
  // A records file and a shard file are made here to serve as contents below.
  ASSERT_EQ(FastSweep({"--seeds", "1"}, Path("records.jsonl")).status, 0);
  ASSERT_EQ(FastSweep({"--seeds", "1", "--shard", "1/2"}, Path("shard.jsonl")).status, 0);
  const std::string records = "already holds records: give --resume to add to them, or --replace to write a new sweep";
  const struct {
    const char* name;
    std::string content;
    std::string says;
  } cases[] = {
      {"notes", "my notes\n", "holds 9 bytes that are not sweep records (it begins 'my notes\\x0a')"},
      {"one byte", "x", "holds 1 byte that is not sweep records (it begins 'x')"},
      {"long text", std::string(50, 'a'),
       "holds 50 bytes that are not sweep records (it begins '" + std::string(40, 'a') + "...')"},
      {"binary",
       std::string("\x7f"
                   "ELF\x02\x01",
                   6),
       "holds 6 bytes that are not sweep records (it begins "
       "'\\x7fELF\\x02\\x01')"},
      {"records", ReadFile(Path("records.jsonl")), records},
      {"a shard file", ReadFile(Path("shard.jsonl")), records},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case overwrites the same output, and the snapshot must be unchanged after the refusal.
    WriteFile(output, c.content);
    const auto before = Snapshot();
    const LabResult r = FastSweep({"--seeds", "3"}, output);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("gep-lab: error: --output " + output + " " + c.says), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(Snapshot(), before);
  }
  // A resume keeps records; a file without any it would replace, losing what it holds.
  WriteFile(output, "my notes\n");
  // A resume over a file with no records would keep nothing and overwrite the notes, so it is
  // refused as well.
  const LabResult notes = FastSweep({"--seeds", "3", "--resume"}, output);
  EXPECT_EQ(notes.status, 2);
  EXPECT_EQ(notes.err, "gep-lab: error: --output " + output +
                           " holds 9 bytes that are not sweep records (it begins "
                           "'my notes\\x0a'), so --resume would find nothing to keep: give --replace to write a sweep "
                           "over it, or choose another name\n");
  EXPECT_EQ(ReadFile(output), "my notes\n");
  WriteFile(output, ReadFile(Path("records.jsonl")));
  // A resume over a real records file succeeds.
  const LabResult resumed = FastSweep({"--seeds", "1-2", "--resume"}, output);
  EXPECT_EQ(resumed.status, 0) << resumed.err;
}

}  // namespace
}  // namespace gep::lab
