#!/usr/bin/env bash
# Runs fuzz harnesses for a bounded time each, all at once, and reports the executions of each
# and what it found, closing with a table of each harness's figures: executions, executions a
# second, coverage (edges and features, as libFuzzer counts them), corpus and longest input.
#
#   run_fuzzers.sh --build DIR [--seconds N] [--work DIR] [--jobs N] [harness ...]
#
# DIR holds the harness programs (fuzz_text, fuzz_drawing, fuzz_panel, fuzz_elf,
# fuzz_gdb_packet); the default harnesses are all five. Each starts from its committed corpus (tests/fuzz/corpus/<harness>, never
# written) plus what earlier runs in --work found, and writes any failing input to
# --work/<harness>/. At most --jobs harnesses (default: all) run at a time, one process each.
# Exits non-zero if any harness found something or did not run.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build=""
seconds=300
work=""
jobs=0
harnesses=()
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build="$2"; shift 2 ;;
    --seconds) seconds="$2"; shift 2 ;;
    --work) work="$2"; shift 2 ;;
    --jobs) jobs="$2"; shift 2 ;;
    -h|--help) sed -n '2,13p' "$0"; exit 0 ;;
    *) harnesses+=("$1"); shift ;;
  esac
done
[ -n "$build" ] || { echo "run_fuzzers: --build DIR is required" >&2; exit 2; }
[ ${#harnesses[@]} -gt 0 ] || harnesses=(text drawing panel elf gdb_packet)
[ -n "$work" ] || work="$build/runs"

# Longest input per harness: enough for a few operations, a text of more than 512 code points
# with embeddings nested past their limit, or a small image with its tables; short enough that
# one input stays quick. Inputs may grow to it from the start (-len_control=0): by default libFuzzer
# lets them grow a few bytes at a time, and after minutes they are still a tenth of it.
max_len() {
  case "$1" in
    text) echo 4096 ;;
    drawing) echo 1024 ;;
    elf) echo 2048 ;;
    gdb_packet) echo 1024 ;;
    *) echo 4096 ;;
  esac
}

# The panel harness's dictionary: register indices and values of the known controllers
# (generated, see make_dictionary.cpp).
dictionary() {
  case "$1" in
    panel) echo "-dict=$here/panel.dict" ;;
  esac
}

pids=()
rcs=()
waited=0  # the harnesses before this one have been waited for
wait_next() {
  local rc=0
  wait "${pids[$waited]}" || rc=$?
  rcs[$waited]=$rc
  waited=$((waited + 1))
}
for h in "${harnesses[@]}"; do
  if [ "$jobs" -gt 0 ] && [ $((${#pids[@]} - waited)) -ge "$jobs" ]; then wait_next; fi
  program="$build/fuzz_$h"
  [ -x "$program" ] || { echo "run_fuzzers: $program is missing (build the fuzz harnesses first)" >&2; exit 2; }
  mkdir -p "$work/$h/corpus"
  rm -f "$work/$h"/crash-* "$work/$h"/timeout-* "$work/$h"/oom-* "$work/$h"/leak-* "$work/$h/log"
  # A hang is a finding too: -timeout stops any single input that runs longer than 30 s.
  "$program" "$work/$h/corpus" "$here/corpus/$h" \
    -max_total_time="$seconds" -timeout=30 -rss_limit_mb=4096 -max_len="$(max_len "$h")" -len_control=0 \
    $(dictionary "$h") -print_final_stats=1 -artifact_prefix="$work/$h/" > "$work/$h/log" 2>&1 &
  pids+=($!)
done

while [ "$waited" -lt ${#pids[@]} ]; do wait_next; done

status=0
table=()
for i in "${!harnesses[@]}"; do
  h="${harnesses[$i]}"
  rc="${rcs[$i]}"
  log="$work/$h/log"
  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)"
  rate="$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)"
  findings=("$work/$h"/crash-* "$work/$h"/timeout-* "$work/$h"/oom-* "$work/$h"/leak-*)
  found=()
  for f in "${findings[@]}"; do [ -e "$f" ] && found+=("$f"); done
  # The last status line: "#N DONE cov: E ft: F corp: U/SIZE lim: L ...".
  status_line="$(grep -E '^#[0-9]+.* cov: ' "$log" | tail -n 1)"
  edges="$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$status_line")"
  features="$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$status_line")"
  corpus="$(sed -n 's/.* corp: \([^ ]*\).*/\1/p' <<<"$status_line")"
  longest="$(find "$work/$h/corpus" -type f -printf '%s\n' | sort -n | tail -n 1)"
  result="no finding"
  [ "$rc" -eq 0 ] && [ ${#found[@]} -eq 0 ] || result="FAILED"
  table+=("$(printf '%-8s %12s %8s %7s %9s %14s %8s  %s' "$h" "${runs:-?}" "${rate:-?}" "${edges:-?}" \
    "${features:-?}" "${corpus:-?}" "${longest:-0}/$(max_len "$h")" "$result")")
  if [ "$rc" -eq 0 ] && [ ${#found[@]} -eq 0 ]; then
    printf 'fuzz %-8s %10s executions in %ss (%s/s), no finding\n' "$h" "${runs:-?}" "$seconds" "${rate:-?}"
  else
    status=1
    printf 'fuzz %-8s %10s executions, FAILED (exit %s)\n' "$h" "${runs:-?}" "$rc"
    for f in "${found[@]}"; do echo "  input: $f"; done
    # What the harness said about it: the sanitizer's or the property's report.
    grep -E 'fuzz: |ERROR: |runtime error|SUMMARY|#[0-9]+ 0x' "$log" | grep -v ' in fuzzer::' | head -n 12 | sed 's/^/  /'
    echo "  log: $log"
  fi
done
echo
printf '%-8s %12s %8s %7s %9s %14s %8s  %s\n' harness executions exec/s edges features corpus longest result
for row in "${table[@]}"; do echo "$row"; done
exit $status
