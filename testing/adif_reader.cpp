// Re-reading ADIF documents by the declared lengths of their fields.
#include "testing/adif_reader.h"

#include <algorithm>
#include <cctype>
#include <limits>

namespace tarvimek::testing {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool IsNameChar(char c) {
  const auto u = static_cast<unsigned char>(c);
  return std::isalnum(u) != 0 || c == '_';
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) ==
                  std::toupper(static_cast<unsigned char>(y));
         });
}

std::string ShowBytes(std::string_view bytes) {
  constexpr std::size_t kShown = 20;
  std::string shown;
  for (char c : bytes.substr(0, kShown)) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u < 0x7F) {
      shown += c;
    } else {
      static const char kHex[] = "0123456789ABCDEF";
      shown += "\\x";
      shown += kHex[u >> 4];
      shown += kHex[u & 0xF];
    }
  }
  if (bytes.size() > kShown) shown += "...";
  return "\"" + shown + "\"";
}

class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  AdifDocument Read() {
    doc_.hasHeader = !text_.empty() && text_.front() != '<';
    bool inHeader = doc_.hasHeader;
    AdifRecord record;
    std::size_t afterValue = 0;  // where stray text would begin
    while (pos_ < text_.size()) {
      const std::size_t open = text_.find('<', pos_);
      const std::size_t gapEnd = open == std::string_view::npos ? text_.size() : open;
      if (!inHeader) CheckGap(afterValue, gapEnd);
      if (open == std::string_view::npos) {
        pos_ = text_.size();
        break;
      }
      const std::size_t close = text_.find('>', open);
      if (close == std::string_view::npos) {
        Problem(open, "tag without \">\": " + ShowBytes(text_.substr(open)));
        return Finish(inHeader, record, /*readToEnd=*/false);
      }
      const std::string_view tag = text_.substr(open + 1, close - open - 1);
      pos_ = close + 1;
      afterValue = pos_;
      if (EqualsIgnoringCase(tag, "EOH")) {
        if (inHeader) {
          doc_.header = std::string(text_.substr(0, open));
          inHeader = false;
        } else {
          Problem(open, "<EOH> where no header is open");
        }
        continue;
      }
      if (EqualsIgnoringCase(tag, "EOR")) {
        if (inHeader) {
          Problem(open, "<EOR> inside the header");
          continue;
        }
        if (record.empty()) Problem(open, "record without fields");
        doc_.records.push_back(std::move(record));
        record.clear();
        continue;
      }
      AdifField field;
      if (!ParseTag(open, tag, field)) return Finish(inHeader, record, /*readToEnd=*/false);
      if (field.length > text_.size() - pos_) {
        Problem(open, "declared length " + field.declaredLength + " of " + field.name +
                          " runs past the data (" + std::to_string(text_.size() - pos_) +
                          " bytes left)");
        return Finish(inHeader, record, /*readToEnd=*/false);
      }
      field.value = std::string(text_.substr(pos_, field.length));
      pos_ += field.length;
      afterValue = pos_;
      if (!inHeader) record.push_back(std::move(field));
    }
    return Finish(inHeader, record, /*readToEnd=*/true);
  }

 private:
  // Splits "NAME:LENGTH" or "NAME:LENGTH:TYPE"; reports and returns false when not plain.
  bool ParseTag(std::size_t open, std::string_view tag, AdifField& field) {
    const std::size_t colon = tag.find(':');
    if (colon == std::string_view::npos) {
      Problem(open, "tag without a length: " + ShowBytes(tag));
      return false;
    }
    const std::string_view name = tag.substr(0, colon);
    std::string_view length = tag.substr(colon + 1);
    if (const std::size_t type = length.find(':'); type != std::string_view::npos) {
      length = length.substr(0, type);
    }
    if (name.empty() || !std::all_of(name.begin(), name.end(), IsNameChar)) {
      Problem(open, "field name not plain: " + ShowBytes(name));
      return false;
    }
    const bool digits = !length.empty() && std::all_of(length.begin(), length.end(),
                                                       [](char c) { return c >= '0' && c <= '9'; });
    if (!digits || (length.size() > 1 && length.front() == '0') || length.size() > 15) {
      Problem(open, "length of " + std::string(name) + " not plain decimal: " + ShowBytes(length));
      return false;
    }
    field.name = std::string(name);
    field.declaredLength = std::string(length);
    field.length = 0;
    for (char c : length) field.length = field.length * 10 + static_cast<std::size_t>(c - '0');
    field.tagOffset = open;
    return true;
  }

  void CheckGap(std::size_t from, std::size_t to) {
    const std::string_view gap = text_.substr(from, to - from);
    const auto stray = std::find_if_not(gap.begin(), gap.end(), IsBlank);
    if (stray != gap.end()) {
      const std::size_t at = from + static_cast<std::size_t>(stray - gap.begin());
      Problem(at, "stray text between fields: " + ShowBytes(text_.substr(at, to - at)));
    }
  }

  AdifDocument Finish(bool inHeader, AdifRecord& record, bool readToEnd) {
    if (readToEnd) {
      if (inHeader) Problem(text_.size(), "header without <EOH>");
      if (!record.empty()) Problem(text_.size(), "fields after the last <EOR>");
    }
    return std::move(doc_);
  }

  void Problem(std::size_t offset, std::string what) {
    doc_.problems.push_back("at byte " + std::to_string(offset) + ": " + std::move(what));
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  AdifDocument doc_;
};

}  // namespace

AdifDocument ReadAdif(std::string_view text) { return Reader(text).Read(); }

AdifDocument ReadAdif(const LineList& lines) {
  std::string text;
  text.reserve(lines.TextSize());
  for (std::string_view piece : lines.TextPieces()) text += piece;
  return ReadAdif(text);
}

}  // namespace tarvimek::testing
