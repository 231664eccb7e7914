"""Start-up failures of the real program: exact stderr and exit status."""
import os
import shutil
import tempfile
import time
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


NOTHING = {"SDL_VIDEODRIVER": None, "TERM": None}
# SDL's own words for a driver it lacks: classic SDL's, or SDL2's.
NO_SUCH_DRIVER = "nosuch not available" if H.sdl12_compat() else "No available video device"

DAMAGED_PNG = H.png_bytes([[(1, 2, 3)] * 4] * 4)[:40] + b"not the rest of a PNG"
NO_VIDEO = "Couldn't start video: no display (set DISPLAY, or run under Xvfb)\n"


def locked(path):
    """The file made unreadable; the run is then made as nobody, whom root's
    power to read anything does not help."""
    def change(d):
        os.chmod(d, 0o755)
        os.chmod(os.path.join(d, "seq"), 0o755)
        os.chmod(os.path.join(d, path), 0)
    return change


def as_nobody():
    if os.getuid() == 0:
        os.setgroups([])
        os.setgid(65534)
        os.setuid(65534)


def each(*changes):
    def change(d):
        for c in changes:
            c(d)
    return change


def no_seq_here(d):
    shutil.rmtree(os.path.join(d, "seq"))


def seq_is_a_file(d):
    no_seq_here(d)
    with open(os.path.join(d, "seq"), "w") as f:
        f.write("not a folder\n")


# (name, arguments, change to the complete figure's directory, display,
#  environment added, stderr, exit status). "body.bmp" is the figure's body
# image; display "x" is the test's Xvfb, None none at all. Each failure's
# first line is the one it always printed; the line after it says what to fix.
CASES = [
    # The usage check comes before SDL starts: on a display that does not
    # exist, a start would fail with -1 instead.
    ("no arguments", [], None, NO_DISPLAY, None, USAGE, 4),
    ("two arguments", ["body.bmp", "body.bmp"], None, NO_DISPLAY, None, USAGE, 4),
    ("a display no server serves", ["body.bmp"], None, NO_DISPLAY, None, NO_VIDEO, 255),
    # Neither a display nor a driver named, with a terminal or without: no
    # fallback that draws into the terminal (classic SDL) or nowhere (SDL2).
    ("no display at all", ["body.bmp"], None, None, NOTHING, NO_VIDEO, 255),
    ("no display, a terminal", ["body.bmp"], None, None, dict(NOTHING, TERM="xterm-256color"),
     NO_VIDEO, 255),
    ("a driver named that SDL lacks", ["body.bmp"], None, None, {"SDL_VIDEODRIVER": "nosuch"},
     "Couldn't start video: %s\n" % NO_SUCH_DRIVER, 255),
    ("missing body", ["nobody.bmp"], None, "x", None,
     "Couldn't load body image nobody.bmp: no such file\n", 5),
    ("body in a folder that is not there", ["art/body.bmp"], None, "x", None,
     "Couldn't load body image art/body.bmp: no such file\n", 5),
    ("body not an image", ["body.bmp"], write("body.bmp", b"just text\n" * 20), "x", None,
     "Couldn't load body image body.bmp: not an image\n", 5),
    ("damaged PNG body", ["body.png"], write("body.png", DAMAGED_PNG), "x", None,
     "Couldn't load body image body.png: damaged image\n", 5),
    ("body the folder seq", ["seq"], None, "x", None,
     "Couldn't load body image seq: a folder, not a file\n", 5),
    ("body unreadable", ["body.bmp"], locked("body.bmp"), "x", "nobody",
     "Couldn't load body image body.bmp: permission denied\n", 5),
    ("no seq/", ["body.bmp"], no_seq_here, "x", None,
     "Couldn't load legs\nseq/: no such folder here; run tumblix from the folder that holds seq/\n",
     2),
    ("seq a file, not a folder", ["body.bmp"], seq_is_a_file, "x", None,
     "Couldn't load legs\nseq/leg-0.png: no such file\n", 2),
    ("legs frame 0 missing", ["body.bmp"], remove("seq/leg-0.png"), "x", None,
     "Couldn't load legs\nseq/leg-0.png: no such file\n", 2),
    ("face frame 0 missing", ["body.bmp"], remove("seq/grenade2-000.png"), "x", None,
     "Couldn't load face\nseq/grenade2-000.png: no such file\n", 3),
    ("face frames named with one digit", ["body.bmp"], face_one_digit, "x", None,
     "Couldn't load face\nseq/grenade2-000.png: no such file\n"
     + "".join("also seq/grenade2-%03d.png: no such file\n" % i for i in range(1, 8)), 3),
    ("left arm frame 7 missing", ["body.bmp"], remove("seq/arm-l-7.png"), "x", None,
     "Couldn't load left arm\nseq/arm-l-7.png: no such file\n", 3),
    ("right arm frame 5 damaged", ["body.bmp"], write("seq/arm-r-5.png", DAMAGED_PNG), "x", None,
     "Couldn't load right arm\nseq/arm-r-5.png: damaged image\n", 3),
    ("right arm frame 2 unreadable", ["body.bmp"], locked("seq/arm-r-2.png"), "x", "nobody",
     "Couldn't load right arm\nseq/arm-r-2.png: permission denied\n", 3),
    ("feet frame 5 missing", ["body.bmp"], remove("seq/foot-5.png"), "x", None,
     "Couldn't load feet\nseq/foot-5.png: no such file\n", 4),
    # Every other file is looked at once: one line for each that would fail
    # too, in loading order; the status is the first failure's.
    ("three files bad across three parts", ["body.bmp"],
     each(remove("seq/foot-1.png"), write("seq/arm-r-6.png", DAMAGED_PNG), remove("seq/leg-4.png")),
     "x", None,
     "Couldn't load legs\nseq/leg-4.png: no such file\n"
     "also seq/arm-r-6.png: damaged image\nalso seq/foot-1.png: no such file\n", 2),
    ("body missing and a face frame a folder", ["nobody.bmp"],
     each(remove("seq/grenade2-007.png"), lambda d: os.mkdir(os.path.join(d, "seq/grenade2-007.png"))),
     "x", None,
     "Couldn't load body image nobody.bmp: no such file\n"
     "also seq/grenade2-007.png: a folder, not a file\n", 5),
    ("body missing and no seq/", ["nobody.bmp"], no_seq_here, "x", None,
     "Couldn't load body image nobody.bmp: no such file\n"
     "also seq/: no such folder here; run tumblix from the folder that holds seq/\n", 5),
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
        for name, args, change, display, env, stderr, status in CASES:
            with self.subTest(name), tempfile.TemporaryDirectory() as d:
                H.write_figure(d, self.figure)
                if change:
                    change(d)
                display = self.xvfb.display if display == "x" else display
                user = as_nobody if env == "nobody" else None
                env = None if env == "nobody" else env
                with H.Tumblix(args, d, display, env, preexec_fn=user) as run:
                    got_status, got_err = run.wait()
                self.assertEqual((H.own_lines(got_err), got_status), (stderr, status))

    def test_no_display_fails_at_once(self):
        """Without a display the run ends in well under 2 s, with nothing but
        its line, in a terminal or not."""
        for term in (None, "xterm-256color"):
            with self.subTest(TERM=term), tempfile.TemporaryDirectory() as d:
                H.write_figure(d, self.figure)
                start = time.monotonic()
                with H.Tumblix(["body.bmp"], d, None, dict(NOTHING, TERM=term)) as run:
                    status, err = run.wait(timeout=2)
                self.assertLess(time.monotonic() - start, 2.0)
                self.assertEqual((status, err), (255, NO_VIDEO))


if __name__ == "__main__":
    unittest.main(verbosity=2)
