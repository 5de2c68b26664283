#!/usr/bin/env bash
# Makes the Windows release for players: larkbox.exe cross-built with mingw-w64
# (Release, build/windows-release), then in build/windows-release/package/
#   larkbox-1.0-windows-x64.zip   the portable program: larkbox\larkbox.exe and README.txt
#   larkbox-1.0-setup.exe         the installer (NSIS): the program into the player's own
#                                 programs folder, a Start menu entry, an uninstaller
#
#   bash scripts/package-windows.sh
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
version=1.0
build=build/windows-release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DLARKBOX_BUILD_TESTS=OFF -DLARKBOX_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target larkbox

out=$build/package
rm -rf "$out"
mkdir -p "$out/larkbox"
x86_64-w64-mingw32-strip -o "$out/larkbox/larkbox.exe" "$build/win/larkbox.exe"
# What players get carries what Windows reads at start (the manifest: dpi awareness,
# Common Controls 6, the supported systems), the icon, the version and the pictures;
# the zip and the installer ship this one file.
bash tests/wine/check_program_resources.sh "$out/larkbox/larkbox.exe"
# The note for players in the code page and line ends a Chinese Windows reads by default.
iconv -f UTF-8 -t GB18030 packaging/windows/README.txt | sed 's/$/\r/' >"$out/larkbox/README.txt"
(cd "$out" && zip -q -9 -X -r "larkbox-$version-windows-x64.zip" larkbox)
makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" \
  -DPROGRAM="$(realpath "$out/larkbox/larkbox.exe")" \
  -DICON="$(realpath "$build/win/larkbox.ico")" \
  -DOUTFILE="$(realpath "$out")/larkbox-$version-setup.exe" \
  packaging/windows/larkbox.nsi
ls -l "$out"/*.zip "$out"/*.exe
