#!/usr/bin/env python3
"""Writes the pictures of an icon file as the desktop's icon theme files.

  ico-to-pngs.py ICON OUT_FOLDER NAME

The skin's icon file holds one PNG per side; each becomes
OUT_FOLDER/<side>x<side>/apps/NAME.png. Fails when an entry is not a PNG or
its picture is not the side its directory entry says.
"""
import os
import struct
import sys


def main(icon_path, out_folder, name):
    with open(icon_path, "rb") as f:
        data = f.read()
    reserved, kind, count = struct.unpack_from("<HHH", data, 0)
    if reserved != 0 or kind != 1 or count == 0:
        sys.exit(f"{icon_path}: not an icon file")
    for i in range(count):
        width, height, _, _, _, _, size, offset = struct.unpack_from("<BBBBHHII", data, 6 + 16 * i)
        side = width or 256
        png = data[offset:offset + size]
        if png[:8] != b"\x89PNG\r\n\x1a\n" or len(png) != size:
            sys.exit(f"{icon_path}: entry {i} is not a PNG")
        png_width, png_height = struct.unpack(">II", png[16:24])
        if (png_width, png_height) != (side, height or 256):
            sys.exit(f"{icon_path}: entry {i} is {png_width}x{png_height}, not {side}x{side}")
        folder = os.path.join(out_folder, f"{side}x{side}", "apps")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, name + ".png"), "wb") as out:
            out.write(png)


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    main(*sys.argv[1:])
