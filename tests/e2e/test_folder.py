"""The figure's own folder: started elsewhere (a file manager starts programs
in the home folder) with the body image's path, tumblix reads seq/ beside the
body image and writes every export there, and says so in its first line; a
working directory with a seq/ of its own wins, but with --desktop the body
image's folder does; --check does the same. A frame of a figure opened for
its body image names the figure's folder."""
import os
import tempfile
import unittest

import harness as H

NO_DISPLAY = {"DISPLAY": None, "SDL_VIDEODRIVER": None, "TERM": None}
# What an export writes, the placement file included.
WRITTEN = sorted(["out%02d.bmp" % n for n in range(8)] + list(H.HANDOVER) + ["out-placement.txt"])


def working_in(folder, body="body.bmp"):
    return "Working in %s, where %s's seq/ is\n" % (folder, body)


class Folder(unittest.TestCase):
    def setUp(self):
        tmp = tempfile.TemporaryDirectory()
        self.addCleanup(tmp.cleanup)
        self.root = tmp.name
        self.home = os.path.join(self.root, "home")   # where the run starts
        self.hero = os.path.join(self.home, "art", "hero")
        os.makedirs(self.hero)
        self.figure = H.fixture_figure()
        H.write_figure(self.hero, self.figure)

    def play(self, body, started, title="Tumblix", flags=()):
        """Starts the program from home on body under an Xvfb of its own;
        waits until it has printed started and shown its window, titled title."""
        xvfb = H.Xvfb()
        self.addCleanup(xvfb.stop)
        run = H.Tumblix([body] + list(flags), self.home, xvfb.display)
        self.addCleanup(run.stop)
        self.assertEqual(run.wait_stderr(started), started)
        if title is None:   # with --desktop the title may hold a message
            run.find_window(name="^Tumblix")
        else:
            run.find_window(title=title)
        return run

    def export(self, run, said, offsets, folder):
        """Ctrl+S; waits until the export has printed its lines after said
        and its last file stands in folder; returns all that was said."""
        last = os.path.join(folder, "out00.bmp")
        before = H.file_id(last)
        run.keys("ctrl+s")
        said += H.saving_lines(offsets=offsets)
        self.assertEqual(run.wait_stderr(said), said)
        H.wait_replaced(last, before)
        return said

    def assert_exported(self, folder, figure, offsets):
        for i in range(8):
            _w, _h, _bpp, _c, _i, pixels = H.read_bmp(os.path.join(folder, "out%02d.bmp" % (7 - i)))
            self.assertEqual(H.diff(pixels, H.compose(figure, i, offsets)), "", "frame %d" % i)
        frames = [H.compose(figure, i, offsets) for i in range(8)]
        self.assertEqual(H.handover_faults(folder, frames), [])

    def test_started_elsewhere_works_beside_the_figure(self):
        """The body image's path, relative or absolute: the line first, the
        placement file beside the figure read at start and by L, a reload of a frame
        there, and every export written beside the figure, none at home."""
        offsets = dict(H.ZERO, bgoffx=2, armw=-1)
        for given, folder in (("art/hero/body.bmp", "art/hero"),
                              (os.path.join(self.hero, "body.bmp"), self.hero)):
            with self.subTest(given):
                for name in os.listdir(self.hero):
                    if name.startswith("out"):
                        os.remove(os.path.join(self.hero, name))
                with open(os.path.join(self.hero, "out-placement.txt"), "w") as f:
                    f.write(H.placement_text(offsets) + "\n")
                # The run starts with the placement file beside the figure, and L takes it again.
                taken = "Placement from out-placement.txt: %s\n" % H.placement_text(offsets)
                said = working_in(folder) + H.STARTED.replace(H.LOADED, taken + H.LOADED)
                run = self.play(given, said, "Tumblix  " + H.placement_text(offsets))
                run.keys("l")
                said += taken
                self.assertEqual(run.wait_stderr(said), said)

                figure = dict(self.figure, legs=list(self.figure["legs"]))
                figure["legs"][3] = [[(20, 200, 90)] * 30 for _ in range(12)]
                H.write_png(os.path.join(self.hero, H.PATTERNS["legs"] % 3), figure["legs"][3])
                said += H.reloaded(figure, H.PATTERNS["legs"] % 3)
                self.assertEqual(run.wait_stderr(said), said)

                self.export(run, said, offsets, self.hero)
                self.assert_exported(self.hero, figure, offsets)
                self.assertEqual(sorted(os.listdir(self.home)), ["art"])
                self.assertEqual(sorted(n for n in os.listdir(self.hero) if n.startswith("out")), WRITTEN)
                run.close()
                self.assertEqual(run.wait()[0], 0)
                H.write_png(os.path.join(self.hero, H.PATTERNS["legs"] % 3), self.figure["legs"][3])

    def test_a_working_folder_with_its_own_seq_wins(self):
        """Home holds a seq/ of its own (another figure's parts): the body
        image is read from its path, the parts from home, the export goes
        home, nothing beside the body image; no line about folders."""
        own = H.fixture_figure()
        own["legs"] = [[[(90, 30 + i, 200)] * 20 for _ in range(10)] for i in range(8)]
        H.write_figure(self.home, own)
        os.remove(os.path.join(self.home, "body.bmp"))
        used = dict(own, body=self.figure["body"])
        run = self.play("art/hero/body.bmp", H.warning_lines(used, "art/hero/body.bmp") + H.LOADED)
        self.export(run, run.stderr, H.ZERO, self.home)
        self.assert_exported(self.home, used, H.ZERO)
        self.assertEqual(sorted(os.listdir(self.hero)), ["body.bmp", "seq"])
        run.close()
        self.assertEqual(run.wait()[0], 0)

        # With --desktop the body image's folder wins: its parts, its exports, home left as it was.
        before = sorted(os.listdir(self.home))
        said = working_in("art/hero") + H.warning_lines(self.figure) + H.LOADED
        run = self.play("art/hero/body.bmp", said, title=None, flags=["--desktop"])
        self.export(run, said, H.ZERO, self.hero)
        self.assert_exported(self.hero, self.figure, H.ZERO)
        self.assertEqual(sorted(n for n in os.listdir(self.hero) if n.startswith("out")), WRITTEN)
        self.assertEqual(sorted(os.listdir(self.home)), before)

    def test_check_from_another_folder(self):
        """--check, no display: (the path given, what home holds, the lines, the status)."""
        warnings = H.warning_lines(self.figure)
        summary = "41 files: 0 failed, %d with warnings\n" % warnings.count("\n")
        no_seq = ("Couldn't load legs\nseq/: no such folder here; run tumblix from the folder "
                  "that holds seq/\n41 files: 40 failed, 0 with warnings\n")
        cases = (
            ("art/hero/body.bmp", working_in("art/hero") + warnings + summary, 1),
            (os.path.join(self.hero, "body.bmp"), working_in(self.hero) + warnings + summary, 1),
            ("art/hero//body.bmp", working_in("art/hero/") + warnings + summary, 1),
            ("art/hero/", "Couldn't load body image art/hero/: a folder, not a file\n"
             "also seq/: no such folder here; run tumblix from the folder that holds seq/\n"
             "41 files: 41 failed, 0 with warnings\n", 5),
            ("art/body.bmp", "Couldn't load body image art/body.bmp: no such file\n"
             "also seq/: no such folder here; run tumblix from the folder that holds seq/\n"
             "41 files: 41 failed, 0 with warnings\n", 5),
        )
        for given, lines, status in cases:
            with self.subTest(given):
                with H.Tumblix(["--check", given], self.home, None, NO_DISPLAY) as run:
                    self.assertEqual(run.wait(), (status, lines))
        # A body image beside no seq/: the lines as they were.
        H.write_bmp(os.path.join(self.home, "art", "body.bmp"), self.figure["body"])
        with H.Tumblix(["--check", "art/body.bmp"], self.home, None, NO_DISPLAY) as run:
            self.assertEqual(run.wait(), (2, no_seq))
        self.assertEqual(sorted(os.listdir(self.home)), ["art"])

        # Home with a seq/ of its own (another figure's): it wins, unless --desktop.
        H.write_figure(self.home, self.figure)
        for flags, lines in (([], warnings), (["--desktop"], working_in("art/hero") + warnings)):
            with self.subTest("home holds seq/", flags=flags):
                with H.Tumblix(["--check", "art/hero/body.bmp"] + flags, self.home, None, NO_DISPLAY) as run:
                    self.assertEqual(run.wait(), (1, lines + summary))
        # --desktop in the body image's own folder: nothing to say.
        with H.Tumblix(["--check", "./body.bmp", "--desktop"], self.hero, None, NO_DISPLAY) as run:
            self.assertEqual(run.wait(), (1, warnings + summary))

    def test_a_frame_opened_for_its_figure(self):
        """A frame of seq/ given as the body image ("Open with" on it), with
        no seq/ where the run starts nor in that seq/: legs fail, status 2, and
        the second line names the figure's folder, absolute, with or without
        --desktop, from a window or --check, and the body image, the one image
        file beside seq/; any other image beside no seq/ keeps its line."""
        mistaken = ("Couldn't load legs\nseq/leg-0.png is one of the frames of the figure in %s; "
                    "open its body image, body.bmp\n" % os.path.realpath(self.hero))
        check_sum = "41 files: 40 failed, 0 with warnings\n"
        xvfb = H.Xvfb()
        self.addCleanup(xvfb.stop)
        seq = os.path.join(self.hero, "seq")
        # (where it starts, the path given, arguments, the display, the lines)
        cases = (
            (self.home, "art/hero/seq/leg-0.png", [], xvfb.display, mistaken),
            (self.home, os.path.join(seq, "leg-0.png"), ["--desktop"], xvfb.display, mistaken),
            (seq, "leg-0.png", ["--check"], None, mistaken + check_sum),
            (self.home, "art/hero/seq/leg-0.png", ["--check", "--desktop"], None, mistaken + check_sum),
        )
        for cwd, given, args, display, lines in cases:
            with self.subTest(given=given, args=args):
                with H.Tumblix(args + [given], cwd, display, None if display else NO_DISPLAY) as run:
                    if args == ["--desktop"]:   # the failed start's notice, ended by a key
                        run.find_window(title="Tumblix: couldn't start")
                        run.keys("a")
                    self.assertEqual(run.wait(), (2, lines))
        # Named anything but seq, its folder gives the lines as they were.
        os.rename(seq, os.path.join(self.hero, "frames"))
        with H.Tumblix(["--check", "art/hero/frames/leg-0.png"], self.home, None, NO_DISPLAY) as run:
            self.assertEqual(run.wait()[1].splitlines()[1],
                             "seq/: no such folder here; run tumblix from the folder that holds seq/")


    def test_desktop_words_links_and_pictures_of_no_figure(self):
        """With --desktop: a picture with no seq/ about it (a holiday photo)
        says so in desktop words after the legs' failure (status 2); a body
        image or a frame reached through a link on the desktop is followed to
        the figure's folder; the frame's words name the body image only when
        it is the one image file there (the export's own files aside).
        --check runs as a start would, with no display."""
        real = os.path.realpath(self.home)
        desk = os.path.join(self.home, "Desktop")
        os.makedirs(desk)
        H.write_bmp(os.path.join(self.home, "holiday.png"), self.figure["body"])
        os.symlink("../art/hero/body.bmp", os.path.join(desk, "hero.bmp"))
        os.symlink("../art/hero/seq/leg-2.png", os.path.join(desk, "leg.png"))
        for name in ("out03.bmp", H.SHEET, H.PREVIEW):   # an export's files are no body image
            H.write_bmp(os.path.join(self.hero, name), self.figure["body"])
        hero = os.path.realpath(self.hero)
        summary = "41 files: 40 failed, 0 with warnings\n"
        frame = ("Couldn't load legs\nseq/leg-2.png is one of the frames of the figure in %s; "
                 "open its body image%s\n" + summary)
        # (the path given, --desktop, a file to add beside the body image, status, the lines)
        cases = (
            ("holiday.png", True, None, 2, "Couldn't load legs\nholiday.png is not a figure's body image: "
                                            "no figure.txt or seq/ beside it or in %s\n%s" % (real, summary)),
            ("holiday.png", False, None, 2, "Couldn't load legs\nseq/: no such folder here; run tumblix "
                                             "from the folder that holds seq/\n" + summary),
            ("Desktop/hero.bmp", True, None, 1, working_in(hero) + H.warning_lines(self.figure)
             + "41 files: 0 failed, 9 with warnings\n"),
            ("Desktop/leg.png", True, None, 2, frame % (hero, ", body.bmp")),
            ("Desktop/leg.png", True, "sketch.PNG", 2, frame % (hero, "")),
        )
        for given, desktop, extra, status, lines in cases:
            with self.subTest(given=given, desktop=desktop, extra=extra):
                if extra:
                    H.write_bmp(os.path.join(self.hero, extra), self.figure["body"])
                args = ["--check", os.path.join(self.home, given)] + ["--desktop"] * desktop
                with H.Tumblix(args, self.home, None, NO_DISPLAY) as run:
                    self.assertEqual(run.wait(), (status, lines))

if __name__ == "__main__":
    unittest.main(verbosity=2)
