#!/bin/bash
# Phases of runs on gen_town towns of growing size (radius growing with the
# square root of the node count, the density of bench/town_runs.sh), each
# with one thread and with all: channel, metrics, minimum cut, routing
# passes and candidate sets (bench_scaling), wall time and peak memory of
# each process (farm-bench when it is installed, else /usr/bin/time).
#
# Usage: bench/scale_runs.sh [BUILD_DIR]
# Environment: SIZES (default "500 1000 2000 5000 10000"), CANDIDATES (20),
# MAX_SET (2), THREADS ("1 0"; 0 = all hardware threads), ONE_THREAD_UP_TO
# (largest town run on one thread, default 5000: the passes grow with N^3).
set -euo pipefail
BUILD=${1:-build}
GEN=$BUILD/bench/gen_town
BENCH=$BUILD/bench/bench_scaling
SIZES=${SIZES:-"500 1000 2000 5000 10000"}
CANDIDATES=${CANDIDATES:-20}
MAX_SET=${MAX_SET:-2}
THREADS=${THREADS:-"1 0"}
ONE_THREAD_UP_TO=${ONE_THREAD_UP_TO:-5000}
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT
echo "cores: $(nproc), load before: $(cut -d' ' -f1-3 /proc/loadavg)"
for n in $SIZES; do
  radius=$(awk -v n="$n" 'BEGIN { printf "%.0f", 100 * sqrt(n / 50) }')
  "$GEN" "$OUT/town.mwp" --nodes "$n" --candidates "$CANDIDATES" --radius "$radius" > /dev/null
  for threads in $THREADS; do
    if [ "$threads" = 1 ] && [ "$n" -gt "$ONE_THREAD_UP_TO" ]; then continue; fi
    log="$OUT/bench-$n-$threads.log"
    echo "== N=$n radius=${radius}m candidates=$CANDIDATES sets 1..$MAX_SET threads=$threads"
    if command -v farm-bench > /dev/null; then
      MW_TOWN="$OUT/town.mwp" MW_MAX_SET="$MAX_SET" farm-bench -n 1 --warmup 0 --timeout 3600 -- \
        sh -c "exec $BENCH --benchmark_filter='BM_RunPhases/$threads/' >> $log 2>&1" | grep -E "wall|peak|load|c/" || true
    else
      MW_TOWN="$OUT/town.mwp" MW_MAX_SET="$MAX_SET" /usr/bin/time -f "wall=%es peak=%MKB" \
        "$BENCH" --benchmark_filter="BM_RunPhases/$threads/" >> "$log" 2>&1
      tail -1 "$log"
    fi
    grep -o "accepted=.*" "$log" | tr ' ' '\n' | grep -E "_s=|peak|cut=|weak=" | tr '\n' ' '
    echo
  done
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
