#!/usr/bin/env python3
"""Writes the security page's pictures (run from this folder):
lock.png (the unlock picture, 24 x 24), the four small icons beside the
angle, pattern, density and contrast controls (16 x 16), the toolbar strips
of the font style (bold, italic) and the footer alignment (left, centre,
right), and the 14 x 14 state pictures of the ID-tracking item list. The
PNG pictures keep their bottom-right colour (magenta) as the transparent
one."""
import struct
import zlib

KEY = (255, 0, 255)


def png(path, w, h, px):
    rows = b""
    for y in range(h):
        rows += b"\x00" + b"".join(bytes(px(x, y)) for x in range(w))

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")
    open(path, "wb").write(data)


def bmp(path, w, h, px):
    stride = (w * 3 + 3) & ~3
    body = b""
    for y in range(h - 1, -1, -1):
        row = b"".join(bytes(reversed(px(x, y))) for x in range(w))
        body += row + b"\x00" * (stride - w * 3)
    header = struct.pack("<2sIHHI", b"BM", 54 + len(body), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(body), 2835, 2835, 0, 0)
    open(path, "wb").write(header + info + body)


def lock(x, y):
    # A padlock: a grey shackle over a golden body with a dark keyhole.
    if 5 <= x <= 18 and 11 <= y <= 22:
        if 11 <= x <= 12 and 14 <= y <= 18:
            return (40, 30, 10)
        edge = x in (5, 18) or y in (11, 22)
        return (150, 110, 20) if edge else (230, 180, 40)
    if 4 <= y <= 10:
        if (7 <= x <= 8 or 15 <= x <= 16) and y >= 7:
            return (90, 90, 100)
        if 7 <= x <= 16 and 4 <= y <= 5:
            return (90, 90, 100)
        if (x == 7 or x == 16) and y == 6:
            return (90, 90, 100)
    return KEY


def angle(x, y):
    # Two rays from the bottom-left corner and an arc between them.
    if y == 14 and 1 <= x <= 14:
        return (0, 0, 0)
    if x >= 1 and abs((14 - y) - (x - 1)) == 0 and x <= 13:
        return (0, 0, 0)
    d = ((x - 1) ** 2 + (14 - y) ** 2) ** 0.5
    if 7.3 <= d <= 8.4 and (14 - y) < (x - 1):
        return (200, 0, 0)
    return KEY


def pattern(x, y):
    if x in (0, 15) or y in (0, 15):
        return (60, 60, 60)
    return (0, 0, 150) if (x // 3 + y // 3) % 2 == 0 else (200, 200, 255)


def density(x, y):
    if x in (0, 15) or y in (0, 15):
        return (60, 60, 60)
    level = x // 5
    on = [(x + y) % 4 == 0, (x + y) % 2 == 0, (x % 4 != 0) or (y % 2 == 0)][min(level, 2)]
    return (0, 0, 0) if on else (255, 255, 255)


def contrast(x, y):
    d = ((x - 7.5) ** 2 + (y - 7.5) ** 2) ** 0.5
    if d > 7.5:
        return KEY
    if d > 6.5:
        return (0, 0, 0)
    return (0, 0, 0) if x < 8 else (255, 255, 255)


BOLD = ["0000000000000000",
        "0000000000000000",
        "0011111110000000",
        "0011100111000000",
        "0011100011100000",
        "0011100111000000",
        "0011111110000000",
        "0011100111000000",
        "0011100011100000",
        "0011100011100000",
        "0011100111000000",
        "0011111110000000",
        "0000000000000000",
        "0000000000000000",
        "0000000000000000",
        "0000000000000000"]
ITALIC = ["0000000000000000",
          "0000000000000000",
          "0000001111110000",
          "0000000011000000",
          "0000000011000000",
          "0000000110000000",
          "0000000110000000",
          "0000001100000000",
          "0000001100000000",
          "0000011000000000",
          "0000011000000000",
          "0001111110000000",
          "0000000000000000",
          "0000000000000000",
          "0000000000000000",
          "0000000000000000"]
GREY = (192, 192, 192)


def style_strip(x, y):
    glyph = BOLD if x < 16 else ITALIC
    return (0, 0, 0) if glyph[y][x % 16] == "1" else GREY


def align_strip(x, y):
    k, cx = x // 16, x % 16
    lengths = [12, 8, 12, 8, 12]
    if y in (3, 5, 7, 9, 11):
        n = lengths[(y - 3) // 2]
        start = [2, (16 - n) // 2, 14 - n][k]
        if start <= cx < start + n:
            return (0, 0, 0)
    return GREY


def box(checked, disabled, mask=False):
    def px(x, y):
        if mask:
            return (0, 0, 0) if 1 <= x <= 12 and 1 <= y <= 12 else (255, 255, 255)
        if not (1 <= x <= 12 and 1 <= y <= 12):
            return (255, 255, 255)
        if x in (1, 12) or y in (1, 12):
            return (128, 128, 128) if disabled else (0, 0, 0)
        # A tick: down from (3, 6) to (5, 8), then up to (10, 3), two pixels thick.
        tick = (3 <= x <= 5 and y - x in (3, 4)) or (5 <= x <= 10 and x + y in (13, 14))
        if checked and tick:
            return (128, 128, 128) if disabled else (0, 0, 0)
        return (220, 220, 220) if disabled else (255, 255, 255)
    return px


png("lock.png", 24, 24, lock)
png("icon_angle.png", 16, 16, angle)
png("icon_pattern.png", 16, 16, pattern)
png("icon_density.png", 16, 16, density)
png("icon_contrast.png", 16, 16, contrast)
bmp("toolbar_style.bmp", 32, 16, style_strip)
bmp("toolbar_align.bmp", 48, 16, align_strip)
bmp("state_mask.bmp", 14, 14, box(False, False, True))
bmp("state_unchecked.bmp", 14, 14, box(False, False))
# The item list's state pictures: 2747 unchecked, 2750 checked, 2748
# unchecked and disabled, 2749 checked and disabled.
bmp("state_disabled.bmp", 14, 14, box(True, False))
bmp("state_off.bmp", 14, 14, box(False, True))
bmp("state_on.bmp", 14, 14, box(True, True))


# ---- The preview pictures of the security dialogs.
# The 23 background design tiles of the watermark preview (16 x 16, white
# lines on black; Solid all black), each a miniature of its printed design.
import math

WHITE = (255, 255, 255)
BLACK = (0, 0, 0)


def tile(on):
    return lambda x, y: WHITE if on(x, y) else BLACK


def near(x, y, cx, cy, r, w=0.6):
    return abs(((x - cx) ** 2 + (y - cy) ** 2) ** 0.5 - r) <= w


def wave(x, y):
    return any(abs(y - (b + 2.5 * math.sin((x + 0.5) * math.pi / 8))) <= 0.6 for b in (4, 12))


def leaf(x, y):
    # A leaf: two arcs meeting at the tips (2, 13) and (13, 2), and its vein.
    if x + y == 15 and 3 <= x <= 12:
        return True
    return near(x, y, 12, 12, 10.3, 0.55) or near(x, y, 3, 3, 10.3, 0.55)


def plaid(x, y):
    return x in (3, 5, 12) or y in (3, 5, 12) or (x + y) % 8 == 0 and x > 6 and y > 6


def diamond(x, y):
    return abs(x - 7.5) + abs(y - 7.5) in (7.0, 8.0) or abs(x - 7.5) + abs(y - 7.5) == 3.0


def square(x, y):
    d = max(abs(x - 7.5), abs(y - 7.5))
    return d in (7.5, 4.5, 1.5)


def crystal(x, y):
    # A hexagon and its three diagonals.
    cx, cy = 7.5, 7.5
    dx, dy = abs(x - cx), abs(y - cy)
    edge = (dy >= 5.7 and dy <= 6.5 and dx <= 3.6) or (abs(dy + 1.73 * dx - 12.5) <= 1.0 and dx >= 3.5 and dx <= 7.3)
    return edge or (dy <= 0.5 and dx <= 7) or (abs(y - cy - 1.73 * (x - cx)) <= 0.9 and dy <= 6)


def cross(x, y):
    return (x in (7, 8) and 3 <= y <= 12) or (y in (7, 8) and 3 <= x <= 12)


def punk(x, y):
    # A star of eight spikes.
    if max(abs(x - 7.5), abs(y - 7.5)) > 7:
        return False
    return x in (7, 8) or y in (7, 8) or abs(x - y) <= 0.5 or abs(x + y - 15) <= 0.5


def pen(x, y):
    # A pen nib: a slanted body with its point at the lower left.
    if abs((x - y) - 0) <= 0.5 and 2 <= x <= 13:
        return True
    return abs((x - y) - 3) <= 0.5 and 5 <= x <= 14 or abs((x - y) + 3) <= 0.5 and 2 <= x <= 11


def ring(x, y):
    return near(x, y, 7.5, 7.5, 6, 0.7) or near(x, y, 7.5, 7.5, 3, 0.6)


def lock_tile(x, y):
    body = 3 <= x <= 12 and 7 <= y <= 14 and (x in (3, 12) or y in (7, 14) or (x in (7, 8) and 9 <= y <= 11))
    shackle = near(x, y, 7.5, 7, 3.5, 0.6) and y <= 7
    return body or shackle


def circuit(x, y):
    nodes = [(3, 3), (12, 4), (4, 12), (12, 12)]
    if any(abs(x - a) <= 1 and abs(y - b) <= 1 for a, b in nodes):
        return (x, y) not in nodes
    return (y == 3 and 3 <= x <= 12) or (x == 12 and 4 <= y <= 12) or (x == 4 and 3 <= y <= 12) or \
        (y == 8 and 4 <= x <= 9)


def gear(x, y):
    d = ((x - 7.5) ** 2 + (y - 7.5) ** 2) ** 0.5
    a = math.atan2(y - 7.5, x - 7.5)
    tooth = math.cos(a * 8) > 0.3
    return near(x, y, 7.5, 7.5, 2, 0.6) or (abs(d - 5) <= 0.6) or (tooth and 5 <= d <= 7.2)


def graph(x, y):
    bars = {4: 10, 5: 10, 8: 6, 9: 6, 12: 3, 13: 3}
    return x == 1 or y == 14 or (x in bars and y >= bars[x])


def mail(x, y):
    frame = (x in (1, 14) and 4 <= y <= 12) or (y in (4, 12) and 1 <= x <= 14)
    flap = (y - 4 == (x - 1) * 0.6 or y - 4 == (14 - x) * 0.6) and 4 <= y <= 8
    return frame or (abs(y - 4 - round(min(x - 1, 14 - x) * 0.6)) == 0 and 1 <= x <= 14) or flap


def flower(x, y):
    petals = [(7.5 + 4 * math.cos(k * math.pi / 3), 7.5 + 4 * math.sin(k * math.pi / 3)) for k in range(6)]
    return near(x, y, 7.5, 7.5, 1.2, 0.7) or any(near(x, y, a, b, 2.2, 0.55) for a, b in petals)


def stream(x, y):
    return any(abs(y - (b + 1.5 * math.sin((x + b) * math.pi / 4))) <= 0.5 for b in (2, 7, 12))


def paper(x, y):
    outline = (x == 3 and 1 <= y <= 14) or (y == 14 and 3 <= x <= 12) or (x == 12 and 5 <= y <= 14) or \
        (y == 1 and 3 <= x <= 8) or (x - y == 7 and 8 <= x <= 12)
    fold = (x == 8 and 1 <= y <= 5) or (y == 5 and 8 <= x <= 12)
    lines = y in (8, 10, 12) and 5 <= x <= 10
    return outline or fold or lines


def guard(x, y):
    # The document guard: a fine pattern of dots in a diamond grid.
    return (x % 4 == 0 and y % 4 == 0) or (x % 4 == 2 and y % 4 == 2)


def custom(x, y):
    # A "C" of the custom design.
    return near(x, y, 7.5, 7.5, 5, 0.8) and not (x > 9 and 5 <= y <= 10)


DESIGNS = [
    (2508, wave), (2510, lambda x, y: x % 8 == 0 or y % 8 == 0), (2512, leaf), (2514, plaid), (2516, diamond),
    (2518, square), (2520, lambda x, y: (x + y) % 8 == 0 or (x - y) % 8 == 0), (2522, crystal), (2734, cross),
    (2735, punk), (2736, pen), (2737, ring), (2738, lock_tile), (2739, circuit), (2740, gear), (2741, graph),
    (2742, mail), (2743, flower), (2744, stream), (2745, paper), (2504, lambda x, y: False), (2758, guard),
    (2767, custom)]
for design_id, on in DESIGNS:
    bmp("design_%d.bmp" % design_id, 16, 16, tile(on))


# The ID-tracking preview: the dot pattern in each colour on white, and the
# position mode pictures (black lines on white, the corner of Upper right in
# red) for portrait and landscape documents.
DOT_COLOURS = {"black": (0, 0, 0), "cyan": (0, 160, 230), "magenta": (220, 0, 130), "yellow": (235, 200, 0)}


def dots(colour):
    def px(x, y):
        return colour if x % 6 in (2, 3) and y % 6 in (2, 3) and (x // 6 + y // 6) % 3 != 0 else WHITE
    return px


def position(kind, w, h):
    def px(x, y):
        cx, cy = w / 2, h / 2
        s = min(w, h) / 4
        if kind == "fast":
            # Two chevrons pointing right: fast.
            for off in (-s / 2, s / 2):
                if abs(abs(y - cy) - (cx + off + s / 2 - x)) <= 1.2 and cx + off - s / 2 <= x <= cx + off + s / 2:
                    return BLACK
        elif kind == "upper":
            # The pattern only in the upper right corner: a red box there.
            bw, bh = w // 3, h // 4
            if (x in range(w - bw - 6, w - bw - 3) or x in range(w - 9, w - 6)) and 6 <= y <= bh + 6:
                return (220, 0, 0)
            if (y in range(6, 9) or y in range(bh + 4, bh + 7)) and w - bw - 6 <= x <= w - 6:
                return (220, 0, 0)
        elif kind == "presentation":
            # A screen on its stand.
            left, right, top, bottom = cx - 1.4 * s, cx + 1.4 * s, cy - s, cy + 0.6 * s
            if (abs(x - left) <= 1 or abs(x - right) <= 1) and top <= y <= bottom:
                return BLACK
            if (abs(y - top) <= 1 or abs(y - bottom) <= 1) and left <= x <= right:
                return BLACK
            if abs(x - cx) <= 1 and bottom <= y <= bottom + 0.6 * s:
                return BLACK
            if abs(y - (bottom + 0.6 * s)) <= 1 and abs(x - cx) <= 0.6 * s:
                return BLACK
        else:
            # Verify: a tick in a circle.
            d = ((x - cx) ** 2 + (y - cy) ** 2) ** 0.5
            if abs(d - s) <= 1.2:
                return BLACK
            u, v = (x - cx) / s, (y - cy) / s
            if -0.5 <= u <= -0.1 and abs(v - (u + 0.5) - 0.0) <= 0.12:
                return BLACK
            if -0.1 <= u <= 0.55 and abs(v - (0.4 - (u + 0.1) * 1.5)) <= 0.12:
                return BLACK
        return WHITE
    return px


for name, (portrait_id, landscape_id) in {"cyan": (2728, 2727), "magenta": (2730, 2729),
                                          "yellow": (2732, 2731), "black": (2726, 2725)}.items():
    pw, ph, lw, lh = (121, 156, 121, 93) if name == "yellow" else (128, 166, 193, 149)
    bmp("dots_%d.bmp" % portrait_id, pw, ph, dots(DOT_COLOURS[name]))
    bmp("dots_%d.bmp" % landscape_id, lw, lh, dots(DOT_COLOURS[name]))
for kind, (portrait_id, landscape_id) in {"fast": (2754, 2753), "upper": (2723, 2724),
                                          "presentation": (2719, 2720), "verify": (2721, 2722)}.items():
    bmp("position_%d.bmp" % portrait_id, 128, 166, position(kind, 128, 166))
    bmp("position_%d.bmp" % landscape_id, 193, 149, position(kind, 193, 149))


# The contrast pictures of the calibration dialog (16 x 16): a letter "A" of
# the text contrast's step over a see-through ground (pixel (0, 0), magenta),
# the letter lighter with every step, for Black, Cyan and Magenta.
GLYPH_A = ["................",
           "................",
           ".......##.......",
           "......####......",
           "......#..#......",
           ".....##..##.....",
           ".....#....#.....",
           "....##....##....",
           "....########....",
           "...##......##...",
           "...#........#...",
           "..##........##..",
           "................",
           "................",
           "................",
           "................"]


def contrast_letter(colour):
    def px(x, y):
        return colour if GLYPH_A[y][x] == "#" else KEY
    return px


CYAN_ORDER = [2620, 2621, 2622, 2623, 2625, 2624, 2626, 2627, 2628]
for v in range(9):
    g = 150 + v * 13
    bmp("contrast_%d.bmp" % (2611 + v), 16, 16, contrast_letter((g, g, g)))
    bmp("contrast_%d.bmp" % CYAN_ORDER[v], 16, 16, contrast_letter((g - 60 if g > 60 else 0, 255, 255)))
    bmp("contrast_%d.bmp" % (2629 + v), 16, 16, contrast_letter((255, g - 60, 255)))


# The pictures of the ID-tracking dialog's lists (16 x 16): the colour
# swatches (Cyan 2505, Magenta 2506, Yellow 2705; Black is the Solid tile
# 2504), the modes (Upper right 2711, Presentation 2712, Verify 2713, Fast
# 2714) and the dot sizes (Fine 2757, Coarse 2715).
def swatch(colour):
    return lambda x, y: (60, 60, 60) if x in (0, 15) or y in (0, 15) else colour


def small_page(mark):
    def px(x, y):
        if x in (3, 12) and 1 <= y <= 14 or y in (1, 14) and 3 <= x <= 12:
            return (0, 0, 0)
        return mark(x, y) or WHITE
    return px


bmp("idtrack_2505.bmp", 16, 16, swatch((0, 255, 255)))
bmp("idtrack_2506.bmp", 16, 16, swatch((255, 0, 255)))
bmp("idtrack_2705.bmp", 16, 16, swatch((255, 255, 0)))
bmp("idtrack_2711.bmp", 16, 16, small_page(lambda x, y: (220, 0, 0) if 8 <= x <= 11 and 2 <= y <= 5 else None))
bmp("idtrack_2712.bmp", 16, 16, small_page(lambda x, y: (0, 0, 0) if 5 <= x <= 10 and y in (5, 9) or
                                         x in (5, 10) and 5 <= y <= 9 else None))
bmp("idtrack_2713.bmp", 16, 16, small_page(lambda x, y: (0, 128, 0) if (y == 8 + (x - 5) and 5 <= x <= 7) or
                                         (y == 10 - (x - 7) and 7 <= x <= 11) else None))
bmp("idtrack_2714.bmp", 16, 16, small_page(lambda x, y: (0, 0, 0) if abs(y - 8) == (x - 5) and 5 <= x <= 7 or
                                         abs(y - 8) == (x - 8) and 8 <= x <= 10 else None))
bmp("idtrack_2757.bmp", 16, 16, lambda x, y: (0, 0, 0) if x % 3 == 1 and y % 3 == 1 else WHITE)
bmp("idtrack_2715.bmp", 16, 16, lambda x, y: (0, 0, 0) if x % 5 in (1, 2) and y % 5 in (1, 2) else WHITE)
