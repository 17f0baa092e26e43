#!/usr/bin/env bash
# Every view of both deliverables at each display scale: runs the view checks of
# views_wine_test (window size, texts that fit, crisp art at 200 %, WM_DPICHANGED) with the
# prefix's LogPixels at 96, 120, 144 and 192, and leaves a picture of every view per DPI under
# BUILD/screenshots/views/<dpi>.
#
#   tests/wine/views_scale_test.sh BUILD_DIR [DPI...]
#
# The display scale is the user's setting HKCU\Control Panel\Desktop LogPixels, which Wine
# reads when its server starts; so this runs in a prefix of its own (BUILD_DIR/wineprefix-scale)
# with a server of its own, set before each run and restored at the end. It uses $DISPLAY when
# one is set (the test run's Xvfb), or starts an Xvfb of its own.
set -uo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "$1" && pwd)
shift
dpis=("$@")
[ ${#dpis[@]} -gt 0 ] || dpis=(96 120 144 192)
program=$build/tests/wine/views_wine_test.exe
[ -f "$program" ] || { echo "views_scale_test: build views_wine_test in $build first" >&2; exit 1; }
results=$build/test-results
mkdir -p "$results"

. "$here/scripts/lib/wine.sh"
qv_wine_prefix "$build/wineprefix-scale"
own_xvfb=0
if [ -z "${DISPLAY:-}" ]; then
  qv_xvfb_start || exit 1
  own_xvfb=1
fi

key='HKCU\Control Panel\Desktop'
# What the prefix held before, to put it back.
before=$(wine reg query "$key" /v LogPixels 2>/dev/null | tr -d '\r' | awk '$1 == "LogPixels" {print $3}')
restore() {
  if [ -n "$before" ]; then
    wine reg add "$key" /v LogPixels /t REG_DWORD /d "$((before))" /f >/dev/null 2>&1
  else
    wine reg delete "$key" /v LogPixels /f >/dev/null 2>&1
  fi
  qv_wine_stop
  [ $own_xvfb = 1 ] && qv_xvfb_stop
}
trap restore EXIT

status=0
for dpi in "${dpis[@]}"; do
  wine reg add "$key" /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1 || { echo "cannot set LogPixels" >&2; exit 1; }
  # A new server reads the setting; the next program starts it.
  wineserver -k >/dev/null 2>&1
  wineserver -w >/dev/null 2>&1
  wineserver -p >/dev/null 2>&1
  echo "== $dpi DPI"
  wine "$program" --gtest_filter='EveryView/ViewAtDisplayScale.*' \
    --gtest_output="xml:$results/views_scale_$dpi.xml" || status=1
  echo "pictures: $build/screenshots/views/$dpi"
done
exit $status
