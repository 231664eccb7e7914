"""While the placement file does not read, tuning is not saved into it: the
title ends in "(not saved)" until the file reads again, and a close keeps the
placement in out-placement-unsaved.txt beside it, the refused file untouched,
saying so on standard error; with --desktop the first close shows that line
in the window and a second ends the run; a signal ends it at once."""
import os
import tempfile
import time
import unittest

import harness as H

FILE, UNSAVED = "out-placement.txt", "out-placement-unsaved.txt"
REFUSED = b"body 1 2\n# mine\nframe 12  legs 1 1\n"   # an eight-frame figure
WHY = 'line 3: expected a frame number 0 to 7 after "frame"'
READ_LINE = "Couldn't read %s: %s\n" % (FILE, WHY)
KEPT_LINE = "%s can't be read (%s); the placement is kept in %s\n" % (FILE, WHY, UNSAVED)
BANNER = (24, 24, 24)   # the message's band
START_REFUSED = H.warning_lines(H.fixture_figure()) + READ_LINE + H.LOADED   # a run started on the refused file


def file_state(path):
    st = os.stat(path)
    with open(path, "rb") as f:
        return f.read(), st.st_ino, st.st_mtime_ns


class Unsaved(unittest.TestCase):
    def figure(self, refused_at_start):
        self.xvfb = H.Xvfb()
        self.addCleanup(self.xvfb.stop)
        tmp = tempfile.TemporaryDirectory()
        self.addCleanup(tmp.cleanup)
        self.dir = os.path.join(tmp.name, "figure")
        self.body = H.write_figure(self.dir, H.fixture_figure())
        self.path = os.path.join(self.dir, FILE)
        if refused_at_start:
            with open(self.path, "wb") as f:
                f.write(REFUSED)
            os.utime(self.path, ns=(10**18, 10**18))   # a time no write of now can give again

    def start(self, *args):
        run = H.Tumblix(list(args) + [self.body], self.dir, self.xvfb.display)
        self.addCleanup(run.stop)
        run.wait_stderr(H.LOADED)
        run.find_window(name="^Tumblix")
        return run

    def test_a_close_keeps_the_placement_beside_the_refused_file(self):
        self.figure(False)
        run = self.start()
        with open(self.path, "wb") as f:
            f.write(REFUSED)
        os.utime(self.path, ns=(10**18, 10**18))
        run.wait_stderr(H.STARTED + READ_LINE)
        run.wait_title("Tumblix  (not saved)")
        before = file_state(self.path)
        run.keys("KP_4", "Page_Down")
        run.wait_title("Tumblix  " + H.placement_text(dict(bgoffx=-1, armoffy=1)) + "  (not saved)")
        time.sleep(0.7)   # past the save as you go, which leaves the refused file alone
        run.close()
        status, err = run.wait()
        self.assertEqual((status, err), (0, H.STARTED + READ_LINE + KEPT_LINE))
        with open(os.path.join(self.dir, UNSAVED)) as f:
            self.assertEqual(f.read(), H.placement_text(dict(bgoffx=-1, armoffy=1)) + "\n")
        self.assertEqual(file_state(self.path), before, "the refused file touched")
        # The next run, the file mended by hand, reads it and leaves "(not saved)".
        with open(self.path, "wb") as f:
            f.write(b"body 1 2\n")
        run = self.start()
        run.wait_title("Tumblix  " + H.placement_text(dict(bgoffx=1, bgoffy=2)))
        with open(self.path, "wb") as f:
            f.write(REFUSED)
        run.wait_title("Tumblix  " + H.placement_text(dict(bgoffx=1, bgoffy=2)) + "  (not saved)")
        run.keys("l")
        with open(self.path, "wb") as f:
            f.write(b"body 3 2\n")
        run.wait_title("Tumblix  " + H.placement_text(dict(bgoffx=3, bgoffy=2)))
        run.close()
        self.assertEqual(run.wait()[0], 0)
        self.assertNotIn("can't be read", run.stderr, "a file that reads again keeps nothing beside it")

    def test_desktop_the_first_close_shows_where_and_a_second_ends(self):
        self.figure(True)
        before = file_state(self.path)
        run = self.start("--desktop")
        # The start's message gone, the title still says so.
        run.wait_title("Tumblix  (not saved)")
        run.keys("KP_6")
        run.wait_title("Tumblix  " + H.placement_text(dict(bgoffx=1)) + "  (not saved)")
        self.assertFalse(any(BANNER in row for row in run.screenshot()[2]), "a message on show before the close")
        run.close()
        run.wait_stderr(START_REFUSED + KEPT_LINE)
        rows = H.wait_until(lambda: (lambda r: r if any(BANNER in row for row in r) else None)(
            run.screenshot()[2]), what="the line in the window")
        band = [y for y, row in enumerate(rows) if row[0] == BANNER]
        self.assertGreater(len(band), 3 * 14, "the line shown in more than the three rows it was once cut to")
        self.assertTrue(run.alive(), "the first close ended the run")
        with open(os.path.join(self.dir, UNSAVED)) as f:
            self.assertEqual(f.read(), H.placement_text(dict(bgoffx=1)) + "\n")
        run.close()
        self.assertEqual(run.wait(), (0, START_REFUSED + KEPT_LINE))
        self.assertEqual(file_state(self.path), before, "the refused file touched")

    def test_desktop_a_signal_ends_the_run_at_once(self):
        self.figure(True)
        run = self.start("--desktop")
        run.wait_title("Tumblix  (not saved)")
        run.proc.terminate()
        self.assertEqual(run.wait(), (0, START_REFUSED + KEPT_LINE))


if __name__ == "__main__":
    unittest.main()
