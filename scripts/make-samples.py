#!/usr/bin/python3
"""Draws two sample pictures for screenshots: a 256-colour sprite sheet and a 16-colour tile set."""
import math
import sys
from PIL import Image, ImageDraw

out = sys.argv[1] if len(sys.argv) > 1 else "."

# 256 colours: ramps of hue, 16 shades each.
pal = []
for ramp in range(16):
    hue = ramp / 16.0
    for shade in range(16):
        v = 40 + shade * 13
        r = int(v * (0.5 + 0.5 * math.cos(2 * math.pi * hue)))
        g = int(v * (0.5 + 0.5 * math.cos(2 * math.pi * (hue - 1 / 3))))
        b = int(v * (0.5 + 0.5 * math.cos(2 * math.pi * (hue - 2 / 3))))
        pal += [min(r, 255), min(g, 255), min(b, 255)]
sheet = Image.new("P", (256, 192), 0)
sheet.putpalette(pal)
d = ImageDraw.Draw(sheet)
for cell in range(24):
    cx, cy = (cell % 8) * 32, (cell // 8) * 64
    ramp = (cell * 5) % 16
    # a little character: body, head, eyes, shading
    d.rectangle([cx + 9, cy + 30, cx + 22, cy + 52], fill=ramp * 16 + 9, outline=ramp * 16 + 3)
    d.ellipse([cx + 8, cy + 10, cx + 23, cy + 28], fill=2 * 16 + 12, outline=2 * 16 + 4)
    d.point([(cx + 12, cy + 18), (cx + 19, cy + 18)], fill=0)
    d.line([cx + 9, cy + 52, cx + 9, cy + 60], fill=ramp * 16 + 3, width=3)
    d.line([cx + 21, cy + 52, cx + 21 + (cell % 3) - 1, cy + 60], fill=ramp * 16 + 3, width=3)
    d.rectangle([cx + 10, cy + 31, cx + 12, cy + 50], fill=ramp * 16 + 13)
sheet.save(f"{out}/heroes.bmp")

# 16 colours: ground tiles.
tiles = Image.new("P", (128, 96), 0)
tiles.putpalette([0, 0, 0, 128, 0, 0, 0, 128, 0, 128, 128, 0, 0, 0, 128, 128, 0, 128, 0, 128, 128,
                  128, 128, 128, 192, 192, 192, 255, 0, 0, 0, 255, 0, 255, 255, 0, 0, 0, 255,
                  255, 0, 255, 0, 255, 255, 255, 255, 255])
t = ImageDraw.Draw(tiles)
for ty in range(6):
    for tx in range(8):
        x, y = tx * 16, ty * 16
        kind = (tx * 3 + ty * 5) % 4
        base = [2, 10, 3, 8][kind]
        t.rectangle([x, y, x + 15, y + 15], fill=base)
        for k in range(6):
            t.point((x + (k * 7 + ty) % 16, y + (k * 5 + tx) % 16), fill=[10, 2, 11, 7][kind])
        t.line([x, y + 15, x + 15, y + 15], fill=0)
tiles.save(f"{out}/tiles.bmp")
