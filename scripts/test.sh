#!/usr/bin/env bash
# Builds the shell and runs every test: formatting and Python style, unit and
# end-to-end tests, the Debian package and its checks, then all the tests
# again under AddressSanitizer and UndefinedBehaviorSanitizer (LeakSanitizer
# included), then a bounded fuzz run (scripts/fuzz.sh). Every build treats a
# warning as an error, and a missing GoogleTest stops the run at once.
#
# A failed stage does not stop the others, except the tests of a build that
# failed, which are counted as failed without running. Each stage prints its
# name and, for the builds and tests, only what went wrong and the counts
# (the compilers' and ctest's own output stay in the build directory). The
# run ends with the line "N passed, M failed" over the stages, and its status
# is 1 when any failed. JOBS bounds the compilers and tests run at once
# (default: the cores).
set -uo pipefail
cd "$(dirname "$0")/.."
export JOBS=${JOBS:-$(nproc)}

passed=0
failed=()

# Runs the stage named $1, the command that follows; returns its status.
stage() {
  local name=$1
  shift
  echo "== $name"
  if "$@"; then
    passed=$((passed + 1))
    return 0
  fi
  echo "-- failed: $name"
  failed+=("$name")
  return 1
}

# Counts the stage named $1 as failed without running it, for the reason $2.
not_run() {
  echo "== $1"
  echo "-- failed: $1 (not run: $2)"
  failed+=("$1")
}

# Lists the failed stages, writes the summary line, and ends the run.
finish() {
  local name
  for name in "${failed[@]}"; do
    echo "failed: $name"
  done
  echo "$passed passed, ${#failed[@]} failed"
  exit $((${#failed[@]} == 0 ? 0 : 1))
}

check_formatting() {
  git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror
}

# Configures the build directory $1, with the tests and warnings as errors
# and the further options given, and builds it. The compiler's output goes to
# $1/build.log and is shown, without the progress lines, when the build fails.
build() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -DDBMS_BUILD_TESTS=ON -DDBMS_WERROR=ON "$@" >/dev/null || return 1
  if ! cmake --build "$dir" -j "$JOBS" >"$dir/build.log" 2>&1; then
    grep -v '^\[ *[0-9]*%\]' "$dir/build.log"
    return 1
  fi
}

# Runs the tests of build directory $1; shows each failed test's output in
# full, the counts, and why each skipped test was skipped. ctest's own output
# goes to $1/ctest.log.
run_tests() {
  local results=$PWD/$1/ctest-results.xml log=$1/ctest.log
  rm -f "$results"
  ctest --test-dir "$1" --output-on-failure --no-tests=error -j "$JOBS" --output-junit "$results" \
    >"$log" 2>&1
  local status=$?
  python3 scripts/summarize_tests.py "$results" "$log" || status=1
  return $status
}

package() {
  bash scripts/package.sh >/dev/null && python3 tests/package/check_package.py . build-package/dbms_*.deb
}

# Without GoogleTest there is nothing to test: the configure says so.
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DDBMS_BUILD_TESTS=ON -DDBMS_WERROR=ON >/dev/null || {
  failed+=("configure")
  finish
}

stage "formatting" check_formatting
stage "Python style" flake8
if stage "build" build build -DCMAKE_BUILD_TYPE=Release; then
  stage "tests" run_tests build
else
  not_run "tests" "the build failed"
fi
stage "Debian package" package
if stage "build under sanitizers" build build-sanitize -DCMAKE_BUILD_TYPE=Debug -DDBMS_SANITIZE=ON; then
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 \
    stage "tests under sanitizers" run_tests build-sanitize
else
  not_run "tests under sanitizers" "the build failed"
fi
stage "fuzz the statement path (120 s, fixed seed)" scripts/fuzz.sh --seconds 120
stage "fuzz the line editor's keys (60 s, fixed seed)" python3 tests/terminal/key_fuzz.py build/dbms --seconds 60
finish
