// The byte rules of loading and saving line lists.
#include "linefiles/line_files.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

#include "linefiles/file_access.h"
#include "linefiles/utf16.h"

namespace tarvimek {
namespace {

// Where `c` first stands in [from, end), or end.
const char* Find(const char* from, const char* end, char c) {
  const void* found = std::memchr(from, c, static_cast<std::size_t>(end - from));
  return found != nullptr ? static_cast<const char*>(found) : end;
}

void SplitEightBitLines(std::string_view bytes, LineList& list) {
  if (const void* nul = std::memchr(bytes.data(), '\0', bytes.size())) {
    bytes = bytes.substr(0, static_cast<const char*>(nul) - bytes.data());
  }
  const char* p = bytes.data();
  const char* const end = p + bytes.size();
  // The next CR and the next LF at or after p: memchr finds them far faster than a loop
  // over every byte, and each is searched again only once p has passed it.
  const char* cr = Find(p, end, '\r');
  const char* lf = Find(p, end, '\n');
  // Lines go to the list in batches, which saves most of the cost of appending each.
  std::array<std::string_view, 256> batch;
  std::size_t batched = 0;
  while (p != end) {
    if (cr < p) cr = Find(p, end, '\r');
    if (lf < p) lf = Find(p, end, '\n');
    const char* lineEnd = std::min(cr, lf);
    batch[batched++] = {p, static_cast<std::size_t>(lineEnd - p)};
    if (batched == batch.size()) {
      list.AppendLines(batch);
      batched = 0;
    }
    p = lineEnd;
    if (p != end && *p == '\r') ++p;
    if (p != end && *p == '\n') ++p;
  }
  list.AppendLines({batch.data(), batched});
}

}  // namespace

void SplitLines(std::string_view bytes, LineList& list) {
  std::optional<std::string> decoded = DecodeUtf16WithMark(bytes);
  list.Clear();
  SplitEightBitLines(decoded ? std::string_view(*decoded) : bytes, list);
}

void LoadLines(LineList& list, const std::string& fileName) {
  Bytes bytes = ReadWholeFile(fileName);
  if (std::optional<std::string> decoded = DecodeUtf16WithMark(bytes)) bytes = std::move(*decoded);
  bytes.resize(std::min(bytes.find('\0'), bytes.size()));
  list.Clear();
  // A text whose every line ends in CR LF, the usual form of a log, is already what the
  // list stores: it keeps those bytes instead of copying them.
  if (!list.TakeText(bytes)) SplitEightBitLines(bytes, list);
}

void SaveLines(const LineList& list, const std::string& fileName) {
  const auto pieces = list.TextPieces();
  ReplaceFile(fileName, pieces);
}

}  // namespace tarvimek
