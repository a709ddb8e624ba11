#!/usr/bin/env bash
# Set-up on a fresh Debian machine: installs what is missing, builds, and starts the program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
if [[ -x build/glyphforge ]]; then
  exec build/glyphforge "$@"
fi
exec build/glyphforge-cli --help
