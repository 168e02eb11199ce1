#include "base/rules.hpp"
#include "support/literal_evaluator.hpp"

#include <algorithm>
#include <vector>

namespace gep::literal {
namespace {

// Kept apart from the production tables on purpose.
int ArityOf(char symbol) {
  switch (symbol) {
    case 'N': return 1;
    case 'A': case 'O': case 'X': case 'D': case 'R': return 2;
    case 'I': case 'M': return 3;
    default: return 0;
  }
}

bool IsFunction(char symbol) { return ArityOf(symbol) != 0; }

// The input column of a cell name, or -1.
int CellColumn(char symbol) {
  constexpr std::string_view kCells = "cbau123";
  const auto column = kCells.find(symbol);
  return column == std::string_view::npos ? -1 : static_cast<int>(column);
}

// Slots past the individual's 416 never hold a node.
char SlotAt(const char* grid, int slot) { return slot < kLevelSlots ? grid[slot] : kEmptySlot; }

double ArgumentAt(const char* grid, const double* values, int slot) {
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

void LoadTerminals(const char* grid, double* values, const FitnessCase& input) {
  for (int slot = 0; slot < kLevelSlots; ++slot) {
    const int column = CellColumn(grid[slot]);
    if (column >= 0) values[slot] = static_cast<double>(input[static_cast<std::size_t>(column)]);
  }
}

// Parent levels 14 up to 0, each with its parent and child cursors.
void EvaluateLevels(const char* grid, double* values) {
  for (int parentLevel = kLevels - 2; parentLevel >= 0; --parentLevel) {
    int parent = parentLevel * kLevelWidth;
    int child = parent + kLevelWidth;
    for (;;) {
      if (SlotAt(grid, child) == kEmptySlot) break;
      while (SlotAt(grid, parent) != kEmptySlot && !IsFunction(SlotAt(grid, parent))) ++parent;
      if (SlotAt(grid, parent) == kEmptySlot) break;
      const char function = grid[parent];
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

std::uint16_t RootResponse(const char* grid, const double* values) {
  return static_cast<std::uint16_t>(static_cast<int>(ArgumentAt(grid, values, 0)));
}

}  // namespace

Grid TranslateChromosome(std::span<const char, kGeneLength> chromosome) {
  Grid grid;
  grid.fill(kEmptySlot);
  int p = 0;
  int level = 0;
  int width = 1;
  // The bounds on p and on the level never bind for a chromosome whose tail
  // holds terminals only; they keep a malformed one inside the arrays.
  for (;;) {
    int nextWidth = 0;
    for (int j = 0; j < width && j < kLevelWidth && p < kGeneLength; ++j) {
      const char symbol = chromosome[static_cast<std::size_t>(p)];
      ++p;
      grid[static_cast<std::size_t>(level * kLevelWidth + j)] = symbol;
      nextWidth += ArityOf(symbol);
    }
    if (nextWidth == 0) break;
    if (p == kGeneLength || level == kLevels - 1) break;
    ++level;
    width = nextWidth;
  }
  return grid;
}

void TranslatePopulation(const PopulationSymbols& symbols, PopulationGrids& grids) {
  for (int i = 0; i < kPopulationSize; ++i) {
    const Grid grid = TranslateChromosome(
        std::span<const char, kGeneLength>(symbols.data() + i * kGeneLength, kGeneLength));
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
      LoadTerminals(grids.data() + i * kLevelSlots, nodeValues.data() + i * kLevelSlots,
                    cases[static_cast<std::size_t>(k)]);
    for (int i = 0; i < kPopulationSize; ++i) {
      const char* grid = grids.data() + i * kLevelSlots;
      double* values = nodeValues.data() + i * kLevelSlots;
      if (grid[0] == kEmptySlot) {
        marks[static_cast<std::size_t>(i)] = kRejectedMark;
        continue;
      }
      EvaluateLevels(grid, values);
      responses[static_cast<std::size_t>(i * kCaseCount + k)] = RootResponse(grid, values);
    }
  }
}

IndividualResponses EvaluateIndividual(const Grid& grid, Cases cases) {
  IndividualResponses responses{};
  std::array<double, kLevelSlots> values{};
  for (int k = 0; k < kCaseCount; ++k) {
    LoadTerminals(grid.data(), values.data(), cases[static_cast<std::size_t>(k)]);
    EvaluateLevels(grid.data(), values.data());
    responses[static_cast<std::size_t>(k)] = RootResponse(grid.data(), values.data());
  }
  return responses;
}

std::array<char, kGeneLength> ChromosomeFrom(std::string_view prefix, char fill) {
  std::array<char, kGeneLength> chromosome;
  chromosome.fill(fill);
  std::copy_n(prefix.begin(), std::min<std::size_t>(prefix.size(), kGeneLength), chromosome.begin());
  return chromosome;
}

}  // namespace gep::literal
