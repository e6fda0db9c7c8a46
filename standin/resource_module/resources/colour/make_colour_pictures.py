#!/usr/bin/env python3
"""Writes the stand-in's colour sample pictures: a scene of six hue bands
over a lightness ramp with a grey scale at the foot, in the pixel formats
the colour preview meets (24-bit, 24-bit of a width that is no multiple of
4, an 8-bit palette picture, a 4-bit palette picture) and the grey picture
of monochrome jobs. The pictures are the project's own, drawn here."""
import colorsys
import struct
import zlib
from pathlib import Path

OUT = Path(__file__).resolve().parent


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def write_rgb(path, w, h, px):
    raw = b"".join(b"\0" + bytes(v for p in px[y * w:(y + 1) * w] for v in p) for y in range(h))
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    path.write_bytes(data)


def write_palette(path, w, h, px, depth):
    colours = sorted(set(px))
    index = {c: i for i, c in enumerate(colours)}
    assert len(colours) <= (1 << depth), (path, len(colours))
    rows = []
    for y in range(h):
        idx = [index[p] for p in px[y * w:(y + 1) * w]]
        if depth == 8:
            rows.append(b"\0" + bytes(idx))
        else:
            packed = bytearray((w + 1) // 2)
            for x, i in enumerate(idx):
                packed[x // 2] |= i << (0 if x & 1 else 4)
            rows.append(b"\0" + bytes(packed))
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, depth, 3, 0, 0, 0))
    data += chunk(b"PLTE", b"".join(bytes(c) for c in colours))
    data += chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b"")
    path.write_bytes(data)


def scene(w, h, levels=None, hue_offset=0.0):
    """Six hue bands, lighter toward the top; a grey scale along the foot.
    levels quantises lightness and saturation (palette pictures)."""
    px = []
    foot = max(6, h // 6)
    for y in range(h):
        for x in range(w):
            if y >= h - foot:
                g = int(255 * x / max(1, w - 1))
                if levels:
                    g = round(g / 255 * (levels - 1)) * 255 // (levels - 1)
                px.append((g, g, g))
                continue
            hue = (x / w + hue_offset) % 1.0
            light = 0.25 + 0.5 * (1 - y / max(1, h - foot - 1))
            sat = 0.85
            if levels:
                hue = round(hue * 6 * (levels // 2)) / (6 * (levels // 2)) % 1.0
                light = round(light * levels) / levels
            r, g, b = colorsys.hls_to_rgb(hue, light, sat)
            px.append((int(r * 255), int(g * 255), int(b * 255)))
    return px


def sixteen(w, h):
    """At most 16 colours: six hues in two lightnesses and four greys."""
    px = []
    foot = max(6, h // 5)
    for y in range(h):
        for x in range(w):
            if y >= h - foot:
                g = [0, 70, 140, 210][min(3, 4 * x // w)]
                px.append((g, g, g))
                continue
            band = min(5, 6 * x // w)
            light = 0.35 if y >= (h - foot) // 2 else 0.65
            r, g, b = colorsys.hls_to_rgb(band / 6, light, 0.9)
            px.append((int(r * 255), int(g * 255), int(b * 255)))
    return px


def greys(w, h):
    px = []
    for y in range(h):
        for x in range(w):
            # Bands of grey with a bright square in the middle.
            g = 40 + 200 * x // max(1, w - 1)
            if w // 3 <= x < 2 * w // 3 and h // 3 <= y < 2 * h // 3:
                g = 255 - g
            px.append((g, g, g))
    return px


def main():
    # Panel set (drawn inside the image page).
    write_rgb(OUT / "sample_2588.png", 160, 96, scene(160, 96))
    write_palette(OUT / "sample_2589.png", 160, 96, scene(160, 96, levels=6, hue_offset=0.1), 8)
    write_rgb(OUT / "sample_2590.png", 157, 95, scene(157, 95, hue_offset=0.5))
    write_palette(OUT / "sample_2591.png", 160, 96, greys(160, 96), 8)
    write_rgb(OUT / "sample_2592.png", 161, 96, scene(161, 96, hue_offset=0.3))
    write_palette(OUT / "sample_2593.png", 160, 96, scene(160, 96, levels=6, hue_offset=0.7), 8)
    write_palette(OUT / "sample_2594.png", 160, 96, sixteen(160, 96), 4)
    # Dialog set.
    write_rgb(OUT / "sample_401.png", 141, 90, scene(141, 90, hue_offset=0.3))
    write_palette(OUT / "sample_402.png", 140, 90, scene(140, 90, levels=6, hue_offset=0.7), 8)
    write_palette(OUT / "sample_403.png", 140, 90, sixteen(140, 90), 4)
    write_rgb(OUT / "sample_2583.png", 140, 90, scene(140, 90))
    write_palette(OUT / "sample_2584.png", 140, 90, scene(140, 90, levels=6, hue_offset=0.1), 8)
    write_rgb(OUT / "sample_2585.png", 139, 90, scene(139, 90, hue_offset=0.5))
    write_palette(OUT / "sample_2586.png", 140, 90, greys(140, 90), 8)


if __name__ == "__main__":
    main()
