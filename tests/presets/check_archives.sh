#!/usr/bin/env bash
# Checks the built preset archives with Info-ZIP's own tools: entry order, names,
# sizes, stored times, the 6.3 / MS-DOS / 2.0 version fields, the archive attribute,
# the NTFS time field, no comment, and intact data.
#   check_archives.sh fangan1.zip fangan2.zip
set -euo pipefail
# unzip shows the NTFS times (UTC) in local time; pin the zone so the listing is fixed.
export TZ=UTC
zip1=$1
zip2=$2
status=0

expect_listing() {  # zipfile expected-lines
  local actual
  # zipinfo -T: permissions, version, host, size, type, method, yyyymmdd.hhmmss, name
  actual=$(zipinfo -T "$1" | awk 'NR > 2 && /^-/ { print $1, $2, $3, $4, $6, $7, $8 }')
  if [[ "$actual" != "$2" ]]; then
    echo "FAIL: zipinfo listing of $1"
    diff <(echo "$2") <(echo "$actual") || true
    status=1
  fi
}

expect_count() {  # zipfile pattern count label
  local n
  n=$(zipinfo -v "$1" | grep -c -F -- "$2" || true)
  if [[ "$n" != "$3" ]]; then
    echo "FAIL: $1: $4: expected $3 lines with '$2', found $n"
    status=1
  fi
}

expect_listing "$zip1" "-rw-a-- 6.3 fat 2 defN 20171030.224908 Compat.ini
-rw-a-- 6.3 fat 2 defN 20171030.224912 DeviceProfiles.ini
-rw-a-- 6.3 fat 2 defN 20171030.224934 EditorPerProjectUserSettings.ini
-rw-a-- 6.3 fat 3997 defN 20171031.115740 Engine.ini
-rw-a-- 6.3 fat 2 defN 20171030.224908 Game.ini
-rw-a-- 6.3 fat 2 defN 20171030.224934 GameplayTags.ini
-rw-a-- 6.3 fat 12216 defN 20171031.115740 GameUserSettings.ini
-rw-a-- 6.3 fat 2 defN 20171030.224908 Hardware.ini
-rw-a-- 6.3 fat 2 defN 20171030.224908 Input.ini
-rw-a-- 6.3 fat 2 defN 20171030.224908 Lightmass.ini
-rw-a-- 6.3 fat 76 defN 20171031.115740 Scalability.ini"

expect_listing "$zip2" "-rw-a-- 6.3 fat 3476 defN 20171031.122502 Engine.ini
-rw-a-- 6.3 fat 12220 defN 20171031.122502 GameUserSettings.ini
-rw-a-- 6.3 fat 76 defN 20171031.122502 Scalability.ini"

check_archive() {  # zipfile entry-count
  expect_count "$1" "file system or operating system of origin:      MS-DOS, OS/2 or NT FAT" "$2" "made on MS-DOS"
  expect_count "$1" "version of encoding software:                   6.3" "$2" "made by 6.3"
  expect_count "$1" "minimum software version required to extract:   2.0" "$2" "needs 2.0"
  expect_count "$1" "compression method:                             deflated" "$2" "deflated"
  expect_count "$1" "MS-DOS file attributes (20 hex):                arc" "$2" "archive attribute"
  expect_count "$1" "A subfield with ID 0x000a (PKWARE Win32) and 32 data bytes" "$2" "NTFS time field"
  expect_count "$1" "extended local header:                          no" "$2" "no data descriptor"
  expect_count "$1" "There is no zipfile comment." 1 "no archive comment"
  if ! unzip -tq "$1" > /dev/null; then
    echo "FAIL: unzip -t $1"
    status=1
  fi
}
check_archive "$zip1" 11
check_archive "$zip2" 3

# unzip -l: the same names and sizes, in the same order.
names=$(unzip -l "$zip2" | awk '$4 ~ /\.ini$/ { print $1, $4 }')
if [[ "$names" != "3476 Engine.ini
12220 GameUserSettings.ini
76 Scalability.ini" ]]; then
  echo "FAIL: unzip -l $zip2"
  echo "$names"
  status=1
fi

[[ $status == 0 ]] && echo "both archives pass"
exit $status
