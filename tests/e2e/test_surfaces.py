"""Every SDL surface the program makes is freed by the time it ends, on the
normal path and on each start-up failure path, counted by a preloaded
wrapper of SDL's surface calls (surface_watch.c); and the first picture the
window shows is frame 1."""
import os
import tempfile
import unittest

import harness as H
import test_startup


def watched(directory):
    """Environment that preloads the watcher, and the report's path."""
    report = os.path.join(directory, "surfaces.txt")
    env = {"LD_PRELOAD": H._required_env("TUMBLIX_SURFACE_WATCH"),
           "SURFACE_WATCH_REPORT": report,
           "SURFACE_WATCH_FLIP": os.path.join(directory, "first-flip.ppm"),
           # The watcher is preloaded ahead of a sanitizer build's runtime.
           "ASAN_OPTIONS": os.environ.get("ASAN_OPTIONS", "detect_leaks=0")
           + ":verify_asan_link_order=0"}
    return env, report


def live(report):
    """The watcher's report: (surfaces still alive at exit, surfaces made)."""
    with open(report) as f:
        words = f.read().split()
    if words[:1] != ["live"]:
        raise AssertionError("surface_watch reported %r" % words)
    return int(words[1]), int(words[3])


class Surfaces(unittest.TestCase):
    def test_normal_run(self):
        with tempfile.TemporaryDirectory() as out:
            env, report = watched(out)
            H.play_fixture(self, env=env)
            flip = env["SURFACE_WATCH_FLIP"]
            H.wait_until(lambda: os.path.exists(flip), what="the first flipped picture")
            self.run_.keys("KP_4", "Print")
            self.run_.wait_stderr(H.saving_lines(offsets=dict(H.ZERO, bgoffx=-1)))
            self.run_.close()
            self.assertEqual(self.run_.wait()[0], 0)
            with open(flip, "rb") as f:
                w, h, pixels = H.read_ppm(f.read())
            # The window starts with frame 1: the counter is raised before a frame is drawn.
            self.assertEqual(H.diff(pixels, H.compose(self.figure, 1)), "", "first flipped picture")
            alive, made = live(report)
            # The body, forty frames, the window and a scratch frame at least.
            self.assertGreaterEqual(made, 43)
            self.assertEqual(alive, 0, "surfaces alive at exit")

    def test_startup_failures(self):
        xvfb = H.Xvfb()
        self.addCleanup(xvfb.stop)
        figure = H.fixture_figure()
        for name, args, change, display, env, stderr, status in test_startup.CASES:
            with self.subTest(name), tempfile.TemporaryDirectory() as d:
                H.write_figure(d, figure)
                if change:
                    change(d)
                user = test_startup.as_nobody if env == "nobody" else None
                env = dict(env) if env and env != "nobody" else {}
                watch_env, report = watched(d)
                env.update(watch_env)
                if user:   # the report is written as nobody too
                    os.chmod(d, 0o777)
                display = xvfb.display if display == "x" else display
                with H.Tumblix(args, d, display, env=env, preexec_fn=user) as run:
                    got_status, got_err = run.wait()
                self.assertEqual((H.own_lines(got_err), got_status), (stderr, status))
                self.assertEqual(live(report)[0], 0, "surfaces alive at exit")


if __name__ == "__main__":
    unittest.main(verbosity=2)
