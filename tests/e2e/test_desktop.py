"""--desktop, for a run started from a menu with no terminal: a failed start
shows its lines in a window until a key or the close button, and each
message after Loaded shows for a while at the end of the title. Everything a
run prints, its status and the files it writes stay as without it. A
message goes on time while paused too."""
import os
import re
import shutil
import tempfile
import time
import unittest

import harness as H

NOTICE = "Tumblix: couldn't start"
PAPER = (250, 250, 246)   # the notice's ground
NOTICE_W, MARGIN = 560, 12
CHARS = 48                # the longest message the title shows, " …" included
MESSAGE_S, START_MESSAGE_S = 3.0, 5.0
NOTHING = {"SDL_VIDEODRIVER": None, "TERM": None}   # no display at all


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


def drop_face_and_feet(d):
    os.remove(os.path.join(d, H.PATTERNS["face"] % 3))
    os.remove(os.path.join(d, H.PATTERNS["feet"] % 5))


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
            body = H.write_figure(tmp.name, H.fixture_figure())
            run = H.Tumblix([flag, body] if flag else [body], tmp.name, xvfb.display)
            self.addCleanup(run.stop)
            self.runs[flag] = (run, tmp.name)
        self.run_, self.dir = self.runs["--desktop"]

    def title(self):
        return self.run_.title_utf8()

    def timed_message(self, message, lasting, since, title="Tumblix"):
        """The title shows message after title, then, lasting seconds after
        since, title alone, with no key pressed meanwhile."""
        H.wait_until(lambda: self.title() == title + "  " + message,
                     what="the message %r (the title is %r)" % (message, self.title()))
        H.wait_until(lambda: self.title() == title, lasting + 2,
                     what="the message to go (the title is %r)" % self.title())
        gone = time.monotonic() - since
        self.assertGreaterEqual(gone, lasting - 0.1)
        self.assertLess(gone, lasting + 1.5)

    def test_messages_come_and_go(self):
        run = self.run_
        run.wait_stderr(H.LOADED)
        loaded = time.monotonic()
        run.find_window(name="^Tumblix")
        warnings = H.warning_lines(H.fixture_figure()).splitlines()
        first = "%d warnings: %s" % (len(warnings), warnings[0])
        self.assertEqual(cut(first), "9 warnings: seq/leg-3.png: 140 \u00d7 5, larger \u2026")
        self.timed_message(cut(first), START_MESSAGE_S, loaded)

        # Each export of the run with --desktop and of the one without writes the same bytes.
        plain, plain_dir = self.runs[None]
        plain.wait_stderr(H.LOADED)
        plain.find_window()
        for r in (plain, run):
            pressed = time.monotonic()
            r.keys("Print")
            r.wait_stderr(H.saving_lines())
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
        # (what, what to do, key, the message from the lines it added)
        H.wait_until(lambda: self.title() == "Tumblix", START_MESSAGE_S + 2)
        cases = [
            ("a file saved anew", lambda: H.resave(os.path.join(self.dir, "seq/leg-3.png")),
             None, "; ".join),
            ("F5", None, "F5", "; ".join),
            ("a refused placement file",
             lambda: write(bad_placement, "arms three\n"), "l", "; ".join),
            ("L", lambda: write(bad_placement, "body +0 +0\n"), "l", "; ".join),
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
                H.wait_until(lambda: self.title() != "Tumblix" and len(run.stderr) > before,
                             what="a message")
                time.sleep(0.2)   # every line of it
                lines = H.own_lines(run.stderr[before:]).splitlines()
                self.assertEqual(self.title(), "Tumblix  " + cut(message(lines)))
                run.wait_stderr(lines[-1])   # answered: the same key may come next
                H.wait_until(lambda: self.title() == "Tumblix", MESSAGE_S + 2)

        # Paused, nothing else is due: the message still goes on time.
        run.keys("space")
        H.wait_until(lambda: re.fullmatch(r"Tumblix  frame \d", self.title()), what="paused")
        held = self.title()
        pressed = time.monotonic()
        run.keys("l")
        line = "Placement from out-placement.txt: body +0 +0  arms +0  face +0  w +0"
        run.wait_stderr(line)
        self.timed_message(cut(line), MESSAGE_S, pressed, held)
        self.assertTrue(run.alive())


if __name__ == "__main__":
    unittest.main()
