#include "lab/records/seed_coverage.hpp"

namespace gep::lab {

std::optional<RecordPlace> SeedCoverage::Add(std::uint32_t seed, RecordPlace place) {
  auto after = blocks_.upper_bound(seed);
  if (after != blocks_.begin()) {
    const auto block = std::prev(after);
    const std::uint32_t offset = seed - block->first;
    Block& b = block->second;
    if (seed <= b.last) return RecordPlace{b.place.file, b.place.line + offset * b.stride};
    // The next seed, as far on in the same file as the seeds before it, extends the block.
    if (seed == b.last + 1 && place.file == b.place.file && place.line > b.place.line &&
        (b.stride == 0 || place.line == b.place.line + offset * b.stride)) {
      if (b.stride == 0) b.stride = place.line - b.place.line;
      b.last = seed;
      ++count_;
      return std::nullopt;
    }
  }
  blocks_.emplace_hint(after, seed, Block{seed, place});
  ++count_;
  return std::nullopt;
}

std::vector<SeedSpan> SeedCoverage::Spans() const {
  std::vector<SeedSpan> spans;
  for (const auto& [first, block] : blocks_) {
    if (!spans.empty() && static_cast<std::uint64_t>(spans.back().last) + 1 == first) spans.back().last = block.last;
    else spans.push_back({first, block.last});
  }
  return spans;
}

std::string DescribeSpans(const std::vector<SeedSpan>& spans, std::size_t most) {
  const auto span = [](const SeedSpan& s) {
    return s.first == s.last ? std::to_string(s.first) : std::to_string(s.first) + "-" + std::to_string(s.last);
  };
  std::string text;
  const bool shorten = spans.size() > most && most >= 2;
  const std::size_t shown = shorten ? most - 1 : spans.size();
  for (std::size_t i = 0; i < shown; ++i) text += (i == 0 ? "" : ", ") + span(spans[i]);
  if (shorten) text += ", ..., " + span(spans.back()) + " (" + std::to_string(spans.size()) + " ranges)";
  return text;
}

}  // namespace gep::lab
