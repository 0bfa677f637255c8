#!/usr/bin/env bash
# Installs the dependencies, configures, builds and runs every test.
#   scripts/test.sh            the normal build in build/, the fuzz targets
#                              in build-fuzz/
# Set ORV_SKIP_DEPS=1 to skip the package installation, ORV_JOBS=N to build
# and test with N jobs (default: every core this process may use).
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${ORV_SKIP_DEPS:-0}" != 1 ]; then
  scripts/install-deps.sh
fi

jobs=${ORV_JOBS:-$(nproc)}
# The benchmarks are built (never run) so that they cannot fall behind.
# Line tables are enough for a failing test's backtrace and build faster.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
  -DORV_WERROR=ON -DORV_BENCH=ON >/dev/null
cmake --build build -j "$jobs"

# A few seconds per fuzz target (built in build-fuzz/, one line each):
# enough to catch a parser that breaks on the seeds or near them;
# fuzz/run.sh 600 searches for real. They run first, so that the tests'
# summary is what this script ends with.
if [ -x fuzz/run.sh ]; then
  ORV_FUZZ_OPTIMIZE=${ORV_FUZZ_OPTIMIZE:--O0} fuzz/run.sh "${ORV_FUZZ_SECONDS:-4}"
fi

ctest --test-dir build --output-on-failure -j "$jobs" --timeout 300
