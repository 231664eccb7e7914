"""The placement, visible and lasting: the window title follows the tuning
keys, each export prints it and saves it to out-placement.txt, and L reads it
back, in this run or the next; a bad placement file changes nothing."""
import os
import unittest

import harness as H

FILE = "out-placement.txt"


def placement_file(directory):
    return os.path.join(directory, FILE)


# (what is wrong, what stands at out-placement.txt, the message after its name)
BAD_FILES = (
    ("missing", None, "no such file"),
    ("a folder", "folder", "a folder, not a file"),
    ("empty", b"", "no placement in it"),
    ("comments only", b"# nothing yet\n\n   # still nothing\n", "no placement in it"),
    ("too few values", b"body 1  arms 2  face 3  w 4\n", 'line 1: expected a number after "body"'),
    ("too many values", b"body 1 2 3  arms 4  face 5  w 6\n", 'line 1: expected "arms"'),
    ("words out of order", b"body 1 2  face 3  arms 4  w 5\n", 'line 1: expected "arms"'),
    ("misspelt word", b"body 1 2  arms 3  fcae 4  w 5\n", 'line 1: expected "face"'),
    ("a word for a number", b"body 1 two  arms 3  face 4  w 5\n",
     'line 1: expected a number after "body"'),
    ("a sign alone", b"body 1 2  arms + 3  face 4  w 5\n", 'line 1: expected a number after "arms"'),
    ("a number with a tail", b"body 1 2  arms 3  face 4  w 5px\n",
     'line 1: expected a number after "w"'),
    ("too far right", b"body 1000001 0  arms 0  face 0  w 0\n",
     "line 1: a value beyond 1000000 either way"),
    ("too far up", b"body 0 0  arms 0  face -99999999999999999999  w 0\n",
     "line 1: a value beyond 1000000 either way"),
    ("ten times the limit", b"body 0 0  arms 10000000  face 0  w 0\n",
     "line 1: a value beyond 1000000 either way"),
    ("trailing text", b"body 1 2  arms 3  face 4  w 5  thanks\n", "line 1: more after the placement"),
    ("a second placement", b"body 1 2  arms 3  face 4  w 5\n\nbody 1 2  arms 3  face 4  w 5\n",
     "line 3: a second placement"),
    ("bad after comments", b"# saved by hand\n\nbody 1 2  arms 3  face 4\n", 'line 3: expected "w"'),
    ("binary", b"\x00\xff\xfe\x89PNG", 'line 1: expected "body"'),
    ("over 64 KiB", b"#" * 65536 + b"\nbody 1 2  arms 3  face 4  w 5\n", "larger than 64 KiB"),
)

# (what is written, the placement it gives) for files L accepts.
GOOD_FILES = (
    (b"body +2 -1  arms -3  face +1  w -2\n", dict(bgoffx=2, bgoffy=-1, armoffy=-3, faceoffy=1, armw=-2)),
    (b"# my placement\n\n\tbody 2 1 arms 0 face 7 w 3", dict(bgoffx=2, bgoffy=1, faceoffy=7, armw=3)),
    (b"body   -0 +0\tarms 1000000 face -1000000  w 0\r\n# done\r\n",
     dict(armoffy=1000000, faceoffy=-1000000)),
    (b"  body -4 3  arms -1  face 2  w -5  \n\n", dict(bgoffx=-4, bgoffy=3, armoffy=-1, faceoffy=2, armw=-5)),
)


class Placement(unittest.TestCase):
    def setUp(self):
        H.play_fixture(self)
        self.expected_err = H.STARTED

    def expect(self, lines, run=None):
        """The program prints lines next, and nothing else."""
        self.expected_err += lines
        self.assertEqual((run or self.run_).wait_lines(self.expected_err), self.expected_err)

    def export(self, offsets, run=None):
        """Exports; checks its lines; returns the eight files' bytes."""
        (run or self.run_).keys("Print")
        self.expect(H.saving_lines(offsets=offsets), run)
        return H.exported(self.dir)

    def assert_title(self, offsets):
        """The title shows offsets once they are not all zero; the icon title
        stays "Tumblix"."""
        want = "Tumblix"
        if any(dict(H.ZERO, **offsets).values()):
            want += "  " + H.placement_text(offsets)
        H.wait_until(lambda: self.run_.title()[0] == want, what="title %r" % want)
        self.assertEqual(self.run_.title(), (want, H.icon_title()))

    def assert_frames(self, offsets):
        for i in range(8):
            name = "out%02d.bmp" % (7 - i)
            pixels = H.read_bmp(os.path.join(self.dir, name))[5]
            self.assertEqual(H.diff(pixels, H.compose(self.figure, i, offsets)), "", name)

    def test_title_follows_the_keys(self):
        self.assert_title(H.ZERO)
        self.run_.keys("KP_6", "KP_8", "KP_6", "KP_3", "KP_7", "w")
        self.assert_title(dict(bgoffx=2, bgoffy=-1, armoffy=1, faceoffy=-1, armw=-1))
        self.run_.keys("KP_4", "KP_2", "KP_4", "KP_9", "KP_1")
        self.assert_title(dict(armw=-1))
        self.run_.keydown("Shift_L")
        self.run_.keys("w")
        self.assert_title(H.ZERO)   # back at zero: the title at start
        self.run_.keyup("Shift_L")
        self.run_.keys("KP_4")
        self.assert_title(dict(bgoffx=-1))

    def test_each_export_saves_the_placement(self):
        self.export(H.ZERO)
        with open(placement_file(self.dir)) as f:
            self.assertEqual(f.read(), "body +0 +0  arms +0  face +0  w +0\n")
        self.run_.keys("KP_6", "KP_8", "KP_6", "KP_9", "KP_3", "KP_9", "KP_1")
        offsets = dict(bgoffx=2, bgoffy=-1, armoffy=-1, faceoffy=1)
        self.run_.keydown("Shift_L")
        self.run_.keys("w", "KP_4", "w", "KP_6")
        offsets["armw"] = 2
        self.export(offsets)
        self.run_.keyup("Shift_L")
        self.assert_frames(offsets)
        with open(placement_file(self.dir)) as f:
            self.assertEqual(f.read(), "body +2 -1  arms -1  face +1  w +2\n")
        self.assertEqual(sorted(os.listdir(self.dir)),
                         sorted(["body.bmp", FILE, "seq", *H.HANDOVER] + ["out%02d.bmp" % n for n in range(8)]))

    def test_a_placement_that_cannot_be_saved_spoils_no_frame(self):
        os.makedirs(os.path.join(placement_file(self.dir), "keep"))
        self.run_.keys("KP_2")
        offsets = dict(bgoffy=1)
        self.run_.keys("Print")
        self.expect(H.saving_lines(offsets=offsets, placement_saved=False))
        self.assert_frames(offsets)
        self.assertEqual(sorted(os.listdir(self.dir)),
                         sorted(["body.bmp", FILE, "seq", *H.HANDOVER] + ["out%02d.bmp" % n for n in range(8)]))

    def test_export_quit_start_load_export_gives_the_same_frames(self):
        offsets = dict(bgoffx=-3, bgoffy=2, armoffy=1, faceoffy=-2, armw=-1)
        self.run_.keys("KP_4", "KP_2", "KP_4", "KP_2", "KP_4", "KP_3", "KP_7", "w", "KP_7")
        first = self.export(offsets)
        self.run_.close()
        self.assertEqual(self.run_.wait()[0], 0)

        # The next run starts at zero, titled "Tumblix"; L brings the placement back.
        self.run_ = H.Tumblix(["body.bmp"], self.dir, self.xvfb.display)
        self.addCleanup(self.run_.stop)
        self.expected_err = ""
        self.expect(H.STARTED)
        self.run_.find_window()
        self.run_.keys("l")
        self.expect("Placement from %s: %s\n" % (FILE, H.placement_text(offsets)))
        self.assert_title(offsets)
        self.assertEqual(self.export(offsets), first)

    def test_bad_files_change_nothing(self):
        offsets = dict(bgoffx=1, armw=-1)
        self.run_.keys("KP_6", "w")
        self.assert_title(offsets)
        path = placement_file(self.dir)
        for what, content, message in BAD_FILES:
            with self.subTest(what):
                if content == "folder":
                    os.mkdir(path)
                elif content is not None:
                    with open(path, "wb") as f:
                        f.write(content)
                self.run_.keys("l")
                self.expect("Couldn't read %s: %s\n" % (FILE, message))
                self.assert_title(offsets)
                if os.path.isdir(path):
                    os.rmdir(path)
                elif os.path.exists(path):
                    os.remove(path)
        # A file far larger than the limit is refused without reading it.
        with open(path, "wb") as f:
            f.truncate(1 << 34)
        self.run_.keys("l")
        self.expect("Couldn't read %s: larger than 64 KiB\n" % FILE)
        os.remove(path)
        self.assertTrue(self.run_.alive())
        self.export(offsets)
        self.assert_frames(offsets)

    def test_good_files(self):
        path = placement_file(self.dir)
        for content, offsets in GOOD_FILES:
            with self.subTest(content):
                with open(path, "wb") as f:
                    f.write(content)
                self.run_.keys("l")
                self.expect("Placement from %s: %s\n" % (FILE, H.placement_text(offsets)))
                self.assert_title(offsets)
        self.export(offsets)
        self.assert_frames(offsets)


if __name__ == "__main__":
    unittest.main(verbosity=2)
