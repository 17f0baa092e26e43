#!/usr/bin/env bash
# scripts/lib/arch.sh excuses the 32-bit suites only when the kernel itself refuses a 32-bit
# program's format ("Exec format error"); a probe that cannot be built or started for any other
# reason says nothing about the kernel. Real programs, real kernel answers: a broken ELF header
# is refused by the kernel as a real 32-bit program is on a kernel without IA32 emulation, and a
# noexec mount (root, in a private mount namespace) gives "Permission denied".
set -u
here=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
check() {  # name expected actual
  if [ "$2" = "$3" ]; then echo "ok: $1"; else echo "FAIL: $1: expected $2, got $3"; failed=1; fi
}

# Programs the kernel runs, refuses, or is not allowed to start.
printf '#!/bin/sh\nexit 0\n' >"$work/runs"
printf '#!/bin/sh\nexit 3\n' >"$work/fails"
{ printf '\177ELF\011\001\001'; head -c 57 /dev/zero; } >"$work/foreign"  # ELF class 9: no such thing
cp "$work/runs" "$work/not-executable"
chmod +x "$work/runs" "$work/fails" "$work/foreign"

# A folder of tools without the assembler, and one whose linker writes what the kernel refuses.
mkdir "$work/no-as" "$work/refused"
for tool in mktemp rm cat ld; do ln -s "$(command -v $tool)" "$work/no-as/$tool"; done
for tool in mktemp rm cat cp as; do ln -s "$(command -v $tool)" "$work/refused/$tool"; done
printf '#!/bin/sh\nwhile [ "$1" != -o ]; do shift; done\ncp %s "$2"\n' "$work/foreign" >"$work/refused/ld"
chmod +x "$work/refused/ld"

# --- what a failed start means -------------------------------------------------------------
while read -r name program expected; do
  got=no
  ( unset QV_CAN_RUN_I386; . "$here/scripts/lib/arch.sh"; qv_exec_format_refused "$work/$program" >/dev/null ) && got=yes
  check "$name" "$expected" "$got"
done <<'CASES'
a_program_that_runs                runs            no
a_program_that_fails               fails           no
a_format_the_kernel_refuses        foreign         yes
a_file_not_allowed_to_run          not-executable  no
a_program_that_is_not_there        missing         no
CASES

# --- the machine's answer ------------------------------------------------------------------
answer() {  # [env assignments...]: prints the answer, then what was said on standard error
  env -u QV_CAN_RUN_I386 "$@" "$BASH" -c '. "$1/scripts/lib/arch.sh"; qv_can_run_i386 && echo yes || echo no' \
    bash "$here" 2>"$work/said"
}
check "the probe built without an assembler is no excuse" yes "$(answer PATH="$work/no-as")"
grep -q "could not be built" "$work/said" || { echo "FAIL: nothing said about the missing assembler"; failed=1; }
check "a probe the kernel refuses is the excuse" no "$(answer PATH="$work/refused")"

# A temporary folder mounted noexec: the probe gets "Permission denied".
mkdir "$work/noexec"
said=$(unshare --mount --propagation private bash -c '
  mount -t tmpfs -o noexec,size=1m tmpfs "$2" || exit 9
  env -u QV_CAN_RUN_I386 TMPDIR="$2" bash -c ". \"\$1/scripts/lib/arch.sh\"; qv_can_run_i386 && echo yes || echo no" bash "$1"
' bash "$here" "$work/noexec" 2>&1)
case $said in
  *"mount:"*|"") echo "FAIL: a noexec mount could not be made here (needs root): $said"; failed=1 ;;
  *) check "a probe on a noexec mount is no excuse" yes "${said##*$'\n'}"
     [[ $said == *"Permission denied"* ]] || { echo "FAIL: the note does not say why: $said"; failed=1; } ;;
esac

[ $failed = 0 ] && echo "arch probe: all cases passed"
exit $failed
