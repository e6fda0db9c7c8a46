#!/usr/bin/env python3
"""Writes the watermark page's pictures: the tool bar's bold and italic
bitmaps (16 x 16, 24 bits, on the tool bar's key colour RGB(0, 128, 128))
and the small pictures beside the placement and image fields (12 x 12 PNG,
on the same key colour, which the page paints transparent): the x offset
(a horizontal arrow), the y offset (a vertical arrow), the angle (a tilted
line over a base line), the scale (a small and a large frame) and the
opacity (a square, half of it pale). Bitmap 4501 is the strip of the
preview's two drag-mode buttons: 40 x 40, four 20 x 20 cells, the rotate
button in column 0 and the move button in column 20, the button not
chosen in row 0 and the chosen one (pressed, darker) in row 20."""
import struct
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent))
from picture_kit import Canvas  # noqa: E402

KEY = (0, 128, 128)
INK = (30, 60, 110)
PALE = (170, 190, 215)

BOLD = ["######..", "##...##.", "##...##.", "######..", "##...##.", "##...##.", "##...##.", "######.."]
ITALIC = ["..####", "...##.", "...##.", "..##..", "..##..", ".##...", ".##...", "####.."]


def bmp(cv):
    """A bottom-up 24-bit BMP of the canvas."""
    row = (cv.w * 3 + 3) & ~3
    data = bytearray()
    for y in range(cv.h - 1, -1, -1):
        line = bytearray()
        for x in range(cv.w):
            r, g, b = cv.p[y][x]
            line += bytes((b, g, r))
        data += line + b"\0" * (row - len(line))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, cv.w, cv.h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    return header + info + bytes(data)


def glyph(rows, x0, y0):
    cv = Canvas(16, 16, KEY)
    for y, r in enumerate(rows):
        for x, c in enumerate(r):
            if c == "#":
                cv.put(x0 + x, y0 + y, (0, 0, 0))
    return cv


def small():
    return Canvas(12, 12, KEY)


def offset_x():
    cv = small()
    cv.arrow_h(1, 10, 6, INK)
    return cv


def offset_y():
    cv = small()
    cv.arrow_v(6, 1, 10, INK)
    return cv


def angle():
    cv = small()
    cv.hline(1, 10, 10, INK)
    for i in range(9):
        cv.put(1 + i, 10 - i, INK)
    return cv


def scale():
    cv = small()
    cv.box(0, 0, 11, 11, INK)
    cv.box(2, 5, 7, 10, INK, fill=PALE)
    return cv


def opacity():
    cv = small()
    cv.box(1, 1, 11, 11, INK, fill=INK)
    cv.fill(6, 2, 10, 10, PALE)
    return cv


def drag_modes():
    cv = Canvas(40, 40, (212, 208, 200))
    for row, (face, ink) in enumerate((((236, 233, 216), INK), ((150, 170, 200), (255, 255, 255)))):
        for col in range(2):
            x0, y0 = col * 20, row * 20
            cv.box(x0, y0, x0 + 19, y0 + 19, (64, 64, 64), fill=face)
            if col == 0:
                # Rotate: three quarters of a ring with an arrow head.
                for dx, dy in ((0, -5), (2, -5), (4, -4), (5, -2), (5, 0), (5, 2), (4, 4), (2, 5), (0, 5),
                               (-2, 5), (-4, 4), (-5, 2), (-5, 0), (-5, -2)):
                    cv.put(x0 + 10 + dx, y0 + 10 + dy, ink)
                for dx, dy in ((-4, -4), (-3, -4), (-4, -3), (-2, -4), (-4, -2)):
                    cv.put(x0 + 10 + dx, y0 + 10 + dy, ink)
            else:
                # Move: a cross of four arrows.
                cv.arrow_h(x0 + 4, x0 + 15, y0 + 10, ink)
                cv.arrow_v(x0 + 10, y0 + 4, y0 + 15, ink)
    return cv


def main(out):
    out = Path(out)
    (out / "bold.bmp").write_bytes(bmp(glyph(BOLD, 4, 4)))
    (out / "italic.bmp").write_bytes(bmp(glyph(ITALIC, 5, 4)))
    (out / "drag_modes.bmp").write_bytes(bmp(drag_modes()))
    for name, cv in (("offset_x", offset_x()), ("offset_y", offset_y()), ("angle", angle()), ("scale", scale()),
                     ("opacity", opacity())):
        (out / (name + ".png")).write_bytes(cv.png())


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parent)
