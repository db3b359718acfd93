# Shared by the end-to-end scripts of the real binary; sourced right after
# the script has read its arguments (and set probe to the kt_screen_probe
# helper). Re-runs the calling script (same arguments) on a private virtual
# display, then sets up a temporary HOME and working folder (removed on exit),
# silent audio, and the failure count with its closing line.
#
# The scripts never sleep for a guessed time where something can be seen:
# they wait for the window, for frames drawn, for what the playfield shows,
# for files and for the requests the service saw, each within a generous time
# limit, so that a loaded machine makes a run slower but not failed.
if [ "${KT_E2E_INNER:-}" != 1 ]; then
  export KT_E2E_INNER=1
  exec xvfb-run -a -s "-noreset -screen 0 1280x1024x24" bash "$0" "$@"
fi

export ALSOFT_DRIVERS=null
export LP_NUM_THREADS="${LP_NUM_THREADS:-2}"
home=$(mktemp -d)
export HOME="$home"
work=$(mktemp -d)
cd "$work" || exit 1
trap 'rm -rf "$home" "$work"' EXIT
fails=0
limit=90 # s that any one awaited thing may take
id=      # the game's window

fail() { echo "FAIL: $*"; fails=$((fails + 1)); }

# The id of the game's mapped window, or nothing.
game_window() {
  xdotool search --onlyvisible --name '^Kwazzors-tumbly$' 2>/dev/null | head -n 1
}

# Runs "$@" every 0.1 s until it succeeds, for at most $limit s.
wait_for() {
  local end=$((SECONDS + limit))
  until "$@"; do
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.1
  done
}

found_window() { id=$(game_window); [ -n "$id" ]; }

# Waits for the game's window to be mapped (sets id) and to show frames, then
# gives it the keyboard.
open_window() {
  wait_for found_window || return 1
  "$probe" "$id" frames 3 "$limit" || return 1
  timeout 30 xdotool windowfocus --sync "$id" 2>/dev/null
  return 0
}

# Waits until the game has drawn and shown n more frames. Also true when the
# window has just gone (the game ended or re-created its window): what
# follows checks that.
frames() {
  "$probe" "$id" frames "$1" "$limit"
  [ $? != 1 ]
}

# A key held until the game has shown frames with it down, so that both the
# polled edge and the event see it, then released until it has shown frames
# with it up, so that the next press is a new one.
press() {
  xdotool keydown "$1"
  frames 3 || fail "no frames shown while $1 was held"
  xdotool keyup "$1"
  frames 3 || fail "no frames shown after $1 was released"
}

# Waits until the highlighted row of a menu (its yellow) shows in the middle
# of the playfield at the row's y; fails with the message otherwise.
highlight_at() {
  "$probe" "$id" colour 160 $(($1 - 4)) 480 $(($1 + 16)) ffe678 30 "$limit" || fail "$2"
}

# The game opens on its intro: Enter skips it, and the fade ends on the root
# menu with its first row highlighted.
skip_intro() {
  press Return
  highlight_at 96 "the root menu did not show after the intro was skipped"
}

game_ended() { ! kill -0 "$pid" 2>/dev/null; }

# Waits for the game ($pid) to exit; sets code to its exit code (or
# "timeout"). Runs in this shell, not in a command substitution, so that wait
# sees the game as its own child even when it has already ended.
wait_exit() {
  if wait_for game_ended; then
    wait "$pid"
    code=$?
    return
  fi
  kill -9 "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  code=timeout
}

# The closing line; on a failure also the game's last standard error.
finish() {
  if [ "$fails" -eq 0 ]; then
    echo "1 passed, 0 failed"
    exit 0
  fi
  echo "0 passed, 1 failed"
  cat "$work/err.txt" 2>/dev/null
  exit 1
}
