#!/bin/bash
# The program under a real window manager: for each screen size an Xvfb server on a free display
# with openbox on it, and for each scale factor one run of the trial binary there. Screenshots of
# every step go to the artifacts folder. Exit 77 (skipped) when Xvfb or openbox is missing.
#   gui_trial.sh TRIAL_BINARY ARTIFACTS_DIR
set -u
trial=$1
shots=$2
sizes=${ZE_TRIAL_SIZES:-"1366x768 1600x1000"}
scales=${ZE_TRIAL_SCALES:-"1 1.5 2"}

for tool in Xvfb openbox xprop; do
  if ! command -v "$tool" >/dev/null; then
    echo "gui_trial: $tool is not installed (scripts/install-deps.sh installs it); skipped"
    exit 77
  fi
done
mkdir -p "$shots"
# Under the sanitizers: what the desktop's own libraries keep for the life of the process.
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$(dirname "$0")/lsan.supp"
rm -f "$shots"/*.png

xvfb_pid=
wm_pid=
stop_servers() {
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null && wait "$wm_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  wm_pid=
  xvfb_pid=
}
trap stop_servers EXIT

# Waits up to about a minute for a command to succeed (a busy machine starts servers slowly).
wait_for() {
  for _ in $(seq 1 600); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}

# Xvfb for one screen size and openbox on it; sets display. A busy machine can lose a start (a
# server that never answers, a window manager that dies while it connects): each is tried on a
# fresh server up to three times, and what openbox said is shown when the last one fails.
start_servers() {
  size=$1
  wm_log=$(mktemp)
  for attempt in 1 2 3; do
    numfile=$(mktemp)
    # -displayfd: the server picks a free display and writes its number, so parallel runs never
    # share one.
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$numfile" >/dev/null 2>&1 &
    xvfb_pid=$!
    if ! wait_for test -s "$numfile"; then
      echo "gui_trial: Xvfb did not start for $size (attempt $attempt)"
      rm -f "$numfile"
      stop_servers
      continue
    fi
    display=":$(head -n1 "$numfile")"
    rm -f "$numfile"
    DISPLAY=$display openbox >"$wm_log" 2>&1 &
    wm_pid=$!
    # openbox announces itself on the root window once it manages windows.
    if DISPLAY=$display wait_for sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"'
    then
      rm -f "$wm_log"
      return 0
    fi
    echo "gui_trial: openbox did not start on $display (attempt $attempt)"
    stop_servers
  done
  sed 's/^/  openbox: /' "$wm_log"
  rm -f "$wm_log"
  return 1
}

failed=0
for size in $sizes; do
  if ! start_servers "$size"; then
    failed=1
    continue
  fi
  for scale in $scales; do
    name="${size}-s${scale}"
    echo "== $name on $display"
    if ! env DISPLAY="$display" QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR="$scale" \
        ZE_TRIAL_SHOTS="$shots" ZE_TRIAL_NAME="$name" "$trial"; then
      echo "gui_trial: $name failed"
      failed=1
    fi
  done
  stop_servers
done
echo "gui_trial: screenshots in $shots"
exit $failed
