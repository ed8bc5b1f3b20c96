// Fixed-column reading of contact lines and the layout of their ADIF records.
#include "conversion/qso_record.h"

#include <algorithm>
#include <cstring>
#include <span>

namespace tarvimek {
namespace {

// The cell of `width` characters at 1-based `column`, cut short where the line ends.
std::string_view Cell(std::string_view line, std::size_t column, std::size_t width) {
  if (line.size() < column) return {};
  return line.substr(column - 1, width);
}

// Copies `n` <= 16 bytes. A record copies about twenty short values; as fixed-size moves
// they cost a few instructions each, where memcpy of an unknown length is a library call.
void CopyShort(char* to, const char* from, std::size_t n) {
  if (n >= 8) {
    std::memcpy(to, from, 8);
    std::memcpy(to + n - 8, from + n - 8, 8);
  } else if (n >= 4) {
    std::memcpy(to, from, 4);
    std::memcpy(to + n - 4, from + n - 4, 4);
  } else if (n > 0) {
    to[0] = from[0];
    to[n / 2] = from[n / 2];
    to[n - 1] = from[n - 1];
  }
}

// A cleaned cell, kept on the stack: a record is made for every contact line, and cells
// are at most 13 bytes, one more with an inserted character.
class Value {
 public:
  Value() = default;
  explicit Value(std::string_view text) : size_(text.size()) {
    CopyShort(bytes_, text.data(), text.size());  // no access for an empty cell
  }
  std::string_view View() const { return {bytes_, size_}; }
  bool operator==(std::string_view text) const { return View() == text; }

  // Copies `cell` without any byte `removed`. `Width` is the cell's full width: a whole cell,
  // the usual case, goes through a loop of fixed length that the compiler unrolls.
  template <std::size_t Width>
  static Value Without(std::string_view cell, char removed) {
    static_assert(Width < kCapacity);
    Value value;
    std::size_t size = 0;  // a local, as the byte stores could otherwise alias it
    const auto keep = [&](char c) {
      value.bytes_[size] = c;  // kept only when the size moves past it
      size += c != removed;
    };
    if (cell.size() == Width) {
      for (std::size_t i = 0; i < Width; ++i) keep(cell[i]);
    } else {
      for (const char c : cell) keep(c);
    }
    value.size_ = size;
    return value;
  }

  // Inserts `c` before 1-based `position`, clamped to the value's ends.
  Value InsertBefore(std::ptrdiff_t position, char c) const {
    const std::size_t ahead = static_cast<std::size_t>(
        std::clamp<std::ptrdiff_t>(position - 1, 0, static_cast<std::ptrdiff_t>(size_)));
    Value value;
    std::memcpy(value.bytes_, bytes_, ahead);
    value.bytes_[ahead] = c;
    std::memcpy(value.bytes_ + ahead + 1, bytes_ + ahead, size_ - ahead);
    value.size_ = size_ + 1;
    return value;
  }

 private:
  static constexpr std::size_t kCapacity = 16;  // the widest cell, 13, plus one
  char bytes_[kCapacity] = {};
  std::size_t size_ = 0;
};

// The cells of a QsoRecord, with the same cleaning.
struct Cells {
  Value freq, mode, qsoDate, timeOn, rstSent, call, rstRcvd, district;
};

Cells TakeCells(std::string_view line) {
  Cells cells;
  const Value freq = Value::Without<5>(Cell(line, 6, 5), ' ');
  cells.freq = freq.InsertBefore(static_cast<std::ptrdiff_t>(freq.View().size()) - 2, '.');
  cells.mode = Value(Cell(line, 12, 2));
  if (cells.mode == "PH") cells.mode = Value("SSB");
  cells.qsoDate = Value::Without<10>(Cell(line, 15, 10), '-');
  cells.timeOn = Value(Cell(line, 26, 4));
  cells.rstSent = Value::Without<3>(Cell(line, 45, 3), ' ');
  cells.call = Value::Without<13>(Cell(line, 56, 13), ' ');
  cells.rstRcvd = Value::Without<3>(Cell(line, 70, 3), ' ');
  cells.district = Value::Without<4>(Cell(line, 76, 4), ' ');
  return cells;
}

// Builds the lines of one record in place. Every value comes from a cell of at most 14
// bytes, so no record comes near the capacity.
class RecordBuilder {
 public:
  RecordBuilder& operator<<(std::string_view text) {
    std::memcpy(bytes_ + size_, text.data(), text.size());
    size_ += text.size();
    return *this;
  }
  // A field tag and its value: "<NAME:LENGTH>VALUE"; `opening` is everything before the
  // length, spaces and "<NAME:" included.
  RecordBuilder& Field(std::string_view opening, std::string_view value) {
    *this << opening;
    // A local position: the byte stores could otherwise alias the member.
    char* out = bytes_ + size_;
    const std::size_t length = value.size();
    if (length >= 10) *out++ = static_cast<char>('0' + length / 10);
    *out++ = static_cast<char>('0' + length % 10);
    *out++ = '>';
    CopyShort(out, value.data(), length);
    size_ = static_cast<std::size_t>(out + length - bytes_);
    return *this;
  }
  // Ends the current line; the next piece starts a new one.
  RecordBuilder& EndLine() {
    lines_[lineCount_++] = {bytes_ + lineStart_, size_ - lineStart_};
    lineStart_ = size_;
    return *this;
  }
  std::span<const std::string_view> Lines() const { return {lines_, lineCount_}; }

 private:
  char bytes_[512];
  std::size_t size_ = 0;
  std::size_t lineStart_ = 0;
  std::string_view lines_[7];
  std::size_t lineCount_ = 0;
};

}  // namespace

QsoRecord TakeQsoRecord(std::string_view line) {
  const Cells cells = TakeCells(line);
  QsoRecord record;
  record.Freq = cells.freq.View();
  record.Mode = cells.mode.View();
  record.QsoDate = cells.qsoDate.View();
  record.TimeOn = cells.timeOn.View();
  record.RstSent = cells.rstSent.View();
  record.Call = cells.call.View();
  record.RstRcvd = cells.rstRcvd.View();
  record.District = cells.district.View();
  return record;
}

void AppendQsoRecord(std::string_view line, LineSink& adifLines) {
  const Cells r = TakeCells(line);
  RecordBuilder record;
  record.Field("<QSO_DATE:", r.qsoDate.View())
      .Field(" <TIME_ON:", r.timeOn.View())
      .Field(" <FREQ:", r.freq.View())
      .Field("<MODE:", r.mode.View())
      .EndLine();
  record.Field("   <CALL:", r.call.View()).EndLine();
  record.Field("   <RST_SENT:", r.rstSent.View()).EndLine();
  record.Field("   <RST_RCVD:", r.rstRcvd.View()).EndLine();
  const std::string_view district = r.district.View();
  if (!district.empty() && static_cast<unsigned char>(district[0]) > '@') {
    record.Field("   <RDA:", district).EndLine();
    const Value dashed = r.district.InsertBefore(3, '-');
    record.Field("   <STATE:", dashed.View().substr(0, 2))
        .Field(" <CNTY:", dashed.View())
        .EndLine();
  }
  record << "<EOR>";
  adifLines.AppendLines(record.EndLine().Lines());
}

}  // namespace tarvimek
