#!/usr/bin/env bash
# The CI gate of one libFuzzer target: the same verdict for the same commit on any machine.
#   gate.sh FUZZER RUNS SEED [-dict=FILE] -- INPUT_DIR...
# 1. Replays every committed input (seeds and past crash inputs), each once.
# 2. Mutates from them for a fixed number of runs with a fixed random seed, into a fresh
#    temporary corpus (the committed folders are only read), without time-based corpus reloads.
# A crash input is kept beside the build's fuzzer as <fuzzer>-gate-crash-*; the sanitizer's
# "runtime error:" / "SUMMARY:" lines are in the output as libFuzzer prints them.
set -euo pipefail
fuzzer=$1 runs=$2 seed=$3
shift 3
extra=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do extra+=("$1"); shift; done
[ $# -gt 0 ] && shift
dirs=("$@")
work=$(mktemp -d "${TMPDIR:-/tmp}/qv-fuzz-gate.XXXXXX")
trap 'rm -rf "$work"' EXIT
artifacts="$fuzzer-gate-crash-"
# Timeouts are generous on purpose: a loaded machine must not turn a slow input into a verdict.
common=(-rss_limit_mb=2048 -timeout=60 -artifact_prefix="$artifacts" "${extra[@]}")

inputs=() existing=()
for d in "${dirs[@]}"; do
  [ -d "$d" ] || continue
  existing+=("$d")
  while IFS= read -r -d '' f; do inputs+=("$f"); done < <(find "$d" -type f -print0 | sort -z)
done
[ ${#inputs[@]} -gt 0 ] || { echo "gate: no committed inputs in ${dirs[*]}" >&2; exit 1; }
echo "gate: replaying ${#inputs[@]} committed inputs"
status=0
"$fuzzer" "${common[@]}" "${inputs[@]}" >"$work/replay.log" 2>&1 || status=$?
if [ $status != 0 ]; then
  cat "$work/replay.log"
  echo "gate: FAILED replaying committed inputs (exit $status)"
  exit 1
fi

echo "gate: $runs mutation runs, seed $seed"
mkdir "$work/corpus"
"$fuzzer" "${common[@]}" -seed="$seed" -runs="$runs" -reload=0 -print_final_stats=1 "$work/corpus" "${existing[@]}" 2>&1 \
  || { echo "gate: FAILED in the mutation run (seed $seed)"; exit 1; }
