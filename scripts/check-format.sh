#!/usr/bin/env bash
# Fails when a C++ file of the project differs from .clang-format's style, naming each
# one; `clang-format -i <file>` mends it. Build folders are not the project's files.
set -euo pipefail
cd "$(dirname "$0")/.."
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -z -- '*.cpp' '*.h'
else
  find . -path ./build -prune -o \( -name '*.cpp' -o -name '*.h' \) -print0
fi | xargs -0 clang-format --dry-run -Werror
