#!/usr/bin/env bash
# End-to-end test of the window program in a real X server, driven like a user would.
#
# usage: tarvimek_e2e_test.sh PROGRAM TESTDATA [SECONDS]
#
# Starts Xvfb on a display it picks itself, starts PROGRAM in a folder of its own, opens
# TESTDATA/window.log (copied into another folder) through the File menu and the file
# dialog, then opens a named pipe in a third folder that holds a U.adi of its own (the
# dialog takes it, the program loads nothing from it), runs "Огонь", and checks while the
# completion message is up that U.adi sits beside the log and equals TESTDATA/window.adi
# byte for byte, that the third folder's U.adi is untouched, and that the window's
# caption is the last line index. Then it dismisses the message and expects the program
# to end with exit code 0; started again, File, Exit ends it with 0 too. Everything it
# starts is killed after SECONDS (default 90).
set -euo pipefail

program=$(realpath "$1")
testdata=$(realpath "$2")
limit=${3:-90}

for tool in Xvfb xdotool xwininfo; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/install-deps.sh installs it)"; exit 1; }
done

work=$(mktemp -d)
xvfb="" app=""
cleanup() {
  [ -n "$app" ] && kill "$app" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  [ -n "${DISPLAY:-}" ] && xwininfo -root -tree 2>/dev/null | grep '"' || true
  exit 1
}

# Polls `condition` (a command) every 0.1 s for up to `seconds`.
wait_for() {
  local seconds=$1
  shift
  local tries=$((seconds * 10))
  while ((tries-- > 0)); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

# The X server picks a free display and tells its number.
timeout "$limit" Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" \
  2>"$work/xvfb.log" &
xvfb=$!
wait_for 15 test -s "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(head -n1 "$work/display")"
echo "display $DISPLAY"

logs="$work/my logs"
mkdir -p "$logs" "$work/start"
cp "$testdata/window.log" "$logs/contest.log"
log="$logs/contest.log"
# Another folder with a document of its own and something the dialog takes but no log.
other="$work/other folder"
mkdir -p "$other"
printf 'the other folder'"'"'s own document\r\n' >"$other/U.adi"
cp "$other/U.adi" "$work/other-U.adi"
mkfifo "$other/pipe.log"

cd "$work/start"
timeout "$limit" "$program" >"$work/program.log" 2>&1 &
app=$!

# named NAME: the id of a visible window named exactly NAME. xdotool's name search ignores
# case, so the message box "tarvimek" would also find the window "Tarvimek".
named() {
  local id
  for id in $(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null); do
    [ "$(xdotool getwindowname "$id" 2>/dev/null)" = "$1" ] && { echo "$id"; return 0; }
  done
  return 1
}
visible() { named "$1" >/dev/null; }
wait_for 20 visible Tarvimek || fail "the main window did not come up"
window=$(named Tarvimek)

# Keys go to the main window (without a window manager the focus is ours to set).
keys_to_window() {
  timeout 5 xdotool windowfocus --sync "$window" || true
  sleep 0.3
  local key
  for key in "$@"; do
    xdotool key "$key"
    sleep 0.5
  done
}

# open_path PATH: File, Open, then PATH typed in place of the offered name and confirmed.
# The pause lets the dialog's name completion show, which is what a person sees before
# pressing Enter.
open_path() {
  local attempt
  for attempt in 1 2 3; do
    keys_to_window alt+f o
    wait_for 5 visible Open && break
    xdotool key Escape Escape
  done
  visible Open || fail "File, Open did not bring up the file dialog"
  xdotool key ctrl+a
  xdotool type --delay 20 "$1"
  sleep 1
  xdotool key Return
  wait_for 10 bash -c "! xdotool search --onlyvisible --name '^Open\$' >/dev/null 2>&1" ||
    fail "the file dialog did not close after $1"
}

open_path "$log"
# An Open that loads nothing, in another folder: "Огонь" still writes beside the log.
open_path "$other/pipe.log"

# "Огонь", right of "File" on the menu bar: the completion message comes up, captioned
# with the program's title.
title=$(basename "$program")
title=${title%%.*}
for attempt in 1 2 3; do
  keys_to_window alt+f Right Return
  wait_for 5 visible "$title" && break
  xdotool key Escape Escape
done
visible "$title" || fail "\"Огонь\" did not bring up the completion message"

caption=$(xdotool getwindowname "$window")
[ "$caption" = "3" ] || fail "the caption is \"$caption\" while the message is up, not \"3\""
[ -f "$logs/U.adi" ] || fail "no U.adi beside the log"
cmp "$logs/U.adi" "$testdata/window.adi" || fail "U.adi differs from window.adi"
[ ! -e "$work/start/U.adi" ] || fail "U.adi was written in the start folder"
cmp "$other/U.adi" "$work/other-U.adi" || fail "the other folder's U.adi was overwritten"

# Enter dismisses the message; the window closes and the program ends.
timeout 5 xdotool windowfocus --sync "$(named "$title")" || true
xdotool key Return
wait_for 15 bash -c "! kill -0 $app 2>/dev/null" || fail "the program did not end after the message"
status=0
wait "$app" || status=$?
app=""
[ "$status" -eq 0 ] || fail "the program ended with exit code $status: $(cat "$work/program.log")"

# Once more, and leave by File, Exit: the program ends with 0 and writes nothing.
timeout "$limit" "$program" >"$work/program.log" 2>&1 &
app=$!
wait_for 20 visible Tarvimek || fail "the main window did not come up again"
window=$(named Tarvimek)
keys_to_window alt+f e
wait_for 15 bash -c "! kill -0 $app 2>/dev/null" || fail "File, Exit did not end the program"
status=0
wait "$app" || status=$?
app=""
[ "$status" -eq 0 ] || fail "after File, Exit the exit code is $status: $(cat "$work/program.log")"
[ ! -e "$work/start/U.adi" ] || fail "File, Exit wrote U.adi"
echo "PASS"
