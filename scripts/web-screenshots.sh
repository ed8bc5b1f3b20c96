#!/usr/bin/env bash
# Takes the README's pictures of the page (docs/page-en.png, docs/page-ru.png) in Debian's
# Chromium, with a log that has bad lines.
#
#   bash scripts/web-screenshots.sh [OUTPUT_FOLDER]     (default: docs)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/web.sh
out=$(realpath -m "${1:-docs}")
mkdir -p "$out"
modules=build/web/page-test
mkdir -p "$modules"
cp web/test/package.json web/test/package-lock.json "$modules/"
(cd "$modules" && npm ci --no-audit --no-fund --prefer-offline >/dev/null)
# The converter only answers the harness's questions; the pictures need none of it.
TARVIMEK_PAGE=$PWD/build/web/tarvimek.html TARVIMEK_CONVERT=/bin/false \
  NODE_PATH=$PWD/$modules/node_modules node web/test/page_screenshots.js "$out"
echo "web-screenshots: $out/page-en.png $out/page-ru.png"
