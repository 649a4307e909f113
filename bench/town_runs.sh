#!/bin/bash
# Whole-run figures of meshwright-cli simulate on generated towns: N = 50,
# 100, 200 nodes, 8 candidates, set sizes 1 ... 2, one thread against all
# hardware threads, three runs each. The JSON of both thread counts must be
# identical. Usage: bench/town_runs.sh [BUILD_DIR] (default: build).
set -euo pipefail
BUILD=${1:-build}
CLI=$BUILD/cli/meshwright-cli
GEN=$BUILD/bench/gen_town
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT
for n in 50 100 200; do
  # The radius grows with sqrt(N) so that every town has the same density.
  radius=$(awk -v n="$n" 'BEGIN { printf "%d", 100 * sqrt(n / 50) + 0.5 }')
  "$GEN" "$OUT/town$n.mwp" --nodes "$n" --candidates 8 --radius "$radius" > /dev/null
  for threads in 1 0; do
    for rep in 1 2 3; do
      /usr/bin/time -o "$OUT/time" -f "N=$n threads=$threads run=$rep wall=%es user=%Us sys=%Ss rss=%MKB" \
        "$CLI" simulate "$OUT/town$n.mwp" --max 2 --threads "$threads" --json > "$OUT/out$n-$threads.json" 2> /dev/null
      cat "$OUT/time"
    done
  done
  if cmp -s "$OUT/out$n-1.json" "$OUT/out$n-0.json"; then echo "N=$n: identical JSON"; else echo "N=$n: JSON DIFFERS"; fi
done
