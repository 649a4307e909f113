#!/usr/bin/env bash
# Whole-run figures of meshwright-mpi against one meshwright-cli process
# with all threads, on the town of gen_town with 1,000 nodes and 20
# candidates, set sizes 1 ... 3 (1,350 sets):
#
#   bench/mpi_runs.sh [BUILD_DIR]
#
# For R = 1, 2, 4 processes each gets floor(cores / R) threads. Prints the
# wall time of every run, the efficiency t(one process) / t(R processes),
# and checks that the outputs are the same bytes. The machine load is
# printed before and after, as the figures depend on it. Environment:
# NODES, CANDIDATES, RADIUS, MAX (the town and the largest set size), RANKS,
# REPS (runs of each, the fastest counts).
set -euo pipefail
BUILD=${1:-build}
CLI=$BUILD/cli/meshwright-cli
MPI=$BUILD/cli/meshwright-mpi
GEN=$BUILD/bench/gen_town
NODES=${NODES:-1000}
CANDIDATES=${CANDIDATES:-20}
RADIUS=${RADIUS:-600}
MAX=${MAX:-3}
RANKS=${RANKS:-"1 2 4"}
REPS=${REPS:-1}
[ -x "$MPI" ] || { echo "no $MPI: configure with MPI found (libopenmpi-dev)" >&2; exit 1; }
if [ "$(id -u)" = 0 ]; then export OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1; fi
CORES=$(nproc)
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT
"$GEN" "$OUT/town.mwp" --nodes "$NODES" --candidates "$CANDIDATES" --radius "$RADIUS" > /dev/null
echo "town: $NODES nodes, $CANDIDATES candidates, radius ${RADIUS} m, set sizes 1 ... $MAX; cores: $CORES"
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"

# The fastest of REPS runs of a command, in seconds.
best() {
  local out=$1; shift
  local t best=
  for _ in $(seq "$REPS"); do
    local s=$(date +%s.%N)
    "$@" > "$out" 2> "$out.err"
    t=$(echo "$(date +%s.%N) - $s" | bc -l)
    if [ -z "$best" ] || (( $(echo "$t < $best" | bc -l) )); then best=$t; fi
  done
  printf '%.2f' "$best"
}

t1=$(best "$OUT/one.json" "$CLI" simulate "$OUT/town.mwp" --max "$MAX" --threads "$CORES" --json)
echo "one process x $CORES threads: ${t1} s"
for r in $RANKS; do
  threads=$(( CORES / r ))
  (( threads >= 1 )) || threads=1
  t=$(best "$OUT/mpi-$r.json" mpirun -np "$r" --oversubscribe --bind-to none "$MPI" "$OUT/town.mwp" --max "$MAX" \
        --threads "$threads" --json)
  same=same; cmp -s "$OUT/one.json" "$OUT/mpi-$r.json" || same=DIFFERENT
  printf '%d processes x %d threads: %s s, efficiency %.3f, output %s\n' "$r" "$threads" "$t" \
    "$(echo "$t1 / $t" | bc -l)" "$same"
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
