#!/usr/bin/env bash
# Whole-process start-up of Quorvane.exe under Wine: the time from starting the process to its
# main window being mapped on the display, against a bare Win32 window program of the same
# window size (tests/bench/bare_window.c, compiled here with the build's own cross compiler),
# in alternating runs. Also a run of Quorvane.exe that shows nothing ("UninstallServ" with no
# launcher service registered) against a program that only returns (tests/bench/empty_program.c),
# the floor any Wine process pays, alternating too.
#
#   tests/bench/startup_wine.sh [RUNS] [BUILD...]   default: 9 runs; build/win64 and build/win32
#
# The 32-bit release (build/win32) is the build that counts. On a machine that cannot run 32-bit
# programs it is replaced, saying so, by its 64-bit stand-in: the release configuration
# (production origins, stripped, MinSizeRel) built for x86_64 by the preset win64-release into
# build/win64-release, which this script configures and builds (Quorvane only) when needed.
#
# Wall time is measured to the window being mapped, seen as the X server's MapNotify by one
# watcher started before the runs (no polling process competes with the program for the CPU);
# CPU time is that of the program's process (all its threads; "wine" becomes the program, it does
# not start it) and of the prefix's wineserver up to that moment, from the scheduler's run-time
# accounts in /proc (microseconds, not clock ticks), read as the MapNotify arrives, before the
# program paints; memory is the program process's peak resident size (VmHWM) half a second after
# the window is mapped. Prints medians, ranges and the ratios of the medians.
#
# The programs and the prefix's wineserver run on one CPU (QV_BENCH_CPU, default 0; "none" leaves
# them to the scheduler). Every window call is a round trip to wineserver, and on a small virtual
# machine a round trip to another CPU costs several times one on the same CPU: left alone, each
# start lands on either side by chance and its time doubles or not, which swamps what the
# programs themselves do. Pinned, the medians of separate runs still differ by tens of percent
# on such a machine: compare several runs.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
runs=${1:-9}
shift || true
builds=("$@")
[ ${#builds[@]} -gt 0 ] || builds=("$here/build/win64" "$here/build/win32")

. "$here/scripts/lib/wine.sh"
wanted=("${builds[@]}") builds=()
for b in "${wanted[@]}"; do
  if ! qv_can_run_i386 && grep -q 'i686-w64-mingw32' "$b/CMakeCache.txt" 2>/dev/null &&
      grep -q '^QV_STRIP:BOOL=ON' "$b/CMakeCache.txt" && grep -q '^QV_TEST_BUILD:BOOL=OFF' "$b/CMakeCache.txt"; then
    echo "stand-in: $b is the 32-bit release and this machine cannot run 32-bit programs;" \
         "measuring the release configuration built for x86_64 (build/win64-release) instead" >&2
    (cd "$here" && cmake --preset win64-release >/dev/null && cmake --build --preset win64-release -j2 --target Quorvane >/dev/null) ||
      { echo "could not build build/win64-release" >&2; exit 1; }
    builds+=("$here/build/win64-release")
  else
    mapfile -t -O ${#builds[@]} builds < <(qv_runnable_builds "$b")
  fi
done
[ ${#builds[@]} -gt 0 ] || { echo "no build that runs on this machine" >&2; exit 1; }
first=$(realpath -m "${builds[0]}")
prefix=$first/wineprefix-bench
# qv_wine_prefix makes it again when it was made before 32-bit Wine was installed.
qv_wine_prefix "$prefix"
qv_xvfb_start
# The server binary is "wineserver64" on a 64-bit system.
server=""
for p in $(pgrep -x 'wineserver(64)?' -u "$(id -u)" || true); do
  grep -qzx "WINEPREFIX=$WINEPREFIX" "/proc/$p/environ" 2>/dev/null && server=$p
done
pin=()
bench_cpu=${QV_BENCH_CPU:-0}
if [ "$bench_cpu" != none ]; then
  [ -z "$server" ] || taskset -p -c "$bench_cpu" "$server" >/dev/null
  pin=(taskset -c "$bench_cpu")
fi

elapsed_ms() {  # COMMAND... -> its wall time in ms, read from the shell's own clock
  local t0=${EPOCHREALTIME/./}
  "$@" >/dev/null 2>&1 || true
  echo $(( (${EPOCHREALTIME/./} - t0 + 500) / 1000 ))
}
# run_time PID: sets run_us to the scheduler's run time of all the process's threads in
# microseconds (0 when it is gone). Shell built-ins only: it is read at the moment the window is
# mapped, and a helper process started then would let the program run on meanwhile.
run_us=0
run_time() {
  local task key colon value whole frac
  run_us=0
  [ -n "$1" ] || return 0
  for task in /proc/"$1"/task/*/sched; do
    while read -r key colon value; do
      [ "$key" = se.sum_exec_runtime ] || continue
      whole=${value%.*} frac=${value#*.}000
      run_us=$(( run_us + whole * 1000 + 10#${frac:0:3} ))
      break
    done <"$task" 2>/dev/null || true
  done
}
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
summary() {  # name values...
  local name=$1; shift
  printf '%s\n' "$@" | sort -n | awk -v name="$name" '{ v[NR] = $1 } END {
    printf "  %-30s median %5d ms   range %d..%d ms\n", name, v[int((NR + 1) / 2)], v[1], v[NR] }'
}

# One watcher of the root window's children for the whole run: the first MapNotify after a
# start of a window with the awaited title ends the wall time.
coproc WATCH { exec stdbuf -oL xev -root -event substructure; }
trap 'kill "$WATCH_PID" 2>/dev/null; qv_wine_stop; qv_xvfb_stop' EXIT
sleep 0.2

# launch TITLE COMMAND...: sets wall, cpu and mem for one start to the window mapped, then ends it.
wall=0 cpu=0 mem=0
launch() {
  local title=$1 t0 t1 s0 p1 s1 pid line mapped=""
  shift
  while read -r -t 0.01 line <&"${WATCH[0]}"; do :; done  # events of the run before
  run_time "$server"; s0=$run_us
  t0=${EPOCHREALTIME/./}
  "$@" >/dev/null 2>&1 &
  pid=$!  # "wine" becomes the program: this is the process that maps the window
  until [ -n "$mapped" ]; do
    read -r line <&"${WATCH[0]}" || { echo "the X event watcher ended" >&2; exit 1; }
    case $line in *"MapNotify event"*) ;; *) continue ;; esac
    t1=${EPOCHREALTIME/./}
    run_time "$pid"; p1=$run_us
    run_time "$server"; s1=$run_us
    read -r line <&"${WATCH[0]}"
    line=${line##*window }
    line=${line%%,*}
    [ "$(xdotool getwindowname "$line" 2>/dev/null)" = "$title" ] && mapped=$line
  done
  wall=$(( (t1 - t0) / 1000 ))
  cpu=$(( (p1 + s1 - s0) / 1000 ))
  sleep 0.5
  mem=$(awk '/^VmHWM/ { print $2 }' "/proc/$pid/status" 2>/dev/null || echo 0)
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  while xdotool search --name "^$title\$" >/dev/null 2>&1; do sleep 0.01; done
}

for b in "${builds[@]}"; do
  build=$(realpath -m "$b")
  exe=$build/app/Quorvane.exe
  [ -f "$exe" ] || { echo "build Quorvane in $build first" >&2; exit 1; }
  case "$(file -b "$exe")" in
    PE32+*) triple=x86_64-w64-mingw32 ;;
    *) triple=i686-w64-mingw32 ;;
  esac
  mkdir -p "$build/bench-helpers"
  bare=$build/bench-helpers/bare_window.exe
  "$triple-gcc" -O2 -municode -mwindows -static -s "$here/tests/bench/bare_window.c" -o "$bare"
  empty=$build/bench-helpers/empty_program.exe
  "$triple-gcc" -O2 -municode -mwindows -static -s "$here/tests/bench/empty_program.c" -o "$empty"

  wine "$exe" UninstallServ >/dev/null 2>&1  # warm the prefix and the page cache
  launch QvBareWindow "${pin[@]}" wine "$bare"
  launch Quorvane "${pin[@]}" wine "$exe"
  floor=() nothing=() bw=() bc=() bm=() qw=() qc=() qm=()
  for i in $(seq "$runs"); do
    # Alternate which program goes first, so neither always meets a warmer machine.
    # The short runs last some 15 ms, so a millisecond is a large share: three pairs a round.
    for _ in 1 2 3; do
      if [ $(( i % 2 )) = 1 ]; then
        floor+=($(elapsed_ms "${pin[@]}" wine "$empty"))
        nothing+=($(elapsed_ms "${pin[@]}" wine "$exe" UninstallServ))
      else
        nothing+=($(elapsed_ms "${pin[@]}" wine "$exe" UninstallServ))
        floor+=($(elapsed_ms "${pin[@]}" wine "$empty"))
      fi
    done
    if [ $(( i % 2 )) = 1 ]; then
      launch QvBareWindow "${pin[@]}" wine "$bare"; bw+=($wall); bc+=($cpu); bm+=($mem)
      launch Quorvane "${pin[@]}" wine "$exe"; qw+=($wall); qc+=($cpu); qm+=($mem)
    else
      launch Quorvane "${pin[@]}" wine "$exe"; qw+=($wall); qc+=($cpu); qm+=($mem)
      launch QvBareWindow "${pin[@]}" wine "$bare"; bw+=($wall); bc+=($cpu); bm+=($mem)
    fi
  done
  echo "$build ($triple, $(stat -c %s "$exe") bytes), $runs alternating runs," \
       "$([ ${#pin[@]} -gt 0 ] && echo "programs and wineserver on CPU $bench_cpu" || echo "not pinned")"
  summary "empty program, wall" "${floor[@]}"
  summary "Quorvane UninstallServ, wall" "${nothing[@]}"
  summary "bare window shown, wall" "${bw[@]}"
  summary "Quorvane shown, wall" "${qw[@]}"
  summary "bare window shown, CPU" "${bc[@]}"
  summary "Quorvane shown, CPU" "${qc[@]}"
  awk -v qw="$(median "${qw[@]}")" -v bw="$(median "${bw[@]}")" -v qc="$(median "${qc[@]}")" \
      -v bc="$(median "${bc[@]}")" 'BEGIN {
    printf "  ratio Quorvane / bare window: wall %.2f   CPU %.2f\n", qw / (bw > 0 ? bw : 1), qc / (bc > 0 ? bc : 1) }'
  awk -v q="$(median "${nothing[@]}")" -v e="$(median "${floor[@]}")" 'BEGIN {
    printf "  ratio UninstallServ / empty program: wall %.2f\n", q / (e > 0 ? e : 1) }'
  awk -v q="$(median "${qm[@]}")" -v b="$(median "${bm[@]}")" 'BEGIN {
    printf "  peak memory: Quorvane %.1f MiB, bare window %.1f MiB, difference %.1f MiB\n", q / 1024, b / 1024, (q - b) / 1024 }'
done
