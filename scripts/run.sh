#!/usr/bin/env bash
# Builds the programs and starts the window program; without a display, says so and shows
# the command-line converter on the sample log instead.
set -euo pipefail
cd "$(dirname "$0")/.."
# The installer's and the build's output go to standard error: without a display, standard
# output carries the converted document alone, ready for a pipe or a file.
bash scripts/install-deps.sh >&2
cmake -S . -B build/run -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARVIMEK_BUILD_TESTS=OFF >/dev/null
cmake --build build/run -j "$(nproc)" >&2

display=""
if [ -n "${WAYLAND_DISPLAY:-}" ]; then
  display="Wayland display $WAYLAND_DISPLAY"
elif [ -n "${DISPLAY:-}" ]; then
  if xdpyinfo >/dev/null 2>&1; then
    display="X display $DISPLAY"
  else
    echo "run.sh: the X display $DISPLAY does not answer." >&2
  fi
fi

if [ -z "$display" ]; then
  cat >&2 <<'MESSAGE'
run.sh: no display to show the window on (neither DISPLAY nor WAYLAND_DISPLAY names one
that answers). Run this from a desktop session, or start the window in a virtual X
server with: xvfb-run build/run/ui/tarvimek
Meanwhile, here is the same conversion by the command-line converter, on
samples/sample.log:

MESSAGE
  exec build/run/cli/tarvimek-convert -o - samples/sample.log
fi

echo "Starting the window on the $display; choose File, Open, pick a log (samples/sample.log"
echo "is one), then Огонь: U.adi is written beside the log."
exec build/run/ui/tarvimek
