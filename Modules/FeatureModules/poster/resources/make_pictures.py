#!/usr/bin/env python3
"""Writes the poster module's pictures: the preview's sample photographs
(sample_colour.png, sample_grey.png: hills under a sky with a sun) and the
brand logo (logo.bmp, 90 x 40, 24 bits). Run from this folder."""
import math
import struct
import zlib

W, H = 240, 320


def sample(x, y):
    # Sky, a sun, two hills and a field.
    sky = (110 + y * 100 // H, 160 + y * 60 // H, 235)
    if math.hypot(x - 170, y - 70) < 28:
        return (250, 215, 60)
    hill1 = 200 + 30 * math.sin(x / 40.0)
    hill2 = 230 + 20 * math.sin(x / 25.0 + 1.0)
    if y > hill2:
        return (60 + (x * 3 + y) % 40, 140, 50)
    if y > hill1:
        return (40, 110, 60)
    return sky


def png(path, grey):
    rows = b""
    for y in range(H):
        rows += b"\x00"
        for x in range(W):
            r, g, b = sample(x, y)
            if grey:
                v = (r * 30 + g * 59 + b * 11) // 100
                r = g = b = v
            rows += bytes((r, g, b))

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 2, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")
    open(path, "wb").write(data)


def logo(path):
    w, h = 90, 40
    stride = (w * 3 + 3) & ~3
    pixels = b""
    for y in range(h - 1, -1, -1):  # bottom row first
        row = b""
        for x in range(w):
            c = (255, 255, 255)
            if math.hypot(x - 20, y - 20) < 15:
                c = (30, 60, 160)
                if math.hypot(x - 20, y - 20) < 8:
                    c = (255, 255, 255)
            elif 40 <= x <= 84 and (8 <= y <= 14 or 18 <= y <= 22 or 26 <= y <= 32):
                c = (30, 60, 160) if y < 24 else (200, 40, 40)
            row += bytes((c[2], c[1], c[0]))
        pixels += row + b"\x00" * (stride - w * 3)
    header = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(pixels), 2834, 2834, 0, 0)
    filehdr = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(pixels), 0, 0, 14 + 40)
    open(path, "wb").write(filehdr + header + pixels)


png("sample_colour.png", False)
png("sample_grey.png", True)
logo("logo.bmp")
