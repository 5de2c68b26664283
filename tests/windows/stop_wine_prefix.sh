#!/usr/bin/env bash
# Ends the wineserver of a Windows test run's prefix and every Wine process in it.
WINEPREFIX=$1 wineserver -k 2>/dev/null
exit 0
