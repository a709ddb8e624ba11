#!/usr/bin/env bash
# Takes the README's screenshot of the editor shell: the real program under Xvfb with a
# 256-colour and a 16-colour document open. Needs xvfb, imagemagick and python3-pil.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-docs/screenshots/shell.png}
build=${BUILD:-build}
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
/usr/bin/python3 scripts/make-samples.py "$work"
"$build"/glyphforge-cli convert --16 "$work/tiles.bmp" "$work/tiles16.bmp"
Xvfb :97 -screen 0 1280x860x24 -nolisten tcp >/dev/null 2>&1 &
sleep 1
export DISPLAY=:97 XDG_CONFIG_HOME="$work/config"
"$build"/glyphforge -geometry 1180x800+0+0 "$work/heroes.bmp" "$work/tiles16.bmp" &
sleep 4
/usr/bin/import -window root "$out"
echo "wrote $out"
