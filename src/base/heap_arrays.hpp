// The four arrays that every generation allocates and releases, through a hook
// that tests can make fail.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string_view>

namespace gep {

enum class HeapArray { NumMinTerminaisCrom, NumMinTerminaisGene, CasosFitness, Respostas };

// "pNumMinTerminaisCrom", "pNumMinTerminaisGene", "pCasosFitness", "pRespostas".
std::string_view HeapArrayName(HeapArray array);

// Returns storage from std::malloc, or nullptr for a failed allocation.
using Allocator = std::function<void*(HeapArray array, std::size_t bytes)>;

inline void* MallocAllocator(HeapArray, std::size_t bytes) { return std::malloc(bytes); }

struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};

template <class T>
using HeapTable = std::unique_ptr<T[], FreeDeleter>;

// Empty when the allocation failed. The content is not initialised.
template <class T>
HeapTable<T> AllocateTable(const Allocator& allocate, HeapArray array, std::size_t count) {
  return HeapTable<T>(static_cast<T*>(allocate(array, count * sizeof(T))));
}

}  // namespace gep
