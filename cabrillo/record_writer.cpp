// Builds one ADIF record as one line of text, in a buffer reused from record to record.
#include "cabrillo/record_writer.h"

namespace tarvimek::cabrillo {

char* RecordWriter::LongLength(char* out, std::size_t length) {
  char digits[20];
  char* p = digits + sizeof digits;
  do {
    *--p = static_cast<char>('0' + length % 10);
    length /= 10;
  } while (length != 0);
  const auto count = static_cast<std::size_t>(digits + sizeof digits - p);
  std::memcpy(out, p, count);
  return out + count;
}

std::string_view RecordWriter::Finish() {
  std::memcpy(out_, "<EOR>", 5);
  out_ += 5;
  return {buffer_.data(), static_cast<std::size_t>(out_ - buffer_.data())};
}

}  // namespace tarvimek::cabrillo
