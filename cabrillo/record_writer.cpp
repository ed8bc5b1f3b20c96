// Builds one ADIF record as one line of text, in a buffer reused from record to record.
#include "cabrillo/record_writer.h"

#include "cabrillo/tokens.h"

namespace tarvimek::cabrillo {
namespace {

// Copies `n` bytes; up to 16 of them, as most values are, with moves of fixed size, which
// cost a few instructions where a library call costs many.
void Copy(char* to, const char* from, std::size_t n) {
  if (n > 16) {
    std::memcpy(to, from, n);
  } else if (n >= 8) {
    std::memcpy(to, from, 8);
    std::memcpy(to + n - 8, from + n - 8, 8);
  } else if (n >= 4) {
    std::memcpy(to, from, 4);
    std::memcpy(to + n - 4, from + n - 4, 4);
  } else if (n > 0) {
    to[0] = from[0];
    to[n / 2] = from[n / 2];
    to[n - 1] = from[n - 1];
  }
}

}  // namespace

void RecordWriter::Start(std::size_t maxSize) {
  if (buffer_.size() < maxSize) buffer_.resize(maxSize);
  out_ = buffer_.data();
}

void RecordWriter::Tag(std::string_view name, std::size_t length) {
  *out_++ = '<';
  Copy(out_, name.data(), name.size());
  out_ += name.size();
  *out_++ = ':';
  if (length < 10) {
    *out_++ = static_cast<char>('0' + length);
  } else if (length < 100) {
    *out_++ = static_cast<char>('0' + length / 10);
    *out_++ = static_cast<char>('0' + length % 10);
  } else {
    char digits[20];
    char* p = digits + sizeof digits;
    do {
      *--p = static_cast<char>('0' + length % 10);
      length /= 10;
    } while (length != 0);
    const auto count = static_cast<std::size_t>(digits + sizeof digits - p);
    std::memcpy(out_, p, count);
    out_ += count;
  }
  *out_++ = '>';
}

void RecordWriter::Field(std::string_view name, std::string_view value) {
  if (value.empty()) return;
  Tag(name, value.size());
  Copy(out_, value.data(), value.size());
  out_ += value.size();
  *out_++ = ' ';
}

void RecordWriter::UpperField(std::string_view name, std::string_view value) {
  if (value.empty()) return;
  Tag(name, value.size());
  for (char c : value) *out_++ = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  *out_++ = ' ';
}

void RecordWriter::JoinedField(std::string_view name, std::span<const std::string_view> tokens) {
  if (tokens.empty()) return;
  std::size_t length = tokens.size() - 1;
  for (std::string_view token : tokens) {
    if (!IsPrintableAscii(token)) return;
    length += token.size();
  }
  Tag(name, length);
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (i != 0) *out_++ = ' ';
    Copy(out_, tokens[i].data(), tokens[i].size());
    out_ += tokens[i].size();
  }
  *out_++ = ' ';
}

std::string_view RecordWriter::Finish() {
  std::memcpy(out_, "<EOR>", 5);
  out_ += 5;
  return {buffer_.data(), static_cast<std::size_t>(out_ - buffer_.data())};
}

}  // namespace tarvimek::cabrillo
