#!/usr/bin/env bash
# The .deb as a user gets it: made by CPack from the build, unpacked with
# dpkg -x into a scratch root (no installation on this machine), both
# programs started from there with an empty home folder. With MPI_PACKAGE
# set to 1 the build makes meshwright-mpi too: its own package, which
# meshwright's does not need, run by mpirun from the same root.
#   install_test.sh BUILD_DIR GEN_TOWN [MPI_PACKAGE]
set -euo pipefail
build="$(cd "$1" && pwd)"
gen_town="$2"
mpi_package="${3:-0}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
# The messages checked below are the English ones, whatever language the
# environment of the suite asks for.
export LANGUAGE=en

# The package, with its Depends from the libraries the programs link.
(cd "$build" && cpack -G DEB -B "$work/pkg" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log" >&2; fail "cpack"; }
deb="$(ls "$work"/pkg/meshwright_*.deb)"
depends="$(dpkg-deb -f "$deb" Depends)"
echo "Depends: $depends"
for d in libqt6widgets6 libqt6webenginewidgets6 libarmadillo libpugixml libc6 libqt6webenginecore6-bin qt6-qpa-plugins qt6-translations-l10n; do
  grep -q "$d" <<<"$depends" || fail "Depends lacks $d"
done

contents="$(dpkg-deb -c "$deb")"
if grep -q 'usr/bin/meshwright-mpi$' <<<"$contents"; then fail "meshwright-mpi in the desktop package"; fi
if grep -q libopenmpi <<<"$depends"; then fail "the desktop package depends on Open MPI"; fi

root="$work/root"
dpkg -x "$deb" "$root"
if [ "$mpi_package" = 1 ]; then
  mpi_deb="$(ls "$work"/pkg/meshwright-mpi_*.deb)"
  mpi_depends="$(dpkg-deb -f "$mpi_deb" Depends)"
  echo "meshwright-mpi Depends: $mpi_depends"
  for d in libopenmpi openmpi-bin libarmadillo libpugixml libc6; do
    grep -q "$d" <<<"$mpi_depends" || fail "meshwright-mpi Depends lacks $d"
  done
  dpkg -x "$mpi_deb" "$root"
  for f in usr/bin/meshwright-mpi usr/share/doc/meshwright-mpi/copyright; do
    [ -e "$root/$f" ] || fail "missing $f"
  done
elif ls "$work"/pkg/meshwright-mpi_*.deb >/dev/null 2>&1; then
  fail "a meshwright-mpi package from a build without it"
fi
for f in usr/bin/meshwright usr/bin/meshwright-cli \
         usr/share/meshwright/meshwright-defaults.ini \
         usr/share/meshwright/docs/SB_Meshwright_EN001.pdf usr/share/meshwright/docs/SB_Meshwright_DE001.pdf \
         usr/share/meshwright/docs/Licence-de-en-fr.pdf \
         usr/share/applications/meshwright.desktop usr/share/mime/packages/meshwright.xml \
         usr/share/icons/hicolor/16x16/apps/meshwright.png usr/share/icons/hicolor/512x512/apps/meshwright.png \
         usr/share/icons/hicolor/scalable/apps/meshwright.svg usr/share/doc/meshwright/copyright; do
  [ -e "$root/$f" ] || fail "missing $f"
done
desktop-file-validate "$root/usr/share/applications/meshwright.desktop" || fail "desktop entry"
grep -qx 'Exec=meshwright %f' "$root/usr/share/applications/meshwright.desktop" || fail "Exec line"
if grep -rIl -e "$build" "$root/usr/share"; then fail "a build path in the installed data"; fi

# An empty home: nothing from this machine's user settings.
export HOME="$work/home"
mkdir -p "$HOME"
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_RUNTIME_DIR
export PATH="$root/usr/bin:$PATH"

# The command line simulates a small town.
"$gen_town" "$work/town.mwp" --nodes 12 --candidates 2 --seed 7 --radius 150 >/dev/null
(cd "$work" && meshwright-cli simulate town.mwp --json >"$work/run.json" 2>"$work/run.err") || fail "meshwright-cli simulate"
grep -q '"row": 0,' "$work/run.json" || { cat "$work/run.json" >&2; fail "no result row"; }
[ "$(command -v meshwright-cli)" = "$root/usr/bin/meshwright-cli" ] || fail "not the unpacked program"
if [ "$mpi_package" = 1 ]; then
  # Two processes on this machine give the bytes of the one-process run.
  if [ "$(id -u)" = 0 ]; then export OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1; fi
  [ "$(command -v meshwright-mpi)" = "$root/usr/bin/meshwright-mpi" ] || fail "not the unpacked meshwright-mpi"
  (cd "$work" && mpirun -np 2 --oversubscribe --timeout 100 meshwright-mpi town.mwp --json \
     >"$work/mpi.json" 2>"$work/mpi.err") || { cat "$work/mpi.err" >&2; fail "meshwright-mpi under mpirun"; }
  cmp -s "$work/run.json" "$work/mpi.json" || fail "meshwright-mpi's output differs from meshwright-cli's"
fi

# The desktop program comes up offscreen, draws its window and ends by
# itself (no dialog waits before the window exists).
QT_QPA_PLATFORM=offscreen MW_GRAB_WINDOW="$work/window.png" MW_GRAB_DELAY_MS=3000 \
  timeout 120 meshwright --map-source offline "$work/town.mwp" >"$work/gui.log" 2>&1 ||
  { cat "$work/gui.log" >&2; fail "meshwright did not end by itself"; }
[ "$(head -c 8 "$work/window.png" | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ] || fail "no window picture"
if grep -q "defaults file" "$work/gui.log"; then cat "$work/gui.log" >&2; fail "defaults not found"; fi
conf="$HOME/.config/Velmora AG/Meshwright.conf"
[ -f "$conf" ] || fail "no user settings written"
grep -qx 'InstallPath=docs' "$conf" || { cat "$conf" >&2; fail "install path"; }
# What the installed program wrote names neither the build nor the place it
# was unpacked to.
if grep -rIl -e "$build" -e "$root" "$HOME"; then fail "an absolute path of the build or the tree in the home folder"; fi
# Without its defaults file the program still comes up, says so on its error
# output and in a message that waits for nothing, and ends by itself.
rm "$root/usr/share/meshwright/meshwright-defaults.ini"
rm -rf "$HOME" && mkdir -p "$HOME"
QT_QPA_PLATFORM=offscreen MW_GRAB_WINDOW="$work/window2.png" MW_GRAB_DELAY_MS=3000 \
  timeout 120 meshwright --map-source offline >"$work/gui2.log" 2>&1 ||
  { cat "$work/gui2.log" >&2; fail "meshwright without defaults did not end by itself"; }
[ -s "$work/window2.png" ] || fail "no window without defaults"
grep -q "The defaults file \"$root/usr/share/meshwright/meshwright-defaults.ini\" is missing or damaged" "$work/gui2.log" ||
  { cat "$work/gui2.log" >&2; fail "no message about the missing defaults"; }
echo "package test passed"
