#!/usr/bin/env bash
# One larkbox per user, on a real X display (Xvfb, no window manager): a second start
# ends at once with exit code 0 and brings the first window forward (on top of the
# window that covered it, with the keyboard); a first larkbox killed outright does not
# keep the next one from starting.
#
#   single_instance_test.sh PROGRAM
#
# PROGRAM is larkbox built with offline constants (single_instance_program.cpp). Exit
# code 77 (skipped) when Xvfb, xdotool or xmessage is missing.
set -euo pipefail
program=$1
for tool in Xvfb xdotool xmessage xwininfo; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed" >&2; exit 77; }
done

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill -9 "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# A display of the test's own, and a runtime folder of its own, so that no other
# larkbox of this machine counts.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 1 100); do [[ -s $work/display ]] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"
export QT_QPA_PLATFORM=xcb
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
title='云雀盒~v1.0'

# shellcheck source=tests/wait_for.sh
source "$(dirname "$0")/../wait_for.sh"
shown() { xwininfo -name "$title" 2>/dev/null | grep -q 'Map State: IsViewable'; }
windows_named() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null || true; }
# The top-level windows from the top of the stack down, as xwininfo lists them.
stacking() { xwininfo -root -children | awk '/^ +0x/ {print $1}'; }
above() { # whether window $1 lies above window $2
  local order
  order=$(stacking | awk -v a="$(printf '0x%x' "$1")" -v b="$(printf '0x%x' "$2")" \
    '$1 == a {pa = NR} $1 == b {pb = NR} END {print (pa && pb && pa < pb) ? "yes" : "no"}')
  [[ $order == yes ]]
}
focused_on() { [[ $(xdotool getwindowfocus 2>/dev/null) == "$1" ]]; }

"$program" 2>"$work/first.log" &
first=$!
pids+=("$first")
wait_for shown
window=$(windows_named "$title")
echo "first larkbox: window $window"

# Another program's window over it, with the keyboard.
geometry=$(xwininfo -id "$window" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
  /Width:/ {w=$2} /Height:/ {h=$2} END {printf "%dx%d+%d+%d", w, h, x, y}')
xmessage -geometry "$geometry" -name cover "covering the first larkbox" &
pids+=($!)
wait_for bash -c "xdotool search --onlyvisible --classname '^cover\$'"
cover=$(xdotool search --onlyvisible --classname '^cover$' | head -n 1)
xdotool windowraise "$cover"
xdotool windowfocus --sync "$cover"
above "$cover" "$window" || { echo "the cover is not above the first window" >&2; exit 1; }
focused_on "$cover" || { echo "the cover does not have the keyboard" >&2; exit 1; }
echo "another window covers it and has the keyboard"

# The second start.
"$program" 2>"$work/second.log" &
second=$!
pids+=("$second")
ended() { ! kill -0 "$second" 2>/dev/null; }
if ! wait_for ended; then
  echo "the second larkbox did not end; windows named $title: $(windows_named "$title" | wc -l)" >&2
  exit 1
fi
status=0
wait "$second" || status=$?
echo "second larkbox: ended with exit code $status"
[[ $status == 0 ]]
count=$(windows_named "$title" | wc -l)
[[ $count == 1 ]] || { echo "$count windows named $title" >&2; exit 1; }
forward() { above "$window" "$cover" && focused_on "$window"; }
wait_for forward || { echo "the first window did not come forward" >&2; exit 1; }
echo "the first window is above the cover and has the keyboard"

# A first larkbox killed outright leaves its lock file behind; the next start takes over.
kill -9 "$first"
wait "$first" 2>/dev/null || true
gone() { [[ -z $(windows_named "$title") ]]; }
wait_for gone
"$program" 2>"$work/third.log" &
third=$!
pids+=("$third")
wait_for shown || { echo "after a killed first larkbox, a new one did not start" >&2; exit 1; }
kill -0 "$third" || { echo "the new larkbox ended" >&2; exit 1; }
echo "after the first was killed, a new start shows its window"
