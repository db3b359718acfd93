# Shared by the end-to-end scripts of the real binary; sourced right after
# the script has read its arguments. Re-runs the calling script (same
# arguments) on a private virtual display, then sets up a temporary HOME and
# working folder (removed on exit), silent audio, and the failure count with
# its closing line.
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

fail() { echo "FAIL: $*"; fails=$((fails + 1)); }

# The id of the game's mapped window, or nothing.
game_window() {
  xdotool search --onlyvisible --name '^Kwazzors-tumbly$' 2>/dev/null | head -n 1
}

# The game opens on its intro: Enter skips it, and the fade into the root
# menu takes at most 1.15 s of game time (more on a loaded machine).
skip_intro() {
  xdotool keydown Return
  sleep 0.15
  xdotool keyup Return
  sleep 4
}

# Waits for the game ($pid) to exit; sets code to its exit code (or
# "timeout"). Runs in this shell, not in a command substitution, so that wait
# sees the game as its own child even when it has already ended.
wait_exit() {
  for _ in $(seq 1 100); do
    if ! kill -0 "$pid" 2>/dev/null; then
      wait "$pid"
      code=$?
      return
    fi
    sleep 0.1
  done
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
