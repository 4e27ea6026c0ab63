#!/usr/bin/env bash
# Builds the Debian package from a clean build directory, with Debian's
# hardening flags and warnings as errors, into
#   build-package/dbms_<version>_<arch>.deb
set -euo pipefail
cd "$(dirname "$0")/.."

flags() { DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"; }
command -v dpkg-buildflags >/dev/null || { echo "dpkg-dev missing: run scripts/install-deps.sh" >&2; exit 2; }
export CXXFLAGS="$(flags CPPFLAGS) $(flags CXXFLAGS)" LDFLAGS="$(flags LDFLAGS)"

# Built as on a machine with a compiler and CMake alone: GoogleTest is kept
# out of sight, and the configure must say, in its one line, that the tests
# are left out.
rm -rf build-package
cmake -S . -B build-package -DCMAKE_BUILD_TYPE=Release -DDBMS_WERROR=ON \
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=TRUE | grep -F "GoogleTest not found"
cmake --build build-package -j "${JOBS:-$(nproc)}"
(cd build-package && cpack -G DEB)
