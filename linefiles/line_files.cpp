// The byte rules of loading and saving line lists.
#include "linefiles/line_files.h"

#include <cstring>
#include <optional>

#include "linefiles/file_access.h"
#include "linefiles/utf16.h"

namespace tarvimek {
namespace {

void SplitEightBitLines(std::string_view bytes, LineList& list) {
  if (const void* nul = std::memchr(bytes.data(), '\0', bytes.size())) {
    bytes = bytes.substr(0, static_cast<const char*>(nul) - bytes.data());
  }
  const char* p = bytes.data();
  const char* const end = p + bytes.size();
  while (p != end) {
    const char* start = p;
    while (p != end && *p != '\n' && *p != '\r') ++p;
    list.AppendLine({start, static_cast<std::size_t>(p - start)});
    if (p != end && *p == '\r') ++p;
    if (p != end && *p == '\n') ++p;
  }
}

}  // namespace

void SplitLines(std::string_view bytes, LineList& list) {
  std::optional<std::string> decoded = DecodeUtf16WithMark(bytes);
  list.Clear();
  SplitEightBitLines(decoded ? std::string_view(*decoded) : bytes, list);
}

void LoadLines(LineList& list, const std::string& fileName) {
  const Bytes bytes = ReadWholeFile(fileName);
  SplitLines(bytes, list);
}

void SaveLines(const LineList& list, const std::string& fileName) {
  const auto pieces = list.TextPieces();
  ReplaceFile(fileName, pieces);
}

}  // namespace tarvimek
