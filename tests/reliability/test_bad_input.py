"""Bad input, as one table: the real program under Xvfb given damaged, odd or
hostile files as frames and as the body image, and the body image in every
format it reads. A file it cannot use ends the run with that step's status
and message; a file it can use is drawn, which the exported frames show."""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import harness as H  # noqa: E402

HANG = 15.0   # seconds; a start-up that takes longer is taken as hung


def body_picture(w, h):
    """A body of few colours (GIF keeps them all) with magenta holes."""
    colours = [(20 * k, 200 - 15 * k, 40 + 17 * k) for k in range(12)]
    return [[H.MAGENTA if (x + 2 * y) % 9 == 0 else colours[(x // 3 + y // 4) % 12]
             for x in range(w)] for y in range(h)]


def ppm_bytes(pixels):
    return (b"P6\n%d %d\n255\n" % (len(pixels[0]), len(pixels))
            + bytes(c for row in pixels for px in row for c in px))


def ppm_ascii(pixels):
    lines = ["P3", "%d %d" % (len(pixels[0]), len(pixels)), "255"]
    lines += [" ".join("%d %d %d" % px for px in row) for row in pixels]
    return ("\n".join(lines) + "\n").encode()


def tga_bytes(pixels, rle=False):
    """An uncompressed TGA stored bottom row first, as most programs write
    it; or a run-length encoded one stored top row first."""
    h, w = len(pixels), len(pixels[0])
    head = struct.pack("<BBBHHBHHHHBB", 0, 0, 10 if rle else 2, 0, 0, 0, 0, 0, w, h, 24,
                       0x20 if rle else 0)
    rows = pixels if rle else pixels[::-1]
    if not rle:
        return head + bytes(c for row in rows for px in row for c in px[::-1])
    out = b""
    for row in rows:   # runs of one colour, at most 128 pixels, within a row
        x = 0
        while x < w:
            n = 1
            while x + n < w and n < 128 and row[x + n] == row[x]:
                n += 1
            out += bytes([0x80 | (n - 1)]) + bytes(row[x][::-1])
            x += n
    return head + out


def xpm_bytes(pixels):
    """An XPM naming its colours in hex, magenta included."""
    colours = sorted({px for row in pixels for px in row})
    chars = "abcdefghijklmnopqrstuvwxyz"
    lines = ['"%d %d %d 1",' % (len(pixels[0]), len(pixels), len(colours))]
    lines += ['"%s c #%02X%02X%02X",' % ((chars[k],) + c) for k, c in enumerate(colours)]
    lines += ['"%s",' % "".join(chars[colours.index(px)] for px in row) for row in pixels]
    return ("/* XPM */\nstatic char *body[] = {\n" + "\n".join(lines) + "\n};\n").encode()


def xpm_cut(rows):
    """An XPM of 40 x 2 pixels of one colour, one character each, with the
    rows given. SDL_image's reader takes 43 characters after each row's
    opening quote, wherever the row ends, and looks each pixel up in a table
    of the colours' characters alone: it crashed on rows too short for the
    file to hold that, and on a pixel of no colour."""
    lines = ['"40 2 1 1",', '"a c #102030",'] + ['"%s",' % row for row in rows]
    return ("/* XPM */\nstatic char *frame[] = {\n" + "\n".join(lines) + "\n};\n").encode()


def converted(pixels, ext, *options):
    """The picture as ImageMagick writes it in the format of ext."""
    with tempfile.TemporaryDirectory() as tmp:
        src, dst = os.path.join(tmp, "in.ppm"), os.path.join(tmp, "out." + ext)
        with open(src, "wb") as f:
            f.write(ppm_bytes(pixels))
        subprocess.run([H.tool("convert"), src, *options, dst], check=True)
        with open(dst, "rb") as f:
            return f.read()


def png_chunks(data):
    """(offset, type) of each chunk of a PNG."""
    pos, out = 8, []
    while pos < len(data):
        length, kind = struct.unpack_from(">I4s", data, pos)
        out.append((pos, kind))
        pos += 12 + length
    return out


def bad_crc(data):
    """The PNG with its IDAT checksum wrong."""
    pos = dict((k, p) for p, k in png_chunks(data))[b"IDAT"]
    length, = struct.unpack_from(">I", data, pos)
    end = pos + 8 + length
    return data[:end] + bytes(b ^ 0xFF for b in data[end:end + 4]) + data[end + 4:]


HUGE = "30000 \u00d7 30000 pixels; at most 16777216 (4096 \u00d7 4096)"


def huge_png():
    """A PNG whose header claims 30000 x 30000 (checksum right), with a few rows."""
    ihdr = struct.pack(">IIBBBBB", 30000, 30000, 8, 2, 0, 0, 0)
    raw = b"\0" * (1 + 30000 * 3) * 4
    chunk = lambda kind, d: (struct.pack(">I", len(d)) + kind + d
                             + struct.pack(">I", zlib.crc32(kind + d)))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(raw))
            + chunk(b"IEND", b""))


def pcx(left, right, plane_line, planes=3):
    """A PCX of 8-bit planes (three: 24 bits; one: 256 colours) two rows tall
    from its left to its right edge, with lines of plane_line bytes a plane.
    SDL_image makes a picture -3 pixels wide of a right edge (0) left of the
    left one (4), which SDL corrupts memory converting; and it reads past its
    line buffer for a width longer than the line."""
    head = struct.pack("<BBBBhhhhhh48sBBhh58s", 10, 5, 1, 8, left, 0, right, 1, 72, 72,
                       b"\0" * 48, 0, planes, plane_line, 1, b"\0" * 58)
    palette = b"\x0c" + b"\0" * 768 if planes == 1 else b""
    return head + b"\0" * 64 + palette


def xcf_cut_short():
    """A GIMP XCF file of 5 x 5 that ends inside its list of properties:
    SDL_image 1.2's reader read on past its end and looped for ever."""
    return b"gimp xcf file\0" + struct.pack(">IIII", 5, 5, 0, 0xFFFFFFFF)


def gif(w, h, code_size=2, cut_in_extension=False):
    """A two-colour GIF with a picture of w x h and a little LZW data, cut
    short; or one that ends inside its graphic control extension."""
    head = b"GIF89a" + struct.pack("<HHBBB", 1, 1, 0x80, 0, 0) + b"\xff\x00\xff\x00\x00\x00"
    if cut_in_extension:
        return head + b"!\xf9\x04\x01\x00"
    return (head + b"," + struct.pack("<HHHHB", 0, 0, w, h, 0)
            + bytes([code_size]) + b"\x1e\x28\xff\x00\xff\x21\xac\xbd\xd0\x29\x00\x3b")


# Changes to a complete figure's directory.
def put(path, data):
    def change(d):
        full = os.path.join(d, path)
        content = data(d) if callable(data) else data
        if os.path.isdir(full):
            os.rmdir(full)
        elif os.path.lexists(full):
            os.remove(full)
        with open(full, "wb") as f:
            f.write(content)
    return change


def frame_bytes(part, i):
    def read(d):
        with open(os.path.join(d, H.PATTERNS[part] % i), "rb") as f:
            return f.read()
    return read


def directory(path):
    def change(d):
        os.remove(os.path.join(d, path))
        os.mkdir(os.path.join(d, path))
    return change


def symlink_loop(path):
    def change(d):
        full = os.path.join(d, path)
        os.remove(full)
        os.symlink(os.path.basename(path), full)   # points at itself
    return change


def truncated(part, i):
    return put(H.PATTERNS[part] % i, lambda d: frame_bytes(part, i)(d)[:60])


def corrupt_crc(part, i):
    return put(H.PATTERNS[part] % i, lambda d: bad_crc(frame_bytes(part, i)(d)))


SMALL = body_picture(27, 41)
LARGE = body_picture(300, 200)
UNIFORM = [[(200, 40, 60)] * 24 for _ in range(32)]
# Arms as tall as an image may be, each row telling its place, raised 340
# pixels; and arms 65000 pixels tall, refused unread.
def tall(h):
    return [[[(40 + 4 * (y % 50), 90 + 10 * i, 200)] for y in range(h)] for i in range(8)]


TALL, TOO_TALL = tall(32767), tall(65000)
RAISE = ("KP_9", "KP_5") * 340


def arms(frames):
    def change(d):
        for i in range(8):
            for part in ("arml", "armr"):
                H.write_png(os.path.join(d, H.PATTERNS[part] % i), frames[i])
    return change


def too_tall_lines():
    cause = ": 1 \u00d7 65000 pixels; a side at most 32767\n"
    names = [H.PATTERNS[part] % i for part in ("arml", "armr") for i in range(8)]
    return "Couldn't load left arm\n" + names[0] + cause + "".join("also " + n + cause for n in names[1:])


class Draws:
    """What a run that loads must show: the fixture figure with parts
    replaced, after keys, in every exported frame, each channel within
    tolerance."""
    def __init__(self, keys=(), offsets=None, tolerance=0, **parts):
        self.parts, self.keys, self.tolerance = parts, keys, tolerance
        self.offsets = dict(H.ZERO, **(offsets or {}))


# What a run that loads prints: the warnings of the figure it draws (a body
# larger than the window, say), then the Loaded line.
STARTS = "a start"

# (case, body file name, change to the figure's directory, exit status,
#  stderr, Draws or None). A run that loads is played, exported once, closed.
CASES = [
    ("zero-byte frame", "body.bmp", put("seq/leg-0.png", b""), 2,
     "Couldn't load legs\nseq/leg-0.png: not an image\n", None),
    ("truncated PNG frame", "body.bmp", truncated("face", 4), 3,
     "Couldn't load face\nseq/grenade2-004.png: damaged image\n", None),
    ("PNG frame with a wrong checksum", "body.bmp", corrupt_crc("arml", 2), 3,
     "Couldn't load left arm\nseq/arm-l-2.png: damaged image\n", None),
    ("text file named .png", "body.bmp", put("seq/arm-r-6.png", b"frame 6 of the right arm\n" * 9),
     3, "Couldn't load right arm\nseq/arm-r-6.png: not an image\n", None),
    ("directory as a frame", "body.bmp", directory("seq/foot-7.png"), 4,
     "Couldn't load feet\nseq/foot-7.png: a folder, not a file\n", None),
    ("directory as the body", "body.bmp", directory("body.bmp"), 5,
     "Couldn't load body image body.bmp: a folder, not a file\n", None),
    ("symlink loop as a frame", "body.bmp", symlink_loop("seq/leg-5.png"), 2,
     "Couldn't load legs\nseq/leg-5.png: a link that loops\n", None),
    ("symlink loop as the body", "body.bmp", symlink_loop("body.bmp"), 5,
     "Couldn't load body image body.bmp: a link that loops\n", None),
    # Refused by its header's word, before it is decoded.
    ("PNG frame claiming 30000 x 30000", "body.bmp", put("seq/foot-3.png", huge_png()), 4,
     "Couldn't load feet\nseq/foot-3.png: " + HUGE + "\n", None),
    ("PNG body claiming 30000 x 30000", "body.png", put("body.png", huge_png()), 5,
     "Couldn't load body image body.png: " + HUGE + "\n", None),
    # SDL_image 1.2's GIF reader crashes or hangs on these; a frame is read
    # by content, whatever its name.
    ("GIF frame with an empty picture", "body.bmp", put("seq/arm-l-0.png", gif(0, 1)), 3,
     "Couldn't load left arm\nseq/arm-l-0.png: damaged image\n", None),
    ("GIF frame 20000 pixels wide", "body.bmp", put("seq/grenade2-001.png", gif(20000, 1)), 3,
     "Couldn't load face\nseq/grenade2-001.png: too large\n", None),
    ("GIF frame with LZW code size 12", "body.bmp", put("seq/foot-0.png", gif(5, 240, 12)), 4,
     "Couldn't load feet\nseq/foot-0.png: damaged image\n", None),
    ("GIF body with LZW code size 13", "body.gif", put("body.gif", gif(5, 240, 13)), 5,
     "Couldn't load body image body.gif: damaged image\n", None),
    ("PCX body with a negative width", "body.pcx", put("body.pcx", pcx(4, 0, 0)), 5,
     "Couldn't load body image body.pcx: damaged image\n", None),
    ("PCX frame with a negative width", "body.bmp", put("seq/arm-l-4.png", pcx(4, 0, 0)), 3,
     "Couldn't load left arm\nseq/arm-l-4.png: damaged image\n", None),
    ("PCX frame 4000 pixels wide, lines of 6 bytes", "body.bmp",
     put("seq/leg-2.png", pcx(0, 3999, 6)), 2,
     "Couldn't load legs\nseq/leg-2.png: damaged image\n", None),
    ("PCX frame of 256 colours 4000 pixels wide, lines of 1 byte", "body.bmp",
     put("seq/foot-5.png", pcx(0, 3999, 1, planes=1)), 4,
     "Couldn't load feet\nseq/foot-5.png: damaged image\n", None),
    ("XPM frame whose rows are shorter than its width", "body.bmp",
     put("seq/arm-r-3.png", xpm_cut(["a" * 20] * 2)), 3,
     "Couldn't load right arm\nseq/arm-r-3.png: damaged image\n", None),
    ("XPM frame with a pixel of no colour", "body.bmp",
     put("seq/leg-6.png", xpm_cut(["a" * 40, "a" * 39 + "b"])), 2,
     "Couldn't load legs\nseq/leg-6.png: damaged image\n", None),
    # GIMP's files are refused whole, their reader having no checks.
    ("XCF body cut short", "body.xcf", put("body.xcf", xcf_cut_short()), 5,
     "Couldn't load body image body.xcf: a GIMP XCF file; export it as PNG\n", None),
    ("XCF frame cut short", "body.bmp", put("seq/foot-6.png", xcf_cut_short()), 4,
     "Couldn't load feet\nseq/foot-6.png: a GIMP XCF file; export it as PNG\n", None),
    ("GIF body cut inside an extension", "body.gif",
     put("body.gif", gif(1, 1, cut_in_extension=True)), 5,
     "Couldn't load body image body.gif: damaged image\n", None),
    # Every lossless format the body may come in: loaded and drawn exactly.
    ("BMP body", "body.bmp", put("body.bmp", H.bmp_bytes(SMALL)), 0, STARTS, Draws(body=SMALL)),
    ("GIF body", "body.gif", put("body.gif", converted(SMALL, "gif")), 0, STARTS,
     Draws(body=SMALL)),
    ("PNG body", "body.png", put("body.png", H.png_bytes(SMALL)), 0, STARTS, Draws(body=SMALL)),
    ("PCX body", "body.pcx", put("body.pcx", converted(SMALL, "pcx")), 0, STARTS,
     Draws(body=SMALL)),
    ("TGA body", "body.tga", put("body.tga", tga_bytes(SMALL)), 0, STARTS, Draws(body=SMALL)),
    ("run-length TGA body", "body.tga", put("body.tga", tga_bytes(SMALL, rle=True)), 0, STARTS,
     Draws(body=SMALL)),
    ("PPM body", "body.ppm", put("body.ppm", ppm_bytes(SMALL)), 0, STARTS, Draws(body=SMALL)),
    ("ASCII PPM body", "body.ppm", put("body.ppm", ppm_ascii(SMALL)), 0, STARTS, Draws(body=SMALL)),
    ("XPM body", "body.xpm", put("body.xpm", xpm_bytes(SMALL)), 0, STARTS, Draws(body=SMALL)),
    # SDL_image knows a handful of colour names, not ImageMagick's "magenta".
    ("XPM body naming its colours", "body.xpm", put("body.xpm", converted(SMALL, "xpm")), 5,
     "Couldn't load body image body.xpm: damaged image\n", None),
    # JPEG is lossy: one colour, drawn within a few levels.
    ("JPEG body", "body.jpg", put("body.jpg", converted(UNIFORM, "jpg", "-quality", "100")), 0,
     STARTS, Draws(body=UNIFORM, tolerance=6)),
    # Cut off on every side.
    ("body larger than the window", "body.png", put("body.png", H.png_bytes(LARGE)), 0, STARTS,
     Draws(body=LARGE)),
    ("arm frames 32767 pixels tall, raised 340", "body.bmp", arms(TALL), 0, STARTS,
     Draws(keys=RAISE, offsets=dict(armoffy=-340), arml=TALL, armr=TALL)),
    ("arm frames 65000 pixels tall", "body.bmp", arms(TOO_TALL), 3, too_tall_lines(), None),
]


def worst(got, want):
    """The largest difference of one channel between two pictures."""
    return max(abs(a - b) for grow, wrow in zip(got, want)
               for gp, wp in zip(grow, wrow) for a, b in zip(gp, wp))


class BadInput(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.xvfb = H.Xvfb()
        cls.figure = H.fixture_figure()

    @classmethod
    def tearDownClass(cls):
        cls.xvfb.stop()

    def test_table(self):
        for name, body, change, status, stderr, draws in CASES:
            with self.subTest(name), tempfile.TemporaryDirectory() as d:
                H.write_figure(d, self.figure)
                change(d)
                with H.Tumblix([body], d, self.xvfb.display) as run:
                    if draws:
                        self.export_and_close(run, d, draws)
                    try:
                        got_status, got_err = run.wait(timeout=HANG)
                    except subprocess.TimeoutExpired:
                        self.fail("no exit within %.0f s: hung, stderr %r" % (HANG, run.stderr))
                if draws:
                    got_err = got_err.replace(H.saving_lines(offsets=draws.offsets), "", 1)
                if stderr == STARTS:
                    stderr = H.warning_lines(dict(self.figure, **draws.parts), body) + H.LOADED
                self.assertEqual((H.own_lines(got_err), got_status), (stderr, status))

    def export_and_close(self, run, d, draws):
        """Exports the eight frames after the keys; checks each."""
        run.wait_stderr(H.LOADED, timeout=HANG)
        run.find_window()
        before = H.file_id(os.path.join(d, "out00.bmp"))
        run.keys(*draws.keys, "Print")
        run.wait_stderr(H.LOADED + H.saving_lines(offsets=draws.offsets))
        H.wait_replaced(os.path.join(d, "out00.bmp"), before)
        figure = dict(self.figure, **draws.parts)
        for n in range(8):
            got = H.read_bmp(os.path.join(d, "out%02d.bmp" % n))[5]
            want = H.compose(figure, 7 - n, draws.offsets)
            if draws.tolerance:
                self.assertLessEqual(worst(got, want), draws.tolerance, "out%02d.bmp" % n)
            else:
                self.assertEqual(H.diff(got, want), "", "out%02d.bmp" % n)
        run.close()


if __name__ == "__main__":
    unittest.main(verbosity=2)
