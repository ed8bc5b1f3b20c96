// Frequencies, bands, modes, dates and times of contact lines, in ADIF's terms.
#pragma once

#include <string_view>

namespace tarvimek::cabrillo {

// What the frequency token of a contact line says.
struct Frequency {
  std::string_view band;  // the ADIF band name ("20m", "70cm"); empty when unknown
  // The frequency in MHz as an exact decimal ("14.025"), written into `mhz`; empty for a
  // band designator ("144", "10G") or a band given in MHz ("14").
  std::string_view mhz;
};

// Reads `token`: a band designator ("50" ... "241G", "LIGHT"), a band in MHz as old
// loggers write it ("1.8", "3.5", "7", "14", "21", "28") or a frequency in kHz ("14025",
// "28450.5", at most 9 decimals). `mhzBuffer` (at least 32 bytes) holds the MHz text. The band is
// empty when the token is none of these, or names a frequency outside every ADIF band, or is LIGHT,
// for which ADIF has no band name.
Frequency ReadFrequency(std::string_view token, char* mhzBuffer);

// The ADIF mode of a Cabrillo mode: "CW", "PH" (SSB), "FM", "RY" (RTTY), in any letter
// case. Empty for any other token, "DG" included.
std::string_view AdifModeOf(std::string_view cabrilloMode);

// The ADIF mode and submode that `digitalMode` names (as IsDigitalMode accepts it),
// upper-cased into `buffer` (at least 64 bytes); the submode is empty without a "/".
struct AdifMode {
  std::string_view mode;
  std::string_view submode;
};
AdifMode SplitDigitalMode(std::string_view digitalMode, char* buffer);

// "YYYY-MM-DD" (or "YYYYMMDD") of a real day from 1930 on, written as "YYYYMMDD" into
// `out` (8 bytes). False for anything else.
bool ReadDate(std::string_view token, char* out);

// "HHMM", "HMM", "HH.MM", "HH:MM" or "H.MM" of a real time of day, written as "HHMM" into
// `out` (4 bytes). False for anything else.
bool ReadTime(std::string_view token, char* out);

}  // namespace tarvimek::cabrillo
