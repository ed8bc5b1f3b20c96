// Builds one ADIF record as one line of text, in a buffer reused from record to record.
#pragma once

#include <cstring>
#include <span>
#include <string>
#include <string_view>

namespace tarvimek::cabrillo {

class RecordWriter {
 public:
  // Forgets the record built so far and makes room for one of up to `maxSize` bytes; keeps
  // the memory. Every later call must stay within that size.
  void Start(std::size_t maxSize);

  // The most a field can add beyond its value's bytes: "<", the name, ":", the length,
  // ">" and a blank.
  static constexpr std::size_t FieldSize(std::string_view name, std::size_t valueSize) {
    return name.size() + valueSize + 24;
  }

  // Appends "<NAME:LENGTH>VALUE " where LENGTH is the value's length in bytes. An empty
  // value adds nothing, as ADIF leaves out fields without a value.
  void Field(std::string_view name, std::string_view value);

  // As Field, with the ASCII letters of `value` in upper case.
  void UpperField(std::string_view name, std::string_view value);

  // As Field, the value being `tokens` joined by single blanks. Left out when empty or
  // when the value would not be printable ASCII, which ADIF's strings must be.
  void JoinedField(std::string_view name, std::span<const std::string_view> tokens);

  // Ends the record with "<EOR>" and returns its text, valid until the next Start.
  std::string_view Finish();

 private:
  void Tag(std::string_view name, std::size_t length);

  std::string buffer_;
  char* out_ = nullptr;
};

}  // namespace tarvimek::cabrillo
