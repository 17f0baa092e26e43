#!/usr/bin/env bash
# Checks the release executable as Windows will load it: a 32-bit GUI program for x86, with an
# embedded manifest that asks for administrator rights, common controls 6 and per-monitor v2 DPI
# awareness and declares no supported operating systems (that would change the version the Flash
# Player rules see), a
# version resource, the skin package and the icon; the oldest Windows it asks for and imports.
set -u
exe=$1 version=$2
fails=0
check() {  # description, command...
  local what=$1; shift
  if "$@" >/dev/null 2>&1; then echo "ok: $what"; else echo "FAILED: $what"; fails=$((fails + 1)); fi
}
kind=$(file -b "$exe")
echo "file: $kind"
check "PE32 GUI executable for Intel 80386" grep -q '^PE32 executable (GUI) Intel 80386' <<<"$kind"
check "manifest asks for administrator rights" grep -aq 'level="requireAdministrator"' "$exe"
check "manifest asks for common controls 6" grep -aq 'Microsoft.Windows.Common-Controls" version="6.0.0.0"' "$exe"
check "manifest declares per-monitor v2 DPI awareness" grep -aq '<dpiAwareness xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">PerMonitorV2, PerMonitor</dpiAwareness>' "$exe"
check "manifest declares the per-monitor fallback" grep -aq '<dpiAware xmlns="http://schemas.microsoft.com/SMI/2005/WindowsSettings">true/pm</dpiAware>' "$exe"
check "manifest declares no supported OS" bash -c "! grep -aq 'supportedOS' '$exe'"
resources=$(i686-w64-mingw32-objdump -p "$exe" 2>/dev/null)
check "resource directory present" grep -q 'Resource Directory' <<<"$resources"
strings_le=$(strings -el "$exe")
check "version resource $version" grep -qx "$version" <<<"$strings_le"
check "skin package resource type ZIPRES" grep -qx 'ZIPRES' <<<"$strings_le"
# The program with its art for three display scales stays within 3.5 MiB.
size=$(stat -c %s "$exe")
echo "size: $size bytes"
check "at most 3.5 MiB (3,670,016 bytes)" test "$size" -le 3670016
here=$(cd "$(dirname "$0")" && pwd)
check "icon 107 is skin/res/logo.ico, every image" python3 "$here/pe_icon.py" "$exe" "$here/../../skin/res/logo.ico" 107
# Windows 7 is the oldest Windows the program runs on: the header says so, and every function
# it imports, delay-loaded ones included, is on the list of those checked to exist there. A
# new import fails here until it has been checked and added to windows7_imports.txt.
check "subsystem version 6.1 (Windows 7)" test "$(python3 "$here/pe_imports.py" --subsystem "$exe")" = 6.1
unlisted=$(python3 "$here/pe_imports.py" "$exe" | LC_ALL=C comm -23 - <(LC_ALL=C sort "$here/windows7_imports.txt"))
[ -z "$unlisted" ] || printf 'not on windows7_imports.txt: %s\n' $unlisted
check "every import is one Windows 7 has" test -z "$unlisted"
# A delay import whose address slot is empty would jump to 0 on its first call.
check "every delay import has its loading stub" python3 "$here/pe_imports.py" "$exe"
[ $fails -eq 0 ]
