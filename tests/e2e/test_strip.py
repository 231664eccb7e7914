"""The status strip under the picture: I shows and hides it, the window grows
by its height and the picture keeps its place and pixels; its rows say at once
what a key changed, at 1x and at 2x; with --alpha the window starts on the
checks. Its text keeps one readable size at every zoom and flows into the
width; under a window manager (openbox) it costs no zoom where the work area
has room for it, and the zoom it costs comes back when it is hidden."""
import os
import subprocess
import tempfile
import unittest

import harness as H

PAPER = (40, 40, 44)       # the strip's ground
SKIP, MARGIN = 14, 2       # each row of text below the last, and the margin around them
TEXT_MIN, TEXT_MAX = 9, 18  # pixels: the height of a row's ink, at every zoom
KEYS = ["KP_4", "Page_Down", "KP_7", "w", "bracketright", "period", "o", "g"]
OFFSETS = {"KP_4": {"bgoffx": -1}, "Page_Down": {"armoffy": 1}, "KP_7": {"faceoffy": -1}, "w": {"armw": -1}}
KEYS_2X = ["KP_6", "Page_Up", "Tab"]  # at 2x, the picture followed at 1x; a part chosen last, as it may be outlined


def strip_of(rows, k):
    return rows[H.WIN * k:]


def changed_rows(before, after):
    return [y for y, (a, b) in enumerate(zip(before, after)) if a != b]


def strip_rows(h, k):
    """How many rows of text a window h pixels high at k times holds under the picture; None if that is no strip."""
    rows, extra = divmod(h - H.WIN * k - 2 * MARGIN, SKIP)
    return rows if rows > 0 and extra == 0 else None


def first_word_height(strip):
    """The height of the ink of the strip's first word (the figure's name,
    "hero": from the top of its h to the foot of its letters)."""
    band = strip[MARGIN:MARGIN + SKIP]
    inked = [any(row[x] != PAPER for row in band) for x in range(len(band[0]))]
    start = inked.index(True)
    end = start
    while end < len(inked) and any(inked[end:end + 3]):  # a gap of 3 blank columns ends the word
        end += 1
    ys = [y for y, row in enumerate(band) if any(px != PAPER for px in row[start:end])]
    return ys[-1] - ys[0] + 1


def text_rows(strip):
    """Each row of text's ink: (first, last) pixel row and the rightmost inked column."""
    out = []
    for r in range((len(strip) - 2 * MARGIN) // SKIP):
        top = MARGIN + r * SKIP
        band = strip[top:top + SKIP + 1]
        inked = [y for y, row in enumerate(band) if any(px != PAPER for px in row)]
        right = max((x for row in band for x, px in enumerate(row) if px != PAPER), default=-1)
        out.append((inked[0], inked[-1], right) if inked else None)
    return out


class Strip(unittest.TestCase):

    def window(self, k, strip):
        w, h, rows = self.run_.screenshot()
        self.assertEqual(w, H.WIN * k)
        if strip:
            self.assertIsNotNone(strip_rows(h, k), "a window %dx%d at %dx holds no strip" % (w, h, k))
        else:
            self.assertEqual(h, H.WIN * k)
        return rows

    def picture(self, rows, k):
        return [row[::k] for row in rows[:H.WIN * k:k]]

    def wait_size(self, k, strip):
        run = self.run_
        return H.wait_until(lambda: (lambda g: g[0] == H.WIN * k and (strip_rows(g[1], k) if strip else g[1] == H.WIN * k))(
            run.geometry()), what="the window at %dx %s the strip" % (k, "with" if strip else "without"))

    def test_strip_follows_each_change_and_leaves_the_picture(self):
        H.play_fixture(self, screen="800x800")
        run = self.run_
        run.keys("space")
        frame = int(H.wait_until(lambda: (run.title()[0] or "").startswith("Tumblix  frame ")
                                 and run.title()[0], what="a frame held").split()[2])
        offsets = {}
        self.window(1, False)
        run.keys("i")
        self.wait_size(1, True)
        self.assertEqual(run.title()[0], "Tumblix  frame %d" % frame, "the title keeps its text")
        for k in (1, 2):
            if k == 2:
                run.keys("plus")
                self.wait_size(2, True)
            rows = H.wait_until(lambda: (lambda r: r if strip_of(r, k)[0][0] == PAPER else None)(
                self.window(k, True)), what="the strip drawn")
            if k == 1:
                self.assertEqual(H.diff(self.picture(rows, k), H.compose(self.figure, frame, offsets)), "")
            else:
                self.assertEqual(H.diff(self.picture(rows, k), picture), "", "the picture at 2x")
            for key in KEYS if k == 1 else KEYS_2X:
                for name, step in (OFFSETS.get(key, {}) if k == 1 else {}).items():
                    offsets[name] = offsets.get(name, 0) + step
                frame += key == "period"
                with self.subTest(key=key, k=k):
                    before = strip_of(rows, k)
                    run.keys(key)
                    rows = H.wait_until(lambda: (lambda r: r if strip_of(r, k) != before else None)(
                        self.window(k, True)), what="the strip following " + key)
                    if key in OFFSETS or key == "period":
                        self.assertEqual(H.diff(self.picture(rows, k), H.compose(self.figure, frame, offsets)), "")
            picture = self.picture(rows, k)
        # The strip kept up row by row above is the one drawn whole, pixel for pixel.
        kept = strip_of(rows, 2)
        run.keys("i")
        self.wait_size(2, False)
        run.keys("Escape", "i")  # Escape does nothing: I twice in a row may pass for auto-repeat
        self.wait_size(2, True)
        rows = H.wait_until(lambda: (lambda r: r if strip_of(r, 2)[0][0] == PAPER else None)(
            self.window(2, True)), what="the strip drawn again")
        self.assertEqual(strip_of(rows, 2), kept, "the strip drawn row by row differs from the strip drawn whole")
        run.keys("Escape", "i")
        self.wait_size(2, False)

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
  <margins><top>%d</top><bottom>%d</bottom><left>0</left><right>0</right></margins>
</openbox_config>
"""


class WindowManager(unittest.TestCase):
    def under_openbox(self, top, bottom):
        """A 1280 x 1024 screen under openbox with margins top and bottom, and
        the program on the fixture figure in a folder named hero, framed."""
        self.xvfb = H.Xvfb(size="1280x1024")
        self.addCleanup(self.xvfb.stop)
        tmp = tempfile.TemporaryDirectory()
        self.addCleanup(tmp.cleanup)
        self.rc = os.path.join(tmp.name, "rc.xml")
        self.margins(top, bottom, reconfigure=False)
        wm = subprocess.Popen([H.tool("openbox"), "--config-file", self.rc],
                              env=dict(os.environ, DISPLAY=self.xvfb.display),
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(H.stop_process, wm)
        H.wait_until(lambda: work_area(self.xvfb.display) == (0, top, 1280, 1024 - top - bottom),
                     what="the window manager's work area")
        d = os.path.join(tmp.name, "hero")
        body = H.write_figure(d, H.fixture_figure())
        run = H.Tumblix([body], d, self.xvfb.display)
        self.addCleanup(run.stop)
        run.wait_stderr(H.LOADED)
        run.find_window()
        H.wait_until(lambda: frame_extents(run), what="the window framed")
        return run

    def margins(self, top, bottom, reconfigure=True):
        with open(self.rc, "w") as f:
            f.write(OPENBOX_RC % (top, bottom))
        if reconfigure:
            subprocess.run([H.tool("openbox"), "--reconfigure"], env=dict(os.environ, DISPLAY=self.xvfb.display),
                           check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            H.wait_until(lambda: work_area(self.xvfb.display) == (0, top, 1280, 1024 - top - bottom),
                         what="the work area of margins %d and %d" % (top, bottom))

    def at(self, run, k, strip):
        """Waits for the window at zoom k with the strip or without; its height."""
        def size():
            w, h = run.geometry()
            return h if w == H.WIN * k and (strip_rows(h, k) if strip else h == H.WIN * k) else None
        return H.wait_until(size, what="the window at %dx %s the strip" % (k, "with" if strip else "without"))

    def test_largest_zoom_inside_the_work_area(self):
        """A 1280 x 1024 screen whose work area openbox's margins make 904
        rows high: 8x (1024 rows) would not fit, nor 7x (896) with the title
        bar; with the strip shown 6x stays, its strip a row or two."""
        run = self.under_openbox(100, 20)
        for strip, keys, k in ((False, ["plus", "KP_Add"] * 4, 6), (True, ["i"], 6)):
            with self.subTest(strip=strip):
                run.xdotool("windowactivate", "--sync", run.window)
                run.xdotool("key", "--delay", "80", *keys)
                size = (H.WIN * k, self.at(run, k, strip))
                left, right, top, bottom = frame_extents(run)
                ax, ay, aw, ah = work_area(self.xvfb.display)
                x, y = corner(run)
                self.assertTrue(ax <= x - left and x + size[0] + right <= ax + aw
                                and ay <= y - top and y + size[1] + bottom <= ay + ah,
                                "the window %r at %d,%d framed %r past the work area %r"
                                % (size, x, y, (left, right, top, bottom), (ax, ay, aw, ah)))

    def test_strip_reads_at_every_zoom_and_costs_no_zoom(self):
        """At 1x, 4x and 7x (the largest on the screen) the strip's text is 9
        to 18 pixels high, the same at every zoom, no row cut at the right, and fewer rows as the window widens; at 7x the strip
        costs no zoom. Once the work area has room for 7x but not for the
        strip under it, I drops the view to 6x, and I again brings 7x back."""
        run = self.under_openbox(0, 0)
        run.xdotool("windowactivate", "--sync", run.window)
        run.keys("i")
        heights, counts = [], []
        for k, pluses in ((1, 0), (4, 3), (7, 4)):
            with self.subTest(k=k):
                if pluses:
                    run.xdotool("key", "--delay", "80", *["plus"] * pluses)
                h = self.at(run, k, True)
                strip = H.wait_until(lambda: (lambda r: r if strip_of(r, k)[0][0] == PAPER else None)(
                    run.screenshot()[2]), what="the strip drawn at %dx" % k)[H.WIN * k:]
                self.assertEqual(len(strip), h - H.WIN * k)
                rows = text_rows(strip)
                self.assertNotIn(None, rows, "an empty row of text at %dx" % k)
                for first, last, right in rows:
                    self.assertLess(right, H.WIN * k - MARGIN, "a row cut at the right at %dx" % k)
                heights.append(first_word_height(strip))
                counts.append(len(rows))
        self.assertTrue(all(TEXT_MIN <= h <= TEXT_MAX for h in heights), "text %r pixels high" % heights)
        self.assertEqual(len(set(heights)), 1, "the text changed size with the zoom: %r" % heights)
        self.assertEqual(counts, sorted(counts, reverse=True), "rows at 1x, 4x, 7x")
        self.assertGreater(counts[0], counts[-1])
        left, right, top, bottom = frame_extents(run)
        room = H.WIN * 7 + top + bottom + 10  # 7x fits, not the strip's row under it
        self.margins(0, 1024 - room)
        for keys, k, strip in ((["Escape", "i"], 7, False), (["Escape", "i"], 6, True), (["Escape", "i"], 7, False)):
            run.keys(*keys)
            self.at(run, k, strip)


if __name__ == "__main__":
    unittest.main()
