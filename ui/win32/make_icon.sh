#!/usr/bin/env bash
# Makes tarvimek.ico, the Windows program's icon, from the application's SVG icon.
# Needs librsvg2-bin and imagemagick; the result is kept in the repository.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sizes=(16 24 32 48 64 256)
for size in "${sizes[@]}"; do
  rsvg-convert -w "$size" -h "$size" "$here/../../data/tarvimek.svg" -o "$work/$size.png"
done
(cd "$work" && convert "${sizes[@]/%/.png}" "$here/tarvimek.ico")
identify "$here/tarvimek.ico"
