#!/usr/bin/env bash
# Builds the page, build/web/tarvimek.html: the contest-aware reading compiled to
# WebAssembly with Debian's Emscripten, in one file that works offline from the disk.
#
#   bash scripts/web.sh [BUILD_FOLDER]     (default: build/web)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

build=${1:-build/web}
# Debian's Emscripten finds its JavaScript modules there when node is not Debian's own.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
emcmake cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARVIMEK_BUILD_TESTS=OFF \
  -DTARVIMEK_BUILD_GUI=OFF
cmake --build "$build" -j "$(nproc)" --target tarvimek_page
echo "web: $build/tarvimek.html, $(stat -c %s "$build/tarvimek.html") bytes"
