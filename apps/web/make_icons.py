#!/usr/bin/env python3
"""Draws the page's PNG icons (192 and 512 pixels) like icon.svg: the pitch, halfway line, a path and the ball."""
import math
import struct
import sys
import zlib

GREEN = (0x1E, 0x6B, 0x34)
WHITE = (0xFF, 0xFF, 0xFF)
YELLOW = (0xFF, 0xD3, 0x3D)


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def pixel(x, y):
    """The colour at (x, y) in the 512-unit icon, or None outside its rounded square."""
    r = 96
    cx, cy = min(max(x, r), 512 - r), min(max(y, r), 512 - r)
    if math.hypot(x - cx, y - cy) > r:
        return None
    if math.hypot(x - 304, y - 112) <= 30:
        return WHITE
    path = [(256, 256), (304, 208), (256, 160), (304, 112)]
    if any(segment_distance(x, y, *path[i], *path[i + 1]) <= 7 for i in range(3)):
        return YELLOW
    lines = [(96, 72, 416, 72), (416, 72, 416, 440), (416, 440, 96, 440), (96, 440, 96, 72), (96, 256, 416, 256)]
    if any(segment_distance(x, y, *line) <= 7 for line in lines):
        return WHITE
    return GREEN


def png(size):
    rows = []
    scale = 512 / size
    for j in range(size):
        row = bytearray([0])
        for i in range(size):
            c = pixel((i + 0.5) * scale, (j + 0.5) * scale)
            row += bytes(c) + b"\xff" if c else b"\x00\x00\x00\x00"
        rows.append(bytes(row))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b"")


if __name__ == "__main__":
    folder = sys.argv[1] if len(sys.argv) > 1 else "."
    for size in (192, 512):
        with open(f"{folder}/icon-{size}.png", "wb") as f:
            f.write(png(size))
