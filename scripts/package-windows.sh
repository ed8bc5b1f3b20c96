#!/usr/bin/env bash
# Makes the Windows zip from a finished Windows build: tarvimek.exe, tarvimek-convert.exe,
# the page tarvimek.html, README.txt and LICENSE.txt (CR LF line ends) at the top of
# tarvimek-VERSION-win32.zip.
#
#   bash scripts/package-windows.sh WINDOWS_BUILD_FOLDER [OUTPUT_FOLDER]
#
# The zip lands in OUTPUT_FOLDER (default: the build folder). The page is the one that
# scripts/web.sh built (TARVIMEK_PAGE names another).
set -euo pipefail

fail() { echo "package-windows: $*" >&2; exit 1; }

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  fail "usage: package-windows.sh WINDOWS_BUILD_FOLDER [OUTPUT_FOLDER]"
fi
build=$(realpath -m "$1")
out=$(realpath -m "${2:-$1}")
cd "$(dirname "$0")/.."
[ -f "$build/CMakeCache.txt" ] || fail "$build is not a CMake build folder"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || fail "no project version in $build/CMakeCache.txt"

# The one program of this name the build made, checked to be a 32-bit Windows program of
# the expected subsystem.
program() {
  local name=$1 subsystem=$2 found
  found=$(find "$build" -name "$name" -type f -not -path '*/CMakeFiles/*')
  [ -n "$found" ] || fail "$build holds no $name"
  [ "$(wc -l <<<"$found")" -eq 1 ] || fail "$build holds more than one $name: $found"
  file -b "$found" | grep -q "^PE32 executable ($subsystem) Intel 80386" ||
    fail "$found is not a 32-bit Windows $subsystem program: $(file -b "$found")"
  echo "$found"
}
window=$(program tarvimek.exe GUI)
converter=$(program tarvimek-convert.exe console)
page=$(realpath -m "${TARVIMEK_PAGE:-build/web/tarvimek.html}")
[ -f "$page" ] || fail "no page at $page: bash scripts/web.sh builds it"

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
cp "$window" "$stage/tarvimek.exe"
cp "$converter" "$stage/tarvimek-convert.exe"
cp "$page" "$stage/tarvimek.html"
# UTF-8 with a byte-order mark, so that every Notepad shows the Cyrillic command name.
{
  printf '\xef\xbb\xbf'
  sed -e "s/@VERSION@/$version/g" -e 's/$/\r/' packaging/windows/README.txt
} >"$stage/README.txt"
sed -e 's/$/\r/' LICENSE >"$stage/LICENSE.txt"

mkdir -p "$out"
zip="$out/tarvimek-$version-win32.zip"
rm -f "$zip"
# The commit's time on every entry and no extra fields (-X): the same programs give the
# same zip.
mtime=$(TZ=UTC git log -1 --format=%cd --date=format-local:'%Y-%m-%d %H:%M:%S' 2>/dev/null ||
  date -u '+%Y-%m-%d %H:%M:%S')
(
  cd "$stage"
  export TZ=UTC
  touch -d "$mtime" tarvimek.exe tarvimek-convert.exe tarvimek.html README.txt LICENSE.txt
  zip -q -X -9 "$zip" tarvimek.exe tarvimek-convert.exe tarvimek.html README.txt LICENSE.txt
)

# What went in is exactly the five files, and the texts have only CR LF line ends.
listing=$(cmake -E tar tf "$zip")
[ "$listing" = $'tarvimek.exe\ntarvimek-convert.exe\ntarvimek.html\nREADME.txt\nLICENSE.txt' ] ||
  fail "unexpected zip contents: $listing"
check=$(mktemp -d -p "$stage")
(cd "$check" && cmake -E tar xf "$zip")
for f in tarvimek.exe tarvimek-convert.exe tarvimek.html README.txt LICENSE.txt; do
  cmp "$stage/$f" "$check/$f" || fail "$f changed in the zip"
done
for text in README.txt LICENSE.txt; do
  file="$check/$text"
  lf=$(tr -cd '\n' <"$file" | wc -c)
  cr=$(tr -cd '\r' <"$file" | wc -c)
  crlf=$(grep -c $'\r$' "$file" || true)
  last=$(tail -c 1 "$file" | od -An -tx1 | tr -d ' ')
  if [ "$lf" -eq 0 ] || [ "$cr" -ne "$lf" ] || [ "$crlf" -ne "$lf" ] || [ "$last" != 0a ]; then
    fail "$text has line ends other than CR LF"
  fi
done
echo "package-windows: $zip, $(stat -c %s "$zip") bytes"
