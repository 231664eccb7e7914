"""The placement, visible and lasting: the window title follows the tuning
keys, each export prints it and saves it to out-placement.txt with each
frame's shifts, a run starts with the file's placement, and L reads it back;
a bad placement file changes nothing and says which line is wrong."""
import os
import unittest

import harness as H

FILE = "out-placement.txt"
PART_NAMES = ("legs", "arm-l", "arm-r", "body", "face", "feet")   # in drawing order
PARTS_WORDS = "none of the parts legs, arm-l, arm-r, body, face, feet"
FIELDS_WORDS = "none of body, arms, face, w"


def placement_file(directory):
    return os.path.join(directory, FILE)


def file_text(offsets=None, shifts=None):
    """What out-placement.txt holds for offsets and shifts ({frame: {part:
    (dx, dy), "ms": duration}}): the offsets' line, then a line for each
    frame with a shift that is not zero or a duration not 100 ms, frames
    ascending, its duration first, then its parts in drawing order."""
    text = H.placement_text(offsets) + "\n"
    for frame in sorted(shifts or {}):
        ms = shifts[frame].get("ms", 100)
        moved = [(part, shifts[frame][part]) for part in PART_NAMES
                 if shifts[frame].get(part, (0, 0)) != (0, 0)]
        if moved or ms != 100:
            text += "frame %d" % frame + ("  ms %d" % ms if ms != 100 else "") + "".join(
                "  %s %+d %+d" % (part, dx, dy) for part, (dx, dy) in moved) + "\n"
    return text


def summary(offsets=None, shifts=None):
    """The placement as the Placement lines give it: the offsets, then the
    frames that have a shift or a duration of their own."""
    frames = [f for f in sorted(shifts or {})
              if any(v not in ((0, 0), 100) for v in shifts[f].values())]
    return H.placement_text(offsets) + ("  frames " + " ".join(map(str, frames)) if frames else "")


def taken(offsets=None, shifts=None):
    """The line of a placement file read, by L or at start."""
    return "Placement from %s: %s\n" % (FILE, summary(offsets, shifts))


def exported_lines(offsets=None, shifts=None):
    """An export's lines, its Placement line naming the shifted frames."""
    return H.saving_lines(offsets=offsets).replace(
        "Placement: %s\n" % H.placement_text(offsets), "Placement: %s\n" % summary(offsets, shifts))


# (what is wrong, what stands at out-placement.txt, the message after its name)
BAD_FILES = (
    ("missing", None, "no such file"),
    ("a folder", "folder", "a folder, not a file"),
    ("empty", b"", "no placement in it"),
    ("comments only", b"# nothing yet\n\n   # still nothing\n", "no placement in it"),
    ("too few values", b"body 1  arms 2  face 3  w 4\n", 'line 1: expected a number after "body"'),
    ("too many values", b"body 1 2 3  arms 4  face 5  w 6\n", 'line 1: a number too many after "body"'),
    ("misspelt word", b"body 1 2  arms 3  fcae 4  w 5\n", 'line 1: "fcae" is ' + FIELDS_WORDS),
    ("a field twice", b"body 1 2  arms 3  body 4 5\n", 'line 1: "body" twice'),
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
    ("trailing text", b"body 1 2  arms 3  face 4  w 5  thanks\n", 'line 1: "thanks" is ' + FIELDS_WORDS),
    ("a second placement", b"body 1 2  arms 3  face 4  w 5\n\nbody 1 2  arms 3  face 4  w 5\n",
     "line 3: a second placement"),
    ("bad after comments", b"# saved by hand\n\nbody 1 2  arms 3  face\n",
     'line 3: expected a number after "face"'),
    ("binary", b"\x00\xff\xfe\x89PNG", "line 1: a word is " + FIELDS_WORDS),
    ("over 64 KiB", b"#" * 65536 + b"\nbody 1 2  arms 3  face 4  w 5\n", "larger than 64 KiB"),
    # the frame lines
    ("a frame line first", b"frame 2  legs 1 1\nbody 1 2\n",
     "line 1: a frame line before the line of body, arms, face and w"),
    ("a frame line before the first line, after comments", b"# mine\nframe 2  legs 1 1\nbody 1 2\n",
     "line 2: a frame line before the line of body, arms, face and w"),
    ("no number after frame", b"body 1 2\nframe  legs 1 1\n",
     'line 2: expected a frame number 0 to 7 after "frame"'),
    ("frame 8", b"body 1 2\nframe 8  legs 1 1\n", 'line 2: expected a frame number 0 to 7 after "frame"'),
    ("a second line for a frame", b"body 1 2\nframe 3  legs 1 1\nframe 5  face 0 1\nframe 3  feet 1 0\n",
     "line 4: a second line for frame 3"),
    ("a word that is no part", b"body 1 2\nframe 3  legs 1 1  hat 0 2\n", 'line 2: "hat" is ' + PARTS_WORDS),
    ("a part twice in one line", b"body 1 2\nframe 3  face 1 1  legs 0 1  face 0 2\n",
     'line 2: "face" twice in one line'),
    ("a missing number", b"body 1 2\nframe 3  arm-r -1\n", 'line 2: "arm-r" has one number: a shift takes two, x and y'),
    ("an extra number", b"body 1 2\nframe 3  arm-r -1 2 3\n", 'line 2: a number too many after "arm-r"'),
    ("a shift beyond the limit", b"body 1 2\nframe 3  feet 0 -1000001\n",
     "line 2: a value beyond 1000000 either way"),
    ("something else after the first line", b"body 1 2\nframes 3\n",
     'line 2: expected "frame" or a comment'),
    # the durations
    ("a duration too short", b"body 1 2\nframe 3  ms 5\n", "line 2: ms 5 is out of 20 to 2000"),
    ("a duration too long", b"body 1 2\nframe 3  legs 1 1  ms 2001\n", "line 2: ms 2001 is out of 20 to 2000"),
    ("a duration without its number", b"body 1 2\nframe 3  ms  legs 1 1\n", 'line 2: expected a number after "ms"'),
    ("a duration with a unit", b"body 1 2\nframe 3  ms 150ms\n", 'line 2: expected a number after "ms"'),
    ("a duration twice", b"body 1 2\nframe 3  ms 150  ms 150\n", 'line 2: "ms" twice in one line'),
)

# (what is written, the placement it gives, its shifts) for files L accepts.
GOOD_FILES = (
    (b"body +2 -1  arms -3  face +1  w -2\n", dict(bgoffx=2, bgoffy=-1, armoffy=-3, faceoffy=1, armw=-2), {}),
    (b"body 1 2  face 3  arms 4  w 5\n", dict(bgoffx=1, bgoffy=2, armoffy=4, faceoffy=3, armw=5), {}),
    (b"body 2 -1\n", dict(bgoffx=2, bgoffy=-1), {}),
    (b"w -1\nframe 5  feet 0 3\n# later\nframe 3  face 0 -1  arm-r -1 +2\n", dict(armw=-1),
     {3: {"arm-r": (-1, 2), "face": (0, -1)}, 5: {"feet": (0, 3)}}),
    (b"w 1\nframe 3  arm-r -1 2  ms 150\nframe 6 ms 40\nframe 0 ms 100\n", dict(armw=1),
     {3: {"arm-r": (-1, 2), "ms": 150}, 6: {"ms": 40}}),
    (b"w 1\nframe 0  ms 20  feet 0 1\nframe 7  ms 2000\n", dict(armw=1),
     {0: {"feet": (0, 1), "ms": 20}, 7: {"ms": 2000}}),
    (b"# my placement\n\n\tbody 2 1 arms 0 face 7 w 3", dict(bgoffx=2, bgoffy=1, faceoffy=7, armw=3), {}),
    (b"body   -0 +0\tarms 1000000 face -1000000  w 0\r\n# done\r\n",
     dict(armoffy=1000000, faceoffy=-1000000), {}),
    (b"  body -4 3  arms -1  face 2  w -5  \n\n", dict(bgoffx=-4, bgoffy=3, armoffy=-1, faceoffy=2, armw=-5), {}),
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

    def assert_title(self, offsets, unsaved=False):
        """The title shows offsets once they are not all zero, and ends in
        "(not saved)" while the file does not read; the icon title stays
        "Tumblix"."""
        want = "Tumblix"
        if any(dict(H.ZERO, **offsets).values()):
            want += "  " + H.placement_text(offsets)
        if unsaved:
            want += "  (not saved)"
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
        self.expect("Couldn't read %s: a folder, not a file\n" % FILE)   # seen as it came
        self.run_.keys("KP_2")
        offsets = dict(bgoffy=1)
        self.run_.keys("Print")
        self.expect(H.saving_lines(offsets=offsets, placement_saved="a folder, not a file"))
        self.assert_frames(offsets)
        self.assertEqual(sorted(os.listdir(self.dir)),
                         sorted(["body.bmp", FILE, "seq", *H.HANDOVER] + ["out%02d.bmp" % n for n in range(8)]))

    def restart(self, first_lines, offsets=None, unsaved=False):
        """Closes the run, which ends with status 0, and starts a new one in
        the same folder; it prints first_lines before the Loaded line, and
        its window is titled with offsets from the start (and "(not saved)"
        if the file does not read)."""
        self.run_.close()
        self.assertEqual(self.run_.wait()[0], 0)
        self.run_ = H.Tumblix(["body.bmp"], self.dir, self.xvfb.display)
        self.addCleanup(self.run_.stop)
        self.expected_err = ""
        self.expect(H.warning_lines(self.figure) + first_lines + H.LOADED)
        title = "Tumblix"
        if any(dict(H.ZERO, **(offsets or {})).values()):
            title += "  " + H.placement_text(offsets)
        if unsaved:
            title += "  (not saved)"
        self.run_.find_window(title=title)

    def test_round_trip_through_an_export_a_close_and_a_new_run(self):
        """A hand-written file with shifts, taken by L, tuned further and
        exported, is written back whole, its comment and its lines where
        they stood; the next run starts with it, titled with its offsets from
        the start, exports the same bytes, and L takes it again."""
        path = placement_file(self.dir)
        shifts = {2: {"legs": (3, 0), "face": (1, -1)}, 6: {"arm-l": (-2, 5), "ms": 150}, 4: {"ms": 40}}
        with open(path, "w") as f:
            f.write("# by hand\narms 2\nframe 6  arm-l -2 5  ms 150\nframe 4 ms 40\n"
                    "frame 2  face 1 -1  legs +3 0\n")
        self.expect(taken(dict(armoffy=2), shifts))   # as it changed on disk
        self.run_.keys("l")
        self.expect(taken(dict(armoffy=2), shifts))
        offsets = dict(bgoffx=-3, bgoffy=2, armoffy=3, faceoffy=-2, armw=-1)
        self.run_.keys("KP_4", "KP_2", "KP_4", "KP_2", "KP_4", "KP_3", "KP_7", "w", "KP_7")
        self.run_.keys("Print")
        self.expect(exported_lines(offsets, shifts))
        first = H.exported(self.dir)
        kept = ("# by hand\n%s\nframe 6  ms 150  arm-l -2 +5\nframe 4  ms 40\n"
                "frame 2  legs +3 +0  face +1 -1\n" % H.placement_text(offsets))
        with open(path) as f:
            self.assertEqual(f.read(), kept)

        self.restart(taken(offsets, shifts), offsets)
        self.assert_title(offsets)
        self.run_.keys("Print")
        self.expect(exported_lines(offsets, shifts))
        self.assertEqual(H.first_difference(H.exported(self.dir), first), "")
        with open(path) as f:
            self.assertEqual(f.read(), kept)
        self.run_.keys("l")
        self.expect(taken(offsets, shifts))

    def test_a_run_starts_with_the_file(self):
        """The file read at start, before the Loaded line: the first frame
        shown and an export made at once use it. A file that does not read
        says so and the run starts from zero; no file, nothing said."""
        path = placement_file(self.dir)
        offsets = dict(bgoffx=5, bgoffy=-4, armoffy=2, faceoffy=-3, armw=4)
        cases = (   # (what stands there, the line before Loaded, the placement)
            (b"face -3  w 4  body 5 -4  arms 2\n", taken(offsets), offsets),
            (b"body 1 2\nframe 9  legs 1 1\n",
             "Couldn't read %s: line 2: expected a frame number 0 to 7 after \"frame\"\n" % FILE, H.ZERO),
            ("folder", "Couldn't read %s: a folder, not a file\n" % FILE, H.ZERO),
            (None, "", H.ZERO),
        )
        for content, line, want in cases:
            with self.subTest(line=line):
                if content == "folder":
                    os.mkdir(path)
                elif content is not None:
                    with open(path, "wb") as f:
                        f.write(content)
                try:
                    refused = line.startswith("Couldn't read")
                    self.restart(line, want, refused)
                    self.assert_title(want, refused)
                    frames = [H.compose(self.figure, i, want) for i in range(8)]
                    H.wait_until(lambda: self.run_.screenshot()[2] in frames,
                                 what="a frame of the placement in the window")
                    self.run_.keys("Print")
                    kept = ""   # a file that does not read is kept as it is
                    if line.startswith("Couldn't read") and content != "folder":
                        kept = "%s kept: %s; mend it and press L\n" % (FILE, line.split(": ", 1)[1][:-1])
                    self.expect(H.saving_lines(offsets=want, placement_saved=content != "folder" or "a folder, not a file") + kept)
                    if kept:
                        with open(path, "rb") as f:
                            self.assertEqual(f.read(), content)
                    self.assert_frames(want)
                finally:
                    if os.path.isdir(path):
                        os.rmdir(path)
                    elif os.path.exists(path):
                        os.remove(path)

    def test_bad_files_change_nothing(self):
        offsets = dict(bgoffx=1, armw=-1)
        self.run_.keys("KP_6", "w")
        self.assert_title(offsets)
        path = placement_file(self.dir)
        # saved as you go; then no change is left for it to save over a bad file
        H.wait_until(lambda: os.path.exists(path) and open(path).read() == file_text(offsets),
                     what="the placement saved")
        os.remove(path)
        for what, content, message in BAD_FILES:
            with self.subTest(what):
                if content == "folder":
                    os.mkdir(path)
                elif content is not None:
                    with open(path, "wb") as f:
                        f.write(content)
                if content is not None:   # seen as it changed on disk; a file gone says nothing
                    self.expect("Couldn't read %s: %s\n" % (FILE, message))
                self.run_.keys("l")
                self.expect("Couldn't read %s: %s\n" % (FILE, message))
                self.assert_title(offsets, content is not None)
                if os.path.isdir(path):
                    os.rmdir(path)
                elif os.path.exists(path):
                    os.remove(path)
        # A file far larger than the limit is refused without reading it.
        with open(path, "wb") as f:
            f.truncate(1 << 34)
        self.expect("Couldn't read %s: larger than 64 KiB\n" % FILE)
        self.run_.keys("l")
        self.expect("Couldn't read %s: larger than 64 KiB\n" % FILE)
        os.remove(path)
        self.assertTrue(self.run_.alive())
        self.export(offsets)
        self.assert_frames(offsets)

    def test_good_files(self):
        path = placement_file(self.dir)
        for content, offsets, shifts in GOOD_FILES:
            with self.subTest(content):
                with open(path, "wb") as f:
                    f.write(content)
                self.expect(taken(offsets, shifts))   # as it changed on disk
                self.run_.keys("l")
                self.expect(taken(offsets, shifts))
                self.assert_title(offsets)
                with open(path, "rb") as f:
                    self.assertEqual(f.read(), content, "L leaves the file as it is")
        self.export(offsets)
        self.assert_frames(offsets)


if __name__ == "__main__":
    unittest.main(verbosity=2)
