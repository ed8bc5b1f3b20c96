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

echo "== tarvimek-convert --cabrillo against the default conversion, on the same log"
# Turn about, three times each; the best CPU time of each is compared. The default
# conversion writes U.adi, the contest-aware one contest.adi, both beside the log.
: >"$work/cabrillo-vs-default"
for run in 1 2 3; do
  for mode in default cabrillo; do
    args=("$log")
    [ "$mode" = cabrillo ] && args=(--cabrillo "$log")
    /usr/bin/time -f "%e %U %S %M" -o "$work/time" "$build/cli/tarvimek-convert" "${args[@]}"
    read -r elapsed user sys rss <"$work/time"
    cpu=$(awk -v u="$user" -v s="$sys" 'BEGIN {printf "%.2f", u + s}')
    echo "$mode $cpu" >>"$work/cabrillo-vs-default"
    awk -v mode="$mode" -v run="$run" -v e="$elapsed" -v c="$cpu" -v rss="$rss" \
      -v log_bytes="$log_bytes" 'BEGIN {
        printf "%-8s run %d: CPU %.2f s, elapsed %.2f s, max RSS %.1f MB = %.2f x the log\n",
               mode, run, c, e, rss / 1024, rss * 1024 / log_bytes }'
  done
done
records=$(grep -o '<EOR>' "$work/contest.adi" | wc -l)
echo "--cabrillo wrote $records records"
awk '
  { if (!($1 in cpu) || $2 < cpu[$1]) cpu[$1] = $2 }
  END {
    printf "best CPU: --cabrillo %.2f s, default %.2f s: %.2f x\n",
           cpu["cabrillo"], cpu["default"], cpu["cabrillo"] / cpu["default"]
  }' "$work/cabrillo-vs-default"
echo "target: --cabrillo within 2 x the default conversion's CPU time"

echo "== tarvimek-convert --cabrillo on 1,000 logs of 20 contacts in one call"
mkdir "$work/small"
"$build/bench/tarvimek_make_log" 20 "$work/small/log0.log"
for i in $(seq 1 999); do cp "$work/small/log0.log" "$work/small/log$i.log"; done
/usr/bin/time -f "%e %U %S" -o "$work/time" "$build/cli/tarvimek-convert" --cabrillo \
  "$work"/small/*.log
read -r elapsed user sys <"$work/time"
written=$(find "$work/small" -name '*.adi' | wc -l)
# The same logs one call each, for the cost of starting the program (100 of them, scaled).
/usr/bin/time -f "%e %U %S" -o "$work/time-each" bash -c '
  for i in $(seq 0 99); do "$1" --cabrillo "$2/small/log$i.log"; done' _ \
  "$build/cli/tarvimek-convert" "$work"
read -r each_elapsed each_user each_sys <"$work/time-each"
awk -v e="$elapsed" -v u="$user" -v s="$sys" -v ee="$each_elapsed" -v eu="$each_user" \
  -v es="$each_sys" -v written="$written" 'BEGIN {
    printf "one call, %d documents: CPU %.2f s, elapsed %.2f s: %.2f ms of CPU a log\n",
           written, u + s, e, (u + s) * 1000 / written
    printf "a call for each log (100 timed): %.2f ms of CPU, %.2f ms elapsed a log\n",
           (eu + es) * 10, ee * 10 }'
echo "target: a log in the batch costs far less than a call of its own"

echo "== the window's Open and Огонь (offscreen) against tarvimek-convert, on the same log"
# The window program's harness needs the Qt window; the converter's build above did not.
cmake -S . -B "$build" -DTARVIMEK_BUILD_GUI=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target tarvimek_window_bench
# Turn about, three times each; the best of each is compared, which leaves out the noise
# of other work on the machine. The window's time is that of its two commands, from the
# click on Open to the completion message; the converter's is its whole process.
for run in 1 2 3; do
  /usr/bin/time -f "%e %U %S" -o "$work/time" "$build/cli/tarvimek-convert" "$log"
  read -r elapsed user sys <"$work/time"
  cpu=$(awk -v u="$user" -v s="$sys" 'BEGIN {printf "%.2f", u + s}')
  echo "convert $elapsed $cpu" >>"$work/window-vs-convert"
  echo "tarvimek-convert run $run: elapsed $elapsed s, CPU $cpu s"
  "$build/ui/tarvimek_window_bench" "$log" 1 2>/dev/null | tee "$work/window-run" |
    sed 's/^run 1/window run '"$run"'/'
  sed -E -n 's/.*elapsed ([0-9.]+) s, CPU ([0-9.]+) s.*/window \1 \2/p' "$work/window-run" \
    >>"$work/window-vs-convert"
done
awk '
  { if (!($1 in elapsed) || $2 < elapsed[$1]) elapsed[$1] = $2
    if (!($1 in cpu) || $3 < cpu[$1]) cpu[$1] = $3 }
  END {
    printf "best elapsed: window %.2f s, tarvimek-convert %.2f s: %.2f x\n",
           elapsed["window"], elapsed["convert"], elapsed["window"] / elapsed["convert"]
    printf "best CPU:     window %.2f s, tarvimek-convert %.2f s: %.2f x\n",
           cpu["window"], cpu["convert"], cpu["window"] / cpu["convert"]
  }' "$work/window-vs-convert"
echo "target: the window within 1.3 x the converter's time"

echo "== the page against tarvimek-convert --cabrillo --skip-bad-lines, on the same log"
# From choosing the log in the page (bad lines skipped) to its data-state "done", against
# the converter's whole process writing the same document; turn about, medians compared.
bash scripts/web.sh >/dev/null
page=$PWD/build/web/tarvimek.html
echo "page: $page, $(stat -c %s "$page") bytes"
mkdir -p "$build/page-test"
cp web/test/package.json web/test/package-lock.json "$build/page-test/"
(cd "$build/page-test" && npm ci --no-audit --no-fund --prefer-offline >/dev/null)
for run in 1 2 3 4 5; do
  /usr/bin/time -f "%e" -o "$work/time" "$build/cli/tarvimek-convert" --cabrillo \
    --skip-bad-lines -o "$work/page-bench.adi" "$log" 2>/dev/null
  echo "convert $(cat "$work/time")" | tee -a "$work/page-vs-convert"
  TARVIMEK_PAGE=$page TARVIMEK_CONVERT=$PWD/$build/cli/tarvimek-convert \
    NODE_PATH=$PWD/$build/page-test/node_modules node web/test/page_bench.js "$log" |
    tee -a "$work/page-vs-convert"
done
awk '
  { times[$1] = times[$1] " " $2 }
  function median(list,   n, v, i, j, t) {
    n = split(list, v, " ")
    for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (v[j] < v[i]) { t = v[i]; v[i] = v[j]; v[j] = t }
    return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
  }
  END {
    p = median(times["page"]); c = median(times["convert"])
    printf "median elapsed: page %.2f s, tarvimek-convert --cabrillo %.2f s: %.2f x\n", p, c, p / c
  }' "$work/page-vs-convert"
echo "target: the page within 3 x the converter's time"
