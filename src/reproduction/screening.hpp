// Generation 0 reproduces only when some individual has a positive fitness;
// otherwise a fresh population takes its place and it is scored again.
#pragma once

namespace gep {

constexpr bool ScreenInitialGeneration(double meanFitness) { return meanFitness > 0.0; }

}  // namespace gep
