#!/usr/bin/env python3
"""Draws the library's own pictures: the sheet background (PNG 1110), the
panel behind the tab strip (PNG 1111), the About picture (bitmap 133) and
the printer selection's pictures.

Run it from this folder; the files it writes are kept in the tree, so the
build needs no Python. Only the standard library is used."""
import struct
import zlib


def png(path, width, height, pixel):
    rows = bytearray()
    for y in range(height):
        rows.append(0)  # no filter
        for x in range(width):
            rows.extend(pixel(x, y))
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)  # 8-bit RGBA
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", header))
        f.write(chunk(b"IDAT", zlib.compress(bytes(rows), 9)))
        f.write(chunk(b"IEND", b""))


def mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


def background(x, y):
    # Pale blue at the top fading to white, with a thin band under the
    # caption area.
    t = min(1.0, y / 300.0)
    r, g, b = mix((214, 234, 248), (252, 253, 255), t)
    if 4 <= y < 6:
        r, g, b = (10, 155, 205)
    return (r, g, b, 255)


def panel(x, y):
    # The strip's panel: a deep blue column lightening downwards, its right
    # edge a white line.
    if x >= 124:
        return (255, 255, 255, 255)
    r, g, b = mix((22, 74, 120), (70, 140, 190), y / 501.0)
    return (r, g, b, 235)


def bmp(path, width, height, pixel):
    stride = (width * 3 + 3) // 4 * 4
    data = bytearray()
    for y in range(height - 1, -1, -1):  # bottom-up
        row = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            row.extend((b, g, r))
        row.extend(b"\0" * (stride - len(row)))
        data.extend(row)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    head = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(data), 0, 0, 14 + len(info))
    with open(path, "wb") as f:
        f.write(head + info + data)


def bmp8(path, width, height, palette, index):
    """An 8-bit bitmap with a colour table (the 3-D colour mapping of the
    loader works on colour tables)."""
    stride = (width + 3) // 4 * 4
    data = bytearray()
    for y in range(height - 1, -1, -1):  # bottom-up
        row = bytearray(index(x, y) for x in range(width))
        row.extend(b"\0" * (stride - len(row)))
        data.extend(row)
    table = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in palette)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 0, len(data), 2835, 2835, len(palette), 0)
    offset = 14 + len(info) + len(table)
    head = struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset)
    with open(path, "wb") as f:
        f.write(head + info + table + data)


# The header sort marks of older common controls (bitmaps 137, 138): a dark
# grey triangle on the light grey of a button face, the two greys the 3-D
# colour mapping of the loader turns into the system's.
SORT_PALETTE = [(192, 192, 192), (128, 128, 128)]


def sort_mark(up):
    def index(x, y):
        row = (4 - y) if up else y
        return 1 if abs(x - 4) <= 4 - row else 0
    return index


# The About picture: the letters "ZV" in a blue rounded badge on a magenta
# ground; the ground (the bottom-right pixel's colour) is drawn see-through.
GLYPHS = {
    "Z": ["#######", "     ##", "    ## ", "   ##  ", "  ##   ", " ##    ", "#######"],
    "V": ["##   ##", "##   ##", "##   ##", " ## ## ", " ## ## ", "  ###  ", "   #   "],
}


def about(x, y):
    ground = (255, 0, 255)
    w, h = 48, 20
    if x < 1 or y < 1 or x > w - 2 or y > h - 2:
        return ground
    if (x in (1, w - 2)) and (y in (1, h - 2)):
        return ground
    for i, ch in enumerate("ZV"):
        gx, gy = x - (8 + i * 18), y - 3
        if 0 <= gy < 14 and 0 <= gx < 14 and GLYPHS[ch][gy // 2][gx // 2] == "#":
            return (255, 255, 255)
    return (10, 155, 205)


# The recent-printer list's pictures (PNG 165-168, 24 x 24): a printer, blue
# for a listed model, grey for another one, with a red cross when it did not
# answer. The ground (the bottom-left pixel's colour) is drawn see-through.
def printer(body, crossed):
    def pixel(x, y):
        ground = (255, 0, 255, 255)
        if 7 <= x <= 16 and 2 <= y <= 8:
            return (250, 250, 250, 255) if 8 <= x <= 15 and 3 <= y <= 8 else (90, 90, 90, 255)
        if 2 <= x <= 21 and 8 <= y <= 18:
            if crossed and 12 <= x <= 21 and 12 <= y <= 21 and (x - 12 == y - 12 or x - 12 == 21 - y):
                return (220, 30, 30, 255)
            if y == 11 and 16 <= x <= 18:
                return (120, 230, 120, 255)
            return body + (255,)
        if 6 <= x <= 17 and 18 <= y <= 21:
            if crossed and 12 <= x and (x - 12 == y - 12 or x - 12 == 21 - y):
                return (220, 30, 30, 255)
            return (250, 250, 250, 255)
        if crossed and 12 <= x <= 21 and 12 <= y <= 21 and (x - 12 == y - 12 or x - 12 == 21 - y):
            return (220, 30, 30, 255)
        return ground
    return pixel


# The printer selection's About pictures (PNG 2587 ours, 149 the OEM
# series'): a blue ground lightening to the right with the letters "ZV"
# large at the top left; the lower part stays plain for the drawn lines.
def about_picture(ground, letters):
    def pixel(x, y):
        t = x / 400.0
        r, g, b = mix(ground, (235, 244, 252), min(1.0, t))
        for i, ch in enumerate("ZV"):
            gx, gy = x - (24 + i * 64), y - 24
            if 0 <= gy < 56 and 0 <= gx < 56 and GLYPHS[ch][gy // 8][gx // 8] == "#":
                return letters + (255,)
        if 96 <= y < 99 and x < 380:
            return (255, 255, 255, 255)
        return (r, g, b, 255)
    return pixel


# The page list's pictures (PNG 158 Recently Used, 160 Search Printer, 156
# Favorites, 157 Options; 39 x 60) and the logo (PNG 150): a symbol over a
# pale tile; the ground (the bottom-left pixel's colour) is drawn see-through.
def page_picture(kind):
    def pixel(x, y):
        ground = (255, 0, 255, 255)
        if not (3 <= x <= 35 and 8 <= y <= 52):
            return ground
        cx, cy = 19, 28
        dx, dy = x - cx, y - cy
        d2 = dx * dx + dy * dy
        ink = (10, 110, 180, 255)
        if kind == "recent":  # a clock
            if 110 <= d2 <= 150 or (dx == 0 and -9 <= dy <= 0) or (dy == 0 and 0 <= dx <= 6):
                return ink
        elif kind == "search":  # a magnifier
            if 40 <= (x - 16) ** 2 + (y - 25) ** 2 <= 64 or (x - y + 9 in (0, 1) and 22 <= x <= 30):
                return ink
        elif kind == "favorites":  # a star-like diamond
            if abs(dx) + abs(dy) * 2 <= 14 or abs(dx) * 2 + abs(dy) <= 14:
                return (230, 160, 20, 255)
        else:  # a gear
            if 36 <= d2 <= 110 or (d2 <= 150 and (abs(dx) <= 2 or abs(dy) <= 2)):
                return (90, 90, 90, 255)
        return (240, 246, 252, 255)
    return pixel


def logo(x, y):
    ground = (255, 0, 255, 255)
    if y < 2 or y > 17 or x < 2 or x > 57:
        return ground
    for i, ch in enumerate("ZV"):
        gx, gy = x - (6 + i * 16), y - 3
        if 0 <= gy < 14 and 0 <= gx < 14 and GLYPHS[ch][gy // 2][gx // 2] == "#":
            return (10, 110, 180, 255)
    return ground


# The Favorites tree's pictures (PNG 199 root and folders, 200 printers,
# 20 x 18) on the teal mask ground (0, 128, 128), and the drag picture (PNG
# 201, 75 x 73): a printer on a sheet of paper, its ground white (the mask).
TEAL = (0, 128, 128, 255)


def folder(x, y):
    if 2 <= x <= 8 and 3 <= y <= 5:
        return (200, 150, 30, 255) if y == 3 or x in (2, 8) else (240, 200, 80, 255)
    if 2 <= x <= 17 and 5 <= y <= 15:
        edge = x in (2, 17) or y in (5, 15)
        return (200, 150, 30, 255) if edge else (250, 215, 100, 255)
    return TEAL


def tree_printer(x, y):
    if 6 <= x <= 13 and 1 <= y <= 6:
        return (90, 90, 90, 255) if x in (6, 13) or y == 1 else (250, 250, 250, 255)
    if 1 <= x <= 18 and 6 <= y <= 13:
        if y == 8 and 14 <= x <= 16:
            return (120, 230, 120, 255)
        return (40, 60, 80, 255) if x in (1, 18) or y in (6, 13) else (10, 125, 200, 255)
    if 5 <= x <= 14 and 13 <= y <= 16:
        return (90, 90, 90, 255) if x in (5, 14) or y == 16 else (250, 250, 250, 255)
    return TEAL


def drag(x, y):
    white = (255, 255, 255, 255)
    if 4 <= x <= 70 and 4 <= y <= 68 and (x in (4, 70) or y in (4, 68)):
        return (120, 120, 120, 255)
    sx, sy = x - 18, y - 16
    if 0 <= sx < 40 and 0 <= sy < 40:
        if 10 <= sx < 30 and sy < 12:
            return (90, 90, 90, 255) if sx in (10, 29) or sy == 0 else (245, 245, 245, 255)
        if sy >= 12 and sy < 30:
            if sy == 17 and 30 <= sx < 35:
                return (120, 230, 120, 255)
            return (40, 60, 80, 255) if sx in (0, 39) or sy in (12, 29) else (10, 125, 200, 255)
        if sy >= 30 and 8 <= sx < 32:
            return (90, 90, 90, 255) if sx in (8, 31) or sy == 39 else (245, 245, 245, 255)
    return white


if __name__ == "__main__":
    png("tree_folder.png", 20, 18, folder)
    png("tree_printer.png", 20, 18, tree_printer)
    png("tree_drag.png", 75, 73, drag)
    png("page_recent.png", 39, 60, page_picture("recent"))
    png("page_search.png", 39, 60, page_picture("search"))
    png("page_favorites.png", 39, 60, page_picture("favorites"))
    png("page_options.png", 39, 60, page_picture("options"))
    png("selection_logo.png", 60, 20, logo)
    png("about_product.png", 400, 240, about_picture((10, 100, 170), (255, 255, 255)))
    png("about_oem.png", 400, 240, about_picture((90, 90, 90), (240, 240, 240)))
    png("recent_unlisted_silent.png", 24, 24, printer((150, 150, 150), True))
    png("recent_listed.png", 24, 24, printer((10, 125, 200), False))
    png("recent_unlisted.png", 24, 24, printer((150, 150, 150), False))
    png("recent_listed_silent.png", 24, 24, printer((10, 125, 200), True))
    png("sheet_background.png", 698, 543, background)
    png("strip_panel.png", 126, 502, panel)
    bmp("about.bmp", 48, 20, about)
    bmp8("sort_down.bmp", 9, 5, SORT_PALETTE, sort_mark(False))
    bmp8("sort_up.bmp", 9, 5, SORT_PALETTE, sort_mark(True))
