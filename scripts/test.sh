#!/usr/bin/env bash
# Builds the shell and runs every test: formatting, unit and end-to-end tests,
# then all of them again under AddressSanitizer and UndefinedBehaviorSanitizer
# (LeakSanitizer included), then a bounded fuzz run (scripts/fuzz.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

echo "== formatting"
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

echo "== build and test"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

echo "== build and test under sanitizers"
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DDBMS_SANITIZE=ON >/dev/null
cmake --build build-sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-sanitize --output-on-failure -j "$jobs"

echo "== fuzz the statement path (120 s, fixed seed)"
scripts/fuzz.sh --seconds 120
