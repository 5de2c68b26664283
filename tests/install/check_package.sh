#!/usr/bin/env bash
# cpack builds the .deb from the install rules: the package holds exactly the installed
# files (owned by root), and its control data has the name, version, section and a
# Depends line with the libraries dpkg-shlibdeps found the program linked against plus
# the fonts and the URL opener it needs at run time.
#
#   check_package.sh BUILD_DIR EXPECTED_LIST
set -euo pipefail
build=$1
expected=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

if ! (cd "$work" && cpack --config "$build/CPackConfig.cmake" -B "$work/out") >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  echo "FAIL: cpack"
  exit 1
fi
debs=("$work"/out/larkbox_*.deb)
[[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || { ls -l "$work/out"; echo "FAIL: not one larkbox_*.deb"; exit 1; }
deb=${debs[0]}
echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes"

dpkg-deb --info "$deb" | tee "$work/info.txt"
field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == larkbox ]] || fail "Package is not larkbox"
[[ $(field Version) == 1.0 ]] || fail "Version is not 1.0"
[[ $(field Section) == games ]] || fail "Section is not games"
[[ -n $(field Maintainer) && -n $(field Homepage) && -n $(field Description) ]] ||
  fail "Maintainer, Homepage or Description missing"

# Each package the program cannot run without, as a whole name in the Depends list.
depends=$(field Depends)
for package in libqt6core6 libqt6gui6 libqt6widgets6 libcurl4 libduktape207 \
               zlib1g libc6 fonts-noto-cjk xdg-utils; do
  grep -Eq "(^|, )$package( |,|$)" <<<"$depends" || fail "Depends lacks $package: $depends"
done

# The contents: the installed files under /usr, each with the installed mode, owned by
# root.
dpkg-deb --contents "$deb" | tee "$work/contents.txt"
awk '$1 !~ /^d/ {
       owner = $2; path = $6; sub(/^\.\/usr\//, "", path)
       mode = 0
       for (i = 2; i <= 10; ++i) {
         mode = mode * 2 + (substr($1, i, 1) != "-")
       }
       printf "%o %s %s\n", mode, path, owner
     }' "$work/contents.txt" | LC_ALL=C sort -k2 >"$work/listing.txt"
sed 's/$/ root\/root/' "$expected" | diff -u - "$work/listing.txt" ||
  fail "package contents differ from $expected"

[[ $failed -eq 0 ]] && echo "ok: $(basename "$deb")"
exit "$failed"
