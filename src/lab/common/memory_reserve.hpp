// Room for the cleanup after running out of memory.
#pragma once

#include <cstddef>

namespace gep::lab {

// Sets `bytes` aside. The first allocation that fails hands them back and
// throws std::bad_alloc, so that the unwinding that follows, which may itself
// allocate (the JSON library's trees do when destroyed), can still finish and
// the failure be reported as one line and status 3 instead of an abort.
void KeepMemoryReserve(std::size_t bytes);

}  // namespace gep::lab
