// The conversion run: header, then one record per contact line, with progress reports.
#include "conversion/conversion_run.h"

#include "conversion/qso_record.h"

namespace tarvimek {

void ReadString(const LineList& sourceLines, LineList& adifLines,
                const ProgressCallback& progress) {
  const LineList::Index count = sourceLines.LineCount();
  for (LineList::Index i = 0; i < count; ++i) {
    if (progress) progress(i);
    const std::string_view line = sourceLines.LineAt(i);
    if (line.find("QSO:") != std::string_view::npos) AppendQsoRecord(line, adifLines);
  }
}

LineList RunConversion(const LineList& sourceLines, const ProgressCallback& progress) {
  LineList adifLines;
  adifLines.AppendLine(HeaderLine);
  adifLines.AppendLine("<EOH>");
  ReadString(sourceLines, adifLines, progress);
  return adifLines;
}

}  // namespace tarvimek
