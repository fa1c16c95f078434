#!/usr/bin/env bash
# The benchmark: builds the tool in Release, generates the workloads with
# fixed seeds, and prints for each the wall time and peak memory of the whole
# `lossless` process beside the chase run exactly as written (`lossless-plain`,
# the same tool with the pass-by-pass chase and no trace).
#
#   bench/run.sh [PLAIN_SECONDS]
#
# lossless runs three times and the median time is shown. The plain chase
# gets PLAIN_SECONDS (default 120) and is skipped on the workloads where it
# cannot finish: the deep chains, where its dense tableau would need rows
# times columns cells and a pass per step.
set -euo pipefail
cd "$(dirname "$0")/.."
plain_limit=${1:-120}
build=build-bench
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DLOSSLESS_BENCH=ON -DLOSSLESS_TESTS=OFF > /dev/null
cmake --build "$build" -j 2 > /dev/null
gen=$build/bench/lossless-generate
measure=$build/bench/lossless-measure
data=$build/bench-data
mkdir -p "$data"

median() { sort -n | sed -n 2p; }

# name workload scale plain?
runs=(
  "many-dependencies-10k many-dependencies 0.1 yes"
  "many-dependencies-100k many-dependencies 1 yes"
  "chain-100 chain 0.0334 yes"
  "chain-300 chain 0.1 no"
  "chain-3000 chain 1 no"
  "chain-30000 chain 10 no"
  "many-components-5000 many-components 1 yes"
  "many-components-50000 many-components 10 yes"
  "blank-runs-0.8MB blank-runs 0.1 yes"
  "blank-runs-8MB blank-runs 1 yes"
)

printf '%-24s %10s | %9s %9s %9s %7s | %9s %9s | %s\n' workload input lossless peak limit growth plain peak verdict
declare -A previous
for run in "${runs[@]}"; do
  read -r name workload scale plain <<< "$run"
  in=$data/$name.txt
  [ -f "$in" ] || "$gen" "$workload" "$scale" "$in"
  bytes=$(wc -c < "$in")
  times=()
  peak=0
  for _ in 1 2 3; do
    read -r t kb status < <("$measure" 600 "$build/lossless" "$in" "$data/$name.out")
    [ "$status" = 0 ] || { echo "$name: lossless exited with $status"; exit 1; }
    times+=("$t")
    [ "$kb" -gt "$peak" ] && peak=$kb
  done
  t=$(printf '%s\n' "${times[@]}" | median)
  limit_mb=$(awk -v b="$bytes" 'BEGIN { printf "%.1f", (8 * b) / 1048576 + 16 }')
  if [ "$(tail -c 19 "$data/$name.out" | head -c 4)" = "nem " ]; then verdict="not lossless"; else verdict=lossless; fi
  plain_time=skipped
  plain_peak=-
  if [ "$plain" = yes ]; then
    result=$("$measure" "$plain_limit" "$build/bench/lossless-plain" "$in" "$data/$name.plain")
    if [ "$result" = timeout ]; then
      plain_time=">${plain_limit}s"
    else
      read -r pt pkb pstatus <<< "$result"
      plain_time="${pt}s"
      plain_peak="$(awk -v k="$pkb" 'BEGIN { printf "%.1fMB", k / 1024 }')"
      if [ "$pstatus" = 0 ] && ! cmp -s "$data/$name.out" "$data/$name.plain"; then
        echo "$name: the plain chase wrote a different output file"; exit 1
      fi
    fi
  fi
  # Growth: the time against the previous size of the same workload.
  growth=-
  if [ -n "${previous[$workload]:-}" ]; then
    growth=$(awk -v a="${previous[$workload]}" -v b="$t" 'BEGIN { printf "x%.1f", (a > 0 ? b / a : 0) }')
  fi
  previous[$workload]=$t
  printf '%-24s %9.2fM | %8ss %7.1fMB %7sMB %7s | %9s %9s | %s\n' "$name" "$(awk -v b="$bytes" 'BEGIN{print b/1048576}')" \
    "$t" "$(awk -v k="$peak" 'BEGIN{print k/1024}')" "$limit_mb" "$growth" "$plain_time" "$plain_peak" "$verdict"
  if [ "$workload" = blank-runs ]; then
    cp_times=()
    for _ in 1 2 3; do
      read -r ct _ _ < <("$measure" 600 cp "$in" "$data/$name.copy")
      cp_times+=("$ct")
    done
    printf '%-24s %10s | %8ss\n' "  cp of the same file" "" "$(printf '%s\n' "${cp_times[@]}" | median)"
  fi
done
