#!/usr/bin/env bash
# The page's figures: for each benchmark workload (the largest size of each,
# as bench/run.sh generates it), the time of `lossless-explain --html`
# against the text report (median of three runs each), and how long headless
# Chromium takes to open the page, from the start of navigation to the first
# contentful paint and to the end of its load. Targets: the page within 1.5
# times the report's time, opened in under 2 s.
#
#   bench/page.sh
#
# Needs Debian's chromium and the browser tests' node packages
# (npm ci --prefix tests/browser).
set -euo pipefail
cd "$(dirname "$0")/.."
if [ ! -d tests/browser/node_modules/puppeteer-core ]; then
  echo "bench/page.sh: the browser tests' node packages are missing (npm ci --prefix tests/browser)" >&2
  exit 1
fi
build=build-bench
if [ ! -x "$build/lossless-explain" ] || [ ! -x "$build/bench/lossless-measure" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DLOSSLESS_BENCH=ON -DLOSSLESS_TESTS=OFF > /dev/null
  cmake --build "$build" -j 2 > /dev/null
fi
gen=$build/bench/lossless-generate
measure=$build/bench/lossless-measure
data=$build/bench-data
mkdir -p "$data"

median() { sort -n | sed -n 2p; }

# name workload scale, named as in bench/run.sh
runs=(
  "many-dependencies-100k many-dependencies 1"
  "chain-30000 chain 10"
  "many-components-50000 many-components 10"
  "blank-runs-8MB blank-runs 1"
  "synthesis-lossy-4145x39357 synthesis-lossy 4145x39357"
  "synthesis-lossless-1 synthesis-lossless 1"
  "shared-lossy-1 shared-lossy 1"
  "shared-lossless-1 shared-lossless 1"
  "key-fan-lossy-1 key-fan-lossy 1"
  "key-fan-lossless-1 key-fan-lossless 1"
  "empty-left-lossless-1 empty-left-lossless 1"
  "empty-left-lossy-1 empty-left-lossy 1"
  "private-wide-1 private-wide 1"
  "proof-fan-1 proof-fan 1"
  "bcnf-lossless-1 bcnf-lossless 1"
  "bcnf-lossy-1 bcnf-lossy 1"
  "pair-keys-1 pair-keys 1"
)

# One timed run of lossless-explain with the given arguments, its output
# into a file; prints the seconds.
timed() {
  local out=$1 t status
  shift
  read -r t _ status < <("$measure" 600 sh -c 'exec "$0" "$@" > "'"$out"'"' "$build/lossless-explain" "$@")
  [ "$status" = 0 ] || { echo "lossless-explain $* exited with $status" >&2; exit 1; }
  echo "$t"
}

printf '%-27s | %8s %8s %6s | %8s %8s %9s | %s\n' workload report page ratio paint load "page size" targets
pages=()
declare -A ratios
for run in "${runs[@]}"; do
  read -r name workload scale <<< "$run"
  file=${name//\//-}
  in=$data/$file.txt
  [ -f "$in" ] || "$gen" "$workload" "$scale" "$in"
  text=() html=()
  for _ in 1 2 3; do
    text+=("$(timed "$data/$file.report" "$in")")
    html+=("$(timed "$data/$file.html" --html "$in")")
  done
  rm -f "$data/$file.report"
  tt=$(printf '%s\n' "${text[@]}" | median)
  ht=$(printf '%s\n' "${html[@]}" | median)
  ratios[$file]="$tt $ht"
  pages+=("$data/$file.html")
done

declare -A opened
while read -r page paint load size; do
  opened[$page]="$paint $load $size"
done < <(node bench/page_load.mjs "${pages[@]}")

failed=0
for run in "${runs[@]}"; do
  read -r name _ _ <<< "$run"
  file=${name//\//-}
  read -r tt ht <<< "${ratios[$file]}"
  # A page the browser could not open has no figures: it misses.
  read -r paint load size <<< "${opened[$data/$file.html]:--1 -1 0}"
  ratio=$(awk -v t="$tt" -v h="$ht" 'BEGIN { printf "%.2f", (t > 0 ? h / t : 0) }')
  # Times under 10 ms are within the clock's noise: 1.5 times of those is
  # held to 15 ms instead.
  verdict=$(awk -v t="$tt" -v h="$ht" -v p="$paint" -v l="$load" 'BEGIN {
    ok = (h <= 1.5 * (t > 0.01 ? t : 0.01)) && (p >= 0 && p < 2000) && (l < 2000)
    print ok ? "met" : "MISSED" }')
  [ "$verdict" = met ] || failed=1
  printf '%-27s | %7ss %7ss %6s | %6sms %6sms %8.2fMB | %s\n' "$name" "$tt" "$ht" "x$ratio" "$paint" "$load" \
    "$(awk -v b="$size" 'BEGIN { print b / 1048576 }')" "$verdict"
  rm -f "$data/$file.html"
done
echo "machine: $(nproc) cores, $(chromium --version 2>/dev/null | head -n 1)"
exit $failed
