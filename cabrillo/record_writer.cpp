// Builds one ADIF record as one line of text, in a buffer reused from record to record.
#include "cabrillo/record_writer.h"

#include "cabrillo/tokens.h"

namespace tarvimek::cabrillo {

void RecordWriter::Tag(std::string_view name, std::size_t length) {
  char digits[20];
  char* end = digits + sizeof digits;
  char* p = end;
  do {
    *--p = static_cast<char>('0' + length % 10);
    length /= 10;
  } while (length != 0);
  text_ += '<';
  text_ += name;
  text_ += ':';
  text_.append(p, static_cast<std::size_t>(end - p));
  text_ += '>';
}

void RecordWriter::Field(std::string_view name, std::string_view value) {
  if (value.empty()) return;
  Tag(name, value.size());
  text_ += value;
  text_ += ' ';
}

void RecordWriter::UpperField(std::string_view name, std::string_view value) {
  if (value.empty()) return;
  Tag(name, value.size());
  for (char c : value) text_ += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  text_ += ' ';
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
    if (i != 0) text_ += ' ';
    text_ += tokens[i];
  }
  text_ += ' ';
}

std::string_view RecordWriter::Finish() {
  text_ += "<EOR>";
  return text_;
}

}  // namespace tarvimek::cabrillo
