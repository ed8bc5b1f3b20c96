// Fuzz target: bytes of a log, split into lines and converted into a document.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/properties.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  tarvimek::fuzz::AbortOnProblems(tarvimek::fuzz::CheckDocumentInput(bytes), bytes);
  return 0;
}
