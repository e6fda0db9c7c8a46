#!/usr/bin/env python3
"""Draws the plug-ins' pictures: 24-bit bitmaps, the eyedropper cursor icon
and the PNG shown on the plug-in page. Run it again after a change; the
files it writes are kept in pictures/."""
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "pictures")
MAGENTA = (255, 0, 255)  # the transparent colour (top-left pixel)


def bmp(name, w, h, pixel):
    row = (w * 3 + 3) & ~3
    data = bytearray()
    for y in range(h - 1, -1, -1):
        line = bytearray()
        for x in range(w):
            r, g, b = pixel(x, y)
            line += bytes((b, g, r))
        line += b"\0" * (row - w * 3)
        data += line
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(header + info + data)


def png(name, w, h, pixel):
    raw = bytearray()
    for y in range(h):
        raw.append(0)
        for x in range(w):
            raw += bytes(pixel(x, y))
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
    blob = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
    blob += chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(blob)


def ico(name, size, pixel):
    # One 32-bit image with its AND mask.
    xor = bytearray()
    for y in range(size - 1, -1, -1):
        for x in range(size):
            c = pixel(x, y)
            if c is None:
                xor += b"\0\0\0\0"
            else:
                xor += bytes((c[2], c[1], c[0], 255))
    mask_row = ((size + 31) // 32) * 4
    mask = bytearray()
    for y in range(size - 1, -1, -1):
        bits = bytearray(mask_row)
        for x in range(size):
            if pixel(x, y) is None:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    info = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
    image = info + xor + mask
    head = struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(image), 22)
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(head + image)


def palette_square(x, y, n):
    # Four colour patches, as on the page that lists the plug-ins.
    half = n // 2
    if x in (0, n - 1) or y in (0, n - 1):
        return (60, 60, 60)
    if x < half and y < half:
        return (220, 40, 40)
    if x >= half and y < half:
        return (40, 170, 60)
    if x < half:
        return (40, 80, 210)
    return (240, 200, 30)


def eyedropper(x, y, n, tip):
    # A diagonal pipette from the lower left to the upper right.
    d = x + y - (n - 1)
    if abs(d) <= 1 and 3 <= x <= n - 4:
        return (30, 30, 30) if x > n // 2 else tip
    return MAGENTA


def printer(x, y, n, body, paper):
    if 4 <= x < n - 4 and 2 <= y < 7:
        return paper
    if 2 <= x < n - 2 and 7 <= y < 14:
        return body
    if 5 <= x < n - 5 and 14 <= y < n - 3:
        return paper
    return MAGENTA


def question(x, y, n, ink):
    cx, cy = n // 2, n // 2
    if (x - cx) ** 2 + (y - cy) ** 2 <= (n // 2 - 1) ** 2:
        if (x - cx) ** 2 + (y - cy) ** 2 >= (n // 2 - 3) ** 2:
            return ink
        if abs(x - cx) <= 1 and (5 <= y <= n - 8 or n - 6 <= y <= n - 5):
            return ink
        return (255, 255, 255)
    return MAGENTA


def main():
    os.makedirs(OUT, exist_ok=True)
    bmp("module196.bmp", 32, 32, lambda x, y: palette_square(x, y, 32))
    bmp("swatch168.bmp", 64, 32, lambda x, y: (255, 255, 255))
    bmp("eyedropper183.bmp", 20, 20, lambda x, y: eyedropper(x, y, 20, (90, 150, 230)))
    bmp("eyedropper184.bmp", 20, 20, lambda x, y: eyedropper(x, y, 20, (230, 60, 60)))
    bmp("printer189.bmp", 22, 22, lambda x, y: printer(x, y, 22, (40, 40, 120), (230, 230, 230)))
    bmp("printer190.bmp", 22, 22, lambda x, y: printer(x, y, 22, (70, 70, 200), (255, 255, 255)))
    bmp("printer193.bmp", 22, 22, lambda x, y: printer(x, y, 22, (160, 160, 160), (210, 210, 210)))
    bmp("help191.bmp", 22, 22, lambda x, y: question(x, y, 22, (20, 90, 20)))
    bmp("help192.bmp", 22, 22, lambda x, y: question(x, y, 22, (40, 160, 40)))
    ico("eyedropper131.ico", 32,
        lambda x, y: None if eyedropper(x, y, 32, (0, 0, 0)) == MAGENTA else (20, 20, 20))
    png("picture6500.png", 64, 64, lambda x, y: palette_square(x, y, 64))


if __name__ == "__main__":
    main()
