#!/usr/bin/env bash
# The browser page's figures: build-web/lossless.html's size (target: at most
# 1 MB), and for the 590 KB 3NF design and the 100,000-dependency workload
# the time from pressing Check to the verdict shown, against the native
# lossless on the same input (median of five whole runs). Target: the
# browser within 3 times the native tool, counted on the first check of a
# freshly opened page (its engine is compiled while it waits for that check).
#
#   bench/web.sh
#
# Needs Debian's emscripten and chromium, and the browser tests' node
# packages (npm ci --prefix tests/browser).
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-bench
if [ ! -x "$build/lossless" ] || [ ! -x "$build/bench/lossless-measure" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DLOSSLESS_BENCH=ON -DLOSSLESS_TESTS=OFF > /dev/null
  cmake --build "$build" -j 2 > /dev/null
fi
bash web/build.sh > /dev/null
gen=$build/bench/lossless-generate
measure=$build/bench/lossless-measure
data=$build/bench-data
mkdir -p "$data"
page=build-web/lossless.html
size=$(stat -c %s "$page")

# name workload scale, named as in bench/run.sh
runs=(
  "synthesis-lossy-4145x39357 synthesis-lossy 4145x39357"
  "many-dependencies-100k many-dependencies 1"
)
inputs=()
declare -A native
for run in "${runs[@]}"; do
  read -r name workload scale <<< "$run"
  in=$data/$name.txt
  [ -f "$in" ] || "$gen" "$workload" "$scale" "$in"
  times=()
  for _ in 1 2 3 4 5; do
    read -r t _ status < <("$measure" 600 "$build/lossless" "$in" "$data/$name.out")
    [ "$status" = 0 ] || { echo "lossless $in exited with $status" >&2; exit 1; }
    times+=("$t")
  done
  rm -f "$data/$name.out"
  native[$in]=$(printf '%s\n' "${times[@]}" | sort -n | sed -n 3p)
  inputs+=("$in")
done

failed=0
printf 'page: %s, %s bytes (%.2f MB): %s\n' "$page" "$size" "$(awk -v b="$size" 'BEGIN { print b / 1048576 }')" \
  "$([ "$size" -le 1048576 ] && echo met || echo MISSED)"
[ "$size" -le 1048576 ] || failed=1
printf '%-27s | %8s | %9s %9s %7s | %9s | %s\n' workload native "first" median ratio report targets
while read -r in first median report verdict; do
  name=$(basename "$in" .txt)
  t=${native[$in]}
  ratio=$(awk -v n="$t" -v f="$first" 'BEGIN { printf "%.1f", f / 1000 / n }')
  ok=$(awk -v r="$ratio" 'BEGIN { print (r <= 3 ? "met" : "MISSED") }')
  [ "$ok" = met ] || failed=1
  printf '%-27s | %7ss | %7sms %7sms %7s | %7sms | %s (%s)\n' "$name" "$t" "$first" "$median" "x$ratio" "$report" "$ok" "$verdict"
done < <(node bench/web_check.mjs "$page" "${inputs[@]}")
echo "machine: $(nproc) cores, $(chromium --version 2>/dev/null | head -n 1), $(emcc --version | head -n 1)"
exit $failed
