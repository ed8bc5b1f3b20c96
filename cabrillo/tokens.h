// Splitting contact lines into tokens and telling what kind of thing a token is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tarvimek::cabrillo {

// The tokens of one line, kept as views into it: no allocation per line.
struct Tokens {
  static constexpr std::size_t kCapacity = 48;
  std::string_view items[kCapacity];
  std::size_t count = 0;
  bool overflow = false;  // the line held more than kCapacity tokens
  // Every byte of every token is printable ASCII, as IsPrintableAscii tells; meaningful
  // only without overflow. Found as the line is split, which spares asking of each token.
  bool printable = true;
};

// Splits `text` at every run of blanks and tabs into `tokens`, replacing what they held.
void SplitTokens(std::string_view text, Tokens& tokens);

// What SplitTokens needs to know of up to 64 bytes.
struct ByteClasses {
  std::uint64_t blanks = 0;  // bit i: byte i is a blank or a tab; set from the last byte on
  bool unprintable = false;  // a byte other than a blank or a tab is no printable ASCII
};

// The classes of the `size` bytes of `text` from `at` (`size` at most 64, `at + size` at
// most text.size()); only those bytes tell, though bytes of `text` ahead of them may be
// read. With SSE2 where the compiler targets it, 16 bytes at a time: the split is made on
// every contact line, twice for some logs.
ByteClasses ClassifyBytes(std::string_view text, std::size_t at, std::size_t size);

// The same by plain arithmetic on 8 bytes at a time, for every target; ClassifyBytes
// without SSE2, and what tests compare it with.
ByteClasses ClassifyBytesPortably(std::string_view text, std::size_t at, std::size_t size);

// The text after "QSO:" or "X-QSO:" (any letter case, blanks and tabs allowed ahead of it)
// when `line` is a contact line; `isXQso` tells which. Nothing for any other line.
bool ContactLineBody(std::string_view line, std::string_view& body, bool& isXQso);

// True when `a` and `b` are the same apart from the case of ASCII letters.
bool EqualIgnoringCase(std::string_view a, std::string_view b);

// A callsign as loggers write them: ASCII letters and digits with optional "/" parts
// ("DL1ABC/P", "VE3/DL1ABC", "W1AW/QRP"), where one part has a letter ahead of its last
// digit and only letters after it ("4X1VF", "9A1A", "GB70RS"). Reports ("5NN"),
// serials, zones, field-day classes ("10A"), district codes ("MA01") and coordinates
// ("52N55O") never are.
bool IsCallLike(std::string_view token);

// Whole-degree coordinates as the RAEM contest sends them, in any letter case: latitude
// 0-90 with N or S, then longitude 0-180 with E, W or O (German "Ost"), three digits at
// least in all ("52N55O", "44N133O"); one half alone ("57N", "85O") when `halves`.
bool IsCoordinates(std::string_view token, bool halves = false);

// A Maidenhead locator of 2, 4, 6 or 8 characters, letters in any case ("FN42", "fn42ab").
bool IsGridSquare(std::string_view token);

// A call-like token that is also a 6-character locator ("GB70RS"): it could be either.
bool IsGridShapedCall(std::string_view token);

// A token that could stand where the worked call stands although it is not call-like
// (a mistyped call): ASCII letters, digits and "/", with a letter and a digit; never
// coordinates.
bool IsPlausibleCall(std::string_view token);

// A signal report: "59", "599", "5NN" and the like (readability 1-5, then strength and
// tone 1-9 or "N"). Defined here, as the next ones: exchanges ask on every line.
inline bool IsReport(std::string_view t) {
  if (t.size() - 2 > 1) return false;  // two or three bytes
  // Each test one subtraction and one comparison, as unsigned bytes; N or n is 'n' with
  // 0x20. Combined without branches, which reports of two and three digits in one log
  // would mispredict; the last byte of two is the second again.
  const auto from1 = [](char c) { return static_cast<unsigned char>(c - '1'); };
  const auto strength = [&](char c) -> unsigned { return from1(c) < 9 || (c | 0x20) == 'n'; };
  return ((from1(t[0]) < 5) & strength(t[1]) & strength(t[t.size() - 1])) != 0;
}

// A signal report in dB as the digital modes give it: a sign and one or two digits, from
// -24 to +30 ("-16", "+03").
bool IsDecibelReport(std::string_view token);

// Decimal digits only, 1 to 9 of them.
inline bool IsNumber(std::string_view token) {
  if (token.empty() || token.size() > 9) return false;
  for (char c : token) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// A Russian district code: two letters and two digits, with or without a "-" between
// ("MA01", "MA-01", "ma01").
inline bool IsDistrictCode(std::string_view t) {
  const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (t.size() == 5 && t[2] == '-') {
    return letter(t[0]) && letter(t[1]) && digit(t[3]) && digit(t[4]);
  }
  return t.size() == 4 && letter(t[0]) && letter(t[1]) && digit(t[2]) && digit(t[3]);
}

// ASCII letters and digits only, one at least.
bool IsLettersAndDigits(std::string_view text);

// Two ASCII letters.
bool IsTwoLetters(std::string_view token);

// Every byte printable ASCII (0x20-0x7E), as ADIF's String type asks.
bool IsPrintableAscii(std::string_view text);

}  // namespace tarvimek::cabrillo
