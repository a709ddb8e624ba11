#!/usr/bin/env bash
# Installs the build into a temporary prefix, moves the tree elsewhere, and checks that the moved
# programs still work and that the desktop files pass their validators. Needs no root.
#   install-tree.sh BUILD_DIR APP_ID
set -euo pipefail
build=$1
app_id=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "install-tree: $*" >&2
    exit 1
}

cmake --install "$build" --prefix "$work/first" >/dev/null
mv "$work/first" "$work/moved"
tree=$work/moved

for file in bin/glyphforge bin/glyphforge-cli \
    share/glyphforge/docs/index.html \
    "share/applications/$app_id.desktop" "share/metainfo/$app_id.metainfo.xml" \
    share/man/man1/glyphforge.1.gz share/man/man1/glyphforge-cli.1.gz \
    share/doc/glyphforge/README.md share/doc/glyphforge/THIRD-PARTY.md \
    share/doc/glyphforge/copyright share/doc/glyphforge/changelog.gz; do
    [[ -e $tree/$file ]] || fail "missing $file"
done
# The manual pages are whole gzip files and both name the plug-in search path.
for page in glyphforge glyphforge-cli; do
    gzip -dc "$tree/share/man/man1/$page.1.gz" | grep -q GLYPHFORGE_PLUGIN_PATH ||
        fail "$page.1.gz is damaged or does not name GLYPHFORGE_PLUGIN_PATH"
done
for size in 16 32 48 64 128 256; do
    icon=$tree/share/icons/hicolor/${size}x${size}/apps/$app_id.png
    [[ -f $icon ]] || fail "missing icon $size"
    # The PNG header holds the width and height as big-endian words at bytes 16 and 20.
    read -r w h < <(od -An -tu1 -j16 -N8 "$icon" |
        awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
    [[ $w == "$size" && $h == "$size" ]] || fail "icon $size is ${w}x$h"
done

# The moved batch tool reads and writes pictures.
cli=$tree/bin/glyphforge-cli
printf 'BM' >"$work/dot.bmp" # a 1 x 1, 8-bit picture with two colours
printf '\x3a\x04\x00\x00\x00\x00\x00\x00\x36\x04\x00\x00\x28\x00\x00\x00' >>"$work/dot.bmp"
printf '\x01\x00\x00\x00\x01\x00\x00\x00\x01\x00\x08\x00\x00\x00\x00\x00' >>"$work/dot.bmp"
printf '\x04\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x01\x00\x00' >>"$work/dot.bmp"
printf '\x00\x00\x00\x00' >>"$work/dot.bmp"
head -c 1024 /dev/zero >>"$work/dot.bmp"
printf '\x00\x00\x00\x00' >>"$work/dot.bmp"
"$cli" convert "$work/dot.bmp" "$work/dot.png" || fail "convert to PNG failed"
info=$("$cli" info "$work/dot.png") || fail "info on the PNG failed"
[[ $info == *"1x1 8-bit"* ]] || fail "unexpected info: $info"

# The plug-in formats, read through the plug-ins installed beside the moved tool.
compgen -G "$tree/lib/glyphforge/plugins/*.spi" >/dev/null || fail "plug-ins not installed"
[[ -f $tree/include/glyphforge/spi.h ]] || fail "plug-in header not installed"
# A 1 x 1 GIF with a two-colour table.
printf 'GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff' >"$work/dot.gif"
printf '\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3b' >>"$work/dot.gif"
info=$("$cli" info "$work/dot.gif") || fail "info on a GIF through the plug-ins failed"
[[ $info == *"1x1"* ]] || fail "unexpected info: $info"
"$cli" convert "$work/dot.gif" "$work/from-gif.bmp" || fail "convert from GIF failed"

desktop-file-validate "$tree/share/applications/$app_id.desktop" || fail "desktop entry invalid"
appstreamcli validate --no-net "$tree/share/metainfo/$app_id.metainfo.xml" ||
    fail "AppStream file invalid"
echo "install-tree: ok ($tree)"
