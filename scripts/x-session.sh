# Sourced by the screenshot scripts: a private X server with the openbox window manager and the
# system's default fonts, torn down with everything started in it when the script exits.
#
#     source scripts/x-session.sh
#     start_x_session NUMBER NAME     # NAME names the script in messages
#     "$build"/glyphforge ... &  pids+=($!)
#
# Sets work (a fresh folder, removed at exit), DISPLAY, XDG_CONFIG_HOME and XDG_RUNTIME_DIR.
work=$(mktemp -d)
pids=()
cleanup() {
  # The editor first, then the window manager, then the X server.
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[i]}" 2>/dev/null || true
    wait "${pids[i]}" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT

start_x_session() {
  local number=$1 name=$2
  if [[ -e /tmp/.X$number-lock ]]; then
    echo "$name: display :$number is taken; set DISPLAY_NUMBER" >&2
    exit 1
  fi
  Xvfb ":$number" -screen 0 1280x1024x24 -dpi 96 -nolisten tcp >/dev/null 2>&1 &
  pids+=($!)
  export DISPLAY=":$number" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime"
  for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
  mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
  openbox >/dev/null 2>&1 &
  pids+=($!)
  sleep 1
}
