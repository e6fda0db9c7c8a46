"""Writes the pictures of the stand-in image-editor resource library: the
eight 64 x 64 shade cells (8 bits a pixel, grey palette; 153 the lightest,
160 the darkest, 154-159 also serve as coarse fill patterns) and the three
toolbar strips (ten 32 x 32 pictures side by side, 4 bits a pixel). The pictures
are the project's own, drawn by this script. Run: python3 bitmap_kit.py"""
import struct

# A 4 x 4 ordered-dither threshold matrix (values 0..15).
BAYER4 = [[0, 8, 2, 10], [12, 4, 14, 6], [3, 11, 1, 9], [15, 7, 13, 5]]


def bmp(width, height, bits, palette, rows):
    """rows: top row first, each a list of palette indices."""
    stride = ((width * bits + 31) // 32) * 4
    data = bytearray()
    for row in reversed(rows):
        line = bytearray(stride)
        for x, v in enumerate(row):
            if bits == 8:
                line[x] = v
            else:  # 4 bits
                line[x // 2] |= (v << 4) if x % 2 == 0 else v
        data += line
    table = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in palette)
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, len(data), 2835, 2835,
                         len(palette), 0)
    offset = 14 + len(header) + len(table)
    file_header = struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset)
    return file_header + header + table + bytes(data)


def shade_cell(ink):
    """ink: 0 (white) .. 16 (black) of every 16 pixels black. Index 0 is
    black and 1 white, so that a non-zero byte is a white pixel."""
    rows = []
    for y in range(64):
        rows.append([0 if BAYER4[y % 4][x % 4] < ink else 1 for x in range(64)])
    return bmp(64, 64, 8, [(0, 0, 0), (255, 255, 255)] + [(0, 0, 0)] * 254, rows)


VGA16 = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128),
         (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255),
         (255, 0, 255), (0, 255, 255), (255, 255, 255)]


def glyph(k, x, y):
    """True where button k's picture has a pixel: a page outline with k + 1
    lines from its left edge and a filled corner at its top left (so that a
    mirrored strip can be told from the original)."""
    if not (5 <= x <= 26 and 3 <= y <= 28):
        return False
    if x in (5, 26) or y in (3, 28):
        return True
    if 7 <= x <= 11 and 5 <= y <= 9:
        return True
    line = (y - 12) // 3
    return 12 <= y <= 27 and (y - 12) % 3 == 0 and line <= k % 6 and 7 <= x <= 7 + 2 * (k + 3)


def strip(count, kind):
    """count 32 x 32 pictures side by side. kind "normal": the glyph in a
    colour of the button; "disabled": in grey; "mask": black on the glyph,
    white elsewhere (white shows the button face)."""
    colours = [4, 1, 2, 12, 0, 5, 6, 4, 3, 9]
    rows = []
    for y in range(32):
        row = []
        for x in range(32 * count):
            b, bx = divmod(x, 32)
            on = glyph(b, bx, y)
            if kind == "mask":
                v = 0 if on else 15
            elif kind == "disabled":
                v = 8 if on else 7
            else:
                v = colours[b % len(colours)] if on else 7
            row.append(v)
        rows.append(row)
    return bmp(32 * count, 32, 4, VGA16, rows)


def main():
    # Bitmap 160 - i is shade cell i: 160 has 14 of every 16 pixels inked,
    # each lighter cell 2 fewer, 153 none.
    for i in range(8):
        with open("shade_%d.bmp" % (160 - i), "wb") as f:
            f.write(shade_cell(2 * (7 - i)))
    for ident, kind in ((150, "normal"), (109, "disabled"), (110, "mask")):
        with open("toolbar_%d.bmp" % ident, "wb") as f:
            f.write(strip(10, kind))


if __name__ == "__main__":
    main()
