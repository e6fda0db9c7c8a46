#!/usr/bin/env python3
"""Writes the Finishing page's stand-in pictures: the staple picture, the
five punch pictures and the three job-separation pictures, each in the
states the page tells apart (normal, under the cursor, chosen, chosen under
the cursor, locked or disabled, locked and chosen), and the "not
installed" overlay. The state shows in the colours: a white ground
(normal), a blue ground (under the cursor), a green drawing (chosen) and a
grey drawing on a light grey ground (locked)."""
import struct
import zlib
from pathlib import Path

W, H = 56, 44


def png(pixels, w=W, h=H):
    raw = b"".join(b"\x00" + bytes(c for px in row for c in px) for row in pixels)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def rect(p, x0, y0, x1, y1, c, fill=False):
    for y in range(max(0, y0), min(len(p), y1)):
        for x in range(max(0, x0), min(len(p[0]), x1)):
            if fill or x in (x0, x1 - 1) or y in (y0, y1 - 1):
                p[y][x] = c


def sheet(p, ink):
    rect(p, 16, 6, 40, 38, (255, 255, 255), True)
    rect(p, 16, 6, 40, 38, ink)


def draw(kind, ink, accent, p):
    if kind == "staple":
        sheet(p, ink)
        rect(p, 19, 9, 27, 12, accent, True)
    elif kind.startswith("punch"):
        sheet(p, ink)
        holes = int(kind[5:])
        for i in range(holes):
            y = 12 + i * (20 // max(holes, 1))
            rect(p, 19, y, 23, y + 4, accent, True)
    elif kind == "none":
        for i in range(3):
            rect(p, 16, 24 - i * 6, 40, 30 - i * 6, ink)
    elif kind == "offset":
        for i in range(3):
            dx = 6 if i == 1 else 0
            rect(p, 12 + dx, 24 - i * 6, 36 + dx, 30 - i * 6, accent, True)
            rect(p, 12 + dx, 24 - i * 6, 36 + dx, 30 - i * 6, ink)
    elif kind in ("bifold", "trifold", "zfold", "fold9162"):
        sheet(p, ink)
        if kind == "bifold":
            rect(p, 27, 6, 29, 38, accent, True)
        elif kind == "trifold":
            rect(p, 23, 6, 25, 38, accent, True)
            rect(p, 31, 6, 33, 38, accent, True)
        elif kind == "zfold":
            for i in range(8):
                rect(p, 19 + 2 * i, 14 + (i % 2) * 8, 21 + 2 * i, 22 + (i % 2) * 8, accent, True)
        else:
            rect(p, 16, 21, 40, 23, accent, True)
            rect(p, 16, 29, 40, 31, accent, True)
    elif kind == "feededge":
        sheet(p, ink)
        rect(p, 16, 6, 20, 38, accent, True)
        for y in (14, 22, 30):
            rect(p, 6, y, 14, y + 2, ink, True)
    elif kind == "rotate":
        rect(p, 14, 24, 38, 30, accent, True)
        rect(p, 14, 24, 38, 30, ink)
        rect(p, 23, 6, 29, 22, accent, True)
        rect(p, 23, 6, 29, 22, ink)


STATES = {
    "normal": ((255, 255, 255), (40, 40, 40), (200, 200, 200)),
    "hot": ((200, 220, 255), (40, 40, 40), (200, 200, 200)),
    "chosen": ((255, 255, 255), (0, 110, 40), (60, 180, 90)),
    "chosen_hot": ((200, 220, 255), (0, 110, 40), (60, 180, 90)),
    "locked": ((230, 230, 230), (150, 150, 150), (210, 210, 210)),
    "locked_chosen": ((230, 230, 230), (150, 150, 150), (170, 200, 175)),
}

# Picture id of each state, in the order of STATES.
PICTURES = {
    "none": (50709, 50712, 50713, 50714, 50710, 50711),
    "offset": (50697, 50700, 50701, 50702, 50698, 50699),
    "rotate": (50703, 50706, 50707, 50708, 50704, 50705),
    "punch0": (50683, 50686, 50687, 50688, 50684, 50685),
    "punch2": (50665, 50668, 50669, 50670, 50666, 50667),
    "punch3": (50671, 50674, 50675, 50676, 50672, 50673),
    "punch4": (50677, 50680, 50681, 50682, 50678, 50679),
    "punch1": (50689, 50692, 50693, 50694, 50690, 50691),
}


# Pictures the Quick Print and Basic pages already supply under these ids.
SHARED = {2661, 50665, 50666, 50670, 50677, 50678, 50682, 50683, 50684, 50688}


def main():
    out = Path(__file__).resolve().parent
    lines = []
    for kind, ids in PICTURES.items():
        for (state, (ground, ink, accent)), pid in zip(STATES.items(), ids):
            p = [[ground] * W for _ in range(H)]
            draw(kind, ink, accent, p)
            name = f"{kind}_{state}.png"
            if pid in SHARED:
                continue
            (out / name).write_bytes(png(p))
            lines.append(f"RESOURCE PNGS {pid} FILE finishing/{name}")
    # The staple picture: chosen (on), normal (off), under the cursor, locked.
    staple = {50735: "chosen_hot", 50736: "chosen", 50737: "hot", 50738: "normal", 50739: "locked_chosen",
              50740: "locked"}
    for pid, state in staple.items():
        ground, ink, accent = STATES[state]
        p = [[ground] * W for _ in range(H)]
        draw("staple", ink, accent, p)
        name = f"staple_{state}.png"
        (out / name).write_bytes(png(p))
        lines.append(f"RESOURCE PNGS {pid} FILE finishing/{name}")
    # The feed-edge picture: on under the cursor, on, off under the cursor,
    # off, read-only on, off and unavailable.
    edge = {50747: "chosen_hot", 50748: "chosen", 50749: "hot", 50750: "normal", 50751: "locked_chosen",
            50752: "locked"}
    for pid, state in edge.items():
        ground, ink, accent = STATES[state]
        p = [[ground] * W for _ in range(H)]
        draw("feededge", ink, accent, p)
        name = f"feededge_{state}.png"
        (out / name).write_bytes(png(p))
        lines.append(f"RESOURCE PNGS {pid} FILE finishing/{name}")
    # The fold pictures: read-only on, read-only off (also locked), on, on
    # under the cursor, off, off under the cursor.
    folds = {
        "bifold": (50757, 50758, 50754, 50753, 50756, 50755),
        "trifold": (50745, 50746, 50741, 50742, 50744, 50743),
        "zfold": (61424, 61423, 61426, 61427, 61422, 61425),
        "fold9162": (61430, 61429, 61432, 61433, 61428, 61431),
    }
    for kind, ids in folds.items():
        for state, pid in zip(("locked_chosen", "locked", "chosen", "chosen_hot", "normal", "hot"), ids):
            ground, ink, accent = STATES[state]
            p = [[ground] * W for _ in range(H)]
            draw(kind, ink, accent, p)
            name = f"{kind}_{state}.png"
            (out / name).write_bytes(png(p))
            lines.append(f"RESOURCE PNGS {pid} FILE finishing/{name}")
    print("\n".join(sorted(lines, key=lambda l: int(l.split()[2]))))


if __name__ == "__main__":
    main()
