// The contest-aware reading of a Cabrillo log: contact lines read by tokens, not columns.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "linefiles/line_list.h"

namespace tarvimek::cabrillo {

struct ReadOptions {
  // A contest name as the user gave it (--contest); it takes the place of the log's own
  // CONTEST: value in choosing the exchange layout. Empty: the log's value decides.
  std::string contest;
  // What "DG" lines become: an ADIF mode ("FT8") or MODE/SUBMODE ("MFSK/FT4").
  // Empty: a DG line is a bad line whose message names --digital-mode.
  std::string digitalMode;
};

// A contact line that could not be read.
struct BadLine {
  std::int64_t lineNumber = 0;  // 1-based index of the line in the log
  std::string message;          // what is wrong, e.g. "cannot tell the worked call among ..."
  std::string line;             // the contact line itself, as it stands in the log
};

// What a reading found, beside the document.
struct LogSummary {
  std::int64_t contactLines = 0;  // QSO: and X-QSO: lines in the log
  std::int64_t records = 0;       // contact lines that became records
  std::int64_t badLines = 0;      // always contactLines - records
  std::string contest;            // the contest read: the table's name for it, or the log's own
  std::string stationCall;        // the log's CALLSIGN:, as it stands
};

using BadLineCallback = std::function<void(const BadLine& badLine)>;

// Reads the lines of `log` as Cabrillo (the header tags ahead of the first contact line, and
// the QSO:/X-QSO: contact lines) and writes the ADIF document of the contacts that could be
// read into `document` as it goes: header, <EOH>, then one record a line. Each contact line
// that cannot be read goes to `onBadLine` (which may be empty), in line order. `log` is
// walked once, or twice for a log whose lines leave the worked call's place open; only a
// few lines are held at a time. Never throws for any content of the log. Throws
// std::bad_alloc and what `log`, `document` and `onBadLine` throw.
// `options` must hold a contest for which IsKnownContest is true (or none) and a digital
// mode for which IsDigitalMode is true (or none).
LogSummary ConvertLog(const LineSource& log, const ReadOptions& options, LineSink& document,
                      const BadLineCallback& onBadLine);

struct LogConversion {
  LineList document;              // the ADIF document: header, <EOH>, then one record a line
  std::vector<BadLine> badLines;  // in line order
  std::int64_t contactLines = 0;  // QSO: and X-QSO: lines in the log
  std::int64_t records = 0;       // always contactLines - badLines.size()
};

// ConvertLog above for a log held whole, with the whole document and every bad line.
LogConversion ConvertLog(const LineList& logLines, const ReadOptions& options);

// True when `name` (in any spelling the built-in contest table accepts) names a contest
// whose exchange layout is known.
bool IsKnownContest(std::string_view name);

// The names of the contests of the built-in table ("CQ-WW", "RDAC", ...), in table order,
// each accepted by IsKnownContest; for the command line's help and messages.
std::vector<std::string_view> KnownContestNames();

// True when `mode` is an ADIF digital mode, or MODE/SUBMODE with a submode ADIF lists
// under that mode.
bool IsDigitalMode(std::string_view mode);

// Every value IsDigitalMode accepts in its upper-case spelling ("FT8", "MFSK/FT4", ...),
// each mode followed by its submodes, in ADIF's order; for choosing one from a list.
std::vector<std::string> DigitalModeNames();

}  // namespace tarvimek::cabrillo
