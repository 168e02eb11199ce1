// Shard headers against the records under them, and what a forged header or
// an oversized study may cost, through the commands a user runs.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "lab/record_lines.hpp"
#include "lab/records/record_json.hpp"
#include "lab/run_lab.hpp"
#include "support/files.hpp"
#include "support/temp_files_test.hpp"

namespace gep::lab {
namespace {

namespace fs = std::filesystem;
using test_support::TempDir;
using test_support::WriteFile;

std::string Line(std::uint32_t seed, int head = 0) {
  ExecutionRecord record;
  record.seed = seed;
  if (head != 0) {
    record.settings.emplace();
    record.settings->head = head;
  }
  record.runs =
      UnsolvedRuns(UnsolvedFitness(seed, record.settings.value_or(Shape{})), record.settings.value_or(Shape{}));
  return ToJsonLine(record) + "\n";
}

std::string Seeds(std::uint32_t first, std::uint32_t last, int head = 0) {
  std::string text;
  for (std::uint32_t seed = first; seed <= last; ++seed) text += Line(seed, head);
  return text;
}

std::string Header(const std::string& seeds, const std::string& shard, const std::string& variants = "") {
  return R"({"sweep":{"seeds":")" + seeds + "\"" + (variants.empty() ? "" : ",\"variants\":" + variants) +
         R"(,"shard":")" + shard + "\"}}\n";
}

class ShardRecordsTest : public test_support::TempFilesTest {
 protected:
};

// Each file set is summarised; a header that does not agree with its records
// is refused, and what the records leave out of their shards is named.
TEST_F(ShardRecordsTest, HeadersAgreeWithTheirRecordsAndCoverageComesFromTheRecords) {
  const struct {
    const char* name;
    std::vector<std::string> files;  // each file's text
    int status;
    std::string says;  // in the error line for status 2, in the Shards line otherwise
  } cases[] = {
      {"seeds outside the header's range",
       {Header("1-2", "1/2") + Seeds(6, 8)},
       2,
       "f0:2: seed 6 is outside the seeds 1-2 that the shard header of "},
      {"a variant the header does not name",
       {Header("1-4", "1/1", R"(["head=5","head=7"])") + Seeds(1, 2, 5) + Seeds(1, 1, 9)},
       2,
       "f0:4: seed 1: the shard header of "},
      {"control bytes and NUL in a variant's name, shown escaped and whole",
       {Header("1-4", "1/1", R"(["head=5\u0000\u001b[2J"])") + Seeds(1, 1, 5)},
       2,
       "f0:1: the shard header: head=5\\x00\\x1b[2J is not a whole number"},
      {"classic records under a header of other variants",
       {Header("1-4", "1/1", R"(["head=5"])") + Seeds(1, 1)},
       2,
       "does not name its variant classic"},
      {"records of another shard's slice",
       {Header("1-10", "1/2") + Seeds(5, 6)},
       2,
       "f0:3: seed 6 is not in shard 1/2, which the shard header of "},
      {"a slice across variants is named variant by variant",
       {Header("1-4", "2/3", R"(["head=5","head=7"])") + Line(3, 7)},
       2,
       "seed 3 of head=7 is not in shard 2/3, which the shard header of "},
      {"a cut shard",
       {Header("1-10", "1/2") + Seeds(1, 5), Header("1-10", "2/2") + Seeds(6, 6)},
       0,
       "Shards: all 2 present, but 4 of their 10 executions are missing: seeds 7-10\n"},
      {"a hole, and a shard not read",
       {Header("1-9", "1/3") + Line(1) + Line(3)},
       0,
       "Shards: 2 of 3 missing: 2/3, 3/3; of the shards read, 1 of their 3 executions are missing: seed 2\n"},
      {"missing records of several variants, named variant by variant",
       {Header("1-4", "1/2", R"(["head=5","head=7"])") + Seeds(1, 2, 5),
        Header("1-4", "2/2", R"(["head=5","head=7"])") + Seeds(3, 4, 7)},
       0,
       "Shards: all 2 present, but 4 of their 8 executions are missing: seeds 3-4 of head=5, seeds 1-2 of head=7\n"},
      {"shards joined in one file",
       {Header("1-10", "1/2") + Seeds(1, 5) + Header("1-10", "2/2") + Seeds(6, 10)},
       0,
       "Shards: all 2 of the sweep\n"},
      {"a file without a header is no shard's",
       {Header("1-10", "1/2") + Seeds(1, 5), Seeds(20, 21)},
       0,
       "Shards: 1 of 2 missing: 2/2\n"},
      {"an empty slice is complete with its header alone",
       {Header("1-2", "1/3") + Seeds(1, 1), Header("1-2", "2/3") + Seeds(2, 2), Header("1-2", "3/3")},
       0,
       "Shards: all 3 of the sweep\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = {"summary"};
    for (std::size_t i = 0; i < c.files.size(); ++i)
      args.push_back(Write(std::string("f").append(std::to_string(i)), c.files[i]));
    const LabResult r = RunLabWith(args);
    EXPECT_EQ(r.status, c.status) << r.err;
    if (c.status == 2) {
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
      EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    } else {
      EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
    }
  }
}

TEST_F(ShardRecordsTest, TheReportNamesACutShard) {
  const std::string s1 = Write("s1", Header("1-10", "1/2") + Seeds(1, 5));
  const std::string s2 = Write("s2", Header("1-10", "2/2") + Seeds(6, 6));
  const LabResult r = RunLabWith({"report", s1, s2, "--html", dir_.File("r.html")});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string html = test_support::ReadFile(dir_.File("r.html"));
  EXPECT_NE(html.find("all 2 present, but 4 of their 10 executions are missing: seeds 7-10"), std::string::npos);
  EXPECT_EQ(html.find("all 2 of the sweep"), std::string::npos);
}

TEST_F(ShardRecordsTest, CompareRefusesAHeaderThatDisagreesWithItsRecords) {
  const std::string forged = Write("forged", Header("1-2", "1/2") + Seeds(6, 8));
  const std::string plain = Write("plain", Seeds(6, 8));
  for (const auto& [a, b] : {std::pair{forged, plain}, std::pair{plain, forged}}) {
    const LabResult r = RunLabWith({"compare", a, b});
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find("forged:2: seed 6 is outside the seeds 1-2 that the shard header of "), std::string::npos)
        << r.err;
  }
}

// The peak resident memory, in kB, of the real binary summarising `input`.
// The binary runs as the only child of a helper process, so that the helper's
// RUSAGE_CHILDREN is that one execution and nothing else this test ran.
long SummaryPeakKb(const TempDir& dir, const std::string& input) {
  const std::string out = dir.File("summary.out");
  const char* const argv[] = {GEP_LAB_BINARY, "summary", input.c_str(), nullptr};
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return -1;
  const pid_t helper = fork();
  if (helper == 0) {
    const pid_t lab = fork();
    if (lab == 0) {
      const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(fd, 1);
      dup2(fd, 2);
      execv(argv[0], const_cast<char* const*>(argv));
      _exit(127);
    }
    int status = 0;
    waitpid(lab, &status, 0);
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const long peak = WIFEXITED(status) && WEXITSTATUS(status) == 0 ? usage.ru_maxrss : -1;
    (void)!write(pipeFds[1], &peak, sizeof peak);
    _exit(0);
  }
  close(pipeFds[1]);
  long peak = -1;
  if (read(pipeFds[0], &peak, sizeof peak) != static_cast<ssize_t>(sizeof peak)) peak = -1;
  close(pipeFds[0]);
  waitpid(helper, nullptr, 0);
  return peak;
}

TEST_F(ShardRecordsTest, AHugeShardCountCostsNoMoreMemoryThanTwo) {
  const long plain = SummaryPeakKb(dir_, Write("plain", Seeds(1, 2)));
  ASSERT_GT(plain, 0) << test_support::ReadFile(dir_.File("summary.out"));
  for (const std::string count : {"50000000", "4294967295"}) {
    SCOPED_TRACE(count);
    const long sharded = SummaryPeakKb(dir_, Write("sharded", Header("1-2", "1/" + count) + Seeds(1, 1)));
    ASSERT_GT(sharded, 0) << test_support::ReadFile(dir_.File("summary.out"));
    EXPECT_LT(sharded, plain + 4096) << "kB; a plain 2-line summary takes " << plain << " kB";
    EXPECT_NE(test_support::ReadFile(dir_.File("summary.out"))
                  .find("Shards: " + std::to_string(std::stoull(count) - 1) + " of " + count + " missing: 2/" + count),
              std::string::npos);
  }
}

TEST_F(ShardRecordsTest, AStudyBeyondItsLimitsIsRefusedBeforeAnyWork) {
  std::string mutations = "mutations=0", generations = "generations=1";
  for (int m = 1; m < 2000; ++m) mutations.append(",").append(std::to_string(m));
  for (int g = 2; g <= 1000; ++g) generations.append(",").append(std::to_string(g));
  const struct {
    std::vector<std::string> args;
    std::string says;
  } cases[] = {
      {{"--seeds", "1-3", "--vary", mutations, "--vary", generations},
       "--vary gives 2000 x 1000 variants, more than a study may have, at most 1000000"},
      {{"--seeds", "0-4294967295", "--vary", "head=5,7"},
       "2 variants of 4294967296 seeds are 8589934592 executions, more than a study may have, at most 4294967296"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    std::vector<std::string> args = {"sweep", "--output", dir_.File("s.jsonl"), "--shard", "1/1000"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const LabResult r = RunLabWith(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "gep-lab: error: " + c.says + "\n");
    EXPECT_TRUE(fs::is_empty(dir_.Path())) << "work began";
  }
}

}  // namespace
}  // namespace gep::lab
