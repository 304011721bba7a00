#!/usr/bin/env python3
"""Draws the program's two logo pictures, OrvaneMergixSmall.png and OrvaneMergixAsterSmall.png.

Run it once after changing a drawing: python3 resources/draw_logos.py (it writes beside itself). The
pictures are 50 x 50 pixels with a transparent ground, drawn with 4 x 4 samples a pixel.

- OrvaneMergixSmall.png: three process-colour discs, cyan, magenta and yellow, overprinting one another
  as inks do (where two meet they print red, green or blue, where all three meet nearly black), in a thin
  black ring.
- OrvaneMergixAsterSmall.png: an aster of eight petals in cyan, magenta, yellow and black around a white
  heart.
"""
import math
import os
import struct
import zlib

SIZE = 50
SAMPLES = 4

CYAN = (0, 174, 239)
MAGENTA = (236, 0, 140)
YELLOW = (255, 242, 0)
BLACK = (35, 31, 32)
WHITE = (255, 255, 255)


def multiply(a, b):
    return tuple(x * y / 255.0 for x, y in zip(a, b))


def mergix_sample(x, y):
    """The colour and cover of the small logo at point x, y (pixels from the top left)."""
    cx = cy = SIZE / 2.0
    d = math.hypot(x - cx, y - cy)
    if 22.0 <= d <= 24.0:
        return BLACK, 1.0
    discs = [((cx, cy - 6.5), CYAN), ((cx - 6.5, cy + 5.0), MAGENTA), ((cx + 6.5, cy + 5.0), YELLOW)]
    colour = WHITE
    inked = False
    for (px, py), ink in discs:
        if math.hypot(x - px, y - py) <= 11.5:
            colour = multiply(colour, ink)
            inked = True
    return (colour, 1.0) if inked else (WHITE, 0.0)


def aster_sample(x, y):
    """The colour and cover of the aster at point x, y."""
    cx = cy = SIZE / 2.0
    colour, cover = (0.0, 0.0, 0.0), 0.0
    inks = [CYAN, MAGENTA, YELLOW, BLACK]
    for k in range(8):
        angle = math.pi / 4.0 * k - math.pi / 2.0
        # The petal's own axes: u along its ray, v across it.
        dx, dy = x - cx, y - cy
        u = dx * math.cos(angle) + dy * math.sin(angle) - 13.0
        v = -dx * math.sin(angle) + dy * math.cos(angle)
        if (u / 11.0) ** 2 + (v / 4.6) ** 2 <= 1.0:
            alpha = 0.9
            ink = inks[k % 4]
            colour = tuple(i * alpha + c * (1.0 - alpha) for i, c in zip(ink, colour))
            cover = alpha + cover * (1.0 - alpha)
    d = math.hypot(x - cx, y - cy)
    if d <= 5.5:
        return (BLACK if d > 4.0 else WHITE), 1.0
    if cover > 0.0:
        # Colour was mixed over a transparent ground: undo its weight.
        colour = tuple(c / cover for c in colour)
    return colour, cover


def render(sample):
    rows = []
    for py in range(SIZE):
        row = bytearray([0])  # filter: none
        for px in range(SIZE):
            r = g = b = a = 0.0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    colour, cover = sample(px + (sx + 0.5) / SAMPLES, py + (sy + 0.5) / SAMPLES)
                    r += colour[0] * cover
                    g += colour[1] * cover
                    b += colour[2] * cover
                    a += cover
            n = SAMPLES * SAMPLES
            if a > 0.0:
                row += bytes([round(r / a), round(g / a), round(b / a), round(255 * a / n)])
            else:
                row += bytes([0, 0, 0, 0])
        rows.append(bytes(row))
    return b"".join(rows)


def png(pixels):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(pixels, 9)) +
            chunk(b"IEND", b""))


def main():
    folder = os.path.dirname(os.path.abspath(__file__))
    for name, sample in (("OrvaneMergixSmall.png", mergix_sample), ("OrvaneMergixAsterSmall.png", aster_sample)):
        with open(os.path.join(folder, name), "wb") as f:
            f.write(png(render(sample)))


if __name__ == "__main__":
    main()
