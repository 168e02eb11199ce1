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
      {"\xc3", "\\xc3"},                             // cut off
      {"\xc0\xaf", "\\xc0\\xaf"},                    // overlong
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},           // a surrogate
      {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},  // beyond U+10FFFF
      {"\xc2\x9b"
       "31m",
       "\\u009b31m"},            // C1 control sequence introducer
      {"\xc2\xa0", "\xc2\xa0"},  // no-break space, printable
  };
  for (const auto& c : cases) EXPECT_EQ(VisibleText(c.text), c.shown) << c.shown;
}

// Controls and invalid bytes are escaped as in VisibleText, but a lone backslash stays single.
TEST(TerminalSafeText, EscapesAsVisibleTextButKeepsBackslashes) {
  const struct {
    std::string text, shown;
  } cases[] = {
      {"target=a\x1b[2J", "target=a\\x1b[2J"},
      {"back\\slash", "back\\slash"},
      {"--seeds 1-\x1b]0;t\x07", "--seeds 1-\\x1b]0;t\\x07"},
      {"two\nlines", "two\\x0alines"},
      {"\xc2\x9b"
       "31m caf\xc3\xa9",
       "\\u009b31m caf\xc3\xa9"},
      {"\xff", "\\xff"},
  };
  for (const auto& c : cases) EXPECT_EQ(TerminalSafeText(c.text), c.shown) << c.shown;
}

// A message quotes file text that VisibleText has shown beside arguments that
// nothing has escaped yet: each byte comes out escaped once.
TEST(TerminalSafeText, LeavesWhatVisibleTextShowedAsItIs) {
  // The explicit lengths keep embedded NUL bytes and the lone invalid byte that a plain C-string
  // constructor would cut off.
  for (const std::string& text : {std::string("\x1b[2J"), std::string("a\\x1b"), std::string("\xc2\x9b\xff", 3),
                                  std::string("\\\\"), std::string("a\0b", 3)}) {
    const std::string shown = VisibleText(text);
    EXPECT_EQ(TerminalSafeText(shown), shown) << shown;
    // The quoted part holds only printable bytes and escapes, so it passes unchanged, and only the
    // raw ESC appended after it gains an escape.
    EXPECT_EQ(TerminalSafeText("file " + shown + " and \x1b"), "file " + shown + " and \\x1b") << shown;
  }
}

TEST(MessageText, ShortensALongMessageThenEscapesIt) {
  const std::string value(kLongestMessage * 100, '(');
  const std::string shown = MessageText("target=" + value + "\x1b: too deep");
  EXPECT_LE(shown.size(), kLongestMessage + 50);
  EXPECT_TRUE(shown.starts_with("target=((((")) << shown.substr(0, 40);
  EXPECT_TRUE(shown.ends_with("(((\\x1b: too deep")) << shown.substr(shown.size() - 40);
  // The raw message is 7 bytes of "target=", the value, and 11 bytes of ESC plus ": too deep";
  // every raw byte beyond kLongestMessage is counted as left out.
  EXPECT_NE(shown.find("...[" + std::to_string(value.size() + 7 + 11 - kLongestMessage) + " bytes left out]..."),
            std::string::npos);
  // An escape is never cut: the bytes are shortened before they are escaped.
  std::string half;
  for (std::size_t i = 0; i < kLongestMessage / 2; ++i) half += "\\x1b";
  // Of kLongestMessage * 2 ESC bytes, kLongestMessage / 2 are kept at each end and each shows as
  // four characters, so no "\x1b" is split by the cut.
  EXPECT_EQ(MessageText(std::string(kLongestMessage * 2, '\x1b')),
            half + "...[" + std::to_string(kLongestMessage) + " bytes left out]..." + half);
  // At exactly kLongestMessage bytes nothing is left out, and each ESC becomes four characters.
  EXPECT_EQ(MessageText(std::string(kLongestMessage, '\x1b')).size(), kLongestMessage * 4);
}

}  // namespace
}  // namespace gep::lab
