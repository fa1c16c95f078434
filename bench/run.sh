#!/usr/bin/env bash
# The benchmark: builds the tool in Release, generates the workloads with
# fixed seeds, and prints for each the wall time and peak memory of the whole
# `lossless` process, then those of `lossless-explain` with its certificate
# checked, beside the same tool as it was before the fixpoint over
# row partitions (commit 8c1a2e4, built from `git archive` into its own
# folder) and the chase run exactly as written (`lossless-plain`, the same
# tool with the pass-by-pass chase and no trace).
#
#   bench/run.sh [BEFORE_SECONDS [PLAIN_SECONDS]]
#
# lossless and lossless-explain run three times each and the median time
# is shown, with the growth of each. The build before
# gets BEFORE_SECONDS (default 20) and the plain chase PLAIN_SECONDS
# (default 120); a run that takes longer is stopped and shown as ">Ns". The
# plain chase is skipped where it cannot finish: the deep chains, where its
# dense tableau would need rows times columns cells and a pass per step, and
# the designs of thousands of rows and dependencies. Growth is the time
# against the workload's run named in the last field: the previous size, or a
# quarter of the largest (four times the input should take at most five
# times as long).
set -euo pipefail
cd "$(dirname "$0")/.."
before_limit=${1:-20}
plain_limit=${2:-120}
build=build-bench
before_commit=8c1a2e4
before_src=$build/before-src
before_build=$build/before
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DLOSSLESS_BENCH=ON -DLOSSLESS_TESTS=OFF > /dev/null
cmake --build "$build" -j 2 > /dev/null
if [ ! -x "$before_build/lossless" ]; then
  rm -rf "$before_src"
  mkdir -p "$before_src"
  git archive "$before_commit" | tar -x -C "$before_src"
  cmake -S "$before_src" -B "$before_build" -DCMAKE_BUILD_TYPE=Release -DLOSSLESS_TESTS=OFF > /dev/null
  cmake --build "$before_build" -j 2 --target lossless > /dev/null
fi
gen=$build/bench/lossless-generate
measure=$build/bench/lossless-measure
data=$build/bench-data
mkdir -p "$data"

median() { sort -n | sed -n 2p; }
mb() { awk -v k="$1" 'BEGIN { printf "%.1fMB", k / 1024 }'; }

# name workload scale plain? growth-against
runs=(
  "many-dependencies-10k many-dependencies 0.1 yes -"
  "many-dependencies-100k many-dependencies 1 yes many-dependencies-10k"
  "chain-100 chain 0.0334 yes -"
  "chain-300 chain 0.1 no -"
  "chain-3000 chain 1 no -"
  "chain-30000 chain 10 no chain-3000"
  "many-components-5000 many-components 1 yes -"
  "many-components-50000 many-components 10 yes many-components-5000"
  "blank-runs-0.8MB blank-runs 0.1 yes -"
  "blank-runs-8MB blank-runs 1 yes blank-runs-0.8MB"
  "synthesis-lossy-661x4929 synthesis-lossy 661x4929 no -"
  "synthesis-lossy-1036x9839 synthesis-lossy 1036x9839 no -"
  "synthesis-lossy-2102x19696 synthesis-lossy 2102x19696 no synthesis-lossy-1036x9839"
  "synthesis-lossy-4145x39357 synthesis-lossy 4145x39357 no synthesis-lossy-1036x9839"
  "synthesis-lossless-1/4 synthesis-lossless 0.25 no -"
  "synthesis-lossless-1 synthesis-lossless 1 no synthesis-lossless-1/4"
  "shared-lossy-1/4 shared-lossy 0.25 no -"
  "shared-lossy-1 shared-lossy 1 no shared-lossy-1/4"
  "shared-lossless-1/4 shared-lossless 0.25 no -"
  "shared-lossless-1 shared-lossless 1 no shared-lossless-1/4"
  "key-fan-lossy-1/4 key-fan-lossy 0.25 no -"
  "key-fan-lossy-1 key-fan-lossy 1 no key-fan-lossy-1/4"
  "key-fan-lossless-1/4 key-fan-lossless 0.25 no -"
  "key-fan-lossless-1 key-fan-lossless 1 no key-fan-lossless-1/4"
  "empty-left-lossless-1/4 empty-left-lossless 0.25 no -"
  "empty-left-lossless-1 empty-left-lossless 1 no empty-left-lossless-1/4"
  "empty-left-lossy-1/4 empty-left-lossy 0.25 no -"
  "empty-left-lossy-1 empty-left-lossy 1 no empty-left-lossy-1/4"
  "private-wide-1/4 private-wide 0.25 no -"
  "private-wide-1 private-wide 1 no private-wide-1/4"
  "proof-fan-1/4 proof-fan 0.25 no -"
  "proof-fan-1 proof-fan 1 no proof-fan-1/4"
  "bcnf-lossless-1/4 bcnf-lossless 0.25 no -"
  "bcnf-lossless-1 bcnf-lossless 1 no bcnf-lossless-1/4"
  "bcnf-lossy-1/4 bcnf-lossy 0.25 no -"
  "bcnf-lossy-1 bcnf-lossy 1 no bcnf-lossy-1/4"
  "pair-keys-1/4 pair-keys 0.25 no -"
  "pair-keys-1 pair-keys 1 no pair-keys-1/4"
)

printf '%-27s %8s | %7s %8s %8s %6s | %8s %8s | %8s %8s | %s\n' \
  workload input lossless peak limit growth before peak plain peak verdict
declare -A times etimes
for run in "${runs[@]}"; do
  read -r name workload scale plain base <<< "$run"
  file=${name//\//-}
  in=$data/$file.txt
  [ -f "$in" ] || "$gen" "$workload" "$scale" "$in"
  bytes=$(wc -c < "$in")
  samples=()
  peak=0
  for _ in 1 2 3; do
    read -r t kb status < <("$measure" 600 "$build/lossless" "$in" "$data/$file.out")
    [ "$status" = 0 ] || { echo "$name: lossless exited with $status"; exit 1; }
    samples+=("$t")
    [ "$kb" -gt "$peak" ] && peak=$kb
  done
  t=$(printf '%s\n' "${samples[@]}" | median)
  times[$name]=$t
  limit_mb=$(awk -v b="$bytes" 'BEGIN { printf "%.1f", (8 * b) / 1048576 + 16 }')
  if [ "$(tail -c 19 "$data/$file.out" | head -c 4)" = "nem " ]; then verdict="not lossless"; else verdict=lossless; fi

  # One run of a build that is not this one, with a time limit; its output
  # file must be this one's.
  other() {
    local label=$1 limit=$2 program=$3 result pt pkb pstatus
    result=$("$measure" "$limit" "$program" "$in" "$data/$file.$label")
    if [ "$result" = timeout ]; then
      printf '%8s %8s' ">${limit}s" -
      return
    fi
    read -r pt pkb pstatus <<< "$result"
    if [ "$pstatus" = 0 ] && ! cmp -s "$data/$file.out" "$data/$file.$label"; then
      echo different
      return
    fi
    printf '%7ss %8s' "$pt" "$(mb "$pkb")"
  }
  before_figures=$(other before "$before_limit" "$before_build/lossless")
  plain_figures=$(printf '%8s %8s' skipped -)
  [ "$plain" = yes ] && plain_figures=$(other plain "$plain_limit" "$build/bench/lossless-plain")
  for figures in "$before_figures" "$plain_figures"; do
    [ "$figures" != different ] || { echo "$name: another build wrote a different output file"; exit 1; }
  done

  growth=-
  if [ "$base" != - ] && [ -n "${times[$base]:-}" ]; then
    growth=$(awk -v a="${times[$base]}" -v b="$t" 'BEGIN { printf "x%.1f", (a > 0 ? b / a : 0) }')
  fi
  printf '%-27s %7.2fM | %6ss %8s %6sMB %6s | %s | %s | %s\n' "$name" \
    "$(awk -v b="$bytes" 'BEGIN{print b/1048576}')" "$t" "$(mb "$peak")" "$limit_mb" "$growth" \
    "$before_figures" "$plain_figures" "$verdict"
  # lossless-explain on the same input: its time against its bound (below),
  # its peak against the limit plus the report, and its certificate put to
  # the checker, which trusts no engine.
  # Like lossless, the median of three runs and the highest peak.
  samples=()
  ekb=0
  for _ in 1 2 3; do
    read -r et kb estatus < <("$measure" 600 sh -c 'exec "$0" "$1" > "$2"' "$build/lossless-explain" "$in" "$data/$file.report")
    [ "$estatus" = 0 ] || { echo "$name: lossless-explain exited with $estatus"; exit 1; }
    samples+=("$et")
    [ "$kb" -gt "$ekb" ] && ekb=$kb
  done
  et=$(printf '%s\n' "${samples[@]}" | median)
  read -r ct _ _ < <("$measure" 600 cp "$data/$file.report" "$data/$file.report-copy")
  report_bytes=$(wc -c < "$data/$file.report")
  rm -f "$data/$file.report-copy"
  "$build/tests/certificate/lossless-check" "$in" "$data/$file.report" || { echo "$name: the certificate does not hold"; exit 1; }
  # The bound: three times lossless plus the copy where every dependency
  # lies in one component (the preservation section then runs no test), at
  # least a second where some dependency needs Ullman's test.
  allowed=$(awk -v a="$t" -v c="$ct" 'BEGIN { printf "%.3f", 3 * a + c }')
  if grep -qE '^(kept F[0-9]+: via |lost F)' "$data/$file.report"; then
    allowed=$(awk -v a="$allowed" 'BEGIN { printf "%.3f", (a > 1 ? a : 1) }')
  fi
  etimes[$name]=$et
  egrowth=-
  if [ "$base" != - ] && [ -n "${etimes[$base]:-}" ]; then
    egrowth=$(awk -v a="${etimes[$base]}" -v b="$et" 'BEGIN { printf "x%.1f", (a > 0 ? b / a : 0) }')
  fi
  printf '%-27s %8s | %6ss %8s %6sMB %6s | allowed %6ss, report %.1fMB, certificate checked\n' "  explain" "" "$et" "$(mb "$ekb")" \
    "$(awk -v l="$limit_mb" -v r="$report_bytes" 'BEGIN { printf "%.1f", l + r / 1048576 }')" "$egrowth" \
    "$allowed" "$(awk -v r="$report_bytes" 'BEGIN { print r / 1048576 }')"
  rm -f "$data/$file.report"
  if [ "$workload" = blank-runs ]; then
    cp_times=()
    for _ in 1 2 3; do
      read -r ct _ _ < <("$measure" 600 cp "$in" "$data/$file.copy")
      cp_times+=("$ct")
    done
    printf '%-27s %8s | %6ss\n' "  cp of the same file" "" "$(printf '%s\n' "${cp_times[@]}" | median)"
  fi
done
echo "machine: $(nproc) cores, $(awk '/MemTotal/ { printf "%.0f GB", $2 / 1048576 }' /proc/meminfo), $(uname -sr)"
bash bench/page.sh || echo "bench/page.sh: a target of the page was missed (see MISSED above)"
