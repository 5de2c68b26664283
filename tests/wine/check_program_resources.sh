#!/usr/bin/env bash
# Checks what larkbox.exe carries for Windows and its players: a program of the GUI
# subsystem (no console window), the program's icon at the sizes Windows shows it, the
# version information (1.0, larkbox / 云雀盒), the window's pictures, and the
# application manifest Windows reads at start (resource type 24, id 1): per-monitor
# dpi awareness (version 2, with true/pm for older systems), the supported systems
# Windows 7 to 11, the player's own rights, long paths; the second manifest (id 2),
# which gives the program's boxes Common Controls 6 (win/common_controls.h); and that it
# does not load the network's DLLs when it starts.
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

# The network's DLLs are delay-loaded: named in the program, loaded at the first
# transfer, not when it starts (docs/notes/win.md, start-up).
imports=$(awk '/DLL Name:/ {print tolower($3)}' <<<"$headers")
for dll in wininet.dll crypt32.dll ws2_32.dll; do
  if grep -qx "$dll" <<<"$imports"; then fail "loads $dll when it starts"; fi
  grep -qai "$dll" "$program" || fail "does not name $dll"
done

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

# The manifest on one line, so that an element may span lines.
wrestool -x --raw --type=24 --name=1 "$program" 2>/dev/null | tr '\r\n\t' '   ' >"$work/manifest.xml" || true
has() { grep -Eq -- "$1" "$work/manifest.xml" || fail "the manifest lacks $2"; }
has '<\?xml version="1.0" encoding="UTF-8"' 'its XML declaration'
has '<dpiAwareness [^>]*>[[:space:]]*PerMonitorV2[,<[:space:]]' 'dpiAwareness PerMonitorV2 first'
has '<dpiAware [^>]*>[[:space:]]*true/pm[[:space:]]*</dpiAware>' 'dpiAware true/pm'
for os in '35138b9a-5d96-4fbd-8e2d-a2440225f93a Windows 7' '4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38 Windows 8' \
          '1f676c76-80e1-4239-95bb-83d0f6d0da78 Windows 8.1' '8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a Windows 10 and 11'; do
  has "<supportedOS Id=\"\\{${os%% *}\\}\"" "supportedOS ${os#* }"
done
has '<requestedExecutionLevel level="asInvoker"' 'requestedExecutionLevel asInvoker'
has '<longPathAware [^>]*>[[:space:]]*true[[:space:]]*</longPathAware>' 'longPathAware true'

# The boxes' manifest: Common Controls 6.0.0.0 as its dependency.
wrestool -x --raw --type=24 --name=2 "$program" 2>/dev/null | tr '\r\n\t' '   ' >"$work/boxes.xml" || true
grep -Eo '<assemblyIdentity [^>]*>' "$work/boxes.xml" | grep -F 'name="Microsoft.Windows.Common-Controls"' |
  grep -F 'version="6.0.0.0"' | grep -F 'publicKeyToken="6595b64144ccf1df"' | grep -q 'type="win32"' ||
  fail "the boxes' manifest lacks the dependency on Common Controls 6.0.0.0"
grep -Eq '<dependency>[[:space:]]*<dependentAssembly>[[:space:]]*<assemblyIdentity [^>]*Common-Controls' "$work/boxes.xml" ||
  fail "the boxes' manifest lacks Common Controls as a dependency"

[[ $failed == 0 ]] && echo "$program: GUI subsystem, icon, version information, pictures, manifests, network DLLs delay-loaded"
exit $failed
