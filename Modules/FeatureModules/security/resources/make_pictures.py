#!/usr/bin/env python3
"""Writes the security page's pictures (run from this folder):
lock.png (the unlock picture, 24 x 24), the four small icons beside the
angle, pattern, density and contrast controls (16 x 16), the toolbar strips
of the font style (bold, italic) and the footer alignment (left, centre,
right), and the 14 x 14 state pictures of the ID-tracking item list. The
PNG pictures keep their bottom-right colour (magenta) as the transparent
one."""
import struct
import zlib

KEY = (255, 0, 255)


def png(path, w, h, px):
    rows = b""
    for y in range(h):
        rows += b"\x00" + b"".join(bytes(px(x, y)) for x in range(w))

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")
    open(path, "wb").write(data)


def bmp(path, w, h, px):
    stride = (w * 3 + 3) & ~3
    body = b""
    for y in range(h - 1, -1, -1):
        row = b"".join(bytes(reversed(px(x, y))) for x in range(w))
        body += row + b"\x00" * (stride - w * 3)
    header = struct.pack("<2sIHHI", b"BM", 54 + len(body), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(body), 2835, 2835, 0, 0)
    open(path, "wb").write(header + info + body)


def lock(x, y):
    # A padlock: a grey shackle over a golden body with a dark keyhole.
    if 5 <= x <= 18 and 11 <= y <= 22:
        if 11 <= x <= 12 and 14 <= y <= 18:
            return (40, 30, 10)
        edge = x in (5, 18) or y in (11, 22)
        return (150, 110, 20) if edge else (230, 180, 40)
    if 4 <= y <= 10:
        if (7 <= x <= 8 or 15 <= x <= 16) and y >= 7:
            return (90, 90, 100)
        if 7 <= x <= 16 and 4 <= y <= 5:
            return (90, 90, 100)
        if (x == 7 or x == 16) and y == 6:
            return (90, 90, 100)
    return KEY


def angle(x, y):
    # Two rays from the bottom-left corner and an arc between them.
    if y == 14 and 1 <= x <= 14:
        return (0, 0, 0)
    if x >= 1 and abs((14 - y) - (x - 1)) == 0 and x <= 13:
        return (0, 0, 0)
    d = ((x - 1) ** 2 + (14 - y) ** 2) ** 0.5
    if 7.3 <= d <= 8.4 and (14 - y) < (x - 1):
        return (200, 0, 0)
    return KEY


def pattern(x, y):
    if x in (0, 15) or y in (0, 15):
        return (60, 60, 60)
    return (0, 0, 150) if (x // 3 + y // 3) % 2 == 0 else (200, 200, 255)


def density(x, y):
    if x in (0, 15) or y in (0, 15):
        return (60, 60, 60)
    level = x // 5
    on = [(x + y) % 4 == 0, (x + y) % 2 == 0, (x % 4 != 0) or (y % 2 == 0)][min(level, 2)]
    return (0, 0, 0) if on else (255, 255, 255)


def contrast(x, y):
    d = ((x - 7.5) ** 2 + (y - 7.5) ** 2) ** 0.5
    if d > 7.5:
        return KEY
    if d > 6.5:
        return (0, 0, 0)
    return (0, 0, 0) if x < 8 else (255, 255, 255)


BOLD = ["0000000000000000",
        "0000000000000000",
        "0011111110000000",
        "0011100111000000",
        "0011100011100000",
        "0011100111000000",
        "0011111110000000",
        "0011100111000000",
        "0011100011100000",
        "0011100011100000",
        "0011100111000000",
        "0011111110000000",
        "0000000000000000",
        "0000000000000000",
        "0000000000000000",
        "0000000000000000"]
ITALIC = ["0000000000000000",
          "0000000000000000",
          "0000001111110000",
          "0000000011000000",
          "0000000011000000",
          "0000000110000000",
          "0000000110000000",
          "0000001100000000",
          "0000001100000000",
          "0000011000000000",
          "0000011000000000",
          "0001111110000000",
          "0000000000000000",
          "0000000000000000",
          "0000000000000000",
          "0000000000000000"]
GREY = (192, 192, 192)


def style_strip(x, y):
    glyph = BOLD if x < 16 else ITALIC
    return (0, 0, 0) if glyph[y][x % 16] == "1" else GREY


def align_strip(x, y):
    k, cx = x // 16, x % 16
    lengths = [12, 8, 12, 8, 12]
    if y in (3, 5, 7, 9, 11):
        n = lengths[(y - 3) // 2]
        start = [2, (16 - n) // 2, 14 - n][k]
        if start <= cx < start + n:
            return (0, 0, 0)
    return GREY


def box(checked, disabled, mask=False):
    def px(x, y):
        if mask:
            return (0, 0, 0) if 1 <= x <= 12 and 1 <= y <= 12 else (255, 255, 255)
        if not (1 <= x <= 12 and 1 <= y <= 12):
            return (255, 255, 255)
        if x in (1, 12) or y in (1, 12):
            return (128, 128, 128) if disabled else (0, 0, 0)
        if checked and ((x - 3 == 9 - y and 3 <= x <= 6) or (y - 4 == 13 - x - 5 and x >= 6 and x <= 10)):
            return (0, 128, 0)
        if checked and abs((y) - (13 - (x + 1) // 1)) == 0 and 6 <= x <= 10:
            return (0, 128, 0)
        return (220, 220, 220) if disabled else (255, 255, 255)
    return px


png("lock.png", 24, 24, lock)
png("icon_angle.png", 16, 16, angle)
png("icon_pattern.png", 16, 16, pattern)
png("icon_density.png", 16, 16, density)
png("icon_contrast.png", 16, 16, contrast)
bmp("toolbar_style.bmp", 32, 16, style_strip)
bmp("toolbar_align.bmp", 48, 16, align_strip)
bmp("state_mask.bmp", 14, 14, box(False, False, True))
bmp("state_unchecked.bmp", 14, 14, box(False, False))
bmp("state_disabled.bmp", 14, 14, box(False, True))
bmp("state_off.bmp", 14, 14, box(False, False))
bmp("state_on.bmp", 14, 14, box(True, False))
