#!/usr/bin/env bash
# Whole-program check of the score pages: the real binary on a private
# virtual display against the loopback score service. Past the intro, from
# the root menu to the Scoreboard page, the Virus board, its three views and
# a scroll, back out and quit with exit code 0; the service must have seen
# the three table downloads, in order, and nothing else.
#   e2e_scores.sh GAME_BINARY SCORE_SERVICE
set -u
bin="$(realpath "$1")"
service="$(realpath "$2")"
# shellcheck source=e2e_common.sh
source "$(dirname "$(realpath "$0")")/e2e_common.sh"
log="$work/requests.txt"
pid=
service_pid=
# The game and the service, should a check stop the script early.
stop_both() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  [ -n "$service_pid" ] && kill "$service_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$home" "$work"
}
trap stop_both EXIT

# A key held across several frames, so both the polled edge and the event
# see it, then a pause for the game to follow.
press() {
  xdotool keydown "$1"
  sleep 0.25
  xdotool keyup "$1"
  sleep 0.25
}

# Waits until the service has seen n requests (at most 5 s), so that the
# next key reaches a page whose download is in.
seen() {
  for _ in $(seq 1 100); do
    [ "$(grep -vc '^ready' "$log")" -ge "$1" ] && return 0
    sleep 0.05
  done
  return 1
}

# The service answers the three downloads with 3, 10 and 40 rows.
"$service" "$log" 3 10 40 &
service_pid=$!
for _ in $(seq 1 100); do
  grep -q '^ready' "$log" 2>/dev/null && break
  sleep 0.05
done
grep -q '^ready' "$log" 2>/dev/null || { fail "the score service did not start"; finish; }

"$bin" --windowed >"$work/out.txt" 2>"$work/err.txt" &
pid=$!
id=
for _ in $(seq 1 150); do
  id=$(game_window)
  [ -n "$id" ] && break
  sleep 0.1
done
[ -n "$id" ] || { fail "no game window"; finish; }
sleep 1
xdotool windowfocus --sync "$id" 2>/dev/null
sleep 0.3

skip_intro
press Down      # root menu: Virus Mode
press Down      # Minigames
press Down      # Scoreboard
press Return    # the Scoreboard page, Standard highlighted
press Down      # Virus
press Return    # its TOP 3
seen 1
press Right     # TOP 10
seen 2
press Right     # TOP 100
seen 3
press Down      # scroll
press Down
press Escape    # shut the table
press Escape    # back to the root menu
press Escape    # quit

wait_exit
[ "$code" = 0 ] || fail "the game ended with '$code', want 0"
pid=

sleep 0.1
path=/api/v1/games/kwazzors-tumbly/scores
want=$(printf 'GET %s?gamemode=virus&limit=3\nGET %s?gamemode=virus&limit=10\nGET %s?gamemode=virus&limit=100' \
  "$path" "$path" "$path")
got=$(grep -v '^ready' "$log")
[ "$got" = "$want" ] || fail "the service saw:
$got
want:
$want"
finish
