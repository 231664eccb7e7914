"""The real program under valgrind's memcheck, in an X window: start-up, a few
key presses, an export and a close. No memory error, and nothing definitely
lost but in the X and SDL libraries named in valgrind.supp."""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import harness as H  # noqa: E402
from memcheck import under_memcheck  # noqa: E402
from test_bad_input import pcx  # noqa: E402

SLOW = 120.0   # seconds: everything is some forty times slower under memcheck


class Memcheck(unittest.TestCase):
    def setUp(self):
        # under_memcheck points the harness at a wrapper in the test's own folder.
        self.addCleanup(os.environ.__setitem__, "TUMBLIX_BIN", os.environ["TUMBLIX_BIN"])

    def test_play_tune_export_close(self):
        with H.Xvfb() as xvfb, tempfile.TemporaryDirectory() as d:
            figure = H.fixture_figure()
            body = H.write_figure(d, figure)
            log = under_memcheck(d)

            with H.Tumblix([body], d, xvfb.display) as run:
                run.wait_stderr(H.LOADED, timeout=SLOW)
                run.find_window(timeout=SLOW)
                run.keys("KP_4", "KP_8", "w", "KP_9", "KP_7", "Print")
                offsets = dict(bgoffx=-1, bgoffy=-1, armw=-1, armoffy=-1, faceoffy=-1)
                run.wait_stderr(H.LOADED + H.saving_lines(offsets=offsets), timeout=SLOW)
                frame0 = lambda: H.read_bmp(os.path.join(d, "out07.bmp"))[5]
                H.wait_until(lambda: os.path.exists(os.path.join(d, "out00.bmp")), SLOW,
                             what="out00.bmp")
                self.assertEqual(H.diff(frame0(), H.compose(figure, 0, offsets)), "")
                run.close()
                status, err = run.wait(timeout=SLOW)
            with open(log) as f:
                report = f.read()
            self.assertEqual((status, err), (0, H.STARTED + H.saving_lines(offsets=offsets)), report)
            self.assertIn("ERROR SUMMARY: 0 errors", report)

    def test_pcx_lines_shorter_than_the_width(self):
        """PCX frames of 8-bit planes whose lines are shorter than their width,
        one plane and three, under --check: SDL_image read past its line
        buffer for them; they are refused before it reads a pixel."""
        with tempfile.TemporaryDirectory() as d:
            H.write_figure(d, H.fixture_figure())
            for name, data in (("seq/arm-r-1.png", pcx(0, 3999, 1, planes=1)),
                               ("seq/foot-2.png", pcx(0, 3999, 6))):
                with open(os.path.join(d, name), "wb") as f:
                    f.write(data)
            log = under_memcheck(d)
            with H.Tumblix(["--check", "body.bmp"], d) as run:
                status, err = run.wait(timeout=SLOW)
            with open(log) as f:
                report = f.read()
            self.assertEqual((status, err.split("\n")[:3]),
                             (3, ["Couldn't load right arm", "seq/arm-r-1.png: damaged image",
                                  "also seq/foot-2.png: damaged image"]), report)
            self.assertIn("ERROR SUMMARY: 0 errors", report)


if __name__ == "__main__":
    unittest.main(verbosity=2)
