#!/usr/bin/env bash
# Takes the README's and the manual's pictures of the palette dialogs: the real editor under
# Xvfb with the openbox window manager and the system's default fonts, driven with the keyboard
# as a user would. The palette editor with entries 3 to 6 selected and the caret after them, and
# the palette loader showing a GIMP palette. Needs xvfb, openbox, xdotool, imagemagick and
# python3-pil (scripts/install-deps.sh).
#
#     bash scripts/screenshot-palette.sh              # display :23, into docs/screenshots/
#     DISPLAY_NUMBER=31 bash scripts/screenshot-palette.sh OUTDIR
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-docs/screenshots}
build=${BUILD:-build}
number=${DISPLAY_NUMBER:-23}
source scripts/x-session.sh

/usr/bin/python3 scripts/make-samples.py "$work"
# A palette to load: sixteen ramps of warm and cool colours, as artists exchange them.
/usr/bin/python3 - "$work/dusk.gpl" <<'EOF'
import colorsys, sys
lines = ["GIMP Palette", "Name: Dusk", "Columns: 16", "#"]
for ramp in range(16):
    for step in range(16):
        h = (0.62 + ramp / 16.0 * 0.55) % 1.0
        r, g, b = colorsys.hsv_to_rgb(h, 0.35 + 0.6 * (1 - step / 15), 0.12 + 0.88 * step / 15)
        lines.append(f"{int(r * 255):3d} {int(g * 255):3d} {int(b * 255):3d}\tRamp{ramp}-{step}")
open(sys.argv[1], "w").write("\n".join(lines) + "\n")
EOF

start_x_session "$number" screenshot-palette

"$build"/glyphforge "$work/heroes.bmp" 2>"$work/editor.log" &
pids+=($!)
for _ in $(seq 100); do
  xdotool search --onlyvisible --name 'Glyphforge 1999' >/dev/null 2>&1 && break
  sleep 0.1
done
sleep 2
key() {
  xdotool key --clearmodifiers "$@"
  sleep 0.3
}
shoot() { # name: the active window with its frame
  sleep 1
  /usr/bin/import -frame -window "$(xdotool getactivewindow)" "$out/$1.png"
  echo "wrote $out/$1.png"
}
focus_main() {
  local w
  w=$(xdotool search --onlyvisible --name '^Glyphforge 1999' | head -1)
  xdotool windowactivate --sync "$w"
  sleep 0.3
}

# The editor: the box has the focus; the caret walks to entry 3, Shift selects 3..6.
focus_main
key shift+e
key Right Right Right
key shift+Right shift+Right shift+Right shift+Right
# The caret blinks: of a few pictures keep the one that shows it (the most black pixels).
sleep 1
best=-1
for i in 1 2 3 4 5; do
  /usr/bin/import -frame -window "$(xdotool getactivewindow)" "$work/editor$i.png"
  black=$(/usr/bin/convert "$work/editor$i.png" -alpha off -fx "(r+g+b)==0" -format "%[fx:round(mean*w*h)]" info:)
  if ((black > best)); then
    best=$black
    cp "$work/editor$i.png" "$out/palette-editor.png"
  fi
  sleep 0.07
done
echo "wrote $out/palette-editor.png"
key Escape

# The loader: the dashed file box opens the file dialog, where the path is typed.
focus_main
key shift+l
key space
sleep 1
xdotool type --delay 20 "$work/dusk.gpl"
key Return
sleep 1
shoot palette-loader
key Escape
