#!/usr/bin/env bash
# Runs clang-tidy with the project's .clang-tidy on the C++ files changed
# against a base commit, using the compile commands of a configured and built
# build folder (the generated headers must exist). A changed header is
# checked through the source file of the same name.
#   scripts/check-tidy.sh [--build DIR] [BASE]
# BASE: default $MW_TIDY_BASE, else the merge base with main on a branch,
# else HEAD~1. JOBS (default 3) files are checked at once. With
# MW_TIDY_MAX_FILES set, more changed files than that are not checked (a
# change of the whole tree's layout) and the script says so.
# Exit 1 when clang-tidy reports an error (the checks of WarningsAsErrors);
# warnings are printed for the author to fix or to justify.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build="$2"; shift 2 ;;
    -h|--help) sed -n '2,14p' "$0"; exit 0 ;;
    *) break ;;
  esac
done
base="${1:-${MW_TIDY_BASE:-}}"
if [ -z "$base" ]; then
  if [ "$(git rev-parse --abbrev-ref HEAD)" != main ] && git rev-parse -q --verify main >/dev/null; then
    base="$(git merge-base HEAD main)"
  else
    base="HEAD~1"
  fi
fi
db="$build/compile_commands.json"
[ -f "$db" ] || { echo "check-tidy: no $db (configure and build first)" >&2; exit 2; }
command -v clang-tidy >/dev/null || { echo "check-tidy: clang-tidy is not installed" >&2; exit 2; }

files=()
while IFS= read -r f; do
  case "$f" in
    *.h) f="${f%.h}.cpp" ;;
  esac
  [ -f "$f" ] || continue
  # Only files the build compiles (fuzz targets, for one, have their own build).
  grep -qF "\"file\": \"$(pwd)/$f\"" "$db" || continue
  files+=("$f")
done < <(git diff --name-only --diff-filter=ACMR "$base" -- '*.cpp' '*.h' | sort -u)
# The same source named through its header and itself once.
mapfile -t files < <(printf '%s\n' "${files[@]}" | sort -u | sed '/^$/d')

if [ ${#files[@]} -eq 0 ]; then
  echo "check-tidy: no C++ file of the build changed against $base"
  exit 0
fi
if [ -n "${MW_TIDY_MAX_FILES:-}" ] && [ ${#files[@]} -gt "$MW_TIDY_MAX_FILES" ]; then
  echo "check-tidy: ${#files[@]} files changed against $base, more than $MW_TIDY_MAX_FILES: not checked here;"
  echo "            run scripts/check-tidy.sh $base on a machine with time for it"
  exit 0
fi
echo "check-tidy: ${#files[@]} files changed against $base"
# GCC's warning options that clang does not know are not clang-tidy's concern.
printf '%s\n' "${files[@]}" |
  xargs -P "${JOBS:-3}" -I{} sh -c 'clang-tidy -p "$1" --quiet --extra-arg=-Wno-unknown-warning-option "$2" 2>/dev/null || { echo "check-tidy: errors in $2" >&2; exit 1; }' _ "$build" {}
