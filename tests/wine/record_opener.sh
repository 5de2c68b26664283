#!/bin/sh
# Stands in for the browser in the openUrl tests: one line per start, the number of
# arguments, a bar and the first argument, appended to $LARKBOX_OPENED_URLS_LOG.
printf '%s|%s\n' "$#" "$1" >> "$LARKBOX_OPENED_URLS_LOG"
