// Tests of splitting contact lines and of telling what a token is.
#include "cabrillo/tokens.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarvimek::cabrillo {
namespace {

std::vector<std::string> Split(std::string_view text) {
  Tokens tokens;
  SplitTokens(text, tokens);
  return {tokens.items, tokens.items + tokens.count};
}

TEST(SplitTokens, RunsOfBlanksAndTabsSeparate) {
  EXPECT_EQ(Split(" \t14050\tCW  2024-03-21 \t 19.03 "),
            (std::vector<std::string>{"14050", "CW", "2024-03-21", "19.03"}));
  EXPECT_EQ(Split("   "), std::vector<std::string>{});
}

// The tokens of `text` by a plain reading of the rule: runs of blanks and tabs separate.
std::vector<std::string> PlainSplit(std::string_view text) {
  std::vector<std::string> tokens;
  std::string token;
  for (char c : text) {
    if (c == ' ' || c == '\t') {
      if (!token.empty()) tokens.push_back(token);
      token.clear();
    } else {
      token += c;
    }
  }
  if (!token.empty()) tokens.push_back(token);
  return tokens;
}

TEST(SplitTokens, AsAPlainReadingForLinesOfAnyLengthAndBytes) {
  // Tokens and runs of blanks of every length around the 8- and 64-byte steps the split
  // takes, with tabs, control bytes and high bytes among them.
  std::uint32_t state = 12345;
  const auto next = [&state] { return state = state * 1103515245u + 12345u; };
  const char alphabet[] = {' ', ' ', ' ', '\t', 'A', '9', '/', '-', '\x01', '\x0B', '\xA0', '\xFF'};
  for (int round = 0; round < 2000; ++round) {
    std::string text;
    const std::size_t length = next() >> 8 & 0xFF;
    for (std::size_t i = 0; i < length; ++i) text += alphabet[(next() >> 16) % sizeof alphabet];
    const std::vector<std::string> plain = PlainSplit(text);
    if (plain.size() > Tokens::kCapacity) continue;
    EXPECT_EQ(Split(text), plain) << round;
  }
  for (std::size_t length = 0; length < 140; ++length) {
    const std::string text = std::string(length, 'x') + "  y";
    EXPECT_EQ(Split(text).size(), length == 0 ? 1u : 2u) << length;
    EXPECT_EQ(Split(std::string(length, ' ')), std::vector<std::string>{}) << length;
  }
}

TEST(SplitTokens, TooManyTokensAreFlagged) {
  std::string text;
  for (std::size_t i = 0; i <= Tokens::kCapacity; ++i) text += "x ";
  Tokens tokens;
  SplitTokens(text, tokens);
  EXPECT_TRUE(tokens.overflow);
  SplitTokens("a b", tokens);
  EXPECT_FALSE(tokens.overflow);
  EXPECT_EQ(tokens.count, 2u);
}

struct BodyCase {
  const char* line;
  bool contact;
  bool xQso;
  const char* body;
};

TEST(ContactLineBody, QsoAndXQsoInAnyCase) {
  const BodyCase cases[] = {
      {"QSO: 7000 CW", true, false, " 7000 CW"},
      {"  qso:\t7000", true, false, "\t7000"},
      {"X-QSO: 7000", true, true, " 7000"},
      {"x-qso:7000", true, true, "7000"},
      {"QTC: 14000", false, false, ""},
      {"CONTEST: CQ-WW-CW", false, false, ""},
      {"QSO", false, false, ""},
      {"XQSO: 7000", false, false, ""},
  };
  for (const BodyCase& c : cases) {
    std::string_view body;
    bool xQso = false;
    EXPECT_EQ(ContactLineBody(c.line, body, xQso), c.contact) << c.line;
    if (!c.contact) continue;
    EXPECT_EQ(xQso, c.xQso) << c.line;
    EXPECT_EQ(body, c.body) << c.line;
  }
}

struct KindCase {
  const char* token;
  bool callLike;
  bool grid;
  bool report;
  bool district;
};

TEST(TokenKinds, Table) {
  const KindCase cases[] = {
      // token        call   grid   report district
      {"DL1ABC", true, false, false, false},       {"dl1abc", true, false, false, false},
      {"4X1VF", true, false, false, false},        {"9A1A", true, false, false, false},
      {"K1IR", true, false, false, false},         {"DL1ABC/P", true, false, false, false},
      {"VE3/DL1ABC", true, false, false, false},   {"W1AW/QRP", true, false, false, false},
      {"GB70RS", true, true, false, false},        {"FN32MC", true, true, false, false},
      {"FN42", false, true, false, true},  // the same shape as a district
      {"599", false, false, true, false},          {"59", false, false, true, false},
      {"5NN", false, false, true, false},          {"001", false, false, false, false},
      {"0001", false, false, false, false},        {"10A", false, false, false, false},
      {"1E", false, false, false, false},          {"MA01", false, true, false, true},
      {"MA-01", false, false, false, true},        {"HANS/124", false, false, false, false},
      {"599VANNI164", false, false, false, false}, {"NTC85", false, false, false, false},
      {"2POINTS", false, false, false, false},     {"KEITH-106", false, false, false, false},
      {"MDC", false, false, false, false},         {"699", false, false, false, false},
  };
  for (const KindCase& c : cases) {
    EXPECT_EQ(IsCallLike(c.token), c.callLike) << c.token;
    EXPECT_EQ(IsGridSquare(c.token), c.grid) << c.token;
    EXPECT_EQ(IsReport(c.token), c.report) << c.token;
    EXPECT_EQ(IsDistrictCode(c.token), c.district) << c.token;
  }
}

TEST(TokenKinds, CoordinatesAreNoCalls) {
  for (const char* token : {"52N55O", "46N23O", "44n133o", "35S151E", "5N23W", "0N0E1"}) {
    EXPECT_EQ(IsCoordinates(token), std::string_view(token) != "0N0E1") << token;
  }
  for (const char* token : {"52N55O", "46N23O", "35S151E"}) {
    EXPECT_FALSE(IsCallLike(token)) << token;
    EXPECT_FALSE(IsPlausibleCall(token)) << token;
  }
  // Nigerian calls have the shape, but only one digit on either side.
  EXPECT_FALSE(IsCoordinates("5N0W"));
  EXPECT_TRUE(IsCallLike("5N0W"));
  EXPECT_FALSE(IsCoordinates("91N10E"));
  EXPECT_FALSE(IsCoordinates("10N181E"));
  EXPECT_FALSE(IsCoordinates("57N"));
  EXPECT_TRUE(IsCoordinates("57N", true));
  EXPECT_TRUE(IsCoordinates("133O", true));
  EXPECT_FALSE(IsCoordinates("181O", true));
  EXPECT_FALSE(IsCoordinates("N57", true));
}

TEST(TokenKinds, DecibelReports) {
  for (const char* token : {"-24", "-16", "-1", "+00", "+03", "+30"}) {
    EXPECT_TRUE(IsDecibelReport(token)) << token;
  }
  for (const char* token : {"-25", "+31", "16", "-", "--1", "+1a", "-100"}) {
    EXPECT_FALSE(IsDecibelReport(token)) << token;
  }
}

TEST(TokenKinds, PlausibleCallsHaveALetterAndADigit) {
  EXPECT_TRUE(IsPlausibleCall("K1ABC1"));
  EXPECT_TRUE(IsPlausibleCall("10A"));
  EXPECT_FALSE(IsPlausibleCall("MDC"));
  EXPECT_FALSE(IsPlausibleCall("599"));
  EXPECT_FALSE(IsPlausibleCall("K1-ABC"));
}

}  // namespace
}  // namespace tarvimek::cabrillo
