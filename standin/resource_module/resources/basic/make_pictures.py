#!/usr/bin/env python3
"""Writes the Basic page's stand-in pictures: one small PNG per picture id.
Each picture carries its own id in its pixels, so a test (or a person
looking at a snapshot) can tell which one was drawn: the top-left pixel is
(id >> 16, id >> 8 & 255, id & 255) and the id's decimal digits are drawn
as bars (one bar per digit, its height the digit). The ground shows the
look: white (normal), blue (hot), grey (disabled), with a green frame when
the choice is selected."""
import struct
import sys
import zlib
from pathlib import Path

W, H = 40, 30


def png(pixels, w, h):
    raw = b"".join(b"\x00" + bytes(c for px in row for c in px) for row in pixels)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def picture(pid, look, selected, w=W, h=H):
    ground = {"normal": (255, 255, 255), "hot": (204, 228, 247), "disabled": (200, 200, 200)}[look]
    ink = (64, 64, 64) if look != "disabled" else (150, 150, 150)
    p = [[ground] * w for _ in range(h)]
    digits = str(pid)
    for i, d in enumerate(digits):
        x0 = 4 + i * 6
        for y in range(h - 4 - 2 * int(d) - 1, h - 4):
            for x in range(x0, min(w, x0 + 4)):
                p[y][x] = ink
    if selected:
        for t in range(2):
            for x in range(w):
                p[t][x] = p[h - 1 - t][x] = (40, 160, 60)
            for y in range(h):
                p[y][t] = p[y][w - 1 - t] = (40, 160, 60)
    p[0][0] = ((pid >> 16) & 255, (pid >> 8) & 255, pid & 255)
    return png(p, w, h)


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
}
LOOKS = [("disabled", True), ("disabled", False), ("normal", True), ("normal", False), ("hot", True),
         ("hot", False)]
# Pictures outside the choice groups: the copies picture (live, disabled),
# the missing duplex unit's mark (drawn over the edge pictures) and the
# ids of the range that no choice uses.
SINGLE = {50382: "normal", 50771: "disabled", 2661: "normal", 50571: "normal", 50631: "normal", 50643: "normal"}


def main(out):
    out = Path(out)
    seen = {}
    for ids in CHOICES.values():
        for pid, (look, selected) in zip(ids, LOOKS):
            seen.setdefault(pid, (look, selected))
    for pid, look in SINGLE.items():
        seen.setdefault(pid, (look, False))
    for pid, (look, selected) in sorted(seen.items()):
        size = (16, 10) if pid == 2661 else (W, H)
        (out / f"p{pid}.png").write_bytes(picture(pid, look, selected, *size))
    return sorted(seen)


if __name__ == "__main__":
    ids = main(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).parent)
    for pid in ids:
        print(f"RESOURCE PNGS {pid} FILE basic/p{pid}.png")
