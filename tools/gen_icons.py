#!/usr/bin/env python3
"""Draws the web app's icons (src/app/web/icon-192.png, icon-512.png): a road under a blue sky with
a runner's yellow head, in the game's colours. Maskable: everything that matters sits in the
middle 80 %."""
import pathlib
import struct
import zlib

OUT = pathlib.Path(__file__).resolve().parent.parent / "src" / "app" / "web"


def pixel(x: float, y: float) -> tuple:
    """The colour at (x, y) in 0..1, y down."""
    sky, road, line, ground, head, shirt = (64, 170, 245), (58, 60, 70), (250, 250, 250), (88, 190, 90), \
        (255, 210, 40), (42, 125, 225)
    if (x - 0.5) ** 2 + (y - 0.36) ** 2 < 0.085 ** 2:
        return head
    if abs(x - 0.5) < 0.09 and 0.45 < y < 0.66:
        return shirt
    if y < 0.55:
        return sky
    if y < 0.6:
        return ground
    if 0.74 < y < 0.77 and int(x * 8) % 2 == 0:
        return line
    return road


def png(size: int) -> bytes:
    rows = b"".join(b"\x00" + bytes(c for x in range(size) for c in pixel((x + 0.5) / size, (y + 0.5) / size))
                    for y in range(size))
    def chunk(kind: bytes, data: bytes) -> bytes:
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    header = struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")


if __name__ == "__main__":
    for size in (192, 512):
        (OUT / f"icon-{size}.png").write_bytes(png(size))
