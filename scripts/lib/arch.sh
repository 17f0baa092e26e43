# Sourced by scripts/setup, scripts/test and scripts/lib/wine.sh: can this machine's kernel run
# 32-bit x86 programs at all? Some virtual machines are built without IA32 emulation; there
# 32-bit Wine installs but every 32-bit program, Wine's own loader included, fails with "Exec
# format error", and Debian's wine script still picks that loader.
#
#   qv_can_run_i386    0 when a 32-bit x86 Linux program runs here; the answer is kept in
#                      QV_CAN_RUN_I386 (1 or 0) for the scripts this one starts
#
# Only the kernel's own refusal, "Exec format error" (ENOEXEC), means no: that answer excuses
# the 32-bit suites from a test run, so nothing else may give it. A probe that cannot be built
# (no assembler) or cannot be started for another reason (a temporary folder mounted noexec
# gives "Permission denied") proves nothing about the kernel; the answer is then yes, said on
# standard error, and the 32-bit suites run and count.

# Whether starting PROGRAM was refused by the kernel as a format it cannot run: status 0 only
# for "Exec format error". The reason of any other failure is printed on standard output.
qv_exec_format_refused() {  # PROGRAM
  local said rc=0
  # The message of a failed start comes from the shell that starts the program, in that shell's
  # language (the test run's is Chinese): a shell of the C locale starts it, so it reads the same
  # on every machine.
  said=$(LC_ALL=C LANGUAGE= "${BASH:-bash}" -c '"$1"' qv-probe "$1" 2>&1 >/dev/null) || rc=$?
  [ $rc = 0 ] && return 1
  # bash reports a failed exec with status 126 and the system's message for its errno.
  if [ $rc = 126 ] && [[ $said == *"Exec format error"* ]]; then return 0; fi
  echo "status $rc${said:+: $said}"
  return 1
}

qv_can_run_i386() {
  if [ -z "${QV_CAN_RUN_I386:-}" ]; then
    local dir why
    dir=$(mktemp -d)
    QV_CAN_RUN_I386=1
    # The smallest program there is: exit(0) through the 32-bit system call gate.
    printf '.globl _start\n_start:\n movl $1, %%eax\n xorl %%ebx, %%ebx\n int $0x80\n' >"$dir/probe.s"
    if ! as --32 "$dir/probe.s" -o "$dir/probe.o" 2>/dev/null || ! ld -m elf_i386 "$dir/probe.o" -o "$dir/probe" 2>/dev/null; then
      echo "arch: the 32-bit probe could not be built (as/ld of binutils); taken as able to run 32-bit programs" >&2
    elif qv_exec_format_refused "$dir/probe" >"$dir/why"; then
      QV_CAN_RUN_I386=0
    elif why=$(cat "$dir/why") && [ -n "$why" ]; then
      echo "arch: the 32-bit probe in $dir did not run ($why), which says nothing about the kernel;" \
        "taken as able to run 32-bit programs" >&2
    fi
    rm -rf "$dir"
    export QV_CAN_RUN_I386
  fi
  [ "$QV_CAN_RUN_I386" = 1 ]
}

# Prints the build folders given, one a line, without the 32-bit ones when this machine cannot
# run them (each left out is named on standard error): for the benchmarks, which take several.
qv_runnable_builds() {  # BUILD...
  local build
  for build in "$@"; do
    if ! qv_can_run_i386 && grep -q 'i686-w64-mingw32' "$build/CMakeCache.txt" 2>/dev/null; then
      echo "left out: $build is a 32-bit build, and this machine cannot run 32-bit programs" >&2
    else
      echo "$build"
    fi
  done
}
