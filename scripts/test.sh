#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer (clang, so the
# fuzz targets build too) and runs every test through CTest.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DLARKBOX_SANITIZE=ON
cmake --build build/test
export QT_QPA_PLATFORM=offscreen
# intercept_tls_get_addr=0: clang 14's leak checker misreads a dynamic-TLS entry of
# the Qt window tests on Debian 12's glibc and crashes at exit ("Tracer caught signal
# 11"). The leak check still runs; it only stops tracking the dynamic TLS blocks of
# libraries loaded at run time (Qt's plugins), which hold none of our allocations.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build/test --output-on-failure -j2
