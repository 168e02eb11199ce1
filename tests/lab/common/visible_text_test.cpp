#include "lab/common/visible_text.hpp"

#include <gtest/gtest.h>

#include <string>

namespace gep::lab {
namespace {

TEST(VisibleText, EscapesWhatATerminalWouldActOnAndKeepsPrintableText) {
  const struct {
    std::string text, shown;
  } cases[] = {
      {"gep-lab 2.0 (63842216fc23)", "gep-lab 2.0 (63842216fc23)"},
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x99\x82", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x99\x82"},
      {"\x1b[2J", "\\x1b[2J"},
      {std::string("a\0b", 3), "a\\x00b"},
      {"tab\tnew\nline\r\x7f", "tab\\x09new\\x0aline\\x0d\\x7f"},
      {"back\\slash", "back\\\\slash"},
      {"\xff\xfe", "\\xff\\xfe"},
      {"\xc3", "\\xc3"},                       // cut off
      {"\xc0\xaf", "\\xc0\\xaf"},              // overlong
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},     // a surrogate
      {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},  // beyond U+10FFFF
      {"\xc2\x9b" "31m", "\\u009b31m"},         // C1 control sequence introducer
      {"\xc2\xa0", "\xc2\xa0"},                // no-break space, printable
  };
  for (const auto& c : cases) EXPECT_EQ(VisibleText(c.text), c.shown) << c.shown;
}

}  // namespace
}  // namespace gep::lab
