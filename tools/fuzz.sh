#!/usr/bin/env bash
# Builds the libFuzzer targets (Tests/Fuzz) with clang 14 into ./build-fuzz and runs each on its seed
# corpus for a number of seconds. Installs clang-14 and libclang-rt-14-dev (libFuzzer and the
# sanitizer runtimes) when they are missing; the normal build needs neither, so tools/deps.sh does not
# list them.
#
# Usage: tools/fuzz.sh [seconds per target, default 60] [target...]   (default: every target)
# PRYX_FUZZ_PARALLEL targets run at once (default 3), PRYX_FUZZ_BUILD_JOBS compile jobs (default nproc).
# Inputs that found new paths are kept in build-fuzz/corpus/<target>; crashing, leaking or hanging
# inputs land in build-fuzz/findings/ and make the script fail.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-60}"
[ $# -gt 0 ] && shift
all=(FuzzProjectLoad FuzzMidiImport FuzzWavReader FuzzEffectMetadata FuzzSettingsXml)
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=("${all[@]}")
parallel="${PRYX_FUZZ_PARALLEL:-3}"

bash "$root/tools/deps.sh" clang-14 libclang-rt-14-dev

export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1
build="$root/build-fuzz"
# -O1 is the usual level for fuzzing: it keeps the instrumented build quick and the reports exact.
CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_C_FLAGS_RELEASE="-O1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELEASE="-O1 -DNDEBUG" -DPRYX_HOST_VST2=ON -DPRYX_FUZZ=ON -DPRYX_BUILD_TESTS=OFF -DPRYX_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" --target pryx_fuzz --parallel "${PRYX_FUZZ_BUILD_JOBS:-$(nproc)}"

# A fresh home for every run: the program's folders never land in the real one.
run="$build/run"
rm -rf "$run"
mkdir -p "$run"/{home,config,data,cache,runtime,tmp} "$build/findings"
export HOME="$run/home" XDG_CONFIG_HOME="$run/config" XDG_DATA_HOME="$run/data" XDG_CACHE_HOME="$run/cache"
export XDG_RUNTIME_DIR="$run/runtime" TMPDIR="$run/tmp"
chmod 700 "$run/runtime"

# Seeds are made by the code under test (and the text ones kept in the tree), fresh every run.
seeds="$run/seeds"
# What the program keeps until exit is no finding here; the fuzzers themselves check for leaks.
ASAN_OPTIONS=detect_leaks=0 "$build/bin/PryxFuzzSeeds" "$seeds"
mkdir -p "$seeds/FuzzEffectMetadata" "$seeds/FuzzSettingsXml"
cp "$root"/Tests/Fuzz/Seeds/metadata/* "$seeds/FuzzEffectMetadata/"
cp "$root"/Tests/Fuzz/Seeds/settings/* "$seeds/FuzzSettingsXml/"

fuzz_one() {
  local target="$1" rc=0
  mkdir -p "$build/corpus/$target" "$seeds/$target"
  "$build/bin/$target" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$build/findings/$target-" "$build/corpus/$target" "$seeds/$target" \
    >"$run/$target.log" 2>&1 || rc=$?
  echo "$rc" >"$run/$target.rc"
}

for target in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do
    wait -n || true
  done
  fuzz_one "$target" &
done
wait

failed=0
for target in "${targets[@]}"; do
  rc=$(cat "$run/$target.rc")
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$run/$target.log" | grep -o '[0-9]*$' || echo "?")
  if [ "$rc" -eq 0 ]; then
    echo "$target: ${seconds}s, $execs inputs, no finding"
  else
    failed=1
    echo "$target: FAILED (exit $rc) after $execs inputs; log $run/$target.log"
    grep -m3 -E 'ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error|SUMMARY' "$run/$target.log" || true
  fi
done
exit "$failed"
