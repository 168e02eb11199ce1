// The residue stream's vector implementations, each in a file of its own so
// that no code built for one instruction set is shared with another. Internal
// to src/random: the stream picks one by the kernel table.
#pragma once

#include <cstdint>

#include "random/residue_stream.hpp"

namespace gep {

// The residues modulo 100 of the `count` raw values after `base`.
void FillResiduesAvx2(std::uint32_t base, std::uint8_t* out, int count);
void FillResiduesAvx512(std::uint32_t base, std::uint8_t* out, int count);

// Bit k of the words set when residue k lies in the range, held in `set` as
// its accepted residues' bits.
void MarkResiduesAvx2(const std::uint8_t* residues, int count, DrawRange range, const std::uint8_t* set,
                      std::uint64_t* bits);
void MarkResiduesAvx512(const std::uint8_t* residues, int count, DrawRange range, const std::uint8_t* set,
                        std::uint64_t* bits);

}  // namespace gep
