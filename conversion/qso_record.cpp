// Fixed-column reading of contact lines and the layout of their ADIF records.
#include "conversion/qso_record.h"

#include <algorithm>
#include <cstring>

namespace tarvimek {
namespace {

// The cell of `width` characters at 1-based `column`, cut short where the line ends.
std::string_view Cell(std::string_view line, std::size_t column, std::size_t width) {
  if (line.size() < column) return {};
  return line.substr(column - 1, width);
}

std::string Without(std::string_view cell, char removed) {
  std::string value;
  std::copy_if(cell.begin(), cell.end(), std::back_inserter(value),
               [removed](char c) { return c != removed; });
  return value;
}

// Inserts `c` before 1-based `position`, clamped to the value's ends.
std::string InsertBefore(std::string value, std::ptrdiff_t position, char c) {
  const std::ptrdiff_t ahead =
      std::clamp<std::ptrdiff_t>(position - 1, 0, static_cast<std::ptrdiff_t>(value.size()));
  value.insert(value.begin() + ahead, c);
  return value;
}

// Builds one output line in place. Every value comes from a cell of at most 13 bytes, so
// no line comes near the capacity.
class LineBuilder {
 public:
  LineBuilder& operator<<(std::string_view text) {
    std::memcpy(bytes_ + size_, text.data(), text.size());
    size_ += text.size();
    return *this;
  }
  // A field tag and its value: "<NAME:LENGTH>VALUE"; `opening` is everything before the
  // length, spaces and "<NAME:" included.
  LineBuilder& Field(std::string_view opening, std::string_view value) {
    *this << opening;
    const std::size_t length = value.size();
    if (length >= 10) bytes_[size_++] = static_cast<char>('0' + length / 10);
    bytes_[size_++] = static_cast<char>('0' + length % 10);
    return *this << ">" << value;
  }
  std::string_view View() const { return {bytes_, size_}; }

 private:
  char bytes_[160];
  std::size_t size_ = 0;
};

void AppendField(LineList& list, std::string_view opening, std::string_view value) {
  LineBuilder line;
  list.AppendLine(line.Field(opening, value).View());
}

}  // namespace

QsoRecord TakeQsoRecord(std::string_view line) {
  QsoRecord record;
  const std::string freq = Without(Cell(line, 6, 5), ' ');
  record.Freq = InsertBefore(freq, static_cast<std::ptrdiff_t>(freq.size()) - 2, '.');
  record.Mode = Cell(line, 12, 2);
  if (record.Mode == "PH") record.Mode = "SSB";
  record.QsoDate = Without(Cell(line, 15, 10), '-');
  record.TimeOn = Cell(line, 26, 4);
  record.RstSent = Without(Cell(line, 45, 3), ' ');
  record.Call = Without(Cell(line, 56, 13), ' ');
  record.RstRcvd = Without(Cell(line, 70, 3), ' ');
  record.District = Without(Cell(line, 76, 4), ' ');
  return record;
}

void AppendQsoRecord(std::string_view line, LineList& adifLines) {
  const QsoRecord r = TakeQsoRecord(line);
  LineBuilder contact;
  contact.Field("<QSO_DATE:", r.QsoDate)
      .Field(" <TIME_ON:", r.TimeOn)
      .Field(" <FREQ:", r.Freq)
      .Field("<MODE:", r.Mode);
  adifLines.AppendLine(contact.View());
  AppendField(adifLines, "   <CALL:", r.Call);
  AppendField(adifLines, "   <RST_SENT:", r.RstSent);
  AppendField(adifLines, "   <RST_RCVD:", r.RstRcvd);
  if (!r.District.empty() && static_cast<unsigned char>(r.District[0]) > '@') {
    AppendField(adifLines, "   <RDA:", r.District);
    const std::string dashed = InsertBefore(r.District, 3, '-');
    LineBuilder stateAndCounty;
    stateAndCounty.Field("   <STATE:", std::string_view(dashed).substr(0, 2))
        .Field(" <CNTY:", dashed);
    adifLines.AppendLine(stateAndCounty.View());
  }
  adifLines.AppendLine("<EOR>");
}

}  // namespace tarvimek
