#!/usr/bin/env bash
# Registers a development build of Meshwright for the current user: the
# desktop entry (naming the program of the given build folder), the icon and
# the MIME types of project and results files (".mwp", ".mwr"), so that the
# desktop opens projects with it. An installed package brings its own entry
# in share/applications; this one overrides it while it names a program
# that exists. Usage:
#   scripts/register-desktop.sh [BUILD_DIR]
set -euo pipefail
build="${1:-build}"
src="$(cd "$(dirname "$0")/.." && pwd)"
entry="$build/shell/meshwright.desktop"
[ -f "$entry" ] || { echo "no $entry: build first" >&2; exit 1; }
data="${XDG_DATA_HOME:-$HOME/.local/share}"
mkdir -p "$data/applications" "$data/mime/packages"
cp "$entry" "$data/applications/meshwright.desktop"
cp "$src/resources/meshwright-mime.xml" "$data/mime/packages/meshwright.xml"
for n in 16 22 24 32 48 64 128 256 512; do
  mkdir -p "$data/icons/hicolor/${n}x$n/apps"
  cp "$src/resources/icons/meshwright-$n.png" "$data/icons/hicolor/${n}x$n/apps/meshwright.png"
done
mkdir -p "$data/icons/hicolor/scalable/apps"
cp "$src/resources/icons/meshwright.svg" "$data/icons/hicolor/scalable/apps/meshwright.svg"
command -v update-mime-database >/dev/null 2>&1 && update-mime-database "$data/mime" >/dev/null 2>&1 || true
command -v update-desktop-database >/dev/null 2>&1 && update-desktop-database "$data/applications" >/dev/null 2>&1 || true
if command -v xdg-mime >/dev/null 2>&1; then
  xdg-mime default meshwright.desktop application/x-meshwright-project >/dev/null 2>&1 || true
fi
exit 0
