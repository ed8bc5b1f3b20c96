#!/usr/bin/env bash
# The window program's check for a display. Without one: one line on standard error that
# says so and how to start it in a virtual X server, nothing on standard output, exit code
# 1; the same for an X display that cannot be opened. With Qt's platform chosen it trusts
# Qt: on the offscreen platform it starts and runs until it is stopped. And in a fresh X
# server whose only client it is (as under xvfb-run) it starts every time: the check's
# connection must not end before Qt's begins, or the server resets under Qt.
#
# usage: tarvimek_no_display_test.sh PROGRAM
set -uo pipefail

program=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() {
  echo "FAIL: $*"
  failed=1
}

hint="; to run it without a screen, start it in a virtual X server: xvfb-run tarvimek"

# expect NAME LINE ENV...: the program run with only ENV of the display variables set.
expect() {
  local name=$1 line=$2 status
  shift 2
  (cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@" \
    timeout 20 "$program" >"$work/out" 2>"$work/err")
  status=$?
  [ "$status" -eq 1 ] || fail "$name: exit code $status, not 1; stderr: $(cat "$work/err")"
  [ ! -s "$work/out" ] || fail "$name: something on standard output: $(cat "$work/out")"
  printf '%s\n' "$line" | cmp -s - "$work/err" || fail "$name: stderr is \"$(cat "$work/err")\""
}

expect "no display" "tarvimek: no display to show the window on$hint"
expect "empty variables" "tarvimek: no display to show the window on$hint" \
  DISPLAY= WAYLAND_DISPLAY= QT_QPA_PLATFORM=
expect "an X display with no server" \
  "tarvimek: no display to show the window on (the X display \":65000\" cannot be opened)$hint" \
  DISPLAY=:65000

# Qt's own choice of platform: the program starts and is still running after 3 seconds.
(cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen \
  timeout 3 "$program" >"$work/out" 2>"$work/err")
status=$?
[ "$status" -eq 124 ] || fail "on the offscreen platform it ended with $status: $(cat "$work/err")"

command -v Xvfb >/dev/null || fail "Xvfb is missing (scripts/install-deps.sh installs it)"
for start in 1 2 3 4 5; do
  rm -f "$work/display"
  timeout 30 Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$work/display" \
    2>/dev/null &
  xvfb=$!
  for _ in $(seq 150); do
    [ -s "$work/display" ] && break
    sleep 0.1
  done
  (cd "$work" && env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=":$(head -n1 "$work/display")" \
    timeout 3 "$program" >"$work/out" 2>"$work/err")
  status=$?
  kill "$xvfb" 2>/dev/null
  wait "$xvfb" 2>/dev/null
  [ "$status" -eq 124 ] || fail "start $start in a fresh X server ended with $status: $(cat "$work/err")"
done

[ "$failed" -eq 0 ] && echo PASS
exit "$failed"
