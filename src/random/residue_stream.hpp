// The generator's raw values reduced modulo 100, computed a block ahead of the
// draws that take them, for long series of draws below 100 that must each be
// made on the spot.
#pragma once

#include <array>
#include <cstdint>

#include "base/cpu_features.hpp"
#include "random/shared_random_source.hpp"

namespace gep {

// Values are taken strictly in order, so every draw returns what drawing one
// raw value at a time returns. The generator is left, on destruction, at the
// state after the last value taken; draw nothing else from it meanwhile.
class ResidueStream {
 public:
  // Other features than the used ones are for tests that compare the paths.
  explicit ResidueStream(SharedRandomSource& random, const CpuFeatures& use = UsedCpuFeatures());
  ~ResidueStream();
  ResidueStream(const ResidueStream&) = delete;
  ResidueStream& operator=(const ResidueStream&) = delete;

  // Uniform(lo, hi, previous) for 0 <= lo <= hi and 10 <= hi <= 99 (the draws
  // Uniform makes modulo 100), drawn again while it returns `excluded`.
  int DrawOtherThan(int lo, int hi, int excluded);

 private:
  static constexpr int kBlock = 1024;
  static constexpr int kPadding = 32;  // never accepted: lets a scan read past the end

  void Fill();

  std::uint32_t& state_;
  std::uint32_t base_;  // the state before residues_[0]
  int taken_ = 0;       // values of the block used up
  bool vector_;
  alignas(32) std::array<std::uint8_t, kBlock + kPadding> residues_;
};

}  // namespace gep
