#!/usr/bin/env python3
"""Writes the stand-in's PDL pictures and the custom paper-size dialog's
pictures and those of the poster and gutter dialogs. A PDL picture names its language in letters ("PCL XL", "PCL 5c",
"PCL 5e", "PS", "PDF", "XPS"; "PDL" and the class number for a class
without a name here) on a pale badge; the highlighted form, for the
pointer over it, is as large, on blue in a thick frame. The paper
pictures are a page with the measure its field holds marked by an arrow:
the length from top to bottom, the width from side to side; the poster one
page cut into sheets, the gutter the gap between a sheet's two pages."""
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
    """48 x 48: the name on a pale badge; highlighted, on blue in a thick frame."""
    cv = Canvas(48, 48, (204, 228, 247) if highlighted else WHITE)
    cv.box(2, 2, 46, 46, INK, WHITE if highlighted else (236, 242, 250))
    if highlighted:
        cv.box(3, 3, 45, 45, INK)
        cv.box(4, 4, 44, 44, INK)
    words = name.split(" ")
    if len(words) == 1:
        centred_text(cv, 17, words[0], INK, 2)
    else:
        centred_text(cv, 8, words[0], INK, 2)
        centred_text(cv, 26, words[1], INK, 2)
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


def poster():
    """The poster dialog's picture: one page printed on a grid of sheets."""
    cv = Canvas(100, 60, WHITE)
    ink, cut = (48, 48, 48), (200, 40, 40)
    cv.box(20, 6, 80, 54, ink, (236, 242, 250))
    cv.text(36, 16, "A", (30, 60, 110), scale=4)
    for x in (40, 60):
        for y in range(6, 54, 2):
            cv.put(x, y, cut)
    for x in range(20, 80, 2):
        cv.put(x, 30, cut)
    return cv


def gutter():
    """The gutter dialog's picture: two pages of a sheet and the gutter
    between them, its width marked by an arrow."""
    cv = Canvas(100, 60, WHITE)
    ink, mark = (48, 48, 48), (200, 40, 40)
    cv.box(6, 6, 94, 54, ink, WHITE)
    for x0 in (10, 56):
        cv.box(x0, 10, x0 + 34, 50, (120, 120, 120), (250, 250, 250))
        for y in range(14, 47, 4):
            cv.hline(x0 + 4, x0 + 30, y, (170, 170, 170))
    cv.arrow_h(44, 56, 30, mark)
    return cv


def poster_sample(colour):
    """The preview panel's poster sample: a landscape (sky, sun, hills and a
    house) that the panel cuts into the poster's tiles; in greys for a
    monochrome device."""
    w, h = 160, 120
    cv = Canvas(w, h, WHITE)

    def ink(c):
        if colour:
            return c
        g = (c[0] * 30 + c[1] * 59 + c[2] * 11) // 100
        return (g, g, g)

    for y in range(h):
        t = y * 255 // h
        cv.hline(0, w, y, ink((90 + t // 4, 150 + t // 5, 230)))
    for y in range(-14, 15):
        for x in range(-14, 15):
            if x * x + y * y <= 196:
                cv.put(122 + x, 26 + y, ink((250, 210, 60)))
    for x in range(w):
        top = 70 + int(14 * ((x - 50) / 60.0) ** 2) if x < 110 else 76 + (x - 110) // 4
        for y in range(min(top, h), h):
            cv.put(x, y, ink((70, 150, 70) if y < 100 else (60, 125, 60)))
    cv.box(34, 64, 62, 90, ink((120, 60, 40)), ink((235, 220, 190)))
    for i in range(16):
        cv.hline(34 + i, 62 - i, 64 - i, ink((180, 50, 40)))
    cv.box(44, 76, 52, 90, ink((90, 50, 30)), ink((150, 90, 50)))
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
    for pid, name, draw in ((2580, "poster_colour", lambda: poster_sample(True)),
                            (2582, "poster_mono", lambda: poster_sample(False)),
                            (50772, "poster", poster), (50773, "gutter", gutter)):
        (out / f"{name}.png").write_bytes(draw().png())
        lines.append(f"RESOURCE PNGS {pid} FILE pictures/{name}.png")
    return lines


if __name__ == "__main__":
    for line in main(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).parent):
        print(line)
