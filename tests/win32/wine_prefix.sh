#!/bin/sh
# Makes the private Wine prefix the Windows tests run in (once per build
# folder): no Mono or Gecko downloads, and the null display driver, so that
# windows, the foreground window and keyboard input work with no X display.
set -eu
prefix="$1"
wine="$2"
[ -f "$prefix/.tempovia-ready" ] && exit 0
wineserver="$(dirname "$wine")/wineserver"
[ -x "$wineserver" ] || wineserver="$(command -v wineserver)"
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
mkdir -p "$prefix"
"$wine" wineboot -i >/dev/null 2>&1 || true
"$wine" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null
# The desktop process picks its display driver when it starts: let this
# prefix's processes end, so the next start uses the null driver.
"$wineserver" -w
"$wine" reg query 'HKCU\Software\Wine\Drivers' /v Graphics | grep -q null
touch "$prefix/.tempovia-ready"
echo "Wine prefix ready: $prefix"
