#!/usr/bin/env bash
# Checks that each given program is a 64-bit Windows executable whose imports are all
# DLLs that come with Windows, so that it runs on a bare system: nothing of the mingw
# runtime (libstdc++, libgcc, winpthread) or of zlib may be needed beside it.
set -euo pipefail
allowed='^(advapi32|bcrypt|crypt32|gdi32|gdiplus|kernel32|msvcrt|ole32|oleaut32|shell32|shlwapi|user32|uxtheme|wininet|ws2_32|api-ms-win-crt-[a-z0-9-]+)\.dll$'
failed=0
for program in "$@"; do
  kind=$(file -b "$program")
  if [[ $kind != PE32+\ executable* ]]; then
    echo "$program: not a 64-bit Windows executable: $kind"
    failed=1
  fi
  while read -r dll; do
    if ! [[ ${dll,,} =~ $allowed ]]; then
      echo "$program: imports $dll, which Windows does not have"
      failed=1
    fi
  done < <(x86_64-w64-mingw32-objdump -p "$program" | awk '/DLL Name:/ {print $3}')
  echo "$program: $(x86_64-w64-mingw32-objdump -p "$program" | awk '/DLL Name:/ {printf "%s ", $3}')"
done
exit $failed
