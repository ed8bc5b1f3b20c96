// Turns a UTF-16 text with a byte-order mark into UTF-8.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarvimek {

// Whether `bytes` start with a UTF-16 byte-order mark: FF FE (little-endian, true) or
// FE FF (big-endian, false); nothing otherwise.
std::optional<bool> Utf16Mark(std::string_view bytes);

// Decodes UTF-16 that arrives in pieces of any size (a piece may split a code unit or a
// surrogate pair). An unpaired surrogate and a final odd byte each become U+FFFD.
class Utf16Decoder {
 public:
  explicit Utf16Decoder(bool littleEndian) : littleEndian_(littleEndian) {}

  // Appends the UTF-8 of the next `bytes` to `out`. Throws std::bad_alloc.
  void Decode(std::string_view bytes, std::string& out);

  // Appends what the end of the text leaves: U+FFFD for a pending high surrogate, and
  // another for an odd final byte. Throws std::bad_alloc.
  void Finish(std::string& out);

 private:
  void Unit(char32_t unit, std::string& out);

  bool littleEndian_;
  bool hasByte_ = false;  // the first byte of a code unit is pending
  unsigned char byte_ = 0;
  char32_t high_ = 0;  // a high surrogate waiting for its low one, or 0
};

// When `bytes` starts with a UTF-16 byte-order mark (FF FE little-endian, FE FF
// big-endian), returns the rest of the text encoded as UTF-8, without the mark. An
// unpaired surrogate and a final odd byte each become U+FFFD. Otherwise returns nothing.
// Throws std::bad_alloc.
std::optional<std::string> DecodeUtf16WithMark(std::string_view bytes);

}  // namespace tarvimek
