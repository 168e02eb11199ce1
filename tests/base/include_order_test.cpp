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
#include <utility>
#include <vector>

#include "support/files.hpp"

namespace gep {
namespace {

// Bottom first. "gep.hpp", the constants header, sits at the very bottom.
constexpr std::array<std::string_view, 10> kOrder = {"gep.hpp", "base",         "random", "genome", "expression",
                                                     "fitness", "reproduction", "report", "driver", "lab"};
// The lab's own layers, bottom first; a file directly in lab/ (its entry
// point) stands above them all.
constexpr std::array<std::string_view, 7> kLabOrder = {"common",   "settings",  "records", "running",
                                                       "analysis", "rendering", "commands"};

// The rank of the folder holding `path` (relative to src/), as (folder, lab
// layer), or none for a folder outside the order.
std::optional<std::pair<int, int>> RankOf(std::string_view path) {
  const std::string_view top = path.substr(0, path.find('/'));
  const auto it = std::find(kOrder.begin(), kOrder.end(), top);
  if (it == kOrder.end()) return std::nullopt;
  const int rank = static_cast<int>(it - kOrder.begin());
  if (top != "lab") return std::pair{rank, 0};
  const std::string_view rest = path.substr(top.size() + 1);
  const auto slash = rest.find('/');
  if (slash == std::string_view::npos) return std::pair{rank, static_cast<int>(kLabOrder.size())};
  const auto layer = std::find(kLabOrder.begin(), kLabOrder.end(), rest.substr(0, slash));
  if (layer == kLabOrder.end()) return std::nullopt;
  return std::pair{rank, static_cast<int>(layer - kLabOrder.begin())};
}

// One message per offending `#include "..."` line: "file:line: ...".
std::vector<std::string> Violations(std::string_view file, std::string_view text) {
  std::vector<std::string> found;
  const auto own = RankOf(file);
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
    const auto rank = RankOf(target);
    const std::string where = std::string(file) + ":" + std::to_string(number) + ": ";
    if (!own) found.push_back(where + "folder outside the dependency order");
    else if (!rank) found.push_back(where + "includes \"" + target + "\", outside the dependency order");
    else if (*rank > *own) found.push_back(where + "includes \"" + target + "\" from a higher folder");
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
      {"expression/e.hpp",
       "// x\n#include \"fitness/cases.hpp\"\n",
       {"expression/e.hpp:2: includes \"fitness/cases.hpp\" from a higher folder"}},
      {"base/h.hpp",
       "  #  include \"driver/program.hpp\"\n",
       {"base/h.hpp:1: includes \"driver/program.hpp\" from a higher folder"}},
      {"gep.hpp", "#include \"base/console.hpp\"\n", {"gep.hpp:1: includes \"base/console.hpp\" from a higher folder"}},
      {"random/r.hpp",
       "#include \"elsewhere/z.hpp\"\n",
       {"random/r.hpp:1: includes \"elsewhere/z.hpp\", outside the dependency order"}},
      {"tools/t.cpp", "#include \"gep.hpp\"\n", {"tools/t.cpp:1: folder outside the dependency order"}},
      {"lab/records/l.cpp", "#include \"driver/program.hpp\"\n#include \"lab/settings/m.hpp\"\n", {}},
      {"lab/main.cpp", "#include \"lab/commands/cli.hpp\"\n", {}},
      {"lab/settings/s.hpp",
       "#include \"lab/records/r.hpp\"\n",
       {"lab/settings/s.hpp:1: includes \"lab/records/r.hpp\" from a higher folder"}},
      {"lab/commands/c.cpp",
       "#include \"lab/main.hpp\"\n",
       {"lab/commands/c.cpp:1: includes \"lab/main.hpp\" from a higher folder"}},
      {"lab/misc/x.cpp", "#include \"gep.hpp\"\n", {"lab/misc/x.cpp:1: folder outside the dependency order"}},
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
