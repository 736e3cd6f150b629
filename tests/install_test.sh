#!/usr/bin/env bash
# The install runs with the source tree out of reach: install into a scratch prefix, move the prefix
# elsewhere (the data is found relative to the binary, not where the install put it), hide the source
# tree's assets behind an empty folder, and play level 1 headless with the bot to its complete screen.
#   install_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=${1:?build dir}
src=${2:?source dir}
scratch=$(mktemp -d "${TMPDIR:-/tmp}/rumble-install.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
fail() {
  echo "install test: $*" >&2
  exit 1
}

cmake --install "$build" --prefix "$scratch/prefix" >/dev/null
mv "$scratch/prefix" "$scratch/moved"
p=$scratch/moved

# What the desktop and the man page reader look for.
for f in bin/rumble share/street-rumble/LevelDetails/lvl1.json share/applications/street-rumble.desktop \
  share/man/man6/rumble.6.gz share/doc/street-rumble/copyright; do
  [ -f "$p/$f" ] || fail "missing $f"
done
for size in 16 22 24 32 48 64 128 256 512; do
  icon=$p/share/icons/hicolor/${size}x${size}/apps/street-rumble.png
  [ -f "$icon" ] || fail "missing the ${size}px icon"
  # A PNG whose header states the size it is filed under.
  read -r w h < <(python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24);
assert d[:8]==b"\x89PNG\r\n\x1a\n"; print(*struct.unpack(">II", d[16:24]))' "$icon") ||
    fail "the ${size}px icon is not a PNG"
  [ "$w" = "$size" ] && [ "$h" = "$size" ] || fail "the ${size}px icon is ${w}x${h}"
done
desktop-file-validate "$p/share/applications/street-rumble.desktop" || fail "the desktop entry does not validate"

# The game itself, in a mount namespace where the source tree's assets folder is empty. Where no namespace
# can be made (a container without the right), the run still proves the data was read from the install
# through its log line; it says which of the two it was.
mkdir -p "$scratch/empty" "$scratch/data"
play=("$p/bin/rumble" --headless --bot --level 1 --data-dir "$scratch/data")
export ASAN_OPTIONS=detect_leaks=0
if unshare -rm true 2>/dev/null; then
  out=$(unshare -rm sh -c 'mount --bind "$1" "$2" && shift 2 && exec "$@"' sh "$scratch/empty" "$src/assets" \
    "${play[@]}" 2>&1) || fail "the installed game failed: $out"
  echo "install test: played with the source tree's assets hidden"
else
  out=$("${play[@]}" 2>&1) || fail "the installed game failed: $out"
  echo "install test: no mount namespace here; the source tree's assets stayed visible"
fi
grep -qF "game data: $p/share/street-rumble" <<<"$out" || fail "the data was not read from the install: $out"
grep -qF "the level ended with the complete screen" <<<"$out" || fail "level 1 did not complete: $out"

# Without its data the installed game says where it looked, and does not reach back into the source tree.
rm -rf "$p/share/street-rumble"
out=$("${play[@]}" --frames 5 2>&1 || true)
grep -qF "no game data found (looked in $p/share/street-rumble)" <<<"$out" || fail "no clear line without data: $out"
echo "install test: passed"
