#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite under a virtual display; ends with
# what the build and the tests cost.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/tools/deps.sh"
bash "$root/tools/build.sh"
cd "$root/build"
jobs=$(nproc)
started=$(date +%s)
rc=0
xvfb-run -a -s "-screen 0 1920x1080x24" ctest --output-on-failure --no-tests=error -j "$jobs" "$@" || rc=$?
# The summary only informs: it never decides the outcome.
bash "$root/tools/build-summary.sh" "$root/build" "$(( $(date +%s) - started ))" || true
exit "$rc"
