#!/usr/bin/env bash
# The editor against a real X clipboard: starts a private X server and runs the XClipboard tests
# of the window test program on it, where xclip stands in for another program.
# Exits 77 (skipped) when Xvfb or xclip is missing.
#   x-clipboard.sh TEST_APP
set -u
test_app=${1:?usage: x-clipboard.sh TEST_APP}
for tool in Xvfb xclip; do
  if ! command -v "$tool" >/dev/null; then
    echo "$tool is not installed: skipped"
    exit 77
  fi
done
work=$(mktemp -d)
xvfb_pid=
cleanup() {
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
# The server picks a free display and writes its number; a busy machine may take a while.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
deadline=$((SECONDS + 60))
while [[ ! -s $work/display ]] && ((SECONDS < deadline)) && kill -0 "$xvfb_pid" 2>/dev/null; do
  sleep 0.1
done
if [[ ! -s $work/display ]]; then
  echo "Xvfb did not start:"; cat "$work/xvfb.log"
  exit 1
fi
display=:$(head -n1 "$work/display")
mkdir -p "$work/config" "$work/runtime"
chmod 700 "$work/runtime"
DISPLAY=$display QT_QPA_PLATFORM=xcb XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime" \
  "$test_app" --gtest_filter='XClipboard.*' 2>&1 | tee "$work/out"
rc=${PIPESTATUS[0]}
if grep -q '^\[  SKIPPED \]' "$work/out"; then
  echo "the X clipboard tests skipped on an X server"
  exit 1
fi
if ! grep -qE '^\[  PASSED  \] [1-9][0-9]* test' "$work/out"; then
  echo "no X clipboard test ran"
  exit 1
fi
exit "$rc"
