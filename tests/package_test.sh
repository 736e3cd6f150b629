#!/usr/bin/env bash
# The Debian package builds from this build folder: CPack makes it, the files land where the install puts
# them, and the dependencies come from the libraries the binary links (./rumble package makes the real
# one, laid out as a game, and runs lintian on it).
#   package_test.sh BUILD_DIR
set -euo pipefail
build=${1:?build dir}
scratch=$(mktemp -d "${TMPDIR:-/tmp}/rumble-package.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
fail() {
  echo "package test: $*" >&2
  exit 1
}

(cd "$build" && cpack -G DEB -B "$scratch" >"$scratch/cpack.log" 2>&1) || fail "cpack failed: $(cat "$scratch/cpack.log")"
deb=$(ls "$scratch"/street-rumble_*.deb 2>/dev/null) || fail "no package made"
files=$(dpkg-deb -c "$deb" | awk '{print $6}')
for f in ./usr/bin/rumble ./usr/share/street-rumble/LevelDetails/lvl1.json \
  ./usr/share/applications/street-rumble.desktop ./usr/share/icons/hicolor/48x48/apps/street-rumble.png \
  ./usr/share/man/man6/rumble.6.gz ./usr/share/doc/street-rumble/copyright; do
  grep -qxF "$f" <<<"$files" || fail "the package lacks $f"
done
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libsdl2-2.0-0 libbullet libsqlite3-0 libcurl4 libgl1; do
  grep -qF "$lib" <<<"$depends" || fail "the package does not depend on $lib: $depends"
done
echo "package test: passed ($(basename "$deb"))"
