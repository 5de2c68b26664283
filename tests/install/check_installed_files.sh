#!/usr/bin/env bash
# cmake --install puts exactly the expected files, with the expected modes, under the
# prefix: once as a package build does it (prefix /usr into a DESTDIR) and once as a
# user does it for themselves (--prefix ~/.local). Each icon holds a picture of the
# size its theme folder says.
#
#   check_installed_files.sh BUILD_DIR EXPECTED_LIST
set -euo pipefail
build=$1
expected=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# "MODE PATH" for every file under a folder, sorted by path.
listing() {
  (cd "$1" && find . -mindepth 1 ! -type d -printf '%m %P\n') | LC_ALL=C sort -k2
}

check_tree() {
  local label=$1 root=$2
  if ! diff -u "$expected" <(listing "$root") >"$work/diff"; then
    echo "FAIL: $label: installed files differ from $expected"
    cat "$work/diff"
    return 1
  fi
  local icon size shown
  for icon in "$root"/share/icons/hicolor/*/apps/*.png; do
    size=$(basename "$(dirname "$(dirname "$icon")")")   # e.g. 48x48
    shown=$(file -b "$icon")
    if [[ $shown != "PNG image data, ${size/x/ x }, "* ]]; then
      echo "FAIL: $label: ${icon#"$root"/} is not a ${size} PNG: $shown"
      return 1
    fi
  done
  echo "ok: $label"
}

DESTDIR="$work/package" cmake --install "$build" --prefix /usr >"$work/package.log"
check_tree "prefix /usr into DESTDIR" "$work/package/usr"

# A per-user install: no DESTDIR, the prefix is the user's own folder.
cmake --install "$build" --prefix "$work/home/.local" >"$work/user.log"
check_tree "prefix ~/.local" "$work/home/.local"
