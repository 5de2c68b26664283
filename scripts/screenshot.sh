#!/usr/bin/env bash
# Pictures of the program's window, taken from the X display it is on (import, cropped
# to the window, and to a box open over it):
#
#   bash scripts/screenshot.sh [--tools-page] [OUT.png]
#       the Qt program at start-up, or on the tools page (the "★优化工具" plate clicked
#       as a player clicks it); default OUT build/screenshot/larkbox.png
#   bash scripts/screenshot.sh --lookup [--name NAME] [OUT.png]
#       the Qt window's overview after a look-up of NAME (default LarkHunter) on the
#       official API's stand-in; default OUT build/screenshot/lookup.png
#   bash scripts/screenshot.sh --preset-preview [--windows] [OUT.png]
#       the preset preview over a player's folder (tests/presets/fixtures/player_folder),
#       in the Qt program or in larkbox.exe under Wine; 取消 afterwards: nothing is written
#   bash scripts/screenshot.sh --driver RUN_UNDER_WINE DRIVER PREFIX OUT.png [NAME]
#       for the Windows tests: the look-up driver under Wine, on the display of the
#       tests' prefix
#
# The programs are built in build/screenshot (build/screenshot-windows for --windows)
# with the hosts under .invalid, so that a picture never sends a request anywhere (the
# look-up asks the stand-ins on 127.0.0.1). LARKBOX_BINARY=<path> uses an existing Qt
# program, LARKBOX_EXE=<path> an existing larkbox.exe. A look-up driver shows its window
# until the file it was handed as DONE appears, once it has written the one named READY.
set -euo pipefail
cd "$(dirname "$0")/.."
title='云雀盒~v1.0'
hosts=(-DLARKBOX_STATS_SERVICE_HOST=stats-service.invalid
  -DLARKBOX_IMAGE_NETWORK_HOST=image-network.invalid -DLARKBOX_PUBG_API_HOST=pubg-api.invalid)

# ---- On the display --------------------------------------------------------------

# The id of the window titled $1 once it is mapped.
wait_for_window() {
  for _ in $(seq 1 300); do
    local id
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1 || true)
    if [[ -n "$id" ]]; then
      echo "$id"
      return 0
    fi
    sleep 0.1
  done
  echo "no window titled $1" >&2
  return 1
}

# Clicks at a point of the window's client area through the system's input.
click_in_window() {
  xdotool windowfocus --sync "$1" 2>/dev/null || true
  xdotool mousemove --window "$1" "$2" "$3" click 1
}

# Writes OUT: the smallest rectangle of the screen holding the windows given by id.
capture() {
  local output=$1 left=100000 top=100000 right=0 bottom=0 id info x y w h
  shift
  for id in "$@"; do
    info=$(xwininfo -id "$id")
    x=$(awk '/Absolute upper-left X/ {print $4}' <<<"$info")
    y=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$info")
    w=$(awk '/Width:/ {print $2}' <<<"$info")
    h=$(awk '/Height:/ {print $2}' <<<"$info")
    ((x < left)) && left=$x
    ((y < top)) && top=$y
    ((x + w > right)) && right=$((x + w))
    ((y + h > bottom)) && bottom=$((y + h))
  done
  mkdir -p "$(dirname "$output")"
  import -window root -crop "$((right - left))x$((bottom - top))+$left+$top" +repage "$output"
}

# Runs "$@" in the background until the window is captured as page $page into $output.
picture_of() {
  "$@" </dev/null >/dev/null 2>&1 &
  local pid=$! window box
  window=$(wait_for_window "$title")
  sleep 1  # the first paint
  case $page in
    tools)
      click_in_window "$window" 300 144  # the SOLO plate (240, 120, 120 x 48)
      xdotool mousemove --window "$window" 600 700  # the pointer off the controls
      sleep 0.5
      capture "$output" "$window" ;;
    preset-preview)
      click_in_window "$window" 300 144
      sleep 0.5
      click_in_window "$window" 224 420  # 按钮EX1 (group 8, 192; button 184, 216, 64 x 24)
      box=$(wait_for_window '信息：')
      sleep 1
      capture "$output" "$window" "$box"
      xdotool windowfocus --sync "$box" 2>/dev/null || true
      xdotool key Escape
      sleep 0.5 ;;
    *)
      capture "$output" "$window" ;;
  esac
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

# A look-up driver (tools/lookup_screenshot, tests/win/lookup_screenshot.cpp) run as
# "$@ READY DONE NAME"; $1 of this function is how the driver writes its folder's paths.
picture_of_driver() {
  local prefix=$1 work
  shift
  work=$(mktemp -d)
  "$@" "$prefix$work/ready" "$prefix$work/done" "$name" &
  local pid=$!
  for _ in $(seq 1 600); do
    [[ -e "$work/ready" ]] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  [[ -e "$work/ready" ]] || { echo "the driver did not get the window ready" >&2; exit 1; }
  capture "$output" "$(wait_for_window "$title")"
  touch "$work/done"
  wait "$pid"
  rm -rf "$work"
}

# ---- Building and starting -------------------------------------------------------

qt_program() {
  if [[ -z "${LARKBOX_BINARY:-}" ]]; then
    cmake -S . -B build/screenshot -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DLARKBOX_BUILD_TESTS=OFF -DLARKBOX_BUILD_BENCH=OFF "${hosts[@]}" >/dev/null
    cmake --build build/screenshot --target "$1" >&2
    LARKBOX_BINARY=build/screenshot/$2
  fi
  readlink -f "$LARKBOX_BINARY"
}

# Where the game keeps the player's settings, below a user's roaming folder's parent.
place_player_folder() {
  local config="$1/Local/TslGame/Saved/Config/WindowsNoEditor"
  mkdir -p "$1/Roaming" "$config"
  cp tests/presets/fixtures/player_folder/*.ini "$config/"
}

# Runs this script again on a virtual display, for the part that needs one.
on_virtual_display() {
  xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" --on-display "$@"
}

page=start name=LarkHunter windows=false
case "${1:-}" in
  --on-display)
    shift
    page=$1 output=$2 name=$3
    shift 3
    if [[ $page == lookup ]]; then picture_of_driver "" "$@"; else picture_of "$@"; fi
    exit 0 ;;
  --driver)
    runner=$2 driver=$3 prefix=$4 output=$5 name=${6:-雪夜狼}
    export DISPLAY=":$(cat "$prefix.display")"
    picture_of_driver "Z:" bash "$runner" "$driver"
    echo "$output"
    exit 0 ;;
  --tools-page) page=tools; shift ;;
  --lookup)
    page=lookup; shift
    [[ "${1:-}" == --name ]] && { name=$2; shift 2; } ;;
  --preset-preview)
    page=preset-preview; shift
    [[ "${1:-}" == --windows ]] && { windows=true; shift; } ;;
esac
output=$(realpath -m "${1:-build/screenshot/${page/start/larkbox}.png}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if [[ $page == lookup ]]; then
  driver=$(qt_program larkbox-lookup-screenshot tools/lookup_screenshot/larkbox-lookup-screenshot)
  on_virtual_display lookup "$output" "$name" "$driver"
elif [[ $windows == false ]]; then
  binary=$(qt_program larkbox app/larkbox)
  # The game's folder found through a throw-away Wine prefix and home.
  place_player_folder "$work/prefix/drive_c/users/$(id -un)/AppData"
  mkdir -p "$work/home"
  (
    # A runtime folder of its own: a larkbox the user runs does not count as the first,
    # so this one shows its own window.
    export HOME=$work/home WINEPREFIX=$work/prefix XDG_DATA_HOME=$work/share \
      XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime
    mkdir -m 700 -p "$XDG_RUNTIME_DIR"
    on_virtual_display "$page" "$output" "$name" "$binary"
  )
else
  if [[ -z "${LARKBOX_EXE:-}" ]]; then
    cmake -S . -B build/screenshot-windows -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
      -DLARKBOX_BUILD_TESTS=OFF -DLARKBOX_BUILD_BENCH=OFF "${hosts[@]}" >/dev/null
    cmake --build build/screenshot-windows --target larkbox
    LARKBOX_EXE=build/screenshot-windows/win/larkbox.exe
  fi
  exe=$(readlink -f "$LARKBOX_EXE")
  # A prefix made as the Windows tests make theirs (the Noto CJK faces for the Chinese
  # texts), with a display of its own.
  bash tests/wine/prepare_wine_prefix.sh "$work/prefix" /bin/true >/dev/null
  trap 'bash tests/wine/stop_wine_prefix.sh "$work/prefix" >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
  export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml='
  export DISPLAY=":$(cat "$work/prefix.display")"
  user=$(ls "$WINEPREFIX/drive_c/users" | grep -v -x Public | head -n 1)
  place_player_folder "$WINEPREFIX/drive_c/users/$user/AppData"
  picture_of wine "$exe"
  wineserver -k 2>/dev/null || true
fi
echo "$output"
