# Sourced by the tests that drive a program from outside.
#
# wait_for COMMAND... polls the command until it succeeds, for up to 30 seconds, so
# that a broken program never hangs the test; it says what it gave up on.
wait_for() {
  for _ in $(seq 1 300); do
    if "$@" >/dev/null 2>&1; then return 0; fi
    sleep 0.1
  done
  echo "gave up waiting for: $*" >&2
  return 1
}

# viewable WINDOW: the X window is mapped and on the screen. Wine makes a box's X window
# a moment before it maps it, and the keyboard can only be given to a mapped one.
viewable() { xwininfo -id "$1" | grep -q 'Map State: IsViewable'; }
