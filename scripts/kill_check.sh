#!/bin/bash
# SIGKILL at random moments of the batch mode's two writers, and what each kill leaves:
#   scripts/kill_check.sh BINARY [KILLS]      (200 unless told)
# 1. The settings write-back (--save-settings): each kill lands in 0.7 to 1.1 times a run, where
#    the file is replaced, and must leave the old file or the new one, byte for byte; the
#    temporary a kill left is gone after the next start. Then a kill on entry to each step of the
#    replace (fsync, fchmod, rename), by strace, when strace is there.
# 2. A continuous Log Data run: each kill must leave the header and whole rows, numbered from 1
#    in every run, with at most one partial row at the end.
# Prints one line per part with the counts; exits 1 on any kill that left something else.
set -u
bin=$(realpath "$1")
kills=${2:-200}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
export QT_QPA_PLATFORM=xcb ASAN_OPTIONS=detect_leaks=0
sim=--simulate=bus_timing=off
fail=0

# A uniform random number in [lo, hi).
uniform() { awk -v lo="$1" -v hi="$2" -v s="$RANDOM$RANDOM" 'BEGIN { srand(s); printf "%.4f", lo + (hi - lo) * rand() }'; }

# --- 1. settings -------------------------------------------------------------------------------
cd "$work" || exit 1
"$bin" --batch "$sim" --device QV2410 --interface usb --samples 256 --plot --save-settings \
  > /dev/null 2>&1 || { echo "settings: the first run failed"; exit 1; }
cp ZephrinEval.cfg old.cfg
run_new() {
  exec "$bin" --batch "$sim" --device QV7730 --interface parallel --samples 512 --plot \
    --save-settings > /dev/null 2>&1
}
start=$(date +%s.%N)
(run_new) || { echo "settings: the second run failed"; exit 1; }
took=$(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { print b - a }')
cp ZephrinEval.cfg new.cfg
cmp -s old.cfg new.cfg && { echo "settings: old and new are the same"; exit 1; }
old=0 new=0 bad=0 stale=0 left=0
for _ in $(seq "$kills"); do
  cp old.cfg ZephrinEval.cfg
  run_new &
  pid=$!
  sleep "$(uniform "$(awk -v t="$took" 'BEGIN { print t * 0.7 }')" "$(awk -v t="$took" 'BEGIN { print t * 1.1 }')")"
  kill -KILL "$pid" 2> /dev/null
  wait "$pid" 2> /dev/null
  if cmp -s ZephrinEval.cfg old.cfg; then
    old=$((old + 1))
  elif cmp -s ZephrinEval.cfg new.cfg; then
    new=$((new + 1))
  else
    bad=$((bad + 1))
    cp ZephrinEval.cfg "bad-$bad.cfg"
  fi
  if compgen -G 'ZephrinEval.cfg.??????' > /dev/null; then
    stale=$((stale + 1))
    # The next start takes the temporary away (a run that saves nothing).
    "$bin" --batch "$sim" --device QV7730 --interface usb --samples 64 --plot > /dev/null 2>&1
    compgen -G 'ZephrinEval.cfg.??????' > /dev/null && left=$((left + 1))
    rm -f ZephrinEval.cfg.??????
  fi
done
echo "settings: $kills kills in 0.7 to 1.1 times a ${took}s run: old file $old, new file $new," \
  "other $bad; a temporary left by $stale, still there after the next start $left"
[ $bad -eq 0 ] && [ $left -eq 0 ] || fail=1

if command -v strace > /dev/null; then
  for call in fsync fchmod rename; do
    cp old.cfg ZephrinEval.cfg
    strace -f -o /dev/null -e trace="$call" -e inject="$call":signal=KILL "$bin" --batch "$sim" \
      --device QV7730 --interface parallel --samples 512 --plot --save-settings \
      > /dev/null 2>&1
    if cmp -s ZephrinEval.cfg old.cfg; then r=old; elif cmp -s ZephrinEval.cfg new.cfg; then r=new
    else r=OTHER; fail=1; fi
    t=$(compgen -G 'ZephrinEval.cfg.??????' | wc -l)
    "$bin" --batch "$sim" --device QV7730 --interface usb --samples 64 --plot > /dev/null 2>&1
    u=$(compgen -G 'ZephrinEval.cfg.??????' | wc -l)
    [ "$u" -eq 0 ] || fail=1
    echo "settings: killed on entry to $call: $r file, $t temporary left, $u after the next start"
    rm -f ZephrinEval.cfg.??????
  done
fi

# --- 2. Log Data --------------------------------------------------------------------------------
# Header (six lines), then rows of the header's column count ending CR LF, numbered from 1 again
# after each whole run; the last line may be cut anywhere (no line feed after it).
check_log() {
  awk '
    BEGIN { bad = 0; rows = 0; prev = 0; partial = 0 }
    NR == 3 { split($0, h, "\t"); samples = h[2] + 0 }
    NR == 5 { cols = split($0, h, "\t") }
    NR <= 6 { if ($0 !~ /\r$/) bad++; next }
    { line = $0; whole = sub(/\r$/, "", line) }
    !whole { last_partial = NR; next }
    {
      if (last_partial) bad++
      n = split(line, f, "\t")
      if (n != cols) { bad++; next }
      for (i = 1; i <= n; i++) if (f[i] !~ /^-?[0-9]+(\.[0-9]+)?(E[-+][0-9]+)?$/) { bad++; next }
      if (!(f[1] == prev + 1 || (f[1] == 1 && prev == samples))) bad++
      prev = f[1]; rows++
    }
    END { if (NR < 6) bad++; printf "%d %d %d\n", rows, bad, (last_partial == NR && NR > 6) }' "$1"
}
rm -f ./*.txt
rows=0 bad=0 partial=0 files=0 early=0
for i in $(seq "$kills"); do
  "$bin" --batch "$sim" --device QV7730 --interface usb --samples 256 --log "k$i" --continuous \
    --log-inputs 0,2,3 > /dev/null 2> "err$i.txt" &
  pid=$!
  sleep "$(uniform 0.05 1.5)"
  kill -KILL "$pid" 2> /dev/null
  wait "$pid" 2> /dev/null
  f=$(compgen -G "k${i}_*.txt" | head -1)
  if [ -z "$f" ]; then
    # Killed before the file was made: nothing to check, unless the run had refused to start.
    if [ -s "err$i.txt" ]; then cat "err$i.txt"; bad=$((bad + 1)); else early=$((early + 1)); fi
    rm -f "err$i.txt"
    continue
  fi
  files=$((files + 1))
  read -r r b p <<< "$(check_log "$f")"
  rows=$((rows + r)) partial=$((partial + p))
  if [ "$b" -ne 0 ]; then bad=$((bad + 1)); cp "$f" "${TMPDIR:-/tmp}/kill_bad_$i.txt"; fi
  rm -f "$f" "err$i.txt"
done
echo "log: $kills kills of a continuous Log Data run: $early before its file, $files files," \
  "$rows whole rows, $partial ending in a partial row, $bad with anything else"
[ $bad -eq 0 ] || fail=1
exit $fail
