#!/usr/bin/env bash
# The sweep: seeded random designs of growing size, shapes beyond the
# benchmark's own, to see how the time grows with the input on designs that
# nobody tuned the engine for. Builds the tool in Release as bench/run.sh
# does, generates each design (`bench/generate.cpp`, the sweep-SHAPE-lossy
# and sweep-SHAPE-lossless workloads) at each size and runs `lossless` once
# on it.
#
#   bench/sweep.sh [SECONDS [PROGRAM [ROWS...]]]
#
# A run longer than SECONDS (default 60) is stopped and shown as ">Ns"; the
# larger sizes of that design are then skipped. PROGRAM (default
# build-bench/lossless) is the tool to run, such as a build before, and
# ROWS the sizes (default 1000 4000 16000 components). Growth is the time
# against the previous size, four times smaller at the default sizes
# (at most 16 times, quadratic, is the goal). A verdict that is not the
# design's is shown as WRONG, and the sweep then exits with status 1.
set -euo pipefail
cd "$(dirname "$0")/.."
limit=${1:-60}
build=build-bench
program=${2:-$build/lossless}
targets=(lossless-generate lossless-measure)
[ -n "${2:-}" ] || targets+=(lossless)
shift $(( $# > 2 ? 2 : $# ))
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1000 4000 16000)
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DLOSSLESS_BENCH=ON -DLOSSLESS_TESTS=OFF > /dev/null
cmake --build "$build" -j 2 --target "${targets[@]}" > /dev/null
gen=$build/bench/lossless-generate
measure=$build/bench/lossless-measure
data=$build/sweep-data
mkdir -p "$data"

shapes=(local dense ring tree grid fan chain back-chain)
printf '%-26s %6s %8s | %-12s %8s %8s %8s\n' design rows input verdict time peak growth
worst_growth=0 worst_pair=- slowest=0 slowest_run=- wrong=0
for shape in "${shapes[@]}"; do
  for variant in lossy lossless; do
    design=sweep-$shape-$variant
    previous=
    stopped=
    for rows in "${sizes[@]}"; do
      if [ -n "$stopped" ]; then
        printf '%-26s %6s %8s | %-12s %8s\n' "$design" "$rows" - - skipped
        continue
      fi
      in=$data/$design-$rows.txt
      [ -f "$in" ] || "$gen" "$design" "$rows" "$in"
      input=$(awk -v b="$(wc -c < "$in")" 'BEGIN { printf "%.2fM", b / 1048576 }')
      rm -f "$data/$design-$rows.out"
      result=$("$measure" "$limit" "$program" "$in" "$data/$design-$rows.out")
      if [ "$result" = timeout ]; then
        t=timeout verdict=- time=">${limit}s" peak=-
        stopped=yes
      else
        read -r t kb status <<< "$result"
        [ "$status" = 0 ] || { echo "$design $rows: the tool exited with $status"; exit 1; }
        if [ "$(tail -c 19 "$data/$design-$rows.out" | head -c 4)" = "nem " ]; then verdict=lossy; else verdict=lossless; fi
        if [ "$verdict" != "$variant" ]; then
          verdict="WRONG $verdict"
          wrong=1
        fi
        time=${t}s
        peak=$(awk -v k="$kb" 'BEGIN { printf "%.1fMB", k / 1024 }')
      fi
      # Against a run that finished; a run stopped gives a lower bound.
      growth=-
      if [ -n "$previous" ]; then
        g=$(awk -v a="$previous" -v b="${t/timeout/$limit}" 'BEGIN { printf "%.1f", (a > 0 ? b / a : 0) }')
        growth=x$g
        [ "$t" != timeout ] || growth=">x$g"
        if awk -v g="$g" -v w="$worst_growth" 'BEGIN { exit !(g > w) }'; then
          worst_growth=$g
          worst_pair="$design, $prev_rows to $rows rows"
          [ "$t" != timeout ] || worst_pair="$worst_pair (at least: stopped)"
        fi
      fi
      slow=${t/timeout/$limit}
      if awk -v t="$slow" -v s="$slowest" 'BEGIN { exit !(t > s) }'; then
        slowest=$slow
        slowest_run="$design at $rows rows: $time"
      fi
      printf '%-26s %6s %8s | %-12s %8s %8s %8s\n' "$design" "$rows" "$input" "$verdict" "$time" "$peak" "$growth"
      rm -f "$data/$design-$rows.out"
      previous=$t
      prev_rows=$rows
    done
  done
done
echo "worst growth: x$worst_growth ($worst_pair)"
echo "slowest run: $slowest_run"
echo "machine: $(nproc) cores, $(awk '/MemTotal/ { printf "%.0f GB", $2 / 1048576 }' /proc/meminfo), $(uname -sr)"
exit "$wrong"
