# Glyphforge's own figures beside the peers, in one run:
#   GF_BUILD=/path/to/build bash ../shared/bench/peers.sh --extra bench/peer_extra.sh
: "${GF_BUILD:?set GF_BUILD to a Release build folder}"
ops="$GF_BUILD/bench/PeerOps"
bench_cmd_self bmp8.read "Glyphforge" "$PIXELS" "$ops" bmp8.read "$IN_SPRITE8_BMP" "$OUT_DIR"
bench_cmd_self bmp8.write "Glyphforge" "$PIXELS" "$ops" bmp8.write "$IN_SPRITE8_BMP" "$OUT_DIR"
bench_cmd_self bmp8.write "Glyphforge atomic save (fsync)" "$PIXELS" "$ops" bmp8.save "$IN_SPRITE8_BMP" "$OUT_DIR"
bench_cmd_self bmp24.read "Glyphforge" "$PIXELS" "$ops" bmp24.read "$IN_PHOTO24_BMP" "$OUT_DIR"
bench_cmd_self bmp24.write "Glyphforge" "$PIXELS" "$ops" bmp24.write "$IN_PHOTO24_BMP" "$OUT_DIR"
bench_cmd_self bmp8rle.read "Glyphforge" "$PIXELS" "$ops" bmp8rle.read "$IN_SPRITE8_RLE_BMP" "$OUT_DIR"
bench_cmd_self png8.read "Glyphforge" "$PIXELS" "$ops" png8.read "$IN_SPRITE8_PNG" "$OUT_DIR"
bench_cmd_self png8.write "Glyphforge" "$PIXELS" "$ops" png8.write "$IN_SPRITE8_PNG" "$OUT_DIR"
bench_cmd_self quant256.nodither "Glyphforge Low" "$PIXELS" "$ops" quant256.nodither "$IN_PHOTO24_BMP" "$OUT_DIR"
bench_cmd_self quant256.nodither "Glyphforge High" "$PIXELS" "$ops" quant256.high "$IN_PHOTO24_BMP" "$OUT_DIR"
bench_cmd quant256.nodither "glyphforge-cli convert (read+Low+write)" "$PIXELS" \
    "$GF_BUILD/glyphforge-cli" convert "$IN_PHOTO24_BMP" "$OUT_DIR/gf_q.bmp"
bench_cmd_self gif.read "Glyphforge (plug-in)" "$PIXELS" "$ops" gif.read "$IN_SPRITE8_GIF" "$OUT_DIR"
bench_cmd_self pcx.read "Glyphforge (plug-in)" "$PIXELS" "$ops" pcx.read "$IN_SPRITE8_PCX" "$OUT_DIR"
bench_cmd_self tga.read "Glyphforge (plug-in)" "$PIXELS" "$ops" tga.read "$IN_SPRITE8_TGA" "$OUT_DIR"
# 64 frames of 256x256 cut from the sprite sheet into one animated GIF (the frames IN_ANIM_DIR
# holds as files): in-process beside Pillow's save, and as the whole batch-tool process.
bench_cmd_self gif.write-anim "Glyphforge" "$((64 * 256 * 256))" "$ops" gif.write-anim "$IN_SPRITE8_BMP" "$OUT_DIR"
# The batch tool takes cells of 4 to 192 pixels a side: 256 frames of 128 x 128 cut from the
# same sheet, as many pixels as the 64 frames of 256 x 256 beside it.
anim_cells=()
for k in $(seq 0 255); do anim_cells+=("$((k % 32)),$((k / 32)):100"); done
bench_cmd gif.write-anim "glyphforge-cli frames --gif (read+cut+write, 256 frames of 128x128)" "$((64 * 256 * 256))" \
    "$GF_BUILD/glyphforge-cli" frames "$IN_SPRITE8_BMP" --cell 128x128 --gif "$OUT_DIR/gf_frames.gif" "${anim_cells[@]}"
# Installing the bench's target palette over the sprite: error diffusion (mode 2) beside Pillow's
# Floyd-Steinberg quantize, and the nearest-colour remap (mode 1) beside its undithered one.
bench_cmd_self remap.fs "Glyphforge DiffuseRemap" "$PIXELS" "$ops" remap.fs "$IN_SPRITE8_BMP" "$OUT_DIR" 5 "$IN_TARGET_PAL"
bench_cmd_self remap.nodither "Glyphforge nearest remap" "$PIXELS" "$ops" remap.nodither "$IN_SPRITE8_BMP" "$OUT_DIR" 5 "$IN_TARGET_PAL"
# The drawing area's transforms on the 4096 x 4096 sheet (stretch: pixels = the 8192 x 8192 output).
bench_cmd_self rotate.90 "Glyphforge RotateRight90" "$PIXELS" "$ops" rotate.90 "$IN_SPRITE8_BMP" "$OUT_DIR"
bench_cmd_self rotate.free30 "Glyphforge RotateFree" "$PIXELS" "$ops" rotate.free30 "$IN_SPRITE8_BMP" "$OUT_DIR"
bench_cmd_self stretch.x2 "Glyphforge StretchBitmap" "$((4 * PIXELS))" "$ops" stretch.x2 "$IN_SPRITE8_BMP" "$OUT_DIR"
