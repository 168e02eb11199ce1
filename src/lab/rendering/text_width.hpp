// How wide a line of SVG text is drawn, estimated from above: the page
// cannot measure, and a label that comes out narrower than estimated only
// leaves some room, while one that comes out wider overlaps its neighbour.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace gep::lab {

// In pixels, at `fontSize` pixels, for the sans-serif faces browsers pick,
// the widest of them (DejaVu Sans) included.
double TextWidth(std::string_view text, double fontSize);

// `text` broken at blanks (or, within a word too long, anywhere) into at most
// `most` lines of at most `width` pixels; the last line ends in an ellipsis
// when the text does not fit them.
std::vector<std::string> WrappedLines(std::string_view text, double width, double fontSize, int most);

}  // namespace gep::lab
