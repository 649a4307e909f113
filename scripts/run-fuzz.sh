#!/usr/bin/env bash
# Runs every fuzz target of a fuzzing build for a given time each.
#   scripts/run-fuzz.sh BUILD_FOLDER SECONDS
# The seed corpus of a target (fuzz/corpus/<name>) is read, new inputs go to
# BUILD_FOLDER/fuzz/work/<name>, crashing inputs to BUILD_FOLDER/fuzz/artifacts.
# Exits non-zero when a target found a crash (or could not run).
set -uo pipefail
build="$1"
seconds="${2:-60}"
here="$(cd "$(dirname "$0")/.." && pwd)"
status=0
mkdir -p "$build/fuzz/artifacts"
for target in project_file results_file di_file string_database; do
  exe="$build/fuzz/fuzz_$target"
  work="$build/fuzz/work/$target"
  log="$build/fuzz/$target.log"
  mkdir -p "$work"
  if ! "$exe" -help=1 >/dev/null 2>&1; then
    # Built with the plain corpus driver: no libFuzzer runtime.
    echo "fuzz_$target: no libFuzzer; running the corpus only"
    "$exe" "$here/fuzz/corpus/$target" || status=1
    continue
  fi
  "$exe" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$build/fuzz/artifacts/$target-" "$work" "$here/fuzz/corpus/$target" >"$log" 2>&1
  rc=$?
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1)
  corpus=$(ls "$work" | wc -l)
  if [ $rc -eq 0 ]; then
    echo "fuzz_$target: ${runs:-?} executions in ${seconds} s, no crash; $corpus new inputs in $work"
  else
    echo "fuzz_$target: FAILED (exit $rc) after ${runs:-?} executions; see $log and $build/fuzz/artifacts"
    status=1
  fi
done
exit $status
