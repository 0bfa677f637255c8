#!/usr/bin/env bash
# Builds the Debian package: the programs, the systemd user unit, the
# launcher, the icon, the manual pages, the help page and the new-mail sound
# (packaging/README.md), then checks it with lintian, which must find no
# error. Prints the package's path as its last line.
#
#   scripts/package.sh            in build/ (shared with scripts/test.sh)
#   ORV_BUILD=DIR scripts/package.sh
# ORV_JOBS=N builds with N jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${ORV_BUILD:-build}
jobs=${ORV_JOBS:-$(nproc)}

# The package installs into /usr. Installing does not build what the
# package leaves out (the tests): only the installed targets are built.
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DORV_WERROR=ON \
  -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >/dev/null
cmake --build "$build" --target orv_installed -j "$jobs"
rm -f "$build"/package/orvantide_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/package/orvantide_*.deb)
echo "== lintian $deb"
lintian --fail-on error --suppress-tags-from-file /dev/null "$deb"
echo "$deb"
