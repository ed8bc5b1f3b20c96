#!/usr/bin/env bash
# Takes the README's pictures of the window, before and after a log is opened, in a
# virtual X server with a plain window manager: docs/window.png, docs/window-loaded.png.
# SCREENSHOTS_BUILD_DIR names the build folder (default build/screenshots).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

packages=(xvfb xdotool x11-utils imagemagick twm)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

build=${SCREENSHOTS_BUILD_DIR:-build/screenshots}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARVIMEK_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j 2 --target tarvimek
program=$(realpath "$build/ui/tarvimek")

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

timeout 120 Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")"
timeout 120 twm >/dev/null 2>&1 &
pids+=($!)
sleep 1

cp samples/sample.log "$work/sample.log"
cd "$work"
timeout 120 "$program" >/dev/null 2>&1 &
pids+=($!)
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Tarvimek$' | head -n1)
sleep 1

# The window with its frame: the outer place and size.
shoot() {
  local frame=$window parent
  while parent=$(xwininfo -children -id "$frame" | awk '/Parent window id/ {print $4}') &&
    [ "$parent" != "$(xwininfo -root | awk '/Window id/ {print $4}')" ]; do
    frame=$parent
  done
  local geometry
  geometry=$(xwininfo -id "$frame" |
    awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
         /Width/ {w=$2} /Height/ {h=$2} /Border width/ {b=$3}
         END {printf "%dx%d+%d+%d", w + 2 * b, h + 2 * b, x - b, y - b}')
  import -window root -crop "$geometry" +repage "$root/docs/$1"
  echo "docs/$1: $geometry"
}

mkdir -p "$root/docs"
shoot window.png

xdotool windowfocus --sync "$window"
xdotool key alt+f
sleep 0.5
xdotool key o
timeout 10 xdotool search --sync --onlyvisible --name '^Open$' >/dev/null
sleep 0.5
xdotool type --delay 20 "$work/sample.log"
sleep 1
xdotool key Return
sleep 1
shoot window-loaded.png
