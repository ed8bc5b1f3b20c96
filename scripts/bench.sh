#!/usr/bin/env bash
# Builds the benchmarks in Release, runs them, and times tarvimek-convert on a synthetic log
# of 1,000,000 contact lines (set CONTACTS to change the count).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

contacts=${CONTACTS:-1000000}
build=build/bench

echo "== build (Release, with benchmarks)"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARVIMEK_BUILD_BENCH=ON \
  -DTARVIMEK_BUILD_TESTS=OFF -DTARVIMEK_BUILD_GUI=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target tarvimek_bench tarvimek_make_log tarvimek-convert

echo "== engine benchmarks (bytes_per_second counts bytes of log)"
"$build/bench/tarvimek_bench"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

log="$work/contest.log"
"$build/bench/tarvimek_make_log" "$contacts" "$log"
log_bytes=$(stat -c %s "$log")

echo "== tarvimek-convert on a log of $contacts contact lines ($log_bytes bytes)"
# Three runs back to back: in a virtual machine the first run may also pay for the host
# backing memory that the guest has handed back, which the later runs find ready.
for run in 1 2 3; do
  /usr/bin/time -v -o "$work/time" "$build/cli/tarvimek-convert" "$log"
  awk -v run="$run" -v log_bytes="$log_bytes" -F': ' '
    /User time/ { user = $2 }
    /System time/ { sys = $2 }
    /Elapsed \(wall clock\)/ { n = split($2, t, ":"); elapsed = 0
                                for (i = 1; i <= n; i++) elapsed = elapsed * 60 + t[i] }
    /Maximum resident set size/ { rss = $2 }
    END {
      printf "run %d: CPU %.2f s (user %.2f + sys %.2f), elapsed %.2f s, " \
             "max RSS %.1f MB = %.2f x the log\n",
             run, user + sys, user, sys, elapsed, rss / 1024, rss * 1024 / log_bytes
    }' "$work/time"
done
echo "targets: CPU under 0.3 s; max RSS under 3.5 x the log"

# ---- end of the converter benchmarks; further benchmarks go below this line ----
