#!/usr/bin/env bash
# Checks what larkbox.exe carries for Windows and its players: a program of the GUI
# subsystem (no console window), the program's icon at the sizes Windows shows it, the
# version information (1.0, larkbox / 云雀盒), and the window's pictures.
#
#   check_program_resources.sh larkbox.exe
set -euo pipefail
program=$1
failed=0
fail() {
  echo "$program: $*"
  failed=1
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

headers=$(x86_64-w64-mingw32-objdump -p "$program")
grep -Eq '^Subsystem[[:space:]]+00000002' <<<"$headers" || fail "not a GUI-subsystem program"

wrestool -x --type=14 "$program" >"$work/icon.ico" 2>/dev/null || true
sizes=$(icotool -l "$work/icon.ico" 2>/dev/null | sed -n 's/.*--width=\([0-9]*\).*/\1/p' | sort -n | tr '\n' ' ')
echo "icon sizes: $sizes"
[[ $sizes == "16 24 32 48 64 128 256 " ]] || fail "icon sizes are '$sizes'"

wrestool -x --raw --type=16 "$program" >"$work/version.bin" 2>/dev/null || true
iconv -f UTF-16LE -t UTF-8 -c <"$work/version.bin" | tr '\0' '\n' >"$work/version.txt"
for text in ProductVersion ProductName larkbox 云雀盒 1.0 larkbox.exe; do
  grep -qF "$text" "$work/version.txt" || fail "the version information lacks '$text'"
done

resources=$(wrestool -l "$program" 2>/dev/null || true)
pictures=$(grep -c -- '--type=10 ' <<<"$resources" || true)
[[ $pictures == 7 ]] || fail "carries $pictures pictures, not 7"
[[ $failed == 0 ]] && echo "$program: GUI subsystem, icon, version information, pictures"
exit $failed
