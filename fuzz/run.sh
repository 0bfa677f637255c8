#!/bin/sh
# Builds the fuzz targets with clang (libFuzzer, ASan, UBSan) in a build
# directory of their own and runs each for SECONDS (default 20), with inputs
# up to 1 MiB, printing one line per target. Exits non-zero when a target
# finds a crash, a leak or undefined behaviour, showing the end of its log;
# the input that did it is left in the build's fuzz/artifacts folder.
#
#   fuzz/run.sh [SECONDS]            e.g. fuzz/run.sh 600 for ten minutes each
#   ORV_FUZZ_BUILD=/path fuzz/run.sh  to choose the build directory
#   ORV_FUZZ_TARGETS="deliver mimefile" fuzz/run.sh  to run only these targets
set -eu
seconds=${1:-20}
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ORV_FUZZ_BUILD:-$root/build-fuzz}
targets=${ORV_FUZZ_TARGETS:-"container response http tunnel settings operations deliver mimefile incoming outgoing sendmail cardtext"}

# Line tables are enough for the sanitizers' reports; -O1 keeps the targets
# fast enough for long runs and builds faster than -O2
# (ORV_FUZZ_OPTIMIZE=-O0 builds faster still, for runs of a few seconds).
optimize=${ORV_FUZZ_OPTIMIZE:--O1}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$optimize -g1 -DNDEBUG" \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DORV_FUZZ=ON -DORV_SANITIZE=address >/dev/null
programs=fuzz_seeds
for target in $targets; do programs="$programs fuzz_$target"; done
# shellcheck disable=SC2086
cmake --build "$build" --target $programs -j "${ORV_JOBS:-$(nproc)}"

work="$build/fuzz"
mkdir -p "$work/corpus" "$work/artifacts"
"$work/fuzz_seeds" "$work/corpus"

# One line per target; a target's own output goes to its log
# (fuzz/logs/TARGET.log), which is shown when it finds something.
mkdir -p "$work/logs"
for target in $targets; do
  log="$work/logs/$target.log"
  if ! "$work/fuzz_$target" -max_total_time="$seconds" -max_len=1048576 -print_final_stats=1 \
    -artifact_prefix="$work/artifacts/$target-" "$work/corpus/$target" >"$log" 2>&1; then
    tail -n 60 "$log"
    echo "fuzz_$target: a finding, see $log and $work/artifacts/" >&2
    exit 1
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  echo "fuzz_$target: ${runs:-?} runs in $seconds s, no findings"
done
