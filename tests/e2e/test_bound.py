"""A bound on what an image file may cost: a small file whose header declares
more than 16777216 pixels (4096 x 4096), or a side over 32767, or an XPM
declaring more colours than that, is refused with its size before any pixel
is decoded, in every format the body image may be, as the body and as a
frame (read by content, whatever its name). The files are crafted here: headers declaring huge pictures, a few bytes long.
--check shows the lines a start prints; test_reload and the bad-input table
show a reload and a start in a window."""
import os
import tempfile
import unittest

import harness as H
import test_check
from huge import bmp, gif, jpeg, lbm, pcx, png, pnm, tga, tiff, xpm

HUGE = "16000 \u00d7 16000 pixels; at most 16777216 (4096 \u00d7 4096)"


def xpm_text(values, colours=("a c #102030",), rows=("a" * 40, "a" * 39 + "b")):
    """An XPM of the values line, colour lines and rows given; by default 40
    x 2 with a pixel of no colour, which SDL_image's reader crashes on."""
    lines = ['"%s",' % line for line in (values,) + tuple(colours) + tuple(rows)]
    return ("/* XPM */\nstatic char *frame[] = {\n" + "\n".join(lines) + "\n};\n").encode()
FRAME = "seq/foot-5.png"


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
    # An XPM's colours: SDL_image's reader sizes a table for them first, and
    # loops for ever past 2^30; as many as the most pixels go on to it.
    ("XPM of 16777216 colours", "body.xpm", xpm(1, 1, 16777216), "damaged image"),
    ("XPM of 16777217 colours", "body.xpm", xpm(1, 1, 16777217),
     "16777217 colours; at most 16777216"),
    ("XPM of 2147483647 colours", "body.xpm", xpm(1, 1, 2147483647),
     "2147483647 colours; at most 16777216"),
    # The values line read as SDL_image reads it ("%d %d %d %d"): signs,
    # blanks and leading zeros; numbers past an int, which it would wrap, and
    # a PNM size starting with anything but a digit, which it would take for
    # one, are refused.
    ("XPM of +40 with a pixel of no colour", "body.xpm", xpm_text("+40 2 1 1"), "damaged image"),
    ("XPM of 0040 after blanks, +2 +1 +1", "body.xpm", xpm_text(" \t 0040 +2 +1 +1"), "damaged image"),
    ("XPM of +40 x +2 in 01 colour, whole", "body.xpm", xpm_text(" +40 +2 01 1", rows=("a" * 40,) * 2), None),
    ("XPM 4294967336 wide, 40 as an int", "body.xpm", xpm_text("4294967336 2 1 1"), "damaged image"),
    ("XPM -4294967256 wide, 40 as an int", "body.xpm", xpm_text("-4294967256 2 1 1"), "damaged image"),
    ("XPM whose colour line is as long as its key", "body.xpm", xpm_text("1 1 1 1", ("a",), ("a",)),
     "damaged image"),
    ("PPM whose width starts with a letter", "body.ppm", b"P6\nz0000 2\n255\n" + bytes(48), "damaged image"),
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
                if cause is None:   # read whole: the figure loads with it
                    self.assertEqual(test_check.check([body], d)[0], 1)
                    continue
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
