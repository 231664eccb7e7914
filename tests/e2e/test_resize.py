"""Input across a resize, end to end: each zoom step resizes the window, and
a key press or a wheel click that lands while it resizes counts once, never
lost and never twice, at any pace, with the machine busy, on each SDL
library the suite runs on."""
import unittest

import harness as H

# ms between presses: at once; about the 60 ms of quiet after which the
# window is resized, where each press lands while the window resizes for the
# one before; and slower.
PACES = (12, 55, 58, 61, 64, 67, 70, 80, 100, 150)
LOW, HIGH = 2, 6   # the zooms a run of presses goes between, clear of 1x and 8x,
                   # where a press lost or counted twice would show


class Resize(unittest.TestCase):
    def setUp(self):
        H.play_fixture(self, screen="1100x1100")   # room for 8x
        H.busy(self)
        self.run_.keys("plus")
        self.wait_zoom(LOW, "plus")

    def presses(self, device, up, pace):
        """HIGH - LOW presses up or down, pace ms apart: of + and keypad +
        (- and keypad -) by turns, so that no release and press of one key
        can fall in the same millisecond, or clicks of the wheel over the
        window. What they were, in words."""
        run, n = self.run_, HIGH - LOW
        if device == "keys":
            keys = ("plus", "KP_Add") if up else ("minus", "KP_Subtract")
            run.focus()
            run.xdotool("key", "--delay", pace, *(keys * n)[:n])
            return "%s and %s by turns %d ms apart" % (keys + (pace,))
        button = 4 if up else 5
        run.xdotool("mousemove", "--window", run.window, 5, 5,
                    "click", "--repeat", n, "--delay", pace, button)
        return "%d wheel clicks %s %d ms apart" % (n, "up" if up else "down", pace)

    def wait_zoom(self, k, after):
        size = (H.WIN * k, H.WIN * k)
        try:
            H.wait_until(lambda: self.run_.geometry() == size, timeout=5)
        except TimeoutError:
            w, h = self.run_.geometry()
            self.fail("after %s the window is %d x %d, want %dx (%d x %d)" % ((after, w, h, k) + size))

    def test_presses_landing_in_a_resize_count_once(self):
        for pace in PACES:
            for device in ("keys", "wheel"):
                for up, k in ((True, HIGH), (False, LOW)):
                    self.wait_zoom(k, self.presses(device, up, pace))
        self.assertEqual(self.run_.stderr, H.STARTED)


if __name__ == "__main__":
    unittest.main(verbosity=2)
