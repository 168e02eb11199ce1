#include "lab/common/memory_reserve.hpp"

#include <atomic>
#include <cstdlib>
#include <new>

namespace gep::lab {
namespace {

// A new-handler can reach nothing but a static; set once, at start-up.
std::atomic<void*> reserve{nullptr};

void ReleaseReserve() {
  std::free(reserve.exchange(nullptr));
  std::set_new_handler(nullptr);
  throw std::bad_alloc();
}

}  // namespace

void KeepMemoryReserve(std::size_t bytes) {
  reserve = std::malloc(bytes);
  if (reserve != nullptr) std::set_new_handler(ReleaseReserve);
}

}  // namespace gep::lab
