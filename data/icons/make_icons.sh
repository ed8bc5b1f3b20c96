#!/usr/bin/env bash
# Makes the PNG sizes of the application icon from data/tarvimek.svg, laid out as the
# hicolor theme wants them. Needs librsvg2-bin; the results are kept in the repository,
# built into the window program and installed with the package.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
for size in 16 22 24 32 48 64 128 256; do
  mkdir -p "$here/hicolor/${size}x${size}/apps"
  rsvg-convert -w "$size" -h "$size" "$here/../tarvimek.svg" \
    -o "$here/hicolor/${size}x${size}/apps/tarvimek.png"
done
