#!/usr/bin/env bash
# The real program under Wine, driven from the build machine's side as a player drives
# it, with xdotool on the test run's virtual display: the window is found by its title
# at 621 x 742; minimised, a second start of the program ends at once and brings it
# back in front; the power switch and Alt+F4 ask, and Esc (取消) keeps the window; the
# power switch answered with Tab and Return (确定) ends the program with exit code 0.
#
#   program_test.sh RUN_UNDER_WINE PROGRAM PREFIX WINDOW_PROBE
set -euo pipefail
runner=$1 program=$2 prefix=$3 probe_program=$4
export DISPLAY=":$(cat "$prefix.display")"
title='云雀盒~v1.0'
box_title='信息：'

# shellcheck source=tests/wait_for.sh
source "$(dirname "$0")/../wait_for.sh"
window_named() { xdotool search --name "^$1\$" | head -n 1; }
no_window_named() { ! xdotool search --name "^$1\$" >/dev/null 2>&1; }
has_window_named() { xdotool search --name "^$1\$" >/dev/null 2>&1; }

bash "$runner" "$program" &
pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT

shown() { xwininfo -name "$title" | grep -q 'Map State: IsViewable'; }
wait_for shown
window=$(window_named "$title")
info=$(xwininfo -id "$window")
width=$(awk '/Width:/ {print $2}' <<<"$info")
height=$(awk '/Height:/ {print $2}' <<<"$info")
echo "window $window: ${width} x ${height}"
[[ $width == 621 && $height == 742 ]] || { echo "the window is ${width} x ${height}, not 621 x 742" >&2; exit 1; }

# One larkbox at a time: with the window minimised, a second start ends at once with
# exit code 0 and brings the window back, in front (window_probe asks Windows).
probe() { bash "$runner" "$probe_program" "$@" | tr -d '\r'; }
probe minimise
[[ $(probe state) == "minimised 1 foreground "* ]] || { echo "the window is not minimised" >&2; exit 1; }
second=0
timeout 60 bash "$runner" "$program" || second=$?
echo "a second start: exit code $second"
[[ $second == 0 ]]
[[ $(xdotool search --onlyvisible --name "^$title\$" | wc -l) == 1 ]] || { echo "two windows" >&2; exit 1; }
state=$(probe state)
echo "the first window: $state"
[[ $state == "minimised 0 foreground 1" ]]
wait_for shown

# Answers the exit box with keys, as a player would: the box gets the keyboard first,
# once it is on the screen.
answer_box() {
  wait_for has_window_named "$box_title"
  local box
  box=$(window_named "$box_title")
  wait_for viewable "$box"
  xdotool windowfocus --sync "$box"
  xdotool key "$@"
  wait_for no_window_named "$box_title"
}
# The power switch: the picture at 578, 0 (44 x 35) in the window's corner.
click_power_switch() { xdotool mousemove --window "$window" 599 17 click 1; }

click_power_switch
answer_box Escape
echo "power switch, Esc: the window stays"

# The window lost the keyboard to the box: a click on its title area makes it the
# active window again, as a player's would.
xdotool mousemove --window "$window" 300 10 click 1
xdotool key alt+F4
answer_box Escape
echo "Alt+F4, Esc: the window stays"

# The window still answers (a closed one could not ask again); 取消 is the default,
# so Tab moves to 确定 before Return.
click_power_switch
answer_box Tab Return
status=0
wait $pid || status=$?
trap - EXIT
echo "power switch, 确定: exit code $status"
[[ $status == 0 ]]
