#include "base/heap_arrays.hpp"

namespace gep {

std::string_view HeapArrayName(HeapArray array) {
  switch (array) {
    case HeapArray::NumMinTerminaisCrom: return "pNumMinTerminaisCrom";
    case HeapArray::NumMinTerminaisGene: return "pNumMinTerminaisGene";
    case HeapArray::CasosFitness: return "pCasosFitness";
    case HeapArray::Respostas: return "pRespostas";
  }
  return "";
}

}  // namespace gep
