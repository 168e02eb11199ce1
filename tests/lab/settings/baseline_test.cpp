/*
 * Checks ReadWantedValues, which turns a one-line list of NAME=VALUE entries into the settings it
 * names and their values, and HasValues, which asks whether a Shape carries those values. Bad
 * lists are refused with a LabError whose text begins with the flag and the quoted list.
 */
#include "lab/settings/baseline.hpp"

#include <gtest/gtest.h>

#include <string>

#include "base/rules.hpp"
#include "lab/common/lab_error.hpp"
#include "lab/settings/settings_codec.hpp"

namespace gep::lab {
namespace {

TEST(WantedValues, ReadsNamesAndValuesAsTheCodecDoes) {
  // Blanks and tabs separate entries, but the blanks inside the target's parentheses do not, so
  // four settings result.
  const WantedValues wanted = ReadWantedValues("  genes=3\tlinking=O target=MAJ(c, a, 3) mutation_rate=0.05 ");
  ASSERT_EQ(wanted.settings.size(), 4u);
  EXPECT_EQ(wanted.settings[0]->name, "genes");
  EXPECT_EQ(wanted.settings[2]->name, "target");
  EXPECT_EQ(wanted.values.genes, 3);
  EXPECT_EQ(wanted.values.linking, 'O');
  EXPECT_EQ(wanted.values.target, ReadTarget("MAJ(c, a, 3)"));

  Shape shape;
  shape.genes = 3;
  shape.head = 5;
  shape.linking = 'O';
  shape.target = ReadTarget("MAJ(c,a,3)");
  // 0.050 is read through the codec, so it matches the listed 0.05 as a number.
  ReadSetting(shape, SettingNamed("mutation_rate"), "0.050");
  EXPECT_TRUE(HasValues(shape, wanted)) << "values compare as values, not as text";
  // A single differing value is enough for HasValues to fail.
  shape.linking = 'A';
  EXPECT_FALSE(HasValues(shape, wanted));
}

TEST(WantedValues, RefusesWhatIsNoListOfSettingsInOneLine) {
  const struct {
    const char* list;
    const char* error;  // its start
  } cases[] = {
      {"", "--baseline '' names no setting"},
      {"genes", "--baseline 'genes': 'genes' is not of the form NAME=VALUE"},
      {"=3", "--baseline '=3': '=3' is not of the form NAME=VALUE"},
      {"genes=", "--baseline 'genes=': 'genes=' is not of the form NAME=VALUE"},
      {"gens=3", "--baseline 'gens=3': unknown setting 'gens'; the settings are runs, generations,"},
      {"head=99", "--baseline 'head=99': head=99 "},
      {"linking=Q", "--baseline 'linking=Q': linking=Q "},
      {"head=5 genes=2 head=7", "--baseline 'head=5 genes=2 head=7': head is given twice"},
  };
  // Every message must begin with the expected text and fit on one line.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.list);
    try {
      ReadWantedValues(c.list);
      ADD_FAILURE() << "accepted";
    } catch (const LabError& e) {
      EXPECT_TRUE(e.text.starts_with(c.error)) << e.text;
      EXPECT_EQ(e.text.find('\n'), std::string::npos) << e.text;
    }
  }
}

}  // namespace
}  // namespace gep::lab
