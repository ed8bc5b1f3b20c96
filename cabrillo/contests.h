// The built-in table of contests: the names each goes by, ADIF's identifier for it and the
// items of its exchanges.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "cabrillo/bands_modes.h"

namespace tarvimek::cabrillo {

struct Contest {
  std::string_view name;  // the name shown to users, e.g. "CQ-WW"
  // The names the contest goes by, reduced to upper-case letters and digits and separated
  // by "|" ("CQWW|CQWORLDWIDE"); "NAME=ID" gives that name ADIF's identifier ID.
  std::string_view spellings;
  // ADIF's Contest_ID for a log whose name says CW, SSB (or PH) or RTTY (or RY), and for
  // a name that says none of them; empty where ADIF has none.
  std::string_view idCw;
  std::string_view idSsb;
  std::string_view idRtty;
  std::string_view id;
  // The items of the sent and the received exchange, as --exchange takes them.
  std::string_view sent;
  std::string_view received;
  // The token counts an exchange usually has, as bits (bit k: k tokens); every count when 0.
  std::uint32_t counts;
  // The contest's own sub-bands for FT8 and FT4, which tell the mode of DG lines.
  std::span<const DigitalSegment> digitalModes;
};

// A contest's name as the log or the user gave it, read.
struct ContestName {
  const Contest* contest = nullptr;  // nullptr: no contest of the table
  // ADIF's Contest_ID for it; empty where the name does not tell ("CQ-WW" without a mode)
  // or ADIF has none.
  std::string adifId;
};

// The contest whose name `name` is, in the spellings of the wild: any letter case, blanks,
// "_" and "-" alike, a trailing year, the word CONTEST and a mode (CW, SSB, PH, PHONE,
// RTTY, RY) after the name left aside ("cq-ww-cw", "OK-OM DX CW Contest 2012", "WAE CW");
// the rest must be one of its names whole. State QSO parties are "XX-QSO-PARTY" or
// "XXQP" for their state's or province's code XX.
ContestName FindContest(std::string_view name);

// Every contest of the table, in table order.
std::span<const Contest> AllContests();

}  // namespace tarvimek::cabrillo
