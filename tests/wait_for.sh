# Sourced by the tests that drive a program from outside: wait_for COMMAND... polls the
# command for up to 30 seconds (a broken program must not hang the test).
wait_for() {
  for _ in $(seq 1 300); do
    if "$@" >/dev/null 2>&1; then return 0; fi
    sleep 0.1
  done
  echo "gave up waiting for: $*" >&2
  return 1
}
