#!/usr/bin/env bash
# Removes what tests/wine/plant_unix_links.sh planted (a CTest clean-up step); the
# links themselves go, never what they point at outside the folder.
rm -rf -- "$1"
exit 0
