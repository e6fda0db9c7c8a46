#!/usr/bin/env python3
"""Writes the Imaging page's stand-in pictures: the colour-mode area behind
the colour-mode pictures and buttons (an etched frame on the page's face;
greyer where the page may not be edited or prints PDF). The area is the
template's 306 x 50 dialog units, drawn at its own size at 96 dpi."""
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent))
from picture_kit import Canvas  # noqa: E402

W, H = 459, 75
AREAS = {50431: (240, 240, 240), 50433: (222, 222, 222)}


def area(ground):
    cv = Canvas(W, H, ground)
    cv.box(0, 0, W - 2, H - 2, (160, 160, 160))
    cv.box(1, 1, W - 1, H - 1, (255, 255, 255))
    cv.box(0, 0, W - 2, H - 2, (160, 160, 160))
    return cv.png()


def main(out):
    out = Path(out)
    for pid, ground in AREAS.items():
        (out / f"p{pid}.png").write_bytes(area(ground))
    return sorted(AREAS)


if __name__ == "__main__":
    for pid in main(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).parent):
        print(f"RESOURCE PNGS {pid} FILE imaging/p{pid}.png")
