"""The zoomed view: + and - scale the window 1x to 8x, each figure pixel a
k x k block of the composed frame; exports stay the 128 x 128 frames; every
press counts, two quick ones included."""
import os
import unittest

import harness as H


def unscale(rows, k):
    """The picture k times smaller, or None unless every k x k block is one colour."""
    out = []
    for y in range(0, len(rows), k):
        row = rows[y]
        if any(rows[y + i] != row for i in range(1, k)):
            return None
        small = row[::k]
        if any(row[x:x + k] != [row[x]] * k for x in range(0, len(row), k)):
            return None
        out.append(small)
    return out


class View(unittest.TestCase):
    def setUp(self):
        H.play_fixture(self, screen="1100x1100")   # room for 8 x 128
        self.frames = [H.compose(self.figure, i) for i in range(8)]

    def zoom(self, *keys, want):
        """Presses keys, waits for the window to be 128 * want square and to
        show a frame: the program is done with the resize."""
        self.run_.keys(*keys)
        size = (H.WIN * want, H.WIN * want)
        H.wait_until(lambda: self.run_.geometry() == size, what="a window of %dx%d" % size)
        H.wait_until(lambda: self.shown_frame(want) is not None, what="a frame at %dx" % want)

    def zoom_to(self, k):
        """One step at a time, the main-row and keypad keys by turns."""
        now = self.run_.geometry()[0] // H.WIN
        keys = ("plus", "KP_Add") if k > now else ("minus", "KP_Subtract")
        while now != k:
            now += 1 if k > now else -1
            key = keys[0] if keys[0] != self.run_._last_key else keys[1]
            self.zoom(key, want=now)

    def shown_frame(self, k):
        """The frame index the window shows at k times, or None if it shows none."""
        w, h, rows = self.run_.screenshot()
        self.assertEqual((w, h), (H.WIN * k, H.WIN * k))
        small = unscale(rows, k)
        return next((i for i, want in enumerate(self.frames) if small == want), None)

    def assert_shows_frames(self, k):
        """Grabs until three different frames have shown, each exactly k times as large."""
        seen = set()
        H.wait_until(lambda: seen.add(self.shown_frame(k)) or len(seen - {None}) >= 3,
                     what="three frames at %dx" % k)

    def export(self):
        """Print Screen; the eight files' bytes once written."""
        run = self.run_
        last = os.path.join(self.dir, "out00.bmp")
        before = H.file_id(last)
        self.exports = getattr(self, "exports", 0) + 1
        run.keys("Print")
        run.wait_stderr(H.saving_lines() * self.exports)
        H.wait_replaced(last, before)
        return H.exported(self.dir)

    def test_screenshots_at_1x_3x_8x(self):
        self.assertEqual(self.run_.geometry(), (128, 128))
        self.assert_shows_frames(1)
        self.zoom_to(3)
        self.assert_shows_frames(3)
        self.zoom_to(8)
        self.assert_shows_frames(8)
        window = self.run_.window
        self.assertEqual(self.run_.find_window(), window)   # the same window, still "Tumblix"
        self.zoom("KP_Add" if self.run_._last_key == "plus" else "plus", want=8)   # no further
        self.zoom_to(1)
        self.zoom("KP_Subtract" if self.run_._last_key == "minus" else "minus", want=1)  # no smaller
        self.assert_shows_frames(1)
        # The main-row key under Shift or not: "equal" is + without Shift,
        # "underscore" is - with it.
        self.zoom("equal", want=2)
        self.zoom("underscore", want=1)
        self.assertTrue(self.run_.alive())
        self.assertEqual(self.run_.stderr, H.STARTED)

    def test_exports_do_not_change_with_the_zoom(self):
        at1 = self.export()
        self.zoom_to(8)
        at8 = self.export()
        for n in range(8):
            self.assertEqual(at1[n], at8[n], "out%02d.bmp" % n)
            pixels = H.read_bmp(os.path.join(self.dir, "out%02d.bmp" % n))[5]
            self.assertEqual(H.diff(pixels, self.frames[7 - n]), "", "out%02d.bmp" % n)

    def test_two_quick_presses_zoom_two_steps(self):
        # SDL 1.2 rereads the keyboard when the window is resized and then took
        # a press of a key it found down for a repeat. xdotool types "plus"
        # as Shift+=, so SDL's own repeat filter (a release and a press of one
        # key within 2 ms) never joins the two presses.
        run = self.run_
        for _ in range(5):
            run.focus()
            run.xdotool("key", "plus", "plus")
            self.zoom(want=3)
            self.zoom_to(1)
        self.zoom_to(6)
        run.focus()
        run.xdotool("key", "plus", "plus")
        self.zoom(want=8)


if __name__ == "__main__":
    unittest.main(verbosity=2)
