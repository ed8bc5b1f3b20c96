// Builds one ADIF record as one line of text, in a buffer reused from record to record.
#include "cabrillo/record_writer.h"

#include "cabrillo/tokens.h"

namespace tarvimek::cabrillo {

void RecordWriter::Start(std::size_t maxSize) {
  if (buffer_.size() < maxSize) buffer_.resize(maxSize);
  out_ = buffer_.data();
}

void RecordWriter::LongLength(std::size_t length) {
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
