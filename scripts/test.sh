#!/usr/bin/env bash
# Builds the shell and runs every test: formatting and Python style, unit and
# end-to-end tests, the Debian package and its checks, then all the tests
# again under AddressSanitizer and UndefinedBehaviorSanitizer (LeakSanitizer
# included), then a bounded fuzz run (scripts/fuzz.sh). Every build treats a
# warning as an error, and a missing GoogleTest stops the run.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

echo "== formatting"
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

echo "== Python style"
flake8

echo "== build and test"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DDBMS_BUILD_TESTS=ON -DDBMS_WERROR=ON >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

echo "== Debian package"
JOBS=$jobs bash scripts/package.sh >/dev/null
python3 tests/package/check_package.py . build-package/dbms_*.deb

echo "== build and test under sanitizers"
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DDBMS_SANITIZE=ON -DDBMS_BUILD_TESTS=ON \
  -DDBMS_WERROR=ON >/dev/null
cmake --build build-sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-sanitize --output-on-failure -j "$jobs"

echo "== fuzz the statement path (120 s, fixed seed)"
scripts/fuzz.sh --seconds 120
