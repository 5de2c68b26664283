#!/usr/bin/env bash
# Checks the C++ files' format, then builds and runs every test through CTest, in two
# builds:
#   1. Linux: clang with AddressSanitizer and UndefinedBehaviorSanitizer (so the fuzz
#      targets build too), in build/test;
#   2. Windows: the core libraries and their tests cross-built with mingw-w64
#      (cmake/mingw-w64-x86_64.cmake), run under Wine in a prefix of the build's own,
#      in build/test-windows.
# Each part prints how long it took.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

timed() {
  local what=$1
  shift
  local start=$SECONDS
  "$@"
  echo "== $what took $((SECONDS - start)) s"
}

linux() {
  cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DLARKBOX_SANITIZE=ON
  cmake --build build/test
  # intercept_tls_get_addr=0: clang 14's leak checker misreads a dynamic-TLS entry of
  # the Qt window tests on Debian 12's glibc and crashes at exit ("Tracer caught signal
  # 11"). The leak check still runs; it only stops tracking the dynamic TLS blocks of
  # libraries loaded at run time (Qt's plugins), which hold none of our allocations.
  # The suppressions name third-party libraries only (the file says why for each).
  QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0 \
    LSAN_OPTIONS="suppressions='$PWD/tests/sanitizers/lsan_suppressions.txt'" \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build/test --output-on-failure -j2
}

windows() {
  cmake -S . -B build/test-windows -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
  cmake --build build/test-windows
  ctest --test-dir build/test-windows --output-on-failure -j2
}

timed "Format check" bash scripts/check-format.sh
timed "Linux build and tests" linux
timed "Windows build and tests (under Wine)" windows
