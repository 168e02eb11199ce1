// The word program's pass built for AVX2: the same loops, four words at a
// time. Built for it on x86-64 only; elsewhere the kernel table never picks it.
#include <cstdlib>

#include "expression/word_steps.hpp"

#if defined(__x86_64__)

namespace gep {

__attribute__((target("avx2"))) void StepWordsAvx2(const WordProgram& program, std::span<const TruthTable> withMargins,
                                                   std::span<TruthTable> next) {
  PassOverCells(program, withMargins, next);
}

}  // namespace gep

#else

namespace gep {

void StepWordsAvx2(const WordProgram&, std::span<const TruthTable>, std::span<TruthTable>) { std::abort(); }

}  // namespace gep

#endif
