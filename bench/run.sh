#!/usr/bin/env bash
# The benchmark suite in one command:
#   bash bench/run.sh            sizes 10k, 100k and 1M
#   bash bench/run.sh --quick    sizes 10k and 100k, fewer runs
#   bash bench/run.sh --sizes 1M,10M,30M [--only load,union,diff]
#                                the shell beside DuckDB, sqlite3 and sort/comm
# Installs what is missing (Debian packages), builds Release into
# build-bench/ (the limit is compiled by runner.py from ../shared/bench/limit.cpp,
# or from $DBMS_BENCH_LIMIT), and writes bench/results.md and bench/results.png.
# Extra arguments go to runner.py (e.g. --only load,show --no-micro).
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(dirname "$here")"
build="${DBMS_BENCH_BUILD:-$root/build-bench}"
work="${DBMS_BENCH_WORK:-$build/bench-work}"

need=()
command -v hyperfine >/dev/null || need+=(hyperfine)
command -v sqlite3 >/dev/null || need+=(sqlite3)
command -v gnuplot >/dev/null || need+=(gnuplot-nox)
[ -x /usr/bin/time ] || need+=(time)
command -v strace >/dev/null || need+=(strace)
command -v cmake >/dev/null || need+=(cmake)
command -v g++ >/dev/null || need+=(g++)
[ -f /usr/include/benchmark/benchmark.h ] || need+=(libbenchmark-dev)
peers=false
for arg in "$@"; do
  case "$arg" in --sizes | --sizes=*) peers=true ;; esac
done
if $peers; then
  command -v npm >/dev/null || need+=(npm)
  command -v taskset >/dev/null || need+=(util-linux)
fi
if [ ${#need[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y "${need[@]}"
fi

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release \
  -DDBMS_BUILD_TESTS=OFF -DDBMS_BUILD_BENCHMARKS=ON >/dev/null
# The machine is shared: four build jobs unless DBMS_BENCH_JOBS says otherwise.
jobs="${DBMS_BENCH_JOBS:-4}"
cmake --build "$build" -j "$jobs" --target dbms floor micro 2>/dev/null ||
  cmake --build "$build" -j "$jobs" --target dbms floor

# DuckDB's npm package ships its engine; the version is pinned so that runs
# months apart compare the same peer.
duckdb="@duckdb/node-api@2.0.0-r.1"
if $peers && [ ! -d "$build/peers/node_modules/@duckdb/node-api" ]; then
  mkdir -p "$build/peers"
  npm install --prefix "$build/peers" --no-audit --no-fund --no-save "$duckdb"
fi

exec python3 "$here/runner.py" --build "$build" --work "$work" --out "$here" "$@"
