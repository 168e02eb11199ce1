#include "lab/settings/design_file.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "lab/common/lab_error.hpp"
#include "lab/settings/variant_line.hpp"
#include "support/files.hpp"

namespace gep::lab {
namespace {

using test_support::TempDir;
using test_support::WriteFile;

std::string ErrorOf(const auto& read) {
  try {
    read();
  } catch (const LabError& e) {
    return e.text;
  }
  return "";
}

TEST(VariantLine, SplitsAtBlanksOutsideBracketsAndReadsClassicAsNoSettings) {
  const struct {
    std::string line;
    std::vector<std::string> settings;
  } cases[] = {
      {"head=5", {"head=5"}},
      {"  head=5\t population=50  ", {"head=5", "population=50"}},
      {"head=5\r", {"head=5"}},
      // An expression's blanks are its own.
      {"target=MAJ(c, a, 3) runs=5", {"target=MAJ(c, a, 3)", "runs=5"}},
      {"", {}},
      {" \t ", {}},
      {"classic", {}},
      {"  classic\r", {}},
      {"target=classic", {"target=classic"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const ListedVariant variant = ReadVariantLine(c.line, "here");
    EXPECT_EQ(variant.settings, c.settings);
    EXPECT_EQ(variant.where, "here");
  }
  EXPECT_EQ(ReadVariantOption("head=5 runs=2").where, "--variant 'head=5 runs=2'");
  EXPECT_EQ(ErrorOf([] { ReadVariantOption("classic head=5"); }),
            "--variant 'classic head=5': classic stands alone, as the variant of the classic settings; give the "
            "settings that differ without it");
}

TEST(DesignFile, ListsOneVariantALineWithoutCommentsOrBlankLines) {
  std::istringstream in(
      "# evaluations held at 10000\n"
      "population=100 generations=100\n"
      "\n"
      "population=500 generations=50   # fewer, larger generations\r\n"
      "   # indented comment\n"
      "classic # the baseline\n"
      "head=5");  // the last line without its line end
  const std::vector<ListedVariant> variants = ReadDesign(in, "d.txt");
  const std::vector<std::pair<std::string, std::vector<std::string>>> expected = {
      {"d.txt:2", {"population=100", "generations=100"}},
      {"d.txt:4", {"population=500", "generations=50"}},
      {"d.txt:6", {}},
      {"d.txt:7", {"head=5"}},
  };
  ASSERT_EQ(variants.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(variants[i].where, expected[i].first);
    EXPECT_EQ(variants[i].settings, expected[i].second);
  }
}

TEST(DesignFile, RefusesAFileWithoutVariantsAndNamesTheLineOfABadOne) {
  const struct {
    std::string text;
    std::string message;
  } cases[] = {
      {"", "--design d.txt lists no variant; give one a line, as NAME=VALUE words or classic"},
      {"# nothing yet\n\n   \n", "--design d.txt lists no variant; give one a line, as NAME=VALUE words or classic"},
      {"head=5\n# next\nclassic runs=2\n", "d.txt:3: classic stands alone"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::istringstream in(c.text);
    const std::string message = ErrorOf([&] { ReadDesign(in, "d.txt"); });
    EXPECT_TRUE(message.starts_with(c.message)) << message;
  }
}

TEST(DesignFile, IsReadFromItsPathAndAnUnreadableOneIsOneMessage) {
  const TempDir dir;
  ASSERT_TRUE(dir.Valid());
  const std::string path = dir.File("study.txt");
  WriteFile(path, "head=5\nhead=7 # wider\n");
  const std::vector<ListedVariant> variants = ReadDesignFile(path);
  ASSERT_EQ(variants.size(), 2u);
  EXPECT_EQ(variants[1].where, path + ":2");
  EXPECT_EQ(variants[1].settings, std::vector<std::string>{"head=7"});

  EXPECT_EQ(ErrorOf([&] { ReadDesignFile(dir.File("none.txt")); }),
            "cannot read --design " + dir.File("none.txt") + ": No such file or directory");
  EXPECT_EQ(ErrorOf([&] { ReadDesignFile(dir.Path().string()); }),
            "cannot read --design " + dir.Path().string() + ": it is a directory");
}

}  // namespace
}  // namespace gep::lab
