#!/usr/bin/env bash
# Takes the README's screenshot of the cell loop: the real editor under Xvfb after a short
# session played by tools/ScreenshotSession (a cell taken at zoom 8 with the main and sub grids,
# strokes drawn in it, the canvas cursor on the canvas). Needs xvfb and python3-pil.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-docs/screenshots/drawing.png}
build=${BUILD:-build}
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
/usr/bin/python3 scripts/make-samples.py "$work"
Xvfb :96 -screen 0 1280x880x24 -nolisten tcp >/dev/null 2>&1 &
sleep 1
DISPLAY=:96 XDG_CONFIG_HOME="$work/config" "$build"/tools/screenshot-session "$out" "$work/heroes.bmp"
echo "wrote $out"
