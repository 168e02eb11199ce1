#include "support/literal_evaluator.hpp"
#include "base/rules.hpp"
#include "support/classic_sizes.hpp"

#include <algorithm>
#include <vector>

namespace gep::literal {
namespace {

bool IsFunction(char symbol) { return ArityOf(symbol) != 0; }

// The input column of a cell name, or -1.
int CellColumn(char symbol) {
  constexpr std::string_view kCells = "cbau123";
  const auto column = kCells.find(symbol);
  return column == std::string_view::npos ? -1 : static_cast<int>(column);
}

// One individual's grid: `slots` characters, 26 to a level.
struct GridView {
  const char* slots;
  int size;
};

// Slots past the individual's own (416 in the classic) never hold a node.
char SlotAt(GridView grid, int slot) { return slot < grid.size ? grid.slots[slot] : kEmptySlot; }

double ArgumentAt(GridView grid, const double* values, int slot) {
  return SlotAt(grid, slot) == kEmptySlot ? 0.0 : values[slot];
}

double Apply(char function, double x, double y, double z) {
  switch (function) {
    case 'N': return x == 0.0 ? 1.0 : 0.0;
    case 'A': return x == 1.0 && y == 1.0 ? 1.0 : 0.0;
    case 'O': return x == 0.0 && y == 0.0 ? 0.0 : 1.0;
    case 'X': return x == y ? 0.0 : 1.0;
    case 'D': return x == 1.0 && y == 1.0 ? 0.0 : 1.0;
    case 'R': return x == 0.0 && y == 0.0 ? 1.0 : 0.0;
    case 'I': return x == 1.0 ? y : z;
    case 'M': return static_cast<int>(x + y + z) < 2 ? 0.0 : 1.0;
    default: return 0.0;
  }
}

void LoadTerminals(GridView grid, double* values, const FitnessCase& input) {
  for (int slot = 0; slot < grid.size; ++slot) {
    const int column = CellColumn(grid.slots[slot]);
    if (column >= 0) values[slot] = static_cast<double>(input[static_cast<std::size_t>(column)]);
  }
}

// Parent levels 14 up to 0 (in the classic), each with its parent and child cursors.
void EvaluateLevels(GridView grid, double* values) {
  for (int parentLevel = grid.size / kLevelWidth - 2; parentLevel >= 0; --parentLevel) {
    int parent = parentLevel * kLevelWidth;
    int child = parent + kLevelWidth;
    for (;;) {
      if (SlotAt(grid, child) == kEmptySlot) {
        // Functions of this level that the child cursor never reached: every
        // argument of theirs would be read from an empty slot, and reads 0.
        // Not in the classic, whose capped levels leave every function its
        // first argument; with a longer head (a level of 13 functions that
        // ask for 31 arguments below it, say) some get none.
        for (; parent < (parentLevel + 1) * kLevelWidth; ++parent)
          if (IsFunction(SlotAt(grid, parent))) values[parent] = Apply(grid.slots[parent], 0.0, 0.0, 0.0);
        break;
      }
      while (SlotAt(grid, parent) != kEmptySlot && !IsFunction(SlotAt(grid, parent))) ++parent;
      if (SlotAt(grid, parent) == kEmptySlot) break;
      const char function = grid.slots[parent];
      const int arity = ArityOf(function);
      const double x = ArgumentAt(grid, values, child);
      const double y = arity > 1 ? ArgumentAt(grid, values, child + 1) : 0.0;
      const double z = arity > 2 ? ArgumentAt(grid, values, child + 2) : 0.0;
      values[parent] = Apply(function, x, y, z);
      ++parent;
      child += arity;
    }
  }
}

std::uint16_t RootResponse(GridView grid, const double* values) {
  return static_cast<std::uint16_t>(static_cast<int>(ArgumentAt(grid, values, 0)));
}

}  // namespace

std::vector<char> TranslateGene(std::span<const char> gene, int head) {
  const int levels = LevelCount(head);
  const int length = static_cast<int>(gene.size());
  std::vector<char> grid(static_cast<std::size_t>(levels * kLevelWidth), kEmptySlot);
  int p = 0;
  int level = 0;
  int width = 1;
  // The bounds on p and on the level never bind for a chromosome whose tail
  // holds terminals only; they keep a malformed one inside the arrays.
  for (;;) {
    int nextWidth = 0;
    for (int j = 0; j < width && j < kLevelWidth && p < length; ++j) {
      const char symbol = gene[static_cast<std::size_t>(p)];
      ++p;
      grid[static_cast<std::size_t>(level * kLevelWidth + j)] = symbol;
      nextWidth += ArityOf(symbol);
    }
    if (nextWidth == 0) break;
    if (p == length || level == levels - 1) break;
    ++level;
    width = nextWidth;
  }
  return grid;
}

Grid TranslateChromosome(std::span<const char, kGeneLength> chromosome) {
  const std::vector<char> levels = TranslateGene(chromosome, kHeadLength);
  Grid grid;
  std::copy(levels.begin(), levels.end(), grid.begin());
  return grid;
}

void TranslatePopulation(const PopulationSymbols& symbols, PopulationGrids& grids) {
  for (int i = 0; i < kPopulationSize; ++i) {
    const Grid grid =
        TranslateChromosome(std::span<const char, kGeneLength>(symbols.data() + i * kGeneLength, kGeneLength));
    std::copy(grid.begin(), grid.end(), grids.begin() + i * kLevelSlots);
  }
}

int CheckCoverage(PopulationGrids& grids) {
  for (int i = 0; i < kPopulationSize; ++i) {
    char* grid = grids.data() + i * kLevelSlots;
    std::array<std::uint16_t, kTerminalCount> flags{};
    for (int level = 0; level < kLevels && grid[level * kLevelWidth] != kEmptySlot; ++level) {
      for (int slot = 0; slot < kLevelWidth && grid[level * kLevelWidth + slot] != kEmptySlot; ++slot) {
        for (int k = 0; k < kTerminalCount; ++k)
          if (grid[level * kLevelWidth + slot] == FunctionTerminalSet[static_cast<std::size_t>(kFunctionCount + k)])
            flags[static_cast<std::size_t>(k)] = 1;
      }
    }
    if (std::find(flags.begin(), flags.end(), 0) != flags.end()) std::fill_n(grid, kLevelSlots, kEmptySlot);
  }
  int valid = 0;
  for (int i = 0; i < kPopulationSize; ++i)
    if (grids[static_cast<std::size_t>(i * kLevelSlots)] != kEmptySlot) ++valid;
  return valid;
}

void EvaluatePopulation(std::span<const char, kGridChars> grids, Cases cases, ValidityMarks& marks,
                        std::span<std::uint16_t, kResponseCount> responses) {
  marks.fill(kValidMark);
  std::vector<double> nodeValues(kGridChars, 0.0);
  for (int k = 0; k < kCaseCount; ++k) {
    for (int i = 0; i < kPopulationSize; ++i)
      LoadTerminals({grids.data() + i * kLevelSlots, kLevelSlots}, nodeValues.data() + i * kLevelSlots,
                    cases[static_cast<std::size_t>(k)]);
    for (int i = 0; i < kPopulationSize; ++i) {
      const GridView grid{grids.data() + i * kLevelSlots, kLevelSlots};
      double* values = nodeValues.data() + i * kLevelSlots;
      if (grid.slots[0] == kEmptySlot) {
        marks[static_cast<std::size_t>(i)] = kRejectedMark;
        continue;
      }
      EvaluateLevels(grid, values);
      responses[static_cast<std::size_t>(i * kCaseCount + k)] = RootResponse(grid, values);
    }
  }
}

IndividualResponses EvaluateGrid(std::span<const char> grid, Cases cases) {
  const GridView view{grid.data(), static_cast<int>(grid.size())};
  IndividualResponses responses{};
  std::vector<double> values(grid.size(), 0.0);
  for (int k = 0; k < kCaseCount; ++k) {
    LoadTerminals(view, values.data(), cases[static_cast<std::size_t>(k)]);
    EvaluateLevels(view, values.data());
    responses[static_cast<std::size_t>(k)] = RootResponse(view, values.data());
  }
  return responses;
}

IndividualResponses EvaluateIndividual(const Grid& grid, Cases cases) { return EvaluateGrid(grid, cases); }

std::array<char, kGeneLength> ChromosomeFrom(std::string_view prefix, char fill) {
  std::array<char, kGeneLength> chromosome;
  chromosome.fill(fill);
  std::copy_n(prefix.begin(), std::min<std::size_t>(prefix.size(), kGeneLength), chromosome.begin());
  return chromosome;
}

int ArityOf(char symbol) {
  switch (symbol) {
    case 'N': return 1;
    case 'A':
    case 'O':
    case 'X':
    case 'D':
    case 'R': return 2;
    case 'I':
    case 'M': return 3;
    default: return 0;
  }
}

}  // namespace gep::literal
