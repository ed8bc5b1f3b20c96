// A strict ADIF reader for tests and fuzzers: re-reads a document and reports its structure.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "linefiles/line_list.h"

namespace tarvimek::testing {

struct AdifField {
  std::string name;            // as written in the tag
  std::string declaredLength;  // the length's digits as written in the tag
  std::size_t length = 0;      // their value
  std::string value;           // the declared number of bytes after the tag
  std::size_t tagOffset = 0;   // where the tag's "<" stands in the text
};

using AdifRecord = std::vector<AdifField>;

struct AdifDocument {
  bool hasHeader = false;  // the text does not start with "<"
  std::string header;      // everything ahead of "<EOH>", line breaks included
  std::vector<AdifRecord> records;
  // Structural faults, each naming its byte offset. Reading stops at the first fault
  // that leaves the rest of the text unreadable.
  std::vector<std::string> problems;
};

// Reads `text` as ADIF: when it does not start with "<", a header of free text up to
// "<EOH>"; then fields "<NAME:LENGTH>VALUE", the value taken by the declared length,
// each record ending in "<EOR>". Between a value and the next tag only spaces, tabs, CR
// and LF may stand. Reported: a tag without ">", a tag without a length, a name or
// length that is not plain (letters, digits, "_"; decimal digits without a leading zero),
// a length that runs past the data, stray text between fields, a header without "<EOH>",
// a second "<EOH>", a record without fields, and fields after the last "<EOR>".
// "EOH" and "EOR" are recognised in any letter case, as ADIF readers do.
AdifDocument ReadAdif(std::string_view text);

// Reads the document that `lines` makes when saved: every line followed by CR LF.
AdifDocument ReadAdif(const LineList& lines);

}  // namespace tarvimek::testing
