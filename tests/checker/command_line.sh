#!/usr/bin/env bash
# lossless-check's command line: what it writes where, and its statuses.
#
#   command_line.sh CHECKER FIXTURES WORK_DIR
set -u
checker=$1
fixtures=$2
work=$3
rm -rf "$work"
mkdir -p "$work"
printf '\xff\xfeA\0,\0B\0' > "$work/utf16.input"
sed 's/^kept F1: in R2$/kept F1: in R1/' "$fixtures/road.report" > "$work/wrong.report"

failed=0
# expect STATUS STDOUT STDERR ARGUMENTS...: the run's status and what it
# writes, each stream byte for byte ('*' for any message of one line).
expect() {
  local status=$1 out=$2 err=$3
  shift 3
  "$checker" "$@" > "$work/out" 2> "$work/err"
  local got=$?
  local what="lossless-check $*"
  [ "$got" = "$status" ] || { echo "$what: status $got, expected $status"; failed=1; }
  [ "$(cat "$work/out"; echo .)" = "$out." ] || { echo "$what: standard output:"; cat "$work/out"; failed=1; }
  if [ "$err" = '*' ]; then
    if [ "$(wc -l < "$work/err")" != 1 ] || [ "$(tail -c 1 "$work/err" | od -An -c | tr -d ' ')" != '\n' ] ||
       ! grep -q '^lossless-check: ' "$work/err"; then
      echo "$what: standard error is not one message line:"; cat "$work/err"; failed=1
    fi
  elif [ "$(cat "$work/err"; echo .)" != "$err." ]; then
    echo "$what: standard error:"; cat "$work/err"; failed=1
  fi
}
nl=$'\n'
usage="usage: lossless-check INPUT REPORT$nl"
expect 0 "certificate holds: lossless$nl" '' "$fixtures/road.input" "$fixtures/road.report"
expect 0 "certificate holds: not lossless$nl" '' "$fixtures/lossy.input" "$fixtures/lossy.report"
expect 1 '' "lossless-check: F1: R1 does not hold the whole dependency$nl" "$fixtures/road.input" "$work/wrong.report"
expect 2 '' "$usage"
expect 2 '' "$usage" "$fixtures/road.input"
expect 2 '' "$usage" "$fixtures/road.input" "$fixtures/road.report" extra
expect 2 '' '*' "$work/missing" "$fixtures/road.report"
expect 2 '' '*' "$fixtures/road.input" "$work/missing"
expect 2 '' '*' "$work" "$fixtures/road.report"
expect 2 '' '*' "$work/utf16.input" "$fixtures/road.report"
exit $failed
