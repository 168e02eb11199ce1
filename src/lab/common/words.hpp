// Names built word by word, as variant names and notes are.
#pragma once

#include <string>

namespace gep::lab {

// Adds `word` to `text`, one blank after any word before it.
inline void AppendWord(std::string& text, const std::string& word) {
  if (!text.empty()) text += ' ';
  text += word;
}

}  // namespace gep::lab
