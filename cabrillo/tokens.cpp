// Splitting contact lines into tokens and telling what kind of thing a token is.
#include "cabrillo/tokens.h"

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tarvimek::cabrillo {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return static_cast<unsigned char>(c - '0') < 10; }
// A letter is itself or its lower case with 0x20 (the case bit) set.
bool IsLetter(char c) { return static_cast<unsigned char>((c | 0x20) - 'a') < 26; }
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
bool InRange(char c, char low, char high) {
  const char u = Upper(c);
  return u >= low && u <= high;
}

// One "/"-free part of a call: a letter somewhere ahead of the last digit, and one to four
// letters after it.
bool IsBareCall(std::string_view part) {
  if (part.size() < 3 || part.size() > 12) return false;
  std::size_t lastDigit = part.size();
  for (std::size_t i = 0; i < part.size(); ++i) {
    if (IsDigit(part[i])) {
      lastDigit = i;
    } else if (!IsLetter(part[i])) {
      return false;
    }
  }
  if (lastDigit == part.size() || lastDigit == 0) return false;
  const std::size_t suffix = part.size() - 1 - lastDigit;
  if (suffix < 1 || suffix > 4) return false;
  for (std::size_t i = 0; i < lastDigit; ++i) {
    if (IsLetter(part[i])) return true;
  }
  return false;
}

constexpr std::uint64_t kOnes = 0x0101010101010101u;
constexpr std::uint64_t kHighs = 0x8080808080808080u;
constexpr std::uint64_t kLows = 0x7F7F7F7F7F7F7F7Fu;

// The blanks of eight bytes, byte k's as bit k; and whether a byte other than a blank is
// no printable ASCII, among the bytes that `valid` (the high bits of bytes) names.
struct WordClasses {
  std::uint64_t blanks;
  bool unprintable;
};
WordClasses ClassifyWord(std::uint64_t word, std::uint64_t valid) {
  // A byte's high bit is set in ~(((x & 0x7F) + 0x7F) | x) exactly when it is zero.
  const auto zeros = [](std::uint64_t x) { return ~(((x & kLows) + kLows) | x) & kHighs; };
  const std::uint64_t blanks = zeros(word ^ (kOnes * ' ')) | zeros(word ^ (kOnes * '\t'));
  // Printable ASCII is 0x20 to 0x7E: high bit clear, and the low seven bits neither below
  // 0x20 nor 0x7F.
  const std::uint64_t low7 = word & kLows;
  const std::uint64_t unprintable =
      (word | ~(low7 + kOnes * (0x80 - 0x20)) | (low7 + kOnes)) & kHighs;
  if constexpr (std::endian::native == std::endian::little) {
    // The high bits gathered into one byte, byte k's into bit k.
    return {(blanks >> 7) * 0x0102040810204080u >> 56, (unprintable & ~blanks & valid) != 0};
  } else {
    std::uint64_t bits = 0;
    for (unsigned k = 0; k < 8; ++k) bits |= (blanks >> (63 - 8 * k) & 1u) << k;
    return {bits, (unprintable & ~blanks & valid) != 0};
  }
}

}  // namespace

ByteClasses ClassifyBytesPortably(std::string_view text, std::size_t at, std::size_t size) {
  const char* const p = text.data() + at;
  ByteClasses classes{size < 64 ? ~std::uint64_t{0} << size : 0, false};
  std::size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, p + i, 8);
    const WordClasses eight = ClassifyWord(word, kHighs);
    classes.blanks |= eight.blanks << i;
    classes.unprintable |= eight.unprintable;
  }
  if (i < size) {
    // The last few bytes, in the low end of a word in memory order; the bytes past `size`
    // are not looked at, and their bits are set already.
    std::uint64_t word = 0;
    std::memcpy(&word, p + i, size - i);
    std::uint64_t valid = 0;
    std::memcpy(&valid, &kHighs, size - i);
    const WordClasses eight = ClassifyWord(word, valid);
    classes.blanks |= eight.blanks << i;
    classes.unprintable |= eight.unprintable;
  }
  return classes;
}

#if defined(__SSE2__)

namespace {

// The blanks of the 16 bytes at `p` as bits, and the bytes other than blanks that are no
// printable ASCII.
struct Bits16 {
  std::uint64_t blanks;
  std::uint64_t unprintable;
};
[[gnu::always_inline]] inline Bits16 Classify16(const char* p) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i blanks = _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' ')),
                                      _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\t')));
  // As signed bytes, printable ASCII is 0x20 to 0x7E; bytes from 0x80 on are negative.
  const __m128i printable = _mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8(0x1F)),
                                          _mm_cmplt_epi8(bytes, _mm_set1_epi8(0x7F)));
  return {static_cast<std::uint16_t>(_mm_movemask_epi8(blanks)),
          static_cast<std::uint16_t>(~_mm_movemask_epi8(_mm_or_si128(printable, blanks)))};
}

// ClassifyBytes, inlined where lines are split.
[[gnu::always_inline]] inline ByteClasses Classify(std::string_view text, std::size_t at,
                                                   std::size_t size) {
  if (text.size() < 16) return ClassifyBytesPortably(text, at, size);
  const char* const p = text.data() + at;
  const std::uint64_t past = size < 64 ? ~std::uint64_t{0} << size : 0;
  std::uint64_t blanks = past;
  std::uint64_t unprintable = 0;
  std::size_t i = 0;
  for (; i + 16 <= size; i += 16) {
    const Bits16 bits = Classify16(p + i);
    blanks |= bits.blanks << i;
    unprintable |= bits.unprintable << i;
  }
  if (i < size) {
    // The last bytes, never read outside `text`: the 16 that end with the piece, some
    // looked at already or ahead of it; or the first 16 of `text`, for a piece inside them.
    const std::size_t end = at + size;
    const std::size_t from = end >= 16 ? end - 16 : 0;
    const Bits16 bits = Classify16(text.data() + from);
    if (from >= at) {
      blanks |= bits.blanks << (from - at);
      unprintable |= bits.unprintable << (from - at);
    } else {
      blanks |= bits.blanks >> (at - from);
      unprintable |= bits.unprintable >> (at - from);
    }
  }
  return {blanks, (unprintable & ~past) != 0};
}

}  // namespace

#else

namespace {

ByteClasses Classify(std::string_view text, std::size_t at, std::size_t size) {
  return ClassifyBytesPortably(text, at, size);
}

}  // namespace

#endif

ByteClasses ClassifyBytes(std::string_view text, std::size_t at, std::size_t size) {
  return Classify(text, at, size);
}

void SplitTokens(std::string_view text, Tokens& tokens) {
  tokens.overflow = false;
  tokens.printable = true;
  // Tokens begin where a blank is followed by another byte and end where another byte is
  // followed by a blank, found 64 bytes at a time from a mask of the blanks.
  const char* const base = text.data();
  std::size_t count = 0;
  const char* start = nullptr;  // of a token still open
  bool previousBlank = true;
  for (std::size_t chunk = 0; chunk < text.size(); chunk += 64) {
    const std::size_t size = text.size() - chunk < 64 ? text.size() - chunk : 64;
    const ByteClasses classes = Classify(text, chunk, size);
    tokens.printable &= !classes.unprintable;
    const std::uint64_t blank = classes.blanks;
    const std::uint64_t blankBefore = blank << 1 | (previousBlank ? 1u : 0u);
    std::uint64_t starts = ~blank & blankBefore;
    std::uint64_t ends = blank & ~blankBefore;
    // Starts and ends alternate; a token open from the chunk before ends first.
    if (start != nullptr && ends != 0) {
      const char* end = base + chunk + std::countr_zero(ends);
      ends &= ends - 1;
      tokens.items[count++] = std::string_view(start, static_cast<std::size_t>(end - start));
      start = nullptr;
    }
    for (; starts != 0; starts &= starts - 1) {
      if (count == Tokens::kCapacity) {
        tokens.overflow = true;
        tokens.count = count;
        return;
      }
      const auto from = static_cast<std::size_t>(std::countr_zero(starts));
      if (ends == 0) {  // the token goes on in the next chunk
        start = base + chunk + from;
        break;
      }
      const auto to = static_cast<std::size_t>(std::countr_zero(ends));
      ends &= ends - 1;
      tokens.items[count++] = std::string_view(base + chunk + from, to - from);
    }
    previousBlank = (blank >> 63 & 1u) != 0;
  }
  if (start != nullptr) {
    tokens.items[count++] =
        std::string_view(start, static_cast<std::size_t>(base + text.size() - start));
  }
  tokens.count = count;
}

bool ContactLineBody(std::string_view line, std::string_view& body, bool& isXQso) {
  std::size_t i = 0;
  while (i < line.size() && IsBlank(line[i])) ++i;
  isXQso = line.size() >= i + 2 && Upper(line[i]) == 'X' && line[i + 1] == '-';
  if (isXQso) i += 2;
  // "QSO:" in any case, asked of every line: a letter is itself or its lower case with 0x20.
  if (line.size() < i + 4 || (line[i] | 0x20) != 'q' || (line[i + 1] | 0x20) != 's' ||
      (line[i + 2] | 0x20) != 'o' || line[i + 3] != ':') {
    return false;
  }
  body = line.substr(i + 4);
  return true;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Upper(a[i]) != Upper(b[i])) return false;
  }
  return true;
}

bool IsCallLike(std::string_view token) {
  if (token.size() < 3 || token.size() > 20 || IsCoordinates(token)) return false;
  bool hasCall = false;
  std::size_t parts = 0;
  while (true) {
    const std::size_t slash = token.find('/');
    const std::string_view part = token.substr(0, slash);
    if (!IsLettersAndDigits(part) || ++parts > 3) return false;
    hasCall = hasCall || IsBareCall(part);
    if (slash == std::string_view::npos) break;
    token.remove_prefix(slash + 1);
  }
  return hasCall;
}

bool IsGridSquare(std::string_view g) {
  const std::size_t n = g.size();
  if (n != 2 && n != 4 && n != 6 && n != 8) return false;
  if (!InRange(g[0], 'A', 'R') || !InRange(g[1], 'A', 'R')) return false;
  if (n >= 4 && !(IsDigit(g[2]) && IsDigit(g[3]))) return false;
  if (n >= 6 && !(InRange(g[4], 'A', 'X') && InRange(g[5], 'A', 'X'))) return false;
  if (n == 8 && !(IsDigit(g[6]) && IsDigit(g[7]))) return false;
  return true;
}

bool IsGridShapedCall(std::string_view token) {
  return token.size() == 6 && IsGridSquare(token) && IsCallLike(token);
}

bool IsPlausibleCall(std::string_view token) {
  if (token.size() > 20) return false;
  bool letter = false;
  bool digit = false;
  for (char c : token) {
    if (IsLetter(c)) {
      letter = true;
    } else if (IsDigit(c)) {
      digit = true;
    } else if (c != '/') {
      return false;
    }
  }
  // Coordinates last: the worked call is asked about on every line, and a call is none.
  return letter && digit && !IsCoordinates(token);
}

bool IsDecibelReport(std::string_view t) {
  if (t.size() < 2 || t.size() > 3 || (t[0] != '-' && t[0] != '+')) return false;
  int value = 0;
  for (std::size_t i = 1; i < t.size(); ++i) {
    if (!IsDigit(t[i])) return false;
    value = value * 10 + (t[i] - '0');
  }
  return t[0] == '-' ? value <= 24 : value <= 30;
}

namespace {

// Reads 1 to `maxDigits` digits from the front of `text` into `value`; false without any.
bool TakeDegrees(std::string_view& text, std::size_t maxDigits, int& value) {
  std::size_t n = 0;
  value = 0;
  while (n < text.size() && n < maxDigits && IsDigit(text[n]))
    value = value * 10 + (text[n++] - '0');
  text.remove_prefix(n);
  return n > 0;
}

bool TakeLetter(std::string_view& text, std::string_view letters) {
  if (text.empty() || letters.find(Upper(text[0])) == std::string_view::npos) return false;
  text.remove_prefix(1);
  return true;
}

}  // namespace

bool IsCoordinates(std::string_view token, bool halves) {
  if (token.empty() || !IsDigit(token[0])) return false;  // as calls mostly start
  std::string_view rest = token;
  int latitude = 0;
  int longitude = 0;
  if (TakeDegrees(rest, 2, latitude)) {
    if (!TakeLetter(rest, "NS") || latitude > 90) {
      // Not a latitude; alone, the digits may still be a longitude.
      rest = token;
    } else if (rest.empty()) {
      return halves;
    } else if (TakeDegrees(rest, 3, longitude) && TakeLetter(rest, "EWO") && rest.empty()) {
      // Three digits at least: "5N0W" is a Nigerian call.
      return longitude <= 180 && token.size() >= 5;
    } else {
      return false;
    }
  }
  rest = token;
  return halves && TakeDegrees(rest, 3, longitude) && TakeLetter(rest, "EWO") && rest.empty() &&
         longitude <= 180;
}

bool IsLettersAndDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (!IsLetter(c) && !IsDigit(c)) return false;
  }
  return true;
}

bool IsTwoLetters(std::string_view t) { return t.size() == 2 && IsLetter(t[0]) && IsLetter(t[1]); }

bool IsPrintableAscii(std::string_view text) {
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u > 0x7E) return false;
  }
  return true;
}

}  // namespace tarvimek::cabrillo
