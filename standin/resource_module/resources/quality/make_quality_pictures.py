#!/usr/bin/env python3
"""Writes the stand-in's pictures of the custom quality dialog, the
advanced colour dialog's sample button and the toner-saving dialog: the
quality bitmaps (a letter drawn with finer dots for a finer resolution), the
smoothing bitmaps (a slanted edge with and without its steps filled), the
button picture (a small framed picture with a turning arrow) and the
toner-saving pictures (a page in full ink, in a light raster, or greyed),
and the graphics settings pictures (image options, optimisation ramps). The pictures are the project's own,
drawn here."""
import struct
import sys
import zlib
from pathlib import Path

OUT = Path(__file__).resolve().parent


def write_bmp(path, w, h, px):
    stride = (w * 3 + 3) & ~3
    rows = []
    for y in range(h - 1, -1, -1):
        row = b"".join(bytes((b, g, r)) for (r, g, b) in px[y * w:(y + 1) * w])
        rows.append(row + b"\0" * (stride - w * 3))
    bits = b"".join(rows)
    header = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(bits), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(bits), 2835, 2835, 0, 0)
    path.write_bytes(header + info + bits)


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def write_png(path, w, h, px):
    raw = b"".join(b"\0" + bytes(v for p in px[y * w:(y + 1) * w] for v in p) for y in range(h))
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    path.write_bytes(data)


def quality(cell):
    """A disc drawn with square dots of `cell` pixels: smaller cells, finer print."""
    w, h = 96, 40
    px = [(255, 255, 255)] * (w * h)
    cx, cy, r = w / 2, h / 2, 17
    for y in range(h):
        for x in range(w):
            gx, gy = (x // cell) * cell + cell / 2, (y // cell) * cell + cell / 2
            if (gx - cx) ** 2 + (gy - cy) ** 2 <= r * r:
                px[y * w + x] = (40, 40, 40) if (x % cell) < cell - (1 if cell > 2 else 0) else (220, 220, 220)
            if x in (0, w - 1) or y in (0, h - 1):
                px[y * w + x] = (128, 128, 128)
    return w, h, px


def smoothing(on):
    w, h = 96, 40
    px = [(255, 255, 255)] * (w * h)
    step = 6
    for y in range(h):
        for x in range(w):
            edge = 10 + y * 1.6
            if on:
                ink = x < edge
                grey = 0 <= edge - x < 1.5
                px[y * w + x] = (130, 130, 130) if grey else ((40, 40, 40) if ink else (255, 255, 255))
            else:
                stepped = 10 + ((y // step) * step) * 1.6
                px[y * w + x] = (40, 40, 40) if x < stepped else (255, 255, 255)
            if x in (0, w - 1) or y in (0, h - 1):
                px[y * w + x] = (128, 128, 128)
    return w, h, px


def sample_button():
    w, h = 24, 24
    px = [(240, 240, 240)] * (w * h)
    for y in range(3, 19):
        for x in range(2, 18):
            edge = x in (2, 17) or y in (3, 18)
            band = (230, 60, 60) if y < 8 else ((60, 170, 60) if y < 13 else (60, 90, 220))
            px[y * w + x] = (60, 60, 60) if edge else band
    # A turning arrow at the lower right.
    for t in range(0, 9):
        px[(20) * w + 12 + t] = (20, 20, 20)
        px[(12 + t) * w + 21] = (20, 20, 20)
    for d in range(3):
        px[(19 - d) * w + 13 + d] = (20, 20, 20)
        px[(21 + d if 21 + d < h else h - 1) * w + 13 + d] = (20, 20, 20)
    return w, h, px


def toner_saving(colour, on, disabled):
    """A page with a line of text and a block: full ink when toner saving is
    off, a light raster of it when on; greyed while the choice is not
    available."""
    w, h = 80, 40
    px = [(255, 255, 255)] * (w * h)
    inks = [(200, 40, 40), (40, 120, 200), (230, 180, 20)] if colour else [(40, 40, 40)] * 3
    for y in range(h):
        for x in range(w):
            if x in (0, w - 1) or y in (0, h - 1):
                px[y * w + x] = (128, 128, 128)
                continue
            ink = None
            if 6 <= y < 10 and 6 <= x < 74:
                ink = inks[0]
            elif 14 <= y < 34 and 6 <= x < 30:
                ink = inks[1]
            elif 14 <= y < 34 and 36 <= x < 74 and (y - 14) % 5 < 3:
                ink = inks[2]
            if ink is None:
                continue
            if on and (x + y) % 3:
                ink = tuple(255 - (255 - v) // 3 for v in ink)
            if disabled:
                g = sum(ink) // 3
                ink = (160 + g // 4,) * 3
            px[y * w + x] = ink
    return w, h, px


def image_options(negative, mirror, greyed):
    """A page with a large "F" and a block beside it: the colours swapped for
    a negative image, the page turned left to right for a mirror image,
    greyed while the options are not available."""
    w, h = 64, 48
    px = [(255, 255, 255)] * (w * h)
    for y in range(h):
        for x in range(w):
            sx = w - 1 - x if mirror else x
            ink = False
            if 8 <= y < 40 and 8 <= sx < 14:
                ink = True
            elif 8 <= y < 14 and 8 <= sx < 30:
                ink = True
            elif 21 <= y < 26 and 8 <= sx < 26:
                ink = True
            elif 30 <= y < 40 and 40 <= sx < 56:
                ink = True
            c = (30, 30, 30) if ink else (255, 255, 255)
            if negative:
                c = tuple(255 - v for v in c)
            if greyed:
                g = sum(c) // 3
                c = (170 + g // 4,) * 3
            if x in (0, w - 1) or y in (0, h - 1):
                c = (128, 128, 128)
            px[y * w + x] = c
    return w, h, px


def optimisation(on, greyed):
    """A grey ramp: in four coarse steps without image optimisation, smooth
    with it; greyed while the choice is not available."""
    w, h = 64, 24
    px = [(255, 255, 255)] * (w * h)
    for y in range(h):
        for x in range(w):
            t = x / (w - 1)
            if not on:
                t = int(t * 4) / 4
            g = int(240 - 200 * t)
            c = (g, g, g)
            if greyed:
                c = (170 + g // 4,) * 3
            if x in (0, w - 1) or y in (0, h - 1):
                c = (128, 128, 128)
            px[y * w + x] = c
    return w, h, px


def main():
    write_bmp(OUT / "quality_2532.bmp", *quality(2))
    write_bmp(OUT / "quality_169.bmp", *quality(3))
    write_bmp(OUT / "quality_1138.bmp", *quality(4))
    write_bmp(OUT / "quality_1139.bmp", *quality(6))
    write_bmp(OUT / "smoothing_4297.bmp", *smoothing(True))
    write_bmp(OUT / "smoothing_4298.bmp", *smoothing(False))
    write_png(OUT / "sample_button_50770.png", *sample_button())
    for pid, colour, on, disabled in ((50109, True, False, True), (50124, True, True, False),
                                      (50191, True, False, False), (50123, False, False, True),
                                      (50121, False, True, False), (50122, False, False, False)):
        write_png(OUT / f"toner_saving_{pid}.png", *toner_saving(colour, on, disabled))
    for pid, negative, mirror, greyed in ((50776, False, False, True), (50777, False, False, False),
                                          (50778, True, False, False), (50779, False, True, False),
                                          (50780, True, True, False)):
        write_png(OUT / f"image_options_{pid}.png", *image_options(negative, mirror, greyed))
    for pid, on, greyed in ((50903, False, False), (50904, False, True), (50775, True, False), (50774, True, True)):
        write_png(OUT / f"optimisation_{pid}.png", *optimisation(on, greyed))
    return 0


if __name__ == "__main__":
    sys.exit(main())
