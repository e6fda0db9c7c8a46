#!/usr/bin/env python3
"""Writes the stand-in's 45 printing-profile pictures ("PNGS" 50858 to
50902): a sheet with a folded corner, a coloured band across it and the
picture's index (0 to 44) in large digits, on a magenta ground that the
profile list makes transparent (it reads the top-right pixel's colour)."""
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


def main(folder):
    out = Path(folder)
    for i in range(COUNT):
        (out / f"{FIRST + i}.png").write_bytes(picture(i))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parent)
