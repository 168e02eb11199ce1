// A check of the XML a hand-written chart writer produces, for the chart tests.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace gep::lab::test_xml {

inline bool IsName(const std::string& name) {
  const auto start = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == ':'; };
  const auto part = [&](char c) {
    return start(c) || std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '.';
  };
  return !name.empty() && start(name[0]) && std::all_of(name.begin() + 1, name.end(), part);
}

// name="value" pairs, each after a blank; values without '<' or '&'.
inline bool AttributesAreWellFormed(const std::string& text) {
  std::size_t at = 0;
  const auto blanks = [&] {
    const std::size_t from = at;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
    return at > from;
  };
  while (true) {
    const bool separated = blanks();
    if (at == text.size()) return true;
    if (!separated) return false;
    const std::size_t equals = text.find('=', at);
    if (equals == std::string::npos || !IsName(text.substr(at, equals - at))) return false;
    at = equals + 1;
    if (at >= text.size() || (text[at] != '"' && text[at] != '\'')) return false;
    const std::size_t close = text.find(text[at], at + 1);
    if (close == std::string::npos) return false;
    if (text.substr(at + 1, close - at - 1).find_first_of("<&") != std::string::npos) return false;
    at = close + 1;
  }
}

// Enough of XML to catch what a hand-written writer gets wrong: unbalanced or
// crossed tags, unquoted attributes, a bare '<' or '&' in text. Returns the
// text of every <text> element, or fails the test.
inline std::vector<std::string> CheckWellFormed(const std::string& xml) {
  std::vector<std::string> texts;
  std::vector<std::string> open;
  std::size_t at = 0;
  bool rootSeen = false;
  std::string lastText;
  while (at < xml.size()) {
    const std::size_t lt = xml.find('<', at);
    const std::string text = xml.substr(at, lt == std::string::npos ? std::string::npos : lt - at);
    if (text.find('&') != std::string::npos) ADD_FAILURE() << "'&' in text: " << text;
    if (open.empty() && text.find_first_not_of(" \n\r\t") != std::string::npos)
      ADD_FAILURE() << "text outside the root: " << text;
    lastText += text;
    if (lt == std::string::npos) break;
    const std::size_t gt = xml.find('>', lt);
    if (gt == std::string::npos) {
      ADD_FAILURE() << "unterminated tag at " << lt;
      break;
    }
    std::string tag = xml.substr(lt + 1, gt - lt - 1);
    at = gt + 1;
    if (tag.starts_with("?")) {
      EXPECT_TRUE(tag.ends_with("?")) << tag;
      EXPECT_EQ(lt, 0u) << "declaration not first";
      continue;
    }
    if (tag.starts_with("/")) {
      const std::string closing = tag.substr(1);
      if (open.empty() || open.back() != closing) {
        ADD_FAILURE() << "</" << closing << "> does not close " << (open.empty() ? "anything" : open.back());
        break;
      }
      if (closing == "text") texts.push_back(lastText);
      open.pop_back();
      continue;
    }
    const bool empty = tag.ends_with("/");
    if (empty) tag.pop_back();
    const std::string element = tag.substr(0, tag.find_first_of(" \n\t"));
    EXPECT_TRUE(IsName(element)) << "element name " << element;
    EXPECT_TRUE(AttributesAreWellFormed(tag.substr(element.size()))) << "bad attributes in <" << tag << ">";
    if (open.empty()) {
      EXPECT_FALSE(rootSeen) << "second root element " << element;
      rootSeen = true;
    }
    lastText.clear();
    if (!empty) open.push_back(element);
  }
  EXPECT_TRUE(open.empty()) << "unclosed <" << (open.empty() ? "" : open.back()) << ">";
  EXPECT_TRUE(rootSeen);
  return texts;
}

}  // namespace gep::lab::test_xml
