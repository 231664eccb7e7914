"""A successful start: the figure loads, a 128 x 128 window titled "Tumblix"
plays the composed frames, Escape does nothing, closing the window ends the
run with status 0."""
import subprocess
import tempfile
import unittest

import harness as H


class Window(unittest.TestCase):
    def setUp(self):
        self.xvfb = H.Xvfb()
        self.addCleanup(self.xvfb.stop)
        tmp = tempfile.TemporaryDirectory()
        self.addCleanup(tmp.cleanup)
        self.figure = H.fixture_figure()
        body = H.write_figure(tmp.name, self.figure)
        self.run_ = H.Tumblix([body], tmp.name, self.xvfb.display)
        self.addCleanup(self.run_.stop)
        self.frames = [H.compose(self.figure, i) for i in range(8)]

    def shown_frame(self):
        """The frame index the window shows now, or None if it shows none."""
        _, _, rows = self.run_.screenshot()
        return next((i for i, want in enumerate(self.frames) if rows == want), None)

    def test_plays_until_closed(self):
        run = self.run_
        self.assertEqual(run.wait_stderr(H.LOADED), H.STARTED)
        run.find_window()
        self.assertEqual(run.geometry(), (128, 128))
        icon = subprocess.run([H.tool("xprop"), "-id", run.window, "WM_ICON_NAME"], env=run.xenv(),
                              capture_output=True, text=True, check=True).stdout
        self.assertEqual(icon.strip(), 'WM_ICON_NAME:  not found.' if H.icon_title() is None
                         else 'WM_ICON_NAME(STRING) = "Tumblix"')

        # Until the first frame the window holds whatever SDL left; from then
        # on every grab is exactly one of the eight composed frames.
        first = H.wait_until(lambda: self.shown_frame() is not None, what="a composed frame")
        seen = {self.shown_frame()}
        H.wait_until(lambda: seen.add(self.shown_frame()) or len(seen) >= 3,
                     what="three different frames")
        self.assertNotIn(None, seen, "a grab showed no composed frame")

        run.keys("Escape")
        # Frames keep coming after the Escape was handled in an event drain.
        for _ in range(3):
            before = self.shown_frame()
            H.wait_until(lambda: self.shown_frame() not in (before, None), what="the next frame")
        self.assertTrue(run.alive(), "Escape ended the run")
        self.assertEqual(run.stderr, H.STARTED)

        run.close()
        self.assertEqual(run.wait(), (0, H.STARTED))


if __name__ == "__main__":
    unittest.main(verbosity=2)
