// Random logs for tests that compare two ways of reading the same bytes.
#pragma once

#include <cstdint>
#include <string>

namespace tarvimek::testing {

// A log of up to `maxLines` lines drawn from `seed`: header tags, contact lines in fixed
// columns and by tokens (QSO: and X-QSO:, some short or shifted), blank and stray lines,
// with every kind of line break (CR LF, LF, CR), sometimes none after the last line, now
// and then a 0x00, and in some logs a UTF-16 byte-order mark with the text encoded to match.
std::string RandomLog(std::uint32_t seed, int maxLines = 40);

}  // namespace tarvimek::testing
