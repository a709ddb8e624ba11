#!/usr/bin/python3
"""Draws the program's icon in the hicolor sizes from resources/icon.png.

Every size is a whole multiple of the 16 x 16 picture, enlarged pixel for pixel (nearest
neighbour); the picture's transparent colour (the bottom-left pixel) becomes transparent.
Run again after editing resources/icon.png.
"""
import pathlib
import sys

from PIL import Image

APP_ID = "org.vantrel.Glyphforge"
SIZES = (16, 32, 48, 64, 128, 256)


def main() -> int:
    root = pathlib.Path(__file__).resolve().parent.parent / "resources"
    source = Image.open(root / "icon.png").convert("RGBA")
    key = source.getpixel((0, source.height - 1))
    clear = Image.new("RGBA", source.size, (0, 0, 0, 0))
    mask = Image.new("L", source.size, 0)
    mask.putdata([0 if p == key else 255 for p in source.getdata()])
    picture = Image.composite(source, clear, mask)
    for size in SIZES:
        if size % source.width:
            sys.exit(f"{size} is not a whole multiple of {source.width}")
        folder = root / "icons" / "hicolor" / f"{size}x{size}" / "apps"
        folder.mkdir(parents=True, exist_ok=True)
        picture.resize((size, size), Image.NEAREST).save(folder / f"{APP_ID}.png", optimize=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
