#!/usr/bin/env bash
# Configures and builds everything into ./build with Ninja and ccache.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# Precompiled headers are only reused by ccache with this sloppiness.
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-12G}
build="$root/build"
# Configured every time so an existing build folder picks up the options too.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPRYX_HOST_VST2=ON -DPRYX_ASAN_PLUGIN_TESTS=ON "$@" >/dev/null
cmake --build "$build" --parallel "$(nproc)"
