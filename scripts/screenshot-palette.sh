#!/usr/bin/env bash
# Takes the README's screenshot of the whole tool panel: actual-size view, drawing area, palette
# area with masked colours in mask mode and the sliders in HSV, played by tools/ScreenshotSession.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-docs/screenshots/palette.png}
build=${BUILD:-build}
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
/usr/bin/python3 scripts/make-samples.py "$work"
Xvfb :95 -screen 0 1280x880x24 -nolisten tcp >/dev/null 2>&1 &
sleep 1
DISPLAY=:95 XDG_CONFIG_HOME="$work/config" "$build"/tools/screenshot-session --palette "$out" "$work/heroes.bmp"
echo "wrote $out"
