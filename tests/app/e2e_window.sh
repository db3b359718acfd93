#!/usr/bin/env bash
# Whole-program check of the real binary on a private virtual display:
# window size and title per display mode, Escape on the root menu (past the
# intro, which Enter skips) ends with exit code 0, the Options toggle rewrites
# settings.cfg and re-creates the window in the other mode, the title bar's
# close request ends with 0, a 1000x1000 window shows the playfield between
# black bars, a window or screen larger than any texture keeps the game
# running on a playfield it can have, and without any display the program
# stops with the display library's complaint.
#   e2e_window.sh GAME_BINARY CLOSE_WINDOW_HELPER ROOT_ROWS_HELPER SCREEN_PROBE
set -u
bin="$(realpath "$1")"
close_window="$(realpath "$2")"
root_rows="$(realpath "$3")"
probe="$(realpath "$4")"
# shellcheck source=e2e_common.sh
source "$(dirname "$(realpath "$0")")/e2e_common.sh"
cfg="$HOME/.local/share/kwazzors-tumbly/settings.cfg"
pid=

start() {
  "$bin" "$@" >"$work/out.txt" 2>"$work/err.txt" &
  pid=$!
}

# Prints "WIDTH HEIGHT" of the game's window once it is mapped at a size
# different from the one given in $not (or any size when none is given).
sized_window() {
  local w geo
  w=$(game_window)
  [ -n "$w" ] || return 1
  geo=$(xwininfo -id "$w" 2>/dev/null | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w, h}')
  [ -n "$geo" ] && [ "$geo" != "$not" ] && [ "$geo" != " " ] || return 1
  echo "$geo"
}
window_size() {
  local not="${1:-}"
  wait_for sized_window
}

# A key that the game reads as an event only (Enter, Escape), typed into a
# window that may show nothing changing: the event waits in the window's
# queue until the game reads it.
tap() {
  xdotool keydown "$1"
  sleep 0.1
  xdotool keyup "$1"
}

# 1. Windowed on a 1280x1024 desktop: 1200x675 (an unknown argument beside the
# flag changes nothing); Escape on the root menu quits.
start --no-such-flag --windowed -x
size=$(window_size) || fail "no window with --windowed"
[ "$size" = "1200 675" ] || fail "--windowed size '$size', want '1200 675'"
open_window || fail "the windowed game showed no frames"
skip_intro
press Escape
wait_exit
[ "$code" = 0 ] || fail "Escape on the root menu ended with '$code', want 0"
[ ! -e "$cfg" ] || fail "--windowed must not save the settings file"
# No icon file is reachable from this working folder unless the game is
# installed: a missing icon is silent.
if [ ! -e /usr/share/kwazzors-tumbly/icon.png ] && grep -q 'Failed to load image' "$work/err.txt"; then
  fail "a missing window icon was reported"
fi

# 2. No settings file and no flag: fullscreen at the desktop size.
start
size=$(window_size) || fail "no window without flags"
[ "$size" = "1280 1024" ] || fail "default size '$size', want '1280 1024'"
open_window || fail "the fullscreen game showed no frames"
skip_intro
# 3. Options (Up wraps from the first row to the last), toggle to windowed.
press Up
highlight_at 184 "Up on the first root row did not wrap to Options"
press Return
highlight_at 140 "Enter on Options did not open its page on the display mode"
press Return
size=$(window_size "1280 1024") || fail "the window was not re-created after the Options toggle"
[ "$size" = "1200 675" ] || fail "size after the toggle '$size', want '1200 675'"
want=$(printf '# Kwazzors-tumbly settings\nfullscreen=0\n')
# The save is written off the frame thread: wait for it.
settings_saved() { [ "$(cat "$cfg" 2>/dev/null)" = "$want" ]; }
wait_for settings_saved || fail "settings.cfg after the toggle: '$(cat "$cfg" 2>/dev/null)'"
open_window || fail "the re-created window showed no frames"
highlight_at 140 "the Options page did not stay open in the new window"
press Escape
highlight_at 184 "back on the Options page did not return to the root menu on Options"
press Escape
wait_exit
[ "$code" = 0 ] || fail "leaving Options and quitting ended with '$code', want 0"

# 4. The saved windowed setting holds at the next start; --fullscreen overrides it unsaved.
start
size=$(window_size) || fail "no window at the second start"
[ "$size" = "1200 675" ] || fail "saved windowed mode gave '$size'"
kill "$pid"; wait "$pid" 2>/dev/null
start --fullscreen --windowed
size=$(window_size) || fail "no window with --fullscreen --windowed"
[ "$size" = "1280 1024" ] || fail "--fullscreen --windowed gave '$size', want fullscreen"
kill "$pid"; wait "$pid" 2>/dev/null
[ "$(cat "$cfg" 2>/dev/null)" = "$want" ] || fail "a command-line flag changed settings.cfg"

# 5. A boot option beside an unknown argument prints its line alone; the
# close request of the title bar then ends the game with 0.
start --windowed --kart --qbertx
size=$(window_size) || fail "no window for the close request"
id=$(game_window)
if [ -n "$id" ] && "$close_window" "$id"; then
  wait_exit
  [ "$code" = 0 ] || fail "closing the window ended with '$code', want 0"
else
  fail "could not send the close request"
  kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null
fi
boot=$(cat "$work/out.txt")
[ "$boot" = "Booting straight into kart cup test mode (--kart)" ] || fail "boot line '$boot'"

# 6. A 1000x1000 window: the 1000x563 playfield at (0, 218), black above and
# below (a root screenshot, the window at the screen's corner).
start --windowed
size=$(window_size) || fail "no window for the 1000x1000 check"
id=$(game_window)
xdotool windowmove "$id" 0 0 windowsize "$id" 1000 1000
size=$(window_size "$size") || fail "the window did not take 1000x1000"
[ "$size" = "1000 1000" ] || fail "window size '$size', want '1000 1000'"
# Once the game has shown a frame at the new size.
letterboxed() { [ "$("$root_rows" 0 1000 217 218 780 781)" = "black drawn drawn black" ]; }
wait_for letterboxed ||
  fail "rows 217, 218, 780, 781 of a 1000x1000 window: '$("$root_rows" 0 1000 217 218 780 781)'"
kill "$pid"; wait "$pid" 2>/dev/null

# The larger-than-any-texture cases need a texture the driver may not have:
# with a data-size limit the process cannot hold a 16384x9216 playfield (576
# MiB) while it plays on anything smaller. A sanitizer build reserves far
# more address space than any such limit, so these run on plain builds only.
limit_kib=409600
limited() { (ulimit -d "$limit_kib" && exec "$bin" "$@"); }
if ldd "$bin" | grep -q 'libasan\|libtsan'; then
  echo "note: sanitizer build, the cases under a data-size limit are left out"
else
  # 7. Resized to 17000x10000, past the largest texture (16384 here): the
  # capped playfield cannot be had within the limit either. The failure is
  # reported, the game goes on with the playfield it had, Escape quits with 0.
  limited --windowed >"$work/out.txt" 2>"$work/err.txt" &
  pid=$!
  size=$(window_size) || fail "no window for the resize past the largest texture"
  open_window || fail "the game under the data-size limit showed no frames"
  skip_intro
  xdotool windowsize "$id" 17000 10000
  window_size "$size" >/dev/null || fail "the window did not take 17000x10000"
  resize_reported() { grep -q '^Failed to resize playfield render target$' "$work/err.txt"; }
  wait_for resize_reported || fail "the failed resize was not reported"
  # The old fault ended the game in the frame of the report: time to do so.
  sleep 2
  kill -0 "$pid" 2>/dev/null || fail "the game ended after a resize past the largest texture"
  [ "$(grep -c '^Failed to resize playfield render target$' "$work/err.txt")" = 1 ] ||
    fail "the failed resize was not reported once"
  grep -q 'Failed to maintain' "$work/err.txt" && fail "the per-frame check gave up after the failed resize"
  # Its playfield now lies off the screen, so no frame can be seen: Escape
  # waits in the window's queue until the game reads it.
  timeout 30 xdotool windowfocus --sync "$id" 2>/dev/null
  tap Escape
  wait_exit
  [ "$code" = 0 ] || fail "Escape after the failed resize ended with '$code', want 0"
fi

# 8. A 17000x10000 screen, wider than the largest texture: fullscreen, the
# playfield is capped at 16384x9216 and the game runs. Within the data-size
# limit not even that can be had: the start fails with its message and exit
# code 1, and nothing is written.
huge_home="$work/huge-home"
mkdir -p "$huge_home"
export bin limit_kib work limit
HOME="$huge_home" xvfb-run -a -s "-noreset -screen 0 17000x10000x24" bash -c '
  ldd "$bin" | grep -q "libasan\|libtsan" || {
    (ulimit -d "$limit_kib" && exec timeout "$limit" "$bin") >"$work/huge-out.txt" 2>"$work/huge-err.txt"
    echo "limited $?"
  }
  "$bin" >"$work/huge-out2.txt" 2>"$work/huge-err2.txt" &
  game=$!
  end=$((SECONDS + limit))
  until xdotool search --onlyvisible --name "^Kwazzors-tumbly$" >/dev/null 2>&1; do
    [ "$SECONDS" -lt "$end" ] || break
    sleep 0.1
  done
  # A window this wide is more than the driver draws into, so nothing on the
  # screen shows the frames: the game is given time to fail instead.
  sleep 2
  kill -0 "$game" 2>/dev/null && echo "running" || echo "ended"
  xdotool search --onlyvisible --name "^Kwazzors-tumbly$" getwindowgeometry 2>/dev/null | grep -o "Geometry: .*"
  kill "$game" 2>/dev/null; wait "$game" 2>/dev/null
' >"$work/huge.txt" 2>&1
if ! ldd "$bin" | grep -q 'libasan\|libtsan'; then
  grep -q '^limited 1$' "$work/huge.txt" || fail "the start on a too-large screen: '$(cat "$work/huge.txt")'"
  [ "$(grep -c '^Failed to create playfield render target$' "$work/huge-err.txt")" = 1 ] ||
    fail "the start on a too-large screen did not say why"
  [ ! -s "$work/huge-out.txt" ] || fail "the failed start wrote to standard output"
  [ -z "$(ls -A "$huge_home")" ] || fail "the failed start wrote files"
fi
grep -q '^running$' "$work/huge.txt" || fail "the game did not run on a screen wider than any texture"
grep -q 'Geometry: 17000x10000' "$work/huge.txt" || fail "no 17000x10000 window: '$(cat "$work/huge.txt")'"
grep -q 'Failed to' "$work/huge-err2.txt" && fail "the capped playfield failed: $(grep 'Failed to' "$work/huge-err2.txt")"

# 9. No display at all: the program stops at once (no hang) with a complaint
# about the display, not with success.
env -u DISPLAY timeout 30 "$bin" >"$work/out.txt" 2>"$work/err.txt"
code=$?
[ "$code" != 0 ] && [ "$code" != 124 ] || fail "without a display the program ended with '$code'"
grep -qi 'display' "$work/err.txt" || fail "without a display nothing was said about it"

finish
