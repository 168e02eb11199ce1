// Variants sort setting by setting in the table's order; a setting that the
// comparison missed would make two variants one.
#include "base/shape.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace gep {
namespace {

// The shape with `setting` alone changed from the classic value.
Shape ChangedIn(const Setting& setting) {
  Shape shape;
  switch (setting.kind) {
    case SettingKind::kCount: shape.*setting.count += 1; break;
    case SettingKind::kFunctions: SetFunctionEntries(shape, "AO"); break;
    case SettingKind::kTerminals: SetTerminalEntries(shape, "cb"); break;
    case SettingKind::kTarget: shape.target = Rule{1, 0}; break;
    case SettingKind::kCoverage: shape.coverAll = false; break;
    case SettingKind::kRate: shape.*setting.rate = 5; break;
    case SettingKind::kLinking: shape.linking = 'O'; break;
    case SettingKind::kFitness: shape.fitness = FitnessKind::kDensity; break;
  }
  return shape;
}

TEST(Shape, EverySettingTellsTwoShapesApart) {
  const Shape classic;
  for (const Setting& setting : kSettings) {
    SCOPED_TRACE(std::string(setting.name));
    const Shape changed = ChangedIn(setting);
    EXPECT_NE(changed, classic);
    EXPECT_EQ(changed<classic, classic> changed);
    for (const Setting& other : kSettings)
      EXPECT_EQ(CompareSetting(changed, classic, other) != 0, &other == &setting) << other.name;
  }
  EXPECT_EQ(classic, Shape{});
}

// Each shape after the one before, as variants sort: an earlier setting
// decides before a later one, letters as text, "all" before "none", a rate
// not given before any, and the linking letters in their own order.
TEST(Shape, VariantsSortInTheTablesOrder) {
  std::vector<Shape> ordered;
  const auto add = [&](auto change) {
    Shape shape;
    change(shape);
    ordered.push_back(shape);
  };
  add([](Shape& s) { s.runs = 1, s.generations = 1000; });
  add([](Shape& s) { s.runs = 2, s.generations = 1; });
  add([](Shape& s) { s.recombinations = 2; });
  add([](Shape& s) { SetFunctionEntries(s, "A"), s.target = Rule{~0ull, ~0ull}; });
  add([](Shape&) {});  // the classic functions follow "A"
  add([](Shape& s) { s.genes = 2; });
  for (const char letter : std::string_view("OXDR")) add([&](Shape& s) { s.genes = 2, s.linking = letter; });
  add([](Shape& s) { s.genes = 3; });
  add([](Shape& s) { s.genes = 3, s.geneRecombinations = 2; });
  add([](Shape& s) { s.genes = 3, s.twoPointRecombinations = 2; });
  add([](Shape& s) { s.genes = 3, s.twoPointRecombinations = 2, s.geneRecombinationRate = 0; });
  add([](Shape& s) { s.genes = 3, s.twoPointRecombinations = 2, s.twoPointRate = 0; });
  add([](Shape& s) {
    s.genes = 3, s.twoPointRecombinations = 2, s.twoPointRate = 0, s.fitness = FitnessKind::kDensity;
  });
  add([](Shape& s) {
    s.genes = 3, s.twoPointRecombinations = 2, s.twoPointRate = 0, s.fitness = FitnessKind::kDensity, s.cells = 151;
  });
  add([](Shape& s) { s.recombinationRate = 0; });
  add([](Shape& s) { s.mutationRate = 0; });
  add([](Shape& s) { s.mutationRate = 1; });
  add([](Shape& s) { s.hitThreshold = 97; });
  add([](Shape& s) { s.coverAll = false; });
  add([](Shape& s) { SetFunctionEntries(s, "O"), s.target = Rule{0, 0}; });
  add([](Shape& s) { SetFunctionEntries(s, "O"), s.target = Rule{0, 0}, SetTerminalEntries(s, "u1"); });
  add([](Shape& s) {
    SetFunctionEntries(s, "O"), s.target = Rule{0, 0}, SetTerminalEntries(s, "u1"), s.coverAll = false;
  });
  add([](Shape& s) { SetFunctionEntries(s, "O"), s.target = Rule{1, 0}; });
  add([](Shape& s) { SetFunctionEntries(s, "O"), s.target = Rule{0, 1}; });
  for (std::size_t i = 1; i < ordered.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "shape " << i);
    EXPECT_LT(ordered[i - 1], ordered[i]);
    EXPECT_GT(ordered[i], ordered[i - 1]);
  }
  std::vector<Shape> sorted(ordered.rbegin(), ordered.rend());
  std::sort(sorted.begin(), sorted.end());
  EXPECT_TRUE(sorted == ordered);
}

// Two shapes of the same entries are one, whatever an earlier setting of the
// entries left behind.
TEST(Shape, EntriesCompareByTheirLetters) {
  Shape a, b;
  SetFunctionEntries(a, "AOX");
  SetFunctionEntries(a, "AO");
  SetFunctionEntries(b, "AO");
  EXPECT_EQ(a, b);
  SetTerminalEntries(b, "cbau");
  EXPECT_NE(a, b);
  EXPECT_EQ(a.Alphabet(), "AOcuau1u3");
}

}  // namespace
}  // namespace gep
