#!/usr/bin/env bash
# Makes the PNG sizes of the program's icon from resources/icons/meshwright.svg
# (needs rsvg-convert, Debian package librsvg2-bin). The PNGs are committed:
# run this after changing the SVG and commit them with it.
set -euo pipefail
dir="$(cd "$(dirname "$0")/.." && pwd)/resources/icons"
for n in 16 22 24 32 48 64 128 256 512; do
  rsvg-convert -w "$n" -h "$n" "$dir/meshwright.svg" -o "$dir/meshwright-$n.png"
done
