#!/usr/bin/env bash
# Takes the README's screenshots of a short editing session, played on the real editor under Xvfb
# by tools/ScreenshotSession: a cell taken at zoom 8 with both grids and strokes drawn in it; with
# --palette also masked colours in mask mode and the sliders in HSV; with --selection lettering and
# a floating selection. Needs xvfb and python3-pil.
#   bash scripts/screenshot-session.sh [--palette | --selection] [OUT.png]
set -euo pipefail
cd "$(dirname "$0")/.."
mode=()
default=docs/screenshots/drawing.png
if [[ ${1:-} == --palette ]]; then
  mode=(--palette)
  default=docs/screenshots/palette.png
  shift
elif [[ ${1:-} == --selection ]]; then
  mode=(--selection)
  default=docs/screenshots/selection.png
  shift
fi
out=${1:-$default}
build=${BUILD:-build}
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
/usr/bin/python3 scripts/make-samples.py "$work"
display=${XVFB_DISPLAY:-:96}
Xvfb "$display" -screen 0 1280x880x24 -nolisten tcp >/dev/null 2>&1 &
sleep 1
DISPLAY=$display XDG_CONFIG_HOME="$work/config" "$build"/tools/screenshot-session "${mode[@]}" "$out" "$work/heroes.bmp"
echo "wrote $out"
