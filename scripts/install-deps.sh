#!/usr/bin/env bash
# Installs the Debian packages Glyphforge needs to build, test and run. Run as root; packages
# already present are left alone, and nothing is fetched when all of them are there.
set -euo pipefail

packages=(
  g++ make cmake
  qt6-base-dev zlib1g-dev libdeflate-dev libgif-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  fonts-dejavu-core fonts-ipafont-gothic
  # Arial resolves to a metric-compatible sans, as on users' desktops.
  fonts-liberation2
  python3 python3-pil
  xvfb xauth
  # The X clipboard test: the xcb platform plug-in, and xclip as the other program.
  qt6-qpa-plugins xclip
  # The screenshot tours: a window manager, keyboard driving, screen capture.
  openbox xdotool imagemagick
  desktop-file-utils appstream dpkg-dev file
  # The save test that sees the folder flushed after the rename.
  strace
  # The package check of scripts/package.sh.
  lintian
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  if [[ $(id -u) -ne 0 ]]; then
    echo "install-deps: missing packages: ${missing[*]} (run as root to install them)" >&2
    exit 1
  fi
  echo "install-deps: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends "${missing[@]}"
fi
