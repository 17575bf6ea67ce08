#!/bin/bash
# The batch mode over a table of option sets, each run once in a fresh folder on the simulated
# bench (run it with the ASan+UBSan build: build/test/src/zephrin-eval):
#   scripts/batch_matrix.sh BINARY [CORPUS]     (CORPUS: fuzz/corpus/datafile, for --from)
# A case fails when the process ends by a signal, a sanitizer reports, the exit status is not
# 0, 1, 2 or 130, or it is not the status the table expects (0 ok, 2 refused, "x" any of 0/1).
# Continuous runs get SIGINT after a moment. Prints one line per failing case and the counts.
set -u
bin=$(realpath "$1")
corpus=$(realpath "${2:-$(dirname "$0")/../fuzz/corpus/datafile}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
export QT_QPA_PLATFORM=xcb ASAN_OPTIONS=detect_leaks=0:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1
sim=--simulate=bus_timing=off

# Inputs for --from: the corpus files, a long plain column and a Log Data file of the program's.
mkdir -p "$work/in"
cp "$corpus"/* "$work/in/"
awk 'BEGIN { srand(3); for (i = 0; i < 8192; i++) printf "%.6f\n", rand() - 0.5 }' \
  > "$work/in/plain_long"
(cd "$work/in" && "$bin" --batch "$sim" --device QV7730 --interface usb --samples 4096 \
  --log own --runs 2 --log-inputs 0,2,3,temp --quiet > /dev/null 2>&1)
(cd "$work/in" && "$bin" --batch "$sim" --device QV2410 --interface parallel --samples 1024 \
  --log own_accel --quiet > /dev/null 2>&1)

cases=0 failed=0
# run EXPECT [--int] ARGS...
run() {
  local expect=$1 interrupt=0
  shift
  if [ "$1" = --int ]; then interrupt=1; shift; fi
  cases=$((cases + 1))
  local dir="$work/c$cases"
  mkdir -p "$dir"
  (cd "$dir" && exec "$bin" "$@" > out.txt 2> err.txt) &
  local pid=$!
  if [ $interrupt -eq 1 ]; then
    sleep 0.5
    kill -INT "$pid" 2> /dev/null
  fi
  wait "$pid"
  local rc=$?
  local why=""
  if grep -q -E "runtime error|AddressSanitizer|LeakSanitizer|UndefinedBehaviorSanitizer" \
       "$dir/err.txt"; then
    why="sanitizer"
  elif [ $rc -gt 128 ] && [ $rc -ne 130 ]; then
    why="signal $((rc - 128))"
  elif [ "$expect" = x ]; then
    [ $rc -le 2 ] || [ $rc -eq 130 ] || why="status $rc"
  elif [ $rc -ne "$expect" ]; then
    why="status $rc, expected $expect"
  fi
  if [ -n "$why" ]; then
    failed=$((failed + 1))
    echo "FAIL ($why): $*"
    head -c 2000 "$dir/err.txt"
  fi
  rm -rf "$dir"
}

models="QV2410 QV2450 QV7720 QV7730 QV7790"
for m in $models; do
  for link in parallel usb; do
    for action in --plot --spectrum --self-test --read-temp "--log l" --noise-density --allan; do
      # shellcheck disable=SC2086
      run x --batch "$sim" --device $m --interface $link --samples 1024 $action
      # shellcheck disable=SC2086
      run x --batch "$sim" --device $m --interface $link --samples 1024 $action --json --quiet
    done
    run x --batch "$sim" --device $m --interface $link --samples 256 --plot --runs 3 --json
    run x --int --batch "$sim" --device $m --interface $link --plot --continuous --quiet
    run x --int --batch "$sim" --device $m --interface $link --log c --continuous
    run x --batch "$sim" --device $m --interface $link --samples 1 --plot
    run x --batch "$sim" --device $m --interface $link --samples 65540 --spectrum --json
    run x --batch "$sim,board=off" --device $m --interface $link --plot --json
    run x --batch "$sim,noise=0,aux1_v=5,aux2_v=0" --device $m --interface $link --plot
    run x --batch "$sim" --device $m --interface $link --read-delay 1 --samples 16 --plot
    run x --batch "$sim" --device $m --interface $link --save-settings --plot --samples 64
    run x --batch "$sim" --device $m --interface $link --settings=s.cfg --save-settings --plot
  done
  for input in 0 1 2 3 4; do
    run x --batch "$sim" --device $m --interface usb --input $input --samples 512 --plot --json
  done
done
for link in parallel:278 parallel:3bc usb:1 usb:3 usb:4 parallel:zz usb:x; do
  run x --batch "$sim" --device QV7730 --interface $link --plot
done
run x --batch "$sim,cards=0:none" --device QV7730 --interface usb --plot
run x --batch "$sim,usb_fail_read=3" --device QV7730 --interface usb --log f --runs 2
run x --batch "$sim,usb_unplug=20" --device QV7730 --interface usb --samples 4096 --plot
run x --batch "$sim,usb_unplug=20" --device QV7730 --interface usb --log u --continuous
run x --batch "$sim" --device QV7730 --interface usb --noise-density --psd-segment 256 --band 2:20
run x --batch "$sim" --device QV7730 --interface usb --noise-density --psd-segment 256 --band 0:1e9
run 2 --batch "$sim" --device QV7730 --interface usb --noise-density --psd-segment 300
run 2 --batch "$sim" --device QV7730 --interface usb --noise-density --band 5:1
run 2 --batch "$sim" --device QV7730 --interface usb --plot --band 1:2
run x --batch "$sim,white_density=0.01,bias_instability=0.003,rate_random_walk=0.002" \
  --device QV7730 --interface usb --samples 32768 --allan --json
run x --batch "$sim,white_density=0.01" --device QV2410 --interface usb --samples 8192 \
  --noise-density --json

# --from with each kind of file, each action that takes it, and the column choices.
for f in "$work"/in/*; do
  for action in --plot --spectrum --noise-density --allan; do
    run x --batch --from "$f" $action
    run x --batch --from "$f" --sample-period 0.001 $action --json
    run x --batch --from "$f" --input 1 $action --json
  done
  run x --batch --from "$f" --input nosuch --plot
  run x --batch --from "$f" --sample-period 0 --plot
  run x --batch --from "$f" --sample-period -1 --plot
  run x --batch --from "$f" --sample-period nan --plot
  run x --batch --from "$f" --sample-period 1e308 --spectrum
  run x --batch --from "$f" --log x
  run x --batch --from "$f" --self-test
done
run x --batch --from /nonexistent --plot
run x --batch --from /dev/null --plot
run x --batch --from "$work/in" --plot
run x --batch --from "" --plot

# -V, -h, --settings, stray words, bad and repeated options.
run 0 -V
run 0 --version
run 0 -h
run 0 --help
run 0 --batch -V
run 0 --batch -h --plot
run x --batch "$sim" --settings /nonexistent/dir/s.cfg --device QV7730 --plot
run x --batch "$sim" --settings s.cfg --device QV7730 --plot
run 2 --batch "$sim" --settings= --plot
run 2 --batch "$sim" --settings
run 2 --batch "$sim" --device QV7730 --plot stray
run 2 --batch "$sim" --device QV7730 stray --plot
run 2 --batch "$sim" QV7730 --plot
run 2 --batch "$sim" --device QV7730 --plot -- --json
run 2 --batch "$sim" --device QV7730 --plot --plot
run 2 --batch "$sim" --device QV7730 --plot --spectrum
run 2 --batch "$sim" --device QV7730
run 2 --batch "$sim" --device QV9999 --plot
run 2 --batch "$sim" --device QV7730 --samples 0 --plot
run 2 --batch "$sim" --device QV7730 --samples 65541 --plot
run 2 --batch "$sim" --device QV7730 --samples -5 --plot
run 2 --batch "$sim" --device QV7730 --samples 99999999999999999999 --plot
run 2 --batch "$sim" --device QV7730 --read-delay 60001 --plot
run 2 --batch "$sim" --device QV7730 --runs 2 --continuous --plot
run 2 --batch "$sim" --device QV7730 --log-inputs 0 --plot
run 2 --batch "$sim" --device QV7730 --overwrite --plot
run 2 --batch "$sim" --device QV7730 --log ../x
run 2 --batch "$sim" --device QV7730 --log ""
run 2 --batch "$sim" --device QV7730 --log-inputs 9,temp --log l
run 2 --batch "$sim" --device QV7730 --frobnicate --plot
run 2 --batch "$sim,nosuchkey=1" --device QV7730 --plot
run 2 --batch "$sim,noise=nan" --device QV7730 --plot
run 2 --batch "--simulate=" --device QV7730 --plot
run 2 --plot
run 2 --batch "$sim" --device QV7730 --sample-period 0.1 --plot
run 2 --batch "$sim" --device QV7730 --trace-times --plot
echo "batch: $cases cases, $failed failed"
[ $failed -eq 0 ]
