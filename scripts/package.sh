#!/usr/bin/env bash
# Builds the Debian package and checks it: its control data and contents, the desktop
# entry and AppStream metadata, lintian, then an install that runs the converter from the
# PATH, and the removal.
#
#   bash scripts/package.sh [BUILD_FOLDER]     (default: build/package)
#
# TARVIMEK_BUILD_GUI=OFF packages the command-line converter alone.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

build=${1:-build/package}
gui=${TARVIMEK_BUILD_GUI:-ON}
SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO=sudo

fail() { echo "package: $*" >&2; exit 1; }

echo "== build the page"
bash scripts/web.sh
web_page=$PWD/build/web/tarvimek.html

echo "== build the Debian package"
# Debian's own compiler and linker flags, with every hardening feature.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARVIMEK_BUILD_TESTS=OFF \
  -DTARVIMEK_BUILD_GUI="$gui" -DTARVIMEK_PAGE="$web_page" -DCMAKE_CXX_FLAGS="$cxxflags" \
  -DCMAKE_EXE_LINKER_FLAGS="$ldflags"
cmake --build "$build" -j "$(nproc)"
rm -f "$build"/*.deb
(cd "$build" && cpack -G DEB)

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
arch=$(dpkg --print-architecture)
deb="$build/tarvimek_${version}_${arch}.deb"
[ -f "$deb" ] || fail "no $deb"
deb=$(realpath "$deb")
echo "package: $deb, $(stat -c %s "$deb") bytes"

work=$(mktemp -d)
installed=no
cleanup() {
  if [ "$installed" = yes ]; then
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get purge -y -qq tarvimek >/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

echo "== control data"
dpkg-deb --info "$deb"
field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = tarvimek ] || fail "package name is $(field Package)"
[ "$(field Version)" = "$version" ] || fail "version is $(field Version), not $version"
[ "$(field Section)" = hamradio ] || fail "section is $(field Section)"
# dpkg-shlibdeps found the libraries the programs link.
depends=$(field Depends | tr ',' '\n' | awk '{print $1}')
needed=(libc6 libstdc++6 xdg-utils)
[ "$gui" = ON ] && needed+=(libqt6core6 libqt6gui6 libqt6widgets6)
for lib in "${needed[@]}"; do
  grep -qxF "$lib" <<<"$depends" || fail "Depends lacks $lib: $(field Depends)"
done

echo "== contents"
dpkg-deb --contents "$deb" | tee "$work/contents"
expected=(
  ./usr/bin/tarvimek-convert
  ./usr/share/man/man1/tarvimek-convert.1.gz
  ./usr/share/doc/tarvimek/changelog.gz
  ./usr/share/doc/tarvimek/copyright
  ./usr/share/tarvimek/tarvimek.html
  ./usr/share/applications/tarvimek-page.desktop
  ./usr/share/lintian/overrides/tarvimek
  ./usr/share/icons/hicolor/scalable/apps/tarvimek.svg
)
for size in 16 22 24 32 48 64 128 256; do
  expected+=("./usr/share/icons/hicolor/${size}x${size}/apps/tarvimek.png")
done
if [ "$gui" = ON ]; then
  expected+=(
    ./usr/bin/tarvimek
    ./usr/share/man/man1/tarvimek.1.gz
    ./usr/share/applications/tarvimek.desktop
    ./usr/share/metainfo/org.tarvimek.tarvimek.metainfo.xml
  )
fi
for path in "${expected[@]}"; do
  awk '{print $NF}' "$work/contents" | grep -qxF "$path" || fail "the package lacks $path"
done
# Every regular file in it is one we expect; nothing else slipped into an install rule.
unexpected=$(awk '/^-/ {print $NF}' "$work/contents" | grep -vxF -f <(printf '%s\n' "${expected[@]}") || true)
[ -z "$unexpected" ] || fail "unexpected files in the package: $unexpected"

dpkg-deb -x "$deb" "$work/tree"
cmp "$work/tree/usr/share/doc/tarvimek/copyright" packaging/copyright ||
  fail "the package's copyright file is not packaging/copyright"
for program in "$work"/tree/usr/bin/*; do
  file "$program"
  file "$program" | grep -q 'ELF.*, stripped' || fail "$program is not a stripped ELF program"
done
for page in "$work"/tree/usr/share/man/man1/*.gz; do
  gzip -t "$page"
  # Render it and stop on any warning from the formatter.
  if command -v man >/dev/null; then
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "$page: $warnings"
  fi
done

echo "== the page and its desktop entry"
cmp "$work/tree/usr/share/tarvimek/tarvimek.html" "$web_page" ||
  fail "the package's page is not the one scripts/web.sh built"
desktop-file-validate "$work/tree/usr/share/applications/tarvimek-page.desktop"
grep -qx 'Exec=xdg-open /usr/share/tarvimek/tarvimek.html' \
  "$work/tree/usr/share/applications/tarvimek-page.desktop" ||
  fail "the page's desktop entry does not open the page in the browser"

if [ "$gui" = ON ]; then
  echo "== icons"
  # Each PNG is as large as the folder it sits in says.
  for png in "$work"/tree/usr/share/icons/hicolor/*x*/apps/tarvimek.png; do
    size=$(basename "$(dirname "$(dirname "$png")")")
    file "$png" | grep -q "PNG image data, ${size/x/ x }," || fail "$png is not a $size PNG: $(file -b "$png")"
  done

  echo "== desktop entry and AppStream metadata"
  desktop-file-validate "$work/tree/usr/share/applications/tarvimek.desktop"
  appstreamcli validate --no-net "$work/tree/usr/share/metainfo/org.tarvimek.tarvimek.metainfo.xml"
  # The whole tree: the metadata's launchable names a desktop entry that is there.
  appstreamcli validate-tree --no-net "$work/tree"
  grep -q "<release version=\"$version\"" \
    "$work/tree/usr/share/metainfo/org.tarvimek.tarvimek.metainfo.xml" ||
    fail "the AppStream metadata has no release $version"
  grep -qx 'Exec=tarvimek' "$work/tree/usr/share/applications/tarvimek.desktop" ||
    fail "the desktop entry does not start tarvimek"
fi

echo "== lintian"
# Errors we accept, each for a stated reason; any other error fails the stage. None now.
accepted_errors=()
lintian --display-info --pedantic --fail-on none "$deb" >"$work/lintian.out" 2>&1
grep -v '^running with root privileges' "$work/lintian.out" >"$work/lintian" || true
cat "$work/lintian"
count() { grep -c "^$1:" "$work/lintian" || true; }
echo "lintian: $(count E) errors, $(count W) warnings, $(count I) notes, $(count P) pedantic"
errors=$(awk '/^E:/ {print $3}' "$work/lintian" | sort -u | grep -vxF -f <(printf '%s\n' "${accepted_errors[@]}") || true)
[ -z "$errors" ] || fail "lintian errors: $errors"

echo "== install, use and remove"
if dpkg-query -W -f='${Status}' tarvimek 2>/dev/null | grep -q 'install ok installed'; then
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get purge -y -qq tarvimek
fi
installed=yes
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "$deb"
dpkg -L tarvimek
hash -r
[ "$(command -v tarvimek-convert)" = /usr/bin/tarvimek-convert ] ||
  fail "tarvimek-convert on the PATH is $(command -v tarvimek-convert || echo missing)"
[ "$(tarvimek-convert --version)" = "tarvimek-convert $version" ] || fail "wrong --version"

# Beside the log, as the program does by default, and to standard output.
cp samples/sample.log "$work/sample.log"
(cd "$work" && tarvimek-convert sample.log)
cmp "$work/U.adi" packaging/sample.adi || fail "the installed converter wrote another document"
tarvimek-convert -o - samples/sample.log | cmp - packaging/sample.adi ||
  fail "the installed converter printed another document"
if tarvimek-convert "$work/missing.log" 2>"$work/stderr"; then fail "a missing log succeeded"; fi
grep -qxF "tarvimek-convert: Cannot open file $work/missing.log" "$work/stderr" ||
  fail "unexpected error text: $(cat "$work/stderr")"

if [ "$gui" = ON ]; then
  [ "$(command -v tarvimek)" = /usr/bin/tarvimek ] || fail "tarvimek is not on the PATH"
  if ldd /usr/bin/tarvimek | grep 'not found'; then fail "tarvimek misses libraries"; fi
  # The window program has no way to end by itself: still running after a few seconds
  # on the offscreen display means it started.
  status=0
  (cd "$work" && QT_QPA_PLATFORM=offscreen timeout 5 tarvimek) || status=$?
  [ "$status" -eq 124 ] || fail "the installed tarvimek ended with status $status at start"
fi

DEBIAN_FRONTEND=noninteractive $SUDO apt-get purge -y -qq tarvimek
installed=no
hash -r
if command -v tarvimek-convert >/dev/null; then fail "tarvimek-convert is still installed"; fi
echo "package: $deb checked, installed, used and removed"
