#!/usr/bin/env python3
"""Writes the stand-in's PDL pictures and the custom paper-size dialog's
pictures. A PDL picture names its language in letters ("PCL XL", "PCL 5c",
"PCL 5e", "PS", "PDF", "XPS"; "PDL" and the class number for a class
without a name here) on a page-coloured badge; the highlighted form, for
the pointer over it, is larger, on blue with a thick frame. The paper
pictures are a page with the measure its field holds marked by an arrow:
the length from top to bottom, the width from side to side."""
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent))
from picture_kit import WHITE, Canvas  # noqa: E402

# PDL class: name on the badge, its two lines in the small form.
PDL_NAMES = {0: "PCL XL", 1: "PCL 5c", 2: "PCL 5e", 3: "PS", 4: "PDL 4", 7: "PDF", 11: "XPS", 13: "PDL 13"}
# PDL class: (normal id, highlighted id), the ids the pages name.
PDL_IDS = {0: (5243, 5256), 1: (5253, 5252), 2: (5250, 5251), 3: (5254, 5255), 4: (5246, 5247),
           7: (5249, 5248), 11: (5245, 5244), 13: (5273, 5272)}
INK = (30, 60, 110)


def centred_text(cv, y, s, c, scale):
    width = len(s) * 6 * scale - scale
    cv.text((cv.w - width) // 2, y, s, c, scale=scale)


def pdl_badge(name, highlighted):
    if highlighted:
        cv = Canvas(100, 60, (204, 228, 247))
        cv.box(4, 4, 96, 56, INK, WHITE)
        cv.box(5, 5, 95, 55, INK)
        centred_text(cv, 23, name, INK, 2)
        return cv
    cv = Canvas(48, 48, WHITE)
    cv.box(2, 2, 46, 46, INK, (236, 242, 250))
    lines = name.split(" ")
    if len(lines) == 1:
        centred_text(cv, 17, lines[0], INK, 2)
    else:
        centred_text(cv, 8, lines[0], INK, 2)
        # The second word small enough to fit ("13", "XL", "5c").
        centred_text(cv, 26, lines[1], INK, 2)
    return cv


def paper(kind):
    cv = Canvas(32, 32, WHITE)
    ink, mark = (48, 48, 48), (200, 40, 40)
    cv.box(10, 2, 27, 25, ink, WHITE)
    for y in range(6, 23, 3):
        cv.hline(13, 24, y, (170, 170, 170))
    if kind == "length":
        cv.arrow_v(5, 2, 25, mark)
        cv.hline(3, 8, 2, mark)
        cv.hline(3, 8, 24, mark)
    else:
        cv.arrow_h(10, 27, 29, mark)
        cv.vline(10, 27, 32, mark)
        cv.vline(26, 27, 32, mark)
    return cv


def main(out):
    out = Path(out)
    lines = []
    for pdl, (normal, highlighted) in PDL_IDS.items():
        for pid, hot in ((normal, False), (highlighted, True)):
            name = f"pdl{pdl}{'_hot' if hot else ''}.png"
            (out / name).write_bytes(pdl_badge(PDL_NAMES[pdl], hot).png())
            lines.append(f"RESOURCE PNGS {pid} FILE pictures/{name}")
    for pid, kind in ((50392, "length"), (50398, "width")):
        (out / f"paper_{kind}.png").write_bytes(paper(kind).png())
        lines.append(f"RESOURCE PNGS {pid} FILE pictures/paper_{kind}.png")
    return lines


if __name__ == "__main__":
    for line in main(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).parent):
        print(line)
