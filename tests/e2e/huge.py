"""Small image files whose headers declare pictures of any size, in every
format the body image may be, crafted byte by byte: a few bytes stand for
what would take gigabytes to decode. Shared by test_bound and bench/refusal."""
import struct
import zlib

import harness as H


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


def xpm(w, h, colours=1):
    return (b'/* XPM */\nstatic char *body[] = {\n"%d %d %d 1",\n"a c #102030",\n"aaaa"\n};\n'
            % (w, h, colours))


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
