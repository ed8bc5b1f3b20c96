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

// The length of the text in `bytes`: the first 0x00 byte ends it.
std::size_t TextLength(std::string_view bytes) { return std::min(bytes.find('\0'), bytes.size()); }

// Splits `bytes`, which hold no 0x00, into lines appended to `list`.
void SplitEightBitLines(std::string_view bytes, LineList& list) {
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
  const std::optional<std::string> decoded = DecodeUtf16WithMark(bytes);
  const std::string_view text = decoded ? std::string_view(*decoded) : bytes;
  list.Clear();
  SplitEightBitLines(text.substr(0, TextLength(text)), list);
}

void LoadLines(LineList& list, const std::string& fileName) {
  Bytes bytes = ReadWholeFile(fileName);
  if (std::optional<std::string> decoded = DecodeUtf16WithMark(bytes)) bytes = std::move(*decoded);
  bytes.resize(TextLength(bytes));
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
