"""--desktop, for a run started from a menu with no terminal: a failed start
shows its lines in a window until a key or the close button, and each
message after Loaded shows for a while at the end of the title and on a band
in the status strip under the picture (shown from the start), or over the
foot of the picture once I hides the strip, at 1x and zoomed, playing and
paused, on 24- and 16-bit screens. Everything a run prints, its status and the files it
writes stay as without it."""
import os
import re
import shutil
import tempfile
import time
import unittest

import harness as H

NOTICE = "Tumblix: couldn't start"
PAPER = (250, 250, 246)   # the notice's ground
BAND_DARKEST = 32         # the message band's ground, (24, 24, 24), is darker than the strip's
NOTICE_W, NOTICE_MAX_H, MARGIN = 560, 440, 12
CHARS = 48                # the longest message the title shows, " …" included
MESSAGE_S, START_MESSAGE_S = 3.0, 5.0
NOTHING = {"SDL_VIDEODRIVER": None, "TERM": None}   # no display at all
REFUSED = "Couldn't read out-placement.txt: line 1: expected a number after \"arms\""


def cut(text):
    """A message as the title shows it: at most CHARS characters; where it is
    cut, at the last space before, with " …" after."""
    if len(text) <= CHARS:
        return text
    head = text[:CHARS - 1]
    space = head.rfind(" ")
    return (head[:space] if space > 0 else text[:CHARS - 2]).rstrip(" ") + " \u2026"


def ink_rows(rows):
    """The bands of rows that hold anything but the notice's ground, as
    (first, last) pairs, and the rightmost column with ink (-1 if none)."""
    bands, right = [], -1
    for y, row in enumerate(rows):
        inked = [x for x, px in enumerate(row) if px != PAPER]
        if inked:
            right = max(right, inked[-1])
            if bands and bands[-1][1] == y - 1:
                bands[-1] = (bands[-1][0], y)
            else:
                bands.append((y, y))
    return bands, right


def ink_runs(inked):
    """The (first, last) pairs of the runs of True in a list."""
    runs = []
    for x, ink in enumerate(inked):
        if ink and runs and runs[-1][1] == x - 1:
            runs[-1] = (runs[-1][0], x)
        elif ink:
            runs.append((x, x))
    return runs


def greyish(px):
    """The message's band: a dark grey ground, light text and the greys between."""
    return max(px) - min(px) <= 16


def scaled(picture, k):
    return [[px for px in row for _ in range(k)] for row in picture for _ in range(k)]


def in_window(rows, k, frames, depth=24):
    """What a screenshot of the window at k times shows: (the index of the
    frame it shows, the height of the message's band at its foot, 0 when
    there is none), or None when it shows no frame whole above a band. A
    band is rows of greys alone the window's width, at most half the window
    or the strip, with dark ground and light text in it. Under the 128k
    picture lies the status strip, when shown, and the band then lies in the
    strip, never over the picture."""
    h = len(rows)
    top = h
    while top > 0 and all(greyish(px) for px in rows[top - 1]):
        top -= 1
    band = [px for row in rows[top:] for px in row]
    if band and (h - top > max(h // 2, h - H.WIN * k) or not any(max(px) < 60 for px in band)
                 or not any(min(px) > 200 for px in band)):
        return None
    message = next((y for y in range(top, h) if any(max(px) <= BAND_DARKEST for px in rows[y])), h)
    top = min(top, H.WIN * k)
    for i, frame in enumerate(frames):
        if H.shown_as(rows[:top], scaled(frame, k)[:top], depth):
            return i, h - message
    return None


def band_shown(test, run, k, frames, depth=24):
    """Waits until the window shows a frame with the message's band at its
    foot, tall enough for a row of text; returns (frame, band's height)."""
    shown = H.wait_until(lambda: (lambda got: got if got and got[1] else None)(
        in_window(run.screenshot()[2], k, frames, depth)), what="the message in the window")
    test.assertGreaterEqual(shown[1], 12, "a band too low for a row of text")
    return shown


def held_message(test, run, folder, frames, k=1, depth=24):
    """Paused: an export's message shows on a band over the frame held, the
    exported frames never carry it, and the band goes when the message does,
    the frame still held."""
    run.keys("space")
    held = int(H.wait_until(lambda: re.match(r"Tumblix  frame (\d)", run.title_utf8()),
                            what="a frame held").group(1))
    unsaved = "  (not saved)" if run.title_utf8().endswith("  (not saved)") else ""
    title = "Tumblix  frame %d" % held
    last = os.path.join(folder, "out00.bmp")
    before = H.file_id(last)
    run.keys("Print")
    H.wait_until(lambda: run.title_utf8().startswith(title + "  saved "), what="the export's message")
    test.assertEqual(band_shown(test, run, k, frames, depth)[0], held)
    H.wait_replaced(last, before)
    for i in range(8):
        pixels = H.read_bmp(os.path.join(folder, "out%02d.bmp" % (7 - i)))[5]
        test.assertEqual(H.diff(pixels, frames[i]), "", "frame %d" % i)
    H.wait_until(lambda: run.title_utf8() == title + unsaved, MESSAGE_S + 2, what="the message to go")
    H.wait_until(lambda: in_window(run.screenshot()[2], k, frames, depth) == (held, 0), 2,
                 what="the frame held without the message")


def drop_face_and_feet(d):
    os.remove(os.path.join(d, H.PATTERNS["face"] % 3))
    os.remove(os.path.join(d, H.PATTERNS["feet"] % 5))


def drop_every_frame(d):
    for name in os.listdir(os.path.join(d, "seq")):
        os.remove(os.path.join(d, "seq", name))


LONG = "a folder whose name is long enough to wrap/" + "x" * 90 + "/body.bmp"


def end_by_key(test, run):
    run.keys("shift")                  # a modifier's own press does not end it
    time.sleep(0.3)
    test.assertTrue(run.alive(), "Shift alone ended the notice")
    run.keys("a")


def end_by_close(_test, run):
    run.close()


# (name, arguments before --desktop's, change to the fixture figure's folder,
#  status, how it ends, whether the lines wrap). Each prints what it prints
#  without --desktop.
CASES = [
    ("a missing face frame and feet frame", ["body.bmp"], drop_face_and_feet, 3, end_by_key, False),
    ("the same, closed", ["body.bmp"], drop_face_and_feet, 3, end_by_close, False),
    ("a long body path, wrapped", [LONG], None, 5, end_by_key, True),
    ("no body image given", [], None, 4, end_by_key, False),
]


def write(path, text):
    with open(path, "w") as f:
        f.write(text)


class FailedStart(unittest.TestCase):
    def setUp(self):
        self.xvfb = H.Xvfb()
        self.addCleanup(self.xvfb.stop)

    def folder(self, change):
        tmp = tempfile.TemporaryDirectory()
        self.addCleanup(tmp.cleanup)
        H.write_figure(tmp.name, H.fixture_figure())
        if change:
            change(tmp.name)
        return tmp.name

    def plain_run(self, args, d, display, env=None):
        with H.Tumblix(args, d, display, env=env) as run:
            return run.wait()

    def test_notice(self):
        for name, args, change, status, end, wraps in CASES:
            with self.subTest(name):
                d = self.folder(change)
                want_status, want = self.plain_run(args, d, self.xvfb.display)
                self.assertEqual(want_status, status, want)
                lines = H.own_lines(want).splitlines()
                with H.Tumblix(args + ["--desktop"], d, self.xvfb.display) as run:
                    run.find_window(name="^" + NOTICE + "$")
                    self.assertEqual(run.title(), (NOTICE, H.icon_title()))
                    self.assertEqual(run.geometry()[0], NOTICE_W)
                    got = H.wait_until(lambda: self.text_drawn(run, len(lines)),
                                       what="a band of text for each line")
                    bands, right = got
                    if wraps:
                        self.assertGreater(len(bands), len(lines), "the long line is not wrapped")
                    else:
                        self.assertEqual(len(bands), len(lines))
                    self.assertLess(right, NOTICE_W - MARGIN, "text runs past the margin")
                    self.assertGreaterEqual(bands[0][0], MARGIN - 2)
                    end(self, run)
                    self.assertEqual(run.wait(), (status, want))

    def text_drawn(self, run, count):
        _w, _h, rows = run.screenshot()
        bands, right = ink_rows(rows)
        return (bands, right) if len(bands) >= count else None

    def test_rows_beyond_the_window_end_in_an_ellipsis(self):
        """Every frame missing: the failure's two lines and 39 `also` lines,
        more than the tallest notice holds. The window stops at 440 pixels,
        full of rows, and its last row is "…" alone: three dots at the margin."""
        d = self.folder(drop_every_frame)
        want = self.plain_run(["body.bmp"], d, self.xvfb.display)
        self.assertEqual(want[0], 2)
        self.assertEqual(H.own_lines(want[1]).count("\nalso "), 39)
        with H.Tumblix(["body.bmp", "--desktop"], d, self.xvfb.display) as run:
            run.find_window(name="^" + NOTICE + "$")
            w, h = run.geometry()
            self.assertEqual(w, NOTICE_W)
            self.assertLessEqual(h, NOTICE_MAX_H)
            bands = H.wait_until(lambda: self.text_drawn(run, 20), what="twenty rows of text")[0]
            pitch = (bands[-1][0] - bands[0][0]) / (len(bands) - 1)
            self.assertGreater(h + pitch, NOTICE_MAX_H, "room left for another row")
            _w, _h, rows = run.screenshot()
            top, bottom = bands[-1]
            dots = ink_runs([any(rows[y][x] != PAPER for y in range(top, bottom + 1)) for x in range(w)])
            self.assertEqual(len(dots), 3, "the last row is not three dots: %r" % dots)
            self.assertLessEqual(abs(dots[0][0] - MARGIN), 1)
            size = bottom - top + 1
            for a, b in dots:
                self.assertLessEqual(abs((b - a + 1) - size), 1, "not a dot: %r" % dots)
            self.assertLess(size * 3, pitch, "the last row is taller than a dot")
            run.keys("a")
            self.assertEqual(run.wait(), want)

    def test_no_display(self):
        """With no display at all, the run says and ends as without --desktop."""
        d = self.folder(drop_face_and_feet)
        for args in (["body.bmp"], []):
            with self.subTest(args=args):
                want = self.plain_run(args, d, None, NOTHING)
                self.assertNotEqual(want[0], 0)
                got = self.plain_run(args + ["--desktop"], d, None, NOTHING)
                self.assertEqual(got, want)


class Running(unittest.TestCase):
    """One run with --desktop beside one without, on the same figure, each on
    an X server of its own."""

    def setUp(self):
        self.runs = {}
        for flag in (None, "--desktop"):   # the one timed last, so its Loaded is seen as it comes
            xvfb = H.Xvfb()
            self.addCleanup(xvfb.stop)
            tmp = tempfile.TemporaryDirectory()
            self.addCleanup(tmp.cleanup)
            d = os.path.join(tmp.name, "figure")   # alike in both, as the data file's tag is
            body = H.write_figure(d, H.fixture_figure())
            run = H.Tumblix([flag, body] if flag else [body], d, xvfb.display)
            self.addCleanup(run.stop)
            self.runs[flag] = (run, d)
        self.run_, self.dir = self.runs["--desktop"]
        self.frames = [H.compose(H.fixture_figure(), i) for i in range(8)]

    def title(self):
        return self.run_.title_utf8()

    def timed_message(self, message, lasting, since, late=0.1):
        """The title shows message after "Tumblix", then, lasting seconds
        after since, "Tumblix" alone, with no key pressed meanwhile; since may
        be up to late seconds after the message came up."""
        H.wait_until(lambda: self.title() == "Tumblix  " + message,
                     what="the message %r (the title is %r)" % (message, self.title()))
        band_shown(self, self.run_, 1, self.frames)
        H.wait_until(lambda: self.title() == "Tumblix", lasting + 2,
                     what="the message to go (the title is %r)" % self.title())
        gone = time.monotonic() - since
        self.assertGreaterEqual(gone, lasting - late)
        self.assertLess(gone, lasting + 1.5)
        H.wait_until(lambda: (in_window(self.run_.screenshot()[2], 1, self.frames) or (0, 1))[1] == 0,
                     2, what="the window without the message")

    def test_messages_come_and_go(self):
        run = self.run_
        run.wait_stderr(H.LOADED)
        loaded = time.monotonic()
        run.find_window(name="^Tumblix")
        warnings = H.warning_lines(H.fixture_figure()).splitlines()
        first = "%d warnings: %s" % (len(warnings), warnings[0])
        self.assertEqual(cut(first), "9 warnings: seq/leg-3.png: 140 \u00d7 5, larger \u2026")
        # The line is read after the program wrote it, later still on a busy machine.
        self.timed_message(cut(first), START_MESSAGE_S, loaded, late=0.6)

        # Each export of the run with --desktop and of the one without writes the same bytes.
        plain, plain_dir = self.runs[None]
        plain.wait_stderr(H.LOADED)
        plain.find_window()
        for r in (plain, run):
            pressed = time.monotonic()
            r.keys("Print")
            r.wait_stderr(H.saving_lines())
        # Without --desktop no message shows in the window.
        self.assertEqual(H.wait_until(lambda: in_window(plain.screenshot()[2], 1, self.frames))[1], 0)
        self.timed_message("saved 12 files", MESSAGE_S, pressed)
        names = ["out%02d.bmp" % n for n in range(8)] + list(H.HANDOVER) + ["out-placement.txt"]
        for name in names:
            with open(os.path.join(self.dir, name), "rb") as a, \
                    open(os.path.join(plain_dir, name), "rb") as b:
                self.assertEqual(a.read(), b.read(), name)
        self.assertEqual(run.stderr, plain.stderr)

    def test_each_message(self):
        run = self.run_
        run.wait_stderr(H.LOADED)
        run.find_window(name="^Tumblix")
        bad_placement = os.path.join(self.dir, "out-placement.txt")
        sheet = os.path.join(self.dir, H.SHEET)
        # (what, what to do, key, the message from the lines it added); a
        # refused file's title ends in "(not saved)" until the file reads again
        H.wait_until(lambda: self.title() == "Tumblix", START_MESSAGE_S + 2)
        cases = [
            ("a file saved anew", lambda: H.resave(os.path.join(self.dir, "seq/leg-3.png")),
             None, "; ".join),
            ("F5", None, "F5", "; ".join),
            ("a refused placement file, taken as it changes",
             lambda: write(bad_placement, "arms three\n"), None, "; ".join),
            ("a placement file taken as it changes",
             lambda: write(bad_placement, "body +0 +0\n"), None, "; ".join),
            ("L", None, "l", "; ".join),
            ("an export that fails", lambda: os.mkdir(sheet), "Print",
             lambda lines: "couldn't save %s: %s" % (H.SHEET, lines[lines.index(
                 "Couldn't save " + H.SHEET) + 1])),
        ]
        for what, change, key, message in cases:
            with self.subTest(what):
                before = len(run.stderr)
                if change:
                    change()
                if key:
                    run.keys(key)
                unsaved = "  (not saved)" if "refused" in what else ""
                H.wait_until(lambda: self.title() not in ("Tumblix", "Tumblix" + unsaved) and len(run.stderr) > before,
                             what="a message")
                time.sleep(0.2)   # every line of it
                lines = H.own_lines(run.stderr[before:]).splitlines()
                self.assertEqual(self.title(), "Tumblix  " + cut(message(lines)) + unsaved)
                run.wait_stderr(lines[-1])   # answered: the same key may come next
                H.wait_until(lambda: self.title() == "Tumblix" + unsaved, MESSAGE_S + 2)
        os.rmdir(sheet)
        held_message(self, run, self.dir, self.frames)
        self.assertTrue(run.alive())


class Zoomed(unittest.TestCase):
    def test_refused_placement_on_sixteen_bits(self):
        """A placement file refused at start: its line among the start's as
        without --desktop, first in the start's message, in the title and
        on the band in the status strip; with the strip hidden, the band over
        the picture at 2x, and held, on a 16-bit screen."""
        xvfb = H.Xvfb(depth=16)
        self.addCleanup(xvfb.stop)
        tmp = tempfile.TemporaryDirectory()
        self.addCleanup(tmp.cleanup)
        figure = H.fixture_figure()
        frames = [H.compose(figure, i) for i in range(8)]
        body = H.write_figure(tmp.name, figure)
        write(os.path.join(tmp.name, "out-placement.txt"), "arms three\n")
        run = H.Tumblix([body, "--desktop"], tmp.name, xvfb.display)
        self.addCleanup(run.stop)
        warnings = H.warning_lines(figure)
        said = warnings + REFUSED + "\n" + H.LOADED
        self.assertEqual(H.own_lines(run.wait_stderr(H.LOADED)), said)
        run.find_window(name="^Tumblix")
        message = "%s; %d warnings: %s" % (REFUSED, warnings.count("\n"), warnings.splitlines()[0])
        self.assertEqual(run.title_utf8(), "Tumblix  " + cut(message) + "  (not saved)")
        band_shown(self, run, 1, frames, 16)
        # The status strip hidden, the band lies over the picture's foot.
        run.keys("i", "plus")
        H.wait_until(lambda: run.geometry() == (2 * H.WIN, 2 * H.WIN), what="the window at 2x")
        band_shown(self, run, 2, frames, 16)
        held_message(self, run, tmp.name, frames, 2, 16)
        kept = "out-placement.txt kept: %s; mend it and press L\n" % REFUSED.split(": ", 1)[1]
        self.assertEqual(H.own_lines(run.stderr), said + H.saving_lines() + kept)


if __name__ == "__main__":
    unittest.main()
