"""Pause, step and the onion skin, end to end: Space holds the frame on show
for as long as it is held and . and , step through the loop, each exactly
frame i; a change while paused shows at once; resuming draws no burst; the
onion skin in the window is the frame before blended 64/255 over magenta
behind the frame on show, at 1x and 3x, and no export ever includes it."""
import os
import re
import statistics
import tempfile
import time
import unittest

import harness as H


def unscale(rows, k):
    """Every k-th pixel of every k-th row: the 128 x 128 picture of a k-times view."""
    return [row[::k] for row in rows[::k]]


def onion(current, before):
    """The window with the onion skin on: the figure of frame before blended
    64/255 of the way from magenta toward its colours, the current frame's
    figure (all that is not magenta in it) over that."""
    def fade(px):
        return tuple((m * 191 + c * 64 + 127) // 255 for m, c in zip(H.MAGENTA, px))
    return [[c if c != H.MAGENTA else fade(b) for c, b in zip(crow, brow)]
            for crow, brow in zip(current, before)]


def near(got, want, tolerance=1):
    """"" if every channel of got is within tolerance of want (the display's
    rounding), else where it is not."""
    bad = [(x, y, g, w) for y, (grow, wrow) in enumerate(zip(got, want))
           for x, (g, w) in enumerate(zip(grow, wrow))
           if any(abs(a - b) > tolerance for a, b in zip(g, w))]
    return "" if not bad else "%d pixels off, first: %s" % (
        len(bad), "; ".join("(%d,%d) got %s want %s" % b for b in bad[:5]))


class Play(unittest.TestCase):
    def setUp(self):
        flipdir = tempfile.TemporaryDirectory()
        self.addCleanup(flipdir.cleanup)
        self.flips = os.path.join(flipdir.name, "flips")
        # surface_watch.c logs each flip; preloaded ahead of a sanitizer build's runtime.
        H.play_fixture(self, env={"LD_PRELOAD": H._required_env("TUMBLIX_SURFACE_WATCH"),
                                  "SURFACE_WATCH_FLIPS": self.flips,
                                  "ASAN_OPTIONS": os.environ.get("ASAN_OPTIONS", "detect_leaks=0")
                                  + ":verify_asan_link_order=0"})
        self.frames = [H.compose(self.figure, i) for i in range(8)]

    def window(self, k=1):
        w, h, rows = self.run_.screenshot()
        self.assertEqual((w, h), (H.WIN * k, H.WIN * k))
        return unscale(rows, k)

    def wait_window(self, want, k=1, close=False):
        """Waits until the window shows want (within the display's rounding
        if close); a paused window that never does fails."""
        check = (lambda got: not near(got, want)) if close else (lambda got: got == want)
        try:
            H.wait_until(lambda: check(self.window(k)), timeout=5, what="the picture")
        except TimeoutError:
            self.fail(near(self.window(k), want) if close else H.diff(self.window(k), want))

    def flip_times(self):
        """When each frame so far was flipped, in s of the wall clock (time.time)."""
        if not os.path.exists(self.flips):
            return []   # none yet
        with open(self.flips) as f:
            return [int(line) / 1e6 for line in f.read().split()]

    def pause(self, suffix=""):
        """Space; the frame index the title says is held."""
        self.run_.keys("space")
        title = H.wait_until(
            lambda: re.fullmatch(r"Tumblix  frame ([0-7])" + re.escape(suffix), self.run_.title()[0]),
            what="a paused title")
        self.run_._last_key = ""
        return int(title.group(1))

    def pause_timed(self):
        """Space; the frame index held, its duration in the title or not."""
        self.run_.keys("space")
        title = H.wait_until(
            lambda: re.fullmatch(r"Tumblix  frame ([0-7])(?:  \d+ ms)?", self.run_.title()[0]),
            what="a paused title")
        self.run_._last_key = ""
        return int(title.group(1))

    def step(self, key, i, suffix=""):
        """. or , ; the frame index now held, as the title says."""
        i = (i + (1 if key == "period" else -1)) % 8
        self.run_.keys(key)
        self.run_.wait_title("Tumblix  frame %d%s" % (i, suffix))
        return i

    def export(self):
        """Print Screen; the eight files' bytes once written."""
        last = os.path.join(self.dir, "out00.bmp")
        before = H.file_id(last)
        self.exports = getattr(self, "exports", 0) + 1
        self.run_.keys("Print")
        self.run_.wait_stderr(H.STARTED + H.saving_lines() * self.exports)
        H.wait_replaced(last, before)
        return H.exported(self.dir)

    def test_pause_holds_steps_and_resumes(self):
        i = self.pause()
        self.wait_window(self.frames[i])
        flipped = len(self.flip_times())
        time.sleep(2.5)   # what is tested: nothing is drawn for seconds
        self.assertEqual(H.diff(self.window(), self.frames[i]), "")
        self.assertEqual(len(self.flip_times()), flipped, "frames drawn while paused")
        # Each step shows exactly the next frame, round the loop both ways.
        for key in ["period"] * 8 + ["comma"] * 9:
            i = self.step(key, i)
            self.wait_window(self.frames[i])
        # A nudge while paused shows at once: nothing else would draw it.
        self.run_.keys("KP_4")
        offsets = dict(H.ZERO, bgoffx=-1)
        self.run_.wait_title("Tumblix  frame %d  %s" % (i, H.placement_text(offsets)))
        self.wait_window(H.compose(self.figure, i, offsets))
        # Playing again: today's title, and the loop moves on from frame i.
        self.run_.keys("space")
        self.run_.wait_title("Tumblix  " + H.placement_text(offsets))
        moved = [H.compose(self.figure, (i + 1 + n) % 8, offsets) for n in range(3)]
        H.wait_until(lambda: self.window() in moved, what="the frames after %d" % i)
        self.assertEqual(self.run_.stderr, H.STARTED)

    def test_resume_after_a_pause_draws_no_burst(self):
        self.pause()
        time.sleep(3)     # what is tested: a long pause
        sent = time.time()
        self.run_.keys("space")
        self.run_.wait_title("Tumblix")
        H.wait_until(lambda: len([t for t in self.flip_times() if t > sent]) >= 12, timeout=20,
                     what="twelve frames after the resume")
        after = [t for t in self.flip_times() if t > sent]
        gaps = [b - a for a, b in zip(after, after[1:])]
        # A pause owed would be drawn back to back: 30 frames, gaps near 0. One
        # frame late on a busy machine is followed by one sooner, as owed.
        self.assertGreater(after[0] - sent, 0.09, "the first frame came too soon")
        self.assertLessEqual(len([g for g in gaps if g < 0.03]), 2, "frames back to back: %s" % gaps)
        self.assertTrue(0.09 <= statistics.median(gaps) <= 0.15, gaps)

    def titled(self, frame, ms=100):
        """The title paused on frame, with its duration when it is not 100 ms."""
        return "Tumblix  frame %d" % frame + ("  %d ms" % ms if ms != 100 else "")

    def test_brackets_time_the_frame_on_show_and_undo_takes_it_back(self):
        i = self.pause()
        self.wait_window(self.frames[i])
        j, k = (i + 1) % 8, (i + 2) % 8
        flipped = len(self.flip_times())
        steps = (   # (keys, the frame then on show, its duration in the title)
            ("bracketright", i, 110), ("bracketright", i, 120), ("bracketleft", i, 110),
            ("shift+bracketright", i, 120),     # every frame
            ("period", j, 110),
            ("ctrl+z", j, 100),                 # Shift+] undone, in every frame
            ("comma", i, 110),
            ("ctrl+y", i, 120),
            ("ctrl+z", i, 110), ("ctrl+z", i, 120), ("ctrl+z", i, 110), ("ctrl+z", i, 100),
            ("period", j, 100),
            *(("bracketleft", j, ms) for ms in range(90, 10, -10)),
            ("bracketleft shift+bracketleft bracketright", j, 30),  # nothing below 20 ms
            ("ctrl+z", j, 20), ("ctrl+z", j, 30),   # the presses that did nothing are no steps
            ("ctrl+y", j, 20),
            ("period", k, 100),                     # Shift+[ at 20 ms changed no frame
        )
        for keys, frame, ms in steps:
            with self.subTest(keys=keys, frame=frame):
                self.run_.keys(*keys.split())
                self.run_.wait_title(self.titled(frame, ms))
                # (any other key, Shift or Ctrl alone too, redraws a paused frame)
                if all(key.startswith("bracket") for key in keys.split()):
                    self.assertEqual(len(self.flip_times()), flipped, "a redraw for a duration")
                flipped = len(self.flip_times())
        # Playing: ] and [ do nothing, Shift+] and Shift+[ change every frame.
        self.run_.keys("space")
        self.run_.wait_title("Tumblix")
        self.run_.keys("bracketright", "shift+bracketright", "bracketleft", "shift+bracketright")
        want = [120] * 8
        want[j] = 40
        saved = H.placement_text() + "\n" + "".join("frame %d  ms %d\n" % (f, ms)
                                                    for f, ms in enumerate(want))
        path = os.path.join(self.dir, "out-placement.txt")
        H.wait_until(lambda: os.path.exists(path) and open(path).read() == saved,
                     what="the durations saved as you go")
        n = self.pause_timed()
        self.assertEqual(self.run_.title()[0], self.titled(n, want[n]))
        self.assertEqual(self.run_.stderr, H.STARTED)

    def test_each_frame_stays_on_show_for_its_own_duration(self):
        """Frame 2 400 ms, frame 5 40 ms, the others 100: measured from the
        flips, allowing for a loaded machine (bench/frame-times has the
        figures)."""
        with open(os.path.join(self.dir, "out-placement.txt"), "w") as f:
            f.write("body 0 0\nframe 2  ms 400\nframe 5  ms 40\n")
        taken = "Placement from out-placement.txt: %s  frames 2 5\n" % H.placement_text()
        self.run_.wait_stderr(H.STARTED + taken)   # as it changed on disk
        self.run_.keys("l")
        self.run_.wait_stderr(H.STARTED + taken + taken)
        sent = time.time()
        H.wait_until(lambda: len([t for t in self.flip_times() if t > sent]) >= 26, timeout=20,
                     what="three loops")
        held = self.pause_timed()
        # The pause redraws the frame held: the flip before it showed that frame too.
        played = [t for t in self.flip_times() if t > sent][:-1]
        gaps = {f: [] for f in range(8)}
        for n, (a, b) in enumerate(zip(played, played[1:])):
            gaps[(held - (len(played) - 1 - n)) % 8].append(b - a)
        usual = statistics.median(g for f in (0, 1, 3, 4, 6, 7) for g in gaps[f])
        self.assertGreater(statistics.median(gaps[2]), 2.5 * usual, gaps)
        self.assertLess(statistics.median(gaps[5]), usual, gaps)
        self.assertGreater(usual, 0.09, gaps)    # never early: strictly more than 100 ms

    def test_onion_skin_at_1x_and_3x_and_never_exported(self):
        plain = self.export()
        exported = {7 - n: H.read_bmp_bytes(data)[5] for n, data in plain.items()}
        self.run_.keys("o")
        self.run_.wait_title("Tumblix  onion")
        i = self.pause("  onion")
        self.wait_window(onion(exported[i], exported[(i - 1) % 8]), close=True)
        # On through frame 0, whose frame before is 7, to frame 1.
        for _ in range((1 - i) % 8 or 8):
            i = self.step("period", i, "  onion")
            self.wait_window(onion(exported[i], exported[(i - 1) % 8]), close=True)
        # Exports while paused and with the onion skin on: the same bytes.
        self.assertEqual(H.first_difference(self.export(), plain), "")
        self.wait_window(onion(exported[i], exported[i - 1]), close=True)
        # 3x: every pixel a 3 x 3 block of the same picture.
        for key in ("plus", "KP_Add"):
            self.run_.keys(key)
        H.wait_until(lambda: self.run_.geometry() == (384, 384), what="a 3x window")
        self.wait_window(onion(exported[i], exported[i - 1]), k=3, close=True)
        i = self.step("comma", i, "  onion")
        self.wait_window(onion(exported[0], exported[7]), k=3, close=True)
        _, _, rows = self.run_.screenshot()
        self.assertTrue(all(rows[y][x] == rows[y - y % 3][x - x % 3]
                            for y in range(384) for x in range(384)), "not 3 x 3 blocks")
        # Off again: the plain frame.
        self.run_.keys("o")
        self.run_.wait_title("Tumblix  frame %d" % i)
        self.wait_window(exported[i], k=3)
        self.assertEqual(H.first_difference(self.export(), plain), "")


if __name__ == "__main__":
    unittest.main(verbosity=2)
