"""The Plug-ins page's button pictures (26 x 31): the watermark module's
picture 50201, its greyed twin 50203 and the security modules' 50202. The
bottom-right pixel is the transparent colour. Run from this folder."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from picture_kit import Canvas, BLACK  # noqa: E402

GROUND = (255, 0, 255)


def sheet(ink, accent):
    c = Canvas(26, 31, GROUND)
    c.fill(3, 2, 22, 28, (255, 255, 255))
    c.box(3, 2, 22, 28, ink)
    return c, accent


def watermark(ink, accent, name):
    c, _ = sheet(ink, accent)
    for i in range(12):
        c.put(7 + i, 22 - i, accent)
        c.put(8 + i, 22 - i, accent)
    for y in (6, 10, 14):
        c.hline(6, 19, y, ink)
    with open(name, "wb") as f:
        f.write(c.png())


def security(ink, accent, name):
    c, _ = sheet(ink, accent)
    c.fill(8, 14, 17, 23, accent)
    c.box(10, 8, 15, 14, ink)
    c.put(12, 18, BLACK)
    c.put(13, 18, BLACK)
    with open(name, "wb") as f:
        f.write(c.png())


watermark(BLACK, (40, 110, 200), "watermark.png")
watermark((150, 150, 150), (190, 190, 190), "watermark_twin.png")
security(BLACK, (200, 150, 30), "security.png")
