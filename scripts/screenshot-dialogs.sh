#!/usr/bin/env bash
# The screenshot tour for developers: starts the editor under Xvfb with the openbox window manager
# and the system's default fonts, opens every menu and dialog with the keyboard as a user would,
# and writes one picture each into build/screenshots/. Look at them after every change to a
# window. Needs xvfb, openbox, xdotool, imagemagick and python3-pil (scripts/install-deps.sh).
#
#     bash scripts/screenshot-dialogs.sh            # display :22
#     DISPLAY_NUMBER=31 bash scripts/screenshot-dialogs.sh
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build}
out=$build/screenshots
number=${DISPLAY_NUMBER:-22}
mkdir -p "$out"
rm -f "$out"/*.png
source scripts/x-session.sh

/usr/bin/python3 scripts/make-samples.py "$work"
"$build"/glyphforge-cli convert --16 "$work/tiles.bmp" "$work/tiles16.bmp"
printf 'not an image' >"$work/broken.bmp"

start_x_session "$number" screenshot-dialogs

shot() { # name: waits for the screen to settle, then takes it
  sleep "${2:-1}"
  /usr/bin/import -window root "$out/$1.png"
  echo "wrote $out/$1.png"
}
key() {
  xdotool key --clearmodifiers "$@" || true
  sleep 0.4
}
focus_main() {
  local w
  w=$(xdotool search --onlyvisible --name '^Glyphforge 1999' 2>/dev/null | head -1) || true
  [[ -n $w ]] && { xdotool windowactivate --sync "$w" 2>/dev/null || true; }
  sleep 0.3
}

# A file that cannot be read, named on the command line: its message over the shown window.
"$build"/glyphforge "$work/heroes.bmp" "$work/broken.bmp" "$work/tiles16.bmp" 2>"$out/editor.log" &
pids+=($!)
for _ in $(seq 100); do
  xdotool search --onlyvisible --name 'Glyphforge 1999' >/dev/null 2>&1 && break
  sleep 0.1
done
if ! xdotool search --onlyvisible --name 'Glyphforge 1999' >/dev/null 2>&1; then
  echo "screenshot-dialogs: the editor did not come up:" >&2
  cat "$out/editor.log" >&2
  exit 1
fi
shot 01-startup-message 2
key Return
shot 02-main-window
focus_main

menus=(f:file e:edit v:view c:canvas p:palette w:window h:help)
n=3
for m in "${menus[@]}"; do
  key "alt+${m%%:*}"
  shot "$(printf %02d $n)-menu-${m#*:}"
  key Escape
  key Escape
  n=$((n + 1))
done

dialog() { # name, keys...: opens a dialog, shoots it, closes it with Escape
  local name=$1
  shift
  focus_main
  for k in "$@"; do key "$k"; done
  shot "$(printf %02d $n)-$name"
  key Escape
  n=$((n + 1))
}
dialog new-page ctrl+n
dialog character-size alt+v c
dialog canvas-size ctrl+e
dialog backup-folder alt+f b
dialog open ctrl+o
dialog save-as F12
dialog about alt+h a
dialog help-contents F1
dialog letter-input ctrl+t
# The whole canvas into the drawing area (Transfer All), then its cells as an animation.
dialog animate-cartoon F3 F2
dialog palette-loader shift+l
dialog palette-editor shift+e

focus_main
key alt+w c
shot "$(printf %02d $n)-window-cascade"
n=$((n + 1))
key alt+w h
shot "$(printf %02d $n)-window-tile-horizontal"
n=$((n + 1))
key alt+w f
shot "$(printf %02d $n)-window-fit"
