#include "base/shortened_text.hpp"

#include <gtest/gtest.h>

#include <string>

namespace gep {
namespace {

TEST(ShortenedText, KeepsTheStartAndEndOfALongValue) {
  const std::string euro = "\xe2\x82\xac";  // three bytes
  const struct {
    const char* name;
    std::string text;
    std::size_t most;
    std::string shown;
  } cases[] = {
      {"empty", "", 4, ""},
      {"exactly the most", "abcdef", 6, "abcdef"},
      {"one byte over", "abcdefg", 6, "abc...[1 bytes left out]...efg"},
      {"odd most", "0123456789", 5, "01...[6 bytes left out]...89"},
      {"long", std::string(1000, 'a') + "MIDDLE" + std::string(1000, 'z'), 8, "aaaa...[1998 bytes left out]...zzzz"},
      // A cut inside a character moves to its boundary, within the kept part.
      {"head cut in a character", "ab" + euro + std::string(20, 'x'), 8, "ab...[19 bytes left out]...xxxx"},
      {"tail cut in a character", std::string(20, 'x') + euro + "ab", 8, "xxxx...[19 bytes left out]...ab"},
      // Bytes that are no text are cut where they fall.
      {"continuation bytes only", std::string(10, '\x80'), 4, "\x80\x80...[6 bytes left out]...\x80\x80"},
  };
  for (const auto& c : cases) EXPECT_EQ(ShortenedText(c.text, c.most), c.shown) << c.name;
}

}  // namespace
}  // namespace gep
