#!/usr/bin/env bash
# The Windows program's start-up bench in one command: builds the bench's programs in
# a Windows build folder (made here when missing: Release, no tests), makes a Wine
# prefix and a virtual display of the bench's own beside them (the tests' set-up
# script), runs larkbox_win_startup_bench.exe under Wine and ends both.
#
#   bash bench/win/startup_bench.sh [build folder] [runs]
#   (defaults: build/windows-bench, 10 runs)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build/windows-bench}
runs=${2:-10}

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DLARKBOX_BUILD_TESTS=OFF
fi
cmake --build "$build" --target larkbox_win_startup_bench

prefix=$(realpath "$build")/bench-wine-prefix
trap 'bash tests/wine/stop_wine_prefix.sh "$prefix"' EXIT
bash tests/wine/prepare_wine_prefix.sh "$prefix" "$PWD/tests/wine/record_opener.sh"
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml='
export DISPLAY=":$(cat "$prefix.display")"
# Wine's background processes inherit this output; going through a file lets the
# script end when the bench does.
output=$(mktemp)
wine "$build/bench/win/larkbox_win_startup_bench.exe" "$runs" >"$output" 2>&1 </dev/null || {
  cat "$output"
  rm -f "$output"
  exit 1
}
tr -d '\r' <"$output"
rm -f "$output"
