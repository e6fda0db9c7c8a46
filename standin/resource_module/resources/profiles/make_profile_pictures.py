#!/usr/bin/env python3
"""Writes the stand-in's 45 printing-profile pictures ("PNGS" 50858 to
50902): a sheet with a folded corner, a coloured band across it and the
picture's index (0 to 44) in large digits, on a magenta ground that the
profile list makes transparent (it reads the bottom-right pixel's colour);
the 45 profile icons of the Profile page ("PNGS" 50813 to 50857,
icon_00.png to icon_44.png): the same sheets at 32 x 32, the size the
page's rows are drawn for; and the Profile page's picture (bitmap 1066,
page_1066.bmp): three sheets
of settings fanned out, on the same magenta ground."""
import struct
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent))
from picture_kit import WHITE, Canvas  # noqa: E402

DIGITS = {
    "0": [".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."],
    "1": ["..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."],
    "2": [".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"],
    "3": ["####.", "....#", "....#", ".###.", "....#", "....#", "####."],
    "4": ["...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."],
    "5": ["#####", "#....", "####.", "....#", "....#", "#...#", ".###."],
    "6": [".###.", "#....", "#....", "####.", "#...#", "#...#", ".###."],
    "7": ["#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."],
    "8": [".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."],
    "9": [".###.", "#...#", "#...#", ".####", "....#", "....#", ".###."],
}
KEY = (255, 0, 255)
INK = (40, 50, 70)
BANDS = [(66, 133, 214), (214, 92, 66), (70, 160, 90), (200, 160, 40), (140, 90, 180)]
FIRST, COUNT = 50858, 45
W, H = 42, 44


def picture(index):
    cv = Canvas(W, H, KEY)
    cv.box(5, 1, 37, 43, INK, WHITE)
    # the folded corner: cut off above the diagonal, its fold drawn
    for i in range(8):
        cv.hline(29 + i + 1, 37, 1 + i, KEY)
        cv.put(29 + i, 1 + i, INK)
    cv.hline(29, 37, 9, INK)
    cv.vline(29, 1, 9, INK)
    cv.fill(7, 12, 35, 17, BANDS[index % len(BANDS)])
    s = str(index)
    width = len(s) * 12 - 2
    cv.text((W - width) // 2, 22, s, INK, scale=2, font=DIGITS)
    return cv.png()


def icon(index):
    cv = Canvas(32, 32, KEY)
    cv.box(3, 0, 27, 31, INK, WHITE)
    for i in range(6):
        cv.hline(21 + i + 1, 27, i, KEY)
        cv.put(21 + i, i, INK)
    cv.hline(21, 27, 6, INK)
    cv.vline(21, 0, 6, INK)
    cv.fill(5, 8, 25, 11, BANDS[index % len(BANDS)])
    s = str(index)
    width = len(s) * 6 - 1
    cv.text((32 - width) // 2, 15, s, INK, scale=1, font=DIGITS)
    cv.text((32 - width) // 2 + 1, 15, s, INK, scale=1, font=DIGITS)
    return cv.png()


def bmp(cv):
    """A 24-bit bottom-up Windows bitmap file of the canvas."""
    stride = (cv.w * 3 + 3) // 4 * 4
    rows = b""
    for row in reversed(cv.p):
        line = b"".join(bytes((b, g, r)) for (r, g, b) in row)
        rows += line + b"\x00" * (stride - len(line))
    header = struct.pack("<IiiHHIIiiII", 40, cv.w, cv.h, 1, 24, 0, len(rows), 2835, 2835, 0, 0)
    return b"BM" + struct.pack("<IHHI", 14 + len(header) + len(rows), 0, 0, 14 + len(header)) + header + rows


def page_picture():
    cv = Canvas(72, 72, KEY)
    for k, band in enumerate(BANDS[:3]):
        x, y = 6 + k * 14, 4 + k * 8
        cv.box(x, y, x + 36, y + 52, INK, WHITE)
        cv.fill(x + 3, y + 4, x + 33, y + 9, band)
        for line in range(4):
            cv.hline(x + 4, x + 32 - 6 * (line % 2), y + 16 + line * 7, (150, 150, 160))
    # a tick on the front sheet: these are the chosen settings
    for i in range(6):
        cv.fill(42 + i, 48 + i, 43 + i, 50 + i, BANDS[2])
    for i in range(10):
        cv.fill(48 + i, 53 - i, 49 + i, 55 - i, BANDS[2])
    return bmp(cv)


def main(folder):
    out = Path(folder)
    for i in range(COUNT):
        (out / f"{FIRST + i}.png").write_bytes(picture(i))
        (out / f"icon_{i:02d}.png").write_bytes(icon(i))
    (out / "page_1066.bmp").write_bytes(page_picture())


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parent)
