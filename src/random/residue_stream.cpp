#include "random/residue_stream.hpp"

#include <bit>
#include <cstdlib>

#include "random/raw_lanes.hpp"

namespace gep {
namespace {

constexpr std::uint8_t kNever = 0xFF;

void FillOneAtATime(std::uint32_t state, std::uint8_t* out, int count) {
  for (int i = 0; i < count; ++i) {
    state = Advance(state);
    out[i] = static_cast<std::uint8_t>(RawValue(state) % 100);
  }
}

// The first accepted index from `from` on, or `end` when there is none.
int ScanOneAtATime(const std::uint8_t* residues, int from, int end, int lo, int hi, int excluded) {
  for (int i = from; i < end; ++i)
    if (residues[i] >= lo && residues[i] <= hi && residues[i] != excluded) return i;
  return end;
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) void FillVector(std::uint32_t base, std::uint8_t* out, int count) {
  constexpr Division kMod100 = DivisionFor(100);
  __m256i states[4];  // plain arrays: std::array drops the vector type's alignment attribute
  const __m256i b = _mm256_set1_epi32(static_cast<int>(base));
  for (int p = 0; p < 4; ++p) states[p] = LaneStates(b, p);
  const Jump step = JumpOver(kRawLanes);
  const __m256i stepMultiplier = _mm256_set1_epi32(static_cast<int>(step.multiplier));
  const __m256i stepIncrement = _mm256_set1_epi32(static_cast<int>(step.increment));
  for (int i = 0; i < count; i += kRawLanes) {
    __m256i raw[4];
    for (int p = 0; p < 4; ++p) {
      raw[p] = RawOfStates(states[p]);
      states[p] = _mm256_add_epi32(_mm256_mullo_epi32(states[p], stepMultiplier), stepIncrement);
    }
    const __m256i low = Reduce(PackInOrder(raw[0], raw[1]), kMod100);
    const __m256i high = Reduce(PackInOrder(raw[2], raw[3]), kMod100);
    const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(low, high), 0xD8);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), bytes);
  }
}

// The same, 32 residues at a time; the last group reads into the padding,
// which is never accepted.
__attribute__((target("avx2"))) int ScanVector(const std::uint8_t* residues, int from, int end, int lo, int hi,
                                               int excluded) {
  const __m256i low = _mm256_set1_epi8(static_cast<char>(lo));
  const __m256i width = _mm256_set1_epi8(static_cast<char>(hi - lo));
  const __m256i other = _mm256_set1_epi8(static_cast<char>(excluded));
  for (int i = from; i < end; i += 32) {
    const __m256i r = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(residues + i));
    const __m256i inside = _mm256_cmpeq_epi8(_mm256_subs_epu8(_mm256_sub_epi8(r, low), width), _mm256_setzero_si256());
    const __m256i accepted = _mm256_andnot_si256(_mm256_cmpeq_epi8(r, other), inside);
    if (const auto mask = static_cast<std::uint32_t>(_mm256_movemask_epi8(accepted)); mask != 0)
      return i + std::countr_zero(mask);
  }
  return end;
}
#endif

}  // namespace

ResidueStream::ResidueStream(SharedRandomSource& random, const CpuFeatures& use)
    : state_(random.State()), base_(state_), vector_(use.avx2) {
  residues_.fill(kNever);
  Fill();
}

ResidueStream::~ResidueStream() { state_ = JumpOver(static_cast<std::uint32_t>(taken_))(base_); }

void ResidueStream::Fill() {
#if defined(__x86_64__)
  if (vector_) return FillVector(base_, residues_.data(), kBlock);
#endif
  FillOneAtATime(base_, residues_.data(), kBlock);
}

int ResidueStream::DrawOtherThan(int lo, int hi, int excluded) {
  if (lo < 0 || lo > hi || hi < 10 || hi > 99 || (lo == hi && hi == excluded)) std::abort();  // never ends
  for (;;) {
    int at = kBlock;
#if defined(__x86_64__)
    if (vector_)
      at = ScanVector(residues_.data(), taken_, kBlock, lo, hi, excluded);
    else
#endif
      at = ScanOneAtATime(residues_.data(), taken_, kBlock, lo, hi, excluded);
    if (at < kBlock) {
      taken_ = at + 1;
      return residues_[at];
    }
    // Every value left in the block was rejected: the next block follows it.
    base_ = JumpOver(kBlock)(base_);
    taken_ = 0;
    Fill();
  }
}

}  // namespace gep
