"""The drawing kit of the stand-in's picture scripts: an RGB canvas, boxes,
lines, arrows, a small pixel font and the PNG writer. The pictures are the
project's own, drawn by these scripts; nothing is taken from elsewhere."""
import struct
import zlib

WHITE = (255, 255, 255)
BLACK = (0, 0, 0)

# A 5 x 7 pixel font: each glyph is seven rows of five columns ("#" ink).
GLYPHS = {
    "A": [".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    "C": [".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."],
    "D": ["####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."],
    "E": ["#####", "#....", "#....", "####.", "#....", "#....", "#####"],
    "F": ["#####", "#....", "#....", "####.", "#....", "#....", "#...."],
    "L": ["#....", "#....", "#....", "#....", "#....", "#....", "#####"],
    "P": ["####.", "#...#", "#...#", "####.", "#....", "#....", "#...."],
    "S": [".####", "#....", "#....", ".###.", "....#", "....#", "####."],
    "X": ["#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"],
    "c": [".....", ".....", ".###.", "#....", "#....", "#....", ".###."],
    "e": [".....", ".....", ".###.", "#...#", "#####", "#....", ".###."],
    "1": ["..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."],
    "2": [".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"],
    "3": ["####.", "....#", "....#", ".###.", "....#", "....#", "####."],
    "4": ["...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."],
    "5": ["#####", "#....", "####.", "....#", "....#", "#...#", ".###."],
    " ": [".....", ".....", ".....", ".....", ".....", ".....", "....."],
}
# A 3 x 5 font of digits for the small page numbers.
SMALL_DIGITS = {
    "1": [".#.", "##.", ".#.", ".#.", "###"],
    "2": ["##.", "..#", ".#.", "#..", "###"],
    "3": ["##.", "..#", ".#.", "..#", "##."],
}


class Canvas:
    def __init__(self, w, h, ground=WHITE):
        self.w, self.h = w, h
        self.p = [[ground] * w for _ in range(h)]

    def put(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.p[y][x] = c

    def box(self, x0, y0, x1, y1, c, fill=None):
        """The rectangle x0 <= x < x1, y0 <= y < y1: its edge in c, its inside in fill."""
        for y in range(y0, y1):
            for x in range(x0, x1):
                edge = x in (x0, x1 - 1) or y in (y0, y1 - 1)
                if edge:
                    self.put(x, y, c)
                elif fill is not None:
                    self.put(x, y, fill)

    def fill(self, x0, y0, x1, y1, c):
        self.box(x0, y0, x1, y1, c, c)

    def hline(self, x0, x1, y, c):
        for x in range(x0, x1):
            self.put(x, y, c)

    def vline(self, x, y0, y1, c):
        for y in range(y0, y1):
            self.put(x, y, c)

    def text(self, x, y, s, c, scale=1, flip=False, font=GLYPHS):
        """Draws s with its top-left at (x, y); flip turns it upside down
        (rotated by half a turn about its own middle). Returns the width."""
        cols = len(next(iter(font.values()))[0])
        rows = len(next(iter(font.values())))
        width = len(s) * (cols + 1) * scale - scale
        for i, ch in enumerate(s):
            glyph = font[ch]
            for gy, row in enumerate(glyph):
                for gx, mark in enumerate(row):
                    if mark != "#":
                        continue
                    px = i * (cols + 1) * scale + gx * scale
                    py = gy * scale
                    if flip:
                        px = width - scale - px
                        py = (rows - 1) * scale - py
                    for sy in range(scale):
                        for sx in range(scale):
                            self.put(x + px + sx, y + py + sy, c)
        return width

    def arrow_h(self, x0, x1, y, c, left=True, right=True):
        """A horizontal arrow from x0 to x1 - 1 with heads where asked."""
        self.hline(x0, x1, y, c)
        for d in range(1, 3):
            if left:
                self.put(x0 + d, y - d, c)
                self.put(x0 + d, y + d, c)
            if right:
                self.put(x1 - 1 - d, y - d, c)
                self.put(x1 - 1 - d, y + d, c)

    def arrow_v(self, x, y0, y1, c, up=True, down=True):
        self.vline(x, y0, y1, c)
        for d in range(1, 3):
            if up:
                self.put(x - d, y0 + d, c)
                self.put(x + d, y0 + d, c)
            if down:
                self.put(x - d, y1 - 1 - d, c)
                self.put(x + d, y1 - 1 - d, c)

    def frame(self, c, thickness=2):
        for t in range(thickness):
            self.hline(0, self.w, t, c)
            self.hline(0, self.w, self.h - 1 - t, c)
            self.vline(t, 0, self.h, c)
            self.vline(self.w - 1 - t, 0, self.h, c)

    def png(self):
        raw = b"".join(b"\x00" + bytes(v for px in row for v in px) for row in self.p)

        def chunk(kind, data):
            return (struct.pack(">I", len(data)) + kind + data +
                    struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def faded(c, amount=0.55):
    """The colour as a disabled picture shows it: grey, and lighter."""
    grey = (c[0] * 30 + c[1] * 59 + c[2] * 11) // 100
    return tuple(int(grey + (200 - grey) * amount) if grey < 200 else grey for _ in range(3))
