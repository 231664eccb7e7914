"""The zoomed view: + and - scale the window 1x to 8x, each figure pixel a
k x k block of the composed frame, the window wholly on the screen and never
larger than it; exports stay the 128 x 128 frames; every press counts, two
quick ones included. On screens of 15 and 16 bits too."""
import os
import subprocess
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


class ViewBase(unittest.TestCase):
    """The program playing the fixture figure on a screen of SCREEN pixels and DEPTH bits."""
    SCREEN = (1100, 1100)   # room for 8 x 128
    DEPTH = 24

    def setUp(self):
        H.play_fixture(self, depth=self.DEPTH, screen="%dx%d" % self.SCREEN)
        self.frames = [H.compose(self.figure, i) for i in range(8)]

    def zoom(self, *keys, want):
        """Presses keys, waits for the window to be 128 * want square and to
        show a frame: the program is done with the resize. The window lies
        wholly on the screen."""
        self.run_.keys(*keys)
        size = (H.WIN * want, H.WIN * want)
        H.wait_until(lambda: self.run_.geometry() == size, what="a window of %dx%d" % size)
        H.wait_until(lambda: self.shown_frame(want) is not None, what="a frame at %dx" % want)
        x, y = self.run_.position()
        self.assertTrue(0 <= x and x + size[0] <= self.SCREEN[0]
                        and 0 <= y and y + size[1] <= self.SCREEN[1],
                        "a window of %dx%d at %d,%d is not wholly on the screen" % (size + (x, y)))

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
        return next((i for i, want in enumerate(self.frames)
                     if small and H.shown_as(small, want, self.DEPTH)), None)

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


class View(ViewBase):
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


class SmallScreen(ViewBase):
    """On a 640 x 480 screen the view stops at 3x (384 x 384), each step's
    picture exact, on a screen of 24 bits and on those of 16 and 15, where
    the frame composed in full colour must be brought down to the window's
    format before it is scaled."""
    SCREEN = (640, 480)

    def test_stops_where_the_screen_ends(self):
        for k in (2, 3):
            self.zoom_to(k)
            self.assert_shows_frames(k)
        # + at 3x does nothing: the next presses come through and the window
        # keeps its size past the moment a resize would have come.
        run = self.run_
        run.keys("KP_Add" if run._last_key == "plus" else "plus", "KP_4")
        want = [H.compose(self.figure, i, dict(H.ZERO, bgoffx=-1)) for i in range(8)]
        self.frames = want
        self.assert_shows_frames(3)
        self.assertEqual(run.geometry(), (3 * H.WIN, 3 * H.WIN))


class WorkArea(ViewBase):
    """What a window manager tells, set by the test without one: a work area
    of 900 rows on a 1280 x 1024 screen and a frame of no title bar but a
    bottom handle 30 rows high leave 870 rows, room for 6x (768) and not for
    7x (896)."""
    SCREEN = (1280, 1024)

    def test_the_frames_bottom_counts(self):
        def xprop(*args):
            subprocess.run([H.tool("xprop")] + list(args), env=self.run_.xenv(), check=True)
        xprop("-root", "-f", "_NET_WORKAREA", "32c", "-set", "_NET_WORKAREA", "0,0,1280,900")
        xprop("-id", self.run_.window, "-f", "_NET_FRAME_EXTENTS", "32c", "-set", "_NET_FRAME_EXTENTS", "0,0,0,30")
        self.zoom_to(6)
        # + then - before the resize: + does nothing at the largest zoom, so - gives 5x.
        self.zoom("KP_Add" if self.run_._last_key == "plus" else "plus", "minus", want=5)


class SmallScreen16(SmallScreen):
    DEPTH = 16


class SmallScreen15(SmallScreen):
    DEPTH = 15


if __name__ == "__main__":
    unittest.main(verbosity=2)
