#!/bin/sh
# Runs bench/soak_bench for every link and run at once (one process each) and prints the table:
#   make bench && scripts/soak.sh [SECONDS]      (600 unless told)
# SOAK_RUNS="usb:log:0:0 parallel:plot:1:1 ..." (link:run:fft:trace) runs only those. Each Log
# Data file the log runs wrote is then checked row by row (see check_log) and its count printed.
# Each process has a core to itself at best; on fewer cores the rates drop, the memory figures
# do not.
set -eu
seconds=${1:-600}
bench=${SOAK_BENCH:-build/bench/bench/soak_bench}
out=$(mktemp -d)
runs=${SOAK_RUNS:-}
if [ -z "$runs" ]; then
  for link in parallel usb; do
    for cfg in plot:0:0 plot:1:0 plot:0:1 log:0:0 log:1:0 log:0:1 test:0:0 test:0:1 loop:0:0 \
               loop:0:1; do
      case "$link:$cfg" in parallel:loop:*) continue ;; esac
      runs="$runs $link:$cfg"
    done
  done
fi
for r in $runs; do
  IFS=: read -r link run fft trace <<END
$r
END
  SOAK_KEEP=1 "$bench" --link="$link" --run="$run" --fft="$fft" --trace="$trace" \
    --seconds="$seconds" > "$out/$link-$run-$fft-$trace.txt" 2>&1 &
done
fail=0
wait || fail=1

# A Log Data file: the six header lines once, then rows "N<TAB>value..." ending CR LF, every row
# with the header's column count, its number one more than the row before or 1 again after a
# whole run of the header's Num Samples (a continuous log numbers each run from 1), every value
# a number.
check_log() {
  awk '
    BEGIN { bad = 0; rows = 0; prev = 0 }
    NR == 3 { split($0, h, "\t"); samples = h[2] + 0 }
    NR <= 6 { if (NR == 5) cols = split($0, h, "\t"); next }
    {
      line = $0
      if (sub(/\r$/, "", line) != 1) { bad++; next }
      n = split(line, f, "\t")
      if (n != cols) { bad++; next }
      for (i = 1; i <= n; i++) if (f[i] !~ /^-?[0-9]+(\.[0-9]+)?(E[-+][0-9]+)?$/) { bad++; next }
      if (!(f[1] == prev + 1 || (f[1] == 1 && prev == samples))) bad++
      prev = f[1]; rows++
    }
    END { printf "%d rows, %d bad\n", rows, bad; exit bad != 0 }' "$1"
}

echo "| Link | Run | Time | Samples | Rate | RSS after the first minute | RSS at the end | Growth | Allocations per sample after it |"
echo "|---|---|---|---|---|---|---|---|---|"
for f in "$out"/parallel-* "$out"/usb-*; do
  [ -e "$f" ] || continue
  grep -v '^  kept: ' "$f" || true
  kept=$(sed -n 's/^  kept: //p' "$f")
  [ -n "$kept" ] || { fail=1; continue; }
  for log in "$kept"/*.txt; do
    case "$log" in */soak_trace.txt|*/"*.txt") continue ;; esac
    printf '  log %s: ' "$(basename "$log")"
    check_log "$log" || fail=1
  done
  rm -rf "$kept"
done
rm -rf "$out"
exit $fail
