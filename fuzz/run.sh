#!/bin/sh
# Builds the fuzz targets with clang (libFuzzer, ASan, UBSan) in a build
# directory of their own and runs each for SECONDS (default 20). Exits
# non-zero when a target finds a crash, a leak or undefined behaviour; the
# input that did it is left in the build's fuzz/artifacts folder.
#
#   fuzz/run.sh [SECONDS]            e.g. fuzz/run.sh 600 for ten minutes each
#   ORV_FUZZ_BUILD=/path fuzz/run.sh  to choose the build directory
set -eu
seconds=${1:-20}
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ORV_FUZZ_BUILD:-$root/build-fuzz}

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DORV_FUZZ=ON -DORV_SANITIZE=address >/dev/null
cmake --build "$build" --target fuzz_container fuzz_response fuzz_http fuzz_seeds -j "${ORV_JOBS:-$(nproc)}"

work="$build/fuzz"
mkdir -p "$work/corpus/container" "$work/corpus/response" "$work/corpus/http" "$work/artifacts"
"$work/fuzz_seeds" "$work/corpus/container" "$work/corpus/response" "$work/corpus/http"

for target in container response http; do
  # A service request may carry a body of 1 MiB and more.
  length=""
  if [ "$target" = http ]; then length="-max_len=1048576"; fi
  echo "== fuzz_$target for $seconds s"
  "$work/fuzz_$target" -max_total_time="$seconds" $length -print_final_stats=1 \
    -artifact_prefix="$work/artifacts/$target-" "$work/corpus/$target"
done
echo "== no findings"
