#!/usr/bin/env bash
# The Windows window at the scaling players' screens have, under Wine in the build's
# second prefix (fixture wine_dpi_prefix): the window test program runs once for each
# case, on a virtual screen of the case's size with the prefix at the case's dpi, and is
# told the dpi and the window size the case must give. The cases: 100, 150 and 200 % on
# 2560 x 1600 (the window at 621 x 742, 932 x 1113, 1242 x 1484); a 1366 x 768 screen at
# 100 %, which holds the window; 150 % on 1920 x 1080, which holds it only scaled down
# to its height.
#
#   dpi_test.sh RUN_UNDER_WINE_DPI TEST_PROGRAM PREFIX
set -euo pipefail
trap 'echo "dpi_test.sh: line $LINENO failed: $BASH_COMMAND" >&2' ERR
runner=$1 program=$2 prefix=$3
here=$(cd "$(dirname "$0")" && pwd)
wine=$here/../wine
fixture_screen=2560x1600
fixture_display=":$(cat "$prefix.display")"
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml='
export DISPLAY=$fixture_display
work=$(mktemp -d)
screen=$fixture_screen

# Wine's desktop takes its size from the display its first process starts on: another
# screen size means a display of its own and the prefix's processes ended, so that the
# desktop is made anew there.
use_screen() {
  [[ $1 == "$screen" ]] && return
  wineserver -k 2>/dev/null || true
  [ -f "$work/screen.display.pid" ] && kill "$(cat "$work/screen.display.pid")" 2>/dev/null
  rm -f "$work/screen.display.pid"
  if [[ $1 == "$fixture_screen" ]]; then
    DISPLAY=$fixture_display
  else
    bash "$wine/start_display.sh" "$work/screen" "$1"
    DISPLAY=":$(cat "$work/screen.display")"
  fi
  export DISPLAY LARKBOX_WINE_DISPLAY=$DISPLAY
  screen=$1
}

# The prefix as the fixture made it, for the tests after this one: its own display,
# 144 dpi.
finish() {
  use_screen "$fixture_screen"
  bash "$wine/set_wine_dpi.sh" "$prefix" 144 || true
  wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap finish EXIT

failed=0
run_case() {  # SCREEN DPI WINDOW
  use_screen "$1"
  bash "$wine/set_wine_dpi.sh" "$prefix" "$2"
  echo "== $1 at $2 dpi: the window must be $3"
  LARKBOX_EXPECTED_DPI=$2 LARKBOX_EXPECTED_WINDOW=$3 bash "$runner" "$program" || failed=1
}
run_case 2560x1600 96 621x742
run_case 2560x1600 144 932x1113
run_case 2560x1600 192 1242x1484
run_case 1366x768 96 621x742
run_case 1920x1080 144 904x1080
exit $failed
