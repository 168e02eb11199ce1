#include "lab/rendering/variant_looks.hpp"

#include <gtest/gtest.h>

#include <set>
#include <tuple>
#include <vector>

#include "lab/well_formed_xml.hpp"

namespace gep::lab {
namespace {

TEST(VariantLooks, TheClassicIsAlwaysInItsColourWhereverItSorts) {
  for (const int head : {5, 21}) {
    SCOPED_TRACE(head);
    VariantsSummary summary;
    Shape other;
    other.head = head;
    summary.variants.resize(3);
    summary.variants[0].settings = head < 15 ? other : Shape{};
    summary.variants[1].settings = head < 15 ? Shape{} : other;
    summary.variants[2].settings = other;
    summary.variants[2].settings.population = 50;
    const std::vector<Look> looks = VariantLooks(summary);
    const std::size_t classic = head < 15 ? 1 : 0;
    EXPECT_EQ(looks[classic].colour, kClassicColour);
    for (std::size_t i = 0; i < looks.size(); ++i) {
      if (i != classic) {
        EXPECT_NE(looks[i].colour, kClassicColour) << i;
      }
    }
    EXPECT_NE(looks[classic == 0 ? 1 : 0].colour, looks[2].colour);
  }
}

// A study of forty variants and the classic: no two alike, and every one
// past the palette told apart by a dash and a marker both.
TEST(VariantLooks, FortyVariantsAllLookDifferent) {
  VariantsSummary summary;
  summary.variants.resize(41);
  for (std::size_t i = 0; i < summary.variants.size(); ++i)
    summary.variants[i].settings.population = 20 + static_cast<int>(i);
  summary.variants[17].settings = Shape{};
  const std::vector<Look> looks = VariantLooks(summary);
  ASSERT_EQ(looks.size(), 41u);
  std::set<std::tuple<std::string, std::string, Marker>> seen;
  std::size_t withCue = 0;
  for (std::size_t i = 0; i < looks.size(); ++i) {
    EXPECT_TRUE(seen.insert({looks[i].colour, looks[i].dash, looks[i].marker}).second) << "variant " << i;
    const bool cue = !looks[i].dash.empty() || looks[i].marker != Marker::kNone;
    if (cue) {
      EXPECT_FALSE(looks[i].dash.empty()) << i;
      EXPECT_NE(looks[i].marker, Marker::kNone) << i;
      ++withCue;
    }
  }
  EXPECT_EQ(looks[17].colour, kClassicColour);
  EXPECT_EQ(withCue, 40u - 6u) << "the first six others in plain colours, the rest with a cue";
}

TEST(VariantLooks, RepeatOnlyPastTheirCount) {
  std::set<std::tuple<std::string, std::string, Marker>> seen;
  for (std::size_t n = 0; n < DistinctLooks(); ++n) {
    const Look look = NthLook(n);
    EXPECT_NE(look.colour, kClassicColour);
    EXPECT_TRUE(seen.insert({look.colour, look.dash, look.marker}).second) << n;
  }
  EXPECT_GE(DistinctLooks(), 90u);
  EXPECT_EQ(NthLook(DistinctLooks()), NthLook(0));
}

TEST(MarkerSvg, EachShapeIsOneWellFormedElementAndNoneIsNothing) {
  EXPECT_EQ(MarkerSvg(Marker::kNone, 10, 10, 8, "#000000"), "");
  std::set<std::string> shapes;
  for (const Marker m : {Marker::kCircle, Marker::kSquare, Marker::kTriangle, Marker::kTriangleDown, Marker::kCross}) {
    const std::string svg = MarkerSvg(m, 10, 20, 8, "#e69f00");
    test_xml::CheckWellFormed(svg);
    EXPECT_NE(svg.find("#e69f00"), std::string::npos) << svg;
    EXPECT_TRUE(shapes.insert(svg).second) << "two markers drawn alike: " << svg;
  }
}

TEST(MarkersAlong, AFewOnTheCurveAndNoneForAPlainLook) {
  std::vector<std::array<double, 2>> points;
  for (int i = 0; i < 40; ++i) points.push_back({10.0 * i, 100.0 - i});
  EXPECT_EQ(MarkersAlong(points, NthLook(0), 0), "");
  const std::string marked = MarkersAlong(points, NthLook(6), 0);
  std::size_t count = 0;
  for (auto at = marked.find("class=\"marker "); at != std::string::npos; at = marked.find("class=\"marker ", at + 1))
    ++count;
  EXPECT_EQ(count, 4u);
  // Overlaid curves shift theirs apart.
  EXPECT_NE(marked, MarkersAlong(points, NthLook(6), 0.5));
}

TEST(Tint, MixesWithWhite) {
  EXPECT_EQ(Tint("#0072b2", 0.0), "#0072b2");
  EXPECT_EQ(Tint("#0072b2", 1.0), "#ffffff");
  EXPECT_EQ(Tint("#000000", 0.5), "#808080");
}

}  // namespace
}  // namespace gep::lab
