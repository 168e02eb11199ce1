#include "lab/common/visible_text.hpp"

#include <cstdint>

#include "base/shortened_text.hpp"

namespace gep::lab {
namespace {

constexpr char kHex[] = "0123456789abcdef";

void AppendByte(std::string& out, unsigned char byte) {
  out += "\\x";
  // High nibble first: byte 0x1b becomes "\x1b".
  out += kHex[byte >> 4];
  out += kHex[byte & 0xf];
}

bool Continuation(unsigned char byte) { return (byte & 0xc0) == 0x80; }

// The length of the well-formed UTF-8 sequence at the start of `text`, or 0.
// Overlong forms, surrogates and code points beyond U+10FFFF are not well formed.
std::size_t SequenceLength(std::string_view text, std::uint32_t& codePoint) {
  // Called only on non-empty text whose first byte is at least 0x80.
  const auto lead = static_cast<unsigned char>(text[0]);
  std::size_t length = 0;
  std::uint32_t lowest = 0;
  // Leads 0xc0 and 0xc1 can only make overlong forms, and leads above 0xf4 go past U+10FFFF, so
  // neither is accepted.
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2, lowest = 0x80, codePoint = lead & 0x1f;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3, lowest = 0x800, codePoint = lead & 0x0f;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4, lowest = 0x10000, codePoint = lead & 0x07;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (!Continuation(byte)) return 0;
    codePoint = codePoint << 6 | (byte & 0x3f);
  }
  // The bytes e0 80 80 decode to 0, below 0x800, so they are overlong; ed a0 80 decodes to 0xd800,
  // a surrogate.
  if (codePoint < lowest || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff)) return 0;
  return length;
}

std::string Visible(std::string_view text, bool escapeBackslash) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const auto byte = static_cast<unsigned char>(text[0]);
    if (byte == '\\' && escapeBackslash) {
      out += "\\\\";
      text.remove_prefix(1);
    } else if (byte >= 0x20 && byte < 0x7f) {
      out += text[0];
      text.remove_prefix(1);
    } else if (byte < 0x80) {
      AppendByte(out, byte);
      text.remove_prefix(1);
    } else {
      std::uint32_t codePoint = 0;
      const std::size_t length = SequenceLength(text, codePoint);
      if (length == 0) {
        // Only the lead byte is consumed, so decoding picks up again at the very next byte.
        AppendByte(out, byte);
        text.remove_prefix(1);
      } else if (codePoint <= 0x9f) {
        // A terminal may read a C1 control as the start of a sequence.
        out += "\\u00";
        out += kHex[codePoint >> 4];
        out += kHex[codePoint & 0xf];
        text.remove_prefix(length);
      } else {
        out.append(text.substr(0, length));
        text.remove_prefix(length);
      }
    }
  }
  return out;
}

}  // namespace

std::string VisibleText(std::string_view text) { return Visible(text, true); }

std::string TerminalSafeText(std::string_view text) { return Visible(text, false); }

std::string MessageText(std::string_view message) { return TerminalSafeText(ShortenedText(message, kLongestMessage)); }

}  // namespace gep::lab
