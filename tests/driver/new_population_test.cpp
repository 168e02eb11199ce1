// The reopen that belongs to every fresh population, done by the driver
// before the drawing.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/rules.hpp"
#include "driver/program.hpp"
#include "genome/initial_population.hpp"
#include "support/classic_sizes.hpp"
#include "support/experiment_fixture.hpp"
#include "support/files.hpp"

namespace gep {
namespace {

using test_support::ReadFile;
using test_support::StreamExperiment;
using test_support::TempDir;

// A console that counts flushes: the open-failure message ends in a newline
// but is not flushed.
class FlushCountingBuffer : public std::stringbuf {
 public:
  // Stays at zero in the tests, which shows the open-failure message goes out without a flush.
  int flushes = 0;

 protected:
  // An ostream flush reaches its buffer through sync, so each flush is counted here and then
  // handed on to the stringbuf.
  int sync() override {
    ++flushes;
    return std::stringbuf::sync();
  }
};

struct Drawn {
  std::vector<Code> codes = std::vector<Code>(kPopulationPositions);
  std::vector<char> symbols = std::vector<char>(kPopulationPositions);
  // Set after the drawing, so it holds what the drawing left in the generator state; the tests
  // compare it with the experiment's generator after MakeInitialPopulation.
  std::uint32_t state = 0;
};

// What the pure drawing gives from the same generator state.
Drawn DrawnFrom(std::uint32_t state) {
  // Works on a copy of the state passed in, so the experiment's own generator is not moved by
  // computing the expected result.
  Drawn d;
  SharedRandomSource random(state);
  DrawRandomPopulation(random, d.codes, d.symbols, Shape{});
  d.state = state;
  return d;
}

// Two failures are covered: a path inside a directory that does not exist, and a stream that opens
// with its failbit already set. Both must print the message, skip the flush and still give the
// pure drawing.
TEST(NewPopulation, FailedOpenIsReportedOnEveryCallAndThePopulationIsStillMade) {
  TempDir dir;
  ASSERT_TRUE(dir.Valid());
  const std::string missingDir = (dir.Path() / "no-such-dir" / "results.txt").string();
  const OpenResultsFile failedStream = [](const std::string&) {
    auto stream = std::make_unique<std::ostringstream>();
    stream->setstate(std::ios::failbit);
    return std::unique_ptr<std::ostream>(std::move(stream));
  };
  struct Case {
    std::string name;
    OpenResultsFile open;
  };
  const std::vector<Case> cases = {
      {missingDir, OpenForAppending},
      {"results.txt", failedStream},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StreamExperiment s;
    Experiment& e = *s.experiment;
    e.generator = 9u;
    FlushCountingBuffer buffer;
    std::ostream console(&buffer);
    e.console.out = &console;
    e.fileName = c.name;
    std::vector<std::string> opened;
    e.openResultsFile = [&](const std::string& name) {
      opened.push_back(name);
      return c.open(name);
    };
    const std::string message = "Unable to open " + c.name + " for appending.\n";
    for (int call = 1; call <= 3; ++call) {
      // Filling with values the drawing does not make means a call that left the population
      // untouched fails the comparisons.
      std::ranges::fill(e.populationCodes, -1);
      std::ranges::fill(e.populationSymbols, '?');
      // Taken before the call, from the same generator value MakeInitialPopulation will start
      // from.
      const Drawn expected = DrawnFrom(e.generator);
      MakeInitialPopulation(e);
      EXPECT_EQ(e.populationCodes, expected.codes);
      EXPECT_EQ(e.populationSymbols, expected.symbols);
      EXPECT_EQ(e.generator, expected.state);
      std::string repeated;
      // The console is never cleared, so after call n it holds n copies; for example, call 3
      // expects the message three times.
      for (int i = 0; i < call; ++i) repeated += message;
      EXPECT_EQ(buffer.str(), repeated);
      EXPECT_EQ(buffer.flushes, 0);
      // One open per call, always with the experiment's file name.
      EXPECT_EQ(opened, std::vector<std::string>(static_cast<std::size_t>(call), c.name));
    }
  }
  // A failed open must not create the missing directory.
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "no-such-dir"));
}

TEST(NewPopulation, WorkingOpenPrintsNothingAndLeavesTheFileAsItWas) {
  TempDir dir;
  ASSERT_TRUE(dir.Valid());
  const auto existing = dir.Path() / "existing.txt";
  // No newline at the end, so any byte appended by the reopen would show.
  test_support::WriteFile(existing, "header line\nsecond line without end");
  const auto missing = dir.Path() / "created.txt";

  StreamExperiment s;
  Experiment& e = *s.experiment;
  e.generator = 5u;
  int opens = 0;
  e.openResultsFile = [&](const std::string& name) {
    ++opens;
    return OpenForAppending(name);
  };
  for (int call = 0; call < 2; ++call) {
    for (const auto& name : {existing, missing}) {
      e.fileName = name.string();
      const Drawn expected = DrawnFrom(e.generator);
      MakeInitialPopulation(e);
      EXPECT_EQ(e.populationCodes, expected.codes);
      EXPECT_EQ(e.generator, expected.state);
    }
  }
  // Two calls for each of two names gives four opens.
  EXPECT_EQ(opens, 4);
  EXPECT_EQ(s.out.str(), "");
  EXPECT_EQ(ReadFile(existing), "header line\nsecond line without end");
  // Opening for appending creates a missing file, but nothing goes into it.
  ASSERT_TRUE(std::filesystem::exists(missing));
  EXPECT_EQ(std::filesystem::file_size(missing), 0u);
}

}  // namespace
}  // namespace gep
