#include "fitness/fitness_cases.hpp"

#include <algorithm>
#include <bit>

namespace gep {

FitnessCaseTable MakeFitnessCaseTable(const Rule& target) {
  // Pattern bits, c most significant: c 64, b 32, a 16, u 8, 1 4, 2 2, 3 1.
  std::array<int, kCaseCount> order{};
  for (int n = 0; n < kCaseCount; ++n) order[n] = n;
  std::stable_sort(order.begin(), order.end(), [](int x, int y) {
    return std::popcount(static_cast<unsigned>(x)) < std::popcount(static_cast<unsigned>(y));
  });
  // 1100100 moves behind 1101000 and 1110000, to the end of its group.
  const auto misplaced = std::find(order.begin(), order.end(), 0b1100100);
  std::rotate(misplaced, misplaced + 1, misplaced + 3);

  FitnessCaseTable table{};
  for (int k = 0; k < kCaseCount; ++k) {
    const int n = order[k];
    for (int cell = 0; cell < kCellCount; ++cell) table[k][cell] = CellValue(n, cell);
    table[k][kExpected] = target.Output(n);
  }
  return table;
}

namespace {

const FitnessCaseTable& ClassicTable() {
  static const auto table = MakeFitnessCaseTable(kClassicRule);
  return table;
}

CaseColumns ComputeColumns(std::span<const FitnessCase, kCaseCount> cases) {
  CaseColumns columns{};
  for (int k = 0; k < kCaseCount; ++k)
    for (int column = 0; column < 8; ++column)
      (k < 64 ? columns[column].low : columns[column].high) |= static_cast<std::uint64_t>(cases[k][column] != 0)
                                                               << (k & 63);
  return columns;
}

}  // namespace

HeapTable<FitnessCase> BuildFitnessCases(const Allocator& allocate, const FitnessCaseTable& table) {
  auto cases = AllocateTable<FitnessCase>(allocate, HeapArray::CasosFitness, kCaseCount);
  if (cases) std::copy(table.begin(), table.end(), cases.get());
  return cases;
}

CaseColumns ColumnsOf(std::span<const FitnessCase, kCaseCount> cases) {
  static const CaseColumns columns = ComputeColumns(ClassicTable());
  return ColumnsOf(cases, ClassicTable(), columns);
}

CaseColumns ColumnsOf(std::span<const FitnessCase, kCaseCount> cases, const FitnessCaseTable& known,
                      const CaseColumns& knownColumns) {
  if (std::equal(cases.begin(), cases.end(), known.begin())) return knownColumns;
  return ComputeColumns(cases);
}

}  // namespace gep
