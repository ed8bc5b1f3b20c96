// The walk through a Cabrillo log: the header, where each worked call stands, the records.
#include "cabrillo/cabrillo_log.h"

#include <array>
#include <bit>
#include <cstdint>

#include "cabrillo/bands_modes.h"
#include "cabrillo/contests.h"
#include "cabrillo/record_writer.h"
#include "cabrillo/tokens.h"

#ifndef TARVIMEK_VERSION
#error "TARVIMEK_VERSION must name the project's version"
#endif

namespace tarvimek::cabrillo {
namespace {

// Frequency, mode, date, time and the sent call stand ahead of the exchanges.
constexpr std::size_t kFixedTokens = 5;
constexpr std::size_t kMaxRegion = Tokens::kCapacity - kFixedTokens;
using PositionMask = std::uint64_t;
static_assert(kMaxRegion <= 64);

// What the header says.
struct Header {
  std::string contest;
  std::string stationCall;
  std::string operatorCall;  // when OPERATORS: names exactly one call
  std::string gridSquare;    // a valid locator from GRID-LOCATOR:
};

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Reads a header line "TAG: value" (any case, blanks or none after the colon) into
// `header`; other lines and other tags change nothing.
void ReadHeaderLine(std::string_view line, Header& header) {
  line = Trim(line);
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos) return;
  const std::string_view tag = Trim(line.substr(0, colon));
  const std::string_view value = Trim(line.substr(colon + 1));
  if (EqualIgnoringCase(tag, "CONTEST")) {
    header.contest = value;
  } else if (EqualIgnoringCase(tag, "CALLSIGN")) {
    header.stationCall = value;
  } else if (EqualIgnoringCase(tag, "GRID-LOCATOR")) {
    header.gridSquare = IsGridSquare(value) ? value : std::string_view();
  } else if (EqualIgnoringCase(tag, "OPERATORS")) {
    // One call, apart from a host station marked with "@".
    std::string_view found;
    int calls = 0;
    std::size_t i = 0;
    while (i < value.size()) {
      while (i < value.size() && (value[i] == ' ' || value[i] == ',' || value[i] == '\t')) ++i;
      const std::size_t start = i;
      while (i < value.size() && value[i] != ' ' && value[i] != ',' && value[i] != '\t') ++i;
      const std::string_view word = value.substr(start, i - start);
      if (word.empty() || word.front() == '@') continue;
      found = word;
      ++calls;
    }
    header.operatorCall = calls == 1 && IsPlausibleCall(found) ? found : std::string_view();
  }
}

bool IsSingleDigit(std::string_view token) {
  return token.size() == 1 && token[0] >= '0' && token[0] <= '9';
}

// Whether `counts` (bit k: k tokens) allows an exchange of `k` tokens.
bool Allows(std::uint32_t counts, std::size_t k) { return k < 32 && (counts >> k & 1u) != 0; }

// Positions `i` among `n` tokens where the worked call can stand when each exchange has
// a count allowed by `counts`.
PositionMask CountFits(std::size_t n, std::uint32_t counts) {
  PositionMask fits = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (Allows(counts, i) && Allows(counts, n - 1 - i)) {
      fits |= PositionMask{1} << i;
    }
  }
  return fits;
}

// Where the worked call stands among the tokens after the sent call, as the line alone
// tells it.
struct Placement {
  static constexpr std::size_t kNone = 255;
  std::size_t index = kNone;  // kNone: the line alone does not tell
  PositionMask options = 0;   // when it does not: the positions the call may have
};

class CallLocator {
 public:
  explicit CallLocator(const Layout& layout) : layout_(layout) {}

  Placement Locate(std::span<const std::string_view> region, std::string_view sentCall) const {
    const std::size_t n = region.size();
    PositionMask fits = 0;
    if (layout_.exchangeCounts != 0) {
      fits = CountFits(n, layout_.exchangeCounts);
      if (n > 0 && IsSingleDigit(region[n - 1])) fits |= CountFits(n - 1, layout_.exchangeCounts);
      if (std::popcount(fits) == 1) {
        const auto i = static_cast<std::size_t>(std::countr_zero(fits));
        if (IsPlausibleCall(region[i])) return {i, 0};
        fits = 0;  // the counts fit, but no call stands there: the looks decide
      }
    }
    PositionMask sure = 0;
    for (std::size_t i = 0; i < n; ++i) {
      if (IsCallLike(region[i]) && !IsGridShapedCall(region[i]) &&
          !EqualIgnoringCase(region[i], sentCall)) {
        sure |= PositionMask{1} << i;
      }
    }
    if (fits != 0) {
      if (std::popcount(fits & sure) == 1) {
        return {static_cast<std::size_t>(std::countr_zero(fits & sure)), 0};
      }
      return {Placement::kNone, (fits & sure) != 0 ? fits & sure : fits};
    }
    if (std::popcount(sure) == 1) return {static_cast<std::size_t>(std::countr_zero(sure)), 0};
    if (sure != 0) return {Placement::kNone, sure};
    return {Placement::kNone, (PositionMask{1} << n) - 1};
  }

 private:
  const Layout& layout_;
};

// The log's own habits, learnt from all its contact lines.
class LogHabits {
 public:
  // Counts a line whose tokens after the sent call are `region`, with the placement the
  // line alone gave.
  void Learn(std::span<const std::string_view> region, const Placement& placement) {
    ++lines_;
    if (region.empty()) return;
    if (placement.index != Placement::kNone) ++positions_[region.size()][placement.index];
    if (IsSingleDigit(region.back())) ++endsInDigit_;
    const std::string_view first = region.front();
    const std::string_view report = first.substr(0, first.find('-'));
    if (IsReport(report) &&
        (report.back() == '9' || report.back() == 'N' || report.back() == 'n')) {
      ++startsWithReport_;
    }
  }

  // The position where the worked call stands in most lines with `n` tokens after the sent
  // call, among `options`; kNone when no such line told it.
  std::size_t UsualPosition(std::size_t n, PositionMask options) const {
    std::size_t best = Placement::kNone;
    std::uint32_t bestCount = 0;
    for (std::size_t i = 0; i < n; ++i) {
      if ((options >> i & 1u) != 0 && positions_[n][i] > bestCount) {
        best = i;
        bestCount = positions_[n][i];
      }
    }
    return best;
  }

  // Multi-transmitter logs end every line with a transmitter number.
  bool HasTransmitterIds() const { return lines_ > 0 && endsInDigit_ * 10 >= lines_ * 9; }

  // Most sent exchanges start with a report ("599", "59", "5NN").
  bool StartsWithReports() const { return lines_ > 0 && startsWithReport_ * 2 >= lines_; }

 private:
  std::array<std::array<std::uint32_t, kMaxRegion>, kMaxRegion + 1> positions_{};
  std::uint64_t lines_ = 0;
  std::uint64_t endsInDigit_ = 0;
  std::uint64_t startsWithReport_ = 0;
};

// One side's exchange, taken apart.
struct Exchange {
  std::string_view report;
  std::string_view serial;
  std::string_view code;  // a district, oblast or locator, as the contest reads them
  std::array<std::string_view, Tokens::kCapacity + 1> rest;
  std::size_t restCount = 0;

  std::span<const std::string_view> Rest() const { return {rest.data(), restCount}; }
};

// Takes `tokens` apart into `exchange`, replacing what it held.
void ReadExchange(std::span<const std::string_view> tokens, const Layout& layout, bool readReport,
                  Exchange& exchange) {
  exchange.report = {};
  exchange.serial = {};
  exchange.code = {};
  exchange.restCount = 0;
  std::size_t i = 0;
  if (readReport && !tokens.empty()) {
    const std::string_view first = tokens[0];
    const std::size_t dash = first.find('-');
    if (IsReport(first)) {
      exchange.report = first;
      i = 1;
    } else if (dash != std::string_view::npos && dash + 1 < first.size() &&
               IsReport(first.substr(0, dash))) {
      // Typed by hand: "599-119".
      exchange.report = first.substr(0, dash);
      exchange.rest[exchange.restCount++] = first.substr(dash + 1);
      i = 1;
    }
  }
  for (; i < tokens.size(); ++i) exchange.rest[exchange.restCount++] = tokens[i];
  if (exchange.restCount == 0) return;

  const std::string_view next = exchange.rest[0];
  if (layout.serial && IsNumber(next)) {
    exchange.serial = next;
    for (std::size_t k = 1; k < exchange.restCount; ++k) exchange.rest[k - 1] = exchange.rest[k];
    --exchange.restCount;
    return;
  }
  switch (layout.codes) {
    case Codes::kRdaDistricts:
      if (IsDistrictCode(next)) exchange.code = next;
      break;
    case Codes::kOblasts:
      if (IsTwoLetters(next)) exchange.code = next;
      break;
    case Codes::kGridSquares:
      if (IsGridSquare(next)) exchange.code = next;
      break;
    case Codes::kNone:
      break;
  }
}

// ADIF's code of a district's region: RDA's "ZK" (Zabaykalsky) is ADIF's "CT".
std::string_view RegionOf(std::string_view district, char* out) {
  out[0] = static_cast<char>(district[0] & ~0x20);
  out[1] = static_cast<char>(district[1] & ~0x20);
  if (out[0] == 'Z' && out[1] == 'K') out[0] = 'C', out[1] = 'T';
  return {out, 2};
}

class LogReader {
 public:
  LogReader(const LineSource& lines, const ReadOptions& options, const Header& header,
            const Layout& layout)
      : lines_(lines), header_(header), layout_(layout), locator_(layout) {
    digitalMode_ = SplitDigitalMode(options.digitalMode, digitalModeBuffer_);
    contestId_ = IsPrintableAscii(header.contest) ? header.contest : std::string_view();
    if (contestId_.empty() && IsPrintableAscii(options.contest)) contestId_ = options.contest;
    readReports_ = layout.report == Report::kLeading ||
                   (layout.report == Report::kLogDecides && Habits().StartsWithReports());
  }

  // Writes the record of the contact line `body` (the text after "QSO:") into `writer`;
  // returns an empty message, or what is wrong with the line.
  std::string ReadContact(std::string_view body, bool isXQso, RecordWriter& writer) {
    SplitTokens(body, tokens_);
    if (tokens_.overflow) return "too many fields";
    if (tokens_.count < kFixedTokens + 1) return "too few fields";
    const std::string_view* t = tokens_.items;

    const Frequency frequency = ReadFrequency(t[0], mhz_);
    if (frequency.band.empty()) {
      if (EqualIgnoringCase(t[0], "LIGHT")) return "no ADIF band for LIGHT";
      return "no frequency or band in " + std::string(t[0]);
    }
    AdifMode mode{AdifModeOf(t[1]), {}};
    if (mode.mode.empty()) {
      if (!EqualIgnoringCase(t[1], "DG")) return "unknown mode " + std::string(t[1]);
      if (digitalMode_.mode.empty()) return "mode DG needs --digital-mode";
      mode = digitalMode_;
    }
    if (!ReadDate(t[2], date_)) return "bad date " + std::string(t[2]);
    if (!ReadTime(t[3], time_)) return "bad time " + std::string(t[3]);

    const std::string_view sentCall = t[4];
    const std::span<const std::string_view> region(t + kFixedTokens, tokens_.count - kFixedTokens);
    const std::size_t at = Place(region, sentCall);
    if (at == Placement::kNone) {
      std::string message = "cannot tell the worked call among";
      for (std::string_view token : region) (message += ' ') += token;
      return message;
    }
    std::size_t end = region.size();
    if (end > at + 1 && IsSingleDigit(region[end - 1]) && EndsInTransmitterId(end - at - 1)) {
      --end;
    }
    Exchange& sent = sent_;
    Exchange& received = received_;
    ReadExchange(region.subspan(0, at), layout_, readReports_, sent);
    ReadExchange(region.subspan(at + 1, end - at - 1), layout_, readReports_, received);

    writer.Start(2 * body.size() + contestId_.size() + header_.operatorCall.size() +
                 header_.gridSquare.size() + 2048);
    writer.UpperField("CALL", region[at]);
    writer.Field("QSO_DATE", std::string_view(date_, 8));
    writer.Field("TIME_ON", std::string_view(time_, 4));
    writer.Field("BAND", frequency.band);
    writer.Field("FREQ", frequency.mhz);
    writer.Field("MODE", mode.mode);
    writer.Field("SUBMODE", mode.submode);
    writer.Field("RST_SENT", sent.report);
    writer.Field("RST_RCVD", received.report);
    writer.Field("STX", sent.serial);
    writer.Field("SRX", received.serial);
    writer.JoinedField("STX_STRING", sent.Rest());
    writer.JoinedField("SRX_STRING", received.Rest());
    WriteCodes(sent, received, writer);
    if (IsPrintableAscii(sentCall)) writer.UpperField("STATION_CALLSIGN", sentCall);
    writer.UpperField("OPERATOR", header_.operatorCall);
    writer.Field("CONTEST_ID", contestId_);
    if (isXQso) writer.Field("APP_TARVIMEK_XQSO", "Y");
    return {};
  }

 private:
  std::size_t Place(std::span<const std::string_view> region, std::string_view sentCall) {
    const Placement placement = locator_.Locate(region, sentCall);
    if (placement.index != Placement::kNone) return placement.index;
    // The line alone does not tell: the log's other lines of its length do.
    const std::size_t usual = Habits().UsualPosition(region.size(), placement.options);
    if (usual != Placement::kNone && IsPlausibleCall(region[usual])) return usual;
    for (std::size_t i = 0; i < region.size(); ++i) {
      if ((placement.options >> i & 1u) != 0 &&
          (IsCallLike(region[i]) && !EqualIgnoringCase(region[i], sentCall))) {
        return i;
      }
    }
    return Placement::kNone;
  }

  // Whether the last of `received` tokens after the worked call is a transmitter number.
  bool EndsInTransmitterId(std::size_t received) {
    if (layout_.exchangeCounts == 0) return Habits().HasTransmitterIds();
    return !Allows(layout_.exchangeCounts, received) &&
           Allows(layout_.exchangeCounts, received - 1);
  }

  void WriteCodes(const Exchange& sent, const Exchange& received, RecordWriter& writer) {
    char region[2];
    switch (layout_.codes) {
      case Codes::kRdaDistricts:
        if (!received.code.empty()) {
          const std::string_view code = received.code;
          const char cnty[5] = {code[0], code[1], '-', code[code.size() - 2], code.back()};
          const char rda[4] = {code[0], code[1], code[code.size() - 2], code.back()};
          writer.UpperField("CNTY", std::string_view(cnty, 5));
          writer.Field("STATE", RegionOf(code, region));
          writer.UpperField("RDA", std::string_view(rda, 4));
        }
        if (!sent.code.empty()) {
          const std::string_view code = sent.code;
          const char cnty[5] = {code[0], code[1], '-', code[code.size() - 2], code.back()};
          writer.UpperField("MY_CNTY", std::string_view(cnty, 5));
          writer.Field("MY_STATE", RegionOf(code, region));
        }
        break;
      case Codes::kOblasts:
        if (!received.code.empty()) writer.Field("STATE", RegionOf(received.code, region));
        if (!sent.code.empty()) writer.Field("MY_STATE", RegionOf(sent.code, region));
        break;
      case Codes::kGridSquares:
        writer.UpperField("GRIDSQUARE", received.code);
        writer.UpperField("MY_GRIDSQUARE", sent.code.empty() ? header_.gridSquare : sent.code);
        return;
      case Codes::kNone:
        break;
    }
    writer.UpperField("MY_GRIDSQUARE", header_.gridSquare);
  }

  // The habits of the log, learnt at the first need: most logs of a known contest never
  // need them, and are then read in one pass.
  const LogHabits& Habits() {
    if (!habitsLearnt_) {
      Tokens tokens;
      const std::unique_ptr<LineWalk> walk = lines_.Walk();
      std::string_view line;
      while (walk->Next(line)) {
        std::string_view body;
        bool isXQso = false;
        if (!ContactLineBody(line, body, isXQso)) continue;
        SplitTokens(body, tokens);
        if (tokens.overflow || tokens.count <= kFixedTokens) continue;
        const std::span<const std::string_view> region(tokens.items + kFixedTokens,
                                                       tokens.count - kFixedTokens);
        habits_.Learn(region, locator_.Locate(region, tokens.items[4]));
      }
      habitsLearnt_ = true;
    }
    return habits_;
  }

  const LineSource& lines_;
  const Header& header_;
  const Layout& layout_;
  CallLocator locator_;
  LogHabits habits_;
  bool habitsLearnt_ = false;
  AdifMode digitalMode_;
  std::string_view contestId_;
  bool readReports_ = false;
  Tokens tokens_;
  Exchange sent_;
  Exchange received_;
  char digitalModeBuffer_[64];
  char mhz_[40];
  char date_[8];
  char time_[4];
};

}  // namespace

LogSummary ConvertLog(const LineSource& log, const ReadOptions& options, LineSink& document,
                      const BadLineCallback& onBadLine) {
  LogSummary summary;
  const std::unique_ptr<LineWalk> walk = log.Walk();
  std::string_view line;
  std::string_view body;
  bool isXQso = false;
  std::int64_t lineNumber = 0;
  const auto nextLine = [&] { return walk->Next(line) && (++lineNumber, true); };

  // The header ends where the contacts start.
  Header header;
  bool contact = false;
  while (!contact && nextLine()) {
    contact = ContactLineBody(line, body, isXQso);
    if (!contact) ReadHeaderLine(line, header);
  }
  const Layout* found = FindLayout(options.contest.empty() ? header.contest : options.contest);
  const Layout& layout = found != nullptr ? *found : GenericLayout();
  summary.contest = found != nullptr ? std::string(found->name) : header.contest;
  summary.stationCall = header.stationCall;

  const std::string version = "<ADIF_VER:5>3.1.4 <PROGRAMID:8>tarvimek <PROGRAMVERSION:" +
                              std::to_string(std::string_view(TARVIMEK_VERSION).size()) +
                              ">" TARVIMEK_VERSION;
  const std::string_view documentHeader[] = {"Tarvimek: the contacts of a Cabrillo log", version,
                                             "<EOH>"};
  document.AppendLines(documentHeader);

  LogReader reader(log, options, header, layout);
  RecordWriter writer;
  for (; contact; contact = nextLine()) {
    if (!ContactLineBody(line, body, isXQso)) continue;
    ++summary.contactLines;
    std::string problem = reader.ReadContact(body, isXQso, writer);
    if (problem.empty()) {
      const std::string_view record = writer.Finish();
      document.AppendLines({&record, 1});
      ++summary.records;
    } else {
      ++summary.badLines;
      if (onBadLine) onBadLine({lineNumber, std::move(problem), std::string(line)});
    }
  }
  return summary;
}

LogConversion ConvertLog(const LineList& logLines, const ReadOptions& options) {
  LogConversion conversion;
  const LogSummary summary =
      ConvertLog(ListLines(logLines), options, conversion.document,
                 [&conversion](const BadLine& bad) { conversion.badLines.push_back(bad); });
  conversion.contactLines = summary.contactLines;
  conversion.records = summary.records;
  return conversion;
}

}  // namespace tarvimek::cabrillo
