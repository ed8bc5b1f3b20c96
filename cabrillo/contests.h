// The built-in table of contests and the exchange layout of each.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace tarvimek::cabrillo {

// Whether the exchanges start with a signal report.
enum class Report : std::uint8_t {
  kNone,        // never ("0001 U 69 STX", "10A MDC")
  kLeading,     // the first token when it looks like a report ("599 05")
  kLogDecides,  // as kLeading when most sent exchanges of the log start with one
};

// Which codes of the exchanges become ADIF fields of their own.
enum class Codes : std::uint8_t {
  kNone,
  kRdaDistricts,  // district codes ("MA01"): CNTY, STATE, RDA (received), MY_CNTY, MY_STATE
  kOblasts,       // two-letter oblast codes: STATE (received), MY_STATE (sent)
  kGridSquares,   // locators: GRIDSQUARE (received), MY_GRIDSQUARE (sent)
};

struct Layout {
  std::string_view name;  // the name shown to users, e.g. "CQ-WW"
  // How the contest's name is recognised: names reduced to upper-case letters and digits,
  // years left out, matched anywhere in the reduced name; "^" first: only at its start;
  // "=": the whole reduced name. Separated by "|".
  std::string_view patterns;
  // The token counts an exchange can have, as bits (bit k: k tokens); every count when 0.
  std::uint32_t exchangeCounts;
  Report report;
  bool serial;  // a number after the report (or first) is a serial: STX, SRX
  Codes codes;
};

// The contest whose name `contestName` is, in the spellings of the wild: any letter case,
// "-", "_" and blanks ignored, years and mode suffixes allowed ("cq-ww-cw", "CQ WW SSB
// 2019", "RDAC", "RUSSIAN-DX"). Nothing (nullptr) for an unknown name.
const Layout* FindLayout(std::string_view contestName);

// The layout for logs of no known contest: the worked call found by its looks alone.
const Layout& GenericLayout();

// Every layout of the table, in the order names are matched.
std::span<const Layout> AllLayouts();

}  // namespace tarvimek::cabrillo
