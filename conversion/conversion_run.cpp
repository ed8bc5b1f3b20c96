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

namespace {

void AppendDocumentHeader(LineSink& adifLines) {
  const std::string_view header[] = {HeaderLine, "<EOH>"};
  adifLines.AppendLines(header);
}

}  // namespace

LineList RunConversion(const LineList& sourceLines, const ProgressCallback& progress) {
  LineList adifLines;
  AppendDocumentHeader(adifLines);
  ReadString(sourceLines, adifLines, progress);
  return adifLines;
}

void StreamConversion(LineWalk& sourceLines, LineSink& adifLines) {
  AppendDocumentHeader(adifLines);
  std::string_view line;
  while (sourceLines.Next(line)) {
    if (line.find("QSO:") != std::string_view::npos) AppendQsoRecord(line, adifLines);
  }
}

}  // namespace tarvimek
