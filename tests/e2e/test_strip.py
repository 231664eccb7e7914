"""The status strip under the picture: I shows and hides it, the window grows
by its height and the picture keeps its place and pixels; its rows say at once
what a key changed, at 1x and at 2x; with --alpha the window starts on the
checks. Under a window manager (openbox) the largest zoom, with the strip and
without, keeps the window and its frame inside the desktop's work area."""
import os
import subprocess
import tempfile
import unittest

import harness as H

PAPER = (40, 40, 44)       # the strip's ground
ROWS, SKIP, MARGIN = 7, 14, 2   # the strip's rows of text, at 1x
STRIP_H = ROWS * SKIP + 2 * MARGIN
TEXT_MIN = 9               # pixels, at 1x: the height of the text, "frame" to "ms"
# Each key, the row of the strip that says what it changed (from 0: frame and
# duration, playing or paused with the onion skin, the part chosen, body,
# arms and w, face, the ground), and the offsets it changes.
CASES = [
    ("KP_4", 3, {"bgoffx": -1}),
    ("Page_Down", 4, {"armoffy": 1}),
    ("KP_7", 5, {"faceoffy": -1}),
    ("w", 4, {"armw": -1}),
    ("bracketright", 0, {}),
    ("period", 0, {}),
    ("o", 1, {}),
    ("g", 6, {}),
]
# At 2x, the picture followed at 1x; a part chosen last, as it may be outlined.
CASES_2X = [("KP_6", 3), ("Page_Up", 4), ("Tab", 2)]


def strip_of(rows, k):
    return rows[H.WIN * k:]


def changed_rows(before, after):
    return [y for y, (a, b) in enumerate(zip(before, after)) if a != b]


def band(row, k):
    """The strip's pixel rows that hold its row of text row, at k times (a
    descender may reach a pixel further)."""
    top = (MARGIN + row * SKIP) * k
    return range(top, top + (SKIP + 1) * k)


def ink_height(strip, row, k):
    """From the first to the last pixel row with ink in the strip's row of text."""
    inked = [y for y in band(row, k) if any(px != PAPER for px in strip[y])]
    return inked[-1] - inked[0] + 1 if inked else 0


class Strip(unittest.TestCase):

    def window(self, k, strip):
        w, h, rows = self.run_.screenshot()
        self.assertEqual((w, h), (H.WIN * k, H.WIN * k + (STRIP_H * k if strip else 0)))
        return rows

    def picture(self, rows, k):
        return [row[::k] for row in rows[:H.WIN * k:k]]

    def test_strip_follows_each_change_and_leaves_the_picture(self):
        H.play_fixture(self, screen="800x800")
        run = self.run_
        run.keys("space")
        frame = int(H.wait_until(lambda: (run.title()[0] or "").startswith("Tumblix  frame ")
                                 and run.title()[0], what="a frame held").split()[2])
        offsets = {}
        self.window(1, False)
        run.keys("i")
        H.wait_until(lambda: run.geometry() == (H.WIN, H.WIN + STRIP_H), what="the strip shown")
        self.assertEqual(run.title()[0], "Tumblix  frame %d" % frame, "the title keeps its text")
        for k in (1, 2):
            if k == 2:
                run.keys("plus")
                H.wait_until(lambda: run.geometry() == (2 * H.WIN, 2 * (H.WIN + STRIP_H)), what="2x")
            rows = H.wait_until(lambda: (lambda r: r if strip_of(r, k)[0][0] == PAPER else None)(
                self.window(k, True)), what="the strip drawn")
            if k == 1:
                self.assertEqual(H.diff(self.picture(rows, k), H.compose(self.figure, frame, offsets)), "")
            else:
                self.assertEqual(H.diff(self.picture(rows, k), picture), "", "the picture at 2x")
            self.assertGreaterEqual(ink_height(strip_of(rows, k), 0, k), TEXT_MIN * k, "text too small")
            for case in CASES if k == 1 else CASES_2X:
                key, row = case[:2]
                for name, step in (case[2] if k == 1 else {}).items():
                    offsets[name] = offsets.get(name, 0) + step
                frame += key == "period"
                with self.subTest(key=key, k=k):
                    before = strip_of(rows, k)
                    run.keys(key)
                    rows = H.wait_until(lambda: (lambda r: r if strip_of(r, k) != before else None)(
                        self.window(k, True)), what="the strip following " + key)
                    changed = changed_rows(before, strip_of(rows, k))
                    self.assertTrue(set(changed) <= set(band(row, k)),
                                    "%s changed rows %s of the strip, not row %d" % (key, changed, row))
                    if key in ("KP_4", "Page_Down", "KP_7", "w", "period"):
                        self.assertEqual(H.diff(self.picture(rows, k), H.compose(self.figure, frame, offsets)), "")
            picture = self.picture(rows, k)
        # The strip kept up row by row above is the one drawn whole, pixel for pixel.
        kept = strip_of(rows, 2)
        run.keys("i")
        H.wait_until(lambda: run.geometry() == (2 * H.WIN, 2 * H.WIN), what="the strip hidden")
        run.keys("Escape", "i")  # Escape does nothing: I twice in a row may pass for auto-repeat
        H.wait_until(lambda: run.geometry() == (2 * H.WIN, 2 * (H.WIN + STRIP_H)), what="the strip again")
        rows = H.wait_until(lambda: (lambda r: r if strip_of(r, 2)[0][0] == PAPER else None)(
            self.window(2, True)), what="the strip drawn again")
        self.assertEqual(strip_of(rows, 2), kept, "the strip drawn row by row differs from the strip drawn whole")
        run.keys("Escape", "i")
        H.wait_until(lambda: run.geometry() == (2 * H.WIN, 2 * H.WIN), what="the strip hidden")

    def test_rows_changed_at_one_moment_all_follow(self):
        """Paused at 1x, the placement file changes on disk the frame's
        duration and the body's offset at once, the strip's first row and a
        row further down: the strip as the change leaves it is the strip
        drawn whole (hidden and shown again), pixel for pixel."""
        H.play_fixture(self)
        run = self.run_
        run.keys("space")
        frame = int(H.wait_until(lambda: (run.title()[0] or "").startswith("Tumblix  frame ")
                                 and run.title()[0], what="a frame held").split()[2])
        run.keys("i")
        H.wait_until(lambda: run.geometry()[1] > H.WIN, what="the strip shown")
        strip = lambda: strip_of(run.screenshot()[2], 1)
        before = H.wait_until(lambda: (lambda s: s if s[0][0] == PAPER else None)(strip()), what="the strip drawn")
        path = os.path.join(self.dir, "out-placement.txt")
        with open(path + ".new", "w") as f:
            f.write("body +3 +0\nframe %d  ms 250\n" % frame)
        os.rename(path + ".new", path)
        after = H.wait_until(lambda: (lambda s: s if s != before else None)(strip()), what="the strip following the file")
        run.keys("Escape", "i")
        H.wait_until(lambda: run.geometry() == (H.WIN, H.WIN), what="the strip hidden")
        run.keys("Escape", "i")  # Escape does nothing: I twice in a row may pass for auto-repeat
        H.wait_until(lambda: run.geometry()[1] > H.WIN, what="the strip shown again")
        whole = H.wait_until(lambda: (lambda s: s if s[0][0] == PAPER else None)(strip()), what="the strip drawn again")
        self.assertEqual(changed_rows(after, whole), [], "pixel rows of the strip drawn row by row that differ from "
                         "the strip drawn whole")

    def test_alpha_starts_on_the_checks(self):
        """Art on transparent layers: the window's ground at start is the checks."""
        figure = H.fixture_figure()
        with H.Xvfb() as xvfb, tempfile.TemporaryDirectory() as d:
            H.write_figure(d, figure, "body.bmp")
            with H.Tumblix(["--alpha", "body.bmp"], d, xvfb.display) as alpha:
                alpha.wait_stderr(H.LOADED)
                alpha.find_window(name="^Tumblix")
                alpha.keys("space")
                frame = int(H.wait_until(lambda: (alpha.title()[0] or "").startswith("Tumblix  frame ")
                                         and alpha.title()[0], what="a frame held").split()[2])
                self.assertEqual(alpha.title()[0], "Tumblix  frame %d" % frame, "the title as without --alpha")
                want = H.compose(figure, frame, alpha=True)
                light = lambda x, y: (x // 8 + y // 8) % 2 == 0
                checks = [[(255, 255, 255) if light(x, y) else (204, 204, 204) for x in range(H.WIN)]
                          for y in range(H.WIN)]
                want = [[checks[y][x] if px == H.MAGENTA else px for x, px in enumerate(row)]
                        for y, row in enumerate(want)]
                H.wait_until(lambda: H.diff(alpha.screenshot()[2], want) == "", what="the frame on the checks")


def work_area(display):
    """(x, y, w, h) of the desktop's work area as the window manager sets it, or None."""
    out = subprocess.run([H.tool("xprop"), "-root", "_NET_WORKAREA"], env=dict(os.environ, DISPLAY=display),
                         capture_output=True, text=True, check=True).stdout
    return tuple(int(v) for v in out.split("=")[1].split(",")[:4]) if "=" in out else None


def frame_extents(run):
    out = subprocess.run([H.tool("xprop"), "-id", run.window, "_NET_FRAME_EXTENTS"], env=run.xenv(),
                         capture_output=True, text=True, check=True).stdout
    return tuple(int(v) for v in out.split("=")[1].split(",")) if "=" in out else None


def corner(run):
    """The window's top left corner on the screen, as xwininfo gives it
    (xdotool's position counts the frame's title bar in under a manager)."""
    out = subprocess.run([H.tool("xwininfo"), "-id", run.window], env=run.xenv(),
                         capture_output=True, text=True, check=True).stdout
    at = dict(line.strip().split(":  ") for line in out.splitlines() if "Absolute upper-left" in line)
    return int(at["Absolute upper-left X"]), int(at["Absolute upper-left Y"])


OPENBOX_RC = """<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <margins><top>100</top><bottom>20</bottom><left>0</left><right>0</right></margins>
</openbox_config>
"""


class WindowManager(unittest.TestCase):
    def test_largest_zoom_inside_the_work_area(self):
        """A 1280 x 1024 screen whose work area openbox's margins make 904
        rows high: 8x (1024 rows) would not fit, nor 7x (896) with the title
        bar; with the strip shown, 3x is the largest."""
        xvfb = H.Xvfb(size="1280x1024")
        self.addCleanup(xvfb.stop)
        tmp = tempfile.TemporaryDirectory()
        self.addCleanup(tmp.cleanup)
        rc = os.path.join(tmp.name, "rc.xml")
        with open(rc, "w") as f:
            f.write(OPENBOX_RC)
        wm = subprocess.Popen([H.tool("openbox"), "--config-file", rc], env=dict(os.environ, DISPLAY=xvfb.display),
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(H.stop_process, wm)
        H.wait_until(lambda: work_area(xvfb.display) == (0, 100, 1280, 904), what="the window manager's work area")
        d = os.path.join(tmp.name, "figure")
        body = H.write_figure(d, H.fixture_figure())
        run = H.Tumblix([body], d, xvfb.display)
        self.addCleanup(run.stop)
        run.wait_stderr(H.LOADED)
        run.find_window()
        H.wait_until(lambda: frame_extents(run), what="the window framed")
        for strip, keys, k in ((False, ["plus", "KP_Add"] * 4, 6), (True, ["i"], 3)):
            with self.subTest(strip=strip):
                run.xdotool("windowactivate", "--sync", run.window)
                run.xdotool("key", "--delay", "80", *keys)
                size = (H.WIN * k, H.WIN * k + (STRIP_H * k if strip else 0))
                H.wait_until(lambda: run.geometry() == size, what="the window at %dx, %r" % (k, size))
                left, right, top, bottom = frame_extents(run)
                ax, ay, aw, ah = work_area(xvfb.display)
                x, y = corner(run)
                self.assertTrue(ax <= x - left and x + size[0] + right <= ax + aw
                                and ay <= y - top and y + size[1] + bottom <= ay + ah,
                                "the window %r at %d,%d framed %r past the work area %r"
                                % (size, x, y, (left, right, top, bottom), (ax, ay, aw, ah)))


if __name__ == "__main__":
    unittest.main()
