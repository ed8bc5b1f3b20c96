// Fuzz target: bytes that may start with a UTF-16 byte-order mark, decoded to UTF-8.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/properties.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  tarvimek::fuzz::AbortOnProblems(tarvimek::fuzz::CheckUtf16Input(bytes), bytes);
  return 0;
}
