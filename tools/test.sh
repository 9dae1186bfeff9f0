#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite under a virtual display.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/tools/deps.sh"
bash "$root/tools/build.sh"
cd "$root/build"
jobs=$(nproc)
exec xvfb-run -a -s "-screen 0 1920x1080x24" ctest --output-on-failure --no-tests=error -j "$jobs" "$@"
