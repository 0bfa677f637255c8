#!/usr/bin/env bash
# Builds and runs every test under AddressSanitizer + UndefinedBehaviorSanitizer
# (build-asan/) and the threaded integration tests (the service's and the
# client's against it) under ThreadSanitizer
# (build-tsan/).
# Set ORV_SKIP_DEPS=1 to skip the package installation, ORV_JOBS=N to build
# and test with N jobs (default: every core this process may use).
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${ORV_SKIP_DEPS:-0}" != 1 ]; then
  scripts/install-deps.sh
fi

jobs=${ORV_JOBS:-$(nproc)}
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/scripts/tsan-suppressions.txt"
for kind in address thread; do
  dir=build-$([ "$kind" = address ] && echo asan || echo tsan)
  # Line tables are enough for the sanitizers' reports and build faster.
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g1" \
    -DORV_SANITIZE="$kind" >/dev/null
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 600
done
