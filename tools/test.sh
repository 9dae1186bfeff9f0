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
# A build that registered no tests must not pass for a green run.
if [ $# -eq 0 ] && ctest -N | grep -q "^Total Tests: 0$"; then
  echo "No tests are registered." >&2
  rc=1
fi
screen=(-s "-screen 0 1920x1080x24")
# Tests that drive windows through keyboard focus and menus run one at a time on a display of their
# own, beside the rest: a window of a test running in parallel would take their focus.
display_log="$(mktemp)"
xvfb-run -a "${screen[@]}" ctest --output-on-failure --no-tests=ignore -j 1 -L own_display "$@" >"$display_log" 2>&1 &
display_run=$!
sleep 2 # lets the first server take its display number before the second looks for one
xvfb-run -a "${screen[@]}" ctest --output-on-failure --no-tests=ignore -j "$jobs" -LE own_display "$@" || rc=$?
wait "$display_run" || rc=$?
cat "$display_log"
rm -f "$display_log"
# The summary only informs: it never decides the outcome.
bash "$root/tools/build-summary.sh" "$root/build" "$(( $(date +%s) - started ))" || true
exit "$rc"
