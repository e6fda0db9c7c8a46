#!/usr/bin/env python3
"""Writes the stand-in's pictures of the About box: the product picture of
the driver (2587) and of the universal driver (60207), a light sky over a
printer with a dark band at the bottom for the light bottom lines, and the
16 x 16 bitmap of the module version button (50392). The pictures are the
project's own, drawn here."""
import struct
import zlib
from pathlib import Path

OUT = Path(__file__).resolve().parent
W, H = 390, 276


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def write_png(path, w, h, px):
    raw = b"".join(b"\0" + b"".join(bytes(p) for p in px[y * w:(y + 1) * w]) for y in range(h))
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    path.write_bytes(data)


def write_bmp(path, w, h, px):
    stride = (w * 3 + 3) & ~3
    rows = []
    for y in range(h - 1, -1, -1):
        row = b"".join(bytes((b, g, r)) for (r, g, b) in px[y * w:(y + 1) * w])
        rows.append(row + b"\0" * (stride - w * 3))
    bits = b"".join(rows)
    header = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(bits), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(bits), 2835, 2835, 0, 0)
    path.write_bytes(header + info + bits)


def picture(sky_top, sky_bottom, band):
    px = []
    band_top = 222
    for y in range(H):
        for x in range(W):
            if y >= band_top:
                px.append(band)
                continue
            t = y / band_top
            c = tuple(int(a + (b - a) * t) for a, b in zip(sky_top, sky_bottom))
            # A printer on the right: body, paper slot and a sheet of paper.
            if 250 <= x < 360 and 60 <= y < 120:
                c = (90, 96, 110) if (x in (250, 359) or y in (60, 119)) else (200, 204, 212)
                if 270 <= x < 340 and 72 <= y < 78:
                    c = (60, 64, 72)
            if 275 <= x < 335 and 30 <= y < 60:
                c = (120, 120, 120) if (x in (275, 334) or y == 30) else (255, 255, 255)
            px.append(c)
    return px


write_png(OUT / "about_2587.png", W, H, picture((214, 228, 245), (246, 249, 253), (28, 52, 92)))
write_png(OUT / "about_60207.png", W, H, picture((212, 240, 232), (246, 252, 250), (20, 84, 72)))
icon = []
for y in range(16):
    for x in range(16):
        inside = (x - 7.5) ** 2 + (y - 7.5) ** 2 <= 49
        mark = inside and 7 <= x <= 8 and (y in (3, 4) or 6 <= y <= 12)
        icon.append((255, 255, 255) if mark else ((30, 90, 180) if inside else (212, 208, 200)))
write_bmp(OUT / "version_50392.bmp", 16, 16, icon)
