#!/usr/bin/env bash
# Fuzzes the whole statement path with AFL++: each input is one session on
# standard input, run by the shell built with AddressSanitizer and
# UndefinedBehaviorSanitizer in a scratch directory of its own. Fails when the
# run finds a crash or a hang; the inputs are kept under build-fuzz/findings.
#
#   scripts/fuzz.sh                  bounded run: 120 s, fixed seed (scripts/test.sh)
#   scripts/fuzz.sh --seconds 3600   a longer run, still with the fixed seed
#   scripts/fuzz.sh --long           run until interrupted (Ctrl-C), random seed
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=120
seed=1
while (($#)); do
  case "$1" in
    --seconds) seconds="$2"; shift 2 ;;
    --long) seconds=0; seed=""; shift ;;
    *) echo "usage: $0 [--seconds N | --long]" >&2; exit 2 ;;
  esac
done

command -v afl-fuzz >/dev/null || { echo "afl-fuzz missing: run scripts/install-deps.sh" >&2; exit 2; }

cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDBMS_SANITIZE=ON \
  -DCMAKE_CXX_COMPILER=afl-clang-fast++ >/dev/null
AFL_QUIET=1 cmake --build build-fuzz --target dbms_fuzz -j "${JOBS:-$(nproc)}" >/dev/null

out=build-fuzz/findings
rm -rf "$out"
# The sessions' own directories go on a memory file system where there is
# one: SAVE flushes every file to disk, which costs more than the session.
scratch=$(mktemp -d /dev/shm/dbms-fuzz.XXXXXX 2>/dev/null || mktemp -d build-fuzz/scratch.XXXXXX)
scratch=$(cd "$scratch" && pwd)
trap 'rm -rf "$scratch"' EXIT

# An input that runs longer than 5 s counts as a hang; a seed that does (a
# large end-to-end case, slow under the sanitizers) is only left out, since
# the end-to-end suite runs it anyway.
args=(-i tests/fuzz/corpus -o "$out" -x tests/fuzz/dbms.dict -t 5000 -m none)
((seconds > 0)) && args+=(-V "$seconds")
[[ -n "$seed" ]] && args+=(-s "$seed")

# The session's leaks are checked by the end-to-end suite; in the confined
# scratch directory LeakSanitizer cannot read /proc.
# A session that grows past 4 GiB counts as a finding rather than exhausting
# the machine.
export ASAN_OPTIONS=abort_on_error=1:symbolize=0:detect_leaks=0:hard_rss_limit_mb=4096
export UBSAN_OPTIONS=halt_on_error=1:abort_on_error=1:symbolize=0
# No binding to a core: on a busy machine afl-fuzz would refuse to start.
export AFL_SKIP_CPUFREQ=1 AFL_I_DONT_CARE_ABOUT_MISSING_CRASHES=1 AFL_NO_UI=1 AFL_NO_AFFINITY=1
export TMPDIR="$scratch"
afl-fuzz "${args[@]}" -- build-fuzz/tests/fuzz/dbms_fuzz >build-fuzz/afl.log 2>&1 || {
  tail -30 build-fuzz/afl.log >&2
  exit 1
}
grep -E 'execs_done|corpus_count|bitmap_cvg|saved_crashes|saved_hangs' "$out/default/fuzzer_stats" || true

found=$(find "$out/default/crashes" "$out/default/hangs" -type f ! -name README.txt)
if [[ -n "$found" ]]; then
  echo "fuzzing found inputs that crash or hang the shell:" >&2
  echo "$found" >&2
  exit 1
fi
echo "fuzzing found nothing"
