#!/usr/bin/python3
"""Compares two 8-bit RGB or RGBA PNG pages pixel by pixel.

  compare_png.py A.png B.png [TOLERANCE]

Exits 0 when they have the same size and no channel of any pixel differs
by more than TOLERANCE (default 0); otherwise prints how many pixels
differ, their bounding box and the first of them, and exits 1.
"""

import struct
import sys
import zlib


def load(path):
    """(width, height, bytes per pixel, rows) of a non-interlaced PNG."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit("compare_png: %s is not a PNG file" % path)
    pos, idat = 8, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos : pos + 8])
        chunk = data[pos + 8 : pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", chunk)
            if depth != 8 or colour not in (2, 6) or interlace:
                sys.exit("compare_png: %s is not 8-bit RGB or RGBA, non-interlaced" % path)
        elif kind == b"IDAT":
            idat += chunk
    raw = zlib.decompress(idat)
    bpp = 3 if colour == 2 else 4
    stride = width * bpp
    rows, prior, at = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[at], bytearray(raw[at + 1 : at + 1 + stride])
        at += 1 + stride
        for x in range(stride):
            left = line[x - bpp] if x >= bpp else 0
            up = prior[x]
            corner = prior[x - bpp] if x >= bpp else 0
            if kind == 1:
                line[x] = (line[x] + left) & 255
            elif kind == 2:
                line[x] = (line[x] + up) & 255
            elif kind == 3:
                line[x] = (line[x] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                guess = left if pa <= pb and pa <= pc else up if pb <= pc else corner
                line[x] = (line[x] + guess) & 255
        rows.append(bytes(line))
        prior = line
    return width, height, bpp, rows


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit("usage: compare_png.py A.png B.png [TOLERANCE]")
    tolerance = int(sys.argv[3]) if len(sys.argv) == 4 else 0
    a, b = load(sys.argv[1]), load(sys.argv[2])
    if a[:3] != b[:3]:
        print("compare_png: %s is %dx%d (%d bytes a pixel), %s is %dx%d (%d)"
              % (sys.argv[1], *a[:3], sys.argv[2], *b[:3]))
        return 1
    width, height, bpp, _ = a
    differing = []
    for y in range(height):
        row_a, row_b = a[3][y], b[3][y]
        if row_a == row_b:
            continue
        for x in range(width):
            pa, pb = row_a[x * bpp : (x + 1) * bpp], row_b[x * bpp : (x + 1) * bpp]
            if any(abs(u - v) > tolerance for u, v in zip(pa, pb)):
                differing.append((x, y, pa.hex(), pb.hex()))
    if differing:
        xs = [d[0] for d in differing]
        ys = [d[1] for d in differing]
        x, y, pa, pb = differing[0]
        print("compare_png: %d pixels differ by more than %d, within x %d..%d, y %d..%d;"
              " the first, (%d, %d), is %s against %s"
              % (len(differing), tolerance, min(xs), max(xs), min(ys), max(ys), x, y, pa, pb))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
