#!/usr/bin/env bash
# The Windows stage: cross-builds the 32-bit Windows programs with mingw-w64 and tests the
# Windows build under Wine: the unit and program tests through CTest, byte-identical
# documents against the Linux converter, and one run of the window program in Xvfb
# driven by xdotool.
#
#   bash scripts/windows.sh [BUILD_FOLDER]     (default: build/windows)
#
# The tests run on the 32-bit build where this machine's Wine can run 32-bit programs.
# Where it cannot (a kernel without 32-bit support), they run on a 64-bit build of the same
# sources under 64-bit Wine instead, and the stage says so. Every step that runs a
# program is bounded in time.
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$(pwd)
out=$(realpath -m "${1:-build/windows}")
jobs=$(nproc)
stage_start=$SECONDS

say() { echo "windows: $*"; }
fail() {
  echo "windows: FAILED: $*" >&2
  exit 1
}

passed=0
failed=0
check() {  # check NAME COMMAND...: runs a check and counts it
  local name=$1
  shift
  if "$@"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "windows: check failed: $name" >&2
  fi
}

# ---- Installation ----

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO=sudo
missing_packages() {
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || echo "$p"
  done
}
install_packages() {
  local missing
  mapfile -t missing < <(missing_packages "$@")
  ((${#missing[@]})) || return 0
  say "installing ${missing[*]}"
  timeout 600 $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive timeout 1200 $SUDO apt-get install -y -qq \
    --no-install-recommends "${missing[@]}" >"$out/apt.log" 2>&1 ||
    { tail -20 "$out/apt.log" >&2; return 1; }
}

mkdir -p "$out"
install_packages cmake ninja-build g++ libgtest-dev libcli11-dev file \
  g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix binutils-mingw-w64-i686 \
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 \
  wine wine64 fonts-wine xvfb xdotool x11-utils zip || fail "the packages could not be installed"

# 32-bit Wine comes from the i386 architecture.
wine32_note=""
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $SUDO dpkg --add-architecture i386
fi
if [ -n "$(missing_packages wine32:i386)" ]; then
  install_packages wine32:i386 || wine32_note="wine32:i386 could not be installed"
fi
say "installed after $((SECONDS - stage_start)) s"

# ---- Builds ----

build_gtest() {  # build_gtest ARCH: GoogleTest from Debian's sources, for mingw-w64
  local arch=$1
  [ -f "$out/gtest-$arch/lib/cmake/GTest/GTestConfig.cmake" ] && return 0
  cmake -S /usr/src/googletest -B "$out/gtest-$arch-build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$source_dir/cmake/mingw-w64-$arch.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$out/gtest-$arch" \
    -DBUILD_GMOCK=OFF >"$out/gtest-$arch.log" 2>&1
  cmake --build "$out/gtest-$arch-build" -j "$jobs" >>"$out/gtest-$arch.log" 2>&1
  cmake --install "$out/gtest-$arch-build" >>"$out/gtest-$arch.log" 2>&1
}

configure_windows() {  # configure_windows ARCH TESTS EMULATOR
  local arch=$1 tests=$2 emulator=$3
  local gtest=()
  [ "$tests" = ON ] && gtest=(-DGTest_DIR="$out/gtest-$arch/lib/cmake/GTest")
  # Tests are found when CTest starts (PRE_TEST), so the build itself never runs Wine.
  cmake -S . -B "$out/$arch" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$source_dir/cmake/mingw-w64-$arch.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DTARVIMEK_BUILD_TESTS="$tests" "${gtest[@]}" \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$emulator" \
    -DCMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE=PRE_TEST >"$out/$arch-configure.log" 2>&1 ||
    { tail -20 "$out/$arch-configure.log" >&2; return 1; }
}

build_windows() {  # build_windows ARCH
  cmake --build "$out/$1" -j "$jobs" >"$out/$1-build.log" 2>&1 ||
    { grep -E 'error|FAILED' "$out/$1-build.log" | head -20 >&2; return 1; }
}

# The Linux converter, to compare documents with.
say "building the Linux tarvimek-convert"
cmake -S . -B "$out/linux" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARVIMEK_BUILD_TESTS=OFF \
  -DTARVIMEK_BUILD_GUI=OFF >"$out/linux-configure.log" 2>&1 || fail "Linux configure"
cmake --build "$out/linux" -j "$jobs" --target tarvimek-convert >"$out/linux-build.log" 2>&1 ||
  fail "Linux build"
linux_convert="$out/linux/cli/tarvimek-convert"

# ---- Wine ----

display=""
xvfb_pid=""
gui_pid=""
cleanup() {
  [ -n "$gui_pid" ] && kill "$gui_pid" 2>/dev/null || true
  if [ -n "${WINEPREFIX:-}" ]; then timeout 30 wineserver -k >/dev/null 2>&1 || true; fi
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT

# An X server of our own for the window tests, on a display nobody uses.
for n in $(seq 90 140); do
  [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] || { display=":$n"; break; }
done
[ -n "$display" ] || fail "no free X display"
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >"$out/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do
  timeout 5 xdpyinfo -display "$display" >/dev/null 2>&1 && break
  sleep 0.2
done
timeout 5 xdpyinfo -display "$display" >/dev/null 2>&1 || fail "Xvfb did not start"
export DISPLAY=$display
export WINEDEBUG=-all
# No .NET and no HTML engine: a new prefix then asks for no download of either.
export WINEDLLOVERRIDES='mscoree,mshtml='

# start_wine ARCH LOADER: a prefix of its own, the server started and warmed up first, so
# that Wine's background services do not hold CTest's output pipe.
start_wine() {
  local arch=$1
  wine_loader=$2
  export WINEPREFIX="$out/wine-$arch"
  if [ "$arch" = i686 ]; then export WINEARCH=win32; else export WINEARCH=win64; fi
  if [ "$wine_loader" = /usr/lib/wine/wine64 ]; then
    export WINELOADER=$wine_loader
  else
    unset WINELOADER
  fi
  mkdir -p "$WINEPREFIX"
  timeout 60 wineserver -p </dev/null >/dev/null 2>&1 || return 1
  timeout 300 "$wine_loader" cmd /c exit </dev/null >"$out/wine-$arch-start.log" 2>&1 || return 1
  # Wine's own fonts (Tahoma for the dialog font, Marlett for the caption buttons) where
  # this Wine finds them: in the prefix's font folder.
  cp /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
  # Windows draw their own frame and caption, as on Windows, in an X server without a
  # window manager.
  timeout 60 "$wine_loader" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f \
    </dev/null >/dev/null 2>&1
  timeout 60 "$wine_loader" reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f \
    </dev/null >/dev/null 2>&1
  # A program that crashes ends at once, as a failed test, instead of waiting in a debugger.
  timeout 60 "$wine_loader" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' \
    /v Debugger /d '' /f </dev/null >/dev/null 2>&1
  timeout 60 "$wine_loader" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog \
    /t REG_DWORD /d 0 /f </dev/null >/dev/null 2>&1
}
stop_wine() {
  timeout 30 wineserver -k >/dev/null 2>&1 || true
  unset WINEPREFIX
}

# A Windows program that ran prints its version; one that Wine could not run prints
# nothing and may still end with 0.
runs_under_wine() {  # runs_under_wine CONVERT_EXE
  timeout 120 "$wine_loader" "$1" --version </dev/null 2>"$out/wine-probe.err" |
    tr -d '\r' | grep -qx 'tarvimek-convert 1.1.3.0'
}

# Can this machine's Wine run 32-bit programs? Its loader answers before anything is built.
test_arch=""
if [ -z "$wine32_note" ] && ! start_wine i686 wine; then
  reason=$(head -c 300 "$out/wine-i686-start.log" 2>/dev/null | tr '\n' ' ')
  wine32_note="32-bit Wine cannot run programs on this machine (${reason:-no output})"
  if dmesg 2>/dev/null | grep -q '32-bit emulation disabled'; then
    wine32_note+="; the kernel says: 32-bit emulation disabled"
  fi
  stop_wine
fi
i686_tests=OFF
[ -z "$wine32_note" ] && i686_tests=ON

# The 32-bit programs, the product.
say "building the 32-bit Windows programs (tests: $i686_tests)"
[ "$i686_tests" = OFF ] || build_gtest i686 || fail "GoogleTest for i686"
configure_windows i686 "$i686_tests" wine || fail "configure i686"
build_windows i686 || fail "build i686"
say "built after $((SECONDS - stage_start)) s"

# The release zip, from the 32-bit programs just built and the page; the script checks
# what went in.
check "the page for the zip is built" bash scripts/web.sh
check "the Windows zip packs the 32-bit programs and the page" \
  bash scripts/package-windows.sh "$out/i686"

exe_window="$out/i686/ui/win32/tarvimek.exe"
exe_convert="$out/i686/cli/tarvimek-convert.exe"
check "tarvimek.exe is a 32-bit GUI program" \
  bash -c "file -b '$exe_window' | grep -q '^PE32 executable (GUI) Intel 80386'"
check "tarvimek-convert.exe is a 32-bit console program" \
  bash -c "file -b '$exe_convert' | grep -q '^PE32 executable (console) Intel 80386'"
# Static: no DLL of the compiler's runtime is needed beside the programs.
for exe in "$exe_window" "$exe_convert"; do
  dlls=$(i686-w64-mingw32-objdump -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p' | sort -u)
  say "$(basename "$exe") imports: ${dlls//$'\n'/ }"
  check "$(basename "$exe") needs only system DLLs" \
    bash -c "! grep -qiE 'libstdc|libgcc|libwinpthread|^lib' <<<'$dlls'"
done

if [ "$i686_tests" = ON ]; then
  if runs_under_wine "$exe_convert"; then
    test_arch=i686
  else
    wine32_note="32-bit Wine started but ran no program: $(head -c 300 "$out/wine-probe.err" | tr '\n' ' ')"
    stop_wine
  fi
fi
if [ -z "$test_arch" ]; then
  say "SKIPPED running the 32-bit programs: $wine32_note"
  say "the tests run on a 64-bit build of the same sources under 64-bit Wine instead"
  build_gtest x86_64 || fail "GoogleTest for x86_64"
  configure_windows x86_64 ON /usr/lib/wine/wine64 || fail "configure x86_64"
  build_windows x86_64 || fail "build x86_64"
  start_wine x86_64 /usr/lib/wine/wine64 || fail "64-bit Wine does not start"
  runs_under_wine "$out/x86_64/cli/tarvimek-convert.exe" || fail "64-bit Wine runs no program"
  test_arch=x86_64
fi
say "Wine ready for the $test_arch build after $((SECONDS - stage_start)) s"
build="$out/$test_arch"
convert_exe="$build/cli/tarvimek-convert.exe"
window_exe="$build/ui/win32/tarvimek.exe"

# Windows' name for a file here: Wine maps drive Z: to the root.
winpath() { printf 'Z:%s' "${1//\//\\}"; }

# ---- Unit and program tests through CTest ----

say "running the tests of the $test_arch build under Wine"
set +e
timeout 1500 ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 300 \
  </dev/null >"$out/ctest.log" 2>&1
ctest_status=$?
set -e
grep -E '^(The following tests FAILED|[[:space:]]+[0-9]+ - )' "$out/ctest.log" >&2 || true
summary=$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$out/ctest.log" || true)
say "ctest: ${summary:-no summary} (status $ctest_status)"
ctest_total=$(sed -n 's/.*tests failed out of \([0-9]*\).*/\1/p' <<<"$summary")
ctest_failed=$(sed -n 's/.* \([0-9]*\) tests failed out of.*/\1/p' <<<"$summary")
if [ "$ctest_status" -ne 0 ] || [ -z "$ctest_total" ] || [ "$ctest_total" -lt 50 ]; then
  tail -40 "$out/ctest.log" >&2
  # At least one failure: a run that found too few tests failed too.
  failed=$((failed + (${ctest_failed:-0} > 0 ? ${ctest_failed:-0} : 1)))
fi
passed=$((passed + ${ctest_total:-0} - ${ctest_failed:-0}))
# One test program run directly: GoogleTest's closing line proves it really ran.
check "a test program ran under Wine" bash -c \
  "timeout 120 '$wine_loader' '$build/linefiles/file_access_windows_test.exe' </dev/null 2>&1 |
     tr -d '\r' | grep -q '^\[  PASSED  \] [0-9]* tests\.$'"

# ---- The same documents as the Linux converter ----

say "comparing documents with the Linux converter"
cmp_dir="$out/compare"
rm -rf "$cmp_dir"
mkdir -p "$cmp_dir/logs" "$cmp_dir/linux" "$cmp_dir/windows" "$cmp_dir/beside"
logs="$cmp_dir/logs"
cp samples/sample.log "$logs/sample.log"
printf '' >"$logs/empty.log"
printf 'A\nB\rC\r\n\n\rQSO: 14000 CW 2023-06-17 1201 UA3AAA 599 MO01 UA9BBB 599 SV02' >"$logs/line-ends.log"
printf 'QSO: 14000 CW 2023-06-17 1201 UA3AAA 599 MO01\0 UA9BBB 599 SV02\r\nQSO: after\r\n' \
  >"$logs/zero-byte.log"
printf 'QSO:\r\nQSO: 1\r\nX-QSO: 21000 PH 2023-06-17 0000 \xc0\xff\xfe 59 \x1a\x7f\r\n\xef\xbb\xbfQSO:\tx\r\n' \
  >"$logs/short-and-high.log"
{ printf '\xff\xfe'; iconv -f UTF-8 -t UTF-16LE "$logs/sample.log"; } >"$logs/utf16.log"
# Many contacts in the fixed layout, districts and bands varying.
awk 'BEGIN {
  printf "START-OF-LOG: 3.0\r\nCONTEST: RDA\r\n";
  split("1800 3500 7000 14000 21000 28000 144000 050", band, " ");
  split("CW PH RY FM", mode, " ");
  for (i = 0; i < 20000; i++) {
    printf "QSO: %5s %-2s 2023-06-%02d %02d%02d UA3AAA        %-3s MO%02d   R%dA%c%c         %-3s %s%02d\r\n",
      band[i % 8 + 1], mode[i % 4 + 1], i % 28 + 1, i % 24, i % 60, (i % 2 ? "599" : "59"),
      i % 50, i % 10, 65 + i % 26, 65 + (i * 7) % 26, (i % 3 ? "579" : "59"),
      substr("MOSVKKAL", (i % 4) * 2 + 1, 2), i % 100;
  }
  printf "END-OF-LOG:\r\n";
}' >"$logs/many.log"

compare_log() {  # compare_log NAME
  local name=$1 log="$logs/$1"
  "$linux_convert" -o "$cmp_dir/linux/$name.adi" "$log" || return 1
  timeout 120 "$wine_loader" "$convert_exe" -o "$(winpath "$cmp_dir/windows/$name.adi")" \
    "$(winpath "$log")" </dev/null || return 1
  cmp "$cmp_dir/linux/$name.adi" "$cmp_dir/windows/$name.adi"
}
for log in "$logs"/*.log; do
  check "same document for $(basename "$log")" compare_log "$(basename "$log")"
done
# Through standard output, from standard input, and beside the log by default.
check "same document through standard output" bash -c \
  "timeout 120 '$wine_loader' '$convert_exe' -o - '$(winpath "$logs/many.log")' </dev/null |
     cmp - '$cmp_dir/linux/many.log.adi'"
check "same document from standard input" bash -c \
  "timeout 120 '$wine_loader' '$convert_exe' -o - - <'$logs/short-and-high.log' |
     cmp - '$cmp_dir/linux/short-and-high.log.adi'"
cp "$logs/sample.log" "$cmp_dir/beside/contest.log"
check "U.adi beside the log by default" bash -c \
  "timeout 120 '$wine_loader' '$convert_exe' '$(winpath "$cmp_dir/beside/contest.log")' </dev/null &&
     cmp '$cmp_dir/beside/U.adi' '$cmp_dir/linux/sample.log.adi'"
missing_log=$(winpath "$cmp_dir/missing.log")
missing_status() {
  local status=0
  timeout 120 "$wine_loader" "$convert_exe" "$missing_log" </dev/null >"$cmp_dir/missing.out" \
    2>"$cmp_dir/missing.err" || status=$?
  [ "$status" -eq 1 ] && [ ! -s "$cmp_dir/missing.out" ] &&
    [ "$(tr -d '\r' <"$cmp_dir/missing.err")" = "tarvimek-convert: Cannot open file $missing_log" ]
}
check "a missing log: status 1 and the message" missing_status

# ---- The window program, end to end ----

say "running tarvimek.exe in Xvfb"
e2e="$out/e2e"
rm -rf "$e2e"
mkdir -p "$e2e/logs" "$e2e/start"
# A log of 12 lines: the caption ends at 11.
for i in $(seq 12); do
  if [ $((i % 3)) -eq 0 ]; then echo "CREATED-BY: line $i"; else
    printf 'QSO: 14000 CW 2023-06-17 12%02d UA3AAA        599 MO01   R%dXYZ         599 SV02\n' "$i" "$i"
  fi
done >"$e2e/logs/contest.log"
"$linux_convert" -o "$e2e/expected.adi" "$e2e/logs/contest.log"

xdo() { timeout 10 xdotool "$@"; }
# exact_window NAME: the id of a visible window named exactly NAME. xdotool's name search
# ignores case, so the message box "tarvimek" would also find the window "Tarvimek".
exact_window() {
  local id
  for id in $(xdo search --onlyvisible --name "^$1\$" 2>/dev/null); do
    [ "$(xdo getwindowname "$id" 2>/dev/null)" = "$1" ] && { echo "$id"; return 0; }
  done
  return 1
}
# wait_window NAME SECONDS: the id of a visible window named exactly NAME, or failure.
wait_window() {
  for _ in $(seq $(($2 * 5))); do
    exact_window "$1" && return 0
    sleep 0.2
  done
  return 1
}
screenshot() {  # screenshot NAME: only when TARVIMEK_SCREENSHOTS names a folder
  [ -n "${TARVIMEK_SCREENSHOTS:-}" ] || return 0
  mkdir -p "$TARVIMEK_SCREENSHOTS"
  timeout 10 import -display "$display" -window root "$TARVIMEK_SCREENSHOTS/$1.png" || true
}

run_window() {
  (cd "$e2e/start" && exec timeout 120 "$wine_loader" "$window_exe" </dev/null >"$e2e/window.log" 2>&1) &
  gui_pid=$!
  local main dialog box="" caption status
  main=$(wait_window Tarvimek 60) || { echo "no main window" >&2; return 1; }
  screenshot window
  xdo windowfocus --sync "$main"
  xdo key --window "$main" alt+f
  sleep 0.5
  xdo key o
  dialog=$(wait_window Open 30) || { echo "no open dialog" >&2; return 1; }
  xdo windowfocus --sync "$dialog"
  xdo type --delay 20 "$(winpath "$e2e/logs/contest.log")"
  # The dialog may swallow the first Return after a typed path: press until it is gone.
  for _ in $(seq 8); do
    exact_window Open >/dev/null || break
    xdo key Return
    sleep 1
  done
  if exact_window Open >/dev/null; then
    echo "the open dialog stayed" >&2
    return 1
  fi
  sleep 1
  screenshot loaded
  # "Огонь" has no access key: F10 selects the menu bar, Right the item next to "File".
  # A busy machine may drop a key; Escape closes whatever menu is left open before retrying.
  for _ in 1 2 3; do
    xdo windowfocus --sync "$main"
    xdo key F10
    sleep 0.3
    xdo key Right
    sleep 0.3
    xdo key Return
    box=$(wait_window tarvimek 20) && break
    xdo key Escape Escape
  done
  [ -n "$box" ] || { echo "no completion message" >&2; return 1; }
  caption=$(xdo getwindowname "$main")
  screenshot finished
  [ "$caption" = 11 ] || { echo "caption $caption while the message is up, not 11" >&2; return 1; }
  xdo windowfocus --sync "$box"
  xdo key Return
  status=0
  wait "$gui_pid" || status=$?
  gui_pid=""
  [ "$status" -eq 0 ] || { echo "tarvimek.exe ended with $status" >&2; return 1; }
  cmp "$e2e/logs/U.adi" "$e2e/expected.adi" || return 1
  [ ! -e "$e2e/start/U.adi" ] || { echo "U.adi landed in the start folder" >&2; return 1; }
}
check "tarvimek.exe converts a log chosen in its dialog" run_window
if [ -n "$gui_pid" ]; then
  kill "$gui_pid" 2>/dev/null || true
  gui_pid=""
fi
stop_wine

elapsed=$((SECONDS - stage_start))
say "stage took ${elapsed} s; tests ran on the $test_arch build"
[ "$test_arch" = i686 ] || say "note: the 32-bit programs were built and checked but not run ($wine32_note)"
echo "windows: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
