#!/usr/bin/env bash
# Checks C++ files against the project's .clang-format (clang-format 14).
#   scripts/check-format.sh [--fix] [FILE...]     the files given
#   scripts/check-format.sh [--fix] --base BASE   the files changed against BASE
#   scripts/check-format.sh [--fix] --all         every C++ file of the tree
# Without files or an option: the files changed against the merge base with
# main on a branch, else against HEAD~1. Prints each file that differs and
# exits 1 when there is one; --fix rewrites them in place instead.
set -euo pipefail
cd "$(dirname "$0")/.."
fix=0
mode=changed
base=""
files=()
while [ $# -gt 0 ]; do
  case "$1" in
    --fix) fix=1; shift ;;
    --all) mode=all; shift ;;
    --base) base="$2"; shift 2 ;;
    -h|--help) sed -n '2,9p' "$0"; exit 0 ;;
    *) mode=given; files+=("$1"); shift ;;
  esac
done
command -v clang-format >/dev/null || { echo "check-format: clang-format is not installed" >&2; exit 2; }
case "$mode" in
  all) mapfile -t files < <(git ls-files '*.cpp' '*.h') ;;
  changed)
    if [ -z "$base" ]; then
      if [ "$(git rev-parse --abbrev-ref HEAD)" != main ] && git rev-parse -q --verify main >/dev/null; then
        base="$(git merge-base HEAD main)"
      else
        base="HEAD~1"
      fi
    fi
    mapfile -t files < <(git diff --name-only --diff-filter=ACMR "$base" -- '*.cpp' '*.h') ;;
esac
[ ${#files[@]} -eq 0 ] && { echo "check-format: no C++ file to check"; exit 0; }
if [ "$fix" -eq 1 ]; then
  clang-format -i --style=file "${files[@]}"
  echo "check-format: ${#files[@]} files formatted"
  exit 0
fi
bad=()
for f in "${files[@]}"; do
  clang-format --style=file --dry-run --Werror "$f" >/dev/null 2>&1 || bad+=("$f")
done
if [ ${#bad[@]} -gt 0 ]; then
  printf 'check-format: not formatted: %s\n' "${bad[@]}"
  echo "check-format: ${#bad[@]} of ${#files[@]} files differ (scripts/check-format.sh --fix FILE... rewrites them)"
  exit 1
fi
echo "check-format: ${#files[@]} files match .clang-format"
