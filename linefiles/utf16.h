// Turns a UTF-16 text with a byte-order mark into UTF-8.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarvimek {

// When `bytes` starts with a UTF-16 byte-order mark (FF FE little-endian, FE FF
// big-endian), returns the rest of the text encoded as UTF-8, without the mark. An
// unpaired surrogate and a final odd byte each become U+FFFD. Otherwise returns nothing.
// Throws std::bad_alloc.
std::optional<std::string> DecodeUtf16WithMark(std::string_view bytes);

}  // namespace tarvimek
