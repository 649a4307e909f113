#!/usr/bin/env bash
# Whole-run figures of meshwright-mpi against meshwright-cli on one machine,
# on the town of gen_town with 1,000 nodes and 20 candidates, set sizes
# 1 ... 3 (1,350 sets):
#
#   bench/mpi_runs.sh [BUILD_DIR]
#
# For R in RANKS, every process gets T = floor(cores / R) threads. Each such
# run is set against one meshwright-cli process with R x T threads (the same
# cores: the cost of the cluster mode) and with all cores. PREPARE names the
# ways the processes of a machine prepare a network (MW_MPI_PREPARE: shared,
# one copy per machine; each, one per process). The runs go round-robin,
# REPS rounds, and the fastest of each counts, so that a change of the
# machine's load hits all of them alike; the load is printed before and
# after, and the CPU time of each run beside its wall time (GNU time,
# Debian package time). Every output is checked to be the same bytes.
# PHASES=1 prints the phases and peak memory of every process of the last
# round's runs (MW_MPI_PHASES). Environment: NODES, CANDIDATES, RADIUS, MAX (the town and
# the largest set size), RANKS, PREPARE, REPS, PHASES.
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
PREPARE=${PREPARE:-shared}
REPS=${REPS:-3}
PHASES=${PHASES:-0}
[ -x "$MPI" ] || { echo "no $MPI: configure with MPI found (libopenmpi-dev)" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "no /usr/bin/time: install GNU time (Debian package time)" >&2; exit 1; }
if [ "$(id -u)" = 0 ]; then export OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1; fi
CORES=$(nproc)
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT
"$GEN" "$OUT/town.mwp" --nodes "$NODES" --candidates "$CANDIDATES" --radius "$RADIUS" > /dev/null
echo "town: $NODES nodes, $CANDIDATES candidates, radius ${RADIUS} m, set sizes 1 ... $MAX; cores: $CORES"
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"

declare -A best=() cpu=()
# Runs a command once as run KEY, output to $OUT/KEY.json; keeps its
# fastest wall time and its least CPU time (user + system of the command
# and every process it waited for: mpirun's are the ranks), in seconds. On
# a shared machine the CPU time moves less with the load than the wall time.
run() {
  local key=$1; shift
  local t u s c
  /usr/bin/time -f '%e %U %S' -o "$OUT/$key.time" "$@" > "$OUT/$key.json" 2> "$OUT/$key.err"
  read -r t u s < "$OUT/$key.time"
  c=$(echo "$u + $s" | bc -l)
  if [ -z "${best[$key]:-}" ] || (( $(echo "$t < ${best[$key]}" | bc -l) )); then best[$key]=$t; fi
  if [ -z "${cpu[$key]:-}" ] || (( $(echo "$c < ${cpu[$key]}" | bc -l) )); then cpu[$key]=$c; fi
}

threads_of() { local t=$(( CORES / $1 )); (( t >= 1 )) || t=1; echo "$t"; }
for rep in $(seq "$REPS"); do
  run "cli-$CORES" "$CLI" simulate "$OUT/town.mwp" --max "$MAX" --threads "$CORES" --json
  for r in $RANKS; do
    t=$(threads_of "$r")
    total=$(( r * t ))
    (( total == CORES )) || run "cli-$total" "$CLI" simulate "$OUT/town.mwp" --max "$MAX" --threads "$total" --json
    for mode in $PREPARE; do
      env_phases=()
      if [ "$PHASES" = 1 ] && [ "$rep" = "$REPS" ]; then env_phases=(-x MW_MPI_PHASES=1); fi
      run "mpi-$r-$mode" mpirun -np "$r" --oversubscribe --bind-to none -x MW_MPI_PREPARE="$mode" \
        "${env_phases[@]}" "$MPI" "$OUT/town.mwp" --max "$MAX" --threads "$t" --json
    done
  done
done

printf 'one process x %d threads: %.2f s, %.1f CPU-s\n' "$CORES" "${best[cli-$CORES]}" "${cpu[cli-$CORES]}"
for r in $RANKS; do
  t=$(threads_of "$r")
  total=$(( r * t ))
  if (( total != CORES )); then
    printf 'one process x %d threads: %.2f s, %.1f CPU-s\n' "$total" "${best[cli-$total]}" "${cpu[cli-$total]}"
  fi
  for mode in $PREPARE; do
    key="mpi-$r-$mode"
    same=same; cmp -s "$OUT/cli-$CORES.json" "$OUT/$key.json" || same=DIFFERENT
    printf '%d processes x %d threads, prepare %s: %.2f s, %.1f CPU-s; efficiency %.3f (CPU %.3f) against %d threads, %.3f against %d; output %s\n' \
      "$r" "$t" "$mode" "${best[$key]}" "${cpu[$key]}" "$(echo "${best[cli-$total]} / ${best[$key]}" | bc -l)" \
      "$(echo "${cpu[cli-$total]} / ${cpu[$key]}" | bc -l)" "$total" \
      "$(echo "${best[cli-$CORES]} / ${best[$key]}" | bc -l)" "$CORES" "$same"
    if [ "$PHASES" = 1 ]; then grep 'rank [0-9]*:' "$OUT/$key.err" | sed 's/^/  /'; fi
  done
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
