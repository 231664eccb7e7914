"""No leak over many reloads: the real program reloads frames and the body as
they change on disk, fails to reload broken ones and reloads everything with
F5, fifty times and more; then it is closed. Under valgrind's memcheck in the
normal build, under AddressSanitizer's leak check in the sanitizer build."""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import harness as H  # noqa: E402
from memcheck import under_memcheck  # noqa: E402

SLOW = 120.0   # seconds: memcheck runs some forty times slower
HERE = os.path.dirname(os.path.abspath(__file__))
SANITIZED = os.environ.get("TUMBLIX_SANITIZED") == "1"


def other_colours(image):
    return [[px if px == H.MAGENTA else (255 - px[0], px[1], px[2]) for px in row] for row in image]


def renamed(path, data):
    tmp = path + ".new"
    with open(tmp, "wb") as f:
        f.write(data)
    os.rename(tmp, path)


class ReloadLeaks(unittest.TestCase):
    def program(self, d):
        """The environment and, under memcheck, the valgrind log of one run."""
        if SANITIZED:
            env = {"ASAN_OPTIONS": "detect_leaks=1",
                   "LSAN_OPTIONS": "suppressions=%s:print_suppressions=0"
                                   % os.path.join(HERE, "..", "lsan.supp")}
            return env, None
        return {}, under_memcheck(d)

    def test_fifty_reloads(self):
        with H.Xvfb() as xvfb, tempfile.TemporaryDirectory() as d:
            figure = H.fixture_figure()
            body = H.write_figure(d, figure)
            env, log = self.program(d)
            expected = H.STARTED
            with H.Tumblix([body], d, xvfb.display, env=env) as run:
                def expect(lines):
                    nonlocal expected
                    expected += lines
                    self.assertEqual(run.wait_lines(expected, timeout=SLOW), expected)

                expect("")
                run.find_window(timeout=SLOW)
                legs3 = [figure["legs"][3], other_colours(figure["legs"][3])]
                bodies = [figure["body"], other_colours(figure["body"])]
                reloads = 0
                for k in range(1, 21):
                    # Frames and the body alternate between two pictures.
                    if k % 4:
                        figure["legs"][3] = legs3[k % 2]
                        renamed(os.path.join(d, "seq/leg-3.png"), H.png_bytes(figure["legs"][3]))
                        expect(H.reloaded(figure, "seq/leg-3.png"))
                    else:
                        figure["body"] = bodies[k % 8 // 4]
                        renamed(os.path.join(d, body), H.bmp_bytes(figure["body"]))
                        expect(H.reloaded(figure, body))
                    reloads += 1
                    if k % 5 == 0:   # and a broken file now and then
                        good = H.png_bytes(figure["face"][1])
                        renamed(os.path.join(d, "seq/grenade2-001.png"), good[:len(good) // 2])
                        expect("Couldn't reload seq/grenade2-001.png: damaged image\n")
                        renamed(os.path.join(d, "seq/grenade2-001.png"), good)
                        expect(H.reloaded(figure, "seq/grenade2-001.png"))
                        reloads += 2
                for _ in range(22):
                    run.keys("F5")
                    expect(H.reloaded_all(figure))
                    reloads += 1
                self.assertGreaterEqual(reloads, 50)

                run.keys("Print")
                expect(H.saving_lines())
                for n in range(8):
                    got = H.read_bmp(os.path.join(d, "out%02d.bmp" % n))[5]
                    self.assertEqual(H.diff(got, H.compose(figure, 7 - n)), "", "out%02d.bmp" % n)
                run.close()
                status, err = run.wait(timeout=SLOW)
            report = ""
            if log:
                with open(log) as f:
                    report = f.read()
                self.assertIn("ERROR SUMMARY: 0 errors", report)
            self.assertEqual((status, H.own_lines(err)), (0, expected), report)


if __name__ == "__main__":
    unittest.main(verbosity=2)
