// One variant written out whole, "population=500 generations=50", as
// --variant gives it and each line of a design file does.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace gep::lab {

struct ListedVariant {
  std::string where;                  // names it in messages: "--variant 'head=5'" or "study.txt:3"
  std::vector<std::string> settings;  // its NAME=VALUE words as given; none for the classic variant
};

// The words of `line` at the blanks outside brackets, so that a target such
// as MAJ(c, a, 3) stays one word. Nothing, or "classic" alone, is the classic
// variant. Throws LabError, naming `where`, for "classic" beside settings.
ListedVariant ReadVariantLine(std::string_view line, std::string where);

// A --variant option: named by its text.
ListedVariant ReadVariantOption(const std::string& text);

}  // namespace gep::lab
