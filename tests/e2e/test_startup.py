"""Start-up failures of the real program: exact stderr and exit status."""
import os
import shutil
import tempfile
import unittest

import harness as H

USAGE = "Syntax:  tumblix bgnd.bmp\n"
# A display no server serves: SDL cannot start its video there.
NO_DISPLAY = ":4095"


def remove(path):
    return lambda d: os.remove(os.path.join(d, path))


def write(path, data):
    def change(d):
        with open(os.path.join(d, path), "wb") as f:
            f.write(data)
    return change


def face_one_digit(d):
    for i in range(8):
        src = os.path.join(d, H.PATTERNS["face"] % i)
        os.rename(src, os.path.join(d, "seq", "grenade2-%d.png" % i))


DAMAGED_PNG = H.png_bytes([[(1, 2, 3)] * 4] * 4)[:40] + b"not the rest of a PNG"

# (name, arguments, change to the complete figure's directory, display,
#  stderr, exit status). "body.bmp" is the figure's body image.
CASES = [
    # The usage check comes before SDL starts: on a display that does not
    # exist, a start would fail with -1 instead.
    ("no arguments", [], None, NO_DISPLAY, USAGE, 4),
    ("two arguments", ["body.bmp", "body.bmp"], None, NO_DISPLAY, USAGE, 4),
    ("no display", ["body.bmp"], None, NO_DISPLAY, "", 255),
    ("missing body", ["nobody.bmp"], None, "x", "", 5),
    ("body not an image", ["body.bmp"], write("body.bmp", b"just text\n" * 20), "x", "", 5),
    ("damaged PNG body", ["body.png"], write("body.png", DAMAGED_PNG), "x", "", 5),
    ("no seq/", ["body.bmp"], lambda d: shutil.rmtree(os.path.join(d, "seq")), "x",
     "Couldn't load legs\n", 2),
    ("legs frame 0 missing", ["body.bmp"], remove("seq/leg-0.png"), "x",
     "Couldn't load legs\n", 2),
    ("face frame 0 missing", ["body.bmp"], remove("seq/grenade2-000.png"), "x",
     "Couldn't load face\n", 3),
    ("face frames named with one digit", ["body.bmp"], face_one_digit, "x",
     "Couldn't load face\n", 3),
    ("left arm frame 7 missing", ["body.bmp"], remove("seq/arm-l-7.png"), "x",
     "Couldn't load left arm\n", 3),
    ("right arm frame 5 damaged", ["body.bmp"], write("seq/arm-r-5.png", DAMAGED_PNG), "x",
     "Couldn't load right arm\n", 3),
    ("feet frame 7 missing", ["body.bmp"], remove("seq/foot-7.png"), "x",
     "Couldn't load feet\n", 4),
]


class StartupFailures(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        assert not os.path.exists("/tmp/.X11-unix/X" + NO_DISPLAY[1:]), NO_DISPLAY + " is served"
        cls.xvfb = H.Xvfb()
        cls.figure = H.fixture_figure()

    @classmethod
    def tearDownClass(cls):
        cls.xvfb.stop()

    def test_failures(self):
        for name, args, change, display, stderr, status in CASES:
            with self.subTest(name), tempfile.TemporaryDirectory() as d:
                H.write_figure(d, self.figure)
                if change:
                    change(d)
                display = self.xvfb.display if display == "x" else display
                with H.Tumblix(args, d, display) as run:
                    got_status, got_err = run.wait()
                self.assertEqual((H.own_lines(got_err), got_status), (stderr, status))


if __name__ == "__main__":
    unittest.main(verbosity=2)
