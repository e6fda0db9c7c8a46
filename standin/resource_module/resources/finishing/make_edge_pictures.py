#!/usr/bin/env python3
"""Writes the finishing-edge dialog's stand-in pictures 50781 to 50812: a
sheet, upright in even groups of four and lying in odd ones, with the edge
of the picture's number marked in red (left, right, top, bottom in turn) and
the number's place in its group shown as dots, so that every picture can be
told apart in a snapshot."""
from pathlib import Path

from make_pictures import png, rect

W, H = 48, 40
RED, INK, WHITE, GROUND = (200, 30, 30), (60, 60, 60), (255, 255, 255), (240, 240, 240)


def picture(n):
    p = [[GROUND] * W for _ in range(H)]
    upright = (n // 4) % 2 == 0
    x0, y0, x1, y1 = (14, 4, 34, 36) if upright else (6, 10, 42, 30)
    rect(p, x0, y0, x1, y1, WHITE, True)
    rect(p, x0, y0, x1, y1, INK)
    edge = n % 4
    if edge == 0:
        rect(p, x0, y0, x0 + 3, y1, RED, True)
    elif edge == 1:
        rect(p, x1 - 3, y0, x1, y1, RED, True)
    elif edge == 2:
        rect(p, x0, y0, x1, y0 + 3, RED, True)
    else:
        rect(p, x0, y1 - 3, x1, y1, RED, True)
    for k in range(n // 8 + 1):
        rect(p, x0 + 5 + 4 * k, (y0 + y1) // 2, x0 + 7 + 4 * k, (y0 + y1) // 2 + 2, INK, True)
    return p


def main():
    out = Path(__file__).resolve().parent
    lines = []
    for n, pid in enumerate(range(50781, 50813)):
        name = f"edge_{pid}.png"
        (out / name).write_bytes(png(picture(n), W, H))
        lines.append(f"RESOURCE PNGS {pid} FILE finishing/{name}")
    print("\n".join(lines))


if __name__ == "__main__":
    main()
