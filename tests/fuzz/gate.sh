#!/usr/bin/env bash
# The CI gate of one libFuzzer target: the same verdict for the same commit on any machine.
#   gate.sh FUZZER RUNS SEED [-dict=FILE] -- INPUT_DIR...
# 1. Replays every committed input (seeds and past crash inputs), each once.
# 2. Mutates from them for a fixed number of runs with a fixed random seed, into a fresh
#    temporary corpus (the committed folders are only read), with nothing that depends on time
#    or on where memory lies: no corpus reloads, no comparison-guided mutations, no address
#    randomisation, and arguments that read the same in every checkout.
# A crash input is kept beside the build's fuzzer as <fuzzer>-gate-crash-*; the sanitizer's
# "runtime error:" / "SUMMARY:" lines are in the output as libFuzzer prints them.
set -euo pipefail
fuzzer=$(cd "$(dirname "$1")" && pwd)/$(basename "$1") runs=$2 seed=$3
shift 3
extra=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
  case $1 in
    -dict=*) extra+=("-dict=$(cd "$(dirname "${1#-dict=}")" && pwd)/$(basename "${1#-dict=}")") ;;
    *) extra+=("$1") ;;
  esac
  shift
done
[ $# -gt 0 ] && shift
work=$(mktemp -d "${TMPDIR:-/tmp}/qv-fuzz-gate.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Every path the fuzzer is given is short and fixed (the checkout's and the temporary folder's
# names differ between machines, and their lengths move the heap): the program, the dictionary
# and the input folders are reached through links in the working folder.
ln -s "$fuzzer" "$work/fuzzer"
if [ ${#extra[@]} -gt 0 ]; then
  for i in "${!extra[@]}"; do
    case ${extra[$i]} in
      -dict=*) ln -s "${extra[$i]#-dict=}" "$work/dict"; extra[$i]=-dict=dict ;;
    esac
  done
fi
existing=() inputs=() n=0
for d in "$@"; do
  [ -d "$d" ] || continue
  ln -s "$(cd "$d" && pwd)" "$work/in$n"
  existing+=("in$n")
  while IFS= read -r -d '' f; do inputs+=("in$n/${f#"$d"/}"); done < <(find "$d" -type f -print0 | sort -z)
  n=$((n + 1))
done
cd "$work"
[ ${#inputs[@]} -gt 0 ] || { echo "gate: no committed inputs in $*" >&2; exit 1; }
mkdir corpus crash
# Timeouts are generous on purpose: a loaded machine must not turn a slow input into a verdict.
common=(-rss_limit_mb=2048 -timeout=60 -artifact_prefix=crash/ "${extra[@]}")

# Address-space randomisation changes where the heap lies, and through it some coverage (a
# pointer's value ends up in a branch, a hash or an ordering): the same input then reaches
# different features, and the mutation run takes another path. Run without it where the kernel
# lets us; otherwise say that this machine's run may differ.
norandom=()
if setarch "$(uname -m)" -R true 2>/dev/null; then
  norandom=(setarch "$(uname -m)" -R)
else
  echo "gate: NOTE: address-space randomisation cannot be switched off here; the mutation run may differ from other machines'"
fi

keep_crashes() {
  for f in crash/*; do
    [ -f "$f" ] || continue
    cp "$f" "$fuzzer-gate-$(basename "$f")"
    echo "gate: crash input kept as $fuzzer-gate-$(basename "$f")"
  done
}

echo "gate: replaying ${#inputs[@]} committed inputs"
status=0
"${norandom[@]}" ./fuzzer "${common[@]}" "${inputs[@]}" >replay.log 2>&1 || status=$?
if [ $status != 0 ]; then
  cat replay.log
  keep_crashes
  echo "gate: FAILED replaying committed inputs (exit $status)"
  exit 1
fi

echo "gate: $runs mutation runs, seed $seed"
# Without comparison tracing: the values it records include heap addresses, which differ from run
# to run even without randomisation, and would steer the mutations differently each time.
"${norandom[@]}" ./fuzzer "${common[@]}" -seed="$seed" -runs="$runs" -reload=0 -use_cmp=0 -print_final_stats=1 \
  corpus "${existing[@]}" 2>&1 || { keep_crashes; echo "gate: FAILED in the mutation run (seed $seed)"; exit 1; }
