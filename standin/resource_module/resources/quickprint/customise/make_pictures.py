#!/usr/bin/env python3
"""Writes the stand-in pictures of the Quick Print customise dialog: the
four arrow buttons' bitmaps (up 2512, down 2513, remove 2514, add 2515 in
black; the same greyed as 2516-2519), 16 x 14 pixels on a white ground (the
bottom-right pixel's colour is the transparent one), and the list rows'
picture of a setting without one of its own (6056, a page with a gear-like
mark) with the row-height picture 6057, both 40 x 30 as the tile pictures."""
import struct
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent.parent))
from picture_kit import WHITE, Canvas  # noqa: E402

HERE = Path(__file__).resolve().parent


def bmp(canvas):
    """A 24-bit bottom-up Windows bitmap file of the canvas."""
    stride = (canvas.w * 3 + 3) // 4 * 4
    rows = b""
    for row in reversed(canvas.p):
        line = b"".join(bytes((b, g, r)) for (r, g, b) in row)
        rows += line + b"\x00" * (stride - len(line))
    header = struct.pack("<IiiHHIIiiII", 40, canvas.w, canvas.h, 1, 24, 0, len(rows), 2835, 2835, 0, 0)
    return b"BM" + struct.pack("<IHHI", 14 + len(header) + len(rows), 0, 0, 14 + len(header)) + header + rows


def arrow(kind, ink):
    c = Canvas(16, 14, WHITE)
    if kind in ("up", "down"):
        # A filled triangle pointing up or down.
        for i in range(6):
            y = 3 + i if kind == "up" else 10 - i
            c.hline(7 - i, 9 + i, y, ink)
    else:
        for i in range(5):
            x = 3 + i if kind == "remove" else 12 - i
            c.vline(x, 6 - i, 8 + i, ink)
        c.fill(8 if kind == "remove" else 4, 5, 12 if kind == "remove" else 8, 9, ink)
    return c


BLACK, GREY = (0, 0, 0), (160, 160, 160)
for number, kind in ((2512, "up"), (2513, "down"), (2514, "remove"), (2515, "add")):
    (HERE / f"{number}.bmp").write_bytes(bmp(arrow(kind, BLACK)))
    (HERE / f"{number + 4}.bmp").write_bytes(bmp(arrow(kind, GREY)))

page = Canvas(40, 30, WHITE)
page.box(12, 2, 28, 28, (48, 48, 48), (255, 255, 255))
for y in (8, 12, 16, 20):
    page.hline(15, 25, y, (120, 120, 120))
(HERE / "6056.png").write_bytes(page.png())
(HERE / "6057.png").write_bytes(Canvas(40, 30, WHITE).png())
