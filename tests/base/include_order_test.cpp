// The folders of src/ depend on one another from the bottom up only: a file
// may include its own folder and the folders below it, never one above.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "support/files.hpp"

namespace gep {
namespace {

// Bottom first. "gep.hpp", the constants header, sits at the very bottom.
constexpr std::array<std::string_view, 10> kOrder = {
    "gep.hpp", "base", "random", "genome", "expression", "fitness", "reproduction", "report", "driver", "lab"};

// The rank of the folder holding `path` (relative to src/), or none for a
// folder outside the order.
std::optional<int> RankOf(std::string_view path) {
  const std::string_view top = path.substr(0, path.find('/'));
  const auto it = std::find(kOrder.begin(), kOrder.end(), top);
  if (it == kOrder.end()) return std::nullopt;
  return static_cast<int>(it - kOrder.begin());
}

// One message per offending `#include "..."` line: "file:line: ...".
std::vector<std::string> Violations(std::string_view file, std::string_view text) {
  std::vector<std::string> found;
  const std::optional<int> own = RankOf(file);
  std::istringstream lines{std::string(text)};
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    const auto first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line.compare(first, 1, "#") != 0) continue;
    const auto directive = line.find_first_not_of(" \t", first + 1);
    if (directive == std::string::npos || line.compare(directive, 7, "include") != 0) continue;
    const auto open = line.find('"', directive);
    const auto close = open == std::string::npos ? open : line.find('"', open + 1);
    if (close == std::string::npos) continue;  // <...>: not ours
    const std::string target = line.substr(open + 1, close - open - 1);
    const std::optional<int> rank = RankOf(target);
    const std::string where = std::string(file) + ":" + std::to_string(number) + ": ";
    if (!own)
      found.push_back(where + "folder outside the dependency order");
    else if (!rank)
      found.push_back(where + "includes \"" + target + "\", outside the dependency order");
    else if (*rank > *own)
      found.push_back(where + "includes \"" + target + "\" from a higher folder");
  }
  return found;
}

TEST(IncludeOrder, CheckerFindsUpwardAndUnknownIncludes) {
  struct Case {
    std::string_view file, text;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"genome/a.cpp", "#include \"gep.hpp\"\n#include \"random/x.hpp\"\n#include <vector>\n", {}},
      {"expression/e.hpp", "#include \"expression/f.hpp\"\n#include \"base/h.hpp\"\n", {}},
      {"expression/e.hpp", "// x\n#include \"fitness/cases.hpp\"\n",
       {"expression/e.hpp:2: includes \"fitness/cases.hpp\" from a higher folder"}},
      {"base/h.hpp", "  #  include \"driver/program.hpp\"\n",
       {"base/h.hpp:1: includes \"driver/program.hpp\" from a higher folder"}},
      {"gep.hpp", "#include \"base/console.hpp\"\n", {"gep.hpp:1: includes \"base/console.hpp\" from a higher folder"}},
      {"random/r.hpp", "#include \"elsewhere/z.hpp\"\n",
       {"random/r.hpp:1: includes \"elsewhere/z.hpp\", outside the dependency order"}},
      {"tools/t.cpp", "#include \"gep.hpp\"\n", {"tools/t.cpp:1: folder outside the dependency order"}},
      {"lab/l.cpp", "#include \"driver/program.hpp\"\n#include \"lab/m.hpp\"\n", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Violations(c.file, c.text), c.expected) << c.file << "\n" << c.text;
}

// Ranks make a mutual include impossible: of two folders, one is the higher.
TEST(IncludeOrder, NoSourceIncludesUpward) {
  const std::filesystem::path root = GEP_SOURCE_DIR;
  ASSERT_TRUE(std::filesystem::is_directory(root)) << root;
  int files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    const auto ext = entry.path().extension();
    if (!entry.is_regular_file() || (ext != ".hpp" && ext != ".cpp")) continue;
    ++files;
    const std::string relative = entry.path().lexically_relative(root).generic_string();
    for (const std::string& v : Violations(relative, test_support::ReadFile(entry.path()))) ADD_FAILURE() << v;
  }
  EXPECT_GT(files, 50);  // the tree was really read
}

}  // namespace
}  // namespace gep
