#!/usr/bin/env bash
# The benchmark: builds the tool in Release, generates the workloads with
# fixed seeds, and prints for each the wall time and peak memory of the whole
# `lossless` process, then those of `lossless-explain` with its certificate
# checked, beside the same tool as it was before the fixpoint over
# row partitions (commit 8c1a2e4, built from `git archive` into its own
# folder) and the chase run exactly as written (`lossless-plain`, the same
# tool with the pass-by-pass chase and no trace). The chase's hard cases and
# the 3NF designs at 25 and 50 times their size name another build before
# in their sixth field: commit 8b3c009, the engine before the bound on
# every input.
#
#   bench/run.sh [BEFORE_SECONDS [PLAIN_SECONDS [LOSSLESS_SECONDS]]]
#
# lossless and lossless-explain run three times each and the median time
# is shown, with the growth of each; a first run over ten seconds is the
# only one. The build before
# gets BEFORE_SECONDS (default 20) and the plain chase PLAIN_SECONDS
# (default 120), lossless and lossless-explain LOSSLESS_SECONDS (default
# 600); a run that takes longer is stopped and shown as ">Ns". The
# plain chase is skipped where it cannot finish: the deep chains, where its
# dense tableau would need rows times columns cells and a pass per step, and
# the designs of thousands of rows and dependencies. Growth is the time
# against the workload's run named in the last field: the previous size, or a
# quarter of the largest (four times the input should take at most five
# times as long).
#
# A row with a time target in its last field gets a last column: "ok", or
# what it misses of its targets: its time over the target, its peak over
# the limit (8 times the input plus 16 MB), its growth over five times.
#
# With LOSSLESS_BENCH_AGAINST=COMMIT, every run of lossless and of
# lossless-explain is followed by the same runs of COMMIT's build (from
# `git archive`, into build-bench/against-COMMIT): its median time and peak
# on a line of their own, this build's time and peak as a multiple of
# them, and its output file or report, which must be this build's. That is
# how a change of structure shows that it kept every figure: both builds
# side by side on the same machine in one run.
set -euo pipefail
cd "$(dirname "$0")/.."
before_limit=${1:-20}
plain_limit=${2:-120}
lossless_limit=${3:-600}
build=build-bench
before_commit=8c1a2e4
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DLOSSLESS_BENCH=ON -DLOSSLESS_TESTS=OFF > /dev/null
cmake --build "$build" -j 2 > /dev/null
# before_build COMMIT FOLDER [TARGET...]
before_build() {
  local commit=$1 folder=$2 targets=(lossless)
  [ $# -le 2 ] || targets=("${@:3}")
  [ ! -x "$folder/${targets[-1]}" ] || return 0
  rm -rf "$folder-src"
  mkdir -p "$folder-src"
  git archive "$commit" | tar -x -C "$folder-src"
  cmake -S "$folder-src" -B "$folder" -DCMAKE_BUILD_TYPE=Release -DLOSSLESS_TESTS=OFF > /dev/null
  cmake --build "$folder" -j 2 --target "${targets[@]}" > /dev/null
}
declare -A before_builds=([8c1a2e4]=$build/before [8b3c009]=$build/before-8b3c009)
for commit in "${!before_builds[@]}"; do before_build "$commit" "${before_builds[$commit]}"; done
against=${LOSSLESS_BENCH_AGAINST:-}
against_build=$build/against-$against
[ -z "$against" ] || before_build "$against" "$against_build" lossless lossless-explain
gen=$build/bench/lossless-generate
measure=$build/bench/lossless-measure
data=$build/bench-data
mkdir -p "$data"

median() { sort -n | sed -n 2p; }
mb() { awk -v k="$1" 'BEGIN { printf "%.1fMB", k / 1024 }'; }

# name workload scale plain? growth-against [before-commit time-target]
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
  "back-chain-lossy-7500 back-chain-lossy 0.25 no - 8b3c009 0.2"
  "back-chain-lossy-30000 back-chain-lossy 1 no back-chain-lossy-7500 8b3c009 0.2"
  "back-chain-lossless-7500 back-chain-lossless 0.25 no - 8b3c009 0.2"
  "back-chain-lossless-30000 back-chain-lossless 1 no back-chain-lossless-7500 8b3c009 0.2"
  "chain-gap-last-lossy-7500 chain-gap-last-lossy 0.25 no - 8b3c009 0.2"
  "chain-gap-last-lossy-30000 chain-gap-last-lossy 1 no chain-gap-last-lossy-7500 8b3c009 0.2"
  "chain-pointing-back-lossless-7500 chain-pointing-back-lossless 0.25 no - 8b3c009 0.2"
  "chain-pointing-back-lossless-30000 chain-pointing-back-lossless 1 no chain-pointing-back-lossless-7500 8b3c009 0.2"
  "chain-pointing-back-lossy-7500 chain-pointing-back-lossy 0.25 no - 8b3c009 0.2"
  "chain-pointing-back-lossy-30000 chain-pointing-back-lossy 1 no chain-pointing-back-lossy-7500 8b3c009 0.2"
  "shuffled-chain-lossy-7500 shuffled-chain-lossy 0.25 no - 8b3c009 0.2"
  "shuffled-chain-lossy-30000 shuffled-chain-lossy 1 no shuffled-chain-lossy-7500 8b3c009 0.2"
  "shuffled-chain-lossless-7500 shuffled-chain-lossless 0.25 no - 8b3c009 0.2"
  "shuffled-chain-lossless-30000 shuffled-chain-lossless 1 no shuffled-chain-lossless-7500 8b3c009 0.2"
  "random-local-lossy-4000 random-local-lossy 0.25 no - 8b3c009 0.2"
  "random-local-lossy-16000 random-local-lossy 1 no random-local-lossy-4000 8b3c009 0.2"
  "random-local-lossless-4000 random-local-lossless 0.25 no - 8b3c009 0.2"
  "random-local-lossless-16000 random-local-lossless 1 no random-local-lossless-4000 8b3c009 0.2"
  "key-last-chain-lossless-30000 key-last-chain-lossless 0.25 no - 8b3c009 0.5"
  "key-last-chain-lossless-120000 key-last-chain-lossless 1 no key-last-chain-lossless-30000 8b3c009 0.5"
  "key-pairs-lossy-2000 key-pairs-lossy 0.25 no - 8b3c009 0.2"
  "key-pairs-lossy-8000 key-pairs-lossy 1 no key-pairs-lossy-2000 8b3c009 0.2"
  "skipping-ring-lossy-4000 skipping-ring-lossy 0.25 no - 8b3c009 0.2"
  "skipping-ring-lossy-16000 skipping-ring-lossy 1 no skipping-ring-lossy-4000 8b3c009 0.2"
  "skipping-ring-lossless-4001 skipping-ring-lossless 0.25 no - 8b3c009 0.2"
  "skipping-ring-lossless-16001 skipping-ring-lossless 1 no skipping-ring-lossless-4001 8b3c009 0.2"
  "skipping-chain-lossy-4000 skipping-chain-lossy 0.25 no - 8b3c009 0.2"
  "skipping-chain-lossy-16000 skipping-chain-lossy 1 no skipping-chain-lossy-4000 8b3c009 0.2"
  "skipping-common-lossy-1000 skipping-common-lossy 0.0625 no - 8b3c009 1"
  "skipping-common-lossy-4000 skipping-common-lossy 0.25 no skipping-common-lossy-1000 8b3c009 1"
  "crowded-4000 crowded 0.25 no - 8b3c009 1"
  "crowded-16000 crowded 1 no crowded-4000 8b3c009 1"
  "crowded-thin-4000 crowded-thin 0.25 no - 8b3c009 1"
  "crowded-thin-16000 crowded-thin 1 no crowded-thin-4000 8b3c009 1"
  "dense-lossless-3000 dense-lossless 0.1875 no - 8b3c009 1"
  "dense-lossless-12000 dense-lossless 0.75 no dense-lossless-3000 8b3c009 1"
  "dense-lossy-3000 dense-lossy 0.1875 no - 8b3c009 1"
  "dense-lossy-12000 dense-lossy 0.75 no dense-lossy-3000 8b3c009 1"
  "synthesis-lossy-25035x245821 synthesis-lossy 25035x245821 no - 8b3c009 1"
  "synthesis-lossy-100141x983284 synthesis-lossy 100141x983284 no synthesis-lossy-25035x245821 8b3c009 1"
  "synthesis-lossless-275030x250029 synthesis-lossless 275030x250029 no - 8b3c009 1"
  "synthesis-lossless-1100118x1000117 synthesis-lossless 1100118x1000117 no synthesis-lossless-275030x250029 8b3c009 1"
)

# samples LABEL LIMIT COMMAND ARGS...: three runs, or one over ten seconds;
# sets sample (the median time, or "timeout") and sample_kb (the highest
# peak).
samples() {
  local label=$1 limit=$2 result st kb status times=()
  shift 2
  sample_kb=0
  for _ in 1 2 3; do
    result=$("$measure" "$limit" "$@")
    if [ "$result" = timeout ]; then
      sample=timeout
      return
    fi
    read -r st kb status <<< "$result"
    [ "$status" = 0 ] || { echo "$name: $label exited with $status"; exit 1; }
    times+=("$st")
    [ "$kb" -gt "$sample_kb" ] && sample_kb=$kb
    awk -v t="$st" 'BEGIN { exit !(t > 10) }' && break
  done
  sample=$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(( (${#times[@]} + 1) / 2 ))p")
}
# growth_of BASE TIME [TIMES-ARRAY]: "x4.2", ">x30.0" against a base that
# finished when TIME did not, "-" without a base.
growth_of() {
  local base=$1 t=$2
  local -n all=${3:-times}
  local b=${all[$base]:-}
  if [ "$base" = - ] || [ -z "$b" ] || [ "$b" = timeout ]; then echo -; return; fi
  if [ "$t" = timeout ]; then
    awk -v a="$b" -v l="$lossless_limit" 'BEGIN { printf ">x%.1f", (a > 0 ? l / a : 0) }'
  else
    awk -v a="$b" -v t="$t" 'BEGIN { printf "x%.1f", (a > 0 ? t / a : 0) }'
  fi
}
seconds() { if [ "$1" = timeout ]; then echo ">${lossless_limit}"; else echo "$1"; fi; }
# against_line TIME KB OUTPUT COMMAND ARGS...: the against build's runs of
# what this build ran in TIME with a peak of KB, writing OUTPUT when it is
# not the against build's standard output; OUTPUT.against must then be the
# same bytes as OUTPUT.
against_line() {
  local t=$1 kb=$2 out=$3 ratio=
  shift 3
  rm -f "$out.against"
  samples "the build of $against" "$lossless_limit" "$@"
  if [ "$sample" = timeout ]; then
    rm -f "$out.against"
    printf '%-35s %8s | %6ss\n' "  against $against" "" ">${lossless_limit}"
    return
  fi
  if [ -f "$out" ] && ! cmp -s "$out" "$out.against"; then
    echo "$name: the build of $against wrote different bytes"
    exit 1
  fi
  rm -f "$out.against"
  [ "$t" = timeout ] || ratio=$(awk -v a="$t" -v b="$sample" -v ka="$kb" -v kb="$sample_kb" \
    'BEGIN { printf "time x%.2f, peak x%.2f", (b > 0 ? a / b : 0), (kb > 0 ? ka / kb : 0) }')
  printf '%-35s %8s | %6ss %8s | this build: %s\n' "  against $against" "" "$sample" "$(mb "$sample_kb")" "$ratio"
}

printf '%-35s %8s | %7s %8s %8s %6s | %8s %8s | %8s %8s | %-12s | %s\n' \
  workload input lossless peak limit growth before peak plain peak verdict target
declare -A times etimes
for run in "${runs[@]}"; do
  read -r name workload scale plain base before target <<< "$run"
  before=${before:-$before_commit}
  file=${name//\//-}
  in=$data/$file.txt
  [ -f "$in" ] || "$gen" "$workload" "$scale" "$in"
  bytes=$(wc -c < "$in")
  rm -f "$data/$file.out"
  samples lossless "$lossless_limit" "$build/lossless" "$in" "$data/$file.out"
  t=$sample
  # A run stopped may have left part of its output file.
  [ "$t" != timeout ] || rm -f "$data/$file.out"
  peak=$sample_kb
  times[$name]=$t
  limit_mb=$(awk -v b="$bytes" 'BEGIN { printf "%.1f", (8 * b) / 1048576 + 16 }')

  # One run of a build that is not this one, with a time limit; its output
  # file must be this one's.
  other() {
    local label=$1 limit=$2 program=$3 result pt pkb pstatus
    result=$("$measure" "$limit" "$program" "$in" "$data/$file.$label")
    if [ "$result" = timeout ]; then
      rm -f "$data/$file.$label"
      printf '%8s %8s' ">${limit}s" -
      return
    fi
    read -r pt pkb pstatus <<< "$result"
    if [ "$pstatus" = 0 ] && [ -f "$data/$file.out" ] && ! cmp -s "$data/$file.out" "$data/$file.$label"; then
      echo different
      return
    fi
    printf '%7ss %8s' "$pt" "$(mb "$pkb")"
  }
  rm -f "$data/$file.before"
  before_figures=$(other before "$before_limit" "${before_builds[$before]}/lossless")
  plain_figures=$(printf '%8s %8s' skipped -)
  [ "$plain" = yes ] && plain_figures=$(other plain "$plain_limit" "$build/bench/lossless-plain")
  for figures in "$before_figures" "$plain_figures"; do
    [ "$figures" != different ] || { echo "$name: another build wrote a different output file"; exit 1; }
  done
  # The verdict of this build, or of the build before when this one ran
  # out of time.
  verdict=-
  for out in "$data/$file.out" "$data/$file.before"; do
    [ -f "$out" ] || continue
    if [ "$(tail -c 19 "$out" | head -c 4)" = "nem " ]; then verdict="not lossless"; else verdict=lossless; fi
    break
  done

  growth=$(growth_of "$base" "$t")
  check=
  if [ -n "$target" ]; then
    missed=()
    { [ "$t" = timeout ] || awk -v t="$t" -v l="$target" 'BEGIN { exit !(t > l) }'; } && missed+=("time>${target}s")
    [ "$t" != timeout ] && awk -v k="$peak" -v l="$limit_mb" 'BEGIN { exit !(k / 1024 > l) }' && missed+=(memory)
    case $growth in
      -) ;;
      \>*) missed+=(growth) ;;
      *) awk -v g="${growth#x}" 'BEGIN { exit !(g > 5) }' && missed+=(growth) ;;
    esac
    check=ok
    [ ${#missed[@]} -eq 0 ] || check=$(IFS=,; echo "missed ${missed[*]}")
  fi
  peak_figure=-
  [ "$t" = timeout ] || peak_figure=$(mb "$peak")
  printf '%-35s %7.2fM | %6ss %8s %6sMB %6s | %s | %s | %-12s | %s\n' "$name" \
    "$(awk -v b="$bytes" 'BEGIN{print b/1048576}')" "$(seconds "$t")" "$peak_figure" "$limit_mb" "$growth" \
    "$before_figures" "$plain_figures" "$verdict" "$check"
  [ -z "$against" ] || against_line "$t" "$peak" "$data/$file.out" "$against_build/lossless" "$in" "$data/$file.out.against"
  if [ "$t" = timeout ]; then
    etimes[$name]=timeout
    printf '%-35s %8s | %7s not run: lossless ran out of time\n' "  explain" "" -
    continue
  fi
  # lossless-explain on the same input: its time against its bound (below),
  # its peak against the limit plus the report, and its certificate put to
  # the checker, which trusts no engine.
  # Like lossless, the median of three runs and the highest peak.
  samples lossless-explain "$lossless_limit" sh -c 'exec "$0" "$1" > "$2"' "$build/lossless-explain" "$in" "$data/$file.report"
  et=$sample
  ekb=$sample_kb
  etimes[$name]=$et
  egrowth=$(growth_of "$base" "$et" etimes)
  if [ "$et" = timeout ]; then
    rm -f "$data/$file.report"
    printf '%-35s %8s | %6ss %8s %8s %6s | not finished\n' "  explain" "" "$(seconds "$et")" - - "$egrowth"
    continue
  fi
  read -r ct _ _ < <("$measure" 600 cp "$data/$file.report" "$data/$file.report-copy")
  report_bytes=$(wc -c < "$data/$file.report")
  rm -f "$data/$file.report-copy"
  "$build/checker/lossless-check" "$in" "$data/$file.report" > /dev/null || { echo "$name: the certificate does not hold"; exit 1; }
  # The bound: three times lossless plus the copy where every dependency
  # lies in one component (the preservation section then runs no test), at
  # least a second where some dependency needs Ullman's test.
  allowed=$(awk -v a="$t" -v c="$ct" 'BEGIN { printf "%.3f", 3 * a + c }')
  if grep -qE '^(kept F[0-9]+: via |lost F)' "$data/$file.report"; then
    allowed=$(awk -v a="$allowed" 'BEGIN { printf "%.3f", (a > 1 ? a : 1) }')
  fi
  printf '%-35s %8s | %6ss %8s %6sMB %6s | allowed %6ss, report %.1fMB, certificate checked\n' "  explain" "" "$et" "$(mb "$ekb")" \
    "$(awk -v l="$limit_mb" -v r="$report_bytes" 'BEGIN { printf "%.1f", l + r / 1048576 }')" "$egrowth" \
    "$allowed" "$(awk -v r="$report_bytes" 'BEGIN { print r / 1048576 }')"
  [ -z "$against" ] || against_line "$et" "$ekb" "$data/$file.report" \
    sh -c 'exec "$0" "$1" > "$2"' "$against_build/lossless-explain" "$in" "$data/$file.report.against"
  rm -f "$data/$file.report"
  if [ "$workload" = blank-runs ]; then
    cp_times=()
    for _ in 1 2 3; do
      read -r ct _ _ < <("$measure" 600 cp "$in" "$data/$file.copy")
      cp_times+=("$ct")
    done
    printf '%-35s %8s | %6ss\n' "  cp of the same file" "" "$(printf '%s\n' "${cp_times[@]}" | median)"
  fi
done
echo "machine: $(nproc) cores, $(awk '/MemTotal/ { printf "%.0f GB", $2 / 1048576 }' /proc/meminfo), $(uname -sr)"
bash bench/page.sh || echo "bench/page.sh: a target of the page was missed, or it could not run (see above)"
