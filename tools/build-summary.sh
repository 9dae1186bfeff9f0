#!/usr/bin/env bash
# Prints what the build cost: compile CPU time summed over ninja's steps, the ten slowest steps, and
# (when given) how long the tests took. Reads the .ninja_log of the build folder.
set -euo pipefail
build="${1:?build folder}"
test_seconds="${2:-}"
log="$build/.ninja_log"
[ -f "$log" ] || { echo "Build summary: no $log"; exit 0; }
steps=$(mktemp)
trap 'rm -f "$steps"' EXIT
# The last record of each output wins (a rebuilt step replaces its older record); one command with
# several outputs is counted once.
awk -F'\t' -v steps="$steps" '
  NR == 1 { next }
  { last[$4] = $1 "\t" $2 "\t" $5 }
  END {
    for (o in last) {
      split(last[o], f, "\t")
      key = f[1] "\t" f[3]
      if (key in seen) continue
      seen[key] = 1
      n++
      ms = f[2] - f[1]
      total += ms
      if (o ~ /\.(o|gch)$/) compile += ms
      if (f[2] > wall) wall = f[2]
      printf "%d\t%s\n", ms, o > steps
    }
    printf "Build summary: %d steps; compile CPU time %.1f min, all steps %.1f min; %.1f min of wall time\n",
      n, compile / 60000, total / 60000, wall / 60000
  }' "$log"
echo "Ten slowest steps:"
sort -rn -o "$steps" "$steps"
awk -F'\t' 'NR <= 10 { printf "  %6.1f s  %s\n", $1 / 1000, $2 }' "$steps"
if [ -n "$test_seconds" ]; then
  echo "Tests: ${test_seconds} s of wall time."
fi
