"""A bound on what an image file may cost: a small file whose header declares
more than 16777216 pixels (4096 x 4096), or a side over 32767, is refused
with its size before any pixel is decoded, in every format the body image may
be, as the body and as a frame (read by content, whatever its name). The
files are crafted here: headers declaring huge pictures, a few bytes long.
--check shows the lines a start prints; test_reload and the bad-input table
show a reload and a start in a window."""
import os
import struct
import tempfile
import unittest
import zlib

import harness as H
import test_check

HUGE = "16000 \u00d7 16000 pixels; at most 16777216 (4096 \u00d7 4096)"
FRAME = "seq/foot-5.png"


def png(w, h):
    ihdr = struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + H._chunk(b"IHDR", ihdr)
            + H._chunk(b"IDAT", zlib.compress(b"\0" * (1 + 3 * min(w, 64)) * 2))
            + H._chunk(b"IEND", b""))


def bmp(w, h, core=False):
    """A 24-bit BMP header and a row: an OS/2 core header (16-bit sides) or
    the usual one (signed 32-bit sides, negative height for rows from the top)."""
    info = (struct.pack("<IHHHH", 12, w, h, 1, 24) if core
            else struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, 0, 2835, 2835, 0, 0))
    return struct.pack("<2sIHHI", b"BM", 14 + len(info) + 64, 0, 0, 14 + len(info)) + info + bytes(64)


def gif(screen, picture):
    """A GIF of one picture, the logical screen and the picture of the sizes given."""
    return (b"GIF89a" + struct.pack("<HHBBB", *screen, 0x80, 0, 0) + b"\0\0\0\xff\xff\xff"
            + b"," + struct.pack("<HHHHB", 0, 0, *picture, 0) + b"\x02\x02\x4c\x01\x00;")


def jpeg(w, h):
    """A JPEG whose frame header follows a JFIF segment, a comment and fill bytes."""
    seg = lambda marker, data: b"\xff" + marker + struct.pack(">H", len(data) + 2) + data
    return (b"\xff\xd8" + seg(b"\xe0", b"JFIF\0\1\1\0\0\1\0\1\0\0") + seg(b"\xfe", b"a comment")
            + b"\xff\xff" + seg(b"\xc0", struct.pack(">BHHB", 8, h, w, 1) + b"\1\x11\0")
            + seg(b"\xda", b"\1\1\0\0\x3f\0") + b"\x12\x34" * 8 + b"\xff\xd9")


def tga(w, h):
    return struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, w, h, 24, 0) + bytes(96)


def pcx(w, h):
    head = struct.pack("<BBBBhhhhHH", 10, 5, 1, 8, 0, 0, w - 1, h - 1, 72, 72)
    head += bytes(48) + struct.pack("<BBHH", 0, 3, (w + 1) & ~1, 1)
    return head.ljust(128, b"\0") + bytes(64)


def pnm(w, h, magic=b"P6"):
    return magic + b"\n# made by hand\n%d\n# its height\n%d\n255\n" % (w, h) + bytes(48)


def xpm(w, h):
    return b'/* XPM */\nstatic char *body[] = {\n"%d %d 1 1",\n"a c #102030",\n"aaaa"\n};\n' % (w, h)


def lbm(w, h):
    """An IFF ILBM with a chunk of odd length before its header chunk."""
    chunk = lambda kind, data: kind + struct.pack(">I", len(data)) + data + b"\0" * (len(data) & 1)
    bmhd = struct.pack(">HHhhBBBBHBBhh", w, h, 0, 0, 8, 0, 0, 0, 0, 1, 1, w, h)
    body = b"ILBM" + chunk(b"NAME", b"odd") + chunk(b"BMHD", bmhd) + chunk(b"BODY", bytes(32))
    return b"FORM" + struct.pack(">I", len(body)) + body


def tiff(w, h, order="<"):
    """A TIFF of one directory: width as a LONG, length as a SHORT."""
    magic = b"II" if order == "<" else b"MM"
    entries = [(256, 4, 1, struct.pack(order + "I", w)), (257, 3, 1, struct.pack(order + "HH", h, 0)),
               (258, 3, 1, struct.pack(order + "HH", 8, 0))]
    ifd = struct.pack(order + "H", len(entries)) + b"".join(
        struct.pack(order + "HHI", tag, kind, n) + value for tag, kind, n, value in entries)
    return magic + struct.pack(order + "HI", 42, 8) + ifd + struct.pack(order + "I", 0) + bytes(32)


def xcf(w, h):
    return b"gimp xcf file\0" + struct.pack(">III", w, h, 0) + bytes(32)


# (case, body file name, its bytes, cause; None: not refused by the bound,
#  the reader's own cause follows)
CASES = [
    ("PNG", "body.png", png(16000, 16000), HUGE),
    ("BMP", "body.bmp", bmp(16000, 16000), HUGE),
    ("BMP, rows from the top", "body.bmp", bmp(16000, -16000), HUGE),
    ("BMP, OS/2 core header", "body.bmp", bmp(16000, 16000, core=True), HUGE),
    ("GIF screen", "body.gif", gif((16000, 16000), (1, 1)), HUGE),
    ("GIF picture", "body.gif", gif((1, 1), (16000, 16000)), HUGE),
    ("JPEG", "body.jpg", jpeg(16000, 16000), HUGE),
    ("TGA", "body.tga", tga(16000, 16000), HUGE),
    ("PCX", "body.pcx", pcx(16000, 16000), HUGE),
    ("PPM with comments", "body.ppm", pnm(16000, 16000), HUGE),
    ("PBM", "body.pbm", pnm(16000, 16000, b"P1"), HUGE),
    ("XPM", "body.xpm", xpm(16000, 16000), HUGE),
    ("IFF ILBM", "body.iff", lbm(16000, 16000), HUGE),
    ("TIFF, Intel order", "body.tif", tiff(16000, 16000), HUGE),
    ("TIFF, Motorola order", "body.tif", tiff(16000, 16000, ">"), HUGE),
    ("XCF", "body.xcf", xcf(16000, 16000), HUGE),
    # The edges: 4096 x 4096 and 32767 a side are allowed (these files then
    # end too soon), one more is not.
    ("PNG of 4096 x 4096", "body.png", png(4096, 4096), "damaged image"),
    ("PNG of 4097 x 4096", "body.png", png(4097, 4096),
     "4097 \u00d7 4096 pixels; at most 16777216 (4096 \u00d7 4096)"),
    ("PNG of 4096 x 4097", "body.png", png(4096, 4097),
     "4096 \u00d7 4097 pixels; at most 16777216 (4096 \u00d7 4096)"),
    ("PNG of 1 x 32767", "body.png", png(1, 32767), "damaged image"),
    ("PNG of 1 x 32768", "body.png", png(1, 32768), "1 \u00d7 32768 pixels; a side at most 32767"),
    ("GIF of 40000 x 1", "body.gif", gif((1, 1), (40000, 1)),
     "40000 \u00d7 1 pixels; a side at most 32767"),
    ("GIF of 1 x 40000", "body.gif", gif((1, 1), (1, 40000)),
     "1 \u00d7 40000 pixels; a side at most 32767"),
    ("PNG of 4294967295 x 4294967295", "body.png", png(0xFFFFFFFF, 0xFFFFFFFF),
     "4294967295 \u00d7 4294967295 pixels; a side at most 32767"),
]


class Bound(unittest.TestCase):
    def test_refused_before_decoding(self):
        """Each file as the body, and (but TGA, known by its name alone) as
        a frame: the body's failure line, the frame's also line, the
        warnings of the files that load, the sum and the body's status."""
        figure = H.fixture_figure()
        for name, body, data, cause in CASES:
            with self.subTest(name), tempfile.TemporaryDirectory() as d:
                H.write_figure(d, figure)
                with open(os.path.join(d, body), "wb") as f:
                    f.write(data)
                want = "Couldn't load body image %s: %s\n" % (body, cause)
                failed = 1
                if not body.endswith(".tga"):
                    with open(os.path.join(d, FRAME), "wb") as f:
                        f.write(data)
                    want += "also %s: %s\n" % (FRAME, cause)
                    failed += 1
                kept = [line for line in H.warning_lines(figure).splitlines(True)
                        if not line.startswith(FRAME + ": ")]
                status, err = test_check.check([body], d)
                self.assertEqual((H.own_lines(err), status),
                                 (want + "".join(kept) + test_check.summary(failed, len(kept)), 5))


if __name__ == "__main__":
    unittest.main(verbosity=2)
