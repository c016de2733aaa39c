#!/usr/bin/env bash
# The Debian package as a player gets it: built by CPack from this build, unpacked into a
# scratch root (dpkg -x), its launcher entry, AppStream file and icons checked, the game
# started from the entry's command line in a window (Xvfb) playing stage 1's replay to the
# clear, with the progress saved in the player's data folder; then the tree is moved and
# the moved game clears the stage again, headless.
#   package_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

# The highest unlocked stage in a save file, read without touching it.
cleared_stage() { sqlite3 -readonly "$1" "SELECT value FROM prefs WHERE key = 'clearStage'" 2>/dev/null; }

if [ "${1:-}" = --windowed ]; then
  # Under xvfb-run: the launcher's command with the replay, ended (as the player would end
  # it) once the save file holds stage 2, so no frame count is guessed for a window whose
  # frames run as fast as the machine draws.
  shift
  output=$1 store=$2 replay=$3
  shift 3
  "$@" --play 1 --replay "$replay" --frames 100000 >"$output" 2>&1 &
  game=$!
  for _ in $(seq 1200); do
    [ "$(cleared_stage "$store")" = 2 ] && break
    kill -0 $game 2>/dev/null || break
    sleep 0.1
  done
  kill -TERM $game 2>/dev/null || true
  wait $game
  exit $?
fi

build=$1 source=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "package test: $*" >&2; exit 1; }
replay=$source/assets/solutions/1-1.replay

(cd "$build" && cpack -G DEB -B "$scratch/pkg" >"$scratch/cpack.log" 2>&1) || { cat "$scratch/cpack.log"; fail "cpack failed"; }
deb=$(ls "$scratch"/pkg/twinorbs_*.deb)
depends=$(dpkg-deb --field "$deb" Depends)
for needed in libsdl2-2.0-0 libsqlite3-0 libwebkit2gtk-4.1-0 openjdk-17-jre-headless fonts-dejavu-core libgl1-mesa-dri; do
  grep -q "\b$needed\b" <<<"$depends" || fail "Depends lacks $needed: $depends"
done

root=$scratch/root
dpkg -x "$deb" "$root"
desktop=$root/usr/share/applications/twinorbs.desktop
desktop-file-validate "$desktop"
appstreamcli validate --no-net "$root"/usr/share/metainfo/*.metainfo.xml >/dev/null
for size in 16 32 48 64 128 256 512; do
  icon=$root/usr/share/icons/hicolor/${size}x${size}/apps/twinorbs.png
  file "$icon" | grep -q "PNG image data, $size x $size" || fail "icon $icon: $(file "$icon")"
done
man -l "$root/usr/share/man/man6/twinorbs.6.gz" 2>/dev/null | grep -q -- '--version' || fail "the man page does not open"

# The player: a home of their own, the game on the PATH, started as the menu starts it.
home=$scratch/home
mkdir -p "$home"
command=$(sed -n 's/^Exec=//p' "$desktop")
data=$home/.local/share/twinorbs
env -u XDG_DATA_HOME HOME="$home" PATH="$root/usr/bin:$PATH" \
  xvfb-run -a -s "-screen 0 1280x720x24 -nolisten tcp" "$0" --windowed "$scratch/windowed.log" "$data/prefs.db" "$replay" $command ||
  { cat "$scratch/windowed.log"; fail "the windowed game did not end well"; }
grep -q "Game files: assets $root/usr/share/twinorbs, Java $root/usr/share/twinorbs/twinorbs.jar" "$scratch/windowed.log" ||
  fail "the installed game did not use its own files: $(head -3 "$scratch/windowed.log")"
[ -f "$data/prefs.db" ] || fail "no progress in $data"
[ -f "$data/window.json" ] && fail "a replay's window size was kept as the player's"
stage=$(cleared_stage "$data/prefs.db")
[ "$stage" = 2 ] || fail "after stage 1's replay the saved progress is stage '$stage', not 2"

# The same tree moved elsewhere; the old place is gone.
moved=$scratch/elsewhere/games
mkdir -p "$(dirname "$moved")"
mv "$root" "$moved"
store=$scratch/moved.db
"$moved/usr/bin/twinorbs" --headless --play 1 --replay "$replay" --frames 400 --store "$store" >"$scratch/moved.log" 2>&1 ||
  { cat "$scratch/moved.log"; fail "the moved game failed"; }
grep -q "Game files: assets $moved/usr/share/twinorbs, Java $moved/usr/share/twinorbs/twinorbs.jar" "$scratch/moved.log" ||
  fail "the moved game did not find its files: $(head -3 "$scratch/moved.log")"
grep -q "Java: the JVM is not started" "$scratch/moved.log" && fail "the moved game's Java did not start"
stage=$(cleared_stage "$store")
[ "$stage" = 2 ] || fail "the moved game did not clear stage 1 (progress '$stage')"
echo "package test: $(basename "$deb") installs, plays and moves"
