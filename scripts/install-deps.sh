#!/usr/bin/env bash
# Installs from Debian's packages whatever a fresh machine lacks for building
# and testing. Does nothing when everything is there.
set -euo pipefail
needed=()
# libclang-rt-dev: the sanitizer runtime of the default clang, which the fuzz
# build (afl-clang-fast++) compiles with.
for pkg in cmake g++ make libgtest-dev libgmock-dev libbenchmark-dev clang-format python3 \
  clang libclang-rt-dev afl++ flake8 dpkg-dev lintian; do
  dpkg -s "$pkg" >/dev/null 2>&1 || needed+=("$pkg")
done
command -v python3 >/dev/null 2>&1 || needed+=(python3)
command -v groff >/dev/null 2>&1 || needed+=(groff-base)  # renders the manual page in the docs tests
if ((${#needed[@]})); then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${needed[@]}"
fi
