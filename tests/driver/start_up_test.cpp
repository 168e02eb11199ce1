#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/results_file.hpp"
#include "driver/program.hpp"
#include "support/experiment_fixture.hpp"

namespace gep {
namespace {

using test_support::kHeader;
using test_support::ReadFile;
using test_support::StreamExperiment;
using test_support::TempDir;

class StartUpTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.Valid()); }

  // Start-up with the given console input and the real file opener.
  std::unique_ptr<StreamExperiment> Start(std::string input) {
    auto s = std::make_unique<StreamExperiment>(std::move(input));
    s->experiment->openResultsFile = OpenForAppending;
    StartUp(*s->experiment, 1);
    return s;
  }

  TempDir dir;
};

TEST_F(StartUpTest, AMissingFileIsCreatedWithTheHeader) {
  const std::string path = dir.File("results.txt");
  const auto s = Start(path + "\n");
  EXPECT_EQ(s->out.str(), "Enter file name: ");
  EXPECT_EQ(s->experiment->fileName, path);
  EXPECT_TRUE(s->experiment->resultsFileOpened);
  // Every line is flushed: the header is on disk before the file is closed.
  EXPECT_EQ(ReadFile(path), kHeader);
  EXPECT_TRUE(CloseResultsFile(*s->experiment));
  EXPECT_EQ(ReadFile(path), kHeader);
  EXPECT_EQ(s->err.str(), "");
}

TEST_F(StartUpTest, AnExistingFileKeepsItsContent) {
  const std::string path = dir.File("old.txt");
  const std::string old = std::string("earlier execution\n") + std::string(kHeader) + "no line end";
  test_support::WriteFile(path, old);
  const auto s = Start(path);
  CloseResultsFile(*s->experiment);
  EXPECT_EQ(ReadFile(path), old + std::string(kHeader));
}

TEST_F(StartUpTest, TheNameIsTheFirstWord) {
  struct Case {
    std::string input;
    std::string rest;  // what stays for the next console read
  };
  const std::string path = dir.File("word.txt");
  for (const Case& c :
       {Case{path, ""}, Case{"  \n\t" + path + "\n", "\n"}, Case{path + " second word\n", " second word\n"}}) {
    const auto s = Start(c.input);
    EXPECT_EQ(s->experiment->fileName, path);
    EXPECT_TRUE(s->experiment->resultsFileOpened);
    std::string rest(std::istreambuf_iterator<char>(s->in), {});
    EXPECT_EQ(rest, c.rest);
    CloseResultsFile(*s->experiment);
  }
  EXPECT_FALSE(std::filesystem::exists(dir.File("second")));
}

TEST_F(StartUpTest, ASecondWordIsWhatTheSolutionPromptReads) {
  const std::string path = dir.File("two-words.txt");
  const auto s = Start(path + " n\n");
  // A generation whose every individual is the target rule stops at the prompt.
  test_support::FillPopulation(s->experiment->populationCodes, s->experiment->populationSymbols,
                               test_support::Chromosome46(test_support::kWinningExpression));
  EXPECT_EQ(RunGenerationPass(*s->experiment, 0), PassOutcome::Stopped);
  EXPECT_EQ(s->out.str(),
            "Enter file name: Generation N: 0\n"
            "A solution has been found!\n"
            "Do you want to continue to see the success rate?\n"
            "Y or N? - ");
  CloseResultsFile(*s->experiment);
  const std::string file = ReadFile(path);
  EXPECT_EQ(file.substr(0, kHeader.size()), kHeader);
  EXPECT_EQ(file.substr(kHeader.size(), 13), "Rule table: \n");
}

TEST_F(StartUpTest, ALongNameIsKeptWhole) {
  const std::string name(120, 'r');
  const std::string path = dir.File(name);
  ASSERT_GT(path.size(), 79u);
  const auto s = Start(path + "\n");
  EXPECT_EQ(s->experiment->fileName, path);
  CloseResultsFile(*s->experiment);
  EXPECT_EQ(ReadFile(path), kHeader);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

TEST_F(StartUpTest, AnUnopenableNameIsReportedAndWritesAreDropped) {
  for (const std::string& name : {dir.File("missing/results.txt"), std::string()}) {
    const auto s = Start(name + "\n");
    EXPECT_EQ(s->out.str(), "Enter file name: Unable to open " + name + " for appending.\n");
    EXPECT_EQ(s->experiment->fileName, name);
    EXPECT_FALSE(s->experiment->resultsFileOpened);
    ASSERT_NE(s->experiment->resultsFile, nullptr);
    *s->experiment->resultsFile << "lost";
    // A file that never opened is not a lost write: no message on the error stream.
    EXPECT_TRUE(CloseResultsFile(*s->experiment));
    EXPECT_EQ(s->err.str(), "");
  }
  EXPECT_FALSE(std::filesystem::exists(dir.File("missing")));
}

// A failed name is echoed at start-up and at every fresh population, so a
// long one is echoed by its start and end: a 10 MB name typed by mistake
// cannot fill the console. Names the 79-character buffer holds stay whole.
TEST_F(StartUpTest, ALongUnopenableNameIsEchoedShortened) {
  const std::string missing = dir.File("missing/");
  const auto named = [&](std::size_t size) { return missing + std::string(size - missing.size(), 'r'); };
  const auto shortened = [](const std::string& name) {
    const std::size_t half = kLongestShownName / 2;
    return name.substr(0, half) + "...[" + std::to_string(name.size() - 2 * half) + " bytes left out]..." +
           name.substr(name.size() - half);
  };
  ASSERT_LT(missing.size(), 79u);
  const struct {
    std::string name, shown;
  } cases[] = {
      {named(79), named(79)},
      {named(kLongestShownName), named(kLongestShownName)},
      {named(kLongestShownName + 1), shortened(named(kLongestShownName + 1))},
      {named(10'000'000), shortened(named(10'000'000))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name.size());
    const auto s = Start(c.name + "\n");
    EXPECT_EQ(s->experiment->fileName, c.name);
    const std::string message = "Unable to open " + c.shown + " for appending.\n";
    EXPECT_EQ(s->out.str(), "Enter file name: " + message);
    MakeInitialPopulation(*s->experiment);
    EXPECT_EQ(s->out.str(), "Enter file name: " + message + message);
  }
  EXPECT_FALSE(std::filesystem::exists(dir.File("missing")));
}

// Opens, and then every write fails, as on a full disk.
class FailingWrites : public std::streambuf {
 protected:
  int_type overflow(int_type) override { return traits_type::eof(); }
  std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

struct FailingWritesStream : std::ostream {
  FailingWritesStream() : std::ostream(&buffer) {}
  FailingWrites buffer;
};

// Everything after a NUL byte in the typed word is dropped: the open, the
// messages of a failed open and of lost writes all use the name before it.
TEST_F(StartUpTest, ANameIsUsedUpToANulByte) {
  const std::string nulAndMore = std::string(1, '\0') + "after";
  {
    const std::string path = dir.File("kept.txt");
    const auto s = Start(path + nulAndMore + " y\n");
    EXPECT_EQ(s->out.str(), "Enter file name: ");
    EXPECT_EQ(s->experiment->fileName, path);
    EXPECT_TRUE(CloseResultsFile(*s->experiment));
    EXPECT_EQ(ReadFile(path), kHeader);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(s->in), {}), " y\n");
  }
  {
    const std::string path = dir.File("missing/results.txt");
    const auto s = Start(path + nulAndMore + "\n");
    const std::string message = "Unable to open " + path + " for appending.\n";
    EXPECT_EQ(s->out.str(), "Enter file name: " + message);
    // A fresh population reopens the file and says so again, with the same name.
    test_support::FillPopulation(s->experiment->populationCodes, s->experiment->populationSymbols,
                                 test_support::Chromosome46("c"));
    EXPECT_EQ(RunGenerationPass(*s->experiment, 0), PassOutcome::Restarted);
    EXPECT_EQ(s->out.str(), "Enter file name: " + message + "Generation N: 0\n" + message);
  }
  {
    StreamExperiment s("lost.txt" + nulAndMore + "\n");
    std::vector<std::string> opened;
    s.experiment->openResultsFile = [&opened](const std::string& name) {
      opened.push_back(name);
      return std::make_unique<FailingWritesStream>();
    };
    StartUp(*s.experiment, 1);
    EXPECT_FALSE(CloseResultsFile(*s.experiment));
    EXPECT_EQ(opened, std::vector<std::string>{"lost.txt"});
    EXPECT_EQ(s.err.str(), "Error! The results file lost.txt could not be written completely.\n");
  }
}

}  // namespace
}  // namespace gep
