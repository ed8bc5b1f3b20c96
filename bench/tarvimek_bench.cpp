// Throughput of the conversion engine and the load split, in bytes of log per second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bench/contest_log.h"
#include "conversion/conversion_run.h"
#include "conversion/qso_record.h"
#include "linefiles/line_files.h"
#include "linefiles/line_list.h"

namespace tarvimek::bench {
namespace {

// Every figure counts the bytes of the log file the input came from: each line with its
// CR LF.
constexpr std::int64_t kLineBreakSize = 2;

void BM_AppendQsoRecord(benchmark::State& state) {
  std::vector<std::string> lines;
  std::int64_t bytes = 0;
  for (std::int64_t i = 0; i < state.range(0); ++i) {
    lines.push_back(ContactLine(static_cast<std::uint64_t>(i)));
    bytes += static_cast<std::int64_t>(lines.back().size()) + kLineBreakSize;
  }
  for (auto _ : state) {
    LineList adifLines;
    for (const std::string& line : lines) AppendQsoRecord(line, adifLines);
    benchmark::DoNotOptimize(adifLines.TextSize());
  }
  state.SetBytesProcessed(state.iterations() * bytes);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AppendQsoRecord)->Arg(10'000)->Unit(benchmark::kMillisecond);

void BM_RunConversion(benchmark::State& state) {
  LineList sourceLines;
  SplitLines(ContestLog(static_cast<std::uint64_t>(state.range(0))), sourceLines);
  for (auto _ : state) {
    const LineList adifLines = RunConversion(sourceLines, {});
    benchmark::DoNotOptimize(adifLines.TextSize());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(sourceLines.TextSize()));
  state.SetItemsProcessed(state.iterations() * sourceLines.LineCount());
}
BENCHMARK(BM_RunConversion)->Arg(10'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// The same run with a progress callback that does a little work for every line, as the
// window's does.
void BM_RunConversionWithProgress(benchmark::State& state) {
  LineList sourceLines;
  SplitLines(ContestLog(static_cast<std::uint64_t>(state.range(0))), sourceLines);
  std::int64_t lastIndex = -1;
  for (auto _ : state) {
    const LineList adifLines =
        RunConversion(sourceLines, [&lastIndex](std::int64_t index) { lastIndex = index; });
    benchmark::DoNotOptimize(adifLines.TextSize());
  }
  benchmark::DoNotOptimize(lastIndex);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(sourceLines.TextSize()));
}
BENCHMARK(BM_RunConversionWithProgress)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

void BM_SplitLines(benchmark::State& state) {
  const std::string log = ContestLog(static_cast<std::uint64_t>(state.range(0)));
  for (auto _ : state) {
    LineList sourceLines;
    SplitLines(log, sourceLines);
    benchmark::DoNotOptimize(sourceLines.LineCount());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(log.size()));
}
BENCHMARK(BM_SplitLines)->Arg(10'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tarvimek::bench
