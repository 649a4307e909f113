#!/bin/bash
# Whole-run figures of meshwright-cli simulate on generated towns, 8
# candidates, set sizes 1 ... 2 (36 sets), one thread against all hardware
# threads, REPS runs each (default 3). The JSON of both thread counts must be
# identical.
#
# Usage: bench/town_runs.sh [BUILD_DIR] [REFERENCE_CLI]
#   BUILD_DIR      default build
#   REFERENCE_CLI  another meshwright-cli (for instance a copy built from an
#                  earlier commit), run on the same towns in the same loop so
#                  that both see the same machine load; its JSON is compared
#                  with this build's.
# Environment: TOWNS="N:RADIUS ..." (default: 50, 100 and 200 nodes at one
# density, and 200 nodes within 320 m), REPS, THREADS="1 0".
set -euo pipefail
BUILD=${1:-build}
REF=${2:-}
CLI=$BUILD/cli/meshwright-cli
GEN=$BUILD/bench/gen_town
TOWNS=${TOWNS:-"50:100 100:141 200:200 200:320"}
REPS=${REPS:-3}
THREADS=${THREADS:-"1 0"}
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT
echo "cores: $(nproc), load before: $(cut -d' ' -f1-3 /proc/loadavg)"
for town in $TOWNS; do
  n=${town%%:*}
  radius=${town##*:}
  name="N=$n r=${radius}m"
  "$GEN" "$OUT/town.mwp" --nodes "$n" --candidates 8 --radius "$radius" > /dev/null
  for threads in $THREADS; do
    for rep in $(seq "$REPS"); do
      for which in new ref; do
        prog=$CLI
        if [ "$which" = ref ]; then
          [ -n "$REF" ] || continue
          prog=$REF
        fi
        /usr/bin/time -o "$OUT/time" -f "$name $which threads=$threads run=$rep wall=%es user=%Us sys=%Ss rss=%MKB" \
          "$prog" simulate "$OUT/town.mwp" --max 2 --threads "$threads" --json > "$OUT/$which-$threads.json" 2> /dev/null
        cat "$OUT/time"
      done
    done
  done
  first=${THREADS%% *}
  for threads in $THREADS; do
    if ! cmp -s "$OUT/new-$first.json" "$OUT/new-$threads.json"; then echo "$name: JSON DIFFERS between thread counts"; fi
  done
  if [ -n "$REF" ]; then
    if cmp -s "$OUT/new-$first.json" "$OUT/ref-$first.json"; then echo "$name: same JSON as the reference"; else echo "$name: JSON differs from the reference"; fi
  fi
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
