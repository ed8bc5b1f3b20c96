#!/usr/bin/env bash
# Builds the programs and runs the converter on the sample log, printing the document.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build/run -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARVIMEK_BUILD_TESTS=OFF >/dev/null
cmake --build build/run -j "$(nproc)"
build/run/cli/tarvimek-convert -o - samples/sample.log
