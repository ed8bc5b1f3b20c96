// Builds one ADIF record as one line of text, in a buffer reused from record to record.
#pragma once

#include <cstdint>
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
  [[gnu::always_inline]] void Field(std::string_view name, std::string_view value) {
    if (value.empty()) return;
    Tag(name, value.size());
    Copy(out_, value.data(), value.size());
    out_ += value.size();
    *out_++ = ' ';
  }

  // As Field, with the ASCII letters of `value` in upper case.
  [[gnu::always_inline]] void UpperField(std::string_view name, std::string_view value) {
    if (value.empty()) return;
    Tag(name, value.size());
    const std::size_t n = value.size();
    if (n >= 8) {
      // Eight bytes (or four) at a time, the last ones overlapping the others where need
      // be: calls and districts are upper-cased on every line.
      for (std::size_t i = 0; i + 8 <= n; i += 8) Upper<std::uint64_t>(out_ + i, value.data() + i);
      if (n % 8 != 0) Upper<std::uint64_t>(out_ + n - 8, value.data() + n - 8);
      out_ += n;
    } else if (n >= 4) {
      Upper<std::uint32_t>(out_, value.data());
      Upper<std::uint32_t>(out_ + n - 4, value.data() + n - 4);
      out_ += n;
    } else {
      for (char c : value) *out_++ = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    *out_++ = ' ';
  }

  // As Field, the value being `tokens` joined by single blanks. Left out when empty or
  // when the value would not be printable ASCII, which ADIF's strings must be.
  void JoinedField(std::string_view name, std::span<const std::string_view> tokens);

  // Ends the record with "<EOR>" and returns its text, valid until the next Start.
  std::string_view Finish();

 private:
  // Copies `n` bytes; up to 16 of them, as most values and names are, with moves of fixed
  // size, which cost a few instructions where a library call costs many. Inlined where
  // fields are written, so that a field's name, known there, picks its moves there.
  [[gnu::always_inline]] static void Copy(char* to, const char* from, std::size_t n) {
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

  [[gnu::always_inline]] void Tag(std::string_view name, std::size_t length) {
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
      LongLength(length);
    }
    *out_++ = '>';
  }

  void LongLength(std::size_t length);

  // Copies the bytes of one `Word`, ASCII letters in upper case.
  template <typename Word>
  [[gnu::always_inline]] static void Upper(char* to, const char* from) {
    constexpr Word kOnes = static_cast<Word>(0x0101010101010101u);
    constexpr Word kHighs = static_cast<Word>(0x8080808080808080u);
    Word word;
    std::memcpy(&word, from, sizeof word);
    const Word low7 = word & ~kHighs;
    // The high bit of each byte of 'a' or more, and of each above 'z', among the bytes below
    // 0x80; the rest are no letters.
    const Word fromA = low7 + kOnes * (0x80 - 'a');
    const Word aboveZ = low7 + kOnes * (0x80 - 'z' - 1);
    const Word lower = fromA & ~aboveZ & ~word & kHighs;
    word ^= lower >> 2;  // 0x20, the case bit
    std::memcpy(to, &word, sizeof word);
  }

  std::string buffer_;
  char* out_ = nullptr;
};

}  // namespace tarvimek::cabrillo
