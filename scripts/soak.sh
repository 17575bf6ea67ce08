#!/bin/sh
# Runs bench/soak_bench for every link and run at once (one process each) and prints the table:
#   make bench && scripts/soak.sh [SECONDS]      (600 unless told)
# Each process has a core to itself at best; on fewer cores the rates drop, the memory figures
# do not.
set -eu
seconds=${1:-600}
bench=${SOAK_BENCH:-build/bench/bench/soak_bench}
out=$(mktemp -d)
for link in parallel usb; do
  for cfg in "plot 0 0" "plot 1 0" "plot 0 1" "log 0 0" "log 1 0" "log 0 1" "test 0 0" \
             "test 0 1" "loop 0 0" "loop 0 1"; do
    set -- $cfg
    if [ "$1" = loop ] && [ "$link" = parallel ]; then continue; fi
    "$bench" --link="$link" --run="$1" --fft="$2" --trace="$3" --seconds="$seconds" \
      > "$out/$link-$1-$2-$3.txt" 2>&1 &
  done
done
wait
echo "| Link | Run | Time | Samples | Rate | RSS after the first minute | RSS at the end | Growth | Allocations per sample after it |"
echo "|---|---|---|---|---|---|---|---|---|"
cat "$out"/parallel-* "$out"/usb-*
rm -rf "$out"
