#!/usr/bin/env bash
# Builds the Debian package of Glyphforge into build/: glyphforge_<version>_<arch>.deb, installing
# into /usr, with its dependencies taken from the shared libraries the programs link.
# Install it with: dpkg -i build/glyphforge_*.deb (apt-get install -f pulls missing libraries).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh "$@"
cd build
cpack -G DEB
ls -1 "$PWD"/glyphforge_*.deb
