#!/usr/bin/env python3
"""Measures how well the race HUD's labels stand out in screenshots (720 x 1280, the canvas size).

    python3 tools/hud_contrast.py shot.png [more.png ...]

For each label it prints two contrast ratios (WCAG 2 relative luminance, 1 to 21): the label's
text against its outline (what touches the glyphs) and against the backdrop (the plate or the scene
more than 4 pixels from any glyph or its soft edge, its brightest pixel: the worst case). A label needs 4.5 against
one of them to read; the last line gives the worst of each over every label and file.

It also prints each picture's mean scene luminance (WCAG relative luminance, 0 to 1) over the band
between the HUD and the joystick, SCENE_ROWS, where only the race itself shows: how light or dark
an environment looks.
"""
import struct
import sys
import zlib

# Label name: (centre x, centre y, width, height) on the canvas, as tools/gen_content.py lays them out.
LABELS = {
    "level label": (360, 30, 190, 40),
    "this level box": (54, 98, 56, 56),
    "next level box": (666, 98, 56, 56),
    "LEVEL caption": (54, 146, 62, 24),
    "NEXT caption": (666, 146, 62, 24),
    "bar YOU": (586, 76, 56, 18),
}


# Canvas rows between the bottom of the HUD and the top of the joystick's ring.
SCENE_ROWS = (170, 940)


def read_png(path):
    """RGB rows of an 8-bit, non-interlaced RGB or RGBA PNG."""
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    pos, idat, width = 8, b"", 0
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and colour in (2, 6), "8-bit RGB or RGBA only"
            bpp = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    raw = zlib.decompress(idat)
    stride = width * bpp
    rows, prev = [], bytearray(stride)
    for y in range(height):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[x * bpp:x * bpp + 3]) for x in range(width)])
        prev = line
    return rows


def luminance(rgb):
    def lin(c):
        c /= 255.0
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = (lin(c) for c in rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def ratio(a, b):
    hi, lo = max(a, b), min(a, b)
    return (hi + 0.05) / (lo + 0.05)


def measure(rows, rect):
    cx, cy, w, h = rect
    x0, x1, y0, y1 = cx - w // 2, cx + w // 2, cy - h // 2, cy + h // 2
    lum = {(x, y): luminance(rows[y][x]) for y in range(y0, y1) for x in range(x0, x1)}
    glyph = {p for p, v in lum.items() if v > 0.7}  # the labels are white
    if not glyph:
        return None
    # The glyphs' soft edges too: lighter pixels next to a glyph pixel.
    soft = {(x, y) for (x, y), v in lum.items() if v > 0.25 and any(
        (x + dx, y + dy) in glyph for dx in (-2, -1, 0, 1, 2) for dy in (-2, -1, 0, 1, 2))}
    near = set()
    for (x, y) in glyph | soft:
        for dy in range(-4, 5):
            for dx in range(-4, 5):
                near.add((x + dx, y + dy))
    text = sorted(lum[p] for p in glyph)[len(glyph) // 10]  # the dimmest tenth of the glyphs' pixels
    edge = [lum[p] for p in near if p in lum and p not in glyph]
    back = [lum[p] for p in lum if p not in near]
    outline = ratio(text, sorted(edge)[len(edge) // 2]) if edge else None
    backdrop = ratio(text, max(back)) if back else None
    return outline, backdrop


def scene_luminance(rows):
    band = rows[SCENE_ROWS[0]:SCENE_ROWS[1]]
    cache = {}
    total = 0.0
    for row in band:
        for rgb in row:
            v = cache.get(rgb)
            if v is None:
                v = cache[rgb] = luminance(rgb)
            total += v
    return total / (len(band) * len(band[0]))


def main(paths):
    worst_outline, worst_back = 99.0, 99.0
    for path in paths:
        rows = read_png(path)
        print("%s  scene luminance %.4f" % (path, scene_luminance(rows)))
        for name, rect in LABELS.items():
            m = measure(rows, rect)
            if m is None:
                print("%s  %-16s  no label" % (path, name))
                continue
            outline, back = m
            worst_outline = min(worst_outline, outline or 99)
            worst_back = min(worst_back, back or 99)
            print("%s  %-16s  outline %5.1f  backdrop %5.1f" % (path, name, outline or 0, back or 0))
    print("worst: outline %.1f, backdrop %.1f" % (worst_outline, worst_back))


if __name__ == "__main__":
    main(sys.argv[1:])
