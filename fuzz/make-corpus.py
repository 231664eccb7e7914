#!/usr/bin/env python3
"""Writes the fuzzer's seed inputs to fuzz/corpus/: a control block (see
fuzz_nana.cpp) followed by a small picture in each format the loader meets.
Run by hand; its output is committed."""
import os
import struct
import subprocess
import sys
import tempfile
import zlib

EXTENSIONS = ["png", "bmp", "gif", "pcx", "pnm", "tga", "jpg", "tif"]
W, H = 6, 5


def picture():
    """Rows of RGB: a red square with a magenta hole, on magenta."""
    rows = []
    for y in range(H):
        row = []
        for x in range(W):
            inside = 1 <= x < W - 1 and 1 <= y < H - 1 and (x, y) != (2, 2)
            row.append((200, 30, 40) if inside else (255, 0, 255))
        rows.append(row)
    return rows


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def png(rows, alpha=False):
    colour = 6 if alpha else 2
    raw = b"".join(b"\0" + bytes(c for p in row for c in (p + (255,) if alpha else p))
                   for row in rows)
    ihdr = struct.pack(">IIBBBBB", len(rows[0]), len(rows), 8, colour, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(raw))
            + chunk(b"IEND", b""))


def ppm(rows):
    return (b"P6\n%d %d\n255\n" % (len(rows[0]), len(rows))
            + bytes(c for row in rows for p in row for c in p))


def converted(rows, ext):
    with tempfile.TemporaryDirectory() as tmp:
        src = os.path.join(tmp, "in.ppm")
        dst = os.path.join(tmp, "out." + ext)
        with open(src, "wb") as f:
            f.write(ppm(rows))
        subprocess.run(["/usr/bin/convert", src, dst], check=True)
        with open(dst, "rb") as f:
            return f.read()


def control(mode, frame_file, ext, seq=0, broken=0, frame=0, offsets=(0, 0, 0, 0, 0),
            target=(127, 63), layers=None, alpha=False):
    out = bytes([mode | frame_file << 2 | EXTENSIONS.index(ext) << 5,
                 seq | broken << 3 | alpha << 5])
    out += struct.pack("<i", frame)
    for v in offsets:
        out += struct.pack("<I", v + (1 << 23))[:3]
    out += struct.pack("<HH", target[0] - 1, target[1] - 1)
    for w, h, colour in layers or [(9, 7, 1), (5, 11, 3), (5, 11, 5), (13, 13, 7), (7, 5, 1),
                                   (11, 3, 3)]:
        out += struct.pack("<HHB", w, h, colour)
    return out.ljust(64, b"\0")


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")
    os.makedirs(out, exist_ok=True)
    rows = picture()
    seeds = {
        "all-png": control(2, 0, "png", seq=0, frame=0) + png(rows),
        "one-png-rgba": control(1, 3, "png", seq=1, frame=3, offsets=(-2, 1, 4, -3, -5))
        + png(rows, alpha=True),
        "all-png-rgba-alpha-option": control(2, 0, "png", seq=3, frame=1, alpha=True)
        + png(rows, alpha=True),
        "broken-png": control(3, 7, "png", seq=4, broken=1, frame=7) + png(rows),
        "all-bmp": control(2, 0, "bmp", seq=3, frame=-6) + converted(rows, "bmp"),
        "all-gif": control(2, 0, "gif", seq=2, frame=9) + converted(rows, "gif"),
        "all-pcx": control(2, 0, "pcx", seq=1, frame=4) + converted(rows, "pcx"),
        "all-pnm": control(2, 0, "pnm", seq=0, frame=5) + ppm(rows),
        "one-tga": control(1, 2, "tga", seq=2, frame=2) + converted(rows, "tga"),
        "far-offsets": control(0, 0, "png", frame=-1,
                               offsets=(999999, -1000000, 40000, -32800, 500000),
                               target=(300, 1), layers=[(300, 300, 1), (0, 0, 1), (1, 300, 3),
                                                        (300, 1, 5), (128, 128, 7), (129, 127, 1)]),
        # Arms 32835 pixels long, their top at -32800, past the reach of an
        # SDL_Rect: the bottom 35 rows show.
        "long-arms": control(0, 0, "png", frame=2, offsets=(0, 0, -32800 - 64 + 32835 // 2, 0, 0),
                             layers=[(9, 7, 1), (1, 300, 9), (2, 300, 11), (13, 13, 7), (7, 5, 1),
                                     (11, 3, 3)]),
    }
    for name, data in seeds.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    sys.exit(main())
