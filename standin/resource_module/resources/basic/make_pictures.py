#!/usr/bin/env python3
"""Writes the Basic page's stand-in pictures (the Quick Print page draws the
same ones): one small PNG per picture id, each a drawing of its choice, so
that a person tells them apart: the orientations (a page with an upright or
upside-down "A", tall or wide), collation (numbered page sets, reverse
order with the arrow turned), duplex (one sheet; two pages bound on the
long or on the short edge), the colour modes (colour, black, grey steps,
red and black), LeanPrint (dark or light lines with a leaf), copies and
the missing-unit mark. The ground shows the look: white (normal), blue
(hot), grey with a faded drawing (disabled), with a green frame when the
choice is selected."""
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent))
from picture_kit import SMALL_DIGITS, WHITE, Canvas, faded  # noqa: E402

W, H = 40, 30
GROUNDS = {"normal": (255, 255, 255), "hot": (204, 228, 247), "disabled": (200, 200, 200)}
SELECTED = (40, 160, 60)


class Pen:
    """The colours of one look: ink, paper and any colour faded when disabled."""

    def __init__(self, look):
        self.disabled = look == "disabled"
        self.ink = (150, 150, 150) if self.disabled else (48, 48, 48)
        self.paper = (228, 228, 228) if self.disabled else WHITE

    def __call__(self, c):
        return faded(c) if self.disabled else c


def page(cv, pen, x, y, w, h, lines=True, line_colour=None, step=3):
    cv.box(x, y, x + w, y + h, pen.ink, pen.paper)
    if lines:
        for ly in range(y + 3, y + h - 2, step):
            cv.hline(x + 2, x + w - 2, ly, pen(line_colour) if line_colour else pen.ink)


def orientation(cv, pen, wide, flipped):
    w, h = (26, 18) if wide else (18, 24)
    x, y = (W - w) // 2, (H - h) // 2
    page(cv, pen, x, y, w, h, lines=False)
    tw = 5 * 2
    cv.text(x + (w - tw) // 2, y + (h - 14) // 2, "A", pen.ink, scale=2, flip=flipped)


def stack(cv, pen, x, y, labels, pw):
    """Pages fanned from the back (first label) to the front, each pw x 11
    and 5 pixels right and 2 down of the one behind; each shows its number
    in the strip the next one leaves free."""
    for i, label in enumerate(labels):
        px, py = x + 5 * i, y + 2 * i
        cv.box(px, py, px + pw, py + 11, pen.ink, pen.paper)
        cv.text(px + 1, py + 2, label, pen.ink, font=SMALL_DIGITS)


def collation(cv, pen, collated, reverse):
    sets = [["1", "2", "3"], ["1", "2", "3"]] if collated else [["1", "1"], ["2", "2"], ["3", "3"]]
    if reverse:
        sets = [list(reversed(s)) for s in reversed(sets)]
    pw, gap = (7, 2) if collated else (6, 1)
    widths = [pw + 5 * (len(s) - 1) for s in sets]
    x = (W - sum(widths) - gap * (len(sets) - 1)) // 2
    for s, sw in zip(sets, widths):
        stack(cv, pen, x, 4, s, pw)
        x += sw + gap
    # The order in which the sheets come out: an arrow, turned for reverse.
    cv.arrow_h(10, 30, 24, pen.ink, left=reverse, right=not reverse)


def duplex(cv, pen, kind):
    if kind == "off":
        page(cv, pen, (W - 16) // 2, 4, 16, 22)
        return
    if kind == "long":
        # Two pages side by side, bound on their long edges.
        page(cv, pen, 6, 4, 14, 22)
        page(cv, pen, 20, 4, 14, 22)
        cv.fill(19, 3, 21, 27, pen.ink)
    else:
        # Two pages one above the other, bound on their short edges; the
        # back page turned as it reads after the flip.
        page(cv, pen, 12, 3, 16, 12)
        page(cv, pen, 12, 15, 16, 12)
        cv.fill(11, 14, 29, 16, pen.ink)


def colour(cv, pen, mode):
    x, y, w, h = 9, 4, 22, 22
    cv.box(x, y, x + w, y + h, pen.ink, pen.paper)
    if mode == "colour":
        blocks = [(220, 40, 40), (240, 200, 30), (40, 150, 60), (40, 90, 210)]
    elif mode == "mono":
        blocks = [(0, 0, 0)] * 4
    elif mode == "grey":
        blocks = [(30, 30, 30), (90, 90, 90), (150, 150, 150), (200, 200, 200)]
    else:  # colour combination: red and black
        blocks = [(210, 30, 30), (0, 0, 0), (210, 30, 30), (0, 0, 0)]
    for i, c in enumerate(blocks):
        bx, by = x + 3 + (i % 2) * 8, y + 3 + (i // 2) * 8
        cv.fill(bx, by, bx + 7, by + 7, pen(c))


def leanprint(cv, pen, on):
    x, y, w, h = 8, 4, 20, 22
    cv.box(x, y, x + w, y + h, pen.ink, pen.paper)
    for ly in range(y + 3, y + h - 3, 4):
        if on:
            for lx in range(x + 3, x + w - 3, 2):
                cv.put(lx, ly, pen((130, 130, 130)))
        else:
            cv.fill(x + 3, ly, x + w - 3, ly + 2, pen((0, 0, 0)))
    if on:
        # A leaf, for the toner it saves: a pointed oval on its stalk.
        leaf = pen((40, 150, 60))
        for i, half in enumerate([0, 1, 2, 2, 3, 3, 2, 2, 1, 0]):
            cv.hline(33 - half, 34 + half, 15 + i, leaf)
        cv.vline(33, 17, 27, pen((20, 90, 30)))


def copies(cv, pen):
    for i in range(3):
        page(cv, pen, 8 + 4 * i, 3 + 3 * i, 16, 18, lines=i == 2)


def carbon_copy(cv, pen):
    """A page and its carbon copy on coloured paper behind it."""
    back = pen((250, 220, 120))
    cv.box(15, 3, 33, 24, pen.ink, back)
    for ly in range(6, 22, 3):
        cv.hline(17, 31, ly, pen((150, 110, 40)))
    page(cv, pen, 7, 7, 18, 20)


def blank(cv, pen):
    page(cv, pen, (W - 16) // 2, 4, 16, 22, lines=False)


def missing(cv):
    """The missing-unit mark: a red cross in a red box."""
    red = (200, 30, 30)
    cv.box(0, 0, cv.w, cv.h, red, WHITE)
    x0, x1, y0, y1 = cv.w // 2 - 4, cv.w // 2 + 4, 2, cv.h - 2
    for i in range(x1 - x0):
        y = y0 + i * (y1 - y0) // (x1 - x0)
        cv.put(x0 + i, y, red)
        cv.put(x1 - 1 - i, y, red)


DRAWINGS = {
    "uncollated": lambda cv, pen: collation(cv, pen, False, False),
    "collated": lambda cv, pen: collation(cv, pen, True, False),
    "collated_reverse": lambda cv, pen: collation(cv, pen, True, True),
    "uncollated_reverse": lambda cv, pen: collation(cv, pen, False, True),
    "portrait": lambda cv, pen: orientation(cv, pen, False, False),
    "landscape": lambda cv, pen: orientation(cv, pen, True, False),
    "portrait_rotated": lambda cv, pen: orientation(cv, pen, False, True),
    "landscape_rotated": lambda cv, pen: orientation(cv, pen, True, True),
    "colour": lambda cv, pen: colour(cv, pen, "colour"),
    "mono": lambda cv, pen: colour(cv, pen, "mono"),
    "colour_mode4": lambda cv, pen: colour(cv, pen, "grey"),
    "colour_combination": lambda cv, pen: colour(cv, pen, "combination"),
    "leanprint_off": lambda cv, pen: leanprint(cv, pen, False),
    "leanprint_on": lambda cv, pen: leanprint(cv, pen, True),
    "duplex_off": lambda cv, pen: duplex(cv, pen, "off"),
    "long_edge": lambda cv, pen: duplex(cv, pen, "long"),
    "short_edge": lambda cv, pen: duplex(cv, pen, "short"),
    "copies": lambda cv, pen: copies(cv, pen),
    "carbon_copy": lambda cv, pen: carbon_copy(cv, pen),
    "blank": lambda cv, pen: blank(cv, pen),
}


def picture(pid, kind, look, selected):
    if pid == 2661:
        cv = Canvas(16, 10)
        missing(cv)
    else:
        cv = Canvas(W, H, GROUNDS[look])
        DRAWINGS[kind](cv, Pen(look))
        if selected:
            cv.frame(SELECTED)
    return cv.png()


# Six looks per choice: disabled selected / unselected, normal selected /
# unselected, hot selected / unselected (a single disabled picture where
# the selection does not change it).
CHOICES = {
    "uncollated": [50570, 50570, 50573, 50569, 50574, 50572],
    "collated": [50462, 50463, 50453, 50461, 50452, 50454],
    "collated_reverse": [50459, 50460, 50456, 50458, 50455, 50457],
    "uncollated_reverse": [50419, 50419, 50465, 50467, 50464, 50466],
    "portrait": [50649, 50648, 50651, 50647, 50652, 50650],
    "landscape": [50637, 50636, 50639, 50635, 50640, 50638],
    "portrait_rotated": [50642, 50642, 50645, 50641, 50646, 50644],
    "landscape_rotated": [50630, 50630, 50633, 50629, 50634, 50632],
    "colour": [50426, 50427, 50732, 50730, 50733, 50731],
    "mono": [50726, 50725, 50728, 50724, 50729, 50727],
    "colour_mode4": [60065, 60061, 60064, 60062, 60066, 60063],
    "colour_combination": [61417, 61418, 61414, 61416, 61413, 61415],
    "leanprint_off": [50595, 50594, 50597, 50593, 50598, 50596],
    "leanprint_on": [50601, 50600, 50603, 50599, 50604, 50602],
    "duplex_off": [50589, 50588, 50591, 50587, 50592, 50590],
    "long_edge": [50577, 50576, 50579, 50575, 50580, 50578],
    "short_edge": [50583, 50582, 50585, 50581, 50586, 50584],
    "carbon_copy": [50367, 50366, 50363, 50362, 50365, 50364],
}
LOOKS = [("disabled", True), ("disabled", False), ("normal", True), ("normal", False), ("hot", True),
         ("hot", False)]
# Pictures outside the choice groups: the copies picture (live, disabled),
# the missing duplex unit's mark (drawn over the edge pictures) and the
# ids of the range that no choice uses.
SINGLE = {50382: ("copies", "normal"), 50771: ("copies", "disabled"), 2661: ("missing", "normal"),
          50571: ("blank", "normal"), 50631: ("blank", "normal"), 50643: ("blank", "normal")}


def main(out):
    out = Path(out)
    seen = {}
    for kind, ids in CHOICES.items():
        for pid, (look, selected) in zip(ids, LOOKS):
            seen.setdefault(pid, (kind, look, selected))
    for pid, (kind, look) in SINGLE.items():
        seen.setdefault(pid, (kind, look, False))
    for pid, (kind, look, selected) in sorted(seen.items()):
        (out / f"p{pid}.png").write_bytes(picture(pid, kind, look, selected))
    return sorted(seen)


if __name__ == "__main__":
    ids = main(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).parent)
    for pid in ids:
        print(f"RESOURCE PNGS {pid} FILE basic/p{pid}.png")
