// UTF-16 to UTF-8 for logs written by loggers that save UTF-16 text.
#include "linefiles/utf16.h"

#include <cstdint>

namespace tarvimek {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

bool IsHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

std::optional<bool> Utf16Mark(std::string_view bytes) {
  if (bytes.size() < 2) return std::nullopt;
  const auto b0 = static_cast<unsigned char>(bytes[0]);
  const auto b1 = static_cast<unsigned char>(bytes[1]);
  if (b0 == 0xFF && b1 == 0xFE) return true;
  if (b0 == 0xFE && b1 == 0xFF) return false;
  return std::nullopt;
}

void Utf16Decoder::Unit(char32_t unit, std::string& out) {
  if (high_ != 0) {
    const char32_t high = high_;
    high_ = 0;
    if (IsLowSurrogate(unit)) {
      AppendUtf8(out, 0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00));
      return;
    }
    AppendUtf8(out, kReplacement);
  }
  if (IsHighSurrogate(unit)) {
    high_ = unit;
  } else {
    AppendUtf8(out, IsLowSurrogate(unit) ? kReplacement : unit);
  }
}

void Utf16Decoder::Decode(std::string_view bytes, std::string& out) {
  out.reserve(out.size() + bytes.size() / 2 + 3);  // exact for ASCII text, the common case
  std::size_t i = 0;
  if (hasByte_ && !bytes.empty()) {
    const auto second = static_cast<unsigned char>(bytes[0]);
    Unit(littleEndian_ ? (second << 8 | byte_) : (byte_ << 8 | second), out);
    hasByte_ = false;
    i = 1;
  }
  for (; i + 1 < bytes.size(); i += 2) {
    const auto first = static_cast<unsigned char>(bytes[i]);
    const auto second = static_cast<unsigned char>(bytes[i + 1]);
    Unit(littleEndian_ ? (second << 8 | first) : (first << 8 | second), out);
  }
  if (i < bytes.size()) {
    hasByte_ = true;
    byte_ = static_cast<unsigned char>(bytes[i]);
  }
}

void Utf16Decoder::Finish(std::string& out) {
  if (high_ != 0) AppendUtf8(out, kReplacement);
  if (hasByte_) AppendUtf8(out, kReplacement);
  high_ = 0;
  hasByte_ = false;
}

std::optional<std::string> DecodeUtf16WithMark(std::string_view bytes) {
  const std::optional<bool> littleEndian = Utf16Mark(bytes);
  if (!littleEndian) return std::nullopt;
  Utf16Decoder decoder(*littleEndian);
  std::string out;
  decoder.Decode(bytes.substr(2), out);
  decoder.Finish(out);
  return out;
}

}  // namespace tarvimek
