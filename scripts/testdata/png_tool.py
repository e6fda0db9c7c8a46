#!/usr/bin/env python3
"""PNG files for the newcomer test, with the standard library only.

  png_tool.py grey16 FILE V1 V2 ...   writes a 16-bit grey PNG, one column a
                                      value (0-255, stored as v * 257), as
                                      many rows as columns
  png_tool.py pixel FILE FX FY        prints the R G B of the pixel at the
                                      fractions FX, FY of the width and height
                                      (8-bit grey, RGB or RGBA, not interlaced)
"""
import struct
import sys
import zlib


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def grey16(path, values):
    n = len(values)
    row = b"\0" + b"".join(struct.pack(">H", v * 257) for v in values)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", n, n, 16, 0, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(row * n)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


def pixel(path, fx, fy):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit("not a PNG file: " + path)
    at, idat = 8, b""
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, ctype, _, _, interlace = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    channels = {0: 1, 2: 3, 6: 4}.get(ctype)
    if depth != 8 or channels is None or interlace:
        sys.exit("unexpected PNG layout in " + path)
    raw = zlib.decompress(idat)
    stride = width * channels
    y = min(height - 1, int(fy * height))
    x = min(width - 1, int(fx * width))
    prev = bytearray(stride)
    for r in range(y + 1):
        kind = raw[r * (stride + 1)]
        line = bytearray(raw[r * (stride + 1) + 1:(r + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = prev[i]
            c = prev[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + b) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 0xFF
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pred) & 0xFF
        prev = line
    px = prev[x * channels:(x + 1) * channels]
    rgb = [px[0]] * 3 if channels == 1 else list(px[:3])
    print(*rgb)


if __name__ == "__main__":
    if len(sys.argv) >= 4 and sys.argv[1] == "grey16":
        grey16(sys.argv[2], [int(v) for v in sys.argv[3:]])
    elif len(sys.argv) == 5 and sys.argv[1] == "pixel":
        pixel(sys.argv[2], float(sys.argv[3]), float(sys.argv[4]))
    else:
        sys.exit(__doc__)
