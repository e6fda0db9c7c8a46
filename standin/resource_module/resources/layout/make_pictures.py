#!/usr/bin/env python3
"""Writes the Layout page's stand-in pictures: one small PNG per picture and
state. Each group has its own drawing (pages per sheet, poster, booklet,
bindings, full bleed, scaling, lock); the state shows in the colours: a
white ground (normal), a blue ground (hot), a grey drawing (locked), and a
thick green frame when the choice is selected."""
import struct
import sys
import zlib
from pathlib import Path

W, H = 56, 44


def png(pixels):
    raw = b"".join(b"\x00" + bytes(c for px in row for c in px) for row in pixels)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def rect(p, x0, y0, x1, y1, c, fill=False):
    for y in range(max(0, y0), min(H, y1)):
        for x in range(max(0, x0), min(W, x1)):
            if fill or x in (x0, x1 - 1) or y in (y0, y1 - 1):
                p[y][x] = c


def draw(kind, ink, p):
    if kind == "nup":
        rect(p, 14, 6, 42, 38, ink)
        for gx in (0, 1):
            for gy in (0, 1):
                rect(p, 17 + gx * 12, 9 + gy * 14, 27 + gx * 12, 21 + gy * 14, ink)
    elif kind == "poster":
        for gx in range(3):
            for gy in range(2):
                rect(p, 10 + gx * 12, 8 + gy * 14, 22 + gx * 12, 22 + gy * 14, ink)
    elif kind == "booklet":
        rect(p, 12, 8, 44, 36, ink)
    elif kind == "bindleft":
        rect(p, 12, 8, 44, 36, ink)
        rect(p, 12, 8, 16, 36, ink, True)
    elif kind == "bindright":
        rect(p, 12, 8, 44, 36, ink)
        rect(p, 40, 8, 44, 36, ink, True)
    elif kind.startswith("bleed"):
        # Off keeps a white border round the page; the three modes reach
        # the edge in their own way (trimmed, enlarged, fitted).
        margin = {"bleedoff": 6, "bleed0": 0, "bleed1": 2, "bleed2": 4}[kind]
        rect(p, 14, 6, 42, 38, ink)
        rect(p, 14 + margin + 2, 6 + margin + 2, 42 - margin - 2, 38 - margin - 2, ink, True)
    elif kind == "scale":
        rect(p, 10, 14, 24, 34, ink)
        rect(p, 28, 6, 48, 38, ink)
    elif kind == "lock":
        rect(p, 18, 20, 38, 36, ink, True)
        rect(p, 22, 10, 34, 21, ink)


def picture(kind, state, selected):
    ground = (255, 255, 255) if state != "hot" else (204, 228, 247)
    ink = (64, 64, 64) if state != "locked" else (170, 170, 170)
    p = [[ground] * W for _ in range(H)]
    draw(kind, ink, p)
    if selected:
        for t in range(3):
            rect(p, t, t, W - t, H - t, (40, 160, 60) if state != "locked" else (150, 190, 150))
    return png(p)


# Picture ids by group: normal, normal selected, hot, hot selected, locked,
# locked selected.
GROUPS = {
    "bookletoff": ("booklet", [50557, 50561, 50560, 50562, 50558, 50559]),
    "bindleft": ("bindleft", [50551, 50555, 50554, 50556, 50552, 50553]),
    "bindright": ("bindright", [50563, 50567, 50566, 50568, 50564, 50565]),
    "nup": ("nup", [50768, 50766, 50767, 50765, 50734, 50769]),
    "poster": ("poster", [50763, 50760, 50761, 50759, 50764, 50762]),
    "bleedoff": ("bleedoff", [50623, 50627, 50626, 50628, 50624, 50625]),
    "bleed0": ("bleed0", [50617, 50621, 50620, 50622, 50618, 50619]),
    "bleed1": ("bleed1", [50611, 50615, 50614, 50616, 50612, 50613]),
    "bleed2": ("bleed2", [50605, 50609, 50608, 50610, 50606, 50607]),
}
STATES = [("normal", False), ("normal", True), ("hot", False), ("hot", True), ("locked", False), ("locked", True)]


def main(out):
    out = Path(out)
    names = []
    for name, (kind, ids) in GROUPS.items():
        for pid, (state, sel) in zip(ids, STATES):
            f = f"{name}_{state}{'_selected' if sel else ''}.png"
            (out / f).write_bytes(picture(kind, state, sel))
            names.append((pid, f))
    for pid, kind, state in ((50696, "scale", "normal"), (50695, "scale", "locked"), (2620, "lock", "normal")):
        f = f"{kind}_{state}.png"
        (out / f).write_bytes(picture(kind, state, False))
        names.append((pid, f))
    for pid, f in sorted(names):
        print(f"RESOURCE PNGS {pid} FILE layout/{f}")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).parent)
