#!/usr/bin/env bash
# Whole-program check of the score pages: the real binary on a private
# virtual display against the loopback score service. Past the intro, from
# the root menu to the Scoreboard page, the Virus board, its three views and
# a scroll, back out and quit with exit code 0; each step is seen on the
# playfield (the highlighted row, the table's rows) before the next key, and
# the service must have seen the three table downloads, in order, and
# nothing else.
#   e2e_scores.sh GAME_BINARY SCORE_SERVICE SCREEN_PROBE
set -u
bin="$(realpath "$1")"
service="$(realpath "$2")"
probe="$(realpath "$3")"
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

service_ready() { grep -q '^ready' "$log" 2>/dev/null; }
# The service has seen at least n requests.
seen_n() { [ "$(grep -vc '^ready' "$log")" -ge "$1" ]; }
seen() { wait_for seen_n "$1" || fail "the service did not see request $1"; }

# The service answers the three downloads with 3, 10 and 40 rows.
"$service" "$log" 3 10 40 &
service_pid=$!
wait_for service_ready || { fail "the score service did not start"; finish; }

"$bin" --windowed >"$work/out.txt" 2>"$work/err.txt" &
pid=$!
open_window || { fail "no game window"; finish; }

skip_intro
press Down # root menu: Virus Mode
highlight_at 118 "Down did not move the root cursor to Virus Mode"
press Down # Minigames
highlight_at 140 "Down did not move the root cursor to Minigames"
press Down # Scoreboard
highlight_at 162 "Down did not move the root cursor to Scoreboard"
press Return # the Scoreboard page, Standard highlighted
highlight_at 100 "the Scoreboard page did not open on Standard"
press Down # Virus
highlight_at 124 "Down did not move the board choice to Virus"
press Return # its TOP 3
seen 1
press Right # TOP 10
seen 2
press Right # TOP 100
seen 3
# Its eleventh row, "#11" in the rank column, once the 40 rows are in.
"$probe" "$id" colour 20 278 80 298 ffe678 8 "$limit" || fail "the TOP 100 table did not show 11 rows"
press Down # scroll
press Down
press Escape # shut the table
highlight_at 124 "back did not shut the table with Virus still chosen"
press Escape # back to the root menu
highlight_at 162 "back did not return to the root menu on Scoreboard"
press Escape # quit

wait_exit
[ "$code" = 0 ] || fail "the game ended with '$code', want 0"
pid=

# Stopped, the service has logged every request it saw.
kill "$service_pid" 2>/dev/null
wait "$service_pid" 2>/dev/null
service_pid=
path=/api/v1/games/kwazzors-tumbly/scores
want=$(printf 'GET %s?gamemode=virus&limit=3\nGET %s?gamemode=virus&limit=10\nGET %s?gamemode=virus&limit=100' \
  "$path" "$path" "$path")
got=$(grep -v '^ready' "$log")
[ "$got" = "$want" ] || fail "the service saw:
$got
want:
$want"
finish
