#!/bin/bash
# Recordings of the release binary on the simulated bench (a QV7730 on the parallel port):
#
#   bench/record_bench.sh BINARY [cost] [late] [late-busy] [rss]      (default: all four)
#
#   cost       host microseconds per sample of a recording at the link's fastest pace against
#              the batch plot's, 65540 samples each: on the virtual clock (the link's waits take
#              no wall time, so the wall time is the host's cost; best of five, a one-sample run
#              taken off for the start-up), and on the real clock; goal ratio at most 1.5.
#   late       late samples of a real-time recording at 1 kHz (rate, Ain1, temperature) for
#              LATE_SECONDS (default 120); goal 0 on an idle machine.
#   late-busy  the same with one busy loop per processor running beside it.
#   rss        resident memory over RSS_HOURS (default 24) modelled hours at RSS_RATE Hz
#              (default 100) on the virtual clock: VmRSS at every RSS_STEP_H (default 2) hours
#              of the recording's own time column; goal: at most 2 MB growth after the first
#              minute.
#
# Build the binary as a release: cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release
# -DZE_BUILD_TESTS=OFF && cmake --build build/release --target zephrin-eval.
set -u
bin=$(readlink -f "$1")
shift
parts=("$@")
[ ${#parts[@]} -eq 0 ] && parts=(cost late late-busy rss)
work=$(mktemp -d)
burners=()
cleanup() {
  for b in "${burners[@]}"; do kill "$b" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work" || exit 1
dev=(--device QV7730 --interface parallel)

json() { sed -n "s/.*\"$1\":\([^,}]*\).*/\1/p"; }

# Wall seconds of one batch run on the virtual clock, where the link's waits take no wall time:
# what is left is the host's own cost.
wall() {
  local t0 t1
  t0=$(date +%s.%N)
  "$bin" --batch --simulate=clock=virtual "${dev[@]}" "$@" >/dev/null
  t1=$(date +%s.%N)
  awk -v a="$t0" -v b="$t1" 'BEGIN {print b - a}'
}

best() { sort -g | head -n 1; }

cost() {
  local n=65540 plot plot1 rec rec1
  plot=$(for _ in 1 2 3 4 5; do wall --samples $n --plot; done | best)
  plot1=$(for _ in 1 2 3 4 5; do wall --samples 1 --plot; done | best)
  rec=$(for _ in 1 2 3 4 5; do rm -f cost.tsv; wall --samples $n --record cost; done | best)
  rec1=$(for _ in 1 2 3 4 5; do rm -f cost.tsv; wall --samples 1 --record cost; done | best)
  awk -v p="$plot" -v p1="$plot1" -v r="$rec" -v r1="$rec1" -v n=$n 'BEGIN {
    pu = (p - p1) / (n - 1) * 1e6; ru = (r - r1) / (n - 1) * 1e6
    printf "cost (virtual clock, host only, best of 5, start-up taken off): batch plot %.3f us/sample, recording %.3f us/sample, ratio %.3f\n", pu, ru, ru / pu }'
  # On the real clock both wait for the link's own bit timing.
  local real_plot real_rec out
  real_plot=$("$bin" --batch --simulate=bus_timing=off "${dev[@]}" --samples $n --plot --json |
    json sample_period_s)
  rm -f cost.tsv
  out=$("$bin" --batch --simulate=bus_timing=off "${dev[@]}" --record cost --samples $n --json)
  real_rec=$(awk -v d="$(echo "$out" | json duration_s)" -v r="$(echo "$out" | json rows)" \
    'BEGIN {print d / r}')
  awk -v p="$real_plot" -v r="$real_rec" 'BEGIN {
    printf "cost (real clock, the link'"'"'s bit timing included): batch plot %.2f us/sample, recording %.2f us/sample, ratio %.3f\n", p * 1e6, r * 1e6, r / p }'
}

late() {
  local label=$1 seconds=${LATE_SECONDS:-120}
  out=$("$bin" --batch --simulate "${dev[@]}" --record late --rate 1000 --duration "${seconds}s" \
    --log-inputs 0,2,temp --overwrite --json)
  echo "$label: ${seconds} s at 1 kHz: rows $(echo "$out" | json rows)," \
    "late $(echo "$out" | json late_samples), measured $(echo "$out" | json rate_measured_hz) Hz," \
    "load average $(cut -d' ' -f1-3 /proc/loadavg)"
}

late_busy() {
  for _ in $(seq "$(nproc)"); do
    (while :; do :; done) &
    burners+=($!)
  done
  late "late-busy ($(nproc) busy loops)"
  for b in "${burners[@]}"; do kill "$b" 2>/dev/null; done
  burners=()
}

rss() {
  local hours=${RSS_HOURS:-24} rate=${RSS_RATE:-100} step=${RSS_STEP_H:-2}
  "$bin" --batch --simulate=clock=virtual "${dev[@]}" --record rss --rate "$rate" \
    --duration "${hours}h" --log-inputs 0,2,temp --overwrite --quiet >/dev/null &
  local pid=$! next=0 start
  start=$(date +%s.%N)
  echo "rss: ${hours} h modelled at ${rate} Hz (modelled hours, VmRSS kB, wall s)"
  while kill -0 "$pid" 2>/dev/null; do
    local t
    t=$(tail -c 300 rss.tsv 2>/dev/null | tail -n 2 | head -n 1 | cut -f1)
    case "$t" in '' | \#*) t=0 ;; esac
    if awk -v t="$t" -v n="$next" 'BEGIN {exit !(n == 0 ? t > 60 : t >= n * 3600 - 1e-9)}'; then
      kb=$(awk '/VmRSS/ {print $2}' "/proc/$pid/status" 2>/dev/null)
      [ -n "$kb" ] && printf '  %6.2f h  %8s kB  %6.1f s\n' "$(awk -v t="$t" 'BEGIN {print t / 3600}')" \
        "$kb" "$(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN {print b - a}')"
      next=$(awk -v n="$next" -v s="$step" -v t="$t" 'BEGIN {n = (n == 0 && t > 60) ? s : n + s; print n}')
    fi
    sleep 0.2
  done
  wait "$pid"
  echo "  rows $(grep -c -v '^#' rss.tsv) (with the names line), $(tail -n 1 rss.tsv)"
}

for part in "${parts[@]}"; do
  case "$part" in
    cost) cost ;;
    late) late "late (idle)" ;;
    late-busy) late_busy ;;
    rss) rss ;;
    *) echo "unknown part $part" >&2 ;;
  esac
done
