#include "genome/initial_population.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

namespace gep {
namespace {

constexpr std::string_view kExpectedAlphabet = "AAAOOONNNIIIXXXDDDRRRMMMcuau1u3";

struct Population {
  PopulationCodes codes{};
  std::uint32_t state = 0;  // generator state afterwards
};

// Every root first, then positions 1..14 of every individual, then every tail,
// each sweep running from individual 0 to 99.
Population ReferenceSweeps(std::uint32_t state) {
  Population result;
  RandomSource random(state);
  int previous = 0;
  for (int k = 0; k < 100; ++k) {
    previous = random.Uniform(1, 24, previous);
    result.codes[static_cast<std::size_t>(k * 46)] = previous;
  }
  for (int k = 0; k < 100; ++k) {
    for (int p = 1; p <= 14; ++p) {
      previous = random.Uniform(1, 31, previous);
      result.codes[static_cast<std::size_t>(k * 46 + p)] = previous;
    }
  }
  previous = 0;
  for (int k = 0; k < 100; ++k) {
    for (int p = 15; p <= 45; ++p) {
      previous = random.Uniform(25, 31, previous);
      result.codes[static_cast<std::size_t>(k * 46 + p)] = previous;
    }
  }
  result.state = state;
  return result;
}

// The order the sweeps rule out: each chromosome drawn whole before the next.
PopulationCodes ChromosomeByChromosome(std::uint32_t state) {
  PopulationCodes codes{};
  RandomSource random(state);
  for (int k = 0; k < 100; ++k) {
    codes[static_cast<std::size_t>(k * 46)] = random.Uniform(1, 24, 0);
    for (int p = 1; p <= 14; ++p) codes[static_cast<std::size_t>(k * 46 + p)] = random.Uniform(1, 31, 0);
    for (int p = 15; p <= 45; ++p) codes[static_cast<std::size_t>(k * 46 + p)] = random.Uniform(25, 31, 0);
  }
  return codes;
}

void ExpectSymbolsMatchCodes(const PopulationCodes& codes, const PopulationSymbols& symbols) {
  for (std::size_t i = 0; i < codes.size(); ++i) {
    ASSERT_GE(codes[i], 1) << "entry " << i;
    ASSERT_LE(codes[i], 31) << "entry " << i;
    ASSERT_EQ(symbols[i], kExpectedAlphabet[static_cast<std::size_t>(codes[i] - 1)]) << "entry " << i;
  }
}

// A console that counts flushes: the open-failure message ends in a newline
// but is not flushed.
class FlushCountingBuffer : public std::stringbuf {
 public:
  int flushes = 0;

 protected:
  int sync() override {
    ++flushes;
    return std::stringbuf::sync();
  }
};

class InitialPopulation : public testing::Test {
 protected:
  void SetUp() override {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::filesystem::temp_directory_path() /
           ("gep-initial-population-" + std::to_string(::getpid()) + "-" + info->name());
    std::filesystem::remove_all(dir_);
    ASSERT_TRUE(std::filesystem::create_directories(dir_));
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  static std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  std::filesystem::path dir_;
  PopulationCodes codes_{};
  PopulationSymbols symbols_{};
};

TEST_F(InitialPopulation, DrawsRootsThenHeadsThenTails) {
  for (const std::uint32_t seed : {1u, 77u, 1700000000u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    codes_.fill(-1);
    symbols_.fill('?');
    std::uint32_t state = seed;
    RandomSource random(state);
    std::ostringstream console;
    MakeInitialPopulation("unused", OpenDiscardingSink, console, random, codes_, symbols_);

    const Population expected = ReferenceSweeps(seed);
    EXPECT_EQ(codes_, expected.codes);
    EXPECT_EQ(state, expected.state);
    ExpectSymbolsMatchCodes(codes_, symbols_);
    EXPECT_EQ(console.str(), "");

    // Individual 0's tail is drawn after individual 99's head, so drawing
    // chromosome by chromosome gives another population from the same seed.
    const PopulationCodes whole = ChromosomeByChromosome(seed);
    EXPECT_EQ(codes_[0], whole[0]);  // the very first draw is common to both orders
    EXPECT_FALSE(std::equal(codes_.begin() + 15, codes_.begin() + 46, whole.begin() + 15));
  }
}

TEST_F(InitialPopulation, RootsAreFunctionsTailsTerminalsAndCodesKeptAsDrawn) {
  std::uint32_t state = 4242u;
  RandomSource random(state);
  std::array<bool, 32> tailCodes{};
  bool headHasFunction = false;
  bool headHasTerminal = false;
  for (int call = 0; call < 5; ++call) {
    std::ostringstream console;
    MakeInitialPopulation("unused", OpenDiscardingSink, console, random, codes_, symbols_);
    ExpectSymbolsMatchCodes(codes_, symbols_);
    for (int k = 0; k < kPopulationSize; ++k) {
      const auto at = [&](int p) { return codes_[static_cast<std::size_t>(k * kGeneLength + p)]; };
      ASSERT_GE(at(0), 1);
      ASSERT_LE(at(0), 24);
      for (int p = 1; p < 15; ++p) (at(p) <= 24 ? headHasFunction : headHasTerminal) = true;
      for (int p = 15; p < 46; ++p) {
        ASSERT_GE(at(p), 25) << "individual " << k << ", position " << p;
        ASSERT_LE(at(p), 31) << "individual " << k << ", position " << p;
        tailCodes[static_cast<std::size_t>(at(p))] = true;
      }
    }
  }
  EXPECT_TRUE(headHasFunction);
  EXPECT_TRUE(headHasTerminal);
  // u is stored under all three of its codes, not only the lowest.
  for (int code = 25; code <= 31; ++code) EXPECT_TRUE(tailCodes[static_cast<std::size_t>(code)]) << code;
}

TEST_F(InitialPopulation, FailedOpenIsReportedOnEveryCallAndThePopulationIsStillMade) {
  const std::string missingDir = (dir_ / "no-such-dir" / "results.txt").string();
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
    std::uint32_t state = 9u;
    RandomSource random(state);
    FlushCountingBuffer buffer;
    std::ostream console(&buffer);
    std::vector<std::string> opened;
    const OpenResultsFile recording = [&](const std::string& name) {
      opened.push_back(name);
      return c.open(name);
    };
    const std::string message = "Unable to open " + c.name + " for appending.\n";
    for (int call = 1; call <= 3; ++call) {
      codes_.fill(-1);
      symbols_.fill('?');
      const Population expected = ReferenceSweeps(state);
      MakeInitialPopulation(c.name, recording, console, random, codes_, symbols_);
      EXPECT_EQ(codes_, expected.codes);
      EXPECT_EQ(state, expected.state);
      ExpectSymbolsMatchCodes(codes_, symbols_);
      std::string repeated;
      for (int i = 0; i < call; ++i) repeated += message;
      EXPECT_EQ(buffer.str(), repeated);
      EXPECT_EQ(buffer.flushes, 0);
      EXPECT_EQ(opened, std::vector<std::string>(static_cast<std::size_t>(call), c.name));
    }
  }
  EXPECT_FALSE(std::filesystem::exists(dir_ / "no-such-dir"));
}

TEST_F(InitialPopulation, WorkingOpenPrintsNothingAndLeavesTheFileAsItWas) {
  const auto existing = dir_ / "existing.txt";
  {
    std::ofstream out(existing, std::ios::binary);
    out << "header line\nsecond line without end";
  }
  const auto missing = dir_ / "created.txt";

  std::uint32_t state = 5u;
  RandomSource random(state);
  std::ostringstream console;
  int opens = 0;
  const OpenResultsFile counting = [&](const std::string& name) {
    ++opens;
    return OpenForAppending(name);
  };
  for (int call = 0; call < 2; ++call) {
    MakeInitialPopulation(existing.string(), counting, console, random, codes_, symbols_);
    MakeInitialPopulation(missing.string(), counting, console, random, codes_, symbols_);
  }
  EXPECT_EQ(opens, 4);
  EXPECT_EQ(console.str(), "");
  EXPECT_EQ(ReadFile(existing), "header line\nsecond line without end");
  // Opening for appending creates a missing file, but nothing goes into it.
  ASSERT_TRUE(std::filesystem::exists(missing));
  EXPECT_EQ(std::filesystem::file_size(missing), 0u);
}

}  // namespace
}  // namespace gep
