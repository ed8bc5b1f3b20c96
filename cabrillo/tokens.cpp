// Splitting contact lines into tokens and telling what kind of thing a token is.
#include "cabrillo/tokens.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace tarvimek::cabrillo {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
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

// Bit i set when byte i of the `size` bytes at `p` (at most 64) is a blank or a tab; every
// bit from `size` on is set too. Eight bytes at a time: tokens are read on every contact
// line, twice for some logs.
std::uint64_t BlankMask(const char* p, std::size_t size) {
  std::uint64_t mask = size < 64 ? ~std::uint64_t{0} << size : 0;
  if constexpr (std::endian::native == std::endian::little) {
    const auto blanksOf = [](std::uint64_t word) {
      const std::uint64_t spaces = word ^ (kOnes * ' ');
      const std::uint64_t tabs = word ^ (kOnes * '\t');
      // A byte's high bit is set in ~(((x & 0x7F) + 0x7F) | x) exactly when it is zero.
      const std::uint64_t blanks =
          (~(((spaces & kLows) + kLows) | spaces) | ~(((tabs & kLows) + kLows) | tabs)) & kHighs;
      // The high bits gathered into one byte, byte k's into bit k.
      return (blanks >> 7) * 0x0102040810204080u >> 56;
    };
    std::size_t at = 0;
    for (; at + 8 <= size; at += 8) {
      std::uint64_t word;
      std::memcpy(&word, p + at, 8);
      mask |= blanksOf(word) << at;
    }
    if (at < size) {
      // The last few bytes; those past `size` read as zero, no blank, but their bits are
      // set already.
      std::uint64_t word = 0;
      std::memcpy(&word, p + at, size - at);
      mask |= blanksOf(word) << at;
    }
  } else {
    for (std::size_t at = 0; at < size; ++at) {
      if (IsBlank(p[at])) mask |= std::uint64_t{1} << at;
    }
  }
  return mask;
}

}  // namespace

void SplitTokens(std::string_view text, Tokens& tokens) {
  tokens.count = 0;
  tokens.overflow = false;
  // Tokens begin where a blank is followed by another byte and end where another byte is
  // followed by a blank, found 64 bytes at a time from a mask of the blanks.
  const char* const base = text.data();
  const char* start = nullptr;  // of a token still open
  bool previousBlank = true;
  for (std::size_t chunk = 0; chunk < text.size(); chunk += 64) {
    const std::size_t size = text.size() - chunk < 64 ? text.size() - chunk : 64;
    const std::uint64_t blank = BlankMask(base + chunk, size);
    const std::uint64_t blankBefore = blank << 1 | (previousBlank ? 1u : 0u);
    std::uint64_t starts = ~blank & blankBefore;
    std::uint64_t ends = blank & ~blankBefore;
    // Starts and ends alternate; a token open from the chunk before ends first.
    if (start == nullptr && starts != 0) {
      start = base + chunk + std::countr_zero(starts);
      starts &= starts - 1;
    }
    while (start != nullptr && ends != 0) {
      const char* end = base + chunk + std::countr_zero(ends);
      ends &= ends - 1;
      if (tokens.count == Tokens::kCapacity) {
        tokens.overflow = true;
        return;
      }
      tokens.items[tokens.count++] = std::string_view(start, static_cast<std::size_t>(end - start));
      start = nullptr;
      if (starts != 0) {
        start = base + chunk + std::countr_zero(starts);
        starts &= starts - 1;
      }
    }
    previousBlank = (blank >> 63 & 1u) != 0;
  }
  if (start != nullptr) {
    if (tokens.count == Tokens::kCapacity) {
      tokens.overflow = true;
      return;
    }
    tokens.items[tokens.count++] =
        std::string_view(start, static_cast<std::size_t>(base + text.size() - start));
  }
}

bool ContactLineBody(std::string_view line, std::string_view& body, bool& isXQso) {
  std::size_t i = 0;
  while (i < line.size() && IsBlank(line[i])) ++i;
  line.remove_prefix(i);
  isXQso = line.size() >= 2 && Upper(line[0]) == 'X' && line[1] == '-';
  if (isXQso) line.remove_prefix(2);
  if (line.size() < 4 || !EqualIgnoringCase(line.substr(0, 4), "QSO:")) return false;
  body = line.substr(4);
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
  if (token.empty() || token.size() > 20 || IsCoordinates(token)) return false;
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
  return letter && digit;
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
