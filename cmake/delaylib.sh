#!/usr/bin/env bash
# Makes a delay-import library from a mingw import library:
#
#   cmake/delaylib.sh TRIPLE IMPORT_LIBRARY DLL_NAME OUTPUT
#
# OUTPUT holds a delay import for every function of IMPORT_LIBRARY (made by
# `dlltool --output-delaylib` from a definition file listing them) plus the library's members
# that are no imports at all (static helpers such as ws2_32's in6addr_any or its getaddrinfo
# wrappers), so those helpers' own calls into the DLL are delayed too. Data imports (an import
# pointer without a call thunk) cannot be delayed; they are left out and still come from the
# import library, which is linked after OUTPUT.
set -euo pipefail
triple=$1 original=$(realpath "$2") dll=$3 output=$(realpath -m "$4")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

case $triple in
  i686-*) cprefix=_ ;;  # x86 C names carry a leading underscore
  *) cprefix= ;;
esac

# One line per symbol: "member type name".
"$triple-nm" -A "$original" 2>/dev/null | sed -n 's/^[^:]*:\([^:]*\):[0-9a-f]* \([A-Za-z]\) \(.*\)$/\1 \2 \3/p' >symbols

{
  echo "LIBRARY \"$dll\""
  echo "EXPORTS"
  awk -v p="__imp_$cprefix" -v c="$cprefix" '
    $2 == "T" { thunk[$3] = 1 }
    $2 == "I" && index($3, p) == 1 { imports[substr($3, length(p) + 1)] = 1 }
    END { for (n in imports) if ((c n) in thunk) print n }' symbols | LC_ALL=C sort
} >exports.def
[ "$(wc -l <exports.def)" -gt 2 ] || { echo "delaylib.sh: no functions in $original" >&2; exit 1; }

# dlltool names the library's descriptor symbols after the output file, so every library needs
# a name of its own (with one name, the linker would take one DLL's name for all of them). A
# relative name also keeps the build folder's path out of the library.
lib=$(basename "$output")
"$triple-dlltool" --kill-at --input-def exports.def --dllname "$dll" --output-delaylib "$lib"

# Members with neither an import symbol nor an import section are the library's own code.
awk '$2 == "I" || $3 ~ /^\.idata/ { imp[$1] = 1 } { all[$1] = 1 }
     END { for (m in all) if (!(m in imp)) print m }' symbols | LC_ALL=C sort >static
if [ -s static ]; then
  mkdir members
  (cd members && xargs -a ../static "$triple-ar" x "$original")
  (cd members && xargs -a ../static "$triple-ar" qD "../$lib")
fi
"$triple-ranlib" -D "$lib"
mv "$lib" "$output.tmp"
cp exports.def "${output%.a}.def"
mv "$output.tmp" "$output"
