#!/usr/bin/env bash
# Builds the Debian package from a clean build directory, with Debian's
# hardening flags and warnings as errors:
#   build-package/dbms_<version>_<arch>.deb
set -euo pipefail
cd "$(dirname "$0")/.."

flags() { DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"; }
command -v dpkg-buildflags >/dev/null || { echo "dpkg-dev missing: run scripts/install-deps.sh" >&2; exit 2; }
export CXXFLAGS="$(flags CPPFLAGS) $(flags CXXFLAGS)" LDFLAGS="$(flags LDFLAGS)"

rm -rf build-package
cmake -S . -B build-package -DCMAKE_BUILD_TYPE=Release -DDBMS_BUILD_TESTS=OFF -DDBMS_WERROR=ON >/dev/null
cmake --build build-package -j "${JOBS:-$(nproc)}"
(cd build-package && cpack -G DEB)
