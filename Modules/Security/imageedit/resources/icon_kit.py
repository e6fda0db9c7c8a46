"""Writes editor.ico, the editor's 16 x 16 icon (ours): a white sheet with a
blue frame and a diagonal stroke. Run: python3 icon_kit.py"""
import struct

W = H = 16
pixels = []
for y in range(H):
    for x in range(W):
        if x in (1, 14) or y in (1, 14):
            pixels.append((160, 60, 20, 255))   # blue frame (BGRA)
        elif 2 <= x <= 13 and 2 <= y <= 13 and abs(x - (15 - y)) <= 0:
            pixels.append((0, 0, 0, 255))
        elif 2 <= x <= 13 and 2 <= y <= 13:
            pixels.append((255, 255, 255, 255))
        else:
            pixels.append((0, 0, 0, 0))
xor = b"".join(struct.pack("<BBBB", *pixels[(H - 1 - y) * W + x]) for y in range(H) for x in range(W))
andmask = b"\x00" * (4 * H)
dib = struct.pack("<IiiHHIIiiII", 40, W, 2 * H, 1, 32, 0, len(xor) + len(andmask), 0, 0, 0, 0) + xor + andmask
ico = struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", W, H, 0, 0, 1, 32, len(dib), 22) + dib
open("editor.ico", "wb").write(ico)
