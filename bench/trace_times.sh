#!/bin/sh
# The program's timing on the real clock, read from a --trace-times trace of batch sweeps on the
# simulated bench (bus timing on):
#   - parallel port, QV7730, read delay 0 and 1 ms: the wait after each gyro frame (asked 0.1 ms)
#     and the sample period, from the gaps between the trace's lines;
#   - USB adapter, QV7730, at high and full speed: one sample's round trip, from the pipe-table
#     request before the command OUT to the reply IN (asked 2 x 125 us, or 2 x 1 ms).
# Usage: bench/trace_times.sh [BINARY]   (default build/release/src/zephrin-eval)
set -eu
bin=${1:-build/release/src/zephrin-eval}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

median() { sort -n | awk '{v[NR] = $1} END {if (NR) print v[int((NR + 1) / 2)]; else print "-"}'; }

for delay in 0 1; do
  "$bin" --batch --simulate --device QV7730 --interface parallel --samples 512 \
    --read-delay "$delay" --plot --quiet --trace "$dir/p$delay.log" --trace-times >/dev/null
  # A frame starts with the deselect write 3d after at least 50 us of quiet; the gap before it is
  # the wait after the previous frame (with the read delay).
  awk 'NR > 1 && $1 - p >= 50 {print $1 - p} {p = $1}' "$dir/p$delay.log" | median >"$dir/gap"
  awk 'NR > 1 && $1 - p >= 50 {if (s) print $1 - s; s = $1} {p = $1}' "$dir/p$delay.log" |
    median >"$dir/period"
  echo "parallel, read delay $delay ms: wait after a frame $(cat "$dir/gap") us" \
    "(asked $((delay * 1000 + 100))), sample period $(cat "$dir/period") us"
done

for speed in high full; do
  "$bin" --batch --simulate=usb_speed=$speed --device QV7730 --interface usb --samples 512 \
    --read-delay 0 --plot --quiet --trace "$dir/u$speed.log" --trace-times >/dev/null
  # Per sample: open, pipe table, bulk write (00222051), pipe table, bulk read (0022204e), close.
  awk '$2 == "open" {t = -1} $2 == "ioctl" && $4 == "00222000" && t < 0 {t = $1}
       $2 == "ioctl" && $4 == "0022204e" && t >= 0 {print $1 - t; t = -2}' "$dir/u$speed.log" |
    median >"$dir/rt"
  asked=250
  [ "$speed" = full ] && asked=2000
  echo "usb $speed speed: round trip $(cat "$dir/rt") us (asked $asked)"
done
