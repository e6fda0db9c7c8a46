#!/usr/bin/env python3
"""Writes the Publishing page's stand-in pictures: one small PNG per section
and state. Each section has its own drawing (cover, insert sheet, chapter
page, index tab, backing sheet); the state shows in the colours: a white
ground (normal), a blue ground (hover), a grey drawing (disabled), and the
drawing filled green when the option is on."""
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


def draw(kind, ink, accent, p):
    # The document: a stack of three pages.
    for i in range(3):
        rect(p, 18 + i * 3, 10 - i * 2, 40 + i * 3, 36 - i * 2, ink)
    if kind == "cover":
        rect(p, 14, 12, 38, 40, accent, True)
        rect(p, 14, 12, 38, 40, ink)
    elif kind == "insert":
        rect(p, 10, 20, 46, 24, accent, True)
        rect(p, 10, 20, 46, 24, ink)
    elif kind == "chapter":
        rect(p, 22, 14, 36, 18, accent, True)
        rect(p, 22, 22, 36, 24, ink, True)
        rect(p, 22, 27, 34, 29, ink, True)
    elif kind == "tab":
        rect(p, 40, 14, 48, 22, accent, True)
        rect(p, 40, 14, 48, 22, ink)
    elif kind == "ohp":
        rect(p, 8, 16, 30, 40, accent, True)
        rect(p, 8, 16, 30, 40, ink)


# (section, picture ids: normal on, normal off, hover on, hover off, disabled on, disabled off)
SECTIONS = {
    "cover": (50446, 50449, 50447, 50448, 50450, 50451),
    "insert": (50441, 50443, 50440, 50442, 50444, 50445),
    "chapter": (61391, 61393, 61390, 61392, 61394, 61395),
    "tab": (50407, 50402, 50404, 50403, 50405, 50406),
    "ohp": (50421, 50423, 50420, 50422, 50424, 50425),
}
STATES = ("normal_on", "normal_off", "hover_on", "hover_off", "disabled_on", "disabled_off")


def main(out):
    out = Path(out)
    lines = []
    for kind, ids in SECTIONS.items():
        for pid, state in zip(ids, STATES):
            ground = (255, 255, 255) if not state.startswith("hover") else (210, 228, 250)
            disabled = state.startswith("disabled")
            ink = (150, 150, 150) if disabled else (40, 40, 40)
            on = state.endswith("_on")
            accent = ((200, 200, 200) if disabled else (60, 170, 80)) if on else ground
            p = [[ground for _ in range(W)] for _ in range(H)]
            draw(kind, ink, accent, p)
            name = f"{kind}_{state}.png"
            (out / name).write_bytes(png(p))
            lines.append(f"RESOURCE PNGS {pid} FILE publishing/{name}")
    print("\n".join(lines))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).parent)
