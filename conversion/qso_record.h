// One Cabrillo contact line, read by fixed columns, and the ADIF record it becomes.
#pragma once

#include <string>
#include <string_view>

#include "linefiles/line_list.h"

namespace tarvimek {

// The cleaned cells of one contact line. Any field may be empty.
struct QsoRecord {
  std::string Freq;      // columns 6-10, spaces removed, "." before the last three characters
  std::string Mode;      // columns 12-13; "PH" becomes "SSB"
  std::string QsoDate;   // columns 15-24, every "-" removed
  std::string TimeOn;    // columns 26-29 as they stand
  std::string RstSent;   // columns 45-47, spaces removed
  std::string Call;      // columns 56-68, spaces removed
  std::string RstRcvd;   // columns 70-72, spaces removed
  std::string District;  // columns 76-79, spaces removed

  friend bool operator==(const QsoRecord&, const QsoRecord&) = default;
};

// Takes the cells of `line`; never fails on content: a short line gives empty cells.
QsoRecord TakeQsoRecord(std::string_view line);

// Appends the five lines of the record of `line` to `adifLines`, seven when the district
// code starts with a byte above "@": the contact line, the call, the two reports, the
// district block, "<EOR>". Every field tag declares its value's length in bytes.
// Does not test `line` for "QSO:". Throws std::bad_alloc, and what `adifLines` throws.
void AppendQsoRecord(std::string_view line, LineSink& adifLines);

}  // namespace tarvimek
